// Regions as banded rectangle lists, the span sets shapes are built from, and the region API.
#include <algorithm>
#include <climits>
#include <cmath>

#include "GdiInternal.h"

namespace {

using TIntervals = std::vector<std::pair<int, int>>;

// Membership rule for one elementary strip, given whether A and B cover it. CombineIntervals
// applies it along x, so the same rule serves both regions and spans. A mode outside the four
// listed keeps A.
bool InSet(bool A, bool B, int Mode) {
  switch (Mode) {
    case RGN_AND: return A && B;
    case RGN_OR: return A || B;
    case RGN_XOR: return A != B;
    case RGN_DIFF: return A && !B;
    default: return A;
  }
}

// Combines two sorted disjoint interval lists.
TIntervals CombineIntervals(const TIntervals& A, const TIntervals& B, int Mode) {
  // The edges of both lists cut the axis into strips that are wholly inside or wholly outside each
  // operand, so testing the left end of a strip settles all of it. A = [0,10) minus B = [4,6)
  // gives the cuts 0, 4, 6, 10 and the result [0,4), [6,10).
  std::vector<int> xs;
  xs.reserve((A.size() + B.size()) * 2);
  for (auto& i : A) { xs.push_back(i.first); xs.push_back(i.second); }
  for (auto& i : B) { xs.push_back(i.first); xs.push_back(i.second); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  TIntervals out;
  // Both indexes only move forward, which is why the inputs must be sorted and disjoint.
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x0 = xs[k], x1 = xs[k + 1];
    while (ia < A.size() && A[ia].second <= x0) ++ia;
    while (ib < B.size() && B[ib].second <= x0) ++ib;
    bool inA = ia < A.size() && A[ia].first <= x0;
    bool inB = ib < B.size() && B[ib].first <= x0;
    if (InSet(inA, inB, Mode)) {
      // Joining strips that touch keeps the result minimal: [0,10) OR [4,6) is found as three
      // strips but comes out as the single interval [0,10).
      if (!out.empty() && out.back().second == x0) out.back().second = x1;
      else out.push_back({x0, x1});
    }
  }
  return out;
}

struct TBand {
  int Top, Bottom;
  TIntervals X;
};

// Relies on the region's rectangle order: rectangles of one band are adjacent, share Top and
// Bottom, and run left to right. A change of Top is therefore enough to start a new band.
std::vector<TBand> BandsOf(const std::vector<TRect>& Rects) {
  std::vector<TBand> bands;
  for (const TRect& r : Rects) {
    if (bands.empty() || bands.back().Top != r.Top) bands.push_back({r.Top, r.Bottom, {}});
    bands.back().X.push_back({r.Left, r.Right});
  }
  return bands;
}

// Turns bands, sorted from top to bottom, back into the rectangle order that BandsOf expects. It
// moves the interval lists out of Bands, so the caller must not use them afterwards.
std::vector<TRect> RectsOf(std::vector<TBand>& Bands) {
  // Merge vertically touching bands with the same intervals.
  std::vector<TBand> merged;
  for (auto& b : Bands) {
    // Combine and FromRows pass in empty bands freely. Dropping one leaves a vertical gap, so the
    // bands above and below it are not merged.
    if (b.X.empty() || b.Top >= b.Bottom) continue;
    if (!merged.empty() && merged.back().Bottom == b.Top && merged.back().X == b.X) merged.back().Bottom = b.Bottom;
    else merged.push_back(std::move(b));
  }
  std::vector<TRect> out;
  for (auto& b : merged)
    for (auto& i : b.X) out.push_back(TRect{i.first, b.Top, i.second, b.Bottom});
  return out;
}

}  // namespace

TVyxRegion::TVyxRegion(const TRect& R) { SetRect(R); }

void TVyxRegion::SetRect(const TRect& R) {
  FRects.clear();
  // Corners may be given in either order. A rectangle with no width or height leaves the region
  // empty, so a stored rectangle has a positive area.
  TRect n{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right), std::max(R.Top, R.Bottom)};
  if (n.Left < n.Right && n.Top < n.Bottom) FRects.push_back(n);
}

