// Focus, activation, capture, the keyboard state and the cursor, injected input, monitors, system
// metrics and window scroll bars.
#include <algorithm>

#include "WinUserUIInternal.h"

using namespace vyx_user;

namespace {

// Focus and activation belong to the calling thread, so they need no lock. Either can still hold
// the handle of a destroyed window; read them through GetFocus and GetActiveWindow, which clear
// such a handle first.
thread_local HWND tFocus = 0;
thread_local HWND tActive = 0;

// Puts in the default monitor whenever the list is empty, so callers may use m[0] unchecked. The
// reference is good only while VyxWaitLock is held.
std::vector<TVyxMonitorSpec>& MonitorsLocked() {
  auto& m = UI().Monitors;
  if (m.empty()) m.push_back({TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 738)});
  return m;
}

// The index is shifted by one so that a null handle can mean no monitor; GetMonitorInfo shifts it
// back.
HMONITOR MonitorHandle(size_t Index) { return reinterpret_cast<HMONITOR>(Index + 1); }

// Squared distance from P to the nearest pixel of R, 0 inside. Right and Bottom are exclusive,
// hence the + 1: for R (0, 0, 1024, 768), the point (1026, 770) gives 3 * 3 + 3 * 3 = 18.
int DistanceTo(const TRect& R, TPoint P) {
  int dx = P.X < R.Left ? R.Left - P.X : (P.X >= R.Right ? P.X - R.Right + 1 : 0);
  int dy = P.Y < R.Top ? R.Top - P.Y : (P.Y >= R.Bottom ? P.Y - R.Bottom + 1 : 0);
  return dx * dx + dy * dy;
}

// The monitor sharing the largest area with R wins, and Flags matters only when R touches none.
HMONITOR MonitorFromRectLocked(const TRect& R, DWORD Flags) {
  auto& m = MonitorsLocked();
  size_t best = 0;
  Int64 bestArea = -1;
  for (size_t i = 0; i < m.size(); ++i) {
    TRect x;
    if (!IntersectRect(x, m[i].Bounds, R)) continue;
    Int64 area = Int64(x.Width()) * x.Height();
    // Strictly greater, so the earlier monitor keeps a tie.
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  if (bestArea >= 0) return MonitorHandle(best);
  if (Flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (Flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
  // Nearness is measured from the centre of R, not from its edges.
  TPoint c = CenterPoint(R);
  int bestDist = -1;
  for (size_t i = 0; i < m.size(); ++i) {
    int d = DistanceTo(m[i].Bounds, c);
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return MonitorHandle(best);
}

WPARAM MouseKeysLocked() {
  const BYTE* k = UI().Keys;
  WPARAM w = 0;
  if (k[VK_LBUTTON] & 0x80) w |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) w |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) w |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) w |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) w |= MK_CONTROL;
  return w;
}

// Bit 7 is the down state and bit 0 the toggle, which flips only when the key goes from up to
// down, so a repeated press leaves it alone. From 0x00: down 0x81, up 0x01, down 0x80, up 0x00.
void SetKeyLocked(int VK, bool Down) {
  BYTE& k = UI().Keys[VK & 0xFF];
  if (Down && !(k & 0x80)) k ^= 1;  // toggled on each press, as the lock keys are
  k = Down ? BYTE(k | 0x80) : BYTE(k & ~0x80);
}

// Gives nullptr for an unknown window or bar, SB_BOTH included. The first access creates the
// window's pair of states with their defaults (range 0 to 100, hidden). SB_CTL uses the same slot
// as SB_HORZ.
TScrollBarState* ScrollStateLocked(HWND Wnd, int Bar) {
  if (!FindLocked(Wnd) || (Bar != SB_HORZ && Bar != SB_VERT && Bar != SB_CTL)) return nullptr;
  return &UI().Scroll[Wnd][Bar == SB_VERT ? 1 : 0];
}

