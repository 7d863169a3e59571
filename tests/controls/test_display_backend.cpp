// The display seam: what a backend is told about top-level windows, and the key data flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "DisplayBackend.h"
#include "Messages.h"
#include "WinGDI.h"
#include "WinUser.h"
#include "WinUserUI.h"

namespace {

// One line a call, so a test compares the whole sequence at once.
class TRecorder : public TVyxDisplayBackend {
 public:
  // Guards Calls, which Add appends to and Take empties; one test shows a window from a worker
  // thread, so reports need not come from the test's own thread.
  std::mutex Lock;
  std::vector<String> Calls;
  uint32_t LastPixel = 0;  // the top-left pixel of the last changed rectangle

  String Name() const override { return "recorder"; }
  // Rectangles are logged as edges, not sizes: a window made at 10,20 and 100 by 50 reads "created
  // 10,20,110,70". The suffix " owned" appears just when Owner is not null.
  void WindowCreated(HWND, const TRect& B, DWORD, HWND Owner) override {
    Add(Format("created %d,%d,%d,%d%s", {B.Left, B.Top, B.Right, B.Bottom, Owner ? " owned" : ""}));
  }
  void WindowShown(HWND) override { Add("shown"); }
  void WindowHidden(HWND) override { Add("hidden"); }
  void WindowMoved(HWND, const TRect& B) override {
    Add(Format("moved %d,%d,%d,%d", {B.Left, B.Top, B.Right, B.Bottom}));
  }
  void WindowRetitled(HWND, const String& T) override { Add("title " + T); }
  void WindowDestroyed(HWND) override { Add("destroyed"); }
  void SurfaceChanged(HWND, const TRect& R, const TVyxSurfacePixels& P) override {
    // Stride counts bytes and a pixel takes four, so the address is row R.Top, then R.Left * 4
    // bytes in. The mask drops the top byte, so whatever the surface keeps there cannot upset a
    // comparison. R must hold at least one pixel of the surface.
    LastPixel = *reinterpret_cast<const uint32_t*>(P.Bits + R.Top * P.Stride + R.Left * 4) & 0xFFFFFF;
    Add(Format("pixels %d,%d,%d,%d of %dx%d", {R.Left, R.Top, R.Right, R.Bottom, P.Width, P.Height}));
  }

  // Moving the list out leaves Calls empty, so each expectation covers just what was reported
  // since the previous Take.
  std::vector<String> Take() {
    std::lock_guard<std::mutex> g(Lock);
    return std::move(Calls);
  }

