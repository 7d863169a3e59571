// Device contexts: creation, saved states, modes, origins and clipping.
#include <algorithm>

#include "GdiInternal.h"

// Keeps the state a drawing call reads from a device context, and turns its clip settings into
// surface rectangles that the blits walk. Coordinates pass through three spaces: logical, device
// (logical plus viewport origin minus window origin) and surface (device plus the DC's Origin).
// The application clip is stored in device space and the visible region in surface space;
// ClipRects intersects both with the bitmap's bounds and caches the result. Code that changes the
// bitmap, Origin, visible region or clip must call ClipChanged before the rectangles are read
// again. SaveDC and RestoreDC copy the state S as a whole, while Origin and the visible region lie
// outside it.
bool VyxUnregisterDC(HDC DC);

namespace {

void DefaultObjects(HDC__& DC) {
  SelectObject(&DC, GetStockObject(BLACK_PEN));
  SelectObject(&DC, GetStockObject(WHITE_BRUSH));
  SelectObject(&DC, GetStockObject(SYSTEM_FONT));
}

// The 1 x 1 monochrome bitmap a new memory DC holds; a stock object, so deleting it does nothing.
HBITMAP DefaultBitmap() {
  // Built once, on the first call, and then shared: memory DCs created here start with this same
  // handle.
  static HBITMAP h = [] {
    auto b = VyxNewBitmap(1, 1, 1, false, true);
    b->Stock = true;
    return VyxHandle(b);
  }();
  return h;
}

}  // namespace

// Rebuilds the cached list only after ClipChanged has marked it stale. The reference points at the
// cache itself, so a caller must not hold it across a clip or surface change.
const std::vector<TRect>& HDC__::ClipRects() {
  if (FClipValid) return FClip;
  FClip.clear();
  // Marked valid before the surface test, so a DC without a surface caches an empty list and
  // drawing loops have nothing to walk.
  FClipValid = true;
  HBITMAP__* s = Surface();
  if (!s) return FClip;
  TVyxRegion r(s->Bounds());
  if (HasVisRgn) r = TVyxRegion::Combine(r, VisRgn, RGN_AND);
  if (S.HasClip) {
    // Works on a copy, because Offset changes the region in place and S.Clip must stay in device
    // coordinates for the next rebuild.
    TVyxRegion c = S.Clip;
    c.Offset(Origin.X, Origin.Y);
    r = TVyxRegion::Combine(r, c, RGN_AND);
  }
  FClip = r.Rects();
  return FClip;
}

// The reference DC is ignored. The new DC draws on the shared 1 x 1 bitmap until the caller
// selects another.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<HDC__>();
  HDC h = VyxHandle(dc);
  DefaultObjects(*dc);
  SelectObject(h, DefaultBitmap());
  return h;
}

HDC VyxCreateSurfaceDC(HBITMAP Surface, TPoint Origin, const TVyxRegion* VisRgn) {
  auto dc = std::make_shared<HDC__>();
  dc->ObjType = OBJ_DC;
  HDC h = VyxHandle(dc);
  DefaultObjects(*dc);
  // The surface is set directly rather than through SelectObject, since Origin and the visible
  // region must arrive together with the bitmap.
  VyxSetDCSurface(h, Surface, Origin, VisRgn);
  return h;
}

void VyxSetDCSurface(HDC DC, HBITMAP Surface, TPoint Origin, const TVyxRegion* VisRgn) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return;
  // The shared pointer keeps the bitmap alive while the DC refers to it. A handle that finds no
  // bitmap also clears BitmapHandle, so the two fields agree.
  dc->S.Bitmap = VyxLookup<HBITMAP__>(Surface);
  dc->S.BitmapHandle = dc->S.Bitmap ? Surface : nullptr;
  dc->Origin = Origin;
  // A null VisRgn means no restriction, while an empty region hides everything; the flag keeps
  // these cases apart.
  dc->HasVisRgn = VisRgn != nullptr;
  dc->VisRgn = VisRgn ? *VisRgn : TVyxRegion();
  dc->ClipChanged();
}

BOOL DeleteDC(HDC DC) { return VyxUnregisterDC(DC) ? TRUE : FALSE; }

int SaveDC(HDC DC) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return 0;
  // The whole state is copied, bitmap pointer and clip included. The new depth is returned as the
  // level for RestoreDC, so the first save gives 1 and 0 can mean failure.
  dc->Saved.push_back(dc->S);
  return int(dc->Saved.size());
}

