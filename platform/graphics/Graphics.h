// Graphics: colours, fonts, pens, brushes, the canvas and the graphic classes (bitmaps, icons,
// pictures), on top of the GDI functions of WinGDI.h.
#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"
#include "WinGDI.h"

class TStream;

// ---- Colours ----

// $00BBGGRR; a system colour is clSystemColor ($FF000000) or $80000000 with the COLOR_ index in the
// low byte; clNone and clDefault are markers that are never drawn.
using TColor = Integer;
PTypeInfo TypeInfo_TColor();

constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor SysColor(int Index) { return TColor(0xFF000000u | unsigned(Index)); }
constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours through the classic table; any other value comes back unchanged (clNone and
// clDefault included: callers test for them before drawing).
LongInt ColorToRGB(TColor Color);
// "clRed", "clBtnFace", or "$00123456" for a colour without a name.
String ColorToString(TColor Color);
// A name (case-insensitively, with the "cl") or a number ("$FF", "255"); raises EConvertError.
TColor StringToColor(const String& S);
bool ColorToIdent(LongInt Color, String& Ident);
bool IdentToColor(const String& Ident, LongInt& Color);
using TGetStrProc = TEvent<void(const String&)>;
void GetColorValues(TGetStrProc Proc);

// ---- Graphics objects ----

VYX_EXCEPTION(EInvalidGraphic, Exception)
VYX_EXCEPTION(EInvalidGraphicOperation, Exception)

class TGraphicsObject : public TPersistent {
  VYX_CLASS(TGraphicsObject, TPersistent)
  TNotifyEvent OnChange;
  TNotifyEvent GetOnChange() const { return OnChange; }
  void SetOnChange(TNotifyEvent Value) { OnChange = Value; }

 protected:
  virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
VYX_ENUM_INFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)

// Delphi's `set of TFontStyle`.
struct TFontStyles {
  Byte Bits = 0;
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> L) {
    for (TFontStyle S : L) Bits |= Byte(1u << S);
  }
  static constexpr TFontStyles FromBits(Byte B) { TFontStyles S; S.Bits = B & 0x0F; return S; }
  constexpr bool Contains(TFontStyle S) const { return (Bits >> S) & 1; }
  constexpr bool Empty() const { return Bits == 0; }
  TFontStyles& Include(TFontStyle S) { Bits |= Byte(1u << S); return *this; }
  TFontStyles& Exclude(TFontStyle S) { Bits &= Byte(~(1u << S)); return *this; }
  friend constexpr TFontStyles operator+(TFontStyles A, TFontStyles B) { return FromBits(A.Bits | B.Bits); }
  friend constexpr TFontStyles operator-(TFontStyles A, TFontStyles B) { return FromBits(A.Bits & ~B.Bits); }
  friend constexpr TFontStyles operator*(TFontStyles A, TFontStyles B) { return FromBits(A.Bits & B.Bits); }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;
};
PTypeInfo TypeInfo_TFontStyles();

enum TFontPitch { fpDefault, fpVariable, fpFixed };
VYX_ENUM_INFO(TFontPitch, fpDefault, fpVariable, fpFixed)
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
VYX_ENUM_INFO(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
              fqClearTypeNatural)
using TFontName = String;
using TFontCharset = Byte;

// The screen's resolution, which Size and Height convert through.
constexpr Integer VyxScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
  VYX_CLASS(TFont, TGraphicsObject)
  VYX_PUBLISHED(TFont)
  TFont();
  ~TFont() override;
  void Assign(TPersistent* Source) override;

  // The font object for the current values, made on first use and owned by the font.
  HFONT GetHandle();
  // Takes the values of AHandle's LOGFONT and takes ownership of the handle.
  void SetHandle(HFONT AHandle);
  Integer GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { if (Value > 0) FPixelsPerInch = Value; }

  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  // Points: -Height * 72 / PixelsPerInch, rounded; a positive Height (cell height) gives a negative Size.
  Integer GetSize() const;
  void SetSize(Integer Value);
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFontCharset GetCharset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontQuality GetQuality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  Integer GetOrientation() const { return FOrientation; }  // tenths of a degree, counter-clockwise
  void SetOrientation(Integer Value);
  // The LOGFONT the handle is made from.
  LOGFONTA GetLogFont() const;

 private:
  Byte GetStyleBits() const { return FStyle.Bits; }
  void SetStyleBits(Byte Value) { SetStyle(TFontStyles::FromBits(Value)); }
  bool IsSizeStored() const { return false; }
  void FreeHandle();
  void Changed() override;

  String FName = "MS Sans Serif";
  Integer FHeight = -11;  // 8 points at 96 dpi
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  TFontQuality FQuality = fqDefault;
  Integer FOrientation = 0;
  Integer FPixelsPerInch = VyxScreenPixelsPerInch;
  HFONT FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
