// Lines, shapes, fills and paths: every shape becomes rows of pixel spans (surface coordinates),
// painted once each through the clip with the pen or the brush and the ROP2 mode.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "GdiInternal.h"

using TIntervals = std::vector<std::pair<int, int>>;

// These two are defined further down, outside the unnamed namespace, because the region code
// shares them; ArcShape calls the ellipse one before its definition.
void VyxEllipseRows(const TRect& R, std::vector<TIntervals>& Rows);
void VyxRoundRectRows(const TRect& R, int W, int H, std::vector<TIntervals>& Rows);

namespace {

constexpr double Pi = 3.14159265358979323846;

// ---- Pixel operations ----

inline uint32_t Rop2(int Mode, uint32_t P, uint32_t D) {
  uint32_t r;
  switch (Mode) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(P | D); break;
    case R2_MASKNOTPEN: r = ~P & D; break;
    case R2_NOTCOPYPEN: r = ~P; break;
    case R2_MASKPENNOT: r = P & ~D; break;
    case R2_NOT: r = ~D; break;
    case R2_XORPEN: r = P ^ D; break;
    case R2_NOTMASKPEN: r = ~(P & D); break;
    case R2_MASKPEN: r = P & D; break;
    case R2_NOTXORPEN: r = ~(P ^ D); break;
    case R2_NOP: r = D; break;
    case R2_MERGENOTPEN: r = ~P | D; break;
    case R2_MERGEPENNOT: r = P | ~D; break;
    case R2_MERGEPEN: r = P | D; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    // R2_COPYPEN has no case of its own and is handled here, as is any value outside the list.
    default: r = P; break;
  }
  return r & 0xFFFFFF;  // drawing leaves the alpha byte 0
}

// Turns a COLORREF into a surface pixel, 0xRRGGBB. A top byte of 1 marks a palette index in the
// low 16 bits: it is looked up in the DC's palette first, and in the default palette when none is
// selected or the index lies beyond its end.
uint32_t Resolve(HDC__* DC, COLORREF C) {
  if ((C >> 24) == 0x01) {
    size_t i = C & 0xFFFF;
    if (DC->S.Palette && i < DC->S.Palette->Entries.size()) {
      const PALETTEENTRY& e = DC->S.Palette->Entries[i];
      return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    static const std::vector<RGBQUAD> pal = VyxDefaultPalette(8);
    if (i < 20) {
      // The 20 static colours sit at both ends of the 256-entry default palette, so indices 10 to
      // 19 move up by 236: index 12 reads entry 248.
      const RGBQUAD& q = pal[i < 10 ? i : i + 236];
      return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
    }
    // An index that neither palette covers paints black.
    return 0;
  }
  // Any other top byte is dropped, so a palette-relative RGB value is treated as a plain RGB
  // colour.
  return VyxPixelOf(C & 0xFFFFFF);
}

// What a span is painted with.
struct TSource {
  enum { KSolid, KHatch, KPattern } Kind = KSolid;
  uint32_t Pix = 0;       // solid colour, hatch foreground
  bool BkOpaque = false;  // hatch background painted
  uint32_t Bk = 0;
  int Hatch = 0;
  // Borrowed from the brush, not owned: the brush has to stay alive until painting with this
  // source is over.
  const HBITMAP__* Pat = nullptr;
  uint32_t MonoFg = 0, MonoBg = 0;  // a monochrome pattern's 0 and 1
  int OrgX = 0, OrgY = 0;           // surface position of the pattern's origin

  // false where nothing is painted (a transparent hatch gap).
  bool At(int X, int Y, uint32_t& Out) const {
    if (Kind == KSolid) { Out = Pix; return true; }
    // The mask also works left of and above the origin: X - OrgX = -1 gives column 7, so the hatch
    // cell repeats without a seam.
    int px = (X - OrgX) & 7, py = (Y - OrgY) & 7;
    if (Kind == KHatch) {
      bool on;
      switch (Hatch) {
        // Windows puts the horizontal lines on row 3 and the vertical ones on column 4 of the 8 x 8 cell.
        case HS_HORIZONTAL: on = py == 3; break;
        case HS_VERTICAL: on = px == 4; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px + py == 7; break;
        case HS_CROSS: on = px == 4 || py == 3; break;
        default: on = px == py || px + py == 7; break;
      }
      if (on) { Out = Pix; return true; }
      // Out receives the background even when the result is false, so callers have to test the
      // result before using Out.
      Out = Bk;
      return BkOpaque;
    }
    int w = Pat->Width, h = Pat->Height;
    // C++'s remainder takes the sign of the dividend, hence the second step: with w = 5 an offset
    // of -1 gives (-1 + 5) % 5 = 4. Unlike a hatch, a pattern repeats at its bitmap's own size.
    int qx = ((X - OrgX) % w + w) % w, qy = ((Y - OrgY) % h + h) % h;
    uint32_t p = Pat->GetPix(qx, qy);
    // A monochrome bitmap carries no colours of its own: its 0 bits take the DC's text colour and
    // its 1 bits the background colour, both resolved in BrushSource.
    if (Pat->BitCount == 1) p = (p & 0xFFFFFF) ? MonoBg : MonoFg;
    Out = p & 0xFFFFFF;
    return true;
  }
};

// A pen source is solid even for dashed pens, because TStroke splits dashes and gaps into separate
// spans that PaintStroke paints with separate sources.
TSource PenSource(HDC__* DC, COLORREF C) {
  TSource s;
  s.Pix = Resolve(DC, C);
  return s;
}

// false when the brush paints nothing.
bool BrushSource(HDC__* DC, const HBRUSH__* B, TSource& S) {
  if (!B || B->Style == BS_NULL) return false;
  S = TSource();
  COLORREF c = B->Color;
  // The stock DC brush is one shared object, so its colour is kept in each DC and has to be read
  // from there.
  if (B->Stock && B == static_cast<const HBRUSH__*>(GetStockObject(DC_BRUSH))) c = DC->S.DCBrushColor;
  S.Pix = Resolve(DC, c);
  // The origin belongs to the DC and not to the shape, so the patterns of neighbouring fills join
  // up. DC->Origin converts it to surface coordinates, which is what TSource::At is given.
  S.OrgX = DC->S.BrushOrg.X + DC->Origin.X;
  S.OrgY = DC->S.BrushOrg.Y + DC->Origin.Y;
  if (B->Style == BS_HATCHED) {
    S.Kind = TSource::KHatch;
    S.Hatch = B->Hatch;
    S.BkOpaque = DC->S.BkMode == OPAQUE;
    S.Bk = Resolve(DC, DC->S.BkColor);
  } else if (B->Style == BS_PATTERN && B->Pattern) {
    S.Kind = TSource::KPattern;
    S.Pat = B->Pattern.get();
    S.MonoFg = Resolve(DC, DC->S.TextColor);
    S.MonoBg = Resolve(DC, DC->S.BkColor);
  }
  return true;
}

// Paints the half-open run [X0, X1) of row Y. There is no bounds check, so the caller must have
// clipped the run to the surface. An empty or reversed run is ignored, and PaintSpans relies on
// that when a span and a clip rectangle don't meet.
void PaintRun(HBITMAP__* Surf, int Y, int X0, int X1, const TSource& Src, int Mode) {
  int n = X1 - X0;
  if (n <= 0) return;
  if (Surf->BitCount == 32) {
    uint32_t* p = Surf->Row32(Y) + X0;
    // Shortcut for the plain solid fill. It has to give the same pixels as Rop2 with R2_COPYPEN,
    // including the zero top byte.
    if (Src.Kind == TSource::KSolid && Mode == R2_COPYPEN) {
      std::fill(p, p + n, Src.Pix & 0xFFFFFF);
      return;
    }
    for (int i = 0; i < n; ++i) {
      uint32_t s;
      if (Src.At(X0 + i, Y, s)) p[i] = Rop2(Mode, s, p[i]);
    }
    return;
  }
  std::vector<uint32_t> tmp(static_cast<size_t>(n));
  // Other depths are read into 32-bit pixels, combined there and written back. Hatch gaps keep the
  // value just read, so the whole run can be written in one go.
  Surf->ReadRow(Y, X0, n, tmp.data());
  for (int i = 0; i < n; ++i) {
    uint32_t s;
    if (Src.At(X0 + i, Y, s)) tmp[size_t(i)] = Rop2(Mode, s, tmp[size_t(i)]);
  }
  Surf->WriteRow(Y, X0, n, tmp.data());
}

// Intersects each row of spans with each clip rectangle. A pixel has to occur only once in Spans,
// and clip rectangles must not overlap, because a mode such as R2_XORPEN would undo itself on a
// second pass. This is why strokes are normalised before they get here.
void PaintSpans(HDC__* DC, const TVyxSpans& Spans, const TSource& Src, int Mode) {
  HBITMAP__* surf = DC->Surface();
  if (!surf || Spans.Empty()) return;
  const auto& clip = DC->ClipRects();
  const auto& rows = Spans.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    int y = Spans.Top() + int(i);
    for (const TRect& c : clip) {
      if (y < c.Top || y >= c.Bottom) continue;
      for (auto& iv : rows[i]) PaintRun(surf, y, std::max(iv.first, c.Left), std::min(iv.second, c.Right), Src, Mode);
    }
  }
}

// ---- Pens ----

