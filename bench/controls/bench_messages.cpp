// Cross-thread SendMessage round trips and posted-message throughput, each beside the same traffic
// through a plain mutex and condition variable queue; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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

void BM_SendMessageCrossThread(benchmark::State& State) {
  WindowThread target;
  for (auto _ : State) {
    LRESULT sum = 0;
    for (int i = 0; i < kRoundTrips; ++i) sum += SendMessage(target.Wnd, WM_WORK, WPARAM(i), 0);
    benchmark::DoNotOptimize(sum);
  }
  State.SetItemsProcessed(State.iterations() * kRoundTrips);
}

void BM_CondVarRoundTrip(benchmark::State& State) {
  std::mutex lock;
  std::condition_variable requestCv, replyCv;
  bool hasRequest = false, hasReply = false, stop = false;
  WPARAM request = 0;
  LRESULT reply = 0;
  std::thread server([&] {
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
      requestCv.wait(l, [&] { return hasRequest || stop; });
      if (stop) return;
      hasRequest = false;
      reply = LRESULT(request + 1);
      hasReply = true;
      replyCv.notify_one();
    }
  });
  for (auto _ : State) {
    LRESULT sum = 0;
    for (int i = 0; i < kRoundTrips; ++i) {
      std::unique_lock<std::mutex> l(lock);
      request = WPARAM(i);
      hasRequest = true;
      requestCv.notify_one();
      replyCv.wait(l, [&] { return hasReply; });
      hasReply = false;
      sum += reply;
    }
    benchmark::DoNotOptimize(sum);
  }
  {
    std::lock_guard<std::mutex> g(lock);
    stop = true;
  }
  requestCv.notify_one();
  server.join();
  State.SetItemsProcessed(State.iterations() * kRoundTrips);
}

// A worker posts kPosts messages to a window of this thread, which takes them with GetMessage.
void BM_PostMessages(benchmark::State& State) {
  HWND h = CreateWindowEx(0, BenchClass(), "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  for (auto _ : State) {
    std::thread poster([h] {
      for (int i = 0; i < kPosts; ++i) PostMessage(h, WM_WORK, WPARAM(i), 0);
    });
    MSG m;
    WPARAM last = 0;
    for (int got = 0; got < kPosts && GetMessage(&m, 0, 0, 0); ++got) {
      DispatchMessage(&m);
      last = m.wParam;
    }
    poster.join();
    benchmark::DoNotOptimize(last);
  }
  DestroyWindow(h);
  State.SetItemsProcessed(State.iterations() * kPosts);
}

void BM_CondVarQueue(benchmark::State& State) {
  for (auto _ : State) {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<MSG> queue;
    std::thread poster([&] {
      for (int i = 0; i < kPosts; ++i) {
        MSG m;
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
      last = WPARAM(CountingProc(0, m.message, m.wParam, m.lParam));
    }
    poster.join();
    benchmark::DoNotOptimize(last);
  }
  State.SetItemsProcessed(State.iterations() * kPosts);
}

BENCHMARK(BM_SendMessageCrossThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CondVarRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PostMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CondVarQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps each run's real time per iteration, so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& r : Runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Runs);
  }
};

void PrintRatio(const RatioReporter& R, const char* Ours, const char* Peer) {
  auto a = R.Times.find(std::string(Ours) + "/iterations:5/real_time");
  auto b = R.Times.find(std::string(Peer) + "/iterations:5/real_time");
  if (a == R.Times.end()) a = R.Times.find(std::string(Ours) + "/iterations:3/real_time");
  if (b == R.Times.end()) b = R.Times.find(std::string(Peer) + "/iterations:3/real_time");
  if (a == R.Times.end() || b == R.Times.end() || b->second <= 0) return;
  std::printf("%-28s / %-22s = %.2f\n", Ours, Peer, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "BM_SendMessageCrossThread", "BM_CondVarRoundTrip");
  PrintRatio(reporter, "BM_PostMessages", "BM_CondVarQueue");
  benchmark::Shutdown();
  return 0;
}
