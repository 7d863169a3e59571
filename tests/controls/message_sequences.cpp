// Message sequences: each case drives the window functions and logs every message a window
// procedure receives (with its key parameters) and what the calls return. The same source builds as
// a Win32 program (mingw-w64), whose output under Windows or Wine is kept in sequences/*.log, and
// against the suite's headers, where the test compares each case's log with the kept one.
//
// Both logs go through one filter that drops the non-client, input-method and accessibility
// traffic the window manager does not model (kDropped below).
#ifdef _WIN32
#include <windows.h>
#else
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Messages.h"
#include "WinUser.h"
#include "WinUserUI.h"
#include "Windows.h"

// The suite's names carry no A suffix.
#define CALLBACK
using WNDCLASSA = WNDCLASS;
#define CreateEventA CreateEvent
#define CreateWindowExA CreateWindowEx
#define DispatchMessageA DispatchMessage
#define GetMessageA GetMessage
#define GetWindowLongA GetWindowLong
#define PeekMessageA PeekMessage
#define PostMessageA PostMessage
#define PostThreadMessageA PostThreadMessage
#define RegisterClassA RegisterClass
#define SendMessageA SendMessage
#define SetWindowLongA SetWindowLong
// Stands in for the Windows call; Register and Make both pass its 0 as the instance, so class and
// windows agree.
HINSTANCE GetModuleHandleA(const char*) { return 0; }
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Messages both logs leave out: non-client painting and hit tests, icons, input-method and
// accessibility queries, and Windows' private theming messages.
constexpr UINT kDropped[] = {
    0x0020,  // WM_SETCURSOR
    0x003D,  // WM_GETOBJECT
    0x007F,  // WM_GETICON
    0x0084,  // WM_NCHITTEST
    0x0085,  // WM_NCPAINT
    0x0088,  // WM_SYNCPAINT
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095,  // theming
    0x00A0,  // WM_NCMOUSEMOVE
    0x0281, 0x0282, 0x0283, 0x0284, 0x0285, 0x0286, 0x0288, 0x0290, 0x0291,  // WM_IME_*
    0x031F,  // WM_DWMNCRENDERINGCHANGED
    0x0030F, 0x0311,  // palette
};

bool Dropped(UINT Msg) {
  for (UINT d : kDropped)
    if (d == Msg) return true;
  return false;
}

// Gives null for a number outside the table, and MsgText then falls back to USER+n or hex.
const char* MessageName(UINT Msg) {
  switch (Msg) {
    case 0x0001: return "WM_CREATE";
    case 0x0002: return "WM_DESTROY";
    case 0x0003: return "WM_MOVE";
    case 0x0005: return "WM_SIZE";
    case 0x0006: return "WM_ACTIVATE";
    case 0x0007: return "WM_SETFOCUS";
    case 0x0008: return "WM_KILLFOCUS";
    case 0x000A: return "WM_ENABLE";
    case 0x000C: return "WM_SETTEXT";
    case 0x000D: return "WM_GETTEXT";
    case 0x000E: return "WM_GETTEXTLENGTH";
    case 0x000F: return "WM_PAINT";
    case 0x0010: return "WM_CLOSE";
    case 0x0012: return "WM_QUIT";
    case 0x0014: return "WM_ERASEBKGND";
    case 0x0018: return "WM_SHOWWINDOW";
    case 0x001C: return "WM_ACTIVATEAPP";
    case 0x001F: return "WM_CANCELMODE";
    case 0x0022: return "WM_CHILDACTIVATE";
    case 0x0024: return "WM_GETMINMAXINFO";
    case 0x0046: return "WM_WINDOWPOSCHANGING";
    case 0x0047: return "WM_WINDOWPOSCHANGED";
    case 0x007C: return "WM_STYLECHANGING";
    case 0x007D: return "WM_STYLECHANGED";
    case 0x0081: return "WM_NCCREATE";
    case 0x0082: return "WM_NCDESTROY";
    case 0x0083: return "WM_NCCALCSIZE";
    case 0x0086: return "WM_NCACTIVATE";
    case 0x0100: return "WM_KEYDOWN";
    case 0x0101: return "WM_KEYUP";
    case 0x0102: return "WM_CHAR";
    case 0x0103: return "WM_DEADCHAR";
    case 0x0104: return "WM_SYSKEYDOWN";
    case 0x0105: return "WM_SYSKEYUP";
    case 0x0106: return "WM_SYSCHAR";
    case 0x0113: return "WM_TIMER";
    case 0x0210: return "WM_PARENTNOTIFY";
    case 0x0215: return "WM_CAPTURECHANGED";
  }
  return nullptr;
}

// ---- The log ----

std::mutex gLogLock;
// Worker threads append through Line under gLogLock. RunCase clears and copies the log without the
// lock, so a case must join its workers before it returns.
std::string gLog;
// Not covered by the lock: workers log only text that needs no name lookup. An entry stays after
// its window is destroyed, so late messages still show the name, until Cleanup empties the map.
std::map<HWND, std::string> gNames;
// Counts the LogProc calls in progress. Each level indents by two spaces, so a message sent while
// another is handled appears nested under it.
int gDepth = 0;
// Message numbers of the case's own (WM_USER + n) messages are logged as USER+n.

std::string NameOf(HWND Wnd) {
  // A null handle prints as 0 and a window the case did not make as "?", which keeps raw handle
  // values, different on each run, out of the logs.
  if (!Wnd) return "0";
  auto it = gNames.find(Wnd);
  return it == gNames.end() ? "?" : it->second;
}

void Line(const std::string& S) {
  // Text and line end go in under one lock, so lines from two threads cannot mix.
  std::lock_guard<std::mutex> g(gLogLock);
  gLog += S;
  gLog += '\n';
}