// The order matters: Page is limited by the range and Pos by both, and std::clamp needs its lower
// bound not to exceed the upper one, so Max is raised to Min first.
void ClampScroll(TScrollBarState& S) {
  if (S.Max < S.Min) S.Max = S.Min;
  int range = S.Max - S.Min + 1;
  S.Page = std::clamp(S.Page, 0, range);
  // The last position at which a page still fits: range 0 to 100 with page 10 gives 100 - 9 = 91.
  // Pages 0 and 1 both allow the full 100.
  int maxPos = S.Max - std::max(S.Page - 1, 0);
  S.Pos = std::clamp(S.Pos, S.Min, std::max(S.Min, maxPos));
}

}  // namespace

// The bounding box of the monitors, so gaps between them count as inside, and Left or Top is
// negative when a monitor lies left of or above the origin.
TRect VyxVirtualScreenLocked() {
  auto& m = MonitorsLocked();
  TRect r = m[0].Bounds;
  for (auto& s : m) UnionRect(r, r, s.Bounds);
  return r;
}

// ---- Focus and activation ----

HWND GetFocus() {
  if (tFocus && !IsWindow(tFocus)) tFocus = 0;
  return tFocus;
}

HWND SetFocus(HWND Wnd) {
  if (Wnd && !IsWindow(Wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (Wnd) {  // activating the window's root may already move the focus
    HWND root = GetAncestor(Wnd, GA_ROOT);
    if (root != GetActiveWindow()) SetActiveWindow(root);
  }
  // Read only after the activation above, which may already have focused Wnd; the next test then
  // returns without sending the messages twice.
  HWND old = GetFocus();
  if (Wnd == old) return old;
  // Set before any message goes out, so that handlers asking GetFocus see the new window and a
  // nested SetFocus starts from it.
  tFocus = Wnd;
  if (old) SendMessage(old, WM_KILLFOCUS, WPARAM(Wnd), 0);
  // A WM_KILLFOCUS handler may have moved the focus elsewhere.
  if (Wnd && tFocus == Wnd) SendMessage(Wnd, WM_SETFOCUS, WPARAM(old), 0);
  return old;
}

HWND GetActiveWindow() {
  if (tActive && !IsWindow(tActive)) tActive = 0;
  return tActive;
}

namespace {

// The calling thread's top-level windows in z-order.
std::vector<HWND> OwnTopLevel() {
  // The handles are copied so that callers can send messages after the lock is released.
  // VyxWaitLock is a plain std::mutex: a handler taking it on this thread while it was held would
  // deadlock.
  std::vector<HWND> own;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  const DWORD me = GetCurrentThreadId();
  for (HWND h : Manager().TopLevel)
    if (TVyxWindow* w = FindLocked(h); w && w->ThreadId == me) own.push_back(h);
  return own;
}

void SendActivateApp(bool Active) {
  for (HWND h : OwnTopLevel()) SendMessage(h, WM_ACTIVATEAPP, Active ? TRUE : FALSE, 0);
}

}  // namespace

// Accepts a child window and activates its root. A handle that is no window returns 0 and changes
// nothing; otherwise the result is the previously active window.
HWND SetActiveWindow(HWND Wnd) {
  HWND old = GetActiveWindow();
  if (Wnd && !IsWindow(Wnd)) return 0;
  if (Wnd) Wnd = GetAncestor(Wnd, GA_ROOT);
  if (Wnd == old) return old;
  // Recorded before the messages, because the WM_ACTIVATE handling below may call SetFocus, which
  // would activate the root again if it were not yet the active window.
  tActive = Wnd;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // Unlike tActive, the foreground window is shared by the threads, hence the lock; the block
    // releases it before anything is sent.
    UI().Foreground = Wnd;
  }
  if (old) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(Wnd));
  }
  if (!Wnd) {  // the application loses the activation, and the focus with it
    SendActivateApp(false);
    if (HWND f = GetFocus()) {
      // Cleared first, so GetFocus already answers 0 inside the WM_KILLFOCUS handler.
      tFocus = 0;
      SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  // Sent only when the thread had no active window before; a switch between two of its windows is
  // no application change.
  if (!old) SendActivateApp(true);
  // Its default handling gives the window the focus (DefWindowProc's WM_ACTIVATE).
  SendMessage(Wnd, WM_NCACTIVATE, TRUE, 0);
  // The high word of WPARAM tells whether the window is minimized, and LPARAM names the window
  // losing the activation.
  SendMessage(Wnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(Wnd) ? 1 : 0), LPARAM(old));
  return old;
}

