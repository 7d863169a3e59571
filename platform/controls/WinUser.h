// WinUser: windows (handles, classes, window procedures, parents, z-order, bounds, flags), one message
// queue a thread, sent and posted messages, timers, and AllocateHWnd.
//
// Sent messages follow Win32: to a window of the calling thread SendMessage calls its procedure; to a
// window of another thread it blocks the sender until that thread serves it. A thread serves the
// messages sent to it inside its own waits (GetMessage, PeekMessage, MsgWaitForMultipleObjects
// without QS_SENDMESSAGE, TThread.WaitFor, Synchronize and SendMessage of its own), so two threads
// that send to each other do not deadlock; WaitMessage and MsgWaitForMultipleObjects with
// QS_SENDMESSAGE return for a sent message and leave it to PeekMessage, as Win32 does. A message sent to a destroyed window, or to a window whose
// thread has ended, returns 0 at once.
//
// Timers run on the run-time's clock (Windows.h), so a test's virtual clock drives WM_TIMER.
#pragma once

#include <memory>
#include <vector>

#include "Messages.h"
#include "System.h"
#include "Types.h"
#include "Windows.h"

using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using ATOM = Word;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TFNWndProc = WNDPROC;
using TIMERPROC = void (*)(HWND, UINT, WPARAM, DWORD);

struct tagMSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
using MSG = tagMSG;
using TMsg = tagMSG;
using PMsg = tagMSG*;

struct tagWNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};
using WNDCLASS = tagWNDCLASSA;
using TWndClass = tagWNDCLASSA;

struct tagCREATESTRUCTA {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = 0;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  LONG style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using CREATESTRUCT = tagCREATESTRUCTA;
using TCreateStruct = tagCREATESTRUCTA;

struct tagWINDOWPOS {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
using WINDOWPOS = tagWINDOWPOS;
using TWindowPos = tagWINDOWPOS;

struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  tagWINDOWPOS* lppos = nullptr;
};
using NCCALCSIZE_PARAMS = tagNCCALCSIZE_PARAMS;
using TNCCalcSizeParams = tagNCCALCSIZE_PARAMS;

struct tagSTYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};
using STYLESTRUCT = tagSTYLESTRUCT;
using TStyleStruct = tagSTYLESTRUCT;

struct tagMINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};
using MINMAXINFO = tagMINMAXINFO;
using TMinMaxInfo = tagMINMAXINFO;