// The attribute makes the compiler check the arguments against the format, as it does for printf.
std::string Fmt(const char* F, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* F, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, F);
  // Longer text is cut to 511 characters and the terminator.
  vsnprintf(buf, sizeof buf, F, ap);
  va_end(ap);
  return buf;
}

std::string MsgText(UINT Msg) {
  if (const char* n = MessageName(Msg)) return n;
  // 0x0401 prints as USER+1; numbers from 0x8000 up print in hex.
  if (Msg >= 0x0400 && Msg < 0x8000) return Fmt("USER+%u", Msg - 0x0400);
  return Fmt("0x%04X", Msg);
}

// Only the documented SWP_ bits: Windows adds private ones.
constexpr UINT kSwpPublic = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0200;

// Gives text with a leading space, or nothing for a message without logged parameters. For
// position and style messages L is read as a pointer, so the arguments must be those of a real
// message.
std::string Params(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  (void)Wnd;
  switch (Msg) {
    case 0x0003:  // WM_MOVE
      // The halves are signed 16-bit numbers: 0xFFFB has to print as -5, not 65531.
      return Fmt(" %d,%d", int(short(L & 0xFFFF)), int(short((L >> 16) & 0xFFFF)));
    case 0x0005:  // WM_SIZE
      return Fmt(" type=%u %dx%d", unsigned(W), int(L & 0xFFFF), int((L >> 16) & 0xFFFF));
    case 0x0006:  // WM_ACTIVATE
      // The low word is the activation state and the high word the minimized flag.
      return Fmt(" state=%u minimized=%u other=%s", unsigned(W & 0xFFFF), unsigned((W >> 16) & 0xFFFF),
                 NameOf(HWND(L)).c_str());
    case 0x0007:
    case 0x0008:  // focus
      return " other=" + NameOf(HWND(W));
    case 0x000A:  // WM_ENABLE
    case 0x0086:  // WM_NCACTIVATE
      return Fmt(" %u", unsigned(W));
    case 0x0018:  // WM_SHOWWINDOW
      return Fmt(" show=%u status=%d", unsigned(W), int(L));
    case 0x001C:  // WM_ACTIVATEAPP
      return Fmt(" active=%u", unsigned(W));
    case 0x0046:
    case 0x0047: {  // WM_WINDOWPOSCHANGING / CHANGED
      auto* p = reinterpret_cast<const WINDOWPOS*>(L);
      // Handle 1 is the "bottom" marker, not a window, and would print as "?" through NameOf. The
      // mask drops private flag bits, which would make the two logs differ.
      return Fmt(" %d,%d %dx%d after=%s flags=0x%04X", p->x, p->y, p->cx, p->cy,
                 p->hwndInsertAfter == HWND(1) ? "bottom" : NameOf(p->hwndInsertAfter).c_str(),
                 p->flags & kSwpPublic);
    }
    case 0x007C:
    case 0x007D: {  // WM_STYLECHANGING / CHANGED
      auto* s = reinterpret_cast<const STYLESTRUCT*>(L);
      return Fmt(" index=%d old=0x%08X new=0x%08X", int(W), unsigned(s->styleOld), unsigned(s->styleNew));
    }
    case 0x0083:  // WM_NCCALCSIZE
      return Fmt(" valid=%u", unsigned(W));
    case 0x0100:
    case 0x0101:
    case 0x0104:
    case 0x0105:  // keys
      return Fmt(" vk=0x%02X", unsigned(W));
    case 0x0102:
    case 0x0103:
    case 0x0106:  // characters
      return Fmt(" ch=%u", unsigned(W));
    case 0x0113:  // WM_TIMER
      return Fmt(" id=%u", unsigned(W));
    case 0x0210:  // WM_PARENTNOTIFY
      // The low word of W is itself a message number, so 1 prints as WM_CREATE.
      return Fmt(" event=%s child=%s", MsgText(UINT(W & 0xFFFF)).c_str(), NameOf(HWND(L)).c_str());
    case 0x0215:  // WM_CAPTURECHANGED
      return " new=" + NameOf(HWND(L));
  }
  if (Msg >= 0x0400 && Msg < 0x8000) return Fmt(" %u %d", unsigned(W), int(L));
  return "";
}

// Per window name, what a case's procedure does beyond logging.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)> gHook;

// Logs first and acts afterwards, so the line stands above those of the messages its handling
// sends. A hook that sets handled supplies the answer; otherwise WM_PAINT is painted plainly and
// the rest goes to DefWindowProc, whose result replaces the hook's. Dropped messages are not
// logged but are still handled, and they still add a level of indentation.
LRESULT CALLBACK LogProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (!Dropped(Msg)) {
    std::string name = NameOf(Wnd);
    // This message arrives inside CreateWindowEx, before Make has the handle to record. Without
    // taking the title here, the creation messages would be logged as "?".
    if (Msg == 0x0081 && name == "?") {  // WM_NCCREATE: the case named the window by its title
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(L);
      if (cs->lpszName && *cs->lpszName) gNames[Wnd] = name = cs->lpszName;
    }
    Line(std::string(size_t(gDepth) * 2, ' ') + name + " " + MsgText(Msg) + Params(Wnd, Msg, W, L));
  }
  ++gDepth;
  LRESULT r = 0;
  bool handled = false;
  if (gHook) r = gHook(Wnd, Msg, W, L, handled);
  if (!handled) {
    // BeginPaint validates the window; without it the queue would keep producing WM_PAINT.
    if (Msg == WM_PAINT) {  // a plain paint: begin and end
      PAINTSTRUCT ps;
      BeginPaint(Wnd, &ps);
      EndPaint(Wnd, &ps);
    } else {
      r = DefWindowProc(Wnd, Msg, W, L);
    }
  }
  --gDepth;
  return r;
}

