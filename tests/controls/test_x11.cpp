// The X11 display against a private Xvfb: windows appear with their bounds and pixels, and X input
// comes back as messages at the right client coordinates.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ControlsTestUtil.h"
#include "DisplayBackend.h"
#include "StdCtrls.h"
#include "WinGDI.h"
#include "WinUser.h"
#include "WinUserUI.h"

// Last: Xlib's macros must not meet the headers above, nor its Time and Screen our functions.
#define Time XTime
#define Screen XScreen
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Time
#undef Screen

namespace {

// ---- A private X server ----

String FindOnPath(const char* Name) {
  const char* path = getenv("PATH");
  String p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound is inclusive so that the last entry is still tried: for "/a:/b", five characters
  // long, start takes the values 0, 3 and then 6, which ends the loop.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == String::npos) end = p.size();
    String candidate = p.substr(start, end - start) + "/" + Name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Xvfb picks a free display number itself (-displayfd) and writes it to us.
class TXvfb {
 public:
  String Display;
  String Error;

  // Forks the server with the write end of a pipe as its -displayfd and blocks until the display
  // number arrives. On success Display has the form ":7". On failure it returns false, with Error
  // set when the executable is missing or no number came, and left empty when pipe or fork failed.
  bool Start() {
    String exe = FindOnPath("Xvfb");
    if (exe.empty()) {
      Error = "Xvfb is not installed";
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Pipe descriptors survive an exec under the same number, so the server can be told which one
    // to write to as plain text. The string must outlive argv, which points into it.
    String fd = std::to_string(fds[1]);
    std::vector<const char*> argv = {exe.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset", nullptr};
    FPid = fork();
    if (FPid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      execv(argv[0], const_cast<char* const*>(argv.data()));
      // Reached only when execv fails. _exit skips the exit handlers and buffered output that the
      // child inherited from the test process.
      _exit(127);
    }
    // The parent has to give up its own write end. Otherwise a server that dies early would not
    // show as end of file, and the poll below would wait out its whole timeout.
    close(fds[1]);
    if (FPid < 0) {
      close(fds[0]);
      return false;
    }
    String number;
    pollfd pfd{fds[0], POLLIN, 0};
    // Reads one byte at a time, waiting up to 10 seconds for each. A newline, end of file or a
    // timeout ends the loop, so "7\n" leaves "7" and a server that failed leaves nothing.
    while (poll(&pfd, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      Error = "Xvfb did not start";
      Stop();
      return false;
    }
    Display = ":" + number;
    return true;
  }

  void Stop() {
    // Makes a second Stop harmless, and matters for kill too: a pid of -1 would signal every
    // process the user may signal, not one child.
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

  ~TXvfb() { Stop(); }

 private:
  pid_t FPid = -1;
};

// One server shared by the whole suite. Null means that it could not be started, which SetUp turns
// into skipped tests.
TXvfb* gServer = nullptr;

// ---- What the test windows receive ----

struct TSeenMsg {
  HWND Wnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  // The words go through SHORT to keep their sign: 0xFFFF is the coordinate -1, not 65535. X and Y
  // make sense only for messages that carry a position in LParam.
  int X() const { return int(SHORT(LOWORD(LParam))); }
  int Y() const { return int(SHORT(HIWORD(LParam))); }
};
// Messages in order of arrival, from every window of the logging classes. Tests clear it when a
// new observation begins, so an old message cannot satisfy a later wait.
std::vector<TSeenMsg> gSeen;

bool Interesting(UINT M) {
  return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_KEYFIRST && M <= WM_KEYLAST) || M == WM_SETFOCUS ||
         M == WM_KILLFOCUS || M == WM_CLOSE;
}

// Logs before the default handling, so a message is on record even when DefWindowProc destroys the
// window because of it, as happens with WM_CLOSE.
LRESULT LoggingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Interesting(Msg)) gSeen.push_back({Wnd, Msg, WParam, LParam});
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// Registers the class on first use and finds it again afterwards. There are two names because the
// double-click style belongs to a class and not to a single window.
const char* LoggingClass(bool DoubleClicks) {
  const char* name = DoubleClicks ? "TVyxX11TestDbl" : "TVyxX11Test";
  WNDCLASS existing;
  if (!GetClassInfo(0, name, &existing)) {
    WNDCLASS c;
    c.lpfnWndProc = &LoggingProc;
    c.lpszClassName = name;
    c.style = DoubleClicks ? 0x0008 : 0;  // CS_DBLCLKS
    RegisterClass(&c);
  }
  return name;
}

// Dispatches what arrives (as an application loop would, TranslateMessage included) until Done.
bool PumpUntil(const std::function<bool()>& Done, int Ms = 5000) {
  // Each round empties the queue and paints before it asks Done, so Done is asked at least once
  // even with a zero timeout. The result is false when the deadline passed first.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    VyxPaintPending();
    if (Done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(2000);
  }
}

bool Saw(UINT Msg, HWND Wnd = 0) {
  for (auto& s : gSeen)
    if (s.Msg == Msg && (!Wnd || s.Wnd == Wnd)) return true;
  return false;
}

// Keeps the order of the log, not that of Msgs, so element 0 of the result is the earliest match.
std::vector<TSeenMsg> Only(std::initializer_list<UINT> Msgs) {
  std::vector<TSeenMsg> r;
  for (auto& s : gSeen)
    for (UINT m : Msgs)
      if (s.Msg == m) r.push_back(s);
  return r;
}

// ---- The fixture ----

class X11Display : public ctltest::ControlsTest {
 protected:
  // A failed start is not an error here. It only leaves gServer null, and each test then skips
  // itself.
  static void SetUpTestSuite() {
    gServer = new TXvfb;
    if (!gServer->Start()) {
      delete gServer;
      gServer = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete gServer;
    gServer = nullptr;
  }

  // The skip comes before the base SetUp, and TearDown returns on the same condition, so the base
  // class's SetUp and TearDown stay paired. Dpy is the test's own connection, through which it
  // asks the server what is really there and injects input.
  void SetUp() override {
    if (!gServer) GTEST_SKIP() << "no X server for the test (Xvfb missing or failed)";
    ControlsTest::SetUp();
    String error;
    ASSERT_TRUE(VyxSelectDisplay("x11", gServer->Display, &error)) << error;
    Dpy = XOpenDisplay(gServer->Display.c_str());
    ASSERT_NE(Dpy, nullptr);
    gSeen.clear();
  }

  void TearDown() override {
    if (!gServer) return;
    // Destroys the windows while the X11 display is still selected. Some tests have already
    // destroyed theirs, hence the IsWindow check.
    for (HWND h : Made)
      if (IsWindow(h)) DestroyWindow(h);
    VyxSelectDisplay("headless");
    if (Dpy) XCloseDisplay(Dpy);
    ControlsTest::TearDown();
  }

  // The window starts hidden, since neither the default style nor WS_POPUP includes WS_VISIBLE;
  // tests call ShowWindow themselves. B is in screen coordinates.
  HWND Top(const char* Title, TRect B, DWORD Style = WS_OVERLAPPEDWINDOW, bool DoubleClicks = false) {
    HWND h = CreateWindowEx(0, LoggingClass(DoubleClicks), Title, Style, B.Left, B.Top, B.Width(), B.Height(), 0,
                            0, 0, nullptr);
    Made.push_back(h);
    return h;
  }

  // B is relative to the parent's client area. The child is not added to Made because it is
  // destroyed together with its parent.
  HWND Child(HWND Parent, TRect B) {
    return CreateWindowEx(0, LoggingClass(false), "", WS_CHILD | WS_VISIBLE, B.Left, B.Top, B.Width(), B.Height(),
                          Parent, 0, 0, nullptr);
  }

  // The top-level X window with this title, 0 when there is none.
  Window Find(const String& Title) {
    // Requests still queued on the display's side have to go out before this separate connection
    // asks, or a window just shown could be missed.
    VyxDisplay().Flush();
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    Atom netName = XInternAtom(Dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(Dpy, "UTF8_STRING", False);
    // Lists only direct children of the root. That is enough because no window manager is started
    // on this server that would put top-level windows inside frames.
    if (!XQueryTree(Dpy, DefaultRootWindow(Dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      // The length of 1024 counts 32-bit units, so up to 4096 bytes of title are read. A window
      // without the property leaves data null and is passed over.
      if (XGetWindowProperty(Dpy, kids[i], netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
              Success &&
          data) {
        if (String(reinterpret_cast<char*>(data), count) == Title) found = kids[i];
        XFree(data);
      }
    }
    if (kids) XFree(kids);
    return found;
  }

  XWindowAttributes Attributes(Window W) {
    XWindowAttributes a{};
    XGetWindowAttributes(Dpy, W, &a);
    return a;
  }

  // The pixel X shows, as 0x00RRGGBB.
  uint32_t PixelOnX(Window W, int X, int Y) {
    // The failure value 0xFFFFFFFF cannot be mistaken for a colour, because real pixels are masked
    // to 24 bits.
    XImage* img = XGetImage(Dpy, W, X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFF;
    uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
  }

  void Fill(HWND Wnd, COLORREF Color) {
    HDC dc = GetDC(Wnd);
    RECT r;
    GetClientRect(Wnd, &r);
    HBRUSH b = CreateSolidBrush(Color);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(Wnd, dc);
  }

  void MovePointer(int X, int Y) {
    // Coordinates are those of the root window, and -1 means the screen the pointer is on. The
    // last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so there is
    // none. XSync returns once the server has processed the request.
    XTestFakeMotionEvent(Dpy, -1, X, Y, CurrentTime);
    XSync(Dpy, False);
  }

  void Button(unsigned B, bool Down) {
    // X reports the wheel as buttons: a press and release of button 4 is one step up.
    XTestFakeButtonEvent(Dpy, B, Down ? True : False, CurrentTime);
    XSync(Dpy, False);
  }

  void Key(KeySym S, bool Down) {
    XTestFakeKeyEvent(Dpy, XKeysymToKeycode(Dpy, S), Down ? True : False, CurrentTime);
    XSync(Dpy, False);
  }

  // A key code that types S, binding S to a spare key code when the keyboard has none (the server
  // is ours; the change ends with it).
  KeyCode KeycodeFor(KeySym S) {
    if (KeyCode c = XKeysymToKeycode(Dpy, S)) return c;
    int lo, hi, per;
    XDisplayKeycodes(Dpy, &lo, &hi);
    KeySym* map = XGetKeyboardMapping(Dpy, KeyCode(lo), hi - lo + 1, &per);
    KeyCode spare = 0;
    // The map holds per symbols for each key code, so those of c begin at (c - lo) * per; with lo
    // 8 and per 7, key code 10 begins at 14. A key code counts as spare only if all its symbols
    // are NoSymbol.
    for (int c = hi; c >= lo && !spare; --c) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(c - lo) * per + i] == NoSymbol;
      if (empty) spare = KeyCode(c);
    }
    XFree(map);
    // Zero is never a valid key code, so callers can test for it.
    if (!spare) return 0;
    // The same symbol fills the plain and the shifted position, so the key types S whether Shift
    // is down or not.
    KeySym syms[2] = {S, S};
    XChangeKeyboardMapping(Dpy, spare, 2, syms, 1);
    XSync(Dpy, False);
    return spare;
  }

  Display* Dpy = nullptr;
  std::vector<HWND> Made;
};

TEST_F(X11Display, TopLevelWindowsAreMappedMovedHiddenAndDestroyedOnTheDisplay) {
  HWND h = Top("Life", Bounds(40, 30, 200, 120));
  EXPECT_EQ(Find("Life"), Window(0)) << "not before it shows";
  ShowWindow(h, SW_SHOW);
  Window w = Find("Life");
  ASSERT_NE(w, Window(0));
  XWindowAttributes a = Attributes(w);
  EXPECT_EQ(a.map_state, IsViewable);
  // Nothing on this server moves or frames the window, so X's geometry has to equal the requested
  // bounds exactly.
  EXPECT_EQ(TRect(Bounds(a.x, a.y, a.width, a.height)), Bounds(40, 30, 200, 120));

  MoveWindow(h, 50, 60, 300, 150, TRUE);
  VyxDisplay().Flush();
  a = Attributes(w);
  EXPECT_EQ(TRect(Bounds(a.x, a.y, a.width, a.height)), Bounds(50, 60, 300, 150));

  // One byte each in the Windows code page becomes two bytes for the accented letter and three for
  // the euro sign. Finding the same w also shows that a new title keeps the X window.
  SetWindowText(h, "Caf\xE9 \x80");
  EXPECT_EQ(Find("Caf\xC3\xA9 \xE2\x82\xAC"), w) << "titles reach X as UTF-8";

  ShowWindow(h, SW_HIDE);
  VyxDisplay().Flush();
  EXPECT_EQ(Attributes(w).map_state, IsUnmapped);

  DestroyWindow(h);
  EXPECT_EQ(Find("Caf\xC3\xA9 \xE2\x82\xAC"), Window(0));
}

TEST_F(X11Display, ShowsTheSurfaceAndRepaintsItWhenExposed) {
  HWND h = Top("Pixels", Bounds(0, 0, 64, 48), WS_POPUP);
  HWND c = Child(h, Bounds(16, 8, 20, 10));
  ShowWindow(h, SW_SHOW);
  Fill(h, RGB(0x20, 0x40, 0x60));
  Fill(c, RGB(0xFF, 0, 0));
  Window w = Find("Pixels");
  ASSERT_NE(w, Window(0));
  // The child covers x 16 to 35 and y 8 to 17, so (35,17) is its last pixel and (36,18) the first
  // one diagonally outside. (63,47) is the last pixel of the parent.
  struct Probe {
    int X, Y;
    uint32_t Rgb;
  } probes[] = {{0, 0, 0x204060}, {63, 47, 0x204060}, {16, 8, 0xFF0000}, {35, 17, 0xFF0000}, {36, 18, 0x204060}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(PixelOnX(w, p.X, p.Y), p.Rgb);
  }
  // Xvfb keeps no backing store: after a remap only our Expose handler can bring the pixels back.
  XUnmapWindow(Dpy, w);
  // Paints over the place on the root while the window is away, so that leftover pixels cannot
  // pass for a repaint.
  XFillRectangle(Dpy, DefaultRootWindow(Dpy), DefaultGC(Dpy, DefaultScreen(Dpy)), 0, 0, 64, 48);
  XMapWindow(Dpy, w);
  XSync(Dpy, False);
  EXPECT_TRUE(PumpUntil([&] {
    for (const Probe& p : probes)
      if (PixelOnX(w, p.X, p.Y) != p.Rgb) return false;
    return true;
  }));
}

TEST_F(X11Display, ClicksAndTheWheelReachTheWindowUnderThePointer) {
  HWND h = Top("Click", Bounds(100, 100, 200, 100), WS_POPUP);
  HWND c = Child(h, Bounds(50, 20, 60, 30));
  ShowWindow(h, SW_SHOW);
  ASSERT_NE(Find("Click"), Window(0));
  // The pointer lands on (160,125): the parent's origin, plus the child's offset (50,20), plus the
  // point (10,5) inside the child that the messages must report.
  MovePointer(100 + 50 + 10, 100 + 20 + 5);
  Button(1, true);
  Button(1, false);
  Button(4, true);
  Button(4, false);
  // The wheel step was injected last, so once it arrives the button messages before it are in the
  // log as well.
  ASSERT_TRUE(PumpUntil([] { return Saw(WM_MOUSEWHEEL); }));
  auto clicks = Only({WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(clicks.size(), 2u);
  for (auto& m : clicks) {
    SCOPED_TRACE(m.Msg);
    EXPECT_EQ(m.Wnd, c);
    EXPECT_EQ(m.X(), 10);
    EXPECT_EQ(m.Y(), 5);
  }
  EXPECT_EQ(clicks[0].Msg, WM_LBUTTONDOWN);
  EXPECT_EQ(clicks[0].WParam, MK_LBUTTON);
  EXPECT_EQ(clicks[1].WParam, WPARAM(0)) << "the button is up after its release";
  auto wheel = Only({WM_MOUSEWHEEL});
  ASSERT_EQ(wheel.size(), 1u) << "a wheel step is one message";
  EXPECT_EQ(SHORT(HIWORD(wheel[0].WParam)), 120);
  EXPECT_EQ(wheel[0].X(), 160) << "wheel positions are screen coordinates";
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor, (POINT{160, 125}));
  // Moving off the child, even with the button down, goes to the parent.
  MovePointer(105, 105);
  ASSERT_TRUE(PumpUntil([&] { return Saw(WM_MOUSEMOVE, h); }));
}

TEST_F(X11Display, DoubleClicksOnlyForClassesThatAskForThem) {
  struct Case {
    bool DoubleClicks;
    UINT Second;
  } cases[] = {{true, WM_LBUTTONDBLCLK}, {false, WM_LBUTTONDOWN}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.DoubleClicks);
    String title = "Dbl" + std::to_string(n++);
    HWND h = Top(title.c_str(), Bounds(300, 300, 50, 50), WS_POPUP, k.DoubleClicks);
    ShowWindow(h, SW_SHOW);
    ASSERT_NE(Find(title), Window(0));
    gSeen.clear();
    MovePointer(310, 310);
    for (int i = 0; i < 2; ++i) {
      Button(1, true);
      Button(1, false);
    }
    // Each release follows its press, so two releases mean that both presses have been logged.
    ASSERT_TRUE(PumpUntil([] { return Only({WM_LBUTTONUP}).size() == 2; }));
    auto m = Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(m[1].Msg, k.Second);
    DestroyWindow(h);
  }
}

TEST_F(X11Display, KeysBecomeKeyAndCharacterMessagesOfTheFocusedWindow) {
  HWND h = Top("Keys", Bounds(10, 10, 80, 60));
  ShowWindow(h, SW_SHOW);
  Window w = Find("Keys");
  ASSERT_NE(w, Window(0));
  // No window manager hands out the focus here, so the test sets it. X accepts only a viewable
  // window for this, which is why the window is shown first.
  XSetInputFocus(Dpy, w, RevertToParent, CurrentTime);
  XSync(Dpy, False);
  ASSERT_TRUE(PumpUntil([&] { return Saw(WM_SETFOCUS, h); }));
  EXPECT_EQ(GetFocus(), h);
  struct Case {
    const char* Id;
    KeySym Sym;
    bool Shift;
    // The key-down messages expected, compared exactly. An empty list means that none may arrive,
    // as for the accented letter and the euro sign, which come only as characters.
    std::vector<WPARAM> Downs;
    const char* Chars;
  } cases[] = {
      {"letter", XK_a, false, {'A'}, "a"},
      {"shifted letter", XK_a, true, {VK_SHIFT, 'A'}, "A"},
      {"shifted digit", XK_1, true, {VK_SHIFT, '1'}, "!"},
      {"punctuation", XK_semicolon, false, {0xBA}, ";"},
      {"enter", XK_Return, false, {VK_RETURN}, "\r"},
      {"delete types nothing", XK_Delete, false, {VK_DELETE}, ""},
      {"arrow", XK_Left, false, {VK_LEFT}, ""},
      {"latin-1 letter", XK_eacute, false, {}, "\xE9"},
      {"euro sign in the code page", XK_EuroSign, false, {}, "\x80"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Id);
    // This may change the keyboard mapping, so it comes before the log is cleared and the keys are
    // sent.
    KeyCode code = KeycodeFor(k.Sym);
    ASSERT_NE(code, 0);
    gSeen.clear();
    if (k.Shift) Key(XK_Shift_L, true);
    XTestFakeKeyEvent(Dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(Dpy, code, False, CurrentTime);
    if (k.Shift) Key(XK_Shift_L, false);
    // F12 closes the case: everything before its WM_KEYDOWN belongs to the key under test.
    Key(XK_F12, true);
    Key(XK_F12, false);
    // The release of F12 is the last event injected, so the case is complete in the log when it
    // shows up.
    ASSERT_TRUE(PumpUntil([] {
      for (auto& m : gSeen)
        if (m.Msg == WM_KEYUP && m.WParam == VK_F12) return true;
      return false;
    }));
    String chars;
    std::vector<WPARAM> downs;
    for (auto& m : gSeen) {
      if (m.Msg == WM_KEYDOWN && m.WParam == VK_F12) break;
      EXPECT_EQ(m.Wnd, h);
      if (m.Msg == WM_CHAR) chars += char(m.WParam);
      if (m.Msg == WM_KEYDOWN) downs.push_back(m.WParam);
    }
    EXPECT_EQ(chars, k.Chars) << "one WM_CHAR a character, TranslateMessage adding none";
    EXPECT_EQ(downs, k.Downs);
  }
}

TEST_F(X11Display, FocusMovesWithTheDisplaysFocus) {
  HWND a = Top("FocusA", Bounds(0, 0, 40, 40)), b = Top("FocusB", Bounds(50, 0, 40, 40));
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  Window wa = Find("FocusA"), wb = Find("FocusB");
  ASSERT_TRUE(wa && wb);
  EXPECT_EQ(GetActiveWindow(), b) << "showing a window activates it";
  // A condition that is never true makes this a plain 50 ms drain, which takes away the focus
  // messages caused by showing the windows. The result is of no interest.
  PumpUntil([] { return false; }, 50);
  gSeen.clear();  // from here on the focus moves only with the display's
  XSetInputFocus(Dpy, wa, RevertToParent, CurrentTime);
  XSync(Dpy, False);
  ASSERT_TRUE(PumpUntil([&] { return Saw(WM_SETFOCUS, a); }));
  XSetInputFocus(Dpy, wb, RevertToParent, CurrentTime);
  XSync(Dpy, False);
  ASSERT_TRUE(PumpUntil([&] { return Saw(WM_SETFOCUS, b); }));
  EXPECT_TRUE(Saw(WM_KILLFOCUS, a));
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(X11Display, TheWindowManagersCloseIsWM_CLOSE) {
  HWND h = Top("Closing", Bounds(0, 0, 30, 30));
  ShowWindow(h, SW_SHOW);
  Window w = Find("Closing");
  ASSERT_NE(w, Window(0));
  // Builds the message a window manager sends for its close button: type WM_PROTOCOLS, 32-bit
  // format, the WM_DELETE_WINDOW atom first and a time second.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask X delivers the event to the client that created the window, whatever
  // events that client has selected.
  XSendEvent(Dpy, w, False, NoEventMask, &e);
  XSync(Dpy, False);
  ASSERT_TRUE(PumpUntil([] { return Saw(WM_CLOSE); }));
  EXPECT_FALSE(IsWindow(h)) << "DefWindowProc destroys on WM_CLOSE";
  EXPECT_EQ(Find("Closing"), Window(0));
}

TEST_F(X11Display, AButtonOnAFormIsClickedThroughX) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(200, 150, 240, 160);
  form->SetCaption("X11 Form");
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBoundsRect(TRect(20, 20, 95, 45));
  button->SetCaption("Press");
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  Application()->ProcessMessages();
  Window w = Find("X11 Form");
  ASSERT_NE(w, Window(0));

  // What X shows is the form's surface, pixel for pixel.
  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(form->GetHandle()));
  XImage* img = XGetImage(Dpy, w, 0, 0, 240, 160, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int differ = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x)
      if ((uint32_t(XGetPixel(img, x, y)) & 0xFFFFFF) != (snap->Image()->GetPix(x, y) & 0xFFFFFF)) ++differ;
  XDestroyImage(img);
  EXPECT_EQ(differ, 0);

  // The point (250,180) is (50,30) in the form, inside the button's 20 to 95 by 20 to 45.
  MovePointer(200 + 50, 150 + 30);
  Button(1, true);
  Button(1, false);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (clicks == 0 && std::chrono::steady_clock::now() < end) {
    Application()->ProcessMessages();
    usleep(2000);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(X11Display, TypingIntoAnEditAndPickingFromAComboListThroughX) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 240, 160);
  form->SetCaption("X11 Dialog");
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBoundsRect(TRect(10, 10, 130, 31));
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBoundsRect(TRect(10, 50, 130, 71));
  combo->SetStyle(csDropDownList);
  for (const char* s : {"North", "East", "South", "West"}) combo->GetItems()->Add(s);
  form->Show();
  Application()->ProcessMessages();
  Window w = Find("X11 Dialog");
  ASSERT_NE(w, Window(0));
  // The counterpart of PumpUntil for forms, running the application's own message processing. Done
  // is asked once more after the deadline, so a condition met in the last round still counts.
  auto pumpUntil = [](const std::function<bool()>& Done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Done() && std::chrono::steady_clock::now() < end) {
      Application()->ProcessMessages();
      usleep(2000);
    }
    return Done();
  };

  // A click in the edit gives it the focus; the display's focus brings it the keys.
  MovePointer(100 + 60, 100 + 20);
  Button(1, true);
  Button(1, false);
  XSetInputFocus(Dpy, w, RevertToParent, CurrentTime);
  XSync(Dpy, False);
  ASSERT_TRUE(pumpUntil([&] { return GetFocus() == edit->Handle(); }));
  for (KeySym k : {KeySym(XK_h), KeySym(XK_i)}) {
    XTestFakeKeyEvent(Dpy, KeycodeFor(k), True, CurrentTime);
    XTestFakeKeyEvent(Dpy, KeycodeFor(k), False, CurrentTime);
  }
  XSync(Dpy, False);
  ASSERT_TRUE(pumpUntil([&] { return edit->GetText() == "hi"; })) << edit->GetText();
  POINT caret{};
  EXPECT_TRUE(GetCaretPos(&caret));
  EXPECT_EQ(edit->GetSelStart(), 2);

  // The combo's list opens as a window of its own on the display, right under the box.
  MovePointer(100 + 120, 100 + 60);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(pumpUntil([&] { return combo->GetListWindow() != nullptr; }));
  TVyxComboList* list = combo->GetListWindow();
  VyxDisplay().Flush();
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window popup = 0;
  XQueryTree(Dpy, DefaultRootWindow(Dpy), &root, &parent, &kids, &n);
  // The list is recognised by being visible, override-redirect, and placed at the box's lower left
  // corner: (10,71) in the form is (110,171) on the screen.
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a = Attributes(kids[i]);
    if (a.map_state == IsViewable && a.override_redirect && a.x == 100 + 10 && a.y == 100 + 71) popup = kids[i];
  }
  if (kids) XFree(kids);
  ASSERT_NE(popup, Window(0)) << "an override-redirect window where the list is";
  XWindowAttributes pa = Attributes(popup);
  EXPECT_EQ(pa.width, list->GetWidth());
  EXPECT_EQ(pa.height, list->GetHeight());

  // Items keep the order in which they were added, so index 2 is "South".
  TPoint south = list->ClientToScreen(CenterPoint(list->ItemRect(2)));
  MovePointer(south.X, south.Y);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(pumpUntil([&] { return !combo->GetDroppedDown(); }));
  EXPECT_EQ(combo->GetText(), "South");
  EXPECT_EQ(combo->GetItemIndex(), 2);
  VyxDisplay().Flush();
  EXPECT_EQ(Attributes(popup).map_state, IsUnmapped);
}

// Run by the test below in a process of its own, where the environment chooses the display.
TEST(X11FromEnvironment, ChildShowsAWindowOnTheDisplayNamedByTheEnvironment) {
  // An ordinary run of the test program has no such variable and skips this. Only the process
  // spawned below goes on.
  if (!getenv("VYX_X11_CHILD")) GTEST_SKIP() << "run by X11Display.TheEnvironmentChoosesTheDisplay";
  HWND h = CreateWindowEx(0, LoggingClass(false), "FromEnv", WS_POPUP, 5, 5, 20, 20, 0, 0, 0, nullptr);
  ShowWindow(h, SW_SHOW);
  // Nothing here selects a display, so the name shows what the environment led to.
  EXPECT_EQ(VyxDisplay().Name(), "x11");
  VyxDisplay().Flush();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
  int named = 0;
  for (unsigned i = 0; i < n; ++i) {
    char* name = nullptr;
    // XFetchName reads the older WM_NAME property, whereas Find reads _NET_WM_NAME, so this covers
    // the other place a title is stored.
    if (XFetchName(d, kids[i], &name) && name) {
      named += String(name) == "FromEnv";
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  XCloseDisplay(d);
  EXPECT_EQ(named, 1);
  DestroyWindow(h);
}

TEST_F(X11Display, TheEnvironmentChoosesTheDisplay) {
  // VYX_X11_CHILD has to be set, because a skipped test also exits with 0 and would look like
  // success here.
  std::vector<String> env = {"VYX_X11_CHILD=1", "VYX_DISPLAY=x11", "DISPLAY=" + gServer->Display};
  // Copies the rest of the environment without the two display variables, so that neither occurs
  // twice with different values. rfind with position 0 matches only at the start of the string.
  for (char** e = environ; *e; ++e) {
    String v = *e;
    if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("VYX_DISPLAY=", 0) != 0) env.push_back(v);
  }
  std::vector<char*> envp;
  // The pointers refer into the strings of env, which must not change from here until the spawn.
  for (String& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  String self(4096, '\0');
  // readlink returns a length and writes no terminator, so the string is cut to that length. A
  // failure gives -1, hence an empty path, and the spawn assertion then fails.
  self.resize(size_t(std::max<ssize_t>(0, readlink("/proc/self/exe", self.data(), self.size()))));
  String filter = "--gtest_filter=X11FromEnvironment.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal fails the first condition, so a crash is not read as an exit code.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's test failed";
}

}  // namespace
