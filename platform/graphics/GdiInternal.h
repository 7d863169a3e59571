// The inside of the GDI objects and device contexts, for the code that draws into them directly:
// the text engine, TBitmap, the image codecs and the window manager's window DCs.
//
// Coordinates: "logical" are what callers pass; "device" = logical - WindowOrg + ViewportOrg;
// "surface" = device + the DC's Origin (a window DC's offset on its top-level surface). Clip
// regions are kept in device coordinates and combined with the visible region (surface) lazily.
#pragma once

#include <memory>
#include <vector>

#include "WinGDI.h"

// ---- Regions ----

// A region as y-x banded rectangles: bands do not overlap, the rectangles of one band share top and
// bottom and are sorted and disjoint, and no two touching bands hold the same intervals.
class TVyxRegion {
 public:
  TVyxRegion() = default;
  explicit TVyxRegion(const TRect& R);

  const std::vector<TRect>& Rects() const { return FRects; }
  bool Empty() const { return FRects.empty(); }
  TRect Box() const;
  int Type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool Contains(int X, int Y) const;
  bool Intersects(const TRect& R) const;
  void Offset(int DX, int DY);
  void Clear() { FRects.clear(); }
  void SetRect(const TRect& R);

  // Mode is RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY (A).
  static TVyxRegion Combine(const TVyxRegion& A, const TVyxRegion& B, int Mode);
  // Builds a region from rows: Spans[i] holds sorted, disjoint [x0, x1) intervals of row Top + i.
  static TVyxRegion FromRows(int Top, const std::vector<std::vector<std::pair<int, int>>>& Spans);

  friend bool operator==(const TVyxRegion& A, const TVyxRegion& B) { return A.FRects == B.FRects; }

 private:
  std::vector<TRect> FRects;
};

// Rows of pixel intervals that a shape covers; painted once each, so XOR pens touch a pixel once.
class TVyxSpans {
 public:
  void Add(int Y, int X0, int X1);  // [X0, X1) in row Y; empty intervals are ignored
  void AddRect(const TRect& R);
  void AddPixel(int X, int Y) { Add(Y, X, X + 1); }
  // Sorted, merged rows from Top() to Top() + Rows().size() - 1.
  void Normalize();
  bool Empty() const { return FRows.empty(); }
  int Top() const { return FTop; }
  const std::vector<std::vector<std::pair<int, int>>>& Rows() const { return FRows; }
  void Subtract(const TVyxSpans& Other);  // both normalized
  void Offset(int DX, int DY);

 private:
  int FTop = 0;
  std::vector<std::vector<std::pair<int, int>>> FRows;
};

// ---- Objects ----

struct TGdiObject {
  explicit TGdiObject(DWORD AType) : ObjType(AType) {}
  virtual ~TGdiObject() = default;
  DWORD ObjType;
  bool Stock = false;
};

// A pixel buffer: a DIB section or a device-dependent bitmap (which is 32-bit, or 1-bit monochrome).
struct HBITMAP__ : TGdiObject {
  HBITMAP__() : TGdiObject(OBJ_BITMAP) {}
  int Width = 0;
  int Height = 0;
  int BitCount = 32;   // 1, 4, 8, 16, 24, 32
  int Stride = 0;      // bytes a row, DWORD-aligned
  bool TopDown = false;
  bool IsDIB = false;
  DWORD Masks[3] = {0, 0, 0};   // 16-bit (555 when zero) and 32-bit bit fields
  bool BitFields = false;
  std::vector<RGBQUAD> Palette;  // for BitCount <= 8
  std::vector<uint8_t> Storage;
  uint8_t* Bits = nullptr;       // Storage.data(), or the caller's memory