struct tagNMHDR {
  HWND hwndFrom = 0;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using NMHDR = tagNMHDR;
using TNMHdr = tagNMHDR;

// Styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr int CW_USEDEFAULT = int(0x80000000);
constexpr HWND HWND_MESSAGE = HWND(-3);

// GetWindowLong indexes.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWLP_ID = GWL_ID;
constexpr int GWLP_USERDATA = GWL_USERDATA;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = HWND(-1);
constexpr HWND HWND_NOTOPMOST = HWND(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// WM_SIZE types.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// GetQueueStatus and MsgWaitForMultipleObjects masks.
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// SendMessageTimeout.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_INVALID_MESSAGE = 1002;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// ---- The window record ----

// One window of the window table. The layers above keep their own state in Control (the control
// that owns the window) and may add fields here; everything is read and written on the window's
// thread, except what the functions below guard.
struct TVyxWindow {
  HWND Handle = 0;
  String ClassName;
  HINSTANCE Instance = 0;
  WNDPROC WndProc = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent = 0;  // 0 for a top-level window
  HWND Owner = 0;
  LONG_PTR Id = 0;
  LONG_PTR UserData = 0;
  TRect Bounds;  // in the parent's client coordinates (the screen for a top-level window)
  String Text;
  DWORD ThreadId = 0;
  bool Destroying = false;
  bool NeedsSize = false;      // an overlapped window gets WM_SIZE and WM_MOVE when first shown
  std::vector<HWND> Children;  // z-order, topmost first
  void* Control = nullptr;     // opaque: the control that owns the window
  TWndMethod UtilMethod;       // AllocateHWnd's handler
};

// The record of a live window, nullptr for any other handle. Valid until the window is destroyed.
TVyxWindow* VyxWindowFromHandle(HWND Wnd);

// ---- Window classes ----
ATOM RegisterClass(const WNDCLASS* WndClass);  // fails with ERROR_CLASS_ALREADY_EXISTS
BOOL UnregisterClass(const char* ClassName, HINSTANCE Instance);  // ERROR_CLASS_HAS_WINDOWS while in use
BOOL GetClassInfo(HINSTANCE Instance, const char* ClassName, WNDCLASS* WndClass);
int GetClassName(HWND Wnd, char* ClassName, int MaxCount);

// ---- Windows ----
// Sends WM_GETMINMAXINFO (overlapped and sizable top-level windows), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE, then WM_PARENTNOTIFY to a child's parent; WS_VISIBLE shows the
// window at the end (ShowWindow). Refusing WM_NCCREATE (FALSE) or WM_CREATE (-1) destroys the window
// and returns 0. A new child goes to the bottom of its siblings, a new top-level window to the top;
// top-level windows get WS_CLIPSIBLINGS, overlapped ones WS_CAPTION too and their WM_SIZE and
// WM_MOVE only when first shown.
HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param);
HWND CreateWindow(const char* ClassName, const char* WindowName, DWORD Style, int X, int Y, int Width,
                  int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param);
// Only the window's own thread may destroy it. A child first tells its parent (WM_PARENTNOTIFY);
// a visible window is hidden, which moves the focus and the activation away from it; then every
// window of the tree gets WM_DESTROY (parents first) before any gets WM_NCDESTROY (children first).
// Drops the windows' posted messages and timers, and ends pending sends to them with 0.
BOOL DestroyWindow(HWND Wnd);
BOOL IsWindow(HWND Wnd);
BOOL IsChild(HWND Parent, HWND Wnd);
// A child's parent, a popup's owner; 0 for an overlapped window (GetWindow(GW_OWNER) gives its owner).
HWND GetParent(HWND Wnd);
// Moves the window to NewParent's children (0: the top level), hiding and showing it again when it
// is visible; its styles stay as they are.
HWND SetParent(HWND Child, HWND NewParent);
HWND GetWindow(HWND Wnd, UINT Cmd);
HWND GetTopWindow(HWND Wnd);  // 0: the topmost top-level window
DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId);
LONG_PTR GetWindowLong(HWND Wnd, int Index);
// Returns the previous value; GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING and WM_STYLECHANGED.
LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR NewLong);
inline LONG_PTR GetWindowLongPtr(HWND Wnd, int Index) { return GetWindowLong(Wnd, Index); }
inline LONG_PTR SetWindowLongPtr(HWND Wnd, int Index, LONG_PTR V) { return SetWindowLong(Wnd, Index, V); }
LRESULT CallWindowProc(WNDPROC PrevWndFunc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// WM_NCCREATE: TRUE; WM_CLOSE: DestroyWindow; WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH: the text;
// WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE; WM_ACTIVATE: the focus to the window unless it is inside;
// WM_PAINT: validates; everything else 0.
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
BOOL SetWindowText(HWND Wnd, const char* Text);
int GetWindowText(HWND Wnd, char* Text, int MaxCount);
int GetWindowTextLength(HWND Wnd);
// Returns whether it was visible. Sends WM_SHOWWINDOW, then places the window with SWP_SHOWWINDOW or
// SWP_HIDEWINDOW (a child of a hidden parent only changes its style). Showing a top-level window
// activates it (not SW_SHOWNA, SW_SHOWNOACTIVATE); hiding the active one activates the next visible
// top-level window of the thread, hiding the focused window gives the focus to its parent.
BOOL ShowWindow(HWND Wnd, int CmdShow);
BOOL IsWindowVisible(HWND Wnd);          // the window and all its parents
// Returns whether it was disabled. Disabling sends WM_CANCELMODE and takes the focus from the window
// (to no window, as Win32 does) before WM_ENABLE.
BOOL EnableWindow(HWND Wnd, BOOL Enable);
BOOL IsWindowEnabled(HWND Wnd);
// WM_WINDOWPOSCHANGING carries the requested values (0 where SWP_NOMOVE, SWP_NOSIZE); a new size
// sends WM_NCCALCSIZE; WM_WINDOWPOSCHANGED carries the result and is not sent when nothing changed.
// A child placed without SWP_NOACTIVATE gets WM_CHILDACTIVATE; a shown top-level window is activated
// and raised.
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint);
BOOL GetWindowRect(HWND Wnd, RECT* Rect);  // screen coordinates
BOOL GetClientRect(HWND Wnd, RECT* Rect);

