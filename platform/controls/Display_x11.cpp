// The X11 display: each showing top-level window is an X window painted with XPutImage from a copy
// of its surface; X input comes back as the window messages of the window's thread.
//
// Threads: a watcher thread reads the X connection. Expose is answered there from the copy; every
// other event is queued for the thread that owns the window and announced by one message posted to
// a hidden window of that thread, whose handler turns the batch into WM_ messages in order. So input
// is processed where focus, capture and the keyboard state live, and a program that never waits for
// messages never gets them. All Xlib calls are made under the display's lock.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "CodePage.h"
#include "DisplayBackend.h"
#include "Messages.h"
#include "WinUser.h"
#include "WinUserUI.h"

// Last: Xlib's macros (None, Bool, True, KeyPress, ...) must not meet the headers above; its Time
// type would meet SysUtils' Time().
#define Time XTime
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Time

namespace {

constexpr UINT kInputMsg = WM_USER + 0x100;  // to the hidden window: input is waiting
constexpr UINT kClassDoubleClicks = 0x0008;  // CS_DBLCLKS: the class wants WM_xBUTTONDBLCLK
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask;

enum class TKind { Motion, Press, Release, KeyDown, KeyUp, Activate, Deactivate, Close, Configure, Crossing };

// An X event, copied out of Xlib on the watcher thread.
struct TInput {
  TKind Kind = TKind::Motion;
  HWND Wnd = 0;
  int X = 0, Y = 0;  // window coordinates
  unsigned State = 0;  // modifiers and buttons before the event
  unsigned Button = 0;
  XTime When = 0;
  WORD Vk = 0;
  unsigned KeyCode = 0;
  bool Repeat = false;
  String Text;  // the characters a key types, in the code page
  TRect Bounds;  // Configure
  bool SizeOnly = false;
};

struct TXWindow {
  HWND Wnd = 0;
  Window Win = 0;
  GC Gc = nullptr;
  DWORD ThreadId = 0;
  TRect Bounds;          // what X was last asked for or reported
  int PendingConfigs = 0;  // our own resizes not yet reported back
  bool FixedSize = false;
  bool Popup = false;
  // The copy of the surface that Expose repaints from.
  std::vector<uint32_t> Pixels;
  int PixW = 0, PixH = 0;
  XImage* Image = nullptr;
};

struct TSink {
  HWND Util = 0;
  std::deque<TInput> Events;
  bool Posted = false;
};

WORD VkFromKeysym(KeySym S, unsigned KeyCode) {
  if (S >= XK_a && S <= XK_z) return WORD('A' + (S - XK_a));
  if (S >= XK_A && S <= XK_Z) return WORD(S);
  if (S >= XK_0 && S <= XK_9) return WORD(S);
  if (S >= XK_F1 && S <= XK_F24) return WORD(VK_F1 + (S - XK_F1));
  if (S >= XK_KP_0 && S <= XK_KP_9) return WORD(VK_NUMPAD0 + (S - XK_KP_0));
  switch (S) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: case XK_KP_Space: return VK_SPACE;
    case XK_Delete: case XK_KP_Delete: return VK_DELETE;
    case XK_Insert: case XK_KP_Insert: return VK_INSERT;
    case XK_Home: case XK_KP_Home: return VK_HOME;
    case XK_End: case XK_KP_End: return VK_END;
    case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
    case XK_Next: case XK_KP_Next: return VK_NEXT;
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_KP_Begin: return VK_CLEAR;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_semicolon: return 0xBA;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_apostrophe: return 0xDE;
    case XK_less: return 0xE2;
  }
  // Other layouts put letters on the punctuation keys: name the key by its place (evdev codes).
  switch (KeyCode) {
    case 20: return 0xBD;
    case 21: return 0xBB;
    case 34: return 0xDB;
    case 35: return 0xDD;
    case 47: return 0xBA;
    case 48: return 0xDE;
    case 49: return 0xC0;
    case 51: return 0xDC;
    case 59: return 0xBC;
    case 60: return 0xBE;
    case 61: return 0xBF;
    case 94: return 0xE2;
  }
  return 0;
}