struct TPenInfo {
  int Kind = PS_SOLID;
  int Width = 1;
  COLORREF Color = 0;
  std::vector<DWORD> Dashes;  // on, off, on, off ... (empty: solid)
};

// Reduces the DC's pen to what drawing needs. Without a pen object the defaults stand: solid, one
// pixel, colour 0. PS_NULL is passed on in Kind, and callers have to test it before stroking.
TPenInfo PenOf(HDC__* DC) {
  TPenInfo p;
  const HPEN__* pen = DC->S.Pen.get();
  if (!pen) return p;
  p.Kind = pen->Kind();
  // Width 0 means the thinnest pen, so it counts as one pixel.
  p.Width = std::max(1, pen->Width);
  p.Color = pen->Color;
  if (pen->Stock && pen == static_cast<const HPEN__*>(GetStockObject(DC_PEN))) p.Color = DC->S.DCPenColor;
  // The four standard dash styles apply only to one-pixel pens; a wider pen with such a style
  // draws a solid line. PS_ALTERNATE and PS_USERSTYLE take their dashes at any width.
  bool cosmetic = p.Width <= 1;
  switch (p.Kind) {
    case PS_DASH: if (cosmetic) p.Dashes = {18, 6}; break;
    case PS_DOT: if (cosmetic) p.Dashes = {3, 3}; break;
    case PS_DASHDOT: if (cosmetic) p.Dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: if (cosmetic) p.Dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: p.Dashes = {1, 1}; break;
    case PS_USERSTYLE: p.Dashes = pen->Dashes; break;
    default: break;
  }
  // A dashed stroke is one pixel wide, so a TStroke has either a round tip or dashes but not both.
  // Plot depends on this, since its wide branch ignores the dashes.
  if (!p.Dashes.empty()) p.Width = 1;
  return p;
}

// Collects the pixels of a pen stroke: "on" pixels and, for styled pens, the gaps between dashes.
struct TStroke {
  TVyxSpans On, Gap;
  std::vector<DWORD> Dashes;
  int Width = 1;
  // The dash position lives in the stroke and not in Line, so the pattern runs on across corners
  // and from one figure of a path to the next.
  size_t DashIndex = 0;
  DWORD DashLeft = 0;
  std::vector<std::pair<int, int>> Disc;  // rows of the round pen tip, relative

  explicit TStroke(const TPenInfo& P) : Dashes(P.Dashes), Width(P.Width) {
    if (!Dashes.empty()) DashLeft = Dashes[0];
    if (Width > 1) {
      // A round tip of Width pixels: centred on a pixel for odd widths, between two for even ones.
      double r = Width / 2.0;
      int lo = -(Width / 2);
      double c = lo + Width / 2.0 - 0.5;
      // Each tip row spans the columns whose centres lie within the circle. For Width 4, r is 2,
      // lo is -2 and c is -0.5: row -2 gives h = 1.32 and columns -1 to 0, row -1 gives h = 1.94
      // and columns -2 to 1, and the other two rows mirror these, so the rows are 2, 4, 4 and 2
      // pixels wide.
      for (int dy = lo; dy < lo + Width; ++dy) {
        double q = r * r - (dy - c) * (dy - c);
        double h = q > 0 ? std::sqrt(q) : 0;
        int x0 = int(std::ceil(c - h - 1e-9)), x1 = int(std::floor(c + h + 1e-9)) + 1;
        // A row too narrow to reach a pixel centre still gets one pixel, so the tip has no empty
        // row.
        if (x1 <= x0) { x0 = int(std::floor(c)); x1 = x0 + 1; }
        Disc.push_back({x0, x1});
      }
    }
  }

  // A wide pen stamps its whole tip at each step, so neighbouring stamps overlap heavily and On
  // must be normalised before painting. A styled pen uses up one pixel of the current dash for
  // each call, so calls have to come in drawing order.
  void Plot(int X, int Y) {
    if (Width > 1) {
      int lo = -(Width / 2);
      for (size_t i = 0; i < Disc.size(); ++i) On.Add(Y + lo + int(i), X + Disc[i].first, X + Disc[i].second);
      return;
    }
    if (Dashes.empty()) { On.AddPixel(X, Y); return; }
    (DashIndex % 2 == 0 ? On : Gap).AddPixel(X, Y);
    if (--DashLeft == 0) {
      DashIndex = (DashIndex + 1) % Dashes.size();
      DashLeft = std::max<DWORD>(1, Dashes[DashIndex]);
    }
  }

  // The pixels nearest the ideal line from A to B, one for each step along the major axis; where the
  // line passes exactly between two pixels the one with the smaller minor coordinate wins, whichever
  // way the line runs, as in Windows. B itself only when IncludeLast.
  void Line(TPoint A, TPoint B, bool IncludeLast) {
    int dx = B.X - A.X, dy = B.Y - A.Y;
    // Lines at exactly 45 degrees step along x. A line of zero length has n = 0 and plots nothing
    // here; only the end point below can appear.
    bool xMajor = std::abs(dx) >= std::abs(dy);
    int n = xMajor ? std::abs(dx) : std::abs(dy);
    int64_t minor = xMajor ? dy : dx, len = n;
    auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    for (int i = 0; i < n; ++i) {
      // This is i * minor / len - 1/2 rounded up, in integers. From (0,0) to (4,2), step 1 gives
      // ceil(0/8) = 0 although the ideal y is 0.5, step 2 gives ceil(4/8) = 1 and step 3 gives 1:
      // the pixels are (0,0), (1,0), (2,1) and (3,1), without (4,2).
      int off = int(ceilDiv(2 * i * minor - len, 2 * len));
      if (xMajor) Plot(A.X + (dx > 0 ? i : -i), A.Y + off);
      else Plot(A.X + off, A.Y + (dy > 0 ? i : -i));
    }
    // A wide pen stamps its end even when the caller leaves out the last point, so the line gets a
    // round cap there.
    if (IncludeLast || Width > 1) Plot(B.X, B.Y);
  }
};

// Paints the dashes in the pen colour and, in OPAQUE mode only, the gaps in the background colour.
// Both sets are normalised first so that each pixel meets the ROP2 mode once.
void PaintStroke(HDC__* DC, TStroke& S, const TPenInfo& P) {
  S.On.Normalize();
  S.Gap.Normalize();
  int mode = DC->S.Rop2;
  PaintSpans(DC, S.On, PenSource(DC, P.Color), mode);
  if (!S.Gap.Empty() && DC->S.BkMode == OPAQUE) {
    // Where a line crosses itself, a pixel can be in a dash and in a gap; the dash wins, and the
    // pixel isn't combined twice.
    S.Gap.Subtract(S.On);
    PaintSpans(DC, S.Gap, PenSource(DC, DC->S.BkColor), mode);
  }
}

// Strokes a polyline in surface coordinates; Closed also joins the last point to the first and
// draws every vertex.
void StrokePoly(HDC__* DC, const std::vector<TPoint>& Pts, bool Closed) {
  TPenInfo p = PenOf(DC);
  if (p.Kind == PS_NULL || Pts.empty()) return;
  TStroke s(p);
  // Each segment leaves out its end point because the next one starts there; plotting it twice
  // would advance the dash pattern twice at each corner. An open polyline therefore stops one
  // pixel short of its last point.
  for (size_t i = 0; i + 1 < Pts.size(); ++i) s.Line(Pts[i], Pts[i + 1], false);
  if (Closed && Pts.size() > 1) s.Line(Pts.back(), Pts.front(), false);
  // A closed figure of one point has no segment to draw, so its pixel is plotted directly.
  if (Closed && Pts.size() == 1) s.Plot(Pts[0].X, Pts[0].Y);
  PaintStroke(DC, s, p);
}

// Fills ready-made rows with the DC's current brush; Rows[0] lies at surface row Top. The
// intervals within a row must not overlap, since nothing is merged here.
void FillRows(HDC__* DC, int Top, const std::vector<TIntervals>& Rows, bool UseRop2 = true) {
  TSource src;
  if (!BrushSource(DC, DC->S.Brush.get(), src)) return;
  TVyxSpans sp;
  for (size_t i = 0; i < Rows.size(); ++i)
    for (auto& iv : Rows[i]) sp.Add(Top + int(i), iv.first, iv.second);
  PaintSpans(DC, sp, src, UseRop2 ? DC->S.Rop2 : R2_COPYPEN);
}

// The result isn't normalised. Callers do that before they subtract one set of spans from another.
TVyxSpans SpansOfRows(int Top, const std::vector<TIntervals>& Rows) {
  TVyxSpans sp;
  for (size_t i = 0; i < Rows.size(); ++i)
    for (auto& iv : Rows[i]) sp.Add(Top + int(i), iv.first, iv.second);
  return sp;
}