TRect TVyxRegion::Box() const {
  if (FRects.empty()) return TRect{0, 0, 0, 0};
  // Bands are sorted, so the first rectangle has the topmost edge and the last one the bottommost.
  // Left and right can come from any band and need the scan.
  TRect b{INT_MAX, FRects.front().Top, INT_MIN, FRects.back().Bottom};
  for (const TRect& r : FRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Right = std::max(b.Right, r.Right);
  }
  return b;
}

int TVyxRegion::Type() const {
  if (FRects.empty()) return NULLREGION;
  return FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TVyxRegion::Contains(int X, int Y) const {
  for (const TRect& r : FRects) {
    // Rectangles are sorted by Top, so nothing further on can reach Y. Right and bottom edges are
    // exclusive: a region of (0, 0, 10, 10) contains (9, 9) but not (10, 9).
    if (r.Top > Y) break;
    if (Y < r.Bottom && X >= r.Left && X < r.Right) return true;
  }
  return false;
}

// R must have ordered edges; RectInRegion sorts them first. Rectangles that only share an edge do
// not intersect.
bool TVyxRegion::Intersects(const TRect& R) const {
  for (const TRect& r : FRects) {
    if (r.Top >= R.Bottom) break;
    if (r.Bottom > R.Top && r.Left < R.Right && r.Right > R.Left) return true;
  }
  return false;
}

// Moving every rectangle by the same amount preserves order and banding, so no rebuild is needed.
void TVyxRegion::Offset(int DX, int DY) {
  for (TRect& r : FRects) {
    r.Left += DX; r.Right += DX; r.Top += DY; r.Bottom += DY;
  }
}

// Cuts the plane at every band edge of A and B, then combines the x intervals within each slice.
// (0,0,10,10) OR (5,5,15,15) gives the slices 0-5 with [0,10), 5-10 with [0,15) and 10-15 with
// [5,15), hence three rectangles.
TVyxRegion TVyxRegion::Combine(const TVyxRegion& A, const TVyxRegion& B, int Mode) {
  if (Mode == RGN_COPY) return A;
  std::vector<TBand> ba = BandsOf(A.FRects), bb = BandsOf(B.FRects);
  std::vector<int> ys;
  for (auto& b : ba) { ys.push_back(b.Top); ys.push_back(b.Bottom); }
  for (auto& b : bb) { ys.push_back(b.Top); ys.push_back(b.Bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Represents an operand with no band in the slice. Being a named object, it lets the
  // conditionals below bind references instead of copying interval lists.
  static const TIntervals none;
  std::vector<TBand> out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < ba.size() && ba[ia].Bottom <= y0) ++ia;
    while (ib < bb.size() && bb[ib].Bottom <= y0) ++ib;
    const TIntervals& xa = (ia < ba.size() && ba[ia].Top <= y0) ? ba[ia].X : none;
    const TIntervals& xb = (ib < bb.size() && bb[ib].Top <= y0) ? bb[ib].X : none;
    out.push_back({y0, y1, CombineIntervals(xa, xb, Mode)});
  }
  TVyxRegion r;
  r.FRects = RectsOf(out);
  return r;
}

// Spans[i] covers the single scanline Top + i. The rows are used as they are, so each must already
// be sorted and disjoint; equal neighbouring rows are merged into taller rectangles by RectsOf.
TVyxRegion TVyxRegion::FromRows(int Top, const std::vector<std::vector<std::pair<int, int>>>& Spans) {
  std::vector<TBand> bands;
  for (size_t i = 0; i < Spans.size(); ++i) bands.push_back({Top + int(i), Top + int(i) + 1, Spans[i]});
  TVyxRegion r;
  r.FRects = RectsOf(bands);
  return r;
}

// ---- Spans ----

void TVyxSpans::Add(int Y, int X0, int X1) {
  // Empty and reversed spans are dropped before they can create or extend rows.
  if (X1 <= X0) return;
  if (FRows.empty()) {
    FTop = Y;
    FRows.resize(1);
  } else if (Y < FTop) {
    // Row 0 always stands for FTop, so growing upwards inserts empty rows in front: with FTop 10
    // and Y 7, three rows. The count uses the old FTop, which is why FTop changes afterwards.
    FRows.insert(FRows.begin(), size_t(FTop - Y), {});
    FTop = Y;
  } else if (Y >= FTop + int(FRows.size())) {
    FRows.resize(size_t(Y - FTop + 1));
  }
  // Spans are appended in call order and may overlap. Normalize has to run before code that needs
  // sorted, disjoint rows, such as Subtract.
  FRows[size_t(Y - FTop)].push_back({X0, X1});
}

void TVyxSpans::AddRect(const TRect& R) {
  for (int y = R.Top; y < R.Bottom; ++y) Add(y, R.Left, R.Right);
}

void TVyxSpans::Normalize() {
  for (auto& row : FRows) {
    if (row.size() < 2) continue;
    std::sort(row.begin(), row.end());
    TIntervals m;
    for (auto& i : row) {
      // After sorting by start, an interval can only join the last one kept. The maximum matters
      // when it lies inside that one: [0,10) and [2,4) stay [0,10). Touching intervals such as
      // [0,5) and [5,8) join too.
      if (!m.empty() && i.first <= m.back().second) m.back().second = std::max(m.back().second, i.second);
      else m.push_back(i);
    }
    row.swap(m);
  }
}

void TVyxSpans::Subtract(const TVyxSpans& Other) {
  for (size_t i = 0; i < FRows.size(); ++i) {
    int y = FTop + int(i);
    // The two sets may start at different scanlines, so the row index is translated: with FTop 10
    // and Other.FTop 12, row 2 here meets row 0 there. Rows that Other does not reach stay
    // unchanged.
    int j = y - Other.FTop;
    if (j < 0 || j >= int(Other.FRows.size())) continue;
    FRows[i] = CombineIntervals(FRows[i], Other.FRows[size_t(j)], RGN_DIFF);
  }
}

void TVyxSpans::Offset(int DX, int DY) {
  FTop += DY;
  for (auto& row : FRows)
    for (auto& i : row) { i.first += DX; i.second += DX; }
}

// ---- Region API ----

namespace {

HRGN NewRegion(TVyxRegion R) {
  auto obj = std::make_shared<HRGN__>();
  obj->Rgn = std::move(R);
  return VyxHandle(obj);
}

}  // namespace

// Shape rows shared with the drawing code.
void VyxEllipseRows(const TRect& R, std::vector<TIntervals>& Rows);
void VyxRoundRectRows(const TRect& R, int W, int H, std::vector<TIntervals>& Rows);
// Top is an output: the scanline of Rows[0], which the caller passes on to FromRows.
void VyxPolygonRows(const std::vector<std::vector<TPoint>>& Polys, int FillMode, int& Top,
                    std::vector<TIntervals>& Rows);

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  return NewRegion(TVyxRegion(TRect{Left, Top, Right, Bottom}));
}
HRGN CreateRectRgnIndirect(const RECT* Rect) {
  if (!Rect) return nullptr;
  return CreateRectRgn(Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
}
// An elliptic or round-rectangle region is the shape Ellipse or RoundRect would draw in a box one
// pixel smaller on the right and bottom, as in Windows: (0, 0, 64, 64) has the box 0,0-63,63 and
// a box one pixel wide is empty.
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
  TRect r{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right) - 1, std::max(Top, Bottom) - 1};
  // A box that is too small still yields a handle, to an empty region; a null handle is kept for
  // bad arguments.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return NewRegion(TVyxRegion());
  std::vector<TIntervals> rows;
  VyxEllipseRows(r, rows);
  return NewRegion(TVyxRegion::FromRows(r.Top, rows));
}
HRGN CreateEllipticRgnIndirect(const RECT* Rect) {
  if (!Rect) return nullptr;
  return CreateEllipticRgn(Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
}
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height) {
  TRect r{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right) - 1, std::max(Top, Bottom) - 1};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return NewRegion(TVyxRegion());
  std::vector<TIntervals> rows;
  VyxRoundRectRows(r, Width, Height, rows);
  return NewRegion(TVyxRegion::FromRows(r.Top, rows));
}
// Points holds all polygons end to end, and Counts gives the length of each: counts 3 and 4 take
// points 0-2 and 3-6.
HRGN CreatePolyPolygonRgn(const POINT* Points, const int* Counts, int Polygons, int FillMode) {
  if (!Points || !Counts || Polygons <= 0) return nullptr;
  std::vector<std::vector<TPoint>> polys;
  const POINT* p = Points;
  for (int i = 0; i < Polygons; ++i) {
    // Checked before p + Counts[i] is formed, since a negative count would make a reversed range.
    if (Counts[i] < 0) return nullptr;
    polys.emplace_back(p, p + Counts[i]);
    p += Counts[i];
  }
  int top = 0;
  std::vector<TIntervals> rows;
  VyxPolygonRows(polys, FillMode, top, rows);
  return NewRegion(TVyxRegion::FromRows(top, rows));
}
HRGN CreatePolygonRgn(const POINT* Points, int Count, int FillMode) {
  return CreatePolyPolygonRgn(Points, &Count, 1, FillMode);
}