// The character a key types, in the code page; empty when it types none or one the code page lacks.
String CharsOf(XKeyEvent& Ev, KeySym& Sym) {
  char buf[16];
  int n = XLookupString(&Ev, buf, int(sizeof buf), &Sym, nullptr);
  if (n == 1) {
    // Latin-1 from Xlib: the same bytes in the code page, except the C1 range, which it never gives.
    Byte b = Byte(buf[0]);
    if (b == 0x7F && Sym == XK_Delete) return "";  // Delete types nothing on Windows
    if (b < 0x80 || b >= 0xA0) return String(1, char(b));
    return "";
  }
  unsigned long u = 0;
  if ((Sym & 0xFF000000ul) == 0x01000000ul)
    u = Sym & 0x00FFFFFFul;
  else if (Sym == XK_EuroSign)
    u = 0x20AC;
  Char c;
  if (u && u <= 0xFFFF && WideCharToAnsiExact(WideChar(u), c)) return String(1, c);
  return "";
}

class TX11Core : public std::enable_shared_from_this<TX11Core> {
 public:
  ~TX11Core() { Close(); }

  bool Open(const String& Name, String& Error);
  void Close();

  void Created(HWND Wnd, const TRect& Bounds, DWORD Style, HWND Owner);
  void Shown(HWND Wnd, bool Show);
  void Moved(HWND Wnd, const TRect& Bounds);
  void Retitled(HWND Wnd, const String& Title);
  void Destroyed(HWND Wnd);
  void Surface(HWND Wnd, const TRect& Rect, const TVyxSurfacePixels& Px);
  void Flush();

 private:
  std::mutex FLock;
  Display* FDpy = nullptr;
  std::atomic<bool> FDead{false};
  std::atomic<bool> FStopping{false};
  Visual* FVisual = nullptr;
  Colormap FColormap = 0;
  bool FOwnColormap = false;
  int FScreen = 0;
  Window FRoot = 0;
  Atom FWmProtocols = 0, FWmDelete = 0, FNetWmName = 0, FUtf8 = 0;
  int FWake[2] = {-1, -1};
  std::thread FWatcher;
  std::unordered_map<HWND, TXWindow> FWindows;
  std::unordered_map<Window, HWND> FByX;
  std::unordered_map<DWORD, TSink> FSinks;
  std::set<unsigned> FKeysDown;
  Window FFocus = 0;
  std::vector<TVyxMonitorSpec> FOldMonitors;

  bool Usable() const { return FDpy && !FDead.load(); }
  void EnsureSink(DWORD ThreadId);
  void Watch();
  void TakeEventLocked(XEvent& E);
  void QueueLocked(TXWindow& W, TInput In);
  void PutLocked(TXWindow& W, int X, int Y, int Cx, int Cy);
  void SizeHintsLocked(TXWindow& W);
  void Wake();
  void FlushLocked();
  void Deliver(TInput& In);
  void DrainInput(DWORD ThreadId);
  static void OnIOExit(Display*, void* Core) { static_cast<TX11Core*>(Core)->FDead.store(true); }
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window destroyed in the meantime, and the like
int QuietIOError(Display*) { return 0; }

bool TX11Core::Open(const String& Name, String& Error) {
  XInitThreads();
  const char* env = std::getenv("DISPLAY");
  String shown = Name.empty() ? String(env ? env : "") : Name;
  if (shown.empty()) {
    Error = "no X display named (DISPLAY is not set)";
    return false;
  }
  FDpy = XOpenDisplay(shown.c_str());
  if (!FDpy) {
    Error = "cannot open X display '" + shown + "'";
    return false;
  }
  XSetErrorHandler(&IgnoreXError);
  XSetIOErrorHandler(&QuietIOError);
  XSetIOErrorExitHandler(FDpy, &TX11Core::OnIOExit, this);
  FScreen = DefaultScreen(FDpy);
  FRoot = RootWindow(FDpy, FScreen);
  // Surfaces are 0x00RRGGBB words: a 24-bit TrueColor visual stored 32 bits a pixel takes them as they are.
  XVisualInfo vi;
  bool bpp32 = false;
  int nf = 0;
  if (XPixmapFormatValues* f = XListPixmapFormats(FDpy, &nf)) {
    for (int i = 0; i < nf; ++i)
      if (f[i].depth == 24 && f[i].bits_per_pixel == 32) bpp32 = true;
    XFree(f);
  }
  if (!XMatchVisualInfo(FDpy, FScreen, 24, TrueColor, &vi) || vi.red_mask != 0xFF0000 || vi.green_mask != 0xFF00 ||
      vi.blue_mask != 0xFF || !bpp32) {
    Error = "X display '" + shown + "' has no 24-bit TrueColor visual with 32-bit pixels";
    XCloseDisplay(FDpy);
    FDpy = nullptr;
    return false;
  }
  FVisual = vi.visual;
  if (FVisual == DefaultVisual(FDpy, FScreen)) {
    FColormap = DefaultColormap(FDpy, FScreen);
  } else {
    FColormap = XCreateColormap(FDpy, FRoot, FVisual, AllocNone);
    FOwnColormap = true;
  }
  FWmProtocols = XInternAtom(FDpy, "WM_PROTOCOLS", False);
  FWmDelete = XInternAtom(FDpy, "WM_DELETE_WINDOW", False);
  FNetWmName = XInternAtom(FDpy, "_NET_WM_NAME", False);
  FUtf8 = XInternAtom(FDpy, "UTF8_STRING", False);
  XkbSetDetectableAutoRepeat(FDpy, True, nullptr);  // held keys repeat presses without releases
  if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    Error = "cannot make a pipe for the X display";
    XCloseDisplay(FDpy);
    FDpy = nullptr;
    return false;
  }
  // The program's screen is the display's.
  FOldMonitors = VyxGetMonitors();
  TRect screen(0, 0, DisplayWidth(FDpy, FScreen), DisplayHeight(FDpy, FScreen));
  VyxSetMonitors({{screen, screen}});
  FWatcher = std::thread([this] { Watch(); });
  return true;
}