TRect Normalized(int L, int T, int R, int B) {
  return TRect{std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
}

// The one-pixel boundary of a shape given as rows.
TVyxSpans Boundary(int Top, const std::vector<TIntervals>& Rows) {
  TVyxSpans all = SpansOfRows(Top, Rows), inner;
  static const TIntervals none;
  for (size_t i = 0; i < Rows.size(); ++i) {
    const TIntervals& up = i > 0 ? Rows[i - 1] : none;
    const TIntervals& dn = i + 1 < Rows.size() ? Rows[i + 1] : none;
    for (auto& iv : Rows[i]) {
      // Pixels whose four neighbours are all inside.
      int a = iv.first + 1, b = iv.second - 1;
      for (auto& u : up)
        for (auto& d : dn) {
          int x0 = std::max({a, u.first, d.first}), x1 = std::min({b, u.second, d.second});
          if (x1 > x0) inner.Add(Top + int(i), x0, x1);
        }
    }
  }
  all.Normalize();
  inner.Normalize();
  all.Subtract(inner);
  return all;
}

// The pen band and the interior of a closed shape whose rows come from Rows(rect).
template <class RowsFn>
void DrawClosedShape(HDC__* DC, TRect R, RowsFn Rows, bool NullPenShrinks = true) {
  // Rows is called with a rectangle and fills in one entry for each of its pixel rows. It may be
  // called twice, for the outer and the inner edge of a wide pen. The interior and the band are
  // built so that they share no pixel, which keeps modes such as R2_XORPEN correct.
  TPenInfo p = PenOf(DC);
  std::vector<TIntervals> rows;
  if (p.Kind == PS_NULL) {
    // Without a pen a rectangle's interior is one pixel smaller, as in Windows; an ellipse's covers
    // what the outline and the interior would.
    if (NullPenShrinks) {
      R.Right -= 1;
      R.Bottom -= 1;
    }
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    Rows(R, rows);
    FillRows(DC, R.Top, rows);
    return;
  }
  int w = p.Width;
  TRect outer = R;
  // A wide pen is centred on the outline pixels, except with PS_INSIDEFRAME, which stays within R.
  // With Left 10, Right 20 and a pen of 3, the outer box runs from 9 to 21: the band covers
  // columns 9 to 11 around column 10, and 18 to 20 around column 19.
  if (p.Kind != PS_INSIDEFRAME && w > 1)
    outer = TRect{R.Left - w / 2, R.Top - w / 2, R.Right - 1 + (w + 1) / 2, R.Bottom - 1 + (w + 1) / 2};
  if (outer.Right <= outer.Left || outer.Bottom <= outer.Top) return;
  Rows(outer, rows);
  TVyxSpans band;
  std::vector<TIntervals> innerRows;
  TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
  // The one-pixel outline is the boundary of the shape itself, and the interior is the shape minus
  // that boundary. Dashed pens also take this branch, because PenOf sets their width to 1.
  if (w == 1) {
    band = Boundary(outer.Top, rows);
    TVyxSpans in = SpansOfRows(outer.Top, rows);
    in.Normalize();
    in.Subtract(band);
    TSource src;
    if (BrushSource(DC, DC->S.Brush.get(), src)) PaintSpans(DC, in, src, DC->S.Rop2);
  } else {
    band = SpansOfRows(outer.Top, rows);
    band.Normalize();
    // When the pen is so thick that no inner box remains, the band stays the whole shape and the
    // brush paints nothing.
    if (inner.Right > inner.Left && inner.Bottom > inner.Top) {
      Rows(inner, innerRows);
      TVyxSpans in = SpansOfRows(inner.Top, innerRows);
      in.Normalize();
      band.Subtract(in);
      TSource src;
      if (BrushSource(DC, DC->S.Brush.get(), src)) PaintSpans(DC, in, src, DC->S.Rop2);
    }
  }
  if (!p.Dashes.empty()) return;  // styled outlines are stroked by the caller
  PaintSpans(DC, band, PenSource(DC, p.Color), DC->S.Rop2);
}

// A negative height counts as no rows.
void RectRows(const TRect& R, std::vector<TIntervals>& Rows) {
  Rows.assign(size_t(std::max(0, R.Bottom - R.Top)), TIntervals{{R.Left, R.Right}});
}

// ---- Angles for arcs ----

struct TArcFilter {
  // Angles are in radians and run counter-clockwise from the positive x axis. Surface y grows
  // downwards, so it is negated before each atan2.
  double Cx, Cy, Start, Span;
  bool Full;
  bool Has(double X, double Y) const {
    if (Full) return true;
    double a = std::atan2(-(Y - Cy), X - Cx);
    // Both angles lie between -pi and pi, so adding 4 pi keeps the fmod argument positive. With
    // Start at 170 degrees and Span 40, a point at -170 gives -340 + 720 = 380, which becomes 20
    // and is inside, so arcs across the left side work.
    double d = std::fmod(a - Start + 4 * Pi, 2 * Pi);
    return d <= Span + 1e-9;
  }
};

TArcFilter ArcFilterOf(HDC__* DC, const TRect& R, TPoint S, TPoint E) {
  TArcFilter f;
  f.Cx = (R.Left + R.Right) / 2.0;
  f.Cy = (R.Top + R.Bottom) / 2.0;
  double as = std::atan2(-(S.Y + 0.5 - f.Cy), S.X + 0.5 - f.Cx);
  double ae = std::atan2(-(E.Y + 0.5 - f.Cy), E.X + 0.5 - f.Cx);
  // Clockwise arcs swap their ends, so Start and Span describe a counter-clockwise sweep in either
  // case. ArcShape has to swap ps and pe in the same way.
  if (DC->S.ArcDirection == AD_CLOCKWISE) std::swap(as, ae);
  f.Start = as;
  f.Span = std::fmod(ae - as + 4 * Pi, 2 * Pi);
  // Two end points in the same direction from the centre mean the complete ellipse, not an empty
  // arc.
  f.Full = f.Span < 1e-12;
  return f;
}

// Where the ray from the centre towards P leaves the ellipse of R.
// The ellipse here runs through the centres of the outline's pixels, as the radial's end does in Windows.
TPoint RayEnd(const TRect& R, TPoint P) {
  double cx = (R.Left + R.Right - 1) / 2.0, cy = (R.Top + R.Bottom - 1) / 2.0;
  // The lower limit of 0.5 avoids a division by zero when the box is a single pixel wide or high.
  double a = std::max(0.5, (R.Right - R.Left - 1) / 2.0), b = std::max(0.5, (R.Bottom - R.Top - 1) / 2.0);
  double dx = P.X - cx, dy = P.Y - cy;
  // k is the distance of P from the centre measured in ellipse radii, so dividing by it moves P
  // onto the curve. For the box 0,0,11,11 the centre is 5 and the radius 5; P = (15, 5) gives k =
  // 2 and ends at (10, 5), the rightmost pixel.
  double k = std::sqrt((dx / a) * (dx / a) + (dy / b) * (dy / b));
  // A point at the centre has no direction, so the centre itself is returned.
  if (k < 1e-12) return TPoint{int(std::floor(cx)), int(std::floor(cy))};
  double x = cx + dx / k, y = cy + dy / k;
  x = std::clamp(x, double(R.Left), double(R.Right - 1));
  y = std::clamp(y, double(R.Top), double(R.Bottom - 1));
  return TPoint{int(std::lround(x)), int(std::lround(y))};
}

// Tests each pixel of In separately, so the cost grows with the area and not with the number of
// rows. The single pixels are joined into runs again by Normalize.
TVyxSpans FilterSpans(const TVyxSpans& In, const std::function<bool(int, int)>& Keep) {
  TVyxSpans out;
  for (size_t i = 0; i < In.Rows().size(); ++i) {
    int y = In.Top() + int(i);
    for (auto& iv : In.Rows()[i])
      for (int x = iv.first; x < iv.second; ++x)
        if (Keep(x, y)) out.AddPixel(x, y);
  }
  out.Normalize();
  return out;
}

enum TArcKind { akArc, akPie, akChord };

BOOL ArcShape(HDC DCH, TArcKind Kind, int L, int T, int R, int B, int X3, int Y3, int X4, int Y4) {
  HDC__* dc = VyxDC(DCH);
  if (!dc) return FALSE;
  TRect r = dc->ToSurface(Normalized(L, T, R, B));
  // An empty box counts as success with nothing drawn.
  if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return TRUE;
  TPoint s = dc->ToSurface(TPoint{X3, Y3}), e = dc->ToSurface(TPoint{X4, Y4});
  TArcFilter f = ArcFilterOf(dc, r, s, e);
  // ps belongs to f.Start and pe to the other end of the sweep; the swap here mirrors the one in
  // ArcFilterOf.
  TPoint ps = RayEnd(r, dc->S.ArcDirection == AD_CLOCKWISE ? e : s);
  TPoint pe = RayEnd(r, dc->S.ArcDirection == AD_CLOCKWISE ? s : e);
  TPenInfo p = PenOf(dc);
  std::vector<TIntervals> rows;
  VyxEllipseRows(r, rows);
  TVyxSpans ring = Boundary(r.Top, rows);
  if (p.Width > 1) {
    // Unlike DrawClosedShape, this does not widen the box for a thick pen: the band lies wholly
    // inside r. If no inner box is left, the whole ellipse is the band.
    TRect inner{r.Left + p.Width, r.Top + p.Width, r.Right - p.Width, r.Bottom - p.Width};
    ring = SpansOfRows(r.Top, rows);
    ring.Normalize();
    if (inner.Right > inner.Left && inner.Bottom > inner.Top) {
      std::vector<TIntervals> ir;
      VyxEllipseRows(inner, ir);
      TVyxSpans in = SpansOfRows(inner.Top, ir);
      in.Normalize();
      ring.Subtract(in);
    }
  }
  auto inArc = [&](int x, int y) { return f.Has(x + 0.5, y + 0.5); };
  // A point on the arc halfway between its ends tells the chord's filled side: the segment is the
  // part cut off on the arc's side, however short the arc.
  double mid = f.Start + (f.Full ? Pi : f.Span / 2);
  double mx = f.Cx + (r.Right - r.Left) / 2.0 * std::cos(mid), my = f.Cy - (r.Bottom - r.Top) / 2.0 * std::sin(mid);
  auto chordSide = [&](double x, double y) {
    // The sign of the cross product tells which side of the line from ps to pe a point lies on. c1
    // is for the pixel and c2 for the middle of the arc; a pixel is filled when both lie on the
    // same side.
    double c1 = (pe.X - ps.X) * (y - (ps.Y + 0.5)) - (pe.Y - ps.Y) * (x - (ps.X + 0.5));
    double c2 = (pe.X - ps.X) * (my - (ps.Y + 0.5)) - (pe.Y - ps.Y) * (mx - (ps.X + 0.5));
    return (c1 >= 0) == (c2 >= 0);
  };
  if (Kind != akArc) {
    TVyxSpans inside = SpansOfRows(r.Top, rows);
    inside.Normalize();
    // Without a pen a pie's fill covers the outline's pixels too, as an ellipse's does.
    if (p.Kind != PS_NULL || Kind != akPie) inside.Subtract(ring);
    TVyxSpans fill = FilterSpans(inside, [&](int x, int y) {
      return Kind == akPie ? inArc(x, y) : (f.Full || chordSide(x + 0.5, y + 0.5));
    });
    TSource src;
    if (BrushSource(dc, dc->S.Brush.get(), src)) PaintSpans(dc, fill, src, dc->S.Rop2);
  }
  if (p.Kind == PS_NULL) return TRUE;
  TStroke st(p);
  TVyxSpans arc = FilterSpans(ring, inArc);
  for (size_t i = 0; i < arc.Rows().size(); ++i)
    for (auto& iv : arc.Rows()[i]) st.On.Add(arc.Top() + int(i), iv.first, iv.second);
  // A complete ellipse has no ends, so it gets neither radii nor a chord.
  if (!f.Full) {
    if (Kind == akPie) {
      TPoint c{int(std::floor(f.Cx)), int(std::floor(f.Cy))};
      st.Line(c, ps, true);
      st.Line(c, pe, true);
    } else if (Kind == akChord) {
      st.Line(ps, pe, true);
    }
  }
  st.Dashes.clear();
  PaintStroke(dc, st, p);
  return TRUE;
}

void EllipsePoints(const TRect& R, std::vector<TPoint>& Out) {
  double cx = (R.Left + R.Right) / 2.0, cy = (R.Top + R.Bottom) / 2.0;
  double a = (R.Right - R.Left) / 2.0, b = (R.Bottom - R.Top) / 2.0;
  // The number of corners grows with the larger radius, from 8 up to 720: a box 100 wide and 50
  // high has a = 50 and gets 200 points. They run counter-clockwise from the rightmost point.
  int n = std::clamp(int(4 * std::max(a, b)), 8, 720);
  for (int i = 0; i < n; ++i) {
    double t = 2 * Pi * i / n;
    Out.push_back(TPoint{int(std::lround(cx + a * std::cos(t))), int(std::lround(cy - b * std::sin(t)))});
  }
}

}  // namespace

