// TPoint, TRect, TSize and the rectangle functions, with the Win32 meaning: a rectangle holds the
// points with Left <= X < Right and Top <= Y < Bottom (its right and bottom edges are excluded).
#pragma once

#include "System.h"

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(Integer AX, Integer AY) : X(AX), Y(AY) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
  friend constexpr TPoint operator+(TPoint A, TPoint B) { return {A.X + B.X, A.Y + B.Y}; }
  friend constexpr TPoint operator-(TPoint A, TPoint B) { return {A.X - B.X, A.Y - B.Y}; }
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  constexpr TSize() = default;
  constexpr TSize(Integer ACx, Integer ACy) : cx(ACx), cy(ACy) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  constexpr TRect(const TPoint& ATopLeft, const TPoint& ABottomRight)
      : Left(ATopLeft.X), Top(ATopLeft.Y), Right(ABottomRight.X), Bottom(ABottomRight.Y) {}

  constexpr Integer Width() const { return Right - Left; }
  constexpr Integer Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  void SetTopLeft(const TPoint& P) { Left = P.X; Top = P.Y; }
  void SetBottomRight(const TPoint& P) { Right = P.X; Bottom = P.Y; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

using PPoint = TPoint*;
using PRect = TRect*;
using PSize = TSize*;
// The Win32 spellings of the same records.
using POINT = TPoint;
using RECT = TRect;
using SIZE = TSize;
using LPPOINT = TPoint*;
using LPRECT = TRect*;

struct TSmallPoint {
  SmallInt x = 0;
  SmallInt y = 0;
  friend constexpr bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

constexpr TPoint Point(Integer X, Integer Y) { return {X, Y}; }
constexpr TSmallPoint SmallPoint(Integer X, Integer Y) { return {SmallInt(X), SmallInt(Y)}; }
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Rect(const TPoint& TopLeft, const TPoint& BottomRight) { return {TopLeft, BottomRight}; }
constexpr TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
  return {Left, Top, Left + Width, Top + Height};
}
constexpr TSize Size(Integer cx, Integer cy) { return {cx, cy}; }

// Win32 rectangle functions. Those returning Boolean return false (and, where they write a result,
// an empty 0,0,0,0 rectangle) when the result is empty.
Boolean PtInRect(const TRect& R, const TPoint& P);  // right and bottom edges excluded
Boolean IsRectEmpty(const TRect& R);                // Right <= Left or Bottom <= Top
Boolean EqualRect(const TRect& R1, const TRect& R2);
Boolean IntersectRect(TRect& Dest, const TRect& Src1, const TRect& Src2);
// An empty source is ignored; both empty gives an empty result and false.
Boolean UnionRect(TRect& Dest, const TRect& Src1, const TRect& Src2);
// The smallest rectangle holding what is left of Src1 when Src2 is taken away; Src1 itself unless Src2
// covers it fully in one direction.
Boolean SubtractRect(TRect& Dest, const TRect& Src1, const TRect& Src2);
Boolean OffsetRect(TRect& R, Integer DX, Integer DY);
Boolean InflateRect(TRect& R, Integer DX, Integer DY);
Boolean SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom);
Boolean SetRectEmpty(TRect& R);
Boolean CopyRect(TRect& Dest, const TRect& Src);
// Delphi's Types helpers.
TPoint CenterPoint(const TRect& R);
Boolean PointsEqual(const TPoint& P1, const TPoint& P2);