BOOL RestoreDC(HDC DC, int Saved) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  int depth = int(dc->Saved.size());
  // A negative value counts back from the newest save: at depth 3, -1 gives level 3 and -3 gives
  // level 1. Zero gives level 0 and is refused.
  int level = Saved < 0 ? depth + 1 + Saved : Saved;
  if (level < 1 || level > depth) return FALSE;
  dc->S = dc->Saved[size_t(level - 1)];
  // Drops the restored level and those above it: restoring level 2 of 3 leaves one saved state.
  dc->Saved.resize(size_t(level - 1));
  // The restored state may bring another bitmap or clip, so the cached rectangles no longer apply.
  dc->ClipChanged();
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

int GetDeviceCaps(HDC DC, int Index) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return 0;
  HBITMAP__* s = dc->Surface();
  switch (Index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: case DESKTOPHORZRES: return s ? s->Width : 0;
    case VERTRES: case DESKTOPVERTRES: return s ? s->Height : 0;
    // Millimetres at 96 pixels per inch, in whole numbers: 1920 * 254 / 960 = 508.
    case HORZSIZE: return s ? s->Width * 254 / 960 : 0;
    case VERTSIZE: return s ? s->Height * 254 / 960 : 0;
    // Reported as a constant, whatever the BitCount of the selected bitmap.
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHDIB;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return s ? s->Width : 0;
    case PHYSICALHEIGHT: return s ? s->Height : 0;
    default: return 0;
  }
}

// ---- Modes ----

#define VYX_DC_MODE(Set, Get, Field, Type, Bad, Valid)  \
  Type Set(HDC DC, Type Value) {                       \
    HDC__* dc = VyxDC(DC);                             \
    if (!dc || !(Valid)) return Bad;                   \
    Type old = Type(dc->S.Field);                      \
    dc->S.Field = decltype(dc->S.Field)(Value);        \
    return old;                                        \
  }                                                    \
  Type Get(HDC DC) {                                   \
    HDC__* dc = VyxDC(DC);                             \
    return dc ? Type(dc->S.Field) : Bad;               \
  }

// Each use makes a setter and a getter for one field of S. The setter checks Value first, so a
// refused value returns the failure result and leaves the field as it was; otherwise it returns
// the previous value.
VYX_DC_MODE(SetBkMode, GetBkMode, BkMode, int, 0, Value == TRANSPARENT || Value == OPAQUE)
VYX_DC_MODE(SetBkColor, GetBkColor, BkColor, COLORREF, CLR_INVALID, true)
VYX_DC_MODE(SetTextColor, GetTextColor, TextColor, COLORREF, CLR_INVALID, true)
VYX_DC_MODE(SetROP2, GetROP2, Rop2, int, 0, Value >= R2_BLACK && Value <= R2_WHITE)
VYX_DC_MODE(SetStretchBltMode, GetStretchBltMode, StretchMode, int, 0, Value >= BLACKONWHITE && Value <= HALFTONE)
VYX_DC_MODE(SetPolyFillMode, GetPolyFillMode, PolyFillMode, int, 0, Value == ALTERNATE || Value == WINDING)
VYX_DC_MODE(SetArcDirection, GetArcDirection, ArcDirection, int, 0,
            Value == AD_COUNTERCLOCKWISE || Value == AD_CLOCKWISE)
VYX_DC_MODE(SetTextAlign, GetTextAlign, TextAlign, UINT, GDI_ERROR, true)
#undef VYX_DC_MODE

COLORREF SetDCBrushColor(HDC DC, COLORREF Color) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->S.DCBrushColor;
  dc->S.DCBrushColor = Color;
  return old;
}

COLORREF SetDCPenColor(HDC DC, COLORREF Color) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->S.DCPenColor;
  dc->S.DCPenColor = Color;
  return old;
}

BOOL SetBrushOrgEx(HDC DC, int X, int Y, POINT* Old) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  if (Old) *Old = dc->S.BrushOrg;
  dc->S.BrushOrg = TPoint{X, Y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC DC, POINT* Org) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Org) return FALSE;
  *Org = dc->S.BrushOrg;
  return TRUE;
}

// ---- Coordinates ----

int SetMapMode(HDC DC, int Mode) {
  HDC__* dc = VyxDC(DC);
  // One logical unit is one pixel here, so the coordinate mappings are plain offsets without
  // scaling.
  if (!dc || Mode != MM_TEXT) return 0;
  return MM_TEXT;
}

int GetMapMode(HDC DC) { return VyxDC(DC) ? MM_TEXT : 0; }