// ---- Shape rows, shared with the region code ----

// The ellipse through the centres of the box's outer pixels: each column gets the pixel nearest the
// curve above and below the centre, each row the pixel nearest it left and right of the centre
// (exact halves go inwards), and a row spans its outermost such pixels. Boxes narrower than three
// pixels keep the plain coverage test below.
void VyxEllipseRows(const TRect& R, std::vector<TIntervals>& Rows) {
  // A 5 x 5 box has a = b = 2. Column 0 marks row 2; column 1 has d = 1.73 and marks rows 0 and 4;
  // row 1 marks columns 0 and 4. The rows become [1, 4), three times [0, 5), and [1, 4) again.
  Rows.clear();
  int h = R.Bottom - R.Top, w = R.Right - R.Left;
  if (h <= 0 || w <= 0) return;
  if (w >= 3 && h >= 3) {
    double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
    // The start values leave lo above hi, which marks a row that no pixel has reached.
    std::vector<int> lo(size_t(h), INT32_MAX), hi(size_t(h), INT32_MIN);
    auto mark = [&](int X, int Y) {
      if (Y < 0 || Y >= h || X < 0 || X >= w) return;
      lo[size_t(Y)] = std::min(lo[size_t(Y)], X);
      hi[size_t(Y)] = std::max(hi[size_t(Y)], X);
    };
    // The nearest integer to V, halves towards C.
    auto nearest = [](double V, double C) {
      double f = std::floor(V);
      // Rounding halves towards the centre keeps the shape symmetric: with the centre at 4, a
      // value of 1.5 becomes 2 and 6.5 becomes 6.
      if (std::abs(V - f - 0.5) < 1e-9) return int(V > C ? f : f + 1);
      return int(std::floor(V + 0.5));
    };
    for (int x = 0; x < w; ++x) {
      double q = 1 - ((x - a) / a) * ((x - a) / a);
      double d = b * std::sqrt(std::max(0.0, q));
      mark(x, nearest(b - d, b));
      mark(x, nearest(b + d, b));
    }
    // The column pass alone leaves rows open where the curve is steep. In a box 3 wide and 21 high
    // it marks only rows 0, 10 and 20; this pass supplies the others.
    for (int y = 0; y < h; ++y) {
      double q = 1 - ((y - b) / b) * ((y - b) / b);
      double d = a * std::sqrt(std::max(0.0, q));
      mark(nearest(a - d, a), y);
      mark(nearest(a + d, a), y);
    }
    Rows.resize(size_t(h));
    for (int y = 0; y < h; ++y)
      if (lo[size_t(y)] <= hi[size_t(y)]) Rows[size_t(y)].push_back({R.Left + lo[size_t(y)], R.Left + hi[size_t(y)] + 1});
    return;
  }
  double cx = (R.Left + R.Right) / 2.0, cy = (R.Top + R.Bottom) / 2.0;
  double a = (R.Right - R.Left) / 2.0, b = h / 2.0;
  Rows.resize(size_t(h));
  for (int i = 0; i < h; ++i) {
    // A row is measured through the middle of its pixels, and dy is that height as a share of the
    // radius. A pixel counts when its centre lies on or inside the curve.
    double dy = (R.Top + i + 0.5 - cy) / b;
    double q = 1 - dy * dy;
    if (q < 0) continue;
    double hw = a * std::sqrt(q);
    int x0 = int(std::ceil(cx - hw - 0.5 - 1e-9));
    int x1 = int(std::floor(cx + hw - 0.5 + 1e-9)) + 1;
    x0 = std::max(x0, R.Left);
    x1 = std::min(x1, R.Right);
    if (x1 <= x0) {
      // Keep thin ellipses connected: at least the middle pixel.
      x0 = int(std::floor(cx - 0.5 + 1e-9));
      x0 = std::clamp(x0, R.Left, R.Right - 1);
      x1 = x0 + 1;
    }
    Rows[size_t(i)].push_back({x0, x1});
  }
}

void VyxRoundRectRows(const TRect& R, int W, int H, std::vector<TIntervals>& Rows) {
  Rows.clear();
  int w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (w <= 0 || h <= 0) return;
  // Corner sizes can be given as negative or larger than the box; they become positive and at most
  // the box's own size.
  W = std::clamp(std::abs(W), 0, w);
  H = std::clamp(std::abs(H), 0, h);
  // A corner ellipse less than two pixels wide or high can't round anything, so the shape is a
  // plain rectangle.
  if (W < 2 || H < 2) {
    RectRows(R, Rows);
    return;
  }
  std::vector<TIntervals> er;
  VyxEllipseRows(TRect{0, 0, W, H}, er);
  Rows.resize(size_t(h));
  for (int i = 0; i < h; ++i) {
    // ey is the ellipse row that shapes this row, or -1 on the straight part. With h = 20 and H =
    // 6, rows 0 to 2 use ellipse rows 0 to 2, and rows 17 to 19 use 6 - (20 - 17) = 3 up to 5.
    int ey = -1;
    if (i < H / 2) ey = i;
    else if (i >= h - H / 2) ey = H - (h - i);
    if (ey < 0 || er[size_t(ey)].empty()) {
      Rows[size_t(i)].push_back({R.Left, R.Right});
      continue;
    }
    auto [e0, e1] = er[size_t(ey)].front();
    // The ellipse's left inset applies on the left and its right inset, W - e1, on the right. A 5
    // x 5 corner ellipse has [1, 4) as its first row, so the top row loses one pixel at each end.
    Rows[size_t(i)].push_back({R.Left + e0, R.Right - (W - e1)});
  }
}

