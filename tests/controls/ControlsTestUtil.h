// Helpers for the control tests: a fixture that leaves no input state, dialogs or messages behind,
// pointer and key input aimed at controls, and pixel reads of bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "GdiInternal.h"

namespace ctltest {

// The platform clock replaced by a virtual one for the scope's life.
struct VirtualClock {
  TVyxVirtualClock Clock;
  VirtualClock() { VyxSetClock(&Clock); }
  ~VirtualClock() { VyxSetClock(nullptr); }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VyxDialogs().Reset();
    SetCursorPos(1023, 767);
    Application()->ResetTerminated();
  }
  void TearDown() override {
    SetCaptureControl(nullptr);
    Application()->ProcessMessages();
    BYTE none[256] = {};
    SetKeyboardState(none);
    VyxDialogs().Reset();
    VyxSetModalHandler(nullptr);
    Application()->ResetTerminated();
  }

  // The screen point of P in Control's client coordinates.
  static TPoint ScreenOf(TControl* Control, TPoint P) { return Control->ClientToScreen(P); }

  static void MouseAt(TControl* Control, TPoint P, UINT Msg = WM_MOUSEMOVE) {
    TPoint s = ScreenOf(Control, P);
    VyxInjectMouse(Msg, s.X, s.Y);
    Application()->ProcessMessages();
  }

  static void ClickAt(TControl* Control, TPoint P) {
    MouseAt(Control, P, WM_MOUSEMOVE);
    MouseAt(Control, P, WM_LBUTTONDOWN);
    MouseAt(Control, P, WM_LBUTTONUP);
  }

  static void Press(WORD Key) {
    VyxInjectKeyPress(Key);
    Application()->ProcessMessages();
  }

  // A form of the given client size at 100, 100, shown and painted.
  static std::unique_ptr<TForm> ShownForm(Integer W = 240, Integer H = 160) {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBounds(100, 100, W, H);
    return f;
  }
};

// The colour of a pixel of a bitmap, as a COLORREF.
inline COLORREF PixelAt(TBitmap* B, int X, int Y) { return VyxColorOf(B->Image()->GetPix(X, Y) & 0xFFFFFF); }

inline COLORREF RGBOf(TColor C) { return COLORREF(ColorToRGB(C)); }

// A 32-bit bitmap filled with one colour.
inline std::unique_ptr<TBitmap> FilledBitmap(int W, int H, TColor C) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf32bit);
  b->SetSize(W, H);
  b->GetCanvas()->GetBrush()->SetColor(C);
  b->GetCanvas()->FillRect(TRect(0, 0, W, H));
  return b;
}

}  // namespace ctltest