namespace {

// The member pointer chooses the window or viewport origin. ClipChanged isn't needed: the stored
// clip is in device coordinates and the cached rectangles in surface coordinates, so neither moves
// with these origins.
BOOL SetOrg(HDC DC, TPoint TVyxDCState::*Field, int X, int Y, bool Relative, POINT* Old) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  TPoint& p = dc->S.*Field;
  // Must run before the assignment below, because p refers to the live field.
  if (Old) *Old = p;
  p = Relative ? TPoint{p.X + X, p.Y + Y} : TPoint{X, Y};
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old) { return SetOrg(DC, &TVyxDCState::WindowOrg, X, Y, false, Old); }
BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, POINT* Old) {
  return SetOrg(DC, &TVyxDCState::WindowOrg, DX, DY, true, Old);
}
BOOL SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old) {
  return SetOrg(DC, &TVyxDCState::ViewportOrg, X, Y, false, Old);
}
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, POINT* Old) {
  return SetOrg(DC, &TVyxDCState::ViewportOrg, DX, DY, true, Old);
}
BOOL GetWindowOrgEx(HDC DC, POINT* Org) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Org) return FALSE;
  *Org = dc->S.WindowOrg;
  return TRUE;
}
BOOL GetViewportOrgEx(HDC DC, POINT* Org) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Org) return FALSE;
  *Org = dc->S.ViewportOrg;
  return TRUE;
}

BOOL LPtoDP(HDC DC, POINT* Points, int Count) {
  HDC__* dc = VyxDC(DC);
  if (!dc || (!Points && Count > 0)) return FALSE;
  for (int i = 0; i < Count; ++i) {
    // With a window origin of 100 and a viewport origin of 10, logical 150 becomes device 60. The
    // DC's Origin is left out, as the result is a device and not a surface position.
    Points[i].X += dc->S.ViewportOrg.X - dc->S.WindowOrg.X;
    Points[i].Y += dc->S.ViewportOrg.Y - dc->S.WindowOrg.Y;
  }
  return TRUE;
}

BOOL DPtoLP(HDC DC, POINT* Points, int Count) {
  HDC__* dc = VyxDC(DC);
  if (!dc || (!Points && Count > 0)) return FALSE;
  for (int i = 0; i < Count; ++i) {
    // The exact inverse of LPtoDP: device 60 goes back to logical 150 with the same origins.
    Points[i].X -= dc->S.ViewportOrg.X - dc->S.WindowOrg.X;
    Points[i].Y -= dc->S.ViewportOrg.Y - dc->S.WindowOrg.Y;
  }
  return TRUE;
}

// ---- Clipping ----

namespace {

// The device rectangle of the DC's whole drawing area, for clip operations on a DC without a clip.
TRect DeviceArea(HDC__* DC) {
  HBITMAP__* s = DC->Surface();
  TRect r = s ? s->Bounds() : TRect{0, 0, 0, 0};
  if (DC->HasVisRgn) {
    TVyxRegion v = TVyxRegion::Combine(TVyxRegion(r), DC->VisRgn, RGN_AND);
    // A visible region of several rectangles is widened to its bounding box. That adds no drawable
    // pixels, since ClipRects intersects with the real region again.
    r = v.Box();
  }
  r.Left -= DC->Origin.X; r.Right -= DC->Origin.X;
  r.Top -= DC->Origin.Y; r.Bottom -= DC->Origin.Y;
  return r;
}

int ClipType(HDC__* DC) {
  const auto& rects = DC->ClipRects();
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect LogicalToDevice(HDC__* DC, int L, int T, int R, int B) {
  int dx = DC->S.ViewportOrg.X - DC->S.WindowOrg.X, dy = DC->S.ViewportOrg.Y - DC->S.WindowOrg.Y;
  // Sorts the edges, so a rectangle given as 50 to 10 covers 10 to 50.
  return TRect{std::min(L, R) + dx, std::min(T, B) + dy, std::max(L, R) + dx, std::max(T, B) + dy};
}

}  // namespace

int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode) {
  HDC__* dc = VyxDC(DC);
  if (!dc || Mode < RGN_AND || Mode > RGN_COPY) return ERROR;
  if (!Rgn) {
    // Without a region only RGN_COPY has a meaning: it removes the clip, which is how
    // SelectClipRgn with a null handle resets it.
    if (Mode != RGN_COPY) return ERROR;
    dc->S.HasClip = false;
    dc->S.Clip.Clear();
  } else {
    auto r = VyxLookup<HRGN__>(Rgn);
    if (!r) return ERROR;
    if (Mode == RGN_COPY) {
      dc->S.Clip = r->Rgn;
    } else {
      // With no clip set, the whole drawing area stands in as the first operand; an empty region
      // would make RGN_AND and RGN_DIFF yield nothing.
      TVyxRegion cur = dc->S.HasClip ? dc->S.Clip : TVyxRegion(DeviceArea(dc));
      dc->S.Clip = TVyxRegion::Combine(cur, r->Rgn, Mode);
    }
    // Set even when the combined region is empty, because an empty clip blocks all drawing while
    // no clip blocks none.
    dc->S.HasClip = true;
  }
  dc->ClipChanged();
  return ClipType(dc);
}

int SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return ERROR;
  TVyxRegion r(LogicalToDevice(dc, Left, Top, Right, Bottom));
  TVyxRegion cur = dc->S.HasClip ? dc->S.Clip : TVyxRegion(DeviceArea(dc));
  dc->S.Clip = TVyxRegion::Combine(cur, r, RGN_AND);
  dc->S.HasClip = true;
  dc->ClipChanged();
  return ClipType(dc);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return ERROR;
  TVyxRegion r(LogicalToDevice(dc, Left, Top, Right, Bottom));
  TVyxRegion cur = dc->S.HasClip ? dc->S.Clip : TVyxRegion(DeviceArea(dc));
  // Cutting a band off one edge of a single rectangle leaves SIMPLEREGION; cutting a hole in its
  // middle gives COMPLEXREGION.
  dc->S.Clip = TVyxRegion::Combine(cur, r, RGN_DIFF);
  dc->S.HasClip = true;
  dc->ClipChanged();
  return ClipType(dc);
}

int OffsetClipRgn(HDC DC, int DX, int DY) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return ERROR;
  // The offset is in device units. Without a clip there is nothing to move, and the call just
  // reports the current type.
  if (dc->S.HasClip) dc->S.Clip.Offset(DX, DY);
  dc->ClipChanged();
  return ClipType(dc);
}

int GetClipBox(HDC DC, RECT* Rect) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect) return ERROR;
  const auto& rects = dc->ClipRects();
  TVyxRegion r;
  TRect box{0, 0, 0, 0};
  if (!rects.empty()) {
    box = rects.front();
    for (const TRect& c : rects) {
      box.Left = std::min(box.Left, c.Left);
      box.Top = std::min(box.Top, c.Top);
      box.Right = std::max(box.Right, c.Right);
      box.Bottom = std::max(box.Bottom, c.Bottom);
    }
    // Surface to logical.
    int dx = dc->Origin.X + dc->S.ViewportOrg.X - dc->S.WindowOrg.X;
    // Subtracts the full logical-to-surface offset: with Origin 20, viewport 5 and window 0,
    // surface 30 becomes logical 5. An empty clip skips this and returns a box of zeros.
    int dy = dc->Origin.Y + dc->S.ViewportOrg.Y - dc->S.WindowOrg.Y;
    box = TRect{box.Left - dx, box.Top - dy, box.Right - dx, box.Bottom - dy};
  }
  *Rect = box;
  return ClipType(dc);
}

int GetClipRgn(HDC DC, HRGN Rgn) {
  HDC__* dc = VyxDC(DC);
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!dc || !r) return -1;
  // Reports the application's clip only, in device coordinates. Zero means none is set, and Rgn is
  // then left untouched.
  if (!dc->S.HasClip) return 0;
  r->Rgn = dc->S.Clip;
  return 1;
}

BOOL PtVisible(HDC DC, int X, int Y) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return FALSE;
  // The cached rectangles are in surface coordinates, so the point is converted once before the
  // loop. Right and bottom edges are exclusive.
  int sx = dc->SX(X), sy = dc->SY(Y);
  for (const TRect& r : dc->ClipRects())
    if (sx >= r.Left && sx < r.Right && sy >= r.Top && sy < r.Bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC DC, const RECT* Rect) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect) return FALSE;
  TRect s = dc->ToSurface(*Rect);
  // The overlap test needs sorted edges. It is strict, so a rectangle from 10 to 20 doesn't count
  // as visible in a clip from 0 to 10.
  TRect n{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right), std::max(s.Top, s.Bottom)};
  for (const TRect& r : dc->ClipRects())
    if (r.Left < n.Right && r.Right > n.Left && r.Top < n.Bottom && r.Bottom > n.Top) return TRUE;
  return FALSE;
}