void TX11Core::Close() {
  if (!FDpy) return;
  FStopping.store(true);
  Wake();
  if (FWatcher.joinable()) FWatcher.join();
  std::vector<HWND> utils;
  {
    std::lock_guard<std::mutex> g(FLock);
    const bool live = !FDead.load();
    for (auto& [h, w] : FWindows) {
      if (w.Image) {
        w.Image->data = nullptr;  // the pixels are ours
        XDestroyImage(w.Image);
      }
      if (live) {
        XFreeGC(FDpy, w.Gc);
        XDestroyWindow(FDpy, w.Win);
      }
    }
    FWindows.clear();
    FByX.clear();
    if (live) {
      if (FOwnColormap) XFreeColormap(FDpy, FColormap);
      XCloseDisplay(FDpy);
    }  // after an I/O error Xlib's state is gone: the connection is left as it is
    FDpy = nullptr;
    for (auto& [tid, s] : FSinks)
      if (tid == GetCurrentThreadId() && s.Util) utils.push_back(s.Util);
    FSinks.clear();
  }
  for (HWND h : utils) DeallocateHWnd(h);  // those of other threads end with their threads
  for (int& fd : FWake)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  VyxSetMonitors(FOldMonitors);
}

void TX11Core::Wake() {
  if (FWake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(FWake[1], &c, 1);  // full pipe: a wake is already pending
  }
}

// Sends what is buffered. Any Xlib call may read events off the connection into Xlib's queue,
// where the watcher's poll cannot see them: wake it to take them.
void TX11Core::FlushLocked() {
  XFlush(FDpy);
  if (XEventsQueued(FDpy, QueuedAlready) > 0) Wake();
}

// A hidden window of the thread, whose handler turns the thread's queued X events into messages.
// Made on the thread itself (only it can), outside the lock: making a window calls back here.
void TX11Core::EnsureSink(DWORD ThreadId) {
  if (ThreadId != GetCurrentThreadId()) return;
  {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FSinks.find(ThreadId);
    if (it != FSinks.end() && IsWindow(it->second.Util)) return;
  }
  std::weak_ptr<TX11Core> self = weak_from_this();
  HWND util = AllocateHWnd(TWndMethod([self, ThreadId](TMessage& M) {
    M.Result = 0;
    if (M.Msg != kInputMsg) return;
    if (auto core = self.lock()) core->DrainInput(ThreadId);
  }));
  std::lock_guard<std::mutex> g(FLock);
  TSink& s = FSinks[ThreadId];
  s.Util = util;
  s.Events.clear();
  s.Posted = false;
}

void TX11Core::SizeHintsLocked(TXWindow& W) {
  XSizeHints* h = XAllocSizeHints();
  if (!h) return;
  h->flags = PPosition | USPosition | PSize;
  h->x = W.Bounds.Left;
  h->y = W.Bounds.Top;
  h->width = std::max(1, W.Bounds.Width());
  h->height = std::max(1, W.Bounds.Height());
  if (W.FixedSize) {  // no sizing border: the window manager must not offer one
    h->flags |= PMinSize | PMaxSize;
    h->min_width = h->max_width = h->width;
    h->min_height = h->max_height = h->height;
  }
  XSetWMNormalHints(FDpy, W.Win, h);
  XFree(h);
}