VYX_ENUM_INFO(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
              psAlternate)
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen,
  pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
VYX_ENUM_INFO(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
              pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
int PenModeToROP2(TPenMode Mode);

class TPen : public TGraphicsObject {
  VYX_CLASS(TPen, TGraphicsObject)
  VYX_PUBLISHED(TPen)
  TPen() = default;
  ~TPen() override;
  void Assign(TPersistent* Source) override;

  HPEN GetHandle();
  void SetHandle(HPEN AHandle);  // takes the values and ownership
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode Value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer Value);

 private:
  void FreeHandle();
  void Changed() override;
  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  Integer FWidth = 1;
  HPEN FHandle = nullptr;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
VYX_ENUM_INFO(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
              bsDiagCross)

class TBitmap;

class TBrush : public TGraphicsObject {
  VYX_CLASS(TBrush, TGraphicsObject)
  VYX_PUBLISHED(TBrush)
  TBrush() = default;
  ~TBrush() override;
  void Assign(TPersistent* Source) override;

  HBRUSH GetHandle();
  void SetHandle(HBRUSH AHandle);  // takes the values and ownership
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);  // a solid colour: a clear brush becomes solid
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern brush of the bitmap's pixels (copied when the handle is made); not owned.
  TBitmap* GetBitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);

 private:
  void FreeHandle();
  void Changed() override;
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
};

// ---- Canvas ----

using TCopyMode = LongInt;
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT,
                    cmWhiteness = WHITENESS;

enum TCanvasStates { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
using TCanvasState = Byte;
enum TFillStyle { fsSurface, fsBorder };

class TGraphic;

class TCanvas : public TPersistent {
  VYX_CLASS(TCanvas, TPersistent)
  TCanvas();
  ~TCanvas() override;

  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  // Copies Source of Canvas with the brush's colour where Source had Color (the brush shows through).
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);  // StretchBlt with CopyMode
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  void DrawFocusRect(const TRect& Rect);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void FillRect(const TRect& Rect);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  void FrameRect(const TRect& Rect);
  void LineTo(Integer X, Integer Y);
  void MoveTo(Integer X, Integer Y);
  void Polygon(const TPoint* Points, Integer Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), Integer(Points.size())); }
  void Polyline(const TPoint* Points, Integer Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), Integer(Points.size())); }
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void Refresh();  // deselects font, pen and brush so the next call selects them afresh

  // Text, through the font engine.
  void TextOut(Integer X, Integer Y, const String& Text);
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
  TSize TextExtent(const String& Text);
  Integer TextHeight(const String& Text);
  Integer TextWidth(const String& Text);
  LongInt GetTextFlags() const { return FTextFlags; }
  void SetTextFlags(LongInt Value) { FTextFlags = Value; }

  // Serialises drawing from several threads; every drawing call also takes the lock.
  void Lock();
  bool TryLock();
  void Unlock();
  Integer GetLockCount() const { return FLockCount; }

  HDC GetHandle();
  // Adopts a DC the caller keeps (nullptr detaches); the canvas selects its objects into it.
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* GetPen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* GetBrush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPoint GetPenPos();
  void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }
  TCopyMode GetCopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TRect GetClipRect();
  TColor GetPixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // Makes sure the handle exists and the font, pen and brush asked for are selected into it.
  void RequiredState(TCanvasState ReqState);

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void CreateHandle() {}
  void DeselectHandles();

 private:
  void FontChanged(TObject*) { FState &= Byte(~csFontValid); }
  void PenChanged(TObject*) { FState &= Byte(~csPenValid); }
  void BrushChanged(TObject*) { FState &= Byte(~csBrushValid); }
  void CreateFont();
  void CreatePen();
  void CreateBrush();

  HDC FHandle = nullptr;
  TCanvasState FState = 0;
  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  TPoint FPenPos{0, 0};
  TCopyMode FCopyMode = cmSrcCopy;
  LongInt FTextFlags = 0;
  Integer FLockCount = 0;
  std::recursive_mutex FLock;
  HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
};

// ---- Graphics ----

enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = TEvent<void(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                   const TRect& R, const String& Msg)>;

