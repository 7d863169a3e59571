// TCanvas, except its text methods (Graphics_CanvasText.cpp).
#include <algorithm>

#include "GdiInternal.h"
#include "Graphics.h"

// Draws through a GDI device context that is created and equipped only when a call needs it. A
// drawing method such as Ellipse opens a TDrawing, which locks the canvas and lets RequiredState
// select whichever of font, pen and brush FState does not yet mark valid. It then reports
// Changing, calls GDI and reports Changed. The DC's own objects wait in FOldFont, FOldPen and
// FOldBrush until DeselectHandles puts them back, which has to happen before the DC is let go.
// FPenPos caches the DC's current position.
VYX_IMPLEMENT_CLASS(TCanvas)

namespace {

// Takes the canvas lock and raises OnChanging/OnChange around one drawing call.
struct TDrawing {
  TCanvas* C;
  explicit TDrawing(TCanvas* AC, TCanvasState State) : C(AC) {
    // The lock comes first because RequiredState changes FState and the FOld fields.
    C->Lock();
    C->RequiredState(State);
  }
  ~TDrawing() { C->Unlock(); }
};

}  // namespace

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
  FFont->OnChange = TNotifyEvent::Bind<&TCanvas::FontChanged>(this);
  FPen->OnChange = TNotifyEvent::Bind<&TCanvas::PenChanged>(this);
  FBrush->OnChange = TNotifyEvent::Bind<&TCanvas::BrushChanged>(this);
}

TCanvas::~TCanvas() {
  // The tools' handles may still be selected in the DC, so it gets its old objects back before the
  // tools are deleted.
  SetHandle(nullptr);
  delete FFont;
  delete FPen;
  delete FBrush;
}

void TCanvas::Lock() {
  // TextOut calls MoveTo while holding this lock, so FLock must let the same thread take it again;
  // FLockCount counts that nesting.
  FLock.lock();
  ++FLockCount;
}

bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

void TCanvas::Unlock() {
  // The count drops while the lock is still held, so no other thread can be changing it at the
  // same moment.
  --FLockCount;
  FLock.unlock();
}

void TCanvas::Changed() { OnChange(this); }
void TCanvas::Changing() { OnChanging(this); }

HDC TCanvas::GetHandle() {
  // The caller may draw on the returned DC without the canvas noticing, so OnChanging is raised up
  // front and all three tools are selected.
  Changing();
  RequiredState(csHandleValid | csFontValid | csPenValid | csBrushValid);
  return FHandle;
}

// Restores only tools whose valid bit is set, using a stock object where no old one was
// remembered. Clearing the bits makes the next RequiredState select the tools again; the DC stays
// attached.
void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  if (FState & csPenValid) SelectObject(FHandle, FOldPen ? FOldPen : GetStockObject(BLACK_PEN));
  if (FState & csBrushValid) SelectObject(FHandle, FOldBrush ? FOldBrush : GetStockObject(WHITE_BRUSH));
  if (FState & csFontValid) SelectObject(FHandle, FOldFont ? FOldFont : GetStockObject(SYSTEM_FONT));
  FOldPen = FOldBrush = FOldFont = nullptr;
  FState &= Byte(~(csPenValid | csBrushValid | csFontValid));
}

// Detaches the old DC without deleting or releasing it, then attaches the new one. Null only
// detaches, and passing the current handle again does nothing.
void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  if (FHandle) {
    DeselectHandles();
    FHandle = nullptr;
    FState &= Byte(~csHandleValid);
  }
  if (Value) {
    FHandle = Value;
    FState |= csHandleValid;
    // The pen position follows the DC.
    POINT p;
    if (GetCurrentPositionEx(FHandle, &p)) FPenPos = p;
  }
}

void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::CreateFont() {
  HGDIOBJ old = SelectObject(FHandle, FFont->GetHandle());
  // Only the first displaced font is kept. On a later selection old may be a font this canvas
  // selected itself, while DeselectHandles has to restore the DC's own.
  if (!FOldFont) FOldFont = old;
  SetTextColor(FHandle, COLORREF(ColorToRGB(FFont->GetColor())));
}

void TCanvas::CreatePen() {
  HGDIOBJ old = SelectObject(FHandle, FPen->GetHandle());
  if (!FOldPen) FOldPen = old;
  SetROP2(FHandle, PenModeToROP2(FPen->GetMode()));
}