// ---- Messages ----
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Returns 0 with ERROR_TIMEOUT when the receiving thread did not serve the message in time; the
// message is then withdrawn if it has not started.
LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT Flags, UINT Timeout,
                           ULONG_PTR* Result);
// Wnd 0 posts to the calling thread.
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);
// Wnd 0: every window of the thread and thread messages; (HWND)-1: thread messages only. A range
// 0..0 takes every message. Serves the messages sent to the thread first, then gives posted
// messages, a pending WM_QUIT (whatever the message range), WM_PAINT (left in place until the window
// is validated), and due timers.
BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg);
// FALSE on WM_QUIT.
BOOL GetMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax);
// Waits for input that came since the thread last looked at its queue (PeekMessage, GetMessage,
// GetQueueStatus): a message PeekMessage(PM_NOREMOVE) has seen does not end the wait. A message sent
// from another thread ends it unserved; the caller's PeekMessage or GetMessage serves it.
BOOL WaitMessage();
// WAIT_OBJECT_0 + Count when input of WakeMask comes that is new since the thread last looked at
// its queue. With QS_SENDMESSAGE in the mask a message sent from another thread ends the wait
// unserved (the caller's PeekMessage serves it); without, the wait serves sent messages itself.
DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask);
// Posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) behind the queued messages for a key that types a
// character under the keyboard state, on the US layout: Shift and Caps Lock for letters, Shift for
// digits and punctuation, Ctrl+letter as a control character (Ctrl+A is 1), the numpad. TRUE for
// every key message, also when it types nothing.
BOOL TranslateMessage(const MSG* Msg);
LRESULT DispatchMessage(const MSG* Msg);
// High word: the kinds of messages waiting; low word: the kinds that came since the thread last
// looked at its queue or asked for them here (asking clears them).
DWORD GetQueueStatus(UINT Flags);
// A number in 0xC000..0xFFFF, the same for the same name in any letter case; 0 for an empty name.
UINT RegisterWindowMessage(const char* Name);
BOOL InSendMessage();
// Inside a message sent from another thread: answers the sender now with Result, so it runs on
// while the procedure goes on (what the procedure returns later is dropped). TRUE while serving
// such a message, FALSE otherwise.
BOOL ReplyMessage(LRESULT Result);

// ---- Timers ----
// Wnd 0 makes a thread timer with a new id; otherwise IDEvent, replacing the window's timer of that id.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerFunc);
BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent);
// When (VyxClock().NowNs() time) the calling thread's next timer is due; UINT64_MAX for none. A loop
// on a virtual clock that has nothing else to do can advance the clock to it.
UInt64 VyxNextTimerDueNs();

// ---- Utility windows ----
// A hidden window of the calling thread whose messages go to Method (unhandled: set Result or call
// DefWindowProc yourself).
HWND AllocateHWnd(const TWndMethod& Method);
void DeallocateHWnd(HWND Wnd);
