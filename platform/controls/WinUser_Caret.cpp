// The caret: one a thread, drawn by inversion on its window, blinking through a window timer.
#include <atomic>

#include "WinUserUIInternal.h"

namespace {

// An id no control hands to SetTimer itself; the timer calls its procedure, not the window's.
constexpr UINT_PTR CaretTimerId = UINT_PTR(0xCA7E7000);

std::atomic<UINT> BlinkTime{530};

struct TCaret {
  HWND Wnd = 0;
  HBITMAP Bitmap = nullptr;
  int Width = 0, Height = 0;
  POINT Pos{0, 0};
  int Hidden = 1;       // ShowCaret calls needed before it shows
  bool Drawn = false;   // its pixels are inverted now
  bool PaintOff = false;  // taken off by BeginPaint, to be put back by EndPaint
};

thread_local TCaret Caret;

// A caret whose window went away is gone too.
bool HaveCaret() {
  if (Caret.Wnd && !IsWindow(Caret.Wnd)) Caret = TCaret{};
  return Caret.Wnd != 0;
}

void Invert() {
  HDC dc = GetDC(Caret.Wnd);
  if (!dc) return;
  if (Caret.Bitmap && Caret.Bitmap != HBITMAP(1)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, Caret.Bitmap);
    BitBlt(dc, Caret.Pos.X, Caret.Pos.Y, Caret.Width, Caret.Height, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    PatBlt(dc, Caret.Pos.X, Caret.Pos.Y, Caret.Width, Caret.Height, DSTINVERT);
  }
  ReleaseDC(Caret.Wnd, dc);
  Caret.Drawn = !Caret.Drawn;
}

void TakeOff() {
  if (Caret.Drawn) Invert();
}

void Blink(HWND, UINT, WPARAM, DWORD) {
  if (!HaveCaret() || Caret.Hidden > 0 || Caret.PaintOff) return;
  Invert();
}

// Shown at once, then blinking from now on.
void Restart() {
  if (Caret.Hidden > 0) return;
  if (!Caret.Drawn) Invert();
  SetTimer(Caret.Wnd, CaretTimerId, BlinkTime.load(), Blink);
}

}  // namespace

BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height) {
  if (!IsWindow(Wnd) || GetWindowThreadProcessId(Wnd, nullptr) != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyCaret();
  Caret.Wnd = Wnd;
  Caret.Bitmap = Bitmap;
  if (Bitmap && Bitmap != HBITMAP(1)) {
    BITMAP info{};
    GetObject(Bitmap, sizeof(info), &info);
    Width = info.bmWidth;
    Height = info.bmHeight;
  }
  Caret.Width = Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER);
  Caret.Height = Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!HaveCaret()) return FALSE;
  TakeOff();
  KillTimer(Caret.Wnd, CaretTimerId);
  Caret = TCaret{};
  return TRUE;
}

BOOL ShowCaret(HWND Wnd) {
  if (!HaveCaret() || (Wnd && Wnd != Caret.Wnd) || Caret.Hidden == 0) return FALSE;
  if (--Caret.Hidden == 0 && !Caret.PaintOff) Restart();
  return TRUE;
}

BOOL HideCaret(HWND Wnd) {
  if (!HaveCaret() || (Wnd && Wnd != Caret.Wnd)) return FALSE;
  if (Caret.Hidden++ == 0) {
    TakeOff();
    KillTimer(Caret.Wnd, CaretTimerId);
  }
  return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
  if (!HaveCaret()) return FALSE;
  if (Caret.Pos.X == X && Caret.Pos.Y == Y) return TRUE;
  TakeOff();
  Caret.Pos = POINT{X, Y};
  if (!Caret.PaintOff) Restart();
  return TRUE;
}

BOOL GetCaretPos(POINT* Point) {
  if (!Point || !HaveCaret()) return FALSE;
  *Point = Caret.Pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return BlinkTime.load(); }

BOOL SetCaretBlinkTime(UINT Milliseconds) {
  if (Milliseconds == 0) return FALSE;
  BlinkTime.store(Milliseconds);
  return TRUE;
}

namespace vyx_user {

void CaretBeginPaint(HWND Wnd) {
  if (!HaveCaret() || Caret.Wnd != Wnd || Caret.PaintOff) return;
  TakeOff();
  Caret.PaintOff = true;
}

void CaretEndPaint(HWND Wnd) {
  if (!HaveCaret() || Caret.Wnd != Wnd || !Caret.PaintOff) return;
  Caret.PaintOff = false;
  if (Caret.Hidden == 0) Invert();
}

}  // namespace vyx_user