void TCanvas::CreateBrush() {
  HGDIOBJ old = SelectObject(FHandle, FBrush->GetHandle());
  if (!FOldBrush) FOldBrush = old;
  // Text and styled pens take the brush colour behind them; a clear or hatched brush lets the
  // canvas show through.
  SetBkColor(FHandle, COLORREF(ColorToRGB(FBrush->GetColor())));
  SetBkMode(FHandle, FBrush->GetStyle() == bsSolid || FBrush->GetBitmap() ? OPAQUE : TRANSPARENT);
}

void TCanvas::RequiredState(TCanvasState ReqState) {
  // Only the missing bits are worked on: with handle and font valid, a request for handle, pen and
  // brush leaves pen and brush, so the font is not selected again.
  TCanvasState need = ReqState & ~FState;
  if (!need) return;
  // The steps below select into FHandle, so the DC has to exist before them.
  if (need & csHandleValid) {
    CreateHandle();
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
    FState |= csHandleValid;
  }
  if (need & csFontValid) CreateFont();
  if (need & csPenValid) CreatePen();
  if (need & csBrushValid) CreateBrush();
  FState |= need;
}

// ---- Drawing ----

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap) return;
  TDrawing d(this, csHandleValid | csBrushValid);
  Changing();
  // Copy the source, then paint the brush where the source had Color.
  HDC src = Bitmap->GetCanvas()->GetHandle();
  int dw = Dest.Right - Dest.Left, dh = Dest.Bottom - Dest.Top;
  int sw = Source.Right - Source.Left, sh = Source.Bottom - Source.Top;
  ::StretchBlt(FHandle, Dest.Left, Dest.Top, dw, dh, src, Source.Left, Source.Top, sw, sh, SRCCOPY);
  HDC__* dc = VyxDC(FHandle);
  HDC__* sdc = VyxDC(src);
  // Without pixel access, or with an empty or mirrored rectangle, the result is the plain
  // stretched copy and no colour is replaced.
  if (!dc || !sdc || !dc->Surface() || !sdc->Surface() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
    Changed();
    return;
  }
  uint32_t key = VyxPixelOf(COLORREF(ColorToRGB(Color)));
  // The mask has the size of the destination, so MaskBlt can apply it without scaling.
  auto mask = VyxNewBitmap(dw, dh, 1, false, true);
  if (mask) {
    mask->Palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // Maps a destination pixel back to its source pixel by integer division: with sw 5 and dw
        // 10, x = 7 reads source column 3. Pixels outside the source surface are skipped and do
        // not get the brush.
        int sx = sdc->SX(Source.Left + x * sw / dw), sy = sdc->SY(Source.Top + y * sh / dh);
        if (sx < 0 || sy < 0 || sx >= sdc->Surface()->Width || sy >= sdc->Surface()->Height) continue;
        if ((sdc->Surface()->GetPix(sx, sy) & 0xFFFFFF) == key) mask->SetPix(x, y, 0xFFFFFF);
      }
    HBITMAP hm = VyxHandle(mask);
    // Where the mask is 1 the brush (PATCOPY), elsewhere the destination stays.
    ::MaskBlt(FHandle, Dest.Left, Dest.Top, dw, dh, nullptr, 0, 0, hm, 0, 0, MAKEROP4(PATCOPY, 0x00AA0029));
    DeleteObject(hm);
  }
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  // Font and brush are needed even for a copy: CreateFont and CreateBrush set the text and
  // background colours GDI uses to convert monochrome bitmaps, and some copy modes mix in the
  // brush.
  TDrawing d(this, csHandleValid | csFontValid | csBrushValid);
  HDC src = Canvas->GetHandle();
  Changing();
  ::StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top, src, Source.Left,
               Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top, DWORD(FCopyMode));
  Changed();
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) return;
  TDrawing d(this, csHandleValid);
  Changing();
  // When shrinking, this mode drops surplus rows and columns instead of combining their pixels,
  // which would distort colours.
  SetStretchBltMode(FHandle, COLORONCOLOR);
  Graphic->Draw(this, TRect{X, Y, X + Graphic->GetWidth(), Y + Graphic->GetHeight()});
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic) return;
  TDrawing d(this, csHandleValid);
  Changing();
  SetStretchBltMode(FHandle, COLORONCOLOR);
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  TDrawing d(this, csHandleValid | csBrushValid);
  Changing();
  ::DrawFocusRect(FHandle, &Rect);
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  TDrawing d(this, csHandleValid | csBrushValid);
  Changing();
  ::FillRect(FHandle, &Rect, FBrush->GetHandle());
  Changed();
}