class TGraphic : public TPersistent {
  VYX_CLASS(TGraphic, TPersistent)
  TGraphic() = default;

  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName);
  // Reads the graphic starting at the stream's position; raises EInvalidGraphic for bad data.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual bool Equals(TGraphic* Graphic);

  bool GetEmpty() { return DoGetEmpty(); }
  Integer GetWidth() { return DoGetWidth(); }
  Integer GetHeight() { return DoGetHeight(); }
  void SetWidth(Integer Value) { DoSetWidth(Value); }
  void SetHeight(Integer Value) { DoSetHeight(Value); }
  virtual void SetSize(Integer AWidth, Integer AHeight);
  bool GetModified() const { return FModified; }
  void SetModified(bool Value);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  bool GetPaletteModified() const { return FPaletteModified; }
  void SetPaletteModified(bool Value) { FPaletteModified = Value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // The canvas calls these; Rect is in the canvas's logical coordinates.
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

 protected:
  virtual void Changed(TObject* Sender);
  virtual void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const String& Msg);
  virtual bool DoGetEmpty() = 0;
  virtual Integer DoGetWidth() = 0;
  virtual Integer DoGetHeight() = 0;
  virtual void DoSetWidth(Integer Value) = 0;
  virtual void DoSetHeight(Integer Value) = 0;
  virtual void SetTransparentValue(bool Value) { FTransparent = Value; }
  friend class TCanvas;

  bool FModified = false;
  bool FTransparent = false;
  bool FPaletteModified = false;
};
using TGraphicClass = TClass;

enum TBitmapHandleType { bmDIB, bmDDB };
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

class TBitmapCanvas;

class TBitmap : public TGraphic {
  VYX_CLASS(TBitmap, TGraphic)
  TBitmap();
  TBitmap(Integer AWidth, Integer AHeight);
  ~TBitmap() override;

  void Assign(TPersistent* Source) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The bitmap has no resources of its own to read from; raises EResNotFound.
  void LoadFromResourceName(THandle Instance, const String& ResName);
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void SetSize(Integer AWidth, Integer AHeight) override;

  TCanvas* GetCanvas();
  // The bitmap object itself (made on first use); the bitmap keeps ownership.
  HBITMAP GetHandle();
  // Adopts AHandle (the bitmap deletes it); nullptr empties the bitmap.
  void SetHandle(HBITMAP AHandle);
  // Gives the handle away: the caller deletes it; the bitmap keeps a copy of the pixels.
  HBITMAP ReleaseHandle();
  // A monochrome mask, 1 where a pixel is TransparentColor; made on first use.
  HBITMAP GetMaskHandle();
  void SetMaskHandle(HBITMAP AHandle);
  HBITMAP ReleaseMaskHandle();
  // Turns the bitmap into its monochrome mask for TransparentColor: white where the colour is.
  void Mask(TColor TransparentColor);
  TBitmapHandleType GetHandleType();
  void SetHandleType(TBitmapHandleType Value);
  TPixelFormat GetPixelFormat();
  void SetPixelFormat(TPixelFormat Value);
  bool GetMonochrome();
  void SetMonochrome(bool Value);
  // Row Row counted from the top. For a DIB (a DDB is turned into one) the rows lie bottom-up in
  // memory: ScanLine(Row + 1) is ScanLine(Row) minus the row length.
  void* ScanLine(Integer Row);
  TColor GetTransparentColor();
  void SetTransparentColor(TColor Value);  // switches TransparentMode to tmFixed
  TTransparentMode GetTransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  TAlphaFormat GetAlphaFormat() const { return FAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat Value) { FAlphaFormat = Value; }
  HPALETTE GetPalette() override;
  void SetPalette(HPALETTE Value) override;
  bool GetIgnorePalette() const { return FIgnorePalette; }
  void SetIgnorePalette(bool Value) { FIgnorePalette = Value; }
  // Dormant keeps the pixels and frees what can be rebuilt; FreeImage drops the cached mask.
  void Dormant();
  void FreeImage();
  bool HandleAllocated() const { return FImage != nullptr; }

  // The pixel buffer (created when missing), for the codecs and the raster engine.
  HBITMAP__* Image();

 protected:
  bool DoGetEmpty() override;
  Integer DoGetWidth() override { return FWidth; }
  Integer DoGetHeight() override { return FHeight; }
  void DoSetWidth(Integer Value) override { SetSize(Value, FHeight); }
  void DoSetHeight(Integer Value) override { SetSize(FWidth, Value); }
  void Changed(TObject* Sender) override;

