// The handle table, pens, brushes, fonts, palettes, stock objects, GetObject, SelectObject and
// DeleteObject, and the system colour table.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "GdiInternal.h"

namespace {

// Keeps GDI objects alive behind opaque handles and lets callers create, query, select and delete
// them. VyxRegisterObject enters an object in one mutex-guarded table under its own address, and
// VyxLookupObject turns a handle back into a shared pointer, so an unknown handle yields null
// instead of being dereferenced. SelectObject stores both the handle and a share of the object in
// the DC, which lets an object deleted while selected live on until the DC lets go of it. Stock
// objects and system colour brushes are built once, on first use, and carry a flag that makes
// DeleteObject leave them in place.
struct TTable {
  std::mutex Lock;
  std::unordered_map<void*, std::shared_ptr<TGdiObject>> Objects;
};

// The mutex is not recursive, so code holding Table().Lock must not call VyxLookupObject,
// VyxRegisterObject or DeleteObject, which take it again.
TTable& Table() {
  static TTable* t = new TTable;  // lives until exit: objects may be freed from static destructors
  return *t;
}

// The classic Windows scheme, as COLORREF.
const COLORREF SysColors[VYX_SYSCOLOR_COUNT] = {
    0xC0C0C0,  // scroll bar
    0x808000,  // background (desktop)
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3-D dark shadow
    0xC0C0C0,  // 3-D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0xB5B5B5,  // (unused)
    0x800000,  // hot light
    0xD08410,  // gradient active caption
    0xB5B5B5,  // gradient inactive caption
    0x800000,  // menu highlight
    0xC0C0C0,  // menu bar
};

// The Stock flag is what DeleteObject checks: it then reports success but keeps the object, so
// programs may delete stock handles as freely as their own.
template <class T>
std::shared_ptr<T> MakeStock() {
  auto o = std::make_shared<T>();
  o->Stock = true;
  return o;
}

struct TStock {
  // Indexed by the Windows stock constants. Index 9 has no constant, so its slot stays null and
  // GetStockObject(9) returns null.
  HGDIOBJ Objects[20] = {};
  HBRUSH SysBrushes[VYX_SYSCOLOR_COUNT] = {};
  TStock() {
    auto brush = [](UINT Style, COLORREF C) {
      auto b = MakeStock<HBRUSH__>();
      b->Style = Style;
      b->Color = C;
      return VyxHandle(b);
    };
    auto pen = [](int Style, COLORREF C) {
      auto p = MakeStock<HPEN__>();
      p->Style = UINT(Style);
      p->Color = C;
      return VyxHandle(p);
    };
    auto font = [](const char* Face, int Height, BYTE Pitch) {
      auto f = MakeStock<HFONT__>();
      // In GDI a negative height asks for the character height and a positive one for the cell
      // height; the stock fonts below all use the negative form.
      f->Log.lfHeight = Height;
      f->Log.lfWeight = FW_NORMAL;
      f->Log.lfCharSet = DEFAULT_CHARSET;
      f->Log.lfPitchAndFamily = Pitch;
      std::strncpy(f->Log.lfFaceName, Face, LF_FACESIZE - 1);
      return VyxHandle(f);
    };
    Objects[WHITE_BRUSH] = brush(BS_SOLID, 0xFFFFFF);
    Objects[LTGRAY_BRUSH] = brush(BS_SOLID, 0xC0C0C0);
    Objects[GRAY_BRUSH] = brush(BS_SOLID, 0x808080);
    Objects[DKGRAY_BRUSH] = brush(BS_SOLID, 0x404040);
    Objects[BLACK_BRUSH] = brush(BS_SOLID, 0);
    Objects[NULL_BRUSH] = brush(BS_NULL, 0);
    Objects[WHITE_PEN] = pen(PS_SOLID, 0xFFFFFF);
    Objects[BLACK_PEN] = pen(PS_SOLID, 0);
    Objects[NULL_PEN] = pen(PS_NULL, 0);
    Objects[OEM_FIXED_FONT] = font("Courier New", -13, FIXED_PITCH | FF_MODERN);
    Objects[ANSI_FIXED_FONT] = font("Courier New", -13, FIXED_PITCH | FF_MODERN);
    Objects[ANSI_VAR_FONT] = font("MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
    Objects[SYSTEM_FONT] = font("MS Sans Serif", -13, VARIABLE_PITCH | FF_SWISS);
    Objects[DEVICE_DEFAULT_FONT] = font("MS Sans Serif", -13, VARIABLE_PITCH | FF_SWISS);
    Objects[SYSTEM_FIXED_FONT] = font("Courier New", -13, FIXED_PITCH | FF_MODERN);
    Objects[DEFAULT_GUI_FONT] = font("MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
    auto pal = MakeStock<HPALETTE__>();
    // The stock palette takes at most the first 20 colours of the default 8-bit palette. RGBQUAD
    // stores blue first and PALETTEENTRY red first, hence the copy by field.
    for (const RGBQUAD& q : VyxDefaultPalette(8)) {
      if (pal->Entries.size() == 20) break;
      pal->Entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    }
    Objects[DEFAULT_PALETTE] = VyxHandle(pal);
    Objects[DC_BRUSH] = brush(BS_SOLID, 0xFFFFFF);
    Objects[DC_PEN] = pen(PS_SOLID, 0);
    for (int i = 0; i < VYX_SYSCOLOR_COUNT; ++i) SysBrushes[i] = static_cast<HBRUSH>(brush(BS_SOLID, SysColors[i]));
  }
};

// Built on the first call, and C++ makes other threads wait until that finishes. It is not
// destroyed at exit, so stock handles stay usable in static destructors.
TStock& Stock() {
  static TStock* s = new TStock;
  return *s;
}

}  // namespace

void* VyxRegisterObject(std::shared_ptr<TGdiObject> Obj) {
  if (!Obj) return nullptr;
  void* h = nullptr;
  // The handle is the address of the most derived object, which is what the typed handles point to.
  h = dynamic_cast<void*>(Obj.get());
  std::lock_guard<std::mutex> g(Table().Lock);
  // The handle has to be worked out before this move, which leaves Obj empty. The table now holds
  // a share that keeps the object alive until it is deleted or unregistered.
  Table().Objects[h] = std::move(Obj);
  return h;
}

// The caller gets its own share, so the object survives a DeleteObject on another thread for as
// long as that share is held. A handle is an address and may come back for a later object, so it
// must not be used after deletion.
std::shared_ptr<TGdiObject> VyxLookupObject(HGDIOBJ H) {
  if (!H) return nullptr;
  std::lock_guard<std::mutex> g(Table().Lock);
  auto it = Table().Objects.find(H);
  return it == Table().Objects.end() ? nullptr : it->second;
}

// The result is a raw pointer without a share: it stays valid only while the DC is in the table.
// Null covers a null handle, an unknown one and an object that is not a DC.
HDC__* VyxDC(HDC DC) {
  auto o = VyxLookupObject(DC);
  return o && (o->ObjType == OBJ_MEMDC || o->ObjType == OBJ_DC) ? static_cast<HDC__*>(o.get()) : nullptr;
}

// Colours are laid out as 0x00BBGGRR, so COLOR_ACTIVECAPTION gives 0x800000, a dark blue. A bad
// index gives 0, which is also black; GetSysColorBrush returns null for such an index and so tells
// the two apart.
DWORD GetSysColor(int Index) {
  if (Index < 0 || Index >= VYX_SYSCOLOR_COUNT) return 0;
  return SysColors[Index];
}

// The brush is shared and flagged as stock, so callers need not delete it and repeated calls
// return the same handle.
HBRUSH GetSysColorBrush(int Index) {
  if (Index < 0 || Index >= VYX_SYSCOLOR_COUNT) return nullptr;
  return Stock().SysBrushes[Index];
}

HGDIOBJ GetStockObject(int Object) {
  if (Object < 0 || Object >= 20) return nullptr;
  return Stock().Objects[Object];
}

// ---- Pens and brushes ----

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  auto p = std::make_shared<HPEN__>();
  int kind = Style & PS_STYLE_MASK;
  // Styles above PS_INSIDEFRAME, such as PS_USERSTYLE, belong to ExtCreatePen and become solid
  // here. A negative width is raised to 0.
  if (kind > PS_INSIDEFRAME) kind = PS_SOLID;
  p->Style = UINT(kind);
  p->Width = std::max(0, Width);
  p->Color = Color;
  return VyxHandle(p);
}

HPEN CreatePenIndirect(const LOGPEN* Pen) {
  if (!Pen) return nullptr;
  // Only X of the width point matters; Y is ignored, as in Windows.
  return CreatePen(int(Pen->lopnStyle), Pen->lopnWidth.X, Pen->lopnColor);
}

HPEN ExtCreatePen(DWORD Style, DWORD Width, const LOGBRUSH* Brush, DWORD StyleCount, const DWORD* StyleEntries) {
  if (!Brush) return nullptr;
  auto p = std::make_shared<HPEN__>();
  p->Style = Style;
  // The cap is applied while the value is still unsigned, so a huge width such as 0xFFFFFFFF
  // becomes 10000 and not a negative int.
  p->Width = int(std::min<DWORD>(Width, 10000));
  p->Color = Brush->lbColor;
  p->Extended = true;
  if ((Style & PS_STYLE_MASK) == PS_USERSTYLE) {
    // A user style needs 1 to 16 dash entries. Returning here is enough on failure, since the pen
    // has no handle yet and is freed with p.
    if (!StyleEntries || StyleCount == 0 || StyleCount > 16) return nullptr;
    p->Dashes.assign(StyleEntries, StyleEntries + StyleCount);
  }
  // PS_COSMETIC is 0, so a style without type bits counts as cosmetic and its width is forced to
  // 1, whatever was asked for.
  if ((Style & PS_TYPE_MASK) == PS_COSMETIC) p->Width = 1;
  // A null brush makes the pen invisible: only the style bits are replaced by PS_NULL, while the
  // type, cap and join bits stay.
  if (Brush->lbStyle == BS_NULL) p->Style = (Style & ~DWORD(PS_STYLE_MASK)) | PS_NULL;
  return VyxHandle(p);
}

HBRUSH CreateSolidBrush(COLORREF Color) {
  auto b = std::make_shared<HBRUSH__>();
  b->Color = Color;
  return VyxHandle(b);
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<HBRUSH__>();
  b->Style = BS_HATCHED;
  b->Hatch = Hatch;
  b->Color = Color;
  return VyxHandle(b);
}

// The brush gets its own copy of the pixels, so the caller may change or delete the bitmap
// afterwards. A monochrome source stays at 1 bit and keeps its palette; other depths become 32
// bits. A 300 x 10 source at 24 bits gives a 256 x 10 copy at 32 bits.
HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  auto src = VyxLookup<HBITMAP__>(Bitmap);
  if (!src || src->Width <= 0 || src->Height <= 0) return nullptr;
  // Any size tiles, as since Windows 2000; very large patterns are cut to 256 x 256.
  int w = std::min(src->Width, 256), h = std::min(src->Height, 256);
  bool mono = src->BitCount == 1;
  auto copy = VyxNewBitmap(w, h, mono ? 1 : 32, false);
  if (!copy) return nullptr;
  if (mono) copy->Palette = src->Palette;
  // One row buffer serves the whole copy: ReadRow and WriteRow pass pixels through 32-bit values,
  // so the two bitmaps need not share a format.
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    src->ReadRow(y, 0, w, row.data());
    copy->WriteRow(y, 0, w, row.data());
  }
  auto b = std::make_shared<HBRUSH__>();
  b->Style = BS_PATTERN;
  b->Pattern = copy;
  return VyxHandle(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush) {
  if (!Brush) return nullptr;
  switch (Brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(Brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(Brush->lbHatch), Brush->lbColor);
    // For BS_PATTERN the lbHatch field carries a bitmap handle instead of a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(Brush->lbHatch));
    case BS_NULL: {
      auto b = std::make_shared<HBRUSH__>();
      b->Style = BS_NULL;
      return VyxHandle(b);
    }
    default: return nullptr;
  }
}