const char* kClass = "VyxSeqWindow";

void Register() {
  // The class outlives the cases, and registering the same name twice in a process fails.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA cls{};
  cls.lpfnWndProc = &LogProc;
  cls.lpszClassName = kClass;
  cls.hInstance = GetModuleHandleA(nullptr);
  RegisterClassA(&cls);
}

// A window named Name in the logs (its title); a child when Parent is set and Style has WS_CHILD.
HWND Make(const char* Name, DWORD Style, HWND Parent = 0, int X = 10, int Y = 20, int CX = 200, int CY = 100,
          DWORD ExStyle = 0) {
  Register();
  // Written before the window exists, so that the creation messages follow it.
  Line(Fmt("-- create %s", Name));
  HWND h = CreateWindowExA(ExStyle, kClass, Name, Style, X, Y, CX, CY, Parent, 0, GetModuleHandleA(nullptr),
                           nullptr);
  gNames[h] = Name;
  return h;
}

void Note(const std::string& S) { Line("-- " + S); }

void Destroy(HWND Wnd) {
  std::string n = NameOf(Wnd);
  Note("destroy " + n);
  // The handle stays in gNames, so the destruction messages and later lines still show the name.
  BOOL r = DestroyWindow(Wnd);
  Line(Fmt("= %d", int(r)));
}

