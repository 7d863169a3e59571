// WinUserUI: what the window manager adds on top of WinUser for visible windows: window surfaces and
// painting, coordinates and hit tests, window regions, focus, activation, capture, the keyboard and
// the cursor, monitors and system metrics, and the input that tests inject.
//
// Headless backend: each top-level window owns a 32-bit surface of its size; a window DC draws on
// the surface of its top-level window at the window's offset, clipped to the window, its parents,
// the siblings above it (WS_CLIPSIBLINGS), its children (WS_CLIPCHILDREN) and its window region.
// Hidden windows draw nothing. Windows have no non-client area: the client rectangle is the window.
//
// Painting follows Win32: InvalidateRect collects an update region, BeginPaint sends WM_ERASEBKGND
// when asked, clips to the region and validates it. GetMessage and PeekMessage return WM_PAINT for
// a shown window of the thread that has an update region (parents first) when no posted message is
// due, before WM_TIMER; a hidden window waits until it is shown. UpdateWindow paints a window and
// then its children at once, and VyxPaintPending paints every invalid window of the thread.
#pragma once

#include <vector>

#include "Graphics.h"
#include "WinGDI.h"
#include "WinUser.h"

using SHORT = int16_t;

struct tagPAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE when WM_ERASEBKGND was not answered with non-zero
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
using PAINTSTRUCT = tagPAINTSTRUCT;
using TPaintStruct = tagPAINTSTRUCT;

// ---- Device contexts and painting ----
HDC GetDC(HWND Wnd);        // 0: the screen
HDC GetWindowDC(HWND Wnd);  // the same as GetDC: there is no non-client area
HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags);
int ReleaseDC(HWND Wnd, HDC DC);
HWND WindowFromDC(HDC DC);
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
BOOL InvalidateRect(HWND Wnd, const RECT* Rect, BOOL Erase);  // Rect nullptr: the whole client area
BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL ValidateRect(HWND Wnd, const RECT* Rect);
BOOL ValidateRgn(HWND Wnd, HRGN Rgn);
BOOL GetUpdateRect(HWND Wnd, RECT* Rect, BOOL Erase);  // FALSE when nothing is invalid
int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL UpdateWindow(HWND Wnd);
constexpr UINT RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004, RDW_VALIDATE = 0x0008,
               RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020, RDW_NOCHILDREN = 0x0040,
               RDW_ALLCHILDREN = 0x0080, RDW_UPDATENOW = 0x0100, RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400,
               RDW_NOFRAME = 0x0800;
BOOL RedrawWindow(HWND Wnd, const RECT* Update, HRGN Rgn, UINT Flags);
// Moves the pixels of the client area (or of Rect) by DX, DY and invalidates what was uncovered;
// with Rect nullptr the child windows move too.
BOOL ScrollWindow(HWND Wnd, int DX, int DY, const RECT* Rect, const RECT* ClipRect);
// Paints every window of the calling thread that has an update region, parents before children.
// Returns whether it painted any.
bool VyxPaintPending();
// A copy of what the window shows on its top-level surface (after painting what is pending).
// The caller owns the bitmap; nullptr for a handle that is no window.
TBitmap* VyxWindowSnapshot(HWND Wnd);

// ---- Window regions ----
// The window takes ownership of Rgn (window coordinates); 0 removes the region.
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
int GetWindowRgn(HWND Wnd, HRGN Rgn);  // copies into Rgn; ERROR when the window has none

// ---- Coordinates and hit tests ----
BOOL ClientToScreen(HWND Wnd, POINT* Point);
BOOL ScreenToClient(HWND Wnd, POINT* Point);
// From the client coordinates of From to those of To (0: the screen); the low word of the result is
// the horizontal offset, the high word the vertical one.
int MapWindowPoints(HWND From, HWND To, POINT* Points, UINT Count);
// The deepest visible window at a screen point; a disabled child gives its parent.
HWND WindowFromPoint(POINT Point);
constexpr UINT CWP_ALL = 0x0000, CWP_SKIPINVISIBLE = 0x0001, CWP_SKIPDISABLED = 0x0002,
               CWP_SKIPTRANSPARENT = 0x0004;
HWND ChildWindowFromPointEx(HWND Parent, POINT Point, UINT Flags);  // Point in Parent's client coordinates
HWND ChildWindowFromPoint(HWND Parent, POINT Point);
constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
HWND GetAncestor(HWND Wnd, UINT Flags);
HWND GetDesktopWindow();  // 0 stands for the desktop
BOOL BringWindowToTop(HWND Wnd);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);

// ---- Focus, activation, capture ----
HWND GetFocus();  // of the calling thread
HWND SetFocus(HWND Wnd);  // WM_KILLFOCUS to the old window, WM_SETFOCUS to the new; returns the old
HWND GetActiveWindow();
// WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the old window, WM_ACTIVATEAPP to the thread's
// top-level windows when the application gains or loses the activation, then WM_NCACTIVATE and
// WM_ACTIVATE (WA_ACTIVE) to the new one, whose default handling takes the focus. 0 deactivates
// and takes the focus away.
HWND SetActiveWindow(HWND Wnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND Wnd);
constexpr WORD WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
HWND GetCapture();  // the calling thread's capture: 0 while another thread's window holds it
HWND SetCapture(HWND Wnd);  // WM_CAPTURECHANGED to the window that loses it
BOOL ReleaseCapture();