// ---- Fonts ----

HFONT CreateFontIndirect(const LOGFONTA* Font) {
  if (!Font) return nullptr;
  auto f = std::make_shared<HFONT__>();
  f->Log = *Font;
  // Callers may fill all LF_FACESIZE characters, so the last one is forced to zero to end the
  // name.
  f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
  return VyxHandle(f);
}

HFONT CreateFontIndirectW(const LOGFONTW* Font) {
  if (!Font) return nullptr;
  // Starting from zeros ends the face name, because the loop below stops one short of the array.
  // Character values under 256 pass as single bytes, and larger ones turn into '?'.
  LOGFONTA a{};
  a.lfHeight = Font->lfHeight;
  a.lfWidth = Font->lfWidth;
  a.lfEscapement = Font->lfEscapement;
  a.lfOrientation = Font->lfOrientation;
  a.lfWeight = Font->lfWeight;
  a.lfItalic = Font->lfItalic;
  a.lfUnderline = Font->lfUnderline;
  a.lfStrikeOut = Font->lfStrikeOut;
  a.lfCharSet = Font->lfCharSet;
  a.lfOutPrecision = Font->lfOutPrecision;
  a.lfClipPrecision = Font->lfClipPrecision;
  a.lfQuality = Font->lfQuality;
  a.lfPitchAndFamily = Font->lfPitchAndFamily;
  // Face names are ASCII in practice; anything else becomes '?'.
  for (int i = 0; i < LF_FACESIZE - 1 && Font->lfFaceName[i]; ++i)
    a.lfFaceName[i] = Font->lfFaceName[i] < 256 ? char(Font->lfFaceName[i]) : '?';
  return CreateFontIndirect(&a);
}

HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic, DWORD Underline,
                 DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision, DWORD Quality,
                 DWORD PitchAndFamily, const char* FaceName) {
  LOGFONTA lf{};
  lf.lfHeight = Height;
  lf.lfWidth = Width;
  lf.lfEscapement = Escapement;
  lf.lfOrientation = Orientation;
  lf.lfWeight = Weight;
  lf.lfItalic = BYTE(Italic);
  lf.lfUnderline = BYTE(Underline);
  lf.lfStrikeOut = BYTE(StrikeOut);
  lf.lfCharSet = BYTE(CharSet);
  lf.lfOutPrecision = BYTE(OutPrecision);
  lf.lfClipPrecision = BYTE(ClipPrecision);
  lf.lfQuality = BYTE(Quality);
  lf.lfPitchAndFamily = BYTE(PitchAndFamily);
  // At most 31 characters are copied and lf starts zeroed, so a longer name is cut but still ends
  // in a zero. A null name leaves the face empty.
  if (FaceName) std::strncpy(lf.lfFaceName, FaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// ---- Palettes ----

HPALETTE CreatePalette(const LOGPALETTE* Palette) {
  // 0x300 is the version number LOGPALETTE requires. The structure declares one entry, so the
  // caller must have allocated room for all palNumEntries that are read below.
  if (!Palette || Palette->palVersion != 0x300 || Palette->palNumEntries == 0 || Palette->palNumEntries > 256)
    return nullptr;
  auto p = std::make_shared<HPALETTE__>();
  p->Entries.assign(Palette->palPalEntry, Palette->palPalEntry + Palette->palNumEntries);
  return VyxHandle(p);
}

UINT GetPaletteEntries(HPALETTE Palette, UINT Start, UINT Entries, PALETTEENTRY* Out) {
  auto p = VyxLookup<HPALETTE__>(Palette);
  if (!p) return 0;
  // Without a buffer the call only reports the palette's size. Otherwise the copy stops at
  // whichever ends first: with 20 entries, Start 18 and Entries 5, two are copied and 2 is
  // returned.
  if (!Out) return UINT(p->Entries.size());
  UINT n = 0;
  for (UINT i = Start; i < p->Entries.size() && n < Entries; ++i) Out[n++] = p->Entries[i];
  return n;
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL) {
  HDC__* dc = VyxDC(DC);
  auto p = VyxLookup<HPALETTE__>(Palette);
  if (!dc || !p) return nullptr;
  // A DC without a palette of its own reports the stock one, so null always means failure and any
  // other result can be selected back later.
  HPALETTE old = dc->S.PaletteHandle ? dc->S.PaletteHandle : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  dc->S.Palette = p;
  dc->S.PaletteHandle = Palette;
  return old;
}

// A valid DC reports 0 changed entries, since no system palette is remapped here.
UINT RealizePalette(HDC DC) { return VyxDC(DC) ? 0 : GDI_ERROR; }

// ---- Generic object functions ----

DWORD GetObjectType(HGDIOBJ Object) {
  auto o = VyxLookupObject(Object);
  return o ? o->ObjType : 0;
}

int GetObject(HGDIOBJ Object, int Size, void* Buffer) {
  auto o = VyxLookupObject(Object);
  if (!o || Size < 0) return 0;
  // Follows the Windows size rule: a null buffer asks for the size needed, and a short buffer gets
  // the first Size bytes, with that number returned.
  auto put = [&](const void* Data, int Need) {
    if (!Buffer) return Need;
    int n = std::min(Size, Need);
    std::memcpy(Buffer, Data, size_t(n));
    return n;
  };
  switch (o->ObjType) {
    case OBJ_BITMAP: {
      auto* b = static_cast<HBITMAP__*>(o.get());
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b->Width;
      ds.dsBm.bmHeight = b->Height;
      // Rows of a plain bitmap are rounded up to whole 16-bit words: 17 pixels at 1 bit give (17 +
      // 15) / 16 = 2 words, or 4 bytes. A DIB reports its real stride.
      ds.dsBm.bmWidthBytes = b->IsDIB ? b->Stride : ((b->Width * b->BitCount + 15) / 16) * 2;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = WORD(b->BitCount);
      ds.dsBm.bmBits = b->IsDIB ? b->Bits : nullptr;
      // A DIB gives the full DIBSECTION only when the buffer has room for it. A smaller or null
      // buffer is treated as a request for BITMAP, which is the first member of DIBSECTION.
      if (!b->IsDIB || !Buffer || Size < int(sizeof(DIBSECTION))) return put(&ds.dsBm, int(sizeof(BITMAP)));
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b->Width;
      // Following the DIB convention, a negative height marks rows stored from the top down.
      ds.dsBmih.biHeight = b->TopDown ? -b->Height : b->Height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = WORD(b->BitCount);
      ds.dsBmih.biCompression = b->BitFields ? BI_BITFIELDS : BI_RGB;
      ds.dsBmih.biSizeImage = DWORD(b->Stride) * DWORD(b->Height);
      ds.dsBmih.biClrUsed = DWORD(b->Palette.size());
      std::memcpy(ds.dsBitfields, b->Masks, sizeof(ds.dsBitfields));
      return put(&ds, int(sizeof(DIBSECTION)));
    }
    case OBJ_PEN: {
      auto* p = static_cast<HPEN__*>(o.get());
      // Pens from ExtCreatePen answer with EXTLOGPEN and the others with LOGPEN, so a caller has
      // to size its buffer for the kind of pen it made.
      if (p->Extended) {
        EXTLOGPEN e{};
        e.elpPenStyle = p->Style;
        e.elpWidth = DWORD(p->Width);
        e.elpBrushStyle = BS_SOLID;
        e.elpColor = p->Color;
        return put(&e, int(sizeof(EXTLOGPEN)));
      }
      LOGPEN l{p->Style, TPoint{p->Width, 0}, p->Color};
      return put(&l, int(sizeof(LOGPEN)));
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<HBRUSH__*>(o.get());
      LOGBRUSH l{b->Style, b->Color, uintptr_t(b->Hatch)};
      return put(&l, int(sizeof(LOGBRUSH)));
    }
    case OBJ_FONT: {
      auto* f = static_cast<HFONT__*>(o.get());
      return put(&f->Log, int(sizeof(LOGFONTA)));
    }
    case OBJ_PAL: {
      auto* p = static_cast<HPALETTE__*>(o.get());
      // For a palette the answer is just the entry count as a 16-bit number; GetPaletteEntries
      // returns the colours.
      WORD n = WORD(p->Entries.size());
      return put(&n, int(sizeof(WORD)));
    }
    default: return 0;
  }
}

int GetObjectA(HGDIOBJ Object, int Size, void* Buffer) { return GetObject(Object, Size, Buffer); }

int SelectClipRgn(HDC DC, HRGN Rgn);

// Returns the handle that was selected before, so the caller can put it back, or null when the DC
// or object is unknown or the type does not fit. Palettes fall into the last case and go through
// SelectPalette.
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  HDC__* dc = VyxDC(DC);
  auto o = VyxLookupObject(Object);
  if (!dc || !o) return nullptr;
  TVyxDCState& s = dc->S;
  switch (o->ObjType) {
    case OBJ_PEN: {
      HGDIOBJ old = s.PenHandle;
      s.Pen = std::static_pointer_cast<HPEN__>(o);
      s.PenHandle = static_cast<HPEN>(Object);
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = s.BrushHandle;
      s.Brush = std::static_pointer_cast<HBRUSH__>(o);
      s.BrushHandle = static_cast<HBRUSH>(Object);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = s.FontHandle;
      s.Font = std::static_pointer_cast<HFONT__>(o);
      s.FontHandle = static_cast<HFONT>(Object);
      return old;
    }
    case OBJ_BITMAP: {
      // Bitmaps can be selected into memory DCs only.
      if (dc->ObjType != OBJ_MEMDC) return nullptr;
      HGDIOBJ old = s.BitmapHandle;
      s.Bitmap = std::static_pointer_cast<HBITMAP__>(o);
      s.BitmapHandle = static_cast<HBITMAP>(Object);
      // A newly selected bitmap drops the clip, as in Windows.
      s.HasClip = false;
      s.Clip.Clear();
      // Comes after the flag and region are reset, so that ClipChanged sees the new state.
      dc->ClipChanged();
      return old;
    }
    case OBJ_REGION: {
      int t = SelectClipRgn(DC, static_cast<HRGN>(Object));
      // A region returns the clip's complexity code from SelectClipRgn, cast to a handle type. It
      // is not an object and must not be selected back.
      return reinterpret_cast<HGDIOBJ>(intptr_t(t));
    }
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ Object) {
  std::shared_ptr<TGdiObject> doomed;  // freed outside the lock
  {
    std::lock_guard<std::mutex> g(Table().Lock);
    auto it = Table().Objects.find(Object);
    if (it == Table().Objects.end()) return FALSE;
    // Stock objects report success and stay, while a DC is refused because it leaves the table
    // through VyxUnregisterDC.
    if (it->second->Stock) return TRUE;
    if (it->second->ObjType == OBJ_MEMDC || it->second->ObjType == OBJ_DC) return FALSE;
    // The share is moved out before the erase; otherwise the last release could run the destructor
    // with the lock held, and a destructor that touched the table would deadlock. A DC that still
    // has the object selected keeps it alive beyond this call.
    doomed = std::move(it->second);
    Table().Objects.erase(it);
  }
  return TRUE;
}

// Removes a DC from the table (DeleteDC).
bool VyxUnregisterDC(HDC DC) {
  // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock is
  // released first and the DC, with the objects selected into it, is freed after that.
  std::shared_ptr<TGdiObject> doomed;
  std::lock_guard<std::mutex> g(Table().Lock);
  auto it = Table().Objects.find(DC);
  if (it == Table().Objects.end()) return false;
  if (it->second->ObjType != OBJ_MEMDC && it->second->ObjType != OBJ_DC) return false;
  doomed = std::move(it->second);
  Table().Objects.erase(it);
  return true;
}