void TX11Core::Created(HWND Wnd, const TRect& Bounds, DWORD Style, HWND Owner) {
  const DWORD tid = GetWindowThreadProcessId(Wnd, nullptr);
  EnsureSink(tid);
  std::lock_guard<std::mutex> g(FLock);
  if (!Usable() || FWindows.count(Wnd)) return;
  TXWindow w;
  w.Wnd = Wnd;
  w.ThreadId = tid;
  w.Bounds = Bounds;
  w.FixedSize = !(Style & WS_THICKFRAME);
  // Popups without a caption (hints, menus, drop-downs) are placed and stacked by us, not the manager.
  w.Popup = (Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION;
  XSetWindowAttributes a;
  a.colormap = FColormap;
  a.border_pixel = 0;
  a.background_pixmap = None;  // no clearing before our pixels arrive
  a.event_mask = kEventMask;
  a.override_redirect = w.Popup ? True : False;
  w.Win = XCreateWindow(FDpy, FRoot, Bounds.Left, Bounds.Top, unsigned(std::max(1, Bounds.Width())),
                        unsigned(std::max(1, Bounds.Height())), 0, 24, InputOutput, FVisual,
                        CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWOverrideRedirect, &a);
  if (!w.Win) return;
  w.Gc = XCreateGC(FDpy, w.Win, 0, nullptr);
  XSetWMProtocols(FDpy, w.Win, &FWmDelete, 1);
  SizeHintsLocked(w);
  if (XWMHints* wm = XAllocWMHints()) {
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(FDpy, w.Win, wm);
    XFree(wm);
  }
  auto owner = FWindows.find(Owner);
  if (owner != FWindows.end()) XSetTransientForHint(FDpy, w.Win, owner->second.Win);
  FByX[w.Win] = Wnd;
  FWindows.emplace(Wnd, std::move(w));
  FlushLocked();
}

void TX11Core::Shown(HWND Wnd, bool Show) {
  if (Show) EnsureSink(GetWindowThreadProcessId(Wnd, nullptr));
  std::lock_guard<std::mutex> g(FLock);
  auto it = FWindows.find(Wnd);
  if (!Usable() || it == FWindows.end()) return;
  if (Show)
    XMapRaised(FDpy, it->second.Win);
  else
    XUnmapWindow(FDpy, it->second.Win);
  FlushLocked();
}

void TX11Core::Moved(HWND Wnd, const TRect& Bounds) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FWindows.find(Wnd);
  if (!Usable() || it == FWindows.end()) return;
  TXWindow& w = it->second;
  if (w.Bounds == Bounds) return;  // the manager moved it there: nothing to ask
  w.Bounds = Bounds;
  SizeHintsLocked(w);
  XMoveResizeWindow(FDpy, w.Win, Bounds.Left, Bounds.Top, unsigned(std::max(1, Bounds.Width())),
                    unsigned(std::max(1, Bounds.Height())));
  ++w.PendingConfigs;
  FlushLocked();
}

void TX11Core::Retitled(HWND Wnd, const String& Title) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FWindows.find(Wnd);
  if (!Usable() || it == FWindows.end()) return;
  UTF8String utf8 = AnsiToUtf8(Title);
  char* list[1] = {utf8.data()};
  XTextProperty prop;
  if (Xutf8TextListToTextProperty(FDpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
    XSetWMName(FDpy, it->second.Win, &prop);
    XFree(prop.value);
  }
  XChangeProperty(FDpy, it->second.Win, FNetWmName, FUtf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  FlushLocked();
}

void TX11Core::Destroyed(HWND Wnd) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FWindows.find(Wnd);
  if (it == FWindows.end()) return;
  TXWindow& w = it->second;
  if (w.Image) {
    w.Image->data = nullptr;
    XDestroyImage(w.Image);
  }
  if (Usable()) {
    if (FFocus == w.Win) FFocus = 0;
    XFreeGC(FDpy, w.Gc);
    XDestroyWindow(FDpy, w.Win);
    FlushLocked();
  }
  FByX.erase(w.Win);
  FWindows.erase(it);
}