// Works on the calling thread's focus and activation, so it must run on the window's own thread.
// The focus is settled before the activation. For an active top-level window it is left alone at
// first, since SetActiveWindow at the end either activates another window or takes the focus away.
void vyx_user::VyxWindowGoing(HWND Wnd) {
  HWND f = GetFocus();
  if (f && (f == Wnd || IsChild(Wnd, f))) {
    HWND parent = GetAncestor(Wnd, GA_PARENT);
    if (TVyxWindow* w = VyxWindowFromHandle(Wnd); w && w->Parent)
      SetFocus(parent);
    else if (GetActiveWindow() != Wnd)
      SetFocus(0);
  }
  if (GetActiveWindow() != Wnd) return;
  HWND next = 0;
  // The list is in z-order, so the first match is the topmost one. Wnd is excluded explicitly
  // because it may still be visible at this point, and disabled windows are passed over.
  for (HWND h : OwnTopLevel())
    if (h != Wnd && IsWindowVisible(h) && IsWindowEnabled(h)) {
      next = h;
      break;
    }
  // With no candidate left, next is 0 and the thread is deactivated.
  SetActiveWindow(next);
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  HWND f = UI().Foreground;
  // A destroyed foreground window is reported as 0, while the stored handle stays until the next
  // change.
  return FindLocked(f) ? f : 0;
}

BOOL SetForegroundWindow(HWND Wnd) {
  if (!IsWindow(Wnd)) return FALSE;
  if (GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId()) {
    SetActiveWindow(Wnd);
  } else {
    // The active window of another thread is out of reach here, so only the shared foreground
    // record changes and no activation messages are sent.
    std::lock_guard<std::mutex> g(VyxWaitLock());
    UI().Foreground = Wnd;
  }
  return TRUE;
}

// ---- Capture ----

HWND GetCapture() {  // the calling thread's: another thread's capture is not its own
  std::lock_guard<std::mutex> g(VyxWaitLock());
  HWND c = UI().Capture;
  TVyxWindow* w = FindLocked(c);
  return w && w->ThreadId == GetCurrentThreadId() ? c : 0;
}

// Wnd 0 releases the capture. A handle that is no window leaves the capture as it was and still
// returns the current holder.
HWND SetCapture(HWND Wnd) {
  HWND old;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    old = FindLocked(UI().Capture) ? UI().Capture : 0;
    if (Wnd && !FindLocked(Wnd)) return old;
    UI().Capture = Wnd;
  }
  // Sent after the lock is released and with the new capture already stored, so the handler can
  // call the capture functions itself. Capturing the same window again sends nothing.
  if (old && old != Wnd) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(Wnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    old = FindLocked(UI().Capture) ? UI().Capture : 0;
    UI().Capture = 0;
  }
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ---- Cursor and keyboard ----

BOOL GetCursorPos(POINT* Point) {
  if (!Point) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  *Point = UI().Cursor;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TRect s = VyxVirtualScreenLocked();
  // Right and Bottom are exclusive, so the last pixel is one less: on the default screen (2000,
  // -5) becomes (1023, 0).
  UI().Cursor = TPoint{std::clamp(X, s.Left, s.Right - 1), std::clamp(Y, s.Top, s.Bottom - 1)};
  return TRUE;
}

HCURSOR SetCursor(HCURSOR Cursor) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  HCURSOR old = UI().CurrentCursor;
  UI().CurrentCursor = Cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return UI().CurrentCursor;
}

