// TCanvas's text methods.
#include "GdiInternal.h"
#include "Graphics.h"

namespace {

// The canvas lock for one call, released on any exit.
struct TCanvasLock {
  TCanvas* C;
  explicit TCanvasLock(TCanvas* AC) : C(AC) { C->Lock(); }
  ~TCanvasLock() { C->Unlock(); }
};

}  // namespace

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  TCanvasLock l(this);
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  ::ExtTextOut(FHandle, X, Y, UINT(FTextFlags), nullptr, Text.data(), UINT(Text.size()), nullptr);
  // The pen follows the text, as the text functions' current position would.
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
  TCanvasLock l(this);
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  UINT options = ETO_CLIPPED | UINT(FTextFlags);
  if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
  ::ExtTextOut(FHandle, X, Y, options, &Rect, Text.data(), UINT(Text.size()), nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const String& Text) {
  TCanvasLock l(this);
  RequiredState(csHandleValid | csFontValid);
  TSize s;
  ::GetTextExtentPoint32(FHandle, Text.data(), Integer(Text.size()), &s);
  return s;
}

Integer TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

Integer TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }
