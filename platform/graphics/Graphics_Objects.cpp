// TGraphicsObject, TFont, TPen and TBrush.
#include <cmath>
#include <cstring>

#include "Graphics.h"

// Keeps the settings of fonts, pens and brushes and turns them into GDI objects on demand.
// GetHandle builds the object from the fields on first use and caches it in FHandle. Setters
// ignore an unchanged value as a rule, and otherwise store it and call Changed, which deletes the
// cached object and raises OnChange so that an owner such as a canvas can select the new one.
// SetHandle works the other way: it reads an existing GDI object into the fields and takes over
// the handle, which FreeHandle later deletes.
VYX_IMPLEMENT_CLASS(EInvalidGraphic)
VYX_IMPLEMENT_CLASS(EInvalidGraphicOperation)
VYX_IMPLEMENT_CLASS(TGraphicsObject)
VYX_IMPLEMENT_CLASS(TFont)
VYX_IMPLEMENT_CLASS(TPen)
VYX_IMPLEMENT_CLASS(TBrush)

void TGraphicsObject::Changed() { OnChange(this); }

PTypeInfo TypeInfo_TFontStyles() {
  // The null pointer is never read; it only carries the element type.
  static PTypeInfo ti = MakeSetTypeInfo("TFontStyles", VyxTypeInfoOf(static_cast<const TFontStyle*>(nullptr)));
  return ti;
}

namespace {

PTypeInfo TypeInfo_TFontCharset() {
  static PTypeInfo ti = MakeIntegerTypeInfo("TFontCharset", otUByte, 0, 255);
  return ti;
}
PTypeInfo TypeInfo_TFontName() {
  static PTypeInfo ti = MakeStringTypeInfo("TFontName", tkLString);
  return ti;
}

// Scales A by B / C, rounding halves away from zero. The product is formed in double, so it cannot
// overflow as an Integer would. A zero divisor gives -1, as the Win32 MulDiv does.
Integer MulDivRound(Integer A, Integer B, Integer C) {
  if (C == 0) return -1;
  return Integer(std::llround(double(A) * double(B) / double(C)));
}

}  // namespace

// ---- TFont ----

VYX_BEGIN_PUBLISHED(TFont)
  VYX_PROP(Charset, GetCharset, SetCharset).Type(TypeInfo_TFontCharset()).Default(DEFAULT_CHARSET),
  VYX_PROP(Color, GetColor, SetColor).Type(TypeInfo_TColor()),
  VYX_PROP(Height, GetHeight, SetHeight),
  VYX_PROP(Name, GetName, SetName).Type(TypeInfo_TFontName()),
  VYX_PROP(Orientation, GetOrientation, SetOrientation).Default(0),
  VYX_PROP(Pitch, GetPitch, SetPitch).Default(fpDefault),
  VYX_PROP(Size, GetSize, SetSize).Stored(&TFont::IsSizeStored),
  VYX_PROP(Quality, GetQuality, SetQuality).Default(fqDefault),
  VYX_PROP(Style, GetStyleBits, SetStyleBits).Type(TypeInfo_TFontStyles()).Default(0),
VYX_END_PUBLISHED

TFont::TFont() = default;

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TFont::Changed() {
  // The stale handle goes before the notification, so a listener that calls GetHandle gets an
  // object built from the new fields.
  FreeHandle();
  inherited::Changed();
}

// Copies settings but not the handle, so each font builds and deletes its own. FPixelsPerInch
// stays as it is, and the height is scaled to it: -13 at 96 becomes -20 at 144, since -19.5 rounds
// away from zero. Listeners hear one change for the whole copy. A source that is not a font goes
// to the base class.
void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    FName = f->FName;
    // The height in pixels follows the point size across resolutions.
    FHeight = FPixelsPerInch == f->FPixelsPerInch ? f->FHeight : MulDivRound(f->FHeight, FPixelsPerInch, f->FPixelsPerInch);
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FQuality = f->FQuality;
    FOrientation = f->FOrientation;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