HCURSOR LoadCursor(HINSTANCE, const char* Name) {
  uintptr_t id = reinterpret_cast<uintptr_t>(Name);
  // The handle is the id itself, which is why repeated loads give equal handles. Names outside the
  // range, ordinary string pointers and nullptr among them, give 0.
  if (id >= 32512 && id <= 32651) return HCURSOR(id);
  return 0;
}

SHORT GetKeyState(int VirtKey) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  BYTE k = UI().Keys[VirtKey & 0xFF];
  // A pressed key makes the result negative, so callers can test for < 0. A stored 0x81 comes out
  // as 0x8001, down and toggled.
  return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int VirtKey) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // Reports only the down state, without the toggle bit of GetKeyState.
  return (UI().Keys[VirtKey & 0xFF] & 0x80) ? SHORT(0x8000) : SHORT(0);
}

BOOL GetKeyboardState(BYTE* KeyState) {
  if (!KeyState) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  std::copy(UI().Keys, UI().Keys + 256, KeyState);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* KeyState) {
  if (!KeyState) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  std::copy(KeyState, KeyState + 256, UI().Keys);
  return TRUE;
}

// ---- Injected input ----

HWND VyxInjectMouse(UINT Msg, int ScreenX, int ScreenY) {
  // The stored pointer is clamped to the screen, while the hit test and the message use the
  // coordinates as given.
  SetCursorPos(ScreenX, ScreenY);
  TPoint pt{ScreenX, ScreenY};
  // A capturing window of this thread gets the message wherever the pointer is, without the test
  // for a disabled root.
  HWND target = GetCapture();
  if (!target) {
    target = WindowFromPoint(pt);
    // Returns before the button state is touched, so a click that reaches no window leaves no
    // button held down.
    if (!target || !IsWindowEnabled(GetAncestor(target, GA_ROOT))) return 0;  // a modal loop holds input
  }
  WPARAM keys;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    switch (Msg) {
      case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKeyLocked(VK_LBUTTON, true); break;
      case WM_LBUTTONUP: SetKeyLocked(VK_LBUTTON, false); break;
      case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKeyLocked(VK_RBUTTON, true); break;
      case WM_RBUTTONUP: SetKeyLocked(VK_RBUTTON, false); break;
      case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetKeyLocked(VK_MBUTTON, true); break;
      case WM_MBUTTONUP: SetKeyLocked(VK_MBUTTON, false); break;
    }
    // Taken after the update, so a press includes its own button and a release does not: with
    // Shift held, WM_LBUTTONDOWN carries 0x0005 and WM_LBUTTONUP 0x0004.
    keys = MouseKeysLocked();
  }
  // Wheel messages carry screen coordinates, as in Win32; the others carry client coordinates.
  if (Msg == WM_MOUSEWHEEL) {
    PostMessage(target, Msg, keys, MAKELPARAM(Word(ScreenX), Word(ScreenY)));
  } else {
    TPoint c = pt;
    ScreenToClient(target, &c);
    // Under capture the point can lie left of or above the window; a negative coordinate then
    // travels as its low 16 bits, -1 as 0xFFFF.
    PostMessage(target, Msg, keys, MAKELPARAM(Word(c.X), Word(c.Y)));
  }
  return target;
}

HWND VyxInjectKey(WORD VirtKey, bool Up) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  bool alt;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // The key state changes even when there is no target, unlike with the mouse.
    SetKeyLocked(VirtKey, !Up);
    if (VirtKey == VK_LSHIFT || VirtKey == VK_RSHIFT) SetKeyLocked(VK_SHIFT, !Up);
    if (VirtKey == VK_LCONTROL || VirtKey == VK_RCONTROL) SetKeyLocked(VK_CONTROL, !Up);
    if (VirtKey == VK_LMENU || VirtKey == VK_RMENU) SetKeyLocked(VK_MENU, !Up);
    // Read after the update, so pressing Alt itself posts WM_SYSKEYDOWN, while releasing it posts
    // WM_KEYUP.
    alt = (UI().Keys[VK_MENU] & 0x80) != 0;
  }
  if (!target) return 0;
  UINT msg = alt ? (Up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (Up ? WM_KEYUP : WM_KEYDOWN);
  // Repeat count 1, bit 29 while Alt is down, bits 30 and 31 for a release. A plain release gives
  // 0xC0000001, a press with Alt 0x20000001.
  LPARAM data = 1 | (alt ? (1 << 29) : 0) | (Up ? LPARAM(0xC0000000u) : 0);
  PostMessage(target, msg, VirtKey, data);
  return target;
}

// Both messages are only posted; the window handles them when its thread next retrieves messages.
// The result is the target of the press.
HWND VyxInjectKeyPress(WORD VirtKey) {
  HWND h = VyxInjectKey(VirtKey, false);
  VyxInjectKey(VirtKey, true);
  return h;
}

// ---- Monitors ----

void VyxSetMonitors(const std::vector<TVyxMonitorSpec>& Monitors) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // An empty list brings back the default monitor on the next use. Handles are positions in this
  // list, so one obtained earlier names whatever monitor now stands there.
  UI().Monitors = Monitors;
}

std::vector<TVyxMonitorSpec> VyxGetMonitors() {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return MonitorsLocked();
}

HMONITOR MonitorFromPoint(POINT Point, DWORD Flags) {
  // A rectangle of one pixel, since an empty one would intersect no monitor.
  TRect r(Point.X, Point.Y, Point.X + 1, Point.Y + 1);
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return MonitorFromRectLocked(r, Flags);
}

HMONITOR MonitorFromRect(const RECT* Rect, DWORD Flags) {
  if (!Rect) return nullptr;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return MonitorFromRectLocked(*Rect, Flags);
}

HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags) {
  TRect r;
  // A handle that is no window gives the primary monitor, for MONITOR_DEFAULTTONEAREST too.
  if (!GetWindowRect(Wnd, &r)) return Flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  // A window without area is placed by its top-left pixel.
  if (IsRectEmpty(r)) r = TRect(r.Left, r.Top, r.Left + 1, r.Top + 1);
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return MonitorFromRectLocked(r, Flags);
}

BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info) {
  if (!Info) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto& m = MonitorsLocked();
  size_t i = reinterpret_cast<uintptr_t>(Monitor);
  // Rejects the null handle, and handles beyond the current list after it was shortened.
  if (i == 0 || i > m.size()) return FALSE;
  Info->rcMonitor = m[i - 1].Bounds;
  Info->rcWork = m[i - 1].WorkArea;
  Info->dwFlags = i == 1 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* Clip, MONITORENUMPROC Proc, LPARAM Data) {
  if (!Proc) return FALSE;
  // Works on a copy, so Proc runs without the lock and may call the monitor functions or even
  // replace the list.
  std::vector<TVyxMonitorSpec> m = VyxGetMonitors();
  for (size_t i = 0; i < m.size(); ++i) {
    TRect r = m[i].Bounds;
    if (Clip && !IntersectRect(r, r, *Clip)) continue;
    // Proc gets the part of the monitor inside Clip, not its full bounds, and a null DC. Its FALSE
    // ends the enumeration, which still returns TRUE.
    if (!Proc(MonitorHandle(i), nullptr, &r, Data)) break;
  }
  return TRUE;
}

// ---- Metrics ----