  // Row Y counted from the top.
  uint8_t* Row(int Y) const { return TopDown ? Bits + size_t(Y) * Stride : Bits + size_t(Height - 1 - Y) * Stride; }
  uint32_t* Row32(int Y) const { return reinterpret_cast<uint32_t*>(Row(Y)); }
  // Pixels as 0x00RRGGBB (the byte order of a 32-bit DIB); reads give alpha 0 except from 32-bit rows.
  void ReadRow(int Y, int X, int Count, uint32_t* Out) const;
  void WriteRow(int Y, int X, int Count, const uint32_t* In);
  uint32_t GetPix(int X, int Y) const;
  void SetPix(int X, int Y, uint32_t P);
  // The palette index or bit value closest to P, for BitCount <= 8.
  int NearestIndex(uint32_t P) const;
  TRect Bounds() const { return TRect{0, 0, Width, Height}; }
};

// Allocates a zeroed bitmap; nullptr when the size is negative or too large. Palette defaults: black
// and white for 1 bit, the 16 VGA colours for 4, the 20 system colours and a colour cube for 8.
std::shared_ptr<HBITMAP__> VyxNewBitmap(int Width, int Height, int BitCount, bool IsDIB, bool TopDown = false);
std::vector<RGBQUAD> VyxDefaultPalette(int BitCount);

struct HPEN__ : TGdiObject {
  HPEN__() : TGdiObject(OBJ_PEN) {}
  UINT Style = PS_SOLID;  // the full style with end cap, join and type
  int Width = 1;
  COLORREF Color = 0;
  std::vector<DWORD> Dashes;  // PS_USERSTYLE
  bool Extended = false;
  int Kind() const { return int(Style & PS_STYLE_MASK); }
};

struct HBRUSH__ : TGdiObject {
  HBRUSH__() : TGdiObject(OBJ_BRUSH) {}
  UINT Style = BS_SOLID;
  COLORREF Color = 0;
  int Hatch = 0;
  std::shared_ptr<HBITMAP__> Pattern;  // own copy of the pattern bitmap
};

struct HFONT__ : TGdiObject {
  HFONT__() : TGdiObject(OBJ_FONT) {}
  LOGFONTA Log{};
  std::shared_ptr<void> Engine;  // the text engine's face and metrics for this font, built on first use
};

struct HRGN__ : TGdiObject {
  HRGN__() : TGdiObject(OBJ_REGION) {}
  TVyxRegion Rgn;
};

struct HPALETTE__ : TGdiObject {
  HPALETTE__() : TGdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> Entries;
};

// Handle table: creation registers the object, lookups check the handle and its type.
void* VyxRegisterObject(std::shared_ptr<TGdiObject> Obj);
std::shared_ptr<TGdiObject> VyxLookupObject(HGDIOBJ H);
template <class T>
std::shared_ptr<T> VyxLookup(HGDIOBJ H) {
  return std::dynamic_pointer_cast<T>(VyxLookupObject(H));
}
template <class T>
T* VyxHandle(const std::shared_ptr<T>& Obj) {
  return static_cast<T*>(VyxRegisterObject(Obj));
}

// ---- Paths ----

struct TVyxPath {
  struct Figure {
    std::vector<TPoint> Points;  // logical coordinates
    bool Closed = false;
  };
  std::vector<Figure> Figures;
  bool Open = false;   // between BeginPath and EndPath
  bool Ready = false;  // EndPath done, not yet used
  void Clear() { Figures.clear(); Open = Ready = false; }
  void MoveTo(TPoint P);
  void LineTo(TPoint P);
  void AddPolygon(const TPoint* P, int Count, bool Closed);
};

// ---- Device contexts ----

