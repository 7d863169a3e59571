/*
 * Does plain integer arithmetic on rectangles whose right and bottom edges lie outside.
 * IsRectEmpty is the shared test: the functions that combine two rectangles use it to decide
 * between a real result and a zeroed Dest with false. Results are computed from the sources before
 * Dest is written, so Dest may be the same object as a source.
 */
#include "Types.h"

#include <algorithm>

Boolean PtInRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

Boolean IsRectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

Boolean EqualRect(const TRect& R1, const TRect& R2) { return R1 == R2; }

Boolean IntersectRect(TRect& Dest, const TRect& Src1, const TRect& Src2) {
  TRect R(std::max(Src1.Left, Src2.Left), std::max(Src1.Top, Src2.Top), std::min(Src1.Right, Src2.Right),
          std::min(Src1.Bottom, Src2.Bottom));
  if (IsRectEmpty(R)) {
    Dest = TRect();
    return false;
  }
  Dest = R;
  return true;
}

Boolean UnionRect(TRect& Dest, const TRect& Src1, const TRect& Src2) {
  const bool e1 = IsRectEmpty(Src1), e2 = IsRectEmpty(Src2);
  if (e1 && e2) {
    Dest = TRect();
    return false;
  }
  // An empty source is left out, because its coordinates would otherwise stretch the result
  // towards a place that holds no points.
  if (e1) {
    Dest = Src2;
  } else if (e2) {
    Dest = Src1;
  } else {
    Dest = TRect(std::min(Src1.Left, Src2.Left), std::min(Src1.Top, Src2.Top), std::max(Src1.Right, Src2.Right),
                 std::max(Src1.Bottom, Src2.Bottom));
  }
  return true;
}

Boolean SubtractRect(TRect& Dest, const TRect& Src1, const TRect& Src2) {
  if (IsRectEmpty(Src1)) {
    Dest = TRect();
    return false;
  }
  // Starts from Src1 whole. With 0,0,10,10 minus 0,0,10,4 the top moves to 4; a Src2 of 2,0,8,10
  // leaves pieces on both sides, so nothing shrinks.
  TRect R = Src1;
  TRect I;
  if (IntersectRect(I, Src1, Src2)) {
    // Only a cut through the full width or height shrinks the result.
    if (I.Left == R.Left && I.Right == R.Right) {
      if (I.Top == R.Top) R.Top = I.Bottom;
      else if (I.Bottom == R.Bottom) R.Bottom = I.Top;
    } else if (I.Top == R.Top && I.Bottom == R.Bottom) {
      if (I.Left == R.Left) R.Left = I.Right;
      else if (I.Right == R.Right) R.Right = I.Left;
    }
  }
  if (IsRectEmpty(R)) {
    Dest = TRect();
    return false;
  }
  Dest = R;
  return true;
}

Boolean OffsetRect(TRect& R, Integer DX, Integer DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
  return true;
}

// Moves both opposite edges, so the width changes by twice DX. Negative values shrink the
// rectangle and can leave it inverted, which IsRectEmpty reports as empty.
Boolean InflateRect(TRect& R, Integer DX, Integer DY) {
  R.Left -= DX;
  R.Right += DX;
  R.Top -= DY;
  R.Bottom += DY;
  return true;
}

Boolean SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  R = TRect(Left, Top, Right, Bottom);
  return true;
}

Boolean SetRectEmpty(TRect& R) {
  R = TRect();
  return true;
}

Boolean CopyRect(TRect& Dest, const TRect& Src) {
  Dest = Src;
  return true;
}

TPoint CenterPoint(const TRect& R) {
  // Halves each side separately so that large coordinates cannot overflow.
  return TPoint(R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2);
}

Boolean PointsEqual(const TPoint& P1, const TPoint& P2) { return P1 == P2; }