 private:
  void Add(const String& S) {
    std::lock_guard<std::mutex> g(Lock);
    Calls.push_back(S);
  }
};

const char* PlainClass() {
  // The static's initialiser runs on the first call and not again, so the tests can share one
  // window class without registering its name twice.
  static bool once = [] {
    WNDCLASS c;
    c.lpfnWndProc = &DefWindowProc;
    c.lpszClassName = "TVyxSeamTestWindow";
    return RegisterClass(&c) != 0;
  }();
  (void)once;
  return "TVyxSeamTestWindow";
}

// The default style lacks WS_VISIBLE, so the window starts hidden, and WS_POPUP alone adds no
// caption or border. That is why the surface sizes in the tests equal W by H.
HWND MakeTop(const char* Title, int X, int Y, int W, int H, DWORD Style = WS_POPUP) {
  return CreateWindowEx(0, PlainClass(), Title, Style, X, Y, W, H, 0, 0, 0, nullptr);
}

// The child has WS_VISIBLE from the start, so it needs no ShowWindow of its own and appears
// together with its parent.
HWND MakeChild(HWND Parent, int X, int Y, int W, int H) {
  return CreateWindowEx(0, PlainClass(), "", WS_CHILD | WS_VISIBLE, X, Y, W, H, Parent, 0, 0, nullptr);
}

void Paint(HWND Wnd, COLORREF Color) {
  HDC dc = GetDC(Wnd);
  RECT r;
  GetClientRect(Wnd, &r);
  HBRUSH b = CreateSolidBrush(Color);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(Wnd, dc);
}

class DisplaySeam : public ::testing::Test {
 protected:
  TRecorder* Rec = nullptr;
  void SetUp() override {
    auto r = std::make_unique<TRecorder>();
    // The pointer is taken before the move, because r is null once the backend has been handed
    // over. Rec does not own the recorder.
    Rec = r.get();
    VyxSetDisplayBackend(std::move(r));
    Rec->Take();  // windows other tests left showing
  }
  void TearDown() override { VyxSetDisplayBackend(nullptr); }
};

using Calls = std::vector<String>;

TEST_F(DisplaySeam, TopLevelLifeIsOneCleanSequence) {
  HWND w = MakeTop("First", 10, 20, 100, 50);
  EXPECT_EQ(Rec->Take(), Calls{}) << "a hidden window is not shown anywhere yet";
  ShowWindow(w, SW_SHOW);
  // Showing erases the background at once (WM_ERASEBKGND inside the placement, as in Win32).
  EXPECT_EQ(Rec->Take(), (Calls{"created 10,20,110,70", "title First", "shown", "pixels 0,0,100,50 of 100x50"}));
  Paint(w, RGB(9, 8, 7));
  EXPECT_EQ(Rec->Take(), Calls{"pixels 0,0,100,50 of 100x50"});
  ShowWindow(w, SW_SHOW);
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Rec->Take(), Calls{}) << "nothing changed";
  // The reported edges are 30 + 120 = 150 and 40 + 60 = 100. The move alone reports no pixels;
  // those follow with the next painting.
  MoveWindow(w, 30, 40, 120, 60, TRUE);
  EXPECT_EQ(Rec->Take(), Calls{"moved 30,40,150,100"});
  Paint(w, RGB(9, 8, 7));
  EXPECT_EQ(Rec->Take(), Calls{"pixels 0,0,120,60 of 120x60"}) << "the surface follows the size";
  SetWindowText(w, "Caf\xE9");
  EXPECT_EQ(Rec->Take(), Calls{"title Caf\xE9"});
  // Painting between the hide and the show is reported by no call of its own. The pixels come
  // after "shown", and the LastPixel check proves they hold what was painted meanwhile.
  ShowWindow(w, SW_HIDE);
  Paint(w, RGB(9, 8, 7));
  SetWindowPos(w, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(Rec->Take(), (Calls{"hidden", "shown", "pixels 0,0,120,60 of 120x60"}))
      << "a hidden window's pixels wait for it to show again";
  // RGB() keeps red in the lowest byte, so RGB(9, 8, 7) is 0x070809, while the surface word has
  // red highest and reads 0x090807.
  EXPECT_EQ(Rec->LastPixel, 0x090807u);
  DestroyWindow(w);
  EXPECT_EQ(Rec->Take(), Calls{"destroyed"});
}

TEST_F(DisplaySeam, ChildWindowsArePixelsOfTheirTopLevelWindow) {
  HWND top = MakeTop("Top", 0, 0, 80, 60);
  HWND child = MakeChild(top, 0, 0, 30, 20);
  HWND inner = MakeChild(child, 5, 6, 10, 8);
  MoveWindow(child, 20, 10, 30, 20, TRUE);
  EXPECT_EQ(Rec->Take(), Calls{}) << "children of a hidden window";
  ShowWindow(top, SW_SHOW);
  Rec->Take();
  // The offsets add up through both parents: 20 + 5 = 25 and 10 + 6 = 16, and the 10 by 8 size
  // gives the far corner 35,24.
  Paint(inner, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(Rec->Take(), Calls{"pixels 25,16,35,24 of 80x60"});
  EXPECT_EQ(Rec->LastPixel, 0x123456u) << "BGRX words read as 0x00RRGGBB";
  MoveWindow(child, 75, 55, 30, 20, TRUE);  // mostly outside its parent
  EXPECT_EQ(Rec->Take(), Calls{});
  // Uncut, the child would reach 75 + 30 = 105 and 55 + 20 = 75; the 80 by 60 surface of the top
  // window ends it at 80,60.
  Paint(child, RGB(1, 2, 3));
  EXPECT_EQ(Rec->Take(), Calls{"pixels 75,55,80,60 of 80x60"}) << "cut to the surface";
  HRGN part = CreateRectRgn(10, 12, 30, 20);
  // Nothing is drawn through this DC, yet a change is expected: the report follows the area the DC
  // was clipped to, not what was painted.
  HDC dc = GetDCEx(top, part, 0);
  DeleteObject(part);
  ReleaseDC(top, dc);
  EXPECT_EQ(Rec->Take(), Calls{"pixels 10,12,30,20 of 80x60"}) << "only what the DC could reach";
  DestroyWindow(top);
  EXPECT_EQ(Rec->Take(), Calls{"destroyed"}) << "the children's end is not the display's business";
}

TEST_F(DisplaySeam, NewBackendIsToldAboutWindowsAlreadyShowing) {
  HWND owner = MakeTop("Owner", 1, 2, 30, 40);
  ShowWindow(owner, SW_SHOW);
  HWND owned = CreateWindowEx(0, PlainClass(), "Owned", WS_POPUP, 5, 5, 10, 10, owner, 0, 0, nullptr);
  ShowWindow(owned, SW_SHOW);
  HWND hidden = MakeTop("Hidden", 0, 0, 10, 10);
  auto again = std::make_unique<TRecorder>();
  TRecorder* r2 = again.get();
  VyxSetDisplayBackend(std::move(again));
  // The new recorder has replaced the one from SetUp, so Rec must follow it.
  Rec = r2;
  Calls calls = r2->Take();  // other tests may have left windows showing: look for ours
  // Gives the index of the first match, or calls.size() when there is none. The two ASSERT_LT
  // lines rule that out before o and d are used as indexes, and the "Hidden" check expects exactly
  // that value.
  auto at = [&calls](const char* S) { return std::find(calls.begin(), calls.end(), S) - calls.begin(); };
  const auto o = at("title Owner"), d = at("title Owned");
  ASSERT_LT(o, Integer(calls.size()));
  ASSERT_LT(d, Integer(calls.size()));
  EXPECT_LT(o, d) << "the bottom window first";
  // "created" stands directly before a window's title and "shown" directly after it, so the
  // neighbours of the title belong to the same window.
  EXPECT_EQ(calls[size_t(o - 1)], "created 1,2,31,42");
  EXPECT_EQ(calls[size_t(d - 1)], "created 5,5,15,15 owned");
  EXPECT_EQ(calls[size_t(d + 1)], "shown");
  EXPECT_EQ(at("title Hidden"), Integer(calls.size()));
  DestroyWindow(hidden);
  DestroyWindow(owned);
  DestroyWindow(owner);
}

TEST_F(DisplaySeam, WindowsOfAnEndedThreadAreDroppedFromTheDisplay) {
  // The thread ends without destroying its window, and join makes sure it has ended before the
  // next step. The Take that follows discards what the worker's own showing reported.
  std::thread([] { ShowWindow(MakeTop("Worker", 0, 0, 10, 10), SW_SHOW); }).join();
  Rec->Take();
  HWND w = MakeTop("Main", 0, 0, 10, 10);
  ShowWindow(w, SW_SHOW);
  Calls calls = Rec->Take();
  ASSERT_FALSE(calls.empty());
  // The dead thread's window must be dropped before the new one is announced, so just the first
  // entry is checked.
  EXPECT_EQ(calls.front(), "destroyed");
  DestroyWindow(w);
}

TEST(DisplaySelection, UnknownOrUnreachableDisplaysKeepTheCurrentOne) {
  struct Case {
    const char* Name;
    const char* Display;
    const char* Error;
  } cases[] = {
      {"wayland", "", "unknown display backend 'wayland'"},
      {"x11", "127.0.0.1:4999.0", "cannot open X display '127.0.0.1:4999.0'"},
  };
  // One case fails on the backend's name, the other on opening the display. Both must return
  // false, fill in the error and leave the headless backend in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    String error;
    EXPECT_FALSE(VyxSelectDisplay(c.Name, c.Display, &error));
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(VyxDisplay().Name(), "headless");
  }
  EXPECT_TRUE(VyxSelectDisplay("headless"));
}

TEST(DisplayKeys, TranslateMessageLeavesKeysWhoseCharactersThePlatformPosted) {
  struct Case {
    LPARAM Data;
    bool Translated;
  } cases[] = {{1, true}, {1 | VYX_KEYDATA_CHARS_POSTED, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Data);
    MSG m;
    // Empties the queue first, so a character left by the previous case cannot be taken for this
    // one's.
    while (PeekMessage(&m, HWND(-1), 0, 0, PM_REMOVE)) {
    }
    MSG key;
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    key.lParam = c.Data;
    EXPECT_EQ(TranslateMessage(&key) != FALSE, c.Translated);
    // The return value and the queue must agree: a WM_CHAR is there exactly when TranslateMessage
    // said it translated. With the flag set, a second WM_CHAR would type the character twice.
    EXPECT_EQ(PeekMessage(&m, 0, WM_CHAR, WM_CHAR, PM_REMOVE) != FALSE, c.Translated);
  }
}

}  // namespace