void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  TDrawing d(this, csHandleValid | csBrushValid);
  HDC__* dc = VyxDC(FHandle);
  if (!dc || !dc->Surface()) return;
  Changing();
  HBITMAP__* s = dc->Surface();
  uint32_t c = VyxPixelOf(COLORREF(ColorToRGB(Color)));
  int sx = dc->SX(X), sy = dc->SY(Y);
  if (sx < 0 || sy < 0 || sx >= s->Width || sy >= s->Height) return;
  // fsSurface fills the area of Color; fsBorder fills up to a border of Color.
  auto inside = [&](int x, int y) {
    // The top byte is masked off so that only the colour takes part in the comparison.
    uint32_t p = s->GetPix(x, y) & 0xFFFFFF;
    return FillStyle == fsSurface ? p == c : p != c;
  };
  TVyxSpans spans;
  // Nothing is painted until the whole area is known, so seen is what keeps a pixel from being
  // visited again and ends the loop.
  std::vector<uint8_t> seen(static_cast<size_t>(s->Width) * size_t(s->Height));
  std::vector<TPoint> stack{TPoint{sx, sy}};
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    if (p.X < 0 || p.Y < 0 || p.X >= s->Width || p.Y >= s->Height) continue;
    size_t k = size_t(p.Y) * size_t(s->Width) + size_t(p.X);
    if (seen[k] || !inside(p.X, p.Y)) continue;
    // Widens the point to a whole run in its row. On a surface 10 wide, (5, 2) has k = 25; if
    // columns 3 to 7 match, l = 3 and r = 7, and the span is added as 3 to 8 with its end
    // excluded.
    int l = p.X, r = p.X;
    while (l > 0 && !seen[k - size_t(p.X - l + 1)] && inside(l - 1, p.Y)) --l;
    while (r + 1 < s->Width && !seen[k + size_t(r + 1 - p.X)] && inside(r + 1, p.Y)) ++r;
    for (int x = l; x <= r; ++x) {
      seen[size_t(p.Y) * size_t(s->Width) + size_t(x)] = 1;
      stack.push_back(TPoint{x, p.Y - 1});
      stack.push_back(TPoint{x, p.Y + 1});
    }
    spans.Add(p.Y, l, r + 1);
  }
  spans.Normalize();
  // Paint through a region so the brush pattern and clip apply.
  TVyxRegion rgn = TVyxRegion::FromRows(spans.Top(), spans.Rows());
  // The spans are in surface coordinates while FillRgn expects the DC's own: if SX(0) is 4,
  // surface column 10 becomes 6.
  rgn.Offset(-dc->SX(0), -dc->SY(0));
  auto r = std::make_shared<HRGN__>();
  r->Rgn = rgn;
  HRGN h = VyxHandle(r);
  ::FillRgn(FHandle, h, FBrush->GetHandle());
  DeleteObject(h);
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  TDrawing d(this, csHandleValid | csBrushValid);
  Changing();
  ::FrameRect(FHandle, &Rect, FBrush->GetHandle());
  Changed();
}

void TCanvas::LineTo(Integer X, Integer Y) {
  // The brush is included because its colour and background mode govern the gaps of a styled pen.
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::LineTo(FHandle, X, Y);
  FPenPos = TPoint{X, Y};
  Changed();
}

void TCanvas::MoveTo(Integer X, Integer Y) {
  // Moving draws nothing, so no change events are raised.
  TDrawing d(this, csHandleValid);
  ::MoveToEx(FHandle, X, Y, nullptr);
  FPenPos = TPoint{X, Y};
}

TPoint TCanvas::GetPenPos() {
  // Code holding the DC may have moved the position, so the DC is asked first. Without a DC the
  // cached value is returned and none is created.
  if (FHandle) {
    POINT p;
    if (GetCurrentPositionEx(FHandle, &p)) FPenPos = p;
  }
  return FPenPos;
}

void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Polygon(FHandle, Points, Count);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Polyline(FHandle, Points, Count);
  Changed();
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  // X3 and Y3 are the width and height of the ellipse that rounds the corners, not a point.
  TDrawing d(this, csHandleValid | csPenValid | csBrushValid);
  Changing();
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

TRect TCanvas::GetClipRect() {
  RequiredState(csHandleValid);
  // Starting from zeros gives an empty rectangle if GetClipBox fails.
  RECT r{0, 0, 0, 0};
  GetClipBox(FHandle, &r);
  return r;
}

TColor TCanvas::GetPixels(Integer X, Integer Y) {
  TDrawing d(this, csHandleValid);
  COLORREF c = ::GetPixel(FHandle, X, Y);
  // GetPixel reports CLR_INVALID for a point outside the clipping region; callers see that as -1.
  return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  TDrawing d(this, csHandleValid | csPenValid);
  Changing();
  ::SetPixel(FHandle, X, Y, COLORREF(ColorToRGB(Value)));
  Changed();
}