// Dest must be an existing region and may also be a source, because Combine builds a separate
// result before it is assigned.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
  auto d = VyxLookup<HRGN__>(Dest);
  auto a = VyxLookup<HRGN__>(Src1);
  if (!d || !a || Mode < RGN_AND || Mode > RGN_COPY) return ERROR;
  // Src2 is not looked up for a copy, so it may be null in this mode.
  if (Mode == RGN_COPY) {
    d->Rgn = a->Rgn;
  } else {
    auto b = VyxLookup<HRGN__>(Src2);
    if (!b) return ERROR;
    d->Rgn = TVyxRegion::Combine(a->Rgn, b->Rgn, Mode);
  }
  return d->Rgn.Type();
}

int OffsetRgn(HRGN Rgn, int DX, int DY) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return ERROR;
  r->Rgn.Offset(DX, DY);
  return r->Rgn.Type();
}

BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return FALSE;
  r->Rgn.SetRect(TRect{Left, Top, Right, Bottom});
  return TRUE;
}

BOOL PtInRegion(HRGN Rgn, int X, int Y) {
  auto r = VyxLookup<HRGN__>(Rgn);
  return r && r->Rgn.Contains(X, Y);
}

BOOL RectInRegion(HRGN Rgn, const RECT* Rect) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r || !Rect) return FALSE;
  TRect n{std::min(Rect->Left, Rect->Right), std::min(Rect->Top, Rect->Bottom), std::max(Rect->Left, Rect->Right),
          std::max(Rect->Top, Rect->Bottom)};
  return r->Rgn.Intersects(n);
}