// Takes and dispatches what the queue gives, logging each message taken, until nothing is left.
void Drain(HWND Filter = 0, UINT Min = 0, UINT Max = 0, int Limit = 50) {
  MSG m;
  // Limit ends the loop when messages keep coming, as they do from a running timer.
  while (Limit-- > 0 && PeekMessageA(&m, Filter, Min, Max, PM_REMOVE)) {
    // Logged before dispatch, so the "got" line comes above what the window procedure logs for the
    // same message.
    if (!Dropped(m.message)) Line("got " + NameOf(m.hwnd) + " " + MsgText(m.message) + Params(m.hwnd, m.message, m.wParam, m.lParam));
    // WM_QUIT has no window to go to; whatever is still queued is left for a later Drain or for
    // Cleanup.
    if (m.message == WM_QUIT) break;
    // Turns a key press into a WM_CHAR in the queue, which a later turn of this loop takes.
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Takes what the queue gives and dispatches it, without logging what is taken.
void Pump() {
  MSG m;
  // Has no limit and does not stop at WM_QUIT, so it also clears a quit that a case left behind.
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

constexpr UINT kPopup = WS_POPUP;
constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
// Logged as USER+1, so WM_PROBE + 3 shows up as USER+4.
constexpr UINT WM_PROBE = 0x0400 + 1;

// The windows of a case that the next case must not see.
void Cleanup() {
  std::vector<HWND> all;
  // Destroying windows runs LogProc, which uses gNames, so the loop below walks a copy of the
  // handles.
  for (auto& [h, n] : gNames) all.push_back(h);
  // Dropped before any window is destroyed, because the hook may refer to locals of a case that
  // has already returned.
  gHook = nullptr;
  // Skips handles already destroyed, and windows with a parent or owner, which go when that one is
  // destroyed.
  for (HWND h : all)
    if (IsWindow(h) && !GetParent(h)) DestroyWindow(h);
  // Runs while the names are still known. What it logs belongs to the case, as RunCase reads the
  // log after Cleanup.
  Pump();
  gNames.clear();
  KillTimer(0, 0);
}

// ---- The cases ----

void CreateHidden() {
  HWND a = Make("top", kPopup);
  Line(Fmt("visible=%d", int(IsWindowVisible(a))));
  Destroy(a);
}

void CreateVisible() {
  HWND a = Make("top", kPopup | WS_VISIBLE);
  // Read before anything is pumped, so it shows what creating a visible window does by itself.
  Line(Fmt("active=%s focus=%s", NameOf(GetActiveWindow()).c_str(), NameOf(GetFocus()).c_str()));
  Pump();
  Destroy(a);
  Line(Fmt("active=%s", NameOf(GetActiveWindow()).c_str()));
}

void CreateChild() {
  HWND p = Make("parent", kPopup);
  Make("child", kChild, p, 5, 6, 50, 40);
  // Destroying the parent takes the child along, and the log shows the order of their messages.
  Destroy(p);
}

void DestroyTree() {
  HWND p = Make("parent", kPopup);
  HWND c1 = Make("c1", kChild, p, 0, 0, 20, 20);
  Make("c2", kChild, p, 30, 0, 20, 20);
  // A grandchild, so the log covers the order of destruction two levels down.
  Make("c1a", kChild, c1, 0, 0, 5, 5);
  Note("GW_CHILD " + NameOf(GetWindow(p, GW_CHILD)));
  Destroy(p);
}

void ZOrderOfNewChildren() {
  HWND p = Make("parent", kPopup);
  Make("first", kChild, p);
  Make("second", kChild, p);
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the line tells whether a
  // new child goes above or below the older one.
  HWND c = GetWindow(p, GW_CHILD);
  Note("top " + NameOf(c) + " next " + NameOf(GetWindow(c, GW_HWNDNEXT)));
  Destroy(p);
}

void ShowAndHide() {
  HWND a = Make("top", kPopup);
  Note("show");
  // ShowWindow returns whether the window was visible before: zero here, nonzero for the second
  // show and for the hide.
  Line(Fmt("= %d", int(ShowWindow(a, SW_SHOW))));
  Pump();
  Note("show again");
  Line(Fmt("= %d", int(ShowWindow(a, SW_SHOW))));
  Note("hide");
  Line(Fmt("= %d", int(ShowWindow(a, SW_HIDE))));
  Line(Fmt("active=%s", NameOf(GetActiveWindow()).c_str()));
  Destroy(a);
}

void ShowChild() {
  HWND p = Make("parent", kPopup);
  HWND c = Make("child", WS_CHILD, p);
  // The parent stays hidden, so the child changes its own visible style without appearing on
  // screen.
  Note("show child");
  Line(Fmt("= %d", int(ShowWindow(c, SW_SHOW))));
  Note("hide child");
  Line(Fmt("= %d", int(ShowWindow(c, SW_HIDE))));
  Destroy(p);
}

void SetWindowPosCases() {
  HWND p = Make("parent", kPopup);
  HWND c = Make("child", kChild, p, 0, 0, 50, 50);
  Note("move");
  // The zeros for size and insert-after are ignored because of SWP_NOSIZE and SWP_NOZORDER.
  SetWindowPos(c, 0, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Note("size");
  SetWindowPos(c, 0, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Note("nothing changes");
  // Repeats the position 5,6 and size 30x40 left by the two calls above, to log what is still sent
  // when nothing changes.
  SetWindowPos(c, 0, 5, 6, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  Note("move window");
  MoveWindow(c, 1, 2, 3, 4, TRUE);
  Destroy(p);
}

void PostedOrderAndFilters() {
  HWND a = Make("top", kPopup);
  for (UINT i = 1; i <= 3; ++i) PostMessageA(a, WM_PROBE + i, i, 0);
  // Has no window, so dispatching it reaches no procedure; only its "got" line can appear.
  PostThreadMessageA(GetCurrentThreadId(), WM_PROBE + 9, 9, 0);
  Note("filter USER+3");
  // Takes one message from behind the others, which must stay queued in their order.
  Drain(0, WM_PROBE + 3, WM_PROBE + 3);
  Note("thread messages only");
  // The handle -1 selects only messages posted to the thread without a window.
  Drain(HWND(-1));
  Note("all");
  Drain();
  Destroy(a);
}

void QuitWhateverTheFilter() {
  HWND a = Make("top", kPopup);
  PostMessageA(a, WM_PROBE, 1, 0);
  PostQuitMessage(3);
  MSG m;
  Note("filter USER+5");
  // The range matches neither the posted probe nor WM_QUIT, so a message here means the quit
  // passes the filter, with its exit code 3 in wParam.
  BOOL r = PeekMessageA(&m, 0, WM_PROBE + 5, WM_PROBE + 5, PM_REMOVE);
  // m is filled only when a message was found, so its fields are read only then.
  Line(Fmt("= %d %s %u", int(r), r ? MsgText(m.message).c_str() : "-", r ? unsigned(m.wParam) : 0u));
  Note("window filter");
  r = PeekMessageA(&m, a, 0, 0, PM_REMOVE);
  Line(Fmt("= %d %s", int(r), r ? MsgText(m.message).c_str() : "-"));
  Drain();
  Destroy(a);
}

void QueueStatus() {
  HWND a = Make("top", kPopup);
  Pump();
  // Reading the status resets the "new since the last call" bits, which drops those left from
  // creating the window.
  GetQueueStatus(QS_ALLINPUT);
  PostMessageA(a, WM_PROBE, 0, 0);
  // The high word tells what is queued now and the low word what is new since the last call. The
  // second reading should therefore lose its low bits and keep the high ones.
  Line(Fmt("status 0x%08X", unsigned(GetQueueStatus(QS_ALLINPUT))));
  Line(Fmt("status 0x%08X", unsigned(GetQueueStatus(QS_ALLINPUT))));
  MSG m;
  Line(Fmt("peek noremove %d", int(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE))));
  // The peek above has marked the probe as seen, so the wait should run out after 30 ms and give
  // 258, WAIT_TIMEOUT.
  Line(Fmt("wait %u", unsigned(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT))));
  PostMessageA(a, WM_PROBE, 1, 0);
  // A new post ends the wait; with no handles given, the result for input is 0.
  Line(Fmt("wait after post %u", unsigned(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT))));
  Drain();
  Line(Fmt("status 0x%08X", unsigned(GetQueueStatus(QS_ALLINPUT))));
  Destroy(a);
}

void PaintFromTheQueue() {
  HWND a = Make("top", kPopup);
  Note("hidden, invalidated");
  // A hidden window should give the Drain below no WM_PAINT.
  InvalidateRect(a, nullptr, TRUE);
  Drain();
  Note("shown");
  // SW_SHOWNA shows the window without activating it, which keeps activation messages out of this
  // log.
  ShowWindow(a, SW_SHOWNA);
  Drain();
  Note("invalidate, post, timer due");
  SetTimer(a, 7, 10, nullptr);
  // Longer than the 10 ms period, so the timer is due before the queue is read.
  Sleep(30);
  InvalidateRect(a, nullptr, FALSE);
  PostMessageA(a, WM_PROBE, 1, 0);
  // The shift keeps the high word, the kinds of message waiting now.
  Line(Fmt("status 0x%08X", unsigned(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_TIMER) >> 16)));
  // Posted message, paint and timer wait together, and the log shows which is given first. Three
  // turns are enough, and the repeating timer would supply more.
  Drain(0, 0, 0, 3);
  KillTimer(a, 7);
  Note("validated before the loop");
  InvalidateRect(a, nullptr, FALSE);
  // WM_PAINT is made from the update region when the queue is read, so validating the window
  // leaves nothing to deliver.
  ValidateRect(a, nullptr);
  Drain();
  Destroy(a);
}

void SlowTimerStillPaints() {
  HWND a = Make("top", kPopup);
  ShowWindow(a, SW_SHOWNA);
  Pump();
  int timers = 0;
  gHook = [&](HWND W, UINT Msg, WPARAM, LPARAM, bool&) -> LRESULT {
    if (Msg == WM_TIMER) {
      ++timers;
      // The handler takes 15 ms and the timer fires every 10, so another tick is due on return.
      // The six messages taken below show whether the paint still gets its turn.
      Sleep(15);
      InvalidateRect(W, nullptr, FALSE);
    }
    // Leaves handled unset, so LogProc goes on to validate the window on WM_PAINT.
    return 0;
  };
  SetTimer(a, 1, 10, nullptr);
  MSG m;
  for (int i = 0; i < 6 && GetMessageA(&m, 0, 0, 0); ++i) {
    Line("got " + NameOf(m.hwnd) + " " + MsgText(m.message));
    DispatchMessageA(&m);
  }
  KillTimer(a, 1);
  // The hook refers to the local counter, so it has to go before this function returns.
  gHook = nullptr;
  Destroy(a);
}

// A worker's SendMessage while the main thread waits with no handles for sent messages only.
void SendDuringMsgWait() {
  HWND a = Make("top", kPopup);
  std::thread worker([a] {
    // Gives the main thread time to enter its wait before the message is sent.
    Sleep(20);
    LRESULT r = SendMessageA(a, WM_PROBE, 5, 0);
    Line(Fmt("worker got %d", int(r)));
  });
  gHook = [](HWND, UINT Msg, WPARAM W, LPARAM, bool& Handled) -> LRESULT {
    if (Msg != WM_PROBE) return 0;
    Handled = true;
    // The 5 sent by the worker comes back to it as 10.
    return LRESULT(W * 2);
  };
  // The wait ends when a send is pending but does not run it, so the status read next can still
  // show it.
  DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_SENDMESSAGE);
  Line(Fmt("wait %u", unsigned(r)));
  Line(Fmt("status 0x%08X", unsigned(GetQueueStatus(QS_SENDMESSAGE))));
  MSG m;
  // Peeking is what delivers the sent message. Without it the worker would stay blocked in
  // SendMessage and the join below would not return.
  BOOL peeked = PeekMessageA(&m, 0, 0, 0, PM_REMOVE);
  worker.join();  // the worker's line is in before the next one
  Line(Fmt("peek %d", int(peeked)));
  gHook = nullptr;
  Destroy(a);
}

void ReplyMessageCase() {
  HWND a = Make("top", kPopup);
  // Manual reset, because both the hook and the loop below wait on it; with automatic reset the
  // first wait would use up the signal.
  HANDLE got = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([a, got] {
    LRESULT r = SendMessageA(a, WM_PROBE, 1, 0);
    Line(Fmt("worker got %d", int(r)));
    SetEvent(got);
  });
  gHook = [got](HWND, UINT Msg, WPARAM, LPARAM, bool& Handled) -> LRESULT {
    if (Msg != WM_PROBE) return 0;
    Handled = true;
    Line(Fmt("in send %d", int(InSendMessage())));
    // Lets the worker go on with 42 while this procedure is still running. The wait on got proves
    // it, as the worker sets the event after its send returns; the 9 returned at the end no longer
    // reaches it.
    BOOL replied = ReplyMessage(42);
    DWORD waited = WaitForSingleObject(got, 5000);  // the worker runs on and logs its answer
    Line(Fmt("reply %d", int(replied)));
    Line(Fmt("wait %u", unsigned(waited)));
    Line(Fmt("reply again %d", int(ReplyMessage(7))));
    return 9;
  };
  MSG m;
  while (WaitForSingleObject(got, 0) != WAIT_OBJECT_0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
    // Even with PM_NOREMOVE a peek runs pending sent messages, and this is where the hook gets
    // called. The 50 ms limit on the wait lets the loop test the event again.
    PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
  }
  worker.join();
  CloseHandle(got);
  // No sent message is being handled here, so there is nothing to reply to.
  Line(Fmt("outside reply %d", int(ReplyMessage(1))));
  gHook = nullptr;
  Destroy(a);
}

void FocusPair() {
  HWND p = Make("top", kPopup | WS_VISIBLE);
  HWND c1 = Make("c1", kChild, p, 0, 0, 20, 20);
  HWND c2 = Make("c2", kChild, p, 30, 0, 20, 20);
  Pump();
  Note("focus c1");
  // SetFocus returns the window that had the focus before, so the second call should name c1.
  Line("= " + NameOf(SetFocus(c1)));
  Note("focus c2");
  Line("= " + NameOf(SetFocus(c2)));
  Destroy(p);
}

void FocusFollowsTheWindow() {
  HWND p = Make("top", kPopup | WS_VISIBLE);
  HWND c1 = Make("c1", kChild, p, 0, 0, 20, 20);
  HWND c2 = Make("c2", kChild, p, 30, 0, 20, 20);
  HWND c3 = Make("c3", kChild, p, 60, 0, 20, 20);
  Pump();
  // Each of the three steps focuses its own child first, so where the focus went after the one
  // before does not matter.
  SetFocus(c1);
  Note("hide focused c1");
  ShowWindow(c1, SW_HIDE);
  Line("focus " + NameOf(GetFocus()));
  SetFocus(c2);
  Note("disable focused c2");
  EnableWindow(c2, FALSE);
  Line("focus " + NameOf(GetFocus()));
  SetFocus(c3);
  Note("destroy focused c3");
  Destroy(c3);
  Line("focus " + NameOf(GetFocus()));
  Destroy(p);
}

void ActivationBetweenWindows() {
  HWND a = Make("a", kPopup);
  HWND b = Make("b", kPopup);
  Note("show a");
  ShowWindow(a, SW_SHOW);
  // Pumping after each step keeps its queued messages under the note that caused them.
  Pump();
  Note("show b");
  ShowWindow(b, SW_SHOW);
  Pump();
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Note("hide b");
  ShowWindow(b, SW_HIDE);
  Pump();
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Note("destroy a");
  Destroy(a);
  Pump();
  Line("active " + NameOf(GetActiveWindow()));
  Destroy(b);
}

// Focusing a child of an inactive window activates that window first.
void FocusActivates() {
  HWND a = Make("a", kPopup | WS_VISIBLE);
  HWND ac = Make("ac", kChild, a, 0, 0, 20, 20);
  HWND b = Make("b", kPopup | WS_VISIBLE, 0, 300, 20);
  Pump();
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Note("focus ac");
  // b was shown last and is active, so a has to become active before its child can take the focus.
  Line("= " + NameOf(SetFocus(ac)));
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Note("activate b");
  Line("= " + NameOf(SetActiveWindow(b)));
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Note("focus none");
  // Takes the keyboard focus from all windows; the next line shows whether the active window
  // stays.
  Line("= " + NameOf(SetFocus(0)));
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Destroy(b);
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Destroy(a);
}

// Hiding the active window passes the activation over windows that do not take it.
void ActivationSkipsNoActivate() {
  HWND a = Make("a", kPopup);
  HWND n = Make("n", kPopup, 0, 10, 20, 200, 100, WS_EX_NOACTIVATE);
  HWND b = Make("b", kPopup);
  ShowWindow(a, SW_SHOW);
  // n is shown between a and b, and without activation, so b is the one to be active before it is
  // hidden.
  ShowWindow(n, SW_SHOWNA);
  ShowWindow(b, SW_SHOW);
  Pump();
  Line("active " + NameOf(GetActiveWindow()));
  Note("hide b");
  ShowWindow(b, SW_HIDE);
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Destroy(b);
  Destroy(n);
  Destroy(a);
}

// Placing a shown top-level window without SWP_NOACTIVATE activates it.
void SetWindowPosActivates() {
  HWND a = Make("a", kPopup | WS_VISIBLE);
  HWND b = Make("b", kPopup | WS_VISIBLE, 0, 300, 20);
  Pump();
  Note("raise a, no activation");
  // The same call is made again at the end without SWP_NOACTIVATE, so the two differ in activation
  // alone.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Line("active " + NameOf(GetActiveWindow()));
  Note("move b");
  SetWindowPos(b, 0, 310, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Line("active " + NameOf(GetActiveWindow()));
  Note("raise a");
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Line("active " + NameOf(GetActiveWindow()) + " focus " + NameOf(GetFocus()));
  Destroy(b);
  Destroy(a);
}

void CapturePerThread() {
  HWND a = Make("top", kPopup | WS_VISIBLE);
  HWND c = Make("c", kChild, a);
  Pump();
  Line("= " + NameOf(SetCapture(c)));
  Line("capture " + NameOf(GetCapture()));
  // Starts at a value that prints as "?", so a printed 0 can only come from the thread's own
  // GetCapture.
  HWND other = HWND(1);
  std::thread([&other] { other = GetCapture(); }).join();
  Line("other thread's capture " + NameOf(other));
  Note("capture to top");
  // Takes the capture over from c, which is told by WM_CAPTURECHANGED with the new window in L.
  Line("= " + NameOf(SetCapture(a)));
  Note("release");
  ReleaseCapture();
  Line("capture " + NameOf(GetCapture()));
  Destroy(a);
}

void StylesAndParents() {
  HWND owner = Make("owner", kPopup);
  HWND owned = Make("owned", kPopup, owner);
  // For an owned popup GetParent gives the owner, so both calls should name the same window.
  Line("GetParent(owned) " + NameOf(GetParent(owned)) + " GW_OWNER " + NameOf(GetWindow(owned, GW_OWNER)));
  // Make did not ask for WS_CLIPSIBLINGS, so a 1 shows that the window manager adds it.
  Line(Fmt("top-level clips siblings %d", int((GetWindowLongA(owner, GWL_STYLE) & WS_CLIPSIBLINGS) != 0)));
  Note("set style");
  LONG old = GetWindowLongA(owner, GWL_STYLE);
  // Returns the style from before the change; OR-ing into old keeps the other bits.
  LONG r = SetWindowLongA(owner, GWL_STYLE, old | WS_BORDER);
  Line(Fmt("= 0x%08X", unsigned(r)));
  HWND c = Make("c", kChild, owner);
  Note("disable c");
  // EnableWindow returns whether the window was disabled before: zero here, nonzero for the call
  // that enables it again.
  Line(Fmt("= %d", int(EnableWindow(c, FALSE))));
  Note("enable c");
  Line(Fmt("= %d", int(EnableWindow(c, TRUE))));
  Note("set parent c to owned");
  // Returns the former parent. From here on c belongs to owned and is destroyed with it.
  Line("= " + NameOf(SetParent(c, owned)));
  Line(Fmt("style 0x%08X", unsigned(GetWindowLongA(c, GWL_STYLE))));
  Destroy(owned);
  Destroy(owner);
}

void OverlappedOwnedWindow() {
  HWND owner = Make("owner", kPopup);
  HWND owned = Make("owned", WS_OVERLAPPED, owner);
  // Unlike a popup, an overlapped window has no parent by GetParent, though GW_OWNER still finds
  // its owner.
  Line("GetParent(owned) " + NameOf(GetParent(owned)) + " GW_OWNER " + NameOf(GetWindow(owned, GW_OWNER)));
  // WS_OVERLAPPED is zero, so the bits printed here were added by the window manager.
  Line(Fmt("style 0x%08X", unsigned(GetWindowLongA(owned, GWL_STYLE))));
  Destroy(owned);
  Destroy(owner);
}

// After PeekMessage(PM_NOREMOVE) has seen a message, WaitMessage waits for the next one.
void WaitMessageAfterPeek() {
  HWND a = Make("top", kPopup);
  PostMessageA(a, WM_PROBE, 1, 0);
  MSG m;
  Line(Fmt("peek noremove %d", int(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE))));
  bool posted = false;
  std::thread worker([&] {
    Sleep(30);
    // Set before the post, so a wait that ends because of the post prints 1. Had the message
    // already peeked at ended it, the line would print 0.
    posted = true;
    PostMessageA(a, WM_PROBE, 2, 0);
  });
  WaitMessage();
  Line(Fmt("waited until the worker posted %d", int(posted)));
  worker.join();
  Drain();
  Destroy(a);
}

// A worker's sends while the main thread waits in WaitMessage and in GetMessage.
void SendsInWaits() {
  HWND a = Make("top", kPopup);
  gHook = [](HWND, UINT Msg, WPARAM W, LPARAM, bool& Handled) -> LRESULT {
    if (Msg != WM_PROBE) return 0;
    Handled = true;
    // The values 1 and 2 come back to the worker as 101 and 102.
    return LRESULT(W + 100);
  };
  LRESULT first = 0, second = 0;  // logged once the worker is through, so the log keeps one order
  std::thread worker([a, &first, &second] {
    Sleep(20);
    first = SendMessageA(a, WM_PROBE, 1, 0);
    Sleep(20);
    second = SendMessageA(a, WM_PROBE, 2, 0);
    // GetMessage runs sent messages but returns only for a queued one, so without this post the
    // main thread would wait forever.
    PostMessageA(a, WM_PROBE + 1, 3, 0);
  });
  Note("wait message");
  WaitMessage();
  Note("waited");
  MSG m;
  // Delivers a send that woke WaitMessage, so the worker can go on to its second one.
  PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
  Note("get message");
  BOOL r = GetMessageA(&m, 0, 0, 0);
  // The worker writes first and second, so they are read only after it has ended.
  worker.join();
  Line(Fmt("got %d %s", int(r), MsgText(m.message).c_str()));
  Line(Fmt("worker got %d %d", int(first), int(second)));
  gHook = nullptr;
  Destroy(a);
}

// TranslateMessage under a given shift state: the characters each key gives.
struct TKeyCase {
  const char* Name;
  UINT Vk;
  bool Shift, Caps, Ctrl;
};

// Vk also serves as an index into the 256-byte key state, so it must stay below 256.
const TKeyCase kKeys[] = {
    {"a", 'A', false, false, false},        {"shift a", 'A', true, false, false},
    {"caps a", 'A', false, true, false},    {"caps shift a", 'A', true, true, false},
    {"1", '1', false, false, false},        {"shift 1", '1', true, false, false},
    {"caps 1", '1', false, true, false},    {"shift 0", '0', true, false, false},
    {"ctrl a", 'A', false, false, true},    {"ctrl z", 'Z', false, false, true},
    {"ctrl 1", '1', false, false, true},    {"space", 0x20, false, false, false},
    {"enter", 0x0D, false, false, false},   {"escape", 0x1B, false, false, false},
    {"backspace", 0x08, false, false, false}, {"tab", 0x09, false, false, false},
    {"numpad 5", 0x65, false, false, false}, {"numpad *", 0x6A, false, false, false},
    {"numpad +", 0x6B, false, false, false}, {"numpad -", 0x6D, false, false, false},
    {"numpad .", 0x6E, false, false, false}, {"numpad /", 0x6F, false, false, false},
    {";", 0xBA, false, false, false},       {"shift ;", 0xBA, true, false, false},
    {"=", 0xBB, false, false, false},       {",", 0xBC, false, false, false},
    {"-", 0xBD, false, false, false},       {"shift -", 0xBD, true, false, false},
    {".", 0xBE, false, false, false},       {"/", 0xBF, false, false, false},
    {"`", 0xC0, false, false, false},       {"[", 0xDB, false, false, false},
    {"\\", 0xDC, false, false, false},      {"]", 0xDD, false, false, false},
    {"'", 0xDE, false, false, false},       {"shift '", 0xDE, true, false, false},
    {"f1", 0x70, false, false, false},      {"left", 0x25, false, false, false},
    {"delete", 0x2E, false, false, false},  {"shift", 0x10, true, false, false},
    {"ctrl [", 0xDB, false, false, true},
};

void KeyboardTranslation() {
  HWND a = Make("top", kPopup);
  BYTE saved[256];
  // The key state outlives the case, so it is put back after the loop.
  GetKeyboardState(saved);
  for (const TKeyCase& k : kKeys) {
    BYTE state[256] = {};
    state[0x90] = 0x01;  // Num Lock on
    // 0x80 means held down and 0x01 toggled on. Shift and Ctrl set both the general key and its
    // left-hand one, as a real press does.
    if (k.Shift) state[0x10] = state[0xA0] = 0x80;
    if (k.Caps) state[0x14] = 0x01;
    if (k.Ctrl) state[0x11] = state[0xA2] = 0x80;
    state[k.Vk] = 0x80;
    SetKeyboardState(state);
    // Built by hand and not queued; TranslateMessage puts the characters it finds into the queue
    // of a.
    MSG m{};
    m.hwnd = a;
    m.message = WM_KEYDOWN;
    m.wParam = k.Vk;
#ifdef _WIN32
    // The repeat count 1 is in the low bits and the scan code starts at bit 16.
    m.lParam = LPARAM(1 | (MapVirtualKeyA(k.Vk, 0) << 16));
#else
    m.lParam = 1;
#endif
    BOOL t = TranslateMessage(&m);
    std::string chars;
    // The loop below takes only WM_CHAR to WM_DEADCHAR and removes them, so one key's characters
    // cannot show up in the next key's line.
    MSG c;
    while (PeekMessageA(&c, a, WM_CHAR, WM_DEADCHAR, PM_REMOVE)) chars += Fmt(" %s=%u", MsgText(c.message).c_str(), unsigned(c.wParam));
    Line(Fmt("key %-12s translate %d", k.Name, int(t)) + chars);
  }
  SetKeyboardState(saved);
  Destroy(a);
}

void CharAfterPostedMessages() {
  HWND a = Make("top", kPopup);
  BYTE state[256] = {};
  // With no modifier held or toggled, the key should give the small letter, 98.
  SetKeyboardState(state);
  // Drain translates the key after the probe is already queued, so the log shows whether the
  // WM_CHAR comes before or after a message posted earlier.
  PostMessageA(a, WM_KEYDOWN, 'B', 1 | (0x30 << 16));
  PostMessageA(a, WM_PROBE, 1, 0);
  Drain();
  Destroy(a);
}

// Name is both the log's file name and part of a test name, so it must be unique and hold only
// letters, digits and underscores.
struct TCase {
  const char* Name;
  void (*Run)();
};

// A new case needs a row here and a kept log of the same name, or the test fails on the empty log.
const TCase kCases[] = {
    {"create_hidden", &CreateHidden},
    {"create_visible", &CreateVisible},
    {"create_child", &CreateChild},
    {"destroy_tree", &DestroyTree},
    {"zorder_new_children", &ZOrderOfNewChildren},
    {"show_hide", &ShowAndHide},
    {"show_child", &ShowChild},
    {"setwindowpos", &SetWindowPosCases},
    {"posted_order_filters", &PostedOrderAndFilters},
    {"quit_any_filter", &QuitWhateverTheFilter},
    {"queue_status", &QueueStatus},
    {"paint_from_queue", &PaintFromTheQueue},
    {"slow_timer_paints", &SlowTimerStillPaints},
    {"send_during_msgwait", &SendDuringMsgWait},
    {"reply_message", &ReplyMessageCase},
    {"focus_pair", &FocusPair},
    {"focus_follows_window", &FocusFollowsTheWindow},
    {"activation", &ActivationBetweenWindows},
    {"focus_activates", &FocusActivates},
    {"activation_skips_noactivate", &ActivationSkipsNoActivate},
    {"setwindowpos_activates", &SetWindowPosActivates},
    {"capture", &CapturePerThread},
    {"styles_parents", &StylesAndParents},
    {"overlapped_owned", &OverlappedOwnedWindow},
    {"wait_message_after_peek", &WaitMessageAfterPeek},
    {"sends_in_waits", &SendsInWaits},
    {"keyboard_translation", &KeyboardTranslation},
    {"char_after_posted", &CharAfterPostedMessages},
};

// The log, depth, names and hook are shared globals, so cases must run one after another in a
// process.
std::string RunCase(const TCase& C) {
  gLog.clear();
  gDepth = 0;
  C.Run();
  Cleanup();
  return gLog;
}

}  // namespace

