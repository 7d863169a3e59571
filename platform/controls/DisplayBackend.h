// DisplayBackend: where top-level windows are shown. The window manager keeps every window and its
// surface in memory (the headless display); a display backend mirrors the visible top-level windows
// somewhere else, an X11 display for one, and feeds the input it gets there back as messages.
//
// The window manager calls the VyxDisplay... hooks below; they turn the window table's changes into
// the backend's calls (Created before the first Shown, Moved only when the bounds changed, ...), so a
// backend sees each top-level window as a clean sequence. Child windows never reach a backend: they
// are pixels of their top-level window's surface.
//
// The backend is chosen once, at the first hook, from the environment (VYX_DISPLAY=x11; anything
// else, or no display reachable, keeps the headless one), or by a call to VyxSelectDisplay at any
// time. A new backend is told about the windows already showing.
#pragma once

#include <cstdint>
#include <memory>

#include "System.h"
#include "Types.h"
#include "WinUser.h"

// Pixels of a top-level window's surface: 32-bit B, G, R, X bytes, the top row first.
struct TVyxSurfacePixels {
  const uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;  // bytes from one row to the next
};

// Calls come on any thread, never with VyxWaitLock held; a backend guards its own state. Bounds are
// screen coordinates (a top-level window has no non-client area: the client area is the window).
class TVyxDisplayBackend {
 public:
  virtual ~TVyxDisplayBackend() = default;
  virtual String Name() const = 0;
  virtual void WindowCreated(HWND /*Wnd*/, const TRect& /*Bounds*/, DWORD /*Style*/, HWND /*Owner*/) {}
  virtual void WindowShown(HWND /*Wnd*/) {}
  virtual void WindowHidden(HWND /*Wnd*/) {}
  virtual void WindowMoved(HWND /*Wnd*/, const TRect& /*Bounds*/) {}
  virtual void WindowRetitled(HWND /*Wnd*/, const String& /*Title*/) {}  // in the code page
  virtual void WindowDestroyed(HWND /*Wnd*/) {}
  // Rect (window coordinates, inside the surface) has new pixels. Pixels are valid during the call only.
  virtual void SurfaceChanged(HWND /*Wnd*/, const TRect& /*Rect*/, const TVyxSurfacePixels& /*Pixels*/) {}
  // Returns once the display shows everything it was told so far.
  virtual void Flush() {}
};

// The backend in use (the headless one when none was chosen); valid until the backend is changed.
TVyxDisplayBackend& VyxDisplay();
// "headless" or "x11" (X11 opens $DISPLAY, or DisplayName when given). On failure the current
// backend stays and Error, when given, says why.
bool VyxSelectDisplay(const String& Name, const String& DisplayName = "", String* Error = nullptr);
// Installs Backend (taking ownership; nullptr: the headless one) and replays the showing windows
// to it. For backends of one's own, tests among them.
void VyxSetDisplayBackend(std::unique_ptr<TVyxDisplayBackend> Backend);

// ---- Hooks of the window manager ----
// After a window was created, shown, hidden, moved or resized (ShowWindow, SetWindowPos, ...).
void VyxDisplayWindowPlaced(HWND Wnd);
// After SetWindowText changed the window's text.
void VyxDisplayWindowRetitled(HWND Wnd, const char* Text);
// After the window left the window table.
void VyxDisplayWindowDestroyed(HWND Wnd);
// When a DC of Wnd (any window) is released, before it is deleted: what of the top-level surface the
// DC could reach (all of Wnd without a DC) may have changed.
void VyxDisplaySurfaceChanged(HWND Wnd, HDC DC = nullptr);

// Bit 25 of a key message's data (reserved in Win32): the backend posts the WM_CHAR messages of this
// key itself, so TranslateMessage must not make more.
constexpr LPARAM VYX_KEYDATA_CHARS_POSTED = LPARAM(1) << 25;

// ---- Backends ----
// Opens the X display (nullptr and Error when it cannot); see Display_x11.cpp.
std::unique_ptr<TVyxDisplayBackend> VyxCreateX11Display(const String& DisplayName, String& Error);