// ---- Cursor and keyboard ----
BOOL GetCursorPos(POINT* Point);
BOOL SetCursorPos(int X, int Y);  // moves the pointer without generating messages
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
HCURSOR LoadCursor(HINSTANCE Instance, const char* Name);  // the IDC_ values give stable handles
inline const char* MAKEINTRESOURCE(uintptr_t Id) { return reinterpret_cast<const char*>(Id); }
inline const char* const IDC_ARROW = MAKEINTRESOURCE(32512);
inline const char* const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCE(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCE(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const char* const IDC_NO = MAKEINTRESOURCE(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCE(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCE(32651);

constexpr WORD VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08,
               VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
               VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
               VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
               VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B,
               VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_LWIN = 0x5B,
               VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
               VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70,
               VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
               VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90,
               VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
               VK_LMENU = 0xA4, VK_RMENU = 0xA5;
// Bit 15: down; bit 0: toggled (for the lock keys).
SHORT GetKeyState(int VirtKey);
SHORT GetAsyncKeyState(int VirtKey);
BOOL GetKeyboardState(BYTE* KeyState);  // 256 bytes
BOOL SetKeyboardState(const BYTE* KeyState);
constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                 MK_MBUTTON = 0x0010;
constexpr int HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2;

// ---- Input that tests inject (the headless backend's stand-in for a device) ----
// Moves the pointer to the screen point and posts Msg (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) to the
// capturing window or the window under the point, in its client coordinates, with the button and
// shift keys of the keyboard state; button messages update that state. Returns the target (0: none).
HWND VyxInjectMouse(UINT Msg, int ScreenX, int ScreenY);
// Posts WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN while Alt is down) to the focused window, or the active
// one, and updates the keyboard state. Returns the target.
HWND VyxInjectKey(WORD VirtKey, bool Up = false);
// Down and up.
HWND VyxInjectKeyPress(WORD VirtKey);

// ---- Monitors and metrics ----
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct tagMONITORINFO {
  DWORD cbSize = 40;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;
};
using MONITORINFO = tagMONITORINFO;
using TMonitorInfo = tagMONITORINFO;
HMONITOR MonitorFromPoint(POINT Point, DWORD Flags);
HMONITOR MonitorFromRect(const RECT* Rect, DWORD Flags);
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags);
BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info);
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);
BOOL EnumDisplayMonitors(HDC DC, const RECT* Clip, MONITORENUMPROC Proc, LPARAM Data);
// The headless screen: monitors in order, the first primary. Default: one 1024 x 768 monitor whose
// work area leaves 30 pixels for a task bar at the bottom.
struct TVyxMonitorSpec {
  TRect Bounds;
  TRect WorkArea;
};
void VyxSetMonitors(const std::vector<TVyxMonitorSpec>& Monitors);
std::vector<TVyxMonitorSpec> VyxGetMonitors();

enum : int {
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5,
  SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
  SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_MOUSEPRESENT = 19, SM_SWAPBUTTON = 23,
  SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33,
  SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXSMICON = 49,
  SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54,
  SM_CYMENUSIZE = 55, SM_CMOUSEBUTTONS = 43, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62, SM_CXDRAG = 68,
  SM_CYDRAG = 69, SM_MOUSEWHEELPRESENT = 75, SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77,
  SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80,
};
// The classic metrics (scroll bars 16, caption 18, small icons 16, ...) and the headless screen.
int GetSystemMetrics(int Index);
UINT GetDoubleClickTime();  // 500 ms
constexpr UINT SPI_GETWORKAREA = 0x0030, SPI_GETKEYBOARDDELAY = 0x0016, SPI_GETKEYBOARDSPEED = 0x000A,
               SPI_GETWHEELSCROLLLINES = 0x0068;
// SPI_GETWORKAREA (RECT of the primary monitor), the keyboard delay (1) and speed (31), wheel lines (3).
BOOL SystemParametersInfo(UINT Action, UINT Param, void* Value, UINT WinIni);

// ---- Window scroll bars ----
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
               SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
              SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
              SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
struct tagSCROLLINFO {
  UINT cbSize = 28;
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
using SCROLLINFO = tagSCROLLINFO;
using TScrollInfo = tagSCROLLINFO;
// Page is cut to the range and Pos to [Min, Max - Page + 1]; returns the new position.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw);
BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw);
int GetScrollPos(HWND Wnd, int Bar);
BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw);
BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max);
BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show);

// ---- Message boxes (answered by the dialog service, see Dialogs.h) ----
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
               MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
               MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
               MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
               MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDCLOSE = 8,
              IDHELP = 9;
int MessageBox(HWND Wnd, const char* Text, const char* Caption, UINT Type);
BOOL MessageBeep(UINT Type);  // counted by the dialog service; makes no sound

// ---- The caret ----
// One caret a thread, as in Win32: made hidden (ShowCaret once to show it), drawn by inverting the
// pixels of its rectangle on its window, blinking on the platform clock through a timer on that
// window, taken off while the window paints (BeginPaint ... EndPaint), gone with its window.
// Bitmap: 0 a solid caret, (HBITMAP)1 a gray one (drawn solid here), else a bitmap XOR-ed in.
BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height);  // 0 width or height: a border's
BOOL DestroyCaret();
BOOL ShowCaret(HWND Wnd);  // Wnd 0: the thread's caret; fails for a caret of another window
BOOL HideCaret(HWND Wnd);  // hides are counted: as many ShowCaret calls show it again
BOOL SetCaretPos(int X, int Y);  // client coordinates of the caret's window
BOOL GetCaretPos(POINT* Point);
UINT GetCaretBlinkTime();  // 530 ms
BOOL SetCaretBlinkTime(UINT Milliseconds);