int GetSystemMetrics(int Index) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto& m = MonitorsLocked();
  TRect v = VyxVirtualScreenLocked();
  switch (Index) {
    case SM_CXSCREEN: return m[0].Bounds.Width();
    case SM_CYSCREEN: return m[0].Bounds.Height();
    case SM_CXFULLSCREEN: return m[0].WorkArea.Width();
    // On the default monitor 738 - 19 = 719, the 19 being the height returned for SM_CYCAPTION.
    case SM_CYFULLSCREEN: return m[0].WorkArea.Height() - 19;
    case SM_CXMAXIMIZED: return m[0].WorkArea.Width() + 8;
    case SM_CYMAXIMIZED: return m[0].WorkArea.Height() + 8;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 16;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_XVIRTUALSCREEN: return v.Left;
    case SM_YVIRTUALSCREEN: return v.Top;
    case SM_CXVIRTUALSCREEN: return v.Width();
    case SM_CYVIRTUALSCREEN: return v.Height();
    case SM_CMONITORS: return int(m.size());
  }
  // An index not listed above gives 0.
  return 0;
}

UINT GetDoubleClickTime() { return 500; }

// The caller's Value must point to the type the action writes: a RECT for the work area, an int
// for the keyboard values, a UINT for the wheel lines.
BOOL SystemParametersInfo(UINT Action, UINT, void* Value, UINT) {
  if (!Value) return FALSE;
  switch (Action) {
    case SPI_GETWORKAREA: {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      *static_cast<RECT*>(Value) = MonitorsLocked()[0].WorkArea;
      return TRUE;
    }
    case SPI_GETKEYBOARDDELAY: *static_cast<int*>(Value) = 1; return TRUE;
    case SPI_GETKEYBOARDSPEED: *static_cast<int*>(Value) = 31; return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(Value) = 3; return TRUE;
  }
  return FALSE;
}

// ---- Window scroll bars ----

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL) {
  if (!Info) return 0;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TScrollBarState* s = ScrollStateLocked(Wnd, Bar);
  if (!s) return 0;
  if (Info->fMask & SIF_RANGE) {
    s->Min = Info->nMin;
    s->Max = Info->nMax;
    // Setting a range also decides visibility: the bar shows only when there is something to
    // scroll, overriding an earlier ShowScrollBar.
    if (Bar != SB_CTL) s->Visible = Info->nMax > Info->nMin;
  }
  if (Info->fMask & SIF_PAGE) s->Page = int(Info->nPage);
  if (Info->fMask & SIF_POS) s->Pos = Info->nPos;
  // Done once after the masked fields are stored, so they are checked against each other's new
  // values. A smaller range or larger page can therefore move Pos even without SIF_POS.
  ClampScroll(*s);
  s->TrackPos = s->Pos;
  return s->Pos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
  if (!Info) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TScrollBarState* s = ScrollStateLocked(Wnd, Bar);
  if (!s) return FALSE;
  // Only the fields named in fMask are written; the others keep what the caller had in them.
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = s->Min;
    Info->nMax = s->Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = UINT(s->Page);
  if (Info->fMask & SIF_POS) Info->nPos = s->Pos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = s->TrackPos;
  return TRUE;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
  // Read before the change, because SetScrollInfo returns the new position and this function the
  // old one.
  int old = GetScrollPos(Wnd, Bar);
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = Pos;
  SetScrollInfo(Wnd, Bar, &si, Redraw);
  return old;
}

int GetScrollPos(HWND Wnd, int Bar) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  // A failed lookup also gives 0, so the result alone cannot tell it from position 0.
  return GetScrollInfo(Wnd, Bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = Min;
  si.nMax = Max;
  SetScrollInfo(Wnd, Bar, &si, Redraw);
  return IsWindow(Wnd);
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(Wnd, Bar, &si)) return FALSE;
  if (Min) *Min = si.nMin;
  if (Max) *Max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // SB_BOTH is handled here because ScrollStateLocked knows single bars only.
  if (Bar == SB_BOTH) {
    for (int b : {SB_HORZ, SB_VERT})
      if (TScrollBarState* s = ScrollStateLocked(Wnd, b)) s->Visible = Show != FALSE;
    return FindLocked(Wnd) ? TRUE : FALSE;
  }
  TScrollBarState* s = ScrollStateLocked(Wnd, Bar);
  if (!s) return FALSE;
  s->Visible = Show != FALSE;
  return TRUE;
}