void TX11Core::PutLocked(TXWindow& W, int X, int Y, int Cx, int Cy) {
  if (!W.Image) return;
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  Cx = std::min(Cx, W.PixW - X);
  Cy = std::min(Cy, W.PixH - Y);
  if (Cx <= 0 || Cy <= 0) return;
  XPutImage(FDpy, W.Win, W.Gc, W.Image, X, Y, X, Y, unsigned(Cx), unsigned(Cy));
}

void TX11Core::Surface(HWND Wnd, const TRect& Rect, const TVyxSurfacePixels& Px) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FWindows.find(Wnd);
  if (!Usable() || it == FWindows.end() || !Px.Bits || Px.Width <= 0 || Px.Height <= 0) return;
  TXWindow& w = it->second;
  if (w.PixW != Px.Width || w.PixH != Px.Height || !w.Image) {
    // The surface was resized: the copy follows it (the X window follows the bounds).
    std::vector<uint32_t> fresh(size_t(Px.Width) * size_t(Px.Height), 0);
    for (int y = 0; y < std::min(w.PixH, Px.Height); ++y)
      std::memcpy(&fresh[size_t(y) * size_t(Px.Width)], &w.Pixels[size_t(y) * size_t(w.PixW)],
                  size_t(std::min(w.PixW, Px.Width)) * 4);
    w.Pixels.swap(fresh);
    w.PixW = Px.Width;
    w.PixH = Px.Height;
    if (w.Image) {
      w.Image->data = nullptr;
      XDestroyImage(w.Image);
    }
    w.Image = XCreateImage(FDpy, FVisual, 24, ZPixmap, 0, reinterpret_cast<char*>(w.Pixels.data()),
                           unsigned(w.PixW), unsigned(w.PixH), 32, w.PixW * 4);
    if (!w.Image) return;
    // Words in the host's order; Xlib swaps when the server wants the other.
    w.Image->byte_order = (std::endian::native == std::endian::little) ? LSBFirst : MSBFirst;
  }
  TRect r;
  if (!IntersectRect(r, Rect, TRect(0, 0, w.PixW, w.PixH))) return;
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(&w.Pixels[size_t(y) * size_t(w.PixW) + size_t(r.Left)],
                Px.Bits + std::ptrdiff_t(y) * Px.Stride + std::ptrdiff_t(r.Left) * 4, size_t(r.Width()) * 4);
  PutLocked(w, r.Left, r.Top, r.Width(), r.Height());
  FlushLocked();
}

void TX11Core::Flush() {
  {
    std::lock_guard<std::mutex> g(FLock);
    if (!Usable()) return;
    XSync(FDpy, False);
    if (XEventsQueued(FDpy, QueuedAlready) > 0) Wake();
  }
}

// ---- Input ----