#ifdef _WIN32

// Writes one log a case into the folder named by the first argument.
int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  for (const TCase& c : kCases) {
    std::string log = RunCase(c);
    std::string path = dir + "/" + c.Name + ".log";
    // Binary mode keeps a line end as one byte; Kept reads the file in binary too, and the logs
    // are compared byte for byte.
    FILE* f = fopen(path.c_str(), "wb");
    // Stops at the first file that cannot be opened, for example when the folder does not exist,
    // and leaves the remaining logs unwritten.
    if (!f) return 1;
    fwrite(log.data(), 1, log.size(), f);
    fclose(f);
  }
  return 0;
}

#else

namespace {

// Cases whose log still differs from the kept one, each with the reason.
const std::map<std::string, std::string> kKnownDifferences = {
};

// A file that cannot be opened gives an empty string, which the test reports as a log that was not
// kept.
std::string Kept(const std::string& Name) {
  std::ifstream in(std::string(VYX_TEST_SOURCE_DIR) + "/sequences/" + Name + ".log", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest finds this through the namespace of TCase, so it must stay in the same one; otherwise
// failures would print the case as raw bytes.
void PrintTo(const TCase& C, std::ostream* Out) { *Out << C.Name; }

class MessageSequence : public ::testing::TestWithParam<TCase> {};

TEST_P(MessageSequence, MatchesTheKeptLog) {
  const TCase& c = GetParam();
  std::string expected = Kept(c.Name);
  // Ends the test before the case runs, since there would be nothing to compare with.
  ASSERT_FALSE(expected.empty()) << "no kept log for " << c.Name;
  std::string got = RunCase(c);
  auto known = kKnownDifferences.find(c.Name);
  if (known != kKnownDifferences.end()) {
    // A listed case that still differs is skipped with its reason. One that matches fails instead,
    // so the list cannot keep outdated entries.
    if (got != expected) GTEST_SKIP() << known->second;
    ADD_FAILURE() << c.Name << " now matches: take it off the list of known differences";
  }
  EXPECT_EQ(expected, got);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageSequence, ::testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace

#endif