// Scan conversion of several polygons together, so overlaps and holes between them follow
// FillMode. Each polygon is closed from its last point to its first. Without any points, Top ends
// up as INT32_MAX and Rows is empty, so Top means something only when there are rows. The row of
// the lowest vertices is not included.
void VyxPolygonRows(const std::vector<std::vector<TPoint>>& Polys, int FillMode, int& Top,
                    std::vector<TIntervals>& Rows) {
  Rows.clear();
  int ymin = INT32_MAX, ymax = INT32_MIN;
  for (auto& p : Polys)
    for (auto& q : p) {
      ymin = std::min(ymin, q.Y);
      ymax = std::max(ymax, q.Y);
    }
  Top = ymin;
  if (ymin >= ymax) return;
  Rows.resize(size_t(ymax - ymin));
  std::vector<std::pair<double, int>> xs;
  // Rows are sampled at their top, where the outline's line pixels lie, so that the fill never
  // shows outside the outline.
  for (int y = ymin; y < ymax; ++y) {
    double sy = y;
    xs.clear();
    for (auto& p : Polys) {
      size_t n = p.size();
      for (size_t i = 0; i < n; ++i) {
        TPoint a = p[i], b = p[(i + 1) % n];
        if (a.Y == b.Y) continue;
        // The direction has to be taken before the swap below, which puts the upper end first and
        // would make each edge look downward.
        int dir = b.Y > a.Y ? 1 : -1;
        if (a.Y > b.Y) std::swap(a, b);
        // An edge owns its upper end but not its lower one, so a vertex shared by two edges that
        // continue downwards is counted once.
        if (sy < a.Y || sy >= b.Y) continue;
        // For the triangle (0,0), (4,4), (0,4), row 2 meets the slanted edge at x = 2 and the
        // closing edge at x = 0; the horizontal edge is skipped. The row becomes [0, 2).
        double x = a.X + (sy - a.Y) * double(b.X - a.X) / double(b.Y - a.Y);
        xs.push_back({x, dir});
      }
    }
    std::sort(xs.begin(), xs.end());
    TIntervals& row = Rows[size_t(y - ymin)];
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      wind += xs[k].second;
      // WINDING fills while the sum of edge directions isn't zero; otherwise every second gap
      // between crossings is filled, starting with the first.
      bool inside = FillMode == WINDING ? wind != 0 : (k % 2 == 0);
      if (!inside) continue;
      // A pixel is inside when its left edge is: Xl <= x < Xr, as Windows fills polygons.
      int x0 = int(std::ceil(xs[k].first - 1e-9)), x1 = int(std::ceil(xs[k + 1].first - 1e-9));
      if (x1 <= x0) continue;
      // Intervals that touch or overlap are merged, so a row handed to FillRows names each pixel
      // once.
      if (!row.empty() && row.back().second >= x0) row.back().second = std::max(row.back().second, x1);
      else row.push_back({x0, x1});
    }
  }
}

// ---- Painting helpers for other code ----

void VyxFillSurfaceRect(HDC__* DC, const TRect& R, COLORREF Color, const TRect* ExtraClip) {
  // R and ExtraClip are surface coordinates. The DC's clip still applies, but its ROP2 mode
  // doesn't: the colour is always copied.
  TRect r = R;
  if (ExtraClip) {
    r.Left = std::max(r.Left, ExtraClip->Left);
    r.Top = std::max(r.Top, ExtraClip->Top);
    r.Right = std::min(r.Right, ExtraClip->Right);
    r.Bottom = std::min(r.Bottom, ExtraClip->Bottom);
  }
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  TVyxSpans sp;
  sp.AddRect(r);
  PaintSpans(DC, sp, PenSource(DC, Color), R2_COPYPEN);
}

namespace {

// V / 255 truncated towards zero, for |V| < 65535, without a division.
inline int Div255(int V) {
  // s is 0 or -1, so the two steps take the absolute value and later restore the sign. V = -300
  // gives u = 300 and q = (301 + 1) >> 8 = 1, so the result is -1; a plain shift would round
  // towards minus infinity.
  int s = V >> 31, u = (V ^ s) - s;
  int q = (u + 1 + (u >> 8)) >> 8;
  return (q ^ s) - s;
}

// Blends Count pixels of Row towards C by their coverage: untouched where the coverage is 0, C where
// it is 255, and otherwise each channel moved by the rounded share with the alpha byte left 0.
// Returns whether any pixel changed.
inline bool BlendRow(uint32_t* Row, const uint8_t* Cov, int Count, uint32_t C, int Cr, int Cg, int Cb) {
  bool any = false;
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes. The scalar rounding, trunc(((c - d) * a + 127) / 255), is
  // split by sign so that every product fits an unsigned lane: d + floor(((c -. d) * a + 127) / 255)
  // - floor(((d -. c) * a -. 127) / 255), with -. saturating at 0.
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  const __m128i c4 = _mm_set1_epi32(int(C)), rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i clo = _mm_unpacklo_epi8(c4, zero), k127 = _mm_set1_epi16(127), k1 = _mm_set1_epi16(1);
  // The same division as Div255 for unsigned lanes. The largest input is 255 * 255 + 127 = 65152,
  // and the sum before the shift is 65407, so 16 bits suffice.
  auto div255 = [&](__m128i U) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(U, k1), _mm_srli_epi16(U, 8)), 8); };
  auto half = [&](__m128i D, __m128i A) {
    // Saturation leaves at most one of the two differences above zero, and the other term divides
    // to 0. With c = 100, d = 200 and a = 128, dn is 12800 - 127 = 12673, which divides to 49,
    // giving 151, the same as the scalar code.
    __m128i up = _mm_add_epi16(_mm_mullo_epi16(_mm_subs_epu16(clo, D), A), k127);
    __m128i dn = _mm_subs_epu16(_mm_mullo_epi16(_mm_subs_epu16(D, clo), A), k127);
    return _mm_sub_epi16(_mm_add_epi16(D, div255(up)), div255(dn));
  };
  for (; i + 4 <= Count; i += 4) {
    uint32_t a4;
    std::memcpy(&a4, Cov + i, 4);
    if (a4 == 0) continue;
    any = true;
    // C is stored whole for full coverage, so its top byte must already be 0.
    if (a4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + i), c4);
      continue;
    }
    __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + i));
    __m128i av = _mm_cvtsi32_si128(int(a4));
    av = _mm_unpacklo_epi8(av, av);
    av = _mm_unpacklo_epi16(av, av);  // each pixel's coverage in its four bytes
    __m128i lo = half(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi8(av, zero));
    __m128i hi = half(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi8(av, zero));
    __m128i res = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
    // Pixels with coverage 0 or 255 are put back exactly. Without this, an untouched pixel in a
    // mixed group of four would lose its top byte to the mask above.
    __m128i full = _mm_cmpeq_epi8(av, ones), none = _mm_cmpeq_epi8(av, zero);
    res = _mm_or_si128(_mm_and_si128(full, c4), _mm_andnot_si128(full, res));
    res = _mm_or_si128(_mm_and_si128(none, px), _mm_andnot_si128(none, res));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + i), res);
  }
#endif
  // Takes the pixels left over from the groups of four, or all of them without SSE2. Its rounding
  // has to stay equal to the vector code's, or the colours would depend on a pixel's position in
  // the run.
  for (; i < Count; ++i) {
    int a = Cov[i];
    if (!a) continue;
    any = true;
    if (a == 255) {
      Row[i] = C;
      continue;
    }
    uint32_t d = Row[i];
    int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    dr += Div255((Cr - dr) * a + 127);
    dg += Div255((Cg - dg) * a + 127);
    db += Div255((Cb - db) * a + 127);
    Row[i] = (uint32_t(dr) << 16) | (uint32_t(dg) << 8) | uint32_t(db);
  }
  return any;
}

}  // namespace

// Coverage holds one byte per pixel with Pitch bytes from row to row, and its first byte belongs
// to surface position (X, Y). The ROP2 mode plays no part.
void VyxBlendCoverage(HDC__* DC, int X, int Y, int Width, int Height, const uint8_t* Coverage, int Pitch,
                      COLORREF Color, const TRect* ExtraClip) {
  HBITMAP__* surf = DC->Surface();
  if (!surf || !Coverage) return;
  uint32_t c = Resolve(DC, Color);
  int cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
  // 32-bit surfaces are blended in place; other depths go through a row in 32 bits.
  const bool direct = surf->BitCount == 32;
  std::vector<uint32_t> tmp;
  for (const TRect& clip : DC->ClipRects()) {
    TRect r{std::max(X, clip.Left), std::max(Y, clip.Top), std::min(X + Width, clip.Right),
            std::min(Y + Height, clip.Bottom)};
    if (ExtraClip) {
      r.Left = std::max(r.Left, ExtraClip->Left);
      r.Top = std::max(r.Top, ExtraClip->Top);
      r.Right = std::min(r.Right, ExtraClip->Right);
      r.Bottom = std::min(r.Bottom, ExtraClip->Bottom);
    }
    if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
    int n = r.Right - r.Left;
    if (!direct) tmp.resize(size_t(n));
    for (int y = r.Top; y < r.Bottom; ++y) {
      // Clipping can move the start to the right or down, and the coverage has to move with it:
      // with X = 10 and r.Left = 13, reading starts at byte 3 of the row.
      const uint8_t* cov = Coverage + size_t(y - Y) * size_t(Pitch) + (r.Left - X);
      if (direct) {
        BlendRow(surf->Row32(y) + r.Left, cov, n, c, cr, cg, cb);
        continue;
      }
      surf->ReadRow(y, r.Left, n, tmp.data());
      // Rows without any coverage aren't written back, which spares the conversion to the
      // surface's own format.
      if (BlendRow(tmp.data(), cov, n, c, cr, cg, cb)) surf->WriteRow(y, r.Left, n, tmp.data());
    }
  }
}

void VyxPaintSpansPen(HDC__* DC, const TVyxSpans& Spans, COLORREF Color) {
  PaintSpans(DC, Spans, PenSource(DC, Color), DC->S.Rop2);
}