void TX11Core::Watch() {
  const int xfd = ConnectionNumber(FDpy);
  while (!FStopping.load()) {
    pollfd fds[2] = {{xfd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;  // EINTR
    if (fds[1].revents & POLLIN) {
      char buf[64];
      while (read(FWake[0], buf, sizeof buf) > 0) {
      }
    }
    if (FStopping.load()) break;
    std::vector<HWND> announce;
    {
      std::lock_guard<std::mutex> g(FLock);
      if (!Usable()) break;
      while (!FDead.load() && XPending(FDpy) > 0) {
        XEvent e;
        XNextEvent(FDpy, &e);
        TakeEventLocked(e);
      }
      for (auto& [tid, s] : FSinks)
        if (!s.Events.empty() && !s.Posted && s.Util) {
          s.Posted = true;
          announce.push_back(s.Util);
        }
    }
    for (HWND h : announce)
      if (!PostMessage(h, kInputMsg, 0, 0)) {  // the thread has gone: so has its input
        std::lock_guard<std::mutex> g(FLock);
        for (auto& [tid, s] : FSinks)
          if (s.Util == h) {
            s.Events.clear();
            s.Util = 0;
          }
      }
    if (FDead.load()) break;
  }
}

void TX11Core::QueueLocked(TXWindow& W, TInput In) {
  In.Wnd = W.Wnd;
  auto it = FSinks.find(W.ThreadId);
  if (it == FSinks.end() || !it->second.Util) return;  // no thread of ours to take it
  auto& q = it->second.Events;
  if (In.Kind == TKind::Motion && !q.empty() && q.back().Kind == TKind::Motion && q.back().Wnd == In.Wnd)
    q.back() = In;  // only the latest position matters
  else
    q.push_back(std::move(In));
}

void TX11Core::TakeEventLocked(XEvent& E) {
  if (E.type == MappingNotify) {
    XRefreshKeyboardMapping(&E.xmapping);
    return;
  }
  auto h = FByX.find(E.xany.window);
  if (h == FByX.end()) return;
  TXWindow& w = FWindows[h->second];
  TInput in;
  switch (E.type) {
    case Expose:
      PutLocked(w, E.xexpose.x, E.xexpose.y, E.xexpose.width, E.xexpose.height);
      return;
    case ConfigureNotify: {
      const XConfigureEvent& c = E.xconfigure;
      TRect b;
      if (E.xany.send_event) {  // the manager's word on where the frame put us, in root coordinates
        b = Bounds(c.x, c.y, c.width, c.height);
      } else {
        if (w.PendingConfigs > 0) {  // the answer to our own request
          --w.PendingConfigs;
          return;
        }
        b = Bounds(w.Bounds.Left, w.Bounds.Top, c.width, c.height);  // relative to a frame: keep ours
        in.SizeOnly = true;
      }
      if (b == w.Bounds) return;
      w.Bounds = b;
      in.Kind = TKind::Configure;
      in.Bounds = b;
      break;
    }
    case ClientMessage:
      if (E.xclient.message_type != FWmProtocols || Atom(E.xclient.data.l[0]) != FWmDelete) return;
      in.Kind = TKind::Close;
      break;
    case FocusIn:
    case FocusOut:
      if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab || E.xfocus.detail == NotifyPointer ||
          E.xfocus.detail == NotifyInferior)
        return;
      in.Kind = E.type == FocusIn ? TKind::Activate : TKind::Deactivate;
      if (E.type == FocusIn)
        FFocus = w.Win;
      else if (FFocus == w.Win)
        FFocus = 0;
      break;
    case KeyPress:
    case KeyRelease: {
      XKeyEvent& k = E.xkey;
      KeySym sym = NoSymbol;
      in.Text = CharsOf(k, sym);
      KeySym base = XLookupKeysym(&k, 0);
      // The keypad names its keys by what Num Lock makes of them; the rest by the unshifted symbol.
      bool keypad = (sym >= XK_KP_Space && sym <= XK_KP_9);
      in.Vk = VkFromKeysym(keypad ? sym : base, k.keycode);
      in.KeyCode = k.keycode;
      in.State = k.state;
      in.When = k.time;
      in.Kind = E.type == KeyPress ? TKind::KeyDown : TKind::KeyUp;
      if (E.type == KeyPress) {
        in.Repeat = !FKeysDown.insert(k.keycode).second;
      } else {
        FKeysDown.erase(k.keycode);
        in.Text.clear();
      }
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = E.xbutton;
      in.Kind = E.type == ButtonPress ? TKind::Press : TKind::Release;
      in.X = b.x;
      in.Y = b.y;
      in.State = b.state;
      in.Button = b.button;
      in.When = b.time;
      // Click to focus, for displays without a window manager to do it.
      if (E.type == ButtonPress && !w.Popup && FFocus != w.Win) XSetInputFocus(FDpy, w.Win, RevertToParent, b.time);
      break;
    }
    case MotionNotify:
      in.Kind = TKind::Motion;
      in.X = E.xmotion.x;
      in.Y = E.xmotion.y;
      in.State = E.xmotion.state;
      in.When = E.xmotion.time;
      break;
    case EnterNotify:
    case LeaveNotify:
      in.Kind = TKind::Crossing;
      in.X = E.xcrossing.x;
      in.Y = E.xcrossing.y;
      in.State = E.xcrossing.state;
      break;
    default:
      return;
  }
  QueueLocked(w, std::move(in));
}

void TX11Core::DrainInput(DWORD ThreadId) {
  std::deque<TInput> batch;
  {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FSinks.find(ThreadId);
    if (it == FSinks.end()) return;
    batch.swap(it->second.Events);
    it->second.Posted = false;
  }
  for (TInput& in : batch) Deliver(in);
}

// The keyboard state from X's modifier and button mask, then the key itself.
void SyncKeys(unsigned State, WORD Vk, bool Down, unsigned KeyCode) {
  BYTE k[256];
  GetKeyboardState(k);
  auto set = [&k](int V, bool D) {
    if (D && !(k[V] & 0x80)) k[V] ^= 1;  // toggled on each press
    k[V] = D ? BYTE(k[V] | 0x80) : BYTE(k[V] & ~0x80);
  };
  set(VK_SHIFT, State & ShiftMask);
  set(VK_CONTROL, State & ControlMask);
  set(VK_MENU, State & Mod1Mask);
  set(VK_LBUTTON, State & Button1Mask);
  set(VK_MBUTTON, State & Button2Mask);
  set(VK_RBUTTON, State & Button3Mask);
  if (Vk) {
    set(Vk, Down);
    // evdev codes of the right-hand modifiers.
    if (Vk == VK_SHIFT) set(KeyCode == 62 ? VK_RSHIFT : VK_LSHIFT, Down);
    if (Vk == VK_CONTROL) set(KeyCode == 105 ? VK_RCONTROL : VK_LCONTROL, Down);
    if (Vk == VK_MENU) set(KeyCode == 108 ? VK_RMENU : VK_LMENU, Down);
  }
  k[VK_CAPITAL] = BYTE((k[VK_CAPITAL] & 0x80) | ((State & LockMask) ? 1 : 0));
  k[VK_NUMLOCK] = BYTE((k[VK_NUMLOCK] & 0x80) | ((State & Mod2Mask) ? 1 : 0));
  SetKeyboardState(k);
}

WPARAM MouseKeys(unsigned State) {
  WPARAM w = 0;
  if (State & Button1Mask) w |= MK_LBUTTON;
  if (State & Button2Mask) w |= MK_MBUTTON;
  if (State & Button3Mask) w |= MK_RBUTTON;
  if (State & ShiftMask) w |= MK_SHIFT;
  if (State & ControlMask) w |= MK_CONTROL;
  return w;
}

// The deepest enabled, visible window under a client point of Top; a disabled child gives its parent.
HWND DeepestAt(HWND Top, POINT& P) {
  HWND w = Top;
  for (int depth = 0; depth < 64; ++depth) {
    HWND c = ChildWindowFromPointEx(w, P, CWP_SKIPINVISIBLE);
    if (!c || c == w || !IsWindowEnabled(c)) break;
    MapWindowPoints(w, c, &P, 1);
    w = c;
  }
  return w;
}

bool WantsDoubleClicks(HWND Wnd) {
  char name[256];
  if (!GetClassName(Wnd, name, int(sizeof name))) return false;
  WNDCLASS wc;
  return GetClassInfo(HINSTANCE(GetWindowLong(Wnd, GWL_HINSTANCE)), name, &wc) && (wc.style & kClassDoubleClicks);
}

struct TLastPress {
  unsigned Button = 0;
  XTime When = 0;
  HWND Target = 0;
  POINT Pt;
};
thread_local TLastPress tLastPress;

void TX11Core::Deliver(TInput& In) {
  if (!IsWindow(In.Wnd)) return;
  switch (In.Kind) {
    case TKind::Close: PostMessage(In.Wnd, WM_CLOSE, 0, 0); return;
    case TKind::Configure: {
      RECT r;
      GetWindowRect(In.Wnd, &r);
      if (r == In.Bounds) return;
      SetWindowPos(In.Wnd, 0, In.Bounds.Left, In.Bounds.Top, In.Bounds.Width(), In.Bounds.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | (In.SizeOnly ? SWP_NOMOVE : 0));
      return;
    }
    case TKind::Activate: {
      if (GetWindowThreadProcessId(In.Wnd, nullptr) != GetCurrentThreadId()) return;
      SetActiveWindow(In.Wnd);
      HWND f = GetFocus();
      if (!f || GetAncestor(f, GA_ROOT) != In.Wnd) SetFocus(In.Wnd);
      return;
    }
    case TKind::Deactivate:
      if (GetActiveWindow() == In.Wnd) SetActiveWindow(0);
      return;
    case TKind::Crossing: {
      POINT p{In.X, In.Y};
      ClientToScreen(In.Wnd, &p);
      SetCursorPos(p.X, p.Y);
      return;
    }
    case TKind::KeyDown:
    case TKind::KeyUp: {
      const bool down = In.Kind == TKind::KeyDown;
      SyncKeys(In.State, In.Vk, down, In.KeyCode);
      const bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      const bool sys = alt && !ctrl;  // Alt Gr (Ctrl and Alt) types characters, as on Windows
      HWND f = GetFocus();
      HWND target = (f && GetAncestor(f, GA_ROOT) == In.Wnd) ? f : In.Wnd;
      LPARAM data = 1 | (LPARAM(In.KeyCode > 8 ? (In.KeyCode - 8) & 0xFF : 0) << 16) | VYX_KEYDATA_CHARS_POSTED;
      if (sys) data |= LPARAM(1) << 29;
      if (!down) data |= LPARAM(0xC0000000u);
      else if (In.Repeat) data |= LPARAM(1) << 30;
      if (In.Vk)
        PostMessage(target, down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), In.Vk, data);
      for (char c : In.Text) PostMessage(target, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(Byte(c)), data);
      return;
    }
    case TKind::Motion:
    case TKind::Press:
    case TKind::Release: {
      unsigned mask = 0;
      switch (In.Button) {
        case 1: mask = Button1Mask; break;
        case 2: mask = Button2Mask; break;
        case 3: mask = Button3Mask; break;
      }
      const bool wheel = In.Button == 4 || In.Button == 5;
      if (In.Kind != TKind::Motion && !mask && !wheel) return;  // sideways wheel, extra buttons
      if (wheel && In.Kind == TKind::Release) return;           // a wheel step is one press
      unsigned after = In.State;
      if (In.Kind == TKind::Press) after |= mask;
      if (In.Kind == TKind::Release) after &= ~mask;
      SyncKeys(after, 0, false, 0);
      POINT screen{In.X, In.Y};
      ClientToScreen(In.Wnd, &screen);
      SetCursorPos(screen.X, screen.Y);
      HWND target = GetCapture();
      if (!target) {
        if (!IsWindowEnabled(In.Wnd)) return;  // a modal loop holds input
        POINT p{In.X, In.Y};
        target = DeepestAt(In.Wnd, p);
      }
      const WPARAM keys = MouseKeys(after);
      if (wheel) {
        // Over the window under the pointer, as the headless display injects it.
        PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(Word(keys), Word(In.Button == 4 ? 120 : -120)),
                    MAKELPARAM(Word(screen.X), Word(screen.Y)));
        return;
      }
      POINT c = screen;
      ScreenToClient(target, &c);
      UINT msg = WM_MOUSEMOVE;
      if (In.Kind != TKind::Motion) {
        const bool press = In.Kind == TKind::Press;
        switch (In.Button) {
          case 1: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
          case 2: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
          default: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        }
        if (press) {
          TLastPress& last = tLastPress;
          const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
          if (last.Target == target && last.Button == In.Button && XTime(In.When - last.When) <= GetDoubleClickTime() &&
              std::abs(screen.X - last.Pt.X) <= cx && std::abs(screen.Y - last.Pt.Y) <= cy &&
              WantsDoubleClicks(target)) {
            msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;  // the same step for every button
            last = TLastPress{};  // a third press starts over
          } else {
            last = TLastPress{In.Button, In.When, target, screen};
          }
        }
      }
      PostMessage(target, msg, keys, MAKELPARAM(Word(c.X), Word(c.Y)));
      return;
    }
  }
}