int GetRgnBox(HRGN Rgn, RECT* Box) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r || !Box) return ERROR;
  *Box = r->Rgn.Box();
  return r->Rgn.Type();
}

BOOL EqualRgn(HRGN A, HRGN B) {
  auto a = VyxLookup<HRGN__>(A);
  auto b = VyxLookup<HRGN__>(B);
  if (!a || !b) return ERROR;
  return a->Rgn == b->Rgn;
}

HRGN ExtCreateRegion(const XFORM* Xform, DWORD Count, const RGNDATA* Data) {
  // The header is read only once Count shows that it fits.
  if (!Data || Count < sizeof(RGNDATAHEADER)) return nullptr;
  if (Xform && !(Xform->eM11 == 1 && Xform->eM12 == 0 && Xform->eM21 == 0 && Xform->eM22 == 1 && Xform->eDx == 0 &&
                 Xform->eDy == 0))
    return nullptr;
  const RGNDATAHEADER& h = Data->rdh;
  if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
  // Dividing the space left avoids the overflow that multiplying nCount by the rectangle size
  // could cause. With a 32-byte header and 16-byte rectangles, a Count of 64 allows two.
  if (h.nCount > (Count - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return nullptr;
  const RECT* rects = reinterpret_cast<const RECT*>(Data->Buffer);
  // The rectangles may overlap and come in any order: union them.
  TVyxRegion acc;
  std::vector<TRect> batch;
  for (DWORD i = 0; i < h.nCount; ++i) {
    TVyxRegion one(rects[i]);
    acc = TVyxRegion::Combine(acc, one, RGN_OR);
  }
  return NewRegion(std::move(acc));
}

// Meant to be called twice: with null Data it returns the size needed, then it fills the buffer.
// Three rectangles need 32 + 3 * 16 = 80 bytes; a smaller Count returns 0 and writes nothing.
DWORD GetRegionData(HRGN Rgn, DWORD Count, RGNDATA* Data) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return 0;
  const auto& rects = r->Rgn.Rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!Data) return need;
  if (Count < need) return 0;
  Data->rdh.dwSize = sizeof(RGNDATAHEADER);
  Data->rdh.iType = RDH_RECTANGLES;
  Data->rdh.nCount = DWORD(rects.size());
  Data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  Data->rdh.rcBound = r->Rgn.Box();
  std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(Data->Buffer));
  return need;
}
