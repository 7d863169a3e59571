/*
 * Checks the message layer with bare windows and threads: sent and posted messages, timers,
 * utility windows, and the life of windows and their classes. Most tests make a window whose
 * procedure, TestWndProc, records what arrives in the global gSeen; the fixture resets that record
 * and empties the queue before each test. Worker threads run a lambda through TBodyThread, and the
 * results they leave in the test's locals are read after the thread has been waited for. A message
 * sent to another thread's window runs on the thread that owns the window, so many tests turn on
 * whether that thread serves it while it waits itself. Timing tests use a virtual clock that they
 * advance by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "Classes_Thread.h"
#include "ControlsTestUtil.h"
#include "Messages.h"
#include "WinUser.h"
#include "Windows.h"

using ctltest::VirtualClock;

namespace {

// Runs a callable as a thread's body and hands it the thread object, which Synchronize needs. The
// lambdas capture locals of the test by reference, so the test has to wait for the thread before
// those locals go out of scope.
class TBodyThread : public TThread {
 public:
  using TBody = std::function<void(TBodyThread&)>;
  // The thread is created suspended and runs only after Start. The base class is constructed
  // before Body, so a thread that ran at once could call Body before it holds anything.
  explicit TBodyThread(TBody B) : TThread(true), Body(std::move(B)) {}
  TBody Body;

 protected:
  void Execute() override { Body(*this); }
};

constexpr UINT WM_PING = WM_USER + 1;  // answers WParam + 1
constexpr UINT WM_DONE = WM_USER + 2;  // posted when a worker is through
constexpr UINT WM_SEQ = WM_USER + 3;   // carries a sequence number

// What the test window procedure saw; reset by each test.
struct Seen {
  // The thread that ran the procedure for each WM_PING, in the order of arrival. An empty list
  // proves that a ping was not delivered.
  std::vector<DWORD> PingThreads;
  // Holds only WM_CREATE, WM_DESTROY and WM_NCDESTROY; the other messages do not get in here.
  std::vector<UINT> Messages;
  std::vector<WPARAM> Seq;
  bool Done = false;
  HWND Peer = 0;  // a window to send to from inside WM_PING, when set
};
Seen gSeen;

// With Peer set, a ping is passed on with WParam + 1, and 1 is added to the peer's answer. For
// WParam 1 the peer gets 2 and answers 3, so the first sender gets 4. Without Peer the answer to 1
// is 2.
LRESULT TestWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_PING:
      gSeen.PingThreads.push_back(GetCurrentThreadId());
      if (HWND peer = gSeen.Peer) {  // once: the peer's own procedure then answers plainly
        // Peer is cleared before the send, because the peer runs this same procedure and would
        // otherwise send the ping on again.
        gSeen.Peer = 0;
        return SendMessage(peer, WM_PING, WParam + 1, 0) + 1;
      }
      return LRESULT(WParam + 1);
    case WM_DONE: gSeen.Done = true; return 0;
    case WM_SEQ: gSeen.Seq.push_back(WParam); return 0;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY: gSeen.Messages.push_back(Msg); break;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// The static makes the registration happen on the first call only; a second one would fail, as the
// name is already taken. Later calls just return the name.
const char* TestClass() {
  static bool registered = [] {
    WNDCLASS cls{};
    cls.lpfnWndProc = &TestWndProc;
    cls.lpszClassName = "TVyxTestWindow";
    return RegisterClass(&cls) != 0;
  }();
  EXPECT_TRUE(registered);
  return "TVyxTestWindow";
}

// The window belongs to the thread that calls this, and that thread has to serve its messages and
// destroy it. Without a parent it is a popup, and it stays hidden unless Style has WS_VISIBLE.
HWND NewWindow(HWND Parent = 0, DWORD Style = 0) {
  return CreateWindowEx(0, TestClass(), "", Style | (Parent ? WS_CHILD : WS_POPUP), 0, 0, 10, 10, Parent, 0,
                        0, nullptr);
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = Seen();
    MSG m;
    // The messages are removed but not dispatched, so old posted ones leave no trace in the new
    // gSeen.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {  // nothing left over from an earlier test
    }
  }
};

}  // namespace

// ---- Sent messages served inside the waits of the receiving thread ----

enum class WaitKind { WaitFor, GetMessage, ModalLoop, MsgWait };

class SentWhileWaiting : public Messages, public ::testing::WithParamInterface<WaitKind> {};

// The worker stays blocked in SendMessage until the main thread serves the ping inside its wait.
// Only then does it post WM_DONE, which ends the loops. A wait that did not serve sent messages
// would leave both threads waiting for each other.
TEST_P(SentWhileWaiting, WorkerSendIsServedOnTheWindowThread) {
  HWND h = NewWindow();
  ASSERT_NE(h, 0u);
  LRESULT answer = 0;
  TBodyThread t([&](TBodyThread&) {
    answer = SendMessage(h, WM_PING, 41, 0);
    PostMessage(h, WM_DONE, 0, 0);
  });
  t.Start();
  switch (GetParam()) {
    case WaitKind::WaitFor:
      t.WaitFor();
      break;
    // GetMessage serves the ping inside the call and does not return for it. It returns for the
    // posted WM_DONE, and dispatching that sets Done.
    case WaitKind::GetMessage: {
      MSG m;
      while (!gSeen.Done && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      break;
    }
    case WaitKind::ModalLoop:
      while (!gSeen.Done) {
        MSG m;
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
          DispatchMessage(&m);
        else
          WaitMessage();
      }
      break;
    case WaitKind::MsgWait: {
      HANDLE th = t.GetHandle();
      // WAIT_OBJECT_0 means that the thread has ended; with one handle, WAIT_OBJECT_0 + 1 means
      // that there is input. The queue is then emptied before the next wait.
      while (MsgWaitForMultipleObjects(1, &th, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      }
      break;
    }
  }
  // The loops that stop at WM_DONE may get here while the worker is still finishing. Once it has
  // ended, its answer can be read.
  t.WaitFor();
  EXPECT_EQ(answer, 42);
  ASSERT_EQ(gSeen.PingThreads.size(), 1u);
  EXPECT_EQ(gSeen.PingThreads[0], MainThreadID);
  DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(Waits, SentWhileWaiting,
                         ::testing::Values(WaitKind::WaitFor, WaitKind::GetMessage, WaitKind::ModalLoop,
                                           WaitKind::MsgWait),
                         [](const auto& Info) {
                           switch (Info.param) {
                             case WaitKind::WaitFor: return "WaitFor";
                             case WaitKind::GetMessage: return "GetMessage";
                             case WaitKind::ModalLoop: return "ModalLoop";
                             case WaitKind::MsgWait: return "MsgWaitForMultipleObjects";
                           }
                           return "unknown";
                         });

TEST_F(Messages, ThreadsThatSendToEachOtherDoNotDeadlock) {
  HWND mainWnd = NewWindow();
  std::atomic<HWND> workerWnd{0};
  TBodyThread t([&](TBodyThread&) {
    // The handle is published only after the window exists, so the main thread's spin on it also
    // waits for the window.
    workerWnd = NewWindow();
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    // Only the thread that made a window can destroy it, so this happens here, after WM_QUIT has
    // ended the loop.
    DestroyWindow(workerWnd);
  });
  t.Start();
  while (!workerWnd) Sleep(1);
  // main -> worker; inside it the worker sends back to main, which serves it while it waits.
  gSeen.Peer = mainWnd;
  // The worker's window gets 1 and sends 2 to the main window. That is answered here, inside this
  // very send, so the main thread has to serve messages while it waits for its own answer.
  LRESULT r = SendMessage(workerWnd, WM_PING, 1, 0);
  PostThreadMessage(t.GetThreadID(), WM_QUIT, 0, 0);
  t.WaitFor();
  EXPECT_EQ(r, 4);  // main's answer 2 + 1, plus the worker's 1
  ASSERT_EQ(gSeen.PingThreads.size(), 2u);
  EXPECT_EQ(gSeen.PingThreads[0], t.GetThreadID());
  EXPECT_EQ(gSeen.PingThreads[1], MainThreadID);
  DestroyWindow(mainWnd);
}

// A wait that leaves sent messages to PeekMessage still serves them for a call it runs: here a
// Synchronize call, served inside MsgWaitForMultipleObjects(QS_SENDMESSAGE), sends to a worker
// whose procedure sends back to the main thread.
TEST_F(Messages, ASendFromACallServedInsideAMsgWaitIsServedInTurn) {
  // Two workers take part: loop owns a window and serves its messages, while caller only asks the
  // main thread to run a call through Synchronize.
  HWND mainWnd = NewWindow();
  std::atomic<HWND> workerWnd{0};
  TBodyThread loop([&](TBodyThread&) {
    workerWnd = NewWindow();
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    DestroyWindow(workerWnd);
  });
  loop.Start();
  while (!workerWnd) Sleep(1);
  gSeen.Peer = mainWnd;
  ULONG_PTR answer = 0;
  LRESULT sent = 0;
  std::atomic<bool> synced{false};
  TBodyThread caller([&](TBodyThread& Self) {
    TThread::Synchronize(&Self, [&] {
      // The time limit turns a deadlock into a failed test: if the main thread did not serve the
      // ping sent back to it, the send would end after three seconds and return 0.
      sent = SendMessageTimeout(workerWnd, WM_PING, 1, 0, SMTO_NORMAL, 3000, &answer);
      synced = true;
    });
  });
  caller.Start();
  while (!synced) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
  caller.WaitFor();
  PostThreadMessage(loop.GetThreadID(), WM_QUIT, 0, 0);
  loop.WaitFor();
  EXPECT_EQ(sent, 1) << "the send came back in time";
  EXPECT_EQ(answer, 4u);
  DestroyWindow(mainWnd);
}

// ---- Posted messages ----

TEST_F(Messages, PostedMessagesKeepTheirOrder) {
  HWND h = NewWindow();
  TBodyThread t([&](TBodyThread&) {
    for (WPARAM i = 0; i < 500; ++i) PostMessage(h, WM_SEQ, i, 0);
    // WM_DONE is posted last from the same thread. When it arrives, the 500 numbers before it have
    // been dispatched, provided that the order is kept.
    PostMessage(h, WM_DONE, 0, 0);
  });
  t.Start();
  MSG m;
  while (!gSeen.Done && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  t.WaitFor();
  ASSERT_EQ(gSeen.Seq.size(), 500u);
  for (WPARAM i = 0; i < 500; ++i) ASSERT_EQ(gSeen.Seq[i], i);
  DestroyWindow(h);
}

// The queue holds 1 for a, 2 for b, 3 for a and 4 for the thread. The first peek looks at 2
// without taking it, the next two take 3 and 4, and so 1 and 2 remain in their old order.
TEST_F(Messages, PeekFiltersAndNoRemove) {
  HWND a = NewWindow(), b = NewWindow();
  PostMessage(a, WM_SEQ, 1, 0);
  PostMessage(b, WM_SEQ, 2, 0);
  PostMessage(a, WM_DONE, 3, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_SEQ, 4, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_DONE, WM_DONE, PM_REMOVE));  // range filter skips ahead
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessage(&m, HWND(-1), 0, 0, PM_REMOVE));  // thread messages only
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_EQ(m.hwnd, 0u);
  std::vector<WPARAM> rest;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) rest.push_back(m.wParam);
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 2}));

  PostMessage(a, WM_SEQ, 5, 0);
  PostQuitMessage(3);
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // WM_QUIT comes after the posted messages
  EXPECT_EQ(m.wParam, 5u);
  // GetMessage returns FALSE for WM_QUIT but still fills in the message, whose wParam is the exit
  // code given to PostQuitMessage.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Messages, TranslateMessagePostsTheCharacter) {
  HWND h = NewWindow();
  MSG key;
  key.hwnd = h;
  key.message = WM_KEYDOWN;
  // The key code is the capital letter whatever the Shift state; the character comes out as a
  // small q because Shift is not down.
  key.wParam = 'Q';
  EXPECT_TRUE(TranslateMessage(&key));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, WPARAM('q'));
  key.wParam = 0x70;  // F1 types nothing, yet Win32 calls every key down translated
  EXPECT_TRUE(TranslateMessage(&key));
  EXPECT_FALSE(PeekMessage(&m, 0, WM_CHAR, WM_CHAR, PM_REMOVE));
  DestroyWindow(h);
}

// ---- Timers ----

TEST_F(Messages, TimerFiresOnTheVirtualClock) {
  // While scope lives, time moves only through Advance, so the checks on either side of the 100 ms
  // mark are exact and need no real waiting.
  VirtualClock scope;
  HWND h = NewWindow();
  ASSERT_EQ(SetTimer(h, 7, 100, nullptr), 7u);
  // The timer's period is in milliseconds and the due time in nanoseconds: 100 ms are 100,000,000
  // ns.
  EXPECT_EQ(VyxNextTimerDueNs(), scope.Clock.NowNs() + 100000000ull);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  scope.Clock.Advance(99);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  scope.Clock.Advance(1);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, h);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // the period starts again when taken
  // 250 ms hold two full periods of 100 ms, yet one WM_TIMER comes out.
  scope.Clock.Advance(250);
  EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // missed periods are not queued up
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_FALSE(KillTimer(h, 7));
  scope.Clock.Advance(1000);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // All bits set is the answer when no timer is running.
  EXPECT_EQ(VyxNextTimerDueNs(), ~UInt64(0));
  DestroyWindow(h);
}

TEST_F(Messages, GetMessageWaitsForTheNextTimer) {
  VirtualClock scope;
  // The timer procedure is a plain function pointer, so its lambda can capture nothing and the
  // counter has to be static. It is set to 0 here because a static keeps its value between runs in
  // one process.
  static std::atomic<int> calls;
  calls = 0;
  // Without a window the id passed in does not count; the call returns the id to compare with and
  // to kill.
  UINT_PTR id = SetTimer(0, 0, 50, [](HWND, UINT, WPARAM, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  std::atomic<bool> stop{false};
  // The main thread is blocked in GetMessage and cannot move the clock itself, so this thread
  // advances it in steps of 10 ms until told to stop.
  TBodyThread ticker([&](TBodyThread&) {
    while (!stop) {
      scope.Clock.Advance(10);
      Sleep(0);
    }
  });
  ticker.Start();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // blocks until the advancing clock makes the timer due
  stop = true;
  ticker.WaitFor();
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, id);
  DispatchMessage(&m);  // a thread timer calls its procedure
  EXPECT_EQ(calls, 1);
  KillTimer(0, id);
}

// ---- Utility windows ----

namespace {
// A plain object as the receiver of a utility window's messages. The answer goes back through
// Message.Result, and a ping is doubled here, which tells this procedure from TestWndProc with its
// plus one.
struct TUtilOwner {
  std::vector<UINT> Got;
  void WndProc(TMessage& Message) {
    Got.push_back(Message.Msg);
    if (Message.Msg == WM_PING)
      Message.Result = LRESULT(Message.WParam * 2);
    else
      Message.Result = DefWindowProc(0, Message.Msg, Message.WParam, Message.LParam);
  }
};
}  // namespace

TEST_F(Messages, AllocateHWndRoundTrip) {
  TUtilOwner owner;
  HWND h = AllocateHWnd(TWndMethod::Bind<&TUtilOwner::WndProc>(&owner));
  ASSERT_NE(h, 0u);
  char name[32];
  GetClassName(h, name, sizeof name);
  EXPECT_STREQ(name, "TPUtilWindow");
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(SendMessage(h, WM_PING, 21, 0), 42);

  LRESULT fromWorker = 0;
  // The main thread owns the window, so this send is served while it sits in t.WaitFor, and 5
  // comes back as 10.
  TBodyThread t([&](TBodyThread&) { fromWorker = SendMessage(h, WM_PING, 5, 0); });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(fromWorker, 10);

  PostMessage(h, WM_SEQ, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, h, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  // The two pings were sent and ran at once; WM_SEQ was posted and got here only through
  // DispatchMessage. Nothing from the window's creation is in the list.
  EXPECT_EQ(owner.Got, (std::vector<UINT>{WM_PING, WM_PING, WM_SEQ}));

  DeallocateHWnd(h);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_PING, 1, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessage(h, WM_PING, 1, 0));
}

// ---- Senders are never left hanging ----

TEST_F(Messages, SendToAWindowDestroyedMeanwhileReturnsZero) {
  HWND h = NewWindow();
  // The start value -1 shows that the 0 checked below was really returned to the sender.
  LRESULT answer = -1;
  TBodyThread t([&](TBodyThread&) { answer = SendMessage(h, WM_PING, 1, 0); });
  t.Start();
  while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) Sleep(1);  // the send is pending, unserved
  // The main thread has only asked for the queue's status and slept so far, and neither serves the
  // ping. It is therefore still pending when its window goes.
  DestroyWindow(h);
  t.WaitFor();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(gSeen.PingThreads.empty());  // never delivered
}

TEST_F(Messages, SendToAWindowOfAnEndedThreadReturnsAtOnce) {
  HWND h = 0;
  TBodyThread t([&](TBodyThread&) { h = NewWindow(); });
  t.Start();
  t.WaitFor();
  ASSERT_NE(h, 0u);
  // The handle was written by the worker and is read only after WaitFor, when the worker has
  // ended.
  EXPECT_FALSE(IsWindow(h));  // the thread's windows ended with it
  EXPECT_EQ(SendMessage(h, WM_PING, 1, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_PING, 1, 0));
  EXPECT_TRUE(gSeen.PingThreads.empty());
}

TEST_F(Messages, SendMessageTimeoutWithdrawsAnUnservedMessage) {
  VirtualClock scope;
  HWND h = NewWindow();
  LRESULT ok = -1;
  DWORD error = 0;
  TBodyThread t([&](TBodyThread&) {
    ULONG_PTR result = 0;
    ok = SendMessageTimeout(h, WM_PING, 1, 0, SMTO_NORMAL, 100, &result);
    error = GetLastError();
  });
  t.Start();
  while (scope.Clock.TimedWaiters() == 0) Sleep(0);
  // The clock moves only once the worker is in its timed wait. Advanced earlier, it would set the
  // worker's limit 100 ms after the new time, and nothing would reach it.
  scope.Clock.Advance(100);
  WaitForSingleObject(t.GetHandle(), INFINITE);  // unlike WaitFor, this wait serves nothing
  t.WaitFor();
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(error, ERROR_TIMEOUT);
  MSG m;
  PeekMessage(&m, 0, 0, 0, PM_REMOVE);  // serves sent messages: the withdrawn one must not run
  EXPECT_TRUE(gSeen.PingThreads.empty());

  ULONG_PTR result = 0;
  // The return value says that the send worked, and the procedure's answer, 1 + 1 = 2, comes
  // through result.
  EXPECT_EQ(SendMessageTimeout(h, WM_PING, 1, 0, SMTO_NORMAL, 100, &result), 1);  // own thread: direct
  EXPECT_EQ(result, 2u);
  DestroyWindow(h);
}

// ---- Windows and classes ----

TEST_F(Messages, ClassesAndCreation) {
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

  TestClass();  // registered once per process; ctest runs each test in a process of its own
  WNDCLASS cls{};
  cls.lpfnWndProc = &TestWndProc;
  cls.lpszClassName = "tvyxtestwindow";  // class names ignore case
  EXPECT_EQ(RegisterClass(&cls), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASS refusing{};
  // A procedure that answers WM_CREATE with -1 refuses the window, and CreateWindowEx then returns
  // 0.
  refusing.lpfnWndProc = [](HWND W, UINT M, WPARAM Wp, LPARAM Lp) -> LRESULT {
    return M == WM_CREATE ? -1 : DefWindowProc(W, M, Wp, Lp);
  };
  refusing.lpszClassName = "TVyxRefusing";
  ASSERT_NE(RegisterClass(&refusing), 0);
  EXPECT_EQ(CreateWindowEx(0, "TVyxRefusing", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
  EXPECT_TRUE(UnregisterClass("TVyxRefusing", 0));  // the refused window left nothing behind

  HWND h = NewWindow();
  // A class cannot be unregistered while one of its windows exists, so h has to be alive for this
  // check.
  EXPECT_FALSE(UnregisterClass(TestClass(), 0));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  WNDCLASS info;
  ASSERT_TRUE(GetClassInfo(0, "TVYXTESTWINDOW", &info));
  EXPECT_EQ(info.lpfnWndProc, &TestWndProc);
  DestroyWindow(h);
}

TEST_F(Messages, WindowLongsAndSubclassing) {
  HWND h = NewWindow();
  SetWindowLong(h, GWL_USERDATA, 1234);
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 1234);
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & LONG_PTR(WS_POPUP), LONG_PTR(WS_POPUP));
  // The new procedure needs the old one but has to be a plain function pointer, so it cannot
  // capture it and finds it in this static instead.
  static WNDPROC previous;
  previous = reinterpret_cast<WNDPROC>(SetWindowLong(
      h, GWL_WNDPROC, LONG_PTR(+[](HWND W, UINT M, WPARAM Wp, LPARAM Lp) -> LRESULT {
        if (M == WM_PING) return CallWindowProc(previous, W, M, Wp * 10, Lp);
        return CallWindowProc(previous, W, M, Wp, Lp);
      })));
  EXPECT_EQ(previous, &TestWndProc);
  // The subclass multiplies 4 by 10 and passes 40 to TestWndProc, which answers 41.
  EXPECT_EQ(SendMessage(h, WM_PING, 4, 0), 41);
  EXPECT_EQ(GetWindowLong(h, 12345), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

  SetWindowText(h, "Caption");
  char buf[4];
  // The buffer of four holds three characters and the closing zero; the count leaves the zero out.
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 3);  // cut to the buffer
  EXPECT_STREQ(buf, "Cap");
  EXPECT_EQ(GetWindowTextLength(h), 7);
  DestroyWindow(h);
}

TEST_F(Messages, ParentsChildrenAndDestruction) {
  HWND parent = NewWindow();
  HWND first = NewWindow(parent, WS_VISIBLE);
  HWND second = NewWindow(parent, WS_VISIBLE);
  EXPECT_EQ(GetParent(first), parent);
  EXPECT_TRUE(IsChild(parent, second));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);  // a new child goes to the bottom, as in Win32
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  // The two flags make the call ignore the zero position and size, so only the order among the
  // children changes.
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), second);

  EXPECT_FALSE(IsWindowVisible(first));  // its parent is hidden
  ShowWindow(parent, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(first));

  MoveWindow(parent, 100, 50, 300, 200, TRUE);
  MoveWindow(first, 10, 20, 30, 40, TRUE);
  RECT r;
  // The child's position counts from its parent's corner, so on the screen it starts at (100 + 10,
  // 50 + 20) and ends 30 further right and 40 further down. The client rectangle starts at 0, 0.
  GetWindowRect(first, &r);
  EXPECT_EQ(r, Rect(110, 70, 140, 110));
  GetClientRect(first, &r);
  EXPECT_EQ(r, Rect(0, 0, 30, 40));

  // A window of another thread cannot be destroyed from here, nor can the main thread's from there.
  BOOL destroyedFromWorker = TRUE;
  // The destroy has to fail, and the checks further down rely on the parent still being there. The
  // TRUE it starts with shows that the call gave the answer.
  TBodyThread t([&](TBodyThread&) { destroyedFromWorker = DestroyWindow(parent); });
  t.Start();
  t.WaitFor();
  EXPECT_FALSE(destroyedFromWorker);

  // The three WM_CREATE entries from above are dropped, so the list compared below holds the
  // destruction alone.
  gSeen.Messages.clear();
  // The child gets a running timer and a posted message that nobody takes, to show that neither
  // outlives the window.
  SetTimer(first, 1, 100, nullptr);
  PostMessage(first, WM_SEQ, 9, 0);
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(second));
  // Every WM_DESTROY (the parent first) before any WM_NCDESTROY (the children first).
  EXPECT_EQ(gSeen.Messages,
            (std::vector<UINT>{WM_DESTROY, WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY, WM_NCDESTROY}));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // its posted messages and timers went with it
}

TEST_F(Messages, RegisteredMessagesAndThreadMessages) {
  UINT a = RegisterWindowMessage("RasDialEvent");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  // Registered names ignore case, so both spellings share one number, while another name gets a
  // number of its own and an empty name gets 0.
  EXPECT_EQ(RegisterWindowMessage("RASDIALEVENT"), a);
  EXPECT_NE(RegisterWindowMessage("Another"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);

  EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_SEQ, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}