LOGFONTA TFont::GetLogFont() const {
  LOGFONTA lf{};
  lf.lfHeight = FHeight;
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic);
  lf.lfUnderline = FStyle.Contains(fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Indexed by FQuality, so the entries must stay in the order of TFontQuality.
  static const BYTE quality[] = {DEFAULT_QUALITY,       DRAFT_QUALITY,     PROOF_QUALITY,
                                 NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                 CLEARTYPE_NATURAL_QUALITY};
  lf.lfQuality = quality[FQuality];
  lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // Copying at most LF_FACESIZE - 1 characters into the zeroed structure leaves a terminator in
  // place.
  std::strncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
  return lf;
}

HFONT TFont::GetHandle() {
  if (!FHandle) {
    LOGFONTA lf = GetLogFont();
    FHandle = CreateFontIndirect(&lf);
  }
  return FHandle;
}

void TFont::SetHandle(HFONT AHandle) {
  LOGFONTA lf{};
  // A null handle, or one that does not yield a full LOGFONT, leaves the font untouched.
  if (!AHandle || GetObject(AHandle, sizeof(lf), &lf) != int(sizeof(lf))) return;
  FreeHandle();
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  FStyle = TFontStyles();
  // The weight is reduced to a flag: 700 and above is bold, and 600 counts as normal.
  if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  // The low two bits hold the pitch and the higher ones the font family: $31 gives 1, FIXED_PITCH.
  int pitch = lf.lfPitchAndFamily & 3;
  FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  // An unknown quality becomes the default, which also keeps FQuality within the table in
  // GetLogFont.
  FQuality = lf.lfQuality <= CLEARTYPE_NATURAL_QUALITY ? TFontQuality(lf.lfQuality) : fqDefault;
  FOrientation = lf.lfEscapement;
  inherited::Changed();
  FHandle = AHandle;
}

void TFont::SetName(const String& Value) {
  // An empty name is ignored, so a font cannot lose its face name this way.
  if (Value.empty() || Value == FName) return;
  FName = Value.substr(0, LF_FACESIZE - 1);
  Changed();
}