 private:
  friend class TBitmapCanvas;
  void NewImage(Integer AWidth, Integer AHeight, Integer BitCount, bool IsDIB,
                const std::vector<RGBQUAD>* Palette = nullptr);
  void ReplaceImage(std::shared_ptr<HBITMAP__> NewImg, HBITMAP NewHandle);
  void Convert(Integer BitCount, bool IsDIB, bool BitFields565 = false);
  void FreeMask();
  static bool Is565Format(const HBITMAP__* Img);

  std::shared_ptr<HBITMAP__> FImage;
  HBITMAP FHandle = nullptr;
  HBITMAP FMaskHandle = nullptr;
  bool FMaskValid = false;
  Integer FWidth = 0;
  Integer FHeight = 0;
  TBitmapHandleType FHandleType = bmDDB;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  TAlphaFormat FAlphaFormat = afIgnored;
  bool FIgnorePalette = false;
  HPALETTE FPalette = nullptr;
  TBitmapCanvas* FCanvas = nullptr;
};

// A canvas over a bitmap: a memory DC with the bitmap selected.
class TBitmapCanvas : public TCanvas {
  VYX_CLASS(TBitmapCanvas, TCanvas)
  explicit TBitmapCanvas(TBitmap* ABitmap);
  ~TBitmapCanvas() override;
  // Selects the bitmap's current image again after it was replaced.
  void Reselect();

 protected:
  void CreateHandle() override;
  void Changed() override;

 private:
  TBitmap* FBitmap;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

// An icon: a 32-bit image with its transparency in a mask (and, for 32-bit entries, in alpha).
class TIcon : public TGraphic {
  VYX_CLASS(TIcon, TGraphic)
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;
  // Reads an .ico file and keeps its largest, deepest image.
  void LoadFromStream(TStream* Stream) override;
  // Writes one 32-bit image with its AND mask.
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // The image as 32-bit pixels (alpha from the icon, 255 where the mask says opaque).
  TBitmap* GetImage() { return FImage; }
  // The colour picture drawn over a transparent colour, for Assign to TBitmap.
  void AssignToBitmap(TBitmap* Dest, TColor Background);

 protected:
  bool DoGetEmpty() override { return FImage->GetEmpty(); }
  Integer DoGetWidth() override { return FImage->GetWidth(); }
  Integer DoGetHeight() override { return FImage->GetHeight(); }
  void DoSetWidth(Integer Value) override;
  void DoSetHeight(Integer Value) override;
  void AssignTo(TPersistent* Dest) override;

 private:
  TBitmap* FImage;  // pf32bit, straight alpha
};

// Picture files and the graphic classes that read them, chosen by file extension.
class TPicture : public TPersistent {
  VYX_CLASS(TPicture, TPersistent)
  TPicture() = default;
  ~TPicture() override;

  void Assign(TPersistent* Source) override;
  // By extension through the registered formats; an unknown extension or bad data raises
  // EInvalidGraphic and leaves the picture as it was.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  // By the data's signature (BMP, ICO, JPEG, PNG).
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);

  TGraphic* GetGraphic() const { return FGraphic; }
  // Keeps a copy of Value (nullptr empties the picture).
  void SetGraphic(TGraphic* Value);
  // These replace a graphic of another class with an empty one of theirs.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* GetIcon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  Integer GetWidth() const;
  Integer GetHeight() const;

  static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass GraphicClass);
  static bool SupportsClipboardFormat(Word) { return false; }
  // The class registered for the extension (without the dot, any case); nullptr when none.
  static TGraphicClass FindGraphicClass(const String& Extension);

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 protected:
  virtual void Changed(TObject* Sender);
  void AssignTo(TPersistent* Dest) override;
  // "Data" in a form file: the graphic's class name as a short string, then a 4-byte size and the
  // graphic's bytes. Only classes of the registered file formats are made from it.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void SetGraphicOwned(TGraphic* Value);  // takes ownership
  void GraphicChanged(TObject* Sender) { Changed(Sender); }
  TGraphic* FGraphic = nullptr;
};

// The open-picture dialog's filter and the default extension of a graphic class.
String GraphicFilter(TGraphicClass GraphicClass);
String GraphicExtension(TGraphicClass GraphicClass);
String GraphicFileMask(TGraphicClass GraphicClass);

// The graphic class that reads the data at the start of Bytes, or nullptr.
TGraphicClass VyxGraphicClassOfData(const uint8_t* Bytes, size_t Count);
// Reads the rest of a stream (bounded by Limit bytes; raises EInvalidGraphic beyond it).
std::vector<uint8_t> VyxReadRest(TStream* Stream, size_t Limit = size_t(1) << 30);
void VyxWriteAll(TStream* Stream, const void* Data, size_t Count);