// ---- Paths ----

void TVyxPath::MoveTo(TPoint P) { Figures.push_back(Figure{{P}, false}); }

void TVyxPath::LineTo(TPoint P) {
  if (Figures.empty() || Figures.back().Closed) Figures.push_back(Figure{{P}, false});
  Figures.back().Points.push_back(P);
}

void TVyxPath::AddPolygon(const TPoint* P, int Count, bool Closed) {
  if (Count <= 0) return;
  Figures.push_back(Figure{std::vector<TPoint>(P, P + Count), Closed});
}

bool VyxPathAddPolygon(HDC__* DC, const TPoint* Points, int Count) {
  if (!DC || !DC->Path.Open) return false;
  DC->Path.AddPolygon(Points, Count, true);
  return true;
}

namespace {

bool InPath(HDC__* DC) { return DC->Path.Open; }

// Paths keep the caller's coordinates and are converted only here, so the mapping in force at fill
// time decides where they land. Closed isn't looked at, because VyxPolygonRows joins the ends
// anyway; figures of a single point have no area and are dropped.
std::vector<std::vector<TPoint>> PathPolys(HDC__* DC) {
  std::vector<std::vector<TPoint>> polys;
  for (auto& f : DC->Path.Figures) {
    std::vector<TPoint> pts;
    for (auto& p : f.Points) pts.push_back(DC->ToSurface(p));
    if (pts.size() > 1) polys.push_back(std::move(pts));
  }
  return polys;
}

}  // namespace

// A path goes through two states: Open while drawing calls are recorded instead of painted, then
// Ready after EndPath, when the fill, stroke and region calls accept it. Beginning again discards
// the old path.
BOOL BeginPath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  dc->Path.Clear();
  dc->Path.Open = true;
  return TRUE;
}

BOOL EndPath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Open) return FALSE;
  dc->Path.Open = false;
  dc->Path.Ready = true;
  return TRUE;
}

BOOL AbortPath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  dc->Path.Clear();
  return TRUE;
}

BOOL CloseFigure(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Open || dc->Path.Figures.empty()) return FALSE;
  dc->Path.Figures.back().Closed = true;
  return TRUE;
}

// Needs a finished path and uses it up, as do StrokePath and PathToRegion.
BOOL FillPath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Ready) return FALSE;
  int top = 0;
  std::vector<TIntervals> rows;
  VyxPolygonRows(PathPolys(dc), dc->S.PolyFillMode, top, rows);
  FillRows(dc, top, rows);
  dc->Path.Clear();
  return TRUE;
}

BOOL StrokePath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Ready) return FALSE;
  TPenInfo p = PenOf(dc);
  if (p.Kind != PS_NULL) {
    // One stroke collects all figures, so pixels where figures cross are painted once.
    TStroke s(p);
    for (auto& f : dc->Path.Figures) {
      std::vector<TPoint> pts;
      for (auto& q : f.Points) pts.push_back(dc->ToSurface(q));
      for (size_t i = 0; i + 1 < pts.size(); ++i) s.Line(pts[i], pts[i + 1], false);
      if (f.Closed && pts.size() > 1) s.Line(pts.back(), pts.front(), false);
      else if (pts.size() == 1) s.Plot(pts[0].X, pts[0].Y);  // an open figure ends short of its last point, as LineTo
    }
    PaintStroke(dc, s, p);
  }
  dc->Path.Clear();
  return TRUE;
}

BOOL StrokeAndFillPath(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Ready) return FALSE;
  // FillPath clears the path, so a copy is put back for StrokePath. Filling comes first so that
  // the outline ends up on top.
  TVyxPath keep = dc->Path;
  FillPath(DC);
  dc->Path = keep;
  return StrokePath(DC);
}

HRGN PathToRegion(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Path.Ready) return nullptr;
  // The region is in device coordinates.
  std::vector<std::vector<TPoint>> polys;
  for (auto& f : dc->Path.Figures) {
    std::vector<TPoint> pts;
    // SX and SY give surface coordinates, so the DC's origin is taken off again.
    for (auto& p : f.Points) pts.push_back(TPoint{dc->SX(p.X) - dc->Origin.X, dc->SY(p.Y) - dc->Origin.Y});
    if (pts.size() > 1) polys.push_back(std::move(pts));
  }
  int top = 0;
  std::vector<TIntervals> rows;
  VyxPolygonRows(polys, dc->S.PolyFillMode, top, rows);
  auto r = std::make_shared<HRGN__>();
  r->Rgn = TVyxRegion::FromRows(top, rows);
  dc->Path.Clear();
  return VyxHandle(r);
}

// The path is used up even when selecting the clip fails. The temporary region is deleted here in
// either case.
BOOL SelectClipPath(HDC DC, int Mode) {
  HRGN r = PathToRegion(DC);
  if (!r) return FALSE;
  int t = ExtSelectClipRgn(DC, r, Mode);
  DeleteObject(r);
  return t != ERROR;
}

// ---- Lines ----

BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  // The old position is saved before it is overwritten; Old may be null.
  if (Old) *Old = dc->S.CurPos;
  dc->S.CurPos = TPoint{X, Y};
  if (InPath(dc)) dc->Path.MoveTo(TPoint{X, Y});
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC DC, POINT* Pos) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Pos) return FALSE;
  *Pos = dc->S.CurPos;
  return TRUE;
}

BOOL LineTo(HDC DC, int X, int Y) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  // The start has to be read before the current position moves to the new point. The position also
  // moves while a path is being recorded.
  TPoint from = dc->S.CurPos;
  dc->S.CurPos = TPoint{X, Y};
  if (InPath(dc)) {
    // The first line of a path starts at the current position, so that point has to open the
    // figure.
    if (dc->Path.Figures.empty()) dc->Path.MoveTo(from);
    dc->Path.LineTo(TPoint{X, Y});
    return TRUE;
  }
  StrokePoly(dc, {dc->ToSurface(from), dc->ToSurface(TPoint{X, Y})}, false);
  return TRUE;
}

// Neither starts from the current position nor changes it, unlike PolylineTo.
BOOL Polyline(HDC DC, const POINT* Points, int Count) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Points || Count < 2) return FALSE;
  if (InPath(dc)) {
    dc->Path.AddPolygon(Points, Count, false);
    return TRUE;
  }
  std::vector<TPoint> pts;
  for (int i = 0; i < Count; ++i) pts.push_back(dc->ToSurface(Points[i]));
  StrokePoly(dc, pts, false);
  return TRUE;
}

BOOL PolylineTo(HDC DC, const POINT* Points, int Count) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Points || Count < 1) return FALSE;
  std::vector<TPoint> pts{dc->S.CurPos};
  pts.insert(pts.end(), Points, Points + Count);
  // The position moves to the last point in both cases, recorded or painted, so a following LineTo
  // continues from there.
  dc->S.CurPos = Points[Count - 1];
  if (InPath(dc)) {
    if (dc->Path.Figures.empty()) dc->Path.MoveTo(pts[0]);
    for (int i = 0; i < Count; ++i) dc->Path.LineTo(Points[i]);
    return TRUE;
  }
  for (auto& p : pts) p = dc->ToSurface(p);
  StrokePoly(dc, pts, false);
  return TRUE;
}

// Points holds the polygons one after another, and Counts gives the length of each. They are
// filled in one pass, so that the fill mode can cut holes, and then outlined one by one on top.
BOOL PolyPolygon(HDC DC, const POINT* Points, const int* Counts, int Polygons) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Points || !Counts || Polygons <= 0) return FALSE;
  std::vector<std::vector<TPoint>> polys;
  const POINT* p = Points;
  for (int i = 0; i < Polygons; ++i) {
    if (Counts[i] < 2) return FALSE;
    if (InPath(dc)) dc->Path.AddPolygon(p, Counts[i], true);
    std::vector<TPoint> pts;
    for (int k = 0; k < Counts[i]; ++k) pts.push_back(dc->ToSurface(p[k]));
    polys.push_back(std::move(pts));
    p += Counts[i];
  }
  if (InPath(dc)) return TRUE;
  int top = 0;
  std::vector<TIntervals> rows;
  VyxPolygonRows(polys, dc->S.PolyFillMode, top, rows);
  FillRows(dc, top, rows);
  for (auto& poly : polys) StrokePoly(dc, poly, true);
  return TRUE;
}

BOOL Polygon(HDC DC, const POINT* Points, int Count) { return PolyPolygon(DC, Points, &Count, 1); }

// ---- Shapes ----

BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  TRect lr = Normalized(Left, Top, Right, Bottom);
  if (InPath(dc)) {
    // The path runs through the last pixels inside the box: Rectangle(0, 0, 10, 5) records corners
    // at x = 0 and 9 and y = 0 and 4.
    TPoint pts[4] = {{lr.Left, lr.Top}, {lr.Right - 1, lr.Top}, {lr.Right - 1, lr.Bottom - 1}, {lr.Left, lr.Bottom - 1}};
    dc->Path.AddPolygon(pts, 4, true);
    return TRUE;
  }
  TRect r = dc->ToSurface(lr);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return TRUE;
  DrawClosedShape(dc, r, RectRows);
  TPenInfo p = PenOf(dc);
  // For a dashed pen DrawClosedShape has painted only the interior, so the outline is still to be
  // drawn.
  if (!p.Dashes.empty() && p.Kind != PS_NULL)
    // The dash pattern starts at the top-right corner and runs counter-clockwise, as in Windows.
    StrokePoly(dc, {{r.Right - 1, r.Top}, {r.Left, r.Top}, {r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}}, true);
  return TRUE;
}

BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  TRect lr = Normalized(Left, Top, Right, Bottom);
  if (InPath(dc)) {
    // In a path the ellipse runs through the box's outer pixels, as a rectangle's corners do.
    std::vector<TPoint> pts;
    EllipsePoints(TRect{lr.Left, lr.Top, lr.Right - 1, lr.Bottom - 1}, pts);
    dc->Path.AddPolygon(pts.data(), int(pts.size()), true);
    return TRUE;
  }
  TRect r = dc->ToSurface(lr);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return TRUE;
  DrawClosedShape(dc, r, VyxEllipseRows, false);
  TPenInfo p = PenOf(dc);
  if (!p.Dashes.empty() && p.Kind != PS_NULL) {
    // A styled outline follows the ring pixels in angle order.
    std::vector<TIntervals> rows;
    VyxEllipseRows(r, rows);
    TVyxSpans ring = Boundary(r.Top, rows);
    std::vector<std::pair<double, TPoint>> px;
    double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    for (size_t i = 0; i < ring.Rows().size(); ++i)
      for (auto& iv : ring.Rows()[i])
        for (int x = iv.first; x < iv.second; ++x) {
          int y = ring.Top() + int(i);
          // Plot advances the dashes pixel by pixel, so the order decides how they look. Angles
          // from atan2 rise from -pi, so the pattern starts at the left and goes through the
          // bottom, the right and the top.
          px.push_back({std::atan2(-(y + 0.5 - cy), x + 0.5 - cx), TPoint{x, y}});
        }
    std::sort(px.begin(), px.end(), [](auto& a, auto& b) { return a.first < b.first; });
    TStroke s(p);
    for (auto& q : px) s.Plot(q.second.X, q.second.Y);
    PaintStroke(dc, s, p);
  }
  return TRUE;
}

BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  TRect lr = Normalized(Left, Top, Right, Bottom);
  if (InPath(dc)) return Rectangle(DC, Left, Top, Right, Bottom);
  TRect r = dc->ToSurface(lr);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return TRUE;
  DrawClosedShape(dc, r, [&](const TRect& R, std::vector<TIntervals>& Rows) {
    // Corner ellipses shrink with the rectangle so that a wide pen's band keeps its width.
    int dw = (r.Right - r.Left) - (R.Right - R.Left), dh = (r.Bottom - r.Top) - (R.Bottom - R.Top);
    // With a pen of 3, a box 40 wide and corners 10 wide, the outer box is 42 wide and gets
    // corners of 12, and the inner one is 36 wide and gets 6. The radii 6 and 3 differ by exactly
    // the pen width.
    VyxRoundRectRows(R, std::max(0, std::abs(Width) - dw), std::max(0, std::abs(Height) - dh), Rows);
  }, false);
  return TRUE;
}

BOOL Arc(HDC DC, int L, int T, int R, int B, int X3, int Y3, int X4, int Y4) {
  return ArcShape(DC, akArc, L, T, R, B, X3, Y3, X4, Y4);
}
BOOL Pie(HDC DC, int L, int T, int R, int B, int X3, int Y3, int X4, int Y4) {
  return ArcShape(DC, akPie, L, T, R, B, X3, Y3, X4, Y4);
}
BOOL Chord(HDC DC, int L, int T, int R, int B, int X3, int Y3, int X4, int Y4) {
  return ArcShape(DC, akChord, L, T, R, B, X3, Y3, X4, Y4);
}

// ---- Pixels ----

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Surface()) return CLR_INVALID;
  int sx = dc->SX(X), sy = dc->SY(Y);
  for (const TRect& r : dc->ClipRects())
    if (sx >= r.Left && sx < r.Right && sy >= r.Top && sy < r.Bottom) {
      // The pixel is combined with the pen colour by the ROP2 mode, like a line's.
      HBITMAP__* s = dc->Surface();
      PaintRun(s, sy, sx, sx + 1, PenSource(dc, Color), dc->S.Rop2);
      // The colour is read back from the surface, so the result shows what was stored after the
      // ROP2 mode and the surface's colour depth, which need not be Color.
      return VyxColorOf(s->GetPix(sx, sy) & 0xFFFFFF);
    }
  return CLR_INVALID;
}

BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color) { return SetPixel(DC, X, Y, Color) != CLR_INVALID; }

// Only points inside the clip can be read; any other gives CLR_INVALID.
COLORREF GetPixel(HDC DC, int X, int Y) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Surface()) return CLR_INVALID;
  int sx = dc->SX(X), sy = dc->SY(Y);
  for (const TRect& r : dc->ClipRects())
    if (sx >= r.Left && sx < r.Right && sy >= r.Top && sy < r.Bottom)
      return VyxColorOf(dc->Surface()->GetPix(sx, sy) & 0xFFFFFF);
  return CLR_INVALID;
}

// ---- Rectangle painters ----

namespace {

std::shared_ptr<HBRUSH__> BrushArg(HBRUSH Brush) {
  // A system colour index + 1 in place of a brush.
  uintptr_t v = reinterpret_cast<uintptr_t>(Brush);
  // For example, COLOR_WINDOW + 1 is 6 and selects the system brush for colour 5. Such small
  // values are not real handles, so they have to be replaced before the lookup.
  if (v > 0 && v <= uintptr_t(VYX_SYSCOLOR_COUNT)) Brush = GetSysColorBrush(int(v - 1));
  return VyxLookup<HBRUSH__>(Brush);
}

// These fills copy the brush and ignore the DC's ROP2 mode. A null brush paints nothing, yet
// FillRect and FrameRect still report success.
void PaintRectSpans(HDC__* DC, const TVyxSpans& Sp, HBRUSH__* B) {
  TSource src;
  if (BrushSource(DC, B, src)) PaintSpans(DC, Sp, src, R2_COPYPEN);
}

}  // namespace

namespace {
// A reversed rectangle is filled as PatBlt fills a negative extent: from Right + 1 to Left + 1.
TRect ReversedToBlit(TRect R) {
  // With Left 10 and Right 4 the result runs from 5 to 11, so columns 5 to 10 are filled. Each
  // axis is handled on its own, and a width of zero stays empty.
  if (R.Right < R.Left) R = TRect{R.Right + 1, R.Top, R.Left + 1, R.Bottom};
  if (R.Bottom < R.Top) R = TRect{R.Left, R.Bottom + 1, R.Right, R.Top + 1};
  return R;
}
}  // namespace

int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  HDC__* dc = VyxDC(DC);
  auto b = BrushArg(Brush);
  if (!dc || !Rect || !b) return 0;
  TRect r = ReversedToBlit(dc->ToSurface(*Rect));
  if (r.Right <= r.Left || r.Bottom <= r.Top) return 1;
  TVyxSpans sp;
  sp.AddRect(r);
  PaintRectSpans(dc, sp, b.get());
  return 1;
}

int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  HDC__* dc = VyxDC(DC);
  auto b = BrushArg(Brush);
  if (!dc || !Rect || !b) return 0;
  TRect r = dc->ToSurface(*Rect);
  // An empty or reversed rectangle has no frame: Windows draws nothing and fails.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return 0;
  TVyxSpans sp;
  sp.Add(r.Top, r.Left, r.Right);
  sp.Add(r.Bottom - 1, r.Left, r.Right);
  // The side loop leaves out the first and last rows, which are already complete. In a rectangle
  // one pixel high those two are the same row, which Normalize merges.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    sp.Add(y, r.Left, r.Left + 1);
    sp.Add(y, r.Right - 1, r.Right);
  }
  sp.Normalize();
  PaintRectSpans(dc, sp, b.get());
  return 1;
}

BOOL InvertRect(HDC DC, const RECT* Rect) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect) return FALSE;
  TRect r = ReversedToBlit(dc->ToSurface(*Rect));
  TVyxSpans sp;
  sp.AddRect(r);
  // R2_NOT uses only the destination, so the colour passed here has no effect.
  PaintSpans(dc, sp, PenSource(dc, 0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC DC, const RECT* Rect) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect) return FALSE;
  TRect r = dc->ToSurface(*Rect);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return TRUE;
  TVyxSpans sp;
  auto dot = [&](int x, int y) {
    // The dots depend on the parity of the surface position and not on the rectangle's corner, so
    // frames at any position share one chequered grid.
    if (((x + y) & 1) == 0) sp.AddPixel(x, y);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
  }
  sp.Normalize();
  // XOR with white inverts the dots, so drawing the same rectangle again removes it. That holds
  // only if each dot is added once, which the checks for one-pixel rectangles above take care of.
  PaintSpans(dc, sp, PenSource(dc, 0xFFFFFF), R2_XORPEN);
  return TRUE;
}

namespace {

// The colours of one ring of an edge: top-left and bottom-right.
void EdgeColours(UINT Bits, bool Outer, UINT Flags, COLORREF& TL, COLORREF& BR) {
  bool raised = Bits & (Outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER);
  bool soft = Flags & BF_SOFT;
  if (Flags & BF_MONO) {
    TL = BR = Outer ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_WINDOW);
  } else if (Flags & BF_FLAT) {
    TL = BR = Outer ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE);
  } else if (Outer) {
    TL = GetSysColor(raised ? (soft ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT) : (soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
    BR = GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT);
  } else {
    TL = GetSysColor(raised ? (soft ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT) : (soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW));
    BR = GetSysColor(raised ? COLOR_3DSHADOW : COLOR_3DLIGHT);
  }
}