struct TVyxDCState {
  std::shared_ptr<HBITMAP__> Bitmap;
  std::shared_ptr<HPEN__> Pen;
  std::shared_ptr<HBRUSH__> Brush;
  std::shared_ptr<HFONT__> Font;
  std::shared_ptr<HPALETTE__> Palette;
  HBITMAP BitmapHandle = nullptr;  // the handles GetCurrentObject and SelectObject give back
  HPEN PenHandle = nullptr;
  HBRUSH BrushHandle = nullptr;
  HFONT FontHandle = nullptr;
  HPALETTE PaletteHandle = nullptr;
  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  COLORREF DCBrushColor = 0xFFFFFF;
  COLORREF DCPenColor = 0;
  int BkMode = OPAQUE;
  UINT TextAlign = TA_LEFT | TA_TOP;
  int Rop2 = R2_COPYPEN;
  int StretchMode = BLACKONWHITE;
  int PolyFillMode = ALTERNATE;
  int ArcDirection = AD_COUNTERCLOCKWISE;
  int CharExtra = 0;
  TPoint CurPos{0, 0};
  TPoint WindowOrg{0, 0};
  TPoint ViewportOrg{0, 0};
  TPoint BrushOrg{0, 0};
  bool HasClip = false;
  TVyxRegion Clip;  // device coordinates
};

struct HDC__ : TGdiObject {
  HDC__() : TGdiObject(OBJ_MEMDC) {}
  TVyxDCState S;
  std::vector<TVyxDCState> Saved;
  TVyxPath Path;
  // Set by the owner of a window DC: where device (0, 0) lies on the surface, and what of the surface
  // the DC may touch (surface coordinates).
  TPoint Origin{0, 0};
  bool HasVisRgn = false;
  TVyxRegion VisRgn;

  // Logical to surface coordinates.
  int SX(int X) const { return X - S.WindowOrg.X + S.ViewportOrg.X + Origin.X; }
  int SY(int Y) const { return Y - S.WindowOrg.Y + S.ViewportOrg.Y + Origin.Y; }
  TPoint ToSurface(TPoint P) const { return TPoint{SX(P.X), SY(P.Y)}; }
  TRect ToSurface(const TRect& R) const { return TRect{SX(R.Left), SY(R.Top), SX(R.Right), SY(R.Bottom)}; }
  // The rectangles that may be drawn, in surface coordinates, cut to the surface.
  const std::vector<TRect>& ClipRects();
  void ClipChanged() { FClipValid = false; }
  HBITMAP__* Surface() const { return S.Bitmap.get(); }

 private:
  bool FClipValid = false;
  std::vector<TRect> FClip;
};

HDC__* VyxDC(HDC DC);  // nullptr for an invalid handle

// A DC that draws on Surface with device (0, 0) at Origin, limited to VisRgn (surface coordinates)
// when given; the window manager makes window DCs with it. Free with DeleteDC.
HDC VyxCreateSurfaceDC(HBITMAP Surface, TPoint Origin, const TVyxRegion* VisRgn);
void VyxSetDCSurface(HDC DC, HBITMAP Surface, TPoint Origin, const TVyxRegion* VisRgn);

// ---- Painting primitives for code outside this library (surface coordinates, already clipped
// against the DC's clip rectangles and ExtraClip when given) ----

// COLORREF (system and palette flags stripped) to the 0x00RRGGBB pixel of a 32-bit DIB, and back.
constexpr uint32_t VyxPixelOf(COLORREF C) { return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }
constexpr COLORREF VyxColorOf(uint32_t P) { return ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF); }

// Fills R with Color, ignoring the ROP2 mode (text backgrounds, ETO_OPAQUE).
void VyxFillSurfaceRect(HDC__* DC, const TRect& R, COLORREF Color, const TRect* ExtraClip = nullptr);
// Blends Color over the surface by an 8-bit coverage mask (255 = full colour); the alpha byte stays 0.
void VyxBlendCoverage(HDC__* DC, int X, int Y, int Width, int Height, const uint8_t* Coverage, int Pitch,
                      COLORREF Color, const TRect* ExtraClip = nullptr);
// Paints spans (surface coordinates) with the DC's pen colour and ROP2 mode.
void VyxPaintSpansPen(HDC__* DC, const TVyxSpans& Spans, COLORREF Color);
// Adds a closed polygon (logical coordinates) to the DC's open path; false when no path is open.
bool VyxPathAddPolygon(HDC__* DC, const TPoint* Points, int Count);
