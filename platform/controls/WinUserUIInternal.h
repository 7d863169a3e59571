// The state behind WinUserUI, shared by its source files; guarded by VyxWaitLock like the window
// table.
#pragma once

#include <unordered_map>

#include "GdiInternal.h"
#include "WinUserInternal.h"
#include "WinUserUI.h"

namespace vyx_user {

struct TPaintState {
  TVyxRegion Update;  // client coordinates
  bool Erase = false;
  bool HasWndRgn = false;
  TVyxRegion WndRgn;  // window coordinates
};

struct TScrollBarState {
  int Min = 0, Max = 100, Page = 0, Pos = 0, TrackPos = 0;
  bool Visible = false;
};

struct TUIState {
  std::unordered_map<HWND, TPaintState> Paint;
  std::unordered_map<HWND, HBITMAP> Surfaces;  // of top-level windows
  size_t LastPruneSize = 0;
  std::unordered_map<HDC, HWND> DCs;           // window DCs handed out (0: the screen)
  HBITMAP Desktop = nullptr;
  std::unordered_map<HWND, TScrollBarState[2]> Scroll;
  TPoint Cursor{0, 0};
  HWND Capture = 0;
  HWND Foreground = 0;
  BYTE Keys[256] = {};
  HCURSOR CurrentCursor = 0;
  std::vector<TVyxMonitorSpec> Monitors;
};

TUIState& UI();
TVyxWindow* RootLocked(TVyxWindow* W);
TPoint OffsetInRootLocked(const TVyxWindow* W);
TPoint ScreenOriginOfLocked(const TVyxWindow* W);
bool ShowingLocked(const TVyxWindow* W);
void PruneLocked();

}  // namespace vyx_user

// The union of the monitors.
TRect VyxVirtualScreenLocked();

namespace vyx_user {
// BeginPaint takes the caret off a window it is about to paint, EndPaint puts it back. Called
// without VyxWaitLock held.
void CaretBeginPaint(HWND Wnd);
void CaretEndPaint(HWND Wnd);
}  // namespace vyx_user
