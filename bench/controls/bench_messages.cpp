// Cross-thread SendMessage round trips and posted-message throughput, each beside the same traffic
// through a plain mutex and condition-variable queue handing each message to the same window
// procedure; the two sides run interleaved.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "VyxBenchRatio.h"
#include "WinUser.h"

namespace {

constexpr int kRoundTrips = 100000;
constexpr int kPosts = 1000000;
constexpr UINT WM_WORK = WM_USER + 1;

LRESULT CountingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_WORK) return LRESULT(WParam + 1);
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

const char* BenchClass() {
  static const bool once = [] {
    WNDCLASS cls;
    cls.lpfnWndProc = &CountingProc;
    cls.lpszClassName = "TVyxBenchWindow";
    return RegisterClass(&cls) != 0;
  }();
  (void)once;
  return "TVyxBenchWindow";
}

// A thread with a window and a message loop, until WM_QUIT.
struct WindowThread {
  std::atomic<HWND> Wnd{0};
  std::atomic<DWORD> Id{0};
  std::thread Thread;
  WindowThread() {
    Thread = std::thread([this] {
      HWND h = CreateWindowEx(0, BenchClass(), "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
      Id = GetCurrentThreadId();
      Wnd = h;
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      DestroyWindow(h);
    });
    while (!Wnd) std::this_thread::yield();
  }
  ~WindowThread() {
    PostThreadMessage(Id, WM_QUIT, 0, 0);
    Thread.join();
  }
};

LRESULT SendRound(HWND Target) {
  LRESULT sum = 0;
  for (int i = 0; i < kRoundTrips; ++i) sum += SendMessage(Target, WM_WORK, WPARAM(i), 0);
  return sum;
}

// The peer of a cross-thread SendMessage: a request and its reply through a mutex and two
// condition variables, answered by a server thread with the same window procedure.
struct TCondVarServer {
  std::mutex Lock;
  std::condition_variable RequestCv, ReplyCv;
  bool HasRequest = false, HasReply = false, Stop = false;
  WPARAM Request = 0;
  LRESULT Reply = 0;
  std::thread Server;
  TCondVarServer() {
    Server = std::thread([this] {
      std::unique_lock<std::mutex> l(Lock);
      for (;;) {
        RequestCv.wait(l, [&] { return HasRequest || Stop; });
        if (Stop) return;
        HasRequest = false;
        Reply = CountingProc(0, WM_WORK, Request, 0);
        HasReply = true;
        ReplyCv.notify_one();
      }
    });
  }
  ~TCondVarServer() {
    {
      std::lock_guard<std::mutex> g(Lock);
      Stop = true;
    }
    RequestCv.notify_one();
    Server.join();
  }
  LRESULT Round() {
    LRESULT sum = 0;
    for (int i = 0; i < kRoundTrips; ++i) {
      std::unique_lock<std::mutex> l(Lock);
      Request = WPARAM(i);
      HasRequest = true;
      RequestCv.notify_one();
      ReplyCv.wait(l, [&] { return HasReply; });
      HasReply = false;
      sum += Reply;
    }
    return sum;
  }
};

// A worker posts kPosts messages to a window of this thread, which takes them with GetMessage.
WPARAM PostRound(HWND H) {
  std::thread poster([H] {
    for (int i = 0; i < kPosts; ++i) PostMessage(H, WM_WORK, WPARAM(i), 0);
  });
  MSG m;
  WPARAM last = 0;
  for (int got = 0; got < kPosts && GetMessage(&m, 0, 0, 0); ++got) {
    DispatchMessage(&m);
    last = m.wParam;
  }
  poster.join();
  return last;
}

// The same traffic through a deque under a mutex with a condition variable, each message handed to
// the same window procedure.
WPARAM CondVarQueueRound() {
  std::mutex lock;
  std::condition_variable cv;
  std::deque<MSG> queue;
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i) {
      MSG m{};
      m.message = WM_WORK;
      m.wParam = WPARAM(i);
      std::lock_guard<std::mutex> g(lock);
      queue.push_back(m);
      cv.notify_one();
    }
  });
  WPARAM last = 0;
  for (int got = 0; got < kPosts; ++got) {
    MSG m;
    {
      std::unique_lock<std::mutex> l(lock);
      cv.wait(l, [&] { return !queue.empty(); });
      m = queue.front();
      queue.pop_front();
    }
    CountingProc(0, m.message, m.wParam, m.lParam);
    last = m.wParam;
  }
  poster.join();
  return last;
}

void BM_SendMessageRatio(benchmark::State& State) {
  WindowThread target;
  TCondVarServer peer;
  VyxBench::TRatio r("messages/send", "ours: cross-thread SendMessage round trips; peer: mutex and condition-variable "
                     "request and reply", "100000 round trips", 0);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(SendRound(target.Wnd)); },
            [&] { benchmark::DoNotOptimize(peer.Round()); });
  r.Report(State);
}
BENCHMARK(BM_SendMessageRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PostMessageRatio(benchmark::State& State) {
  HWND h = CreateWindowEx(0, BenchClass(), "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  VyxBench::TRatio r("messages/post", "ours: PostMessage from a worker, GetMessage and DispatchMessage; peer: a "
                     "mutex and condition-variable queue into the same window procedure", "1000000 messages", 1.3);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(PostRound(h)); }, [&] { benchmark::DoNotOptimize(CondVarQueueRound()); });
  DestroyWindow(h);
  r.Report(State);
}
BENCHMARK(BM_PostMessageRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