class TX11Display : public TVyxDisplayBackend {
 public:
  explicit TX11Display(std::shared_ptr<TX11Core> Core) : FCore(std::move(Core)) {}
  ~TX11Display() override { FCore->Close(); }
  String Name() const override { return "x11"; }
  void WindowCreated(HWND Wnd, const TRect& Bounds, DWORD Style, HWND Owner) override {
    FCore->Created(Wnd, Bounds, Style, Owner);
  }
  void WindowShown(HWND Wnd) override { FCore->Shown(Wnd, true); }
  void WindowHidden(HWND Wnd) override { FCore->Shown(Wnd, false); }
  void WindowMoved(HWND Wnd, const TRect& Bounds) override { FCore->Moved(Wnd, Bounds); }
  void WindowRetitled(HWND Wnd, const String& Title) override { FCore->Retitled(Wnd, Title); }
  void WindowDestroyed(HWND Wnd) override { FCore->Destroyed(Wnd); }
  void SurfaceChanged(HWND Wnd, const TRect& Rect, const TVyxSurfacePixels& Pixels) override {
    FCore->Surface(Wnd, Rect, Pixels);
  }
  void Flush() override { FCore->Flush(); }

 private:
  std::shared_ptr<TX11Core> FCore;
};

}  // namespace

std::unique_ptr<TVyxDisplayBackend> VyxCreateX11Display(const String& DisplayName, String& Error) {
  auto core = std::make_shared<TX11Core>();
  if (!core->Open(DisplayName, Error)) return nullptr;
  return std::make_unique<TX11Display>(std::move(core));
}
