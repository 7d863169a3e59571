/*
 * Computes aligned rectangles and gradient colours, and draws a small triangle on a canvas. The
 * three functions are independent and keep no state between calls.
 */
#include "VyxDraw.h"

TRect VyxAlignRect(TVyxAlignment Alignment, const TRect& Rect, const TRect& Area) {
  const Integer W = Rect.Width(), H = Rect.Height();
  Integer Col = 0, Row = 0;
  if (Alignment >= agTopLeft && Alignment <= agBottomRight) {
    // Ordinals run row by row: agCenterRight is 5, giving column 2 and row 1.
    Col = Integer(Alignment) % 3;
    Row = Integer(Alignment) / 3;
  }
  Integer L = Area.Left, T = Area.Top;
  // A 20 wide box in an area from 10 to 60 starts at 10 + (50 - 20) / 2 = 25.
  if (Col == 1) L += (Area.Width() - W) / 2;
  if (Col == 2) L = Area.Right - W;
  if (Row == 1) T += (Area.Height() - H) / 2;
  if (Row == 2) T = Area.Bottom - H;
  return Bounds(L, T, W, H);
}

TColor VyxGradientGetColor(TColor FromColor, TColor ToColor, Integer Step, Integer Steps) {
  const LongInt F = ColorToRGB(FromColor), T = ColorToRGB(ToColor);
  // Testing Steps first also keeps the division in Mix away from zero.
  if (Steps <= 0 || Step >= Steps) return TColor(T);
  if (Step <= 0) return TColor(F);
  auto Mix = [&](Integer Shift) {
    const Integer A = (F >> Shift) & 0xFF, B = (T >> Shift) & 0xFF;
    // Multiplying before dividing keeps the fraction: from 200 to 100, step 1 of 4 gives 200 - 100
    // / 4 = 175.
    return LongInt(A + (B - A) * Step / Steps) << Shift;
  };
  return TColor(Mix(0) | Mix(8) | Mix(16));
}

void VyxDrawTriangle(TCanvas* Canvas, Integer X, Integer Y, Integer Size, TColor Color, Boolean Filled,
                     Boolean Down) {
  if (!Canvas || Size <= 0) return;
  // Size 9 gives H = 4: the base runs from X to X + 8 with the apex centred at X + 4.
  const Integer H = Size / 2;
  TPoint P[3];
  if (Down) {
    P[0] = TPoint(X, Y);
    P[1] = TPoint(X + 2 * H, Y);
    P[2] = TPoint(X + H, Y + H);
  } else {
    P[0] = TPoint(X, Y + H);
    P[1] = TPoint(X + 2 * H, Y + H);
    P[2] = TPoint(X + H, Y);
  }
  TPen* Pen = Canvas->GetPen();
  TBrush* Brush = Canvas->GetBrush();
  const TColor OldPen = Pen->GetColor(), OldBrush = Brush->GetColor();
  const TBrushStyle OldStyle = Brush->GetStyle();
  Pen->SetColor(Color);
  Brush->SetColor(Color);
  Brush->SetStyle(Filled ? bsSolid : bsClear);
  Canvas->Polygon(P, 3);
  Brush->SetStyle(OldStyle);
  Brush->SetColor(OldBrush);
  Pen->SetColor(OldPen);
}