// A diagonal edge: 45-degree lines in the square at the rectangle's top-left corner whose side is the
// shorter one, from top-left to bottom-right (BF_TOPLEFT, BF_BOTTOMRIGHT) or from top-right to
// bottom-left (the others), in the bottom-right colours when BF_BOTTOM is given and the top-left
// ones otherwise; the inner ring's line runs beside the outer one, inwards. BF_MIDDLE fills the part
// of the rectangle beyond the lines.
template <class LineFn>
BOOL DiagonalEdge(HDC__* DC, RECT* Rect, UINT Edge, UINT Flags, LineFn& Line) {
  TRect r = *Rect;
  int m = std::min(r.Right - r.Left, r.Bottom - r.Top);
  if (m <= 0) return TRUE;
  UINT sides = Flags & BF_RECT;
  bool anti = !(sides == BF_TOPLEFT || sides == BF_BOTTOMRIGHT);
  bool bottom = Flags & BF_BOTTOM;
  auto diag = [&](int X, int Y, int DX, int Len, COLORREF C) {
    TVyxSpans sp;
    for (int i = 0; i < Len; ++i) {
      TPoint p = DC->ToSurface(TPoint{X + i * DX, Y + i});
      sp.AddPixel(p.X, p.Y);
    }
    sp.Normalize();
    PaintSpans(DC, sp, PenSource(DC, C), R2_COPYPEN);
  };
  // An inner ring without an outer one takes the outer one's place.
  int drawn = 0;
  for (int ring = 0; ring < 2; ++ring) {
    UINT bits = Edge & (ring == 0 ? BDR_OUTER : BDR_INNER);
    if (!bits) continue;
    COLORREF tl, br;
    EdgeColours(bits, ring == 0, Flags, tl, br);
    COLORREF c = bottom ? br : tl;
    if (drawn++ == 0) {
      if (anti) diag(r.Left + m - 1, r.Top, -1, m, c);
      else diag(r.Left, r.Top, 1, m, c);
    } else if (!anti) {
      if (sides == BF_TOPLEFT) diag(r.Left + 1, r.Top, 1, m - 1, c);
      else diag(r.Left, r.Top + 1, 1, m - 1, c);
    } else {
      if (sides == BF_BOTTOMLEFT) diag(r.Left + m - 2, r.Top, -1, m - 1, c);
      else diag(r.Left + m - 1, r.Top + 1, -1, m - 1, c);
    }
  }
  if ((Flags & BF_MIDDLE) && anti) {
    COLORREF c = GetSysColor((Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    // With m = 10 and one line drawn, row Top + 1 has its line at Left + 8, and the fill starts at
    // Left + 9 - 1 + 1 = Left + 9, right next to it.
    for (int y = r.Top + drawn; y < r.Top + m; ++y) Line(r.Left + m - 1 - (y - r.Top) + drawn, y, r.Right, y + 1, c);
  }
  return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC DC, RECT* Rect, UINT Edge, UINT Flags) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect) return FALSE;
  // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST.
  TRect r = *Rect;
  auto line = [&](int x0, int y0, int x1, int y1, COLORREF c) {
    TRect s = dc->ToSurface(TRect{x0, y0, x1, y1});
    if (s.Right <= s.Left || s.Bottom <= s.Top) return;
    TVyxSpans sp;
    sp.AddRect(s);
    PaintSpans(dc, sp, PenSource(dc, c), R2_COPYPEN);
  };
  // One ring: outer (bits 0-1) then inner (bits 2-3).
  auto ring = [&](UINT Bits, bool Outer) {
    if (!Bits) return;
    COLORREF tl, br;
    bool raised = Bits & (Outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER);
    if (Flags & BF_MONO) {
      tl = br = Outer ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_WINDOW);
    } else if (Flags & BF_FLAT) {
      tl = br = Outer ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE);
    } else if (Outer) {
      // BF_SOFT swaps the top-left colours of the two rings.
      bool soft = Flags & BF_SOFT;
      tl = GetSysColor(raised ? (soft ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT) : (soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
      br = GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT);
    } else {
      bool soft = Flags & BF_SOFT;
      tl = GetSysColor(raised ? (soft ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT) : (soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW));
      br = GetSysColor(raised ? COLOR_3DSHADOW : COLOR_3DLIGHT);
    }
    // The top and left lines leave the corner to a bottom or right line only where one is drawn.
    if (Flags & BF_TOP) line(r.Left, r.Top, (Flags & BF_RIGHT) ? r.Right - 1 : r.Right, r.Top + 1, tl);
    if (Flags & BF_LEFT) line(r.Left, r.Top, r.Left + 1, (Flags & BF_BOTTOM) ? r.Bottom - 1 : r.Bottom, tl);
    if (Flags & BF_BOTTOM) line(r.Left, r.Bottom - 1, r.Right, r.Bottom, br);
    if (Flags & BF_RIGHT) line(r.Right - 1, r.Top, r.Right, r.Bottom, br);
    // Only sides that were drawn move inwards. The inner ring then fits inside the outer one, and
    // BF_MIDDLE and BF_ADJUST use the area that remains.
    if (Flags & BF_LEFT) ++r.Left;
    if (Flags & BF_TOP) ++r.Top;
    if (Flags & BF_RIGHT) --r.Right;
    if (Flags & BF_BOTTOM) --r.Bottom;
  };
  if (Flags & BF_DIAGONAL) return DiagonalEdge(dc, Rect, Edge, Flags, line);
  ring(Edge & BDR_OUTER, true);
  ring(Edge & BDR_INNER, false);
  if (Flags & BF_MIDDLE) {
    COLORREF c = GetSysColor((Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    line(r.Left, r.Top, r.Right, r.Bottom, c);
  }
  if (Flags & BF_ADJUST) *Rect = r;
  return TRUE;
}

// ---- Regions on a DC ----

namespace {

TVyxSpans RegionSpans(HDC__* DC, const TVyxRegion& R) {
  TVyxSpans sp;
  // Region rectangles are moved to the place of the logical point (0, 0) but not scaled, so a
  // region keeps its size whatever the mapping.
  int dx = DC->SX(0), dy = DC->SY(0);
  for (const TRect& r : R.Rects()) sp.AddRect(TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
  sp.Normalize();
  return sp;
}

}  // namespace

BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush) {
  HDC__* dc = VyxDC(DC);
  auto r = VyxLookup<HRGN__>(Rgn);
  auto b = BrushArg(Brush);
  if (!dc || !r || !b) return FALSE;
  PaintRectSpans(dc, RegionSpans(dc, r->Rgn), b.get());
  return TRUE;
}

BOOL PaintRgn(HDC DC, HRGN Rgn) {
  HDC__* dc = VyxDC(DC);
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!dc || !r) return FALSE;
  TSource src;
  // Uses the DC's own brush and its ROP2 mode, while FillRgn takes a brush as an argument and
  // copies.
  if (BrushSource(dc, dc->S.Brush.get(), src)) PaintSpans(dc, RegionSpans(dc, r->Rgn), src, dc->S.Rop2);
  return TRUE;
}

BOOL InvertRgn(HDC DC, HRGN Rgn) {
  HDC__* dc = VyxDC(DC);
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!dc || !r) return FALSE;
  PaintSpans(dc, RegionSpans(dc, r->Rgn), PenSource(dc, 0), R2_NOT);
  return TRUE;
}

BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int Width, int Height) {
  HDC__* dc = VyxDC(DC);
  auto r = VyxLookup<HRGN__>(Rgn);
  auto b = BrushArg(Brush);
  if (!dc || !r || !b || Width < 0 || Height < 0) return FALSE;
  TVyxRegion inner = r->Rgn;
  // A pixel is inside the frame's hole only if the region also contains the pixels Width to its
  // left and right and Height above and below. For a 10 x 10 square with Width 2 and Height 1, the
  // hole is x from 2 to 8 and y from 1 to 9, and the frame is the rest.
  const int shifts[4][2] = {{Width, 0}, {-Width, 0}, {0, Height}, {0, -Height}};
  for (auto& s : shifts) {
    TVyxRegion moved = r->Rgn;
    moved.Offset(s[0], s[1]);
    inner = TVyxRegion::Combine(inner, moved, RGN_AND);
  }
  TVyxRegion frame = TVyxRegion::Combine(r->Rgn, inner, RGN_DIFF);
  PaintRectSpans(dc, RegionSpans(dc, frame), b.get());
  return TRUE;
}

// Used by PatBlt and the blits: fills a surface rectangle with the DC's brush through a ternary
// operation on pattern and destination.
void VyxPatternAt(HDC__* DC, int X, int Y, uint32_t& Out, bool& Has) {
  // Gives the brush's colour at one surface pixel. Has is false for a null brush, with Out set to
  // 0, and also in a transparent hatch gap, where Out must not be used. The source is rebuilt on
  // each call, so brush or colour changes take effect at once.
  TSource src;
  Has = BrushSource(DC, DC->S.Brush.get(), src);
  if (!Has) { Out = 0; return; }
  Has = src.At(X, Y, Out);
}