// Sizes are in points and heights in pixels with the opposite sign. At 96 pixels per inch, size 10
// is stored as height -13 (13.33 rounded), and -13 reads back as 10 (9.75 rounded).
Integer TFont::GetSize() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer Value) { SetHeight(-MulDivRound(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // The colour is not part of the font object: keep the handle.
  inherited::Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (Value == FQuality) return;
  FQuality = Value;
  Changed();
}

void TFont::SetOrientation(Integer Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Changed();
}

// ---- TPen ----

VYX_BEGIN_PUBLISHED(TPen)
  VYX_PROP(Color, GetColor, SetColor).Type(TypeInfo_TColor()).Default(clBlack),
  VYX_PROP(Mode, GetMode, SetMode).Default(pmCopy),
  VYX_PROP(Style, GetStyle, SetStyle).Default(psSolid),
  VYX_PROP(Width, GetWidth, SetWidth).Default(1),
VYX_END_PUBLISHED

int PenModeToROP2(TPenMode Mode) {
  // The entries must stay in the order of TPenMode, which indexes them.
  static const int map[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,      R2_COPYPEN,     R2_NOTCOPYPEN,
                            R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                            R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  // The unsigned cast turns negative values into large ones, so one comparison sends both kinds of
  // out-of-range mode to R2_COPYPEN.
  return unsigned(Mode) < 16 ? map[Mode] : R2_COPYPEN;
}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TPen::Changed() {
  FreeHandle();
  inherited::Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FMode = p->FMode;
    FStyle = p->FStyle;
    FWidth = p->FWidth;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

HPEN TPen::GetHandle() {
  if (!FHandle) {
    // Indexed by FStyle, so the order must match TPenStyle. The last entry is not reached, because
    // psAlternate takes the branch below.
    static const int styles[] = {PS_SOLID, PS_DASH,        PS_DOT,     PS_DASHDOT,  PS_DASHDOTDOT,
                                 PS_NULL,  PS_INSIDEFRAME, PS_SOLID,   PS_ALTERNATE};
    COLORREF c = COLORREF(ColorToRGB(FColor));
    if (FStyle == psAlternate) {
      LOGBRUSH lb{BS_SOLID, c, 0};
      // PS_ALTERNATE exists only for cosmetic pens, whose width must be 1, so FWidth plays no part
      // here.
      FHandle = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    } else {
      FHandle = CreatePen(styles[FStyle], FWidth, c);
    }
  }
  return FHandle;
}

void TPen::SetHandle(HPEN AHandle) {
  LOGPEN lp{};
  if (!AHandle || GetObject(AHandle, sizeof(lp), &lp) != int(sizeof(lp))) return;
  FreeHandle();
  FColor = TColor(lp.lopnColor);
  FWidth = lp.lopnWidth.X;
  // The mask isolates the line style from other flags. Styles up to PS_INSIDEFRAME share their
  // numbers with TPenStyle; later ones are read as solid. FMode is left alone because a pen object
  // does not hold it.
  int k = int(lp.lopnStyle & PS_STYLE_MASK);
  FStyle = k <= PS_INSIDEFRAME ? TPenStyle(k) : psSolid;
  inherited::Changed();
  FHandle = AHandle;
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  // The mode is a DC setting, not part of the pen object.
  inherited::Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::SetWidth(Integer Value) {
  // Negative widths are ignored, but zero is accepted; GDI draws it one pixel wide.
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

// ---- TBrush ----

VYX_BEGIN_PUBLISHED(TBrush)
  VYX_PROP(Color, GetColor, SetColor).Type(TypeInfo_TColor()).Default(clWhite),
  VYX_PROP(Style, GetStyle, SetStyle).Default(bsSolid),
VYX_END_PUBLISHED

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TBrush::Changed() {
  FreeHandle();
  inherited::Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Only the reference is copied, so both brushes use the same bitmap, and nothing here deletes
    // it.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

HBRUSH TBrush::GetHandle() {
  if (!FHandle) {
    COLORREF c = COLORREF(ColorToRGB(FColor));
    // The order sets the priority: a bitmap with content wins over any style, and an empty one
    // falls back to FStyle.
    if (FBitmap && !FBitmap->GetEmpty()) FHandle = CreatePatternBrush(FBitmap->GetHandle());
    else if (FStyle == bsClear) {
      LOGBRUSH lb{BS_NULL, 0, 0};
      FHandle = CreateBrushIndirect(&lb);
    }
    else if (FStyle == bsSolid) FHandle = CreateSolidBrush(c);
    else FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal) + HS_HORIZONTAL, c);
  }
  return FHandle;
}

void TBrush::SetHandle(HBRUSH AHandle) {
  LOGBRUSH lb{};
  if (!AHandle || GetObject(AHandle, sizeof(lb), &lb) != int(sizeof(lb))) return;
  FreeHandle();
  FColor = TColor(lb.lbColor);
  FBitmap = nullptr;
  // Hatch styles are mapped by the reverse of the offset in GetHandle, so HS_CROSS (4) becomes
  // bsHorizontal + 4. A pattern brush is recorded as solid without a bitmap, though the adopted
  // handle still paints its pattern.
  if (lb.lbStyle == BS_NULL) FStyle = bsClear;
  else if (lb.lbStyle == BS_HATCHED) FStyle = TBrushStyle(int(bsHorizontal) + int(lb.lbHatch));
  else FStyle = bsSolid;
  inherited::Changed();
  FHandle = AHandle;
}

void TBrush::SetColor(TColor Value) {
  // Giving a clear brush a colour makes it solid, even when the colour is the one it already had,
  // so equality alone is not enough to return early.
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // GetHandle prefers a bitmap to the style, so a clear brush has to drop it; other styles leave
  // the bitmap in force.
  if (FStyle == bsClear) FBitmap = nullptr;
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
  // There is no equality test: setting the same bitmap again drops the cached pattern brush, so
  // the next GetHandle builds one from its current content. Null removes the pattern and keeps the
  // style.
  FBitmap = Value;
  if (Value) FStyle = bsSolid;
  Changed();
}
