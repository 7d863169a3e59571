/*
 * Runs real worker threads against the thread class, the virtual clock, the synchronisation
 * objects and the Win32-style calls beneath them. Most tests hand a lambda to a TBodyThread, start
 * it, wait for it on the main thread and then compare what the lambda left in captured locals.
 * That wait is more than a join: WaitFor also runs the calls that workers pass to Synchronize or
 * Queue, so a test that needs such a call to stay pending must not wait yet. Clock tests install a
 * virtual clock first and move time forward by hand, which keeps their timeouts independent of
 * machine speed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "Classes_Thread.h"
#include "SyncObjs.h"
#include "Windows.h"

namespace {

// A thread whose Execute is a callable, created suspended unless asked otherwise.
class TBodyThread : public TThread {
 public:
  using TBody = std::function<void(TBodyThread&)>;
  // The base constructor runs before Body exists, so Execute must not begin until construction is
  // over. The tests therefore create threads suspended and call Start, or use TThread::Create for
  // one that is to run at once.
  explicit TBodyThread(TBody B, bool CreateSuspended = true) : TThread(CreateSuspended), Body(std::move(B)) {}
  // Stops a running thread here, not in the base class, because Execute uses Body and Body is gone
  // by the time the base destructor runs. This matters when a failed ASSERT leaves a test early.
  // Captured locals have to be declared before the thread so that they outlive it.
  ~TBodyThread() override {
    if (GetHandle() && !GetFinished() && !GetSuspended()) {
      Terminate();
      WaitFor();
    }
  }
  using TThread::Queue;
  using TThread::SetReturnValue;
  using TThread::Synchronize;
  TBody Body;

 protected:
  void Execute() override { Body(*this); }
};

// Installs a virtual clock for one test.
struct VirtualClockScope {
  TVyxVirtualClock Clock;
  // Declare the scope before any thread that waits on the clock: locals are destroyed in reverse
  // order, so the thread ends while Clock still exists.
  explicit VirtualClockScope(UInt64 StartMs = 1000) : Clock(StartMs) { VyxSetClock(&Clock); }
  // Takes the clock out before the Clock member is destroyed, so no later call reaches a dead
  // object.
  ~VirtualClockScope() { VyxSetClock(nullptr); }
};

// Advances the clock in small steps until the thread ends, so the test does not depend on when the
// thread starts its wait.
void AdvanceUntilFinished(TVyxVirtualClock& Clock, TThread& T) {
  // The zero timeout makes this a poll. The main thread is the one moving the clock, so it must
  // not block on it. The steps go on until the thread has ended, so time can run past the awaited
  // moment and callers should test for "at least".
  while (WaitForSingleObject(T.GetHandle(), 0) == WAIT_TIMEOUT) {
    Clock.Advance(10);
    std::this_thread::yield();
  }
}

}  // namespace

TEST(Thread, SynchronizeIsServedWhileMainThreadWaits) {
  int counter = 0;  // touched only on the main thread
  std::vector<DWORD> ranOn;
  TBodyThread t([&](TBodyThread& self) {
    for (int i = 0; i < 50; ++i)
      self.Synchronize([&] {
        ++counter;
        ranOn.push_back(GetCurrentThreadId());
      });
    self.SetReturnValue(counter * 2);
  });
  t.Start();
  // WaitFor has to serve the calls while it waits; a bare wait would leave both threads waiting
  // for each other.
  EXPECT_EQ(t.WaitFor(), 100u);
  EXPECT_EQ(counter, 50);
  for (DWORD id : ranOn) EXPECT_EQ(id, MainThreadID);
  EXPECT_TRUE(t.GetFinished());
}

TEST(Thread, QueuedCallsRunInOrderOnTheMainThread) {
  std::vector<int> order;
  std::vector<int> early;
  TBodyThread t([&](TBodyThread& self) {
    for (int i = 0; i < 100; ++i)
      self.Queue([&order, i] {
        EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
        order.push_back(i);
      });
    // A synchronous call is queued behind them and runs after all of them.
    self.Synchronize([&] { early = order; });
  });
  t.Start();
  t.WaitFor();
  // Fatal, since the loop below indexes 100 elements.
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(early.size(), 100u);

  bool ranAtOnce = false;
  TThread::Queue(nullptr, [&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);  // on the main thread Queue does not defer
  // Checks that nothing is left over: the worker's calls were served during WaitFor, and the
  // direct call was not queued.
  EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, RemovedQueuedCallsDoNotRun) {
  bool ran = false;
  TBodyThread t([&](TBodyThread& self) { self.Queue([&] { ran = true; }); });
  // The test polls GetFinished and does not call WaitFor yet, because WaitFor would run the queued
  // call and leave nothing to remove.
  t.Start();
  // The queue is only drained by the main thread, so the call is still pending here.
  while (!t.GetFinished()) std::this_thread::yield();
  // Must come before CheckSynchronize and WaitFor, as either of them would run the call.
  TThread::RemoveQueuedEvents(&t);
  EXPECT_FALSE(CheckSynchronize());
  t.WaitFor();
  EXPECT_FALSE(ran);
}

TEST(Thread, ExceptionInExecuteIsKept) {
  TBodyThread t([](TBodyThread&) { throw EConvertError("'x' is not a valid integer value"); });
  // The exception does not come out of WaitFor; it is stored in the thread object and has to be
  // asked for.
  t.Start();
  t.WaitFor();
  auto* e = dynamic_cast<EConvertError*>(t.GetFatalException());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Message(), "'x' is not a valid integer value");
  EXPECT_EQ(t.GetFatalException(), t.GetFatalException());  // the same object each time
  EXPECT_TRUE(t.GetFinished());

  // An exception from outside the Exception family is kept as an Exception carrying the what()
  // text.
  TBodyThread plain([](TBodyThread&) { throw std::runtime_error("bad"); });
  plain.Start();
  plain.WaitFor();
  ASSERT_NE(dynamic_cast<Exception*>(plain.GetFatalException()), nullptr);
  EXPECT_EQ(static_cast<Exception*>(plain.GetFatalException())->Message(), "bad");
}

TEST(Thread, ExceptionInSynchronizedMethodReachesTheWorker) {
  String caught;
  TBodyThread t([&](TBodyThread& self) {
    try {
      self.Synchronize([] { throw EListError("List index out of bounds (5)"); });
    } catch (const EListError& E) {
      caught = E.Message();
    }
  });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(caught, "List index out of bounds (5)");
  // The exception crossed from the main thread into the worker and was caught there, so it does
  // not count as one that ended Execute.
  EXPECT_EQ(t.GetFatalException(), nullptr);
}

TEST(Thread, FreeOnTerminateFreesAfterOnTerminate) {
  // Static because a member function of a local class cannot use the automatic variables around
  // it. The reset below is needed when the test is repeated in one process.
  static std::atomic<bool> destroyed;
  destroyed = false;
  struct TSelfFreeing : TBodyThread {
    using TBodyThread::TBodyThread;
    ~TSelfFreeing() override { destroyed = true; }
  };
  DWORD terminateRanOn = 0;
  auto* t = new TSelfFreeing([](TBodyThread&) {});
  t->SetFreeOnTerminate(true);
  t->OnTerminate = [&](TObject* Sender) {
    EXPECT_EQ(Sender, static_cast<TObject*>(t));
    terminateRanOn = GetCurrentThreadId();
  };
  // The thread is marked to free itself, and WaitFor has to refuse with EThread instead of
  // blocking on it.
  EXPECT_THROW(t->WaitFor(), EThread);
  // From here on t may be deleted at any moment, so the test watches the flag and leaves the
  // pointer alone.
  t->Start();
  // OnTerminate needs the main thread, so the loop keeps serving calls. It gives up after 1000
  // rounds of 20 ms, about 20 seconds, so that a failure does not hang the run.
  for (int i = 0; i < 1000 && !destroyed; ++i) CheckSynchronize(20);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(terminateRanOn, MainThreadID);
}

TEST(Thread, CreatedSuspendedWaitsForStart) {
  std::atomic<int> runs{0};
  TBodyThread t([&](TBodyThread&) { ++runs; });
  EXPECT_NE(t.GetThreadID(), 0u);
  EXPECT_NE(t.GetThreadID(), MainThreadID);
  EXPECT_TRUE(t.GetSuspended());
  // The handle exists before Start but is not signaled; it becomes signaled when the thread ends,
  // as the last check shows.
  EXPECT_EQ(WaitForSingleObject(t.GetHandle(), 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(runs, 0);
  t.Start();
  // A second Start is refused whether or not the short body has already finished.
  EXPECT_THROW(t.Start(), EThread);
  t.WaitFor();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(t.GetSuspended());
  EXPECT_EQ(WaitForSingleObject(t.GetHandle(), 0), WAIT_OBJECT_0);
}

TEST(Thread, CreateRunsAThreadCreatedRunning) {
  std::atomic<int> runs{0};
  auto* t = TThread::Create<TBodyThread>([&](TBodyThread&) { ++runs; }, false);
  t->WaitFor();
  EXPECT_EQ(runs, 1);
  delete t;

  // Never started: freeing it does not run Execute.
  auto* idle = new TBodyThread([&](TBodyThread&) { ++runs; });
  // The thread is still suspended, so the TBodyThread destructor neither terminates it nor waits
  // for it.
  delete idle;
  EXPECT_EQ(runs, 1);
}

TEST(Thread, TerminateIsSeenByExecute) {
  TBodyThread t([](TBodyThread& self) {
    while (!self.GetTerminated()) Sleep(1);
    self.SetReturnValue(7);
  });
  t.Start();
  // Set before Terminate, while the loop in the body guarantees that the thread is alive.
  t.SetPriority(tpHigher);
  EXPECT_EQ(t.GetPriority(), tpHigher);
  t.Terminate();
  EXPECT_EQ(t.WaitFor(), 7u);
}

TEST(Thread, CheckSynchronizeOffTheMainThreadRaises) {
  bool raised = false;
  TBodyThread t([&](TBodyThread&) {
    try {
      // Caught inside the body, since an exception leaving Execute would be stored in the thread
      // and raised would stay false.
      CheckSynchronize();
    } catch (const EThread& E) {
      raised = E.Message().find("NOT the main thread") != String::npos;
    }
  });
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(raised);
}

TEST(Thread, WaitForServesTheSentMessageHook) {
  static std::atomic<int> served;
  static std::atomic<bool> pending;
  served = 0;
  pending = false;
  VyxSetSentMessageHook([] {
    // The exchange takes the request and clears it in one step, so it is served once even if the
    // hook is called again. False reports that there was nothing to do.
    if (!pending.exchange(false)) return false;
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
    ++served;
    return true;
  });
  TBodyThread t([](TBodyThread&) {
    // Set before the wake-up: in the other order the main thread could wake, find nothing pending
    // and go back to sleep.
    pending = true;
    VyxWakeThread(MainThreadID);
    while (served == 0) Sleep(1);  // ends only if the waiting main thread served the hook
  });
  t.Start();
  t.WaitFor();
  VyxSetSentMessageHook(nullptr);
  EXPECT_EQ(served, 1);
}

TEST(Clock, VirtualClockDrivesTicksAndCounters) {
  // The start is 4294967286. Adding 25 gives 2^32 + 15, so the 32-bit counter shows 15 while the
  // 64-bit one keeps the full value.
  VirtualClockScope scope(UInt64(0xFFFFFFFFu) - 9);  // 10 ms before GetTickCount wraps
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 9);
  Int64 c0, c1, f;
  QueryPerformanceCounter(c0);
  QueryPerformanceFrequency(f);
  scope.Clock.Advance(25);
  QueryPerformanceCounter(c1);
  EXPECT_EQ(GetTickCount(), 15u);
  EXPECT_EQ(GetTickCount64(), 0x100000000ull + 15);
  EXPECT_EQ((c1 - c0) * 1000 / f, 25);
}

TEST(Clock, SleepEndsWhenTheVirtualClockReachesItsTime) {
  VirtualClockScope scope;
  UInt64 before = 0, after = 0;
  TBodyThread t([&](TBodyThread&) {
    before = GetTickCount64();
    Sleep(100);
    after = GetTickCount64();
  });
  t.Start();
  while (scope.Clock.TimedWaiters() == 0) std::this_thread::yield();
  // By now the worker counts as a timed waiter, so it has already read the start time and its
  // deadline is set. 99 of the 100 ms must not end the sleep.
  scope.Clock.Advance(99);
  EXPECT_EQ(WaitForSingleObject(t.GetHandle(), 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(scope.Clock.TimedWaiters(), 1);  // woken by the advance, asleep again
  scope.Clock.Advance(1);
  t.WaitFor();
  EXPECT_EQ(after - before, 100u);
}

TEST(Clock, EventTimeoutOnTheVirtualClock) {
  VirtualClockScope scope;
  TSimpleEvent ev;
  TWaitResult result = wrError;
  UInt64 waited = 0;
  TBodyThread t([&](TBodyThread&) {
    UInt64 t0 = GetTickCount64();
    result = ev.WaitFor(200);
    waited = GetTickCount64() - t0;
  });
  t.Start();
  AdvanceUntilFinished(scope.Clock, t);
  t.WaitFor();
  EXPECT_EQ(result, wrTimeout);
  // Not an exact match: the clock moves in steps of 10 ms and may advance again before the worker
  // reads it.
  EXPECT_GE(waited, 200u);
}

TEST(SyncObjects, EventsSignalAndTimeOut) {
  TSimpleEvent manual;
  EXPECT_EQ(manual.WaitFor(0), wrTimeout);
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);
  EXPECT_EQ(manual.WaitFor(10), wrSignaled);  // manual reset stays set
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(1), wrTimeout);

  // The arguments after the attributes are manual reset off and initial state on, so the first
  // wait succeeds and uses up the signal.
  SyncObjs::TEvent autoReset(nullptr, false, true, "");
  EXPECT_EQ(autoReset.WaitFor(0), wrSignaled);
  EXPECT_EQ(autoReset.WaitFor(0), wrTimeout);  // the wait took the signal

  // A worker blocked without limit wakes when the main thread sets the event.
  TSimpleEvent go;
  TWaitResult got = wrError;
  TBodyThread t([&](TBodyThread&) { got = go.WaitFor(INFINITE); });
  t.Start();
  // This may happen before the worker reaches its wait. The event stays set until it is reset, so
  // the signal is not lost.
  go.SetEvent();
  t.WaitFor();
  EXPECT_EQ(got, wrSignaled);
}

TEST(SyncObjects, SemaphoreCountsAndLimits) {
  TSemaphore sem(1, 2);
  EXPECT_EQ(sem.WaitFor(0), wrSignaled);
  EXPECT_EQ(sem.WaitFor(0), wrTimeout);
  // Release returns the count before the call. It goes from 0 to the maximum of 2, so the next
  // Release fails.
  EXPECT_EQ(sem.Release(2), 0);
  EXPECT_THROW(sem.Release(1), EOSError);  // past the maximum
  EXPECT_EQ(::GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_THROW(TSemaphore(3, 2), EOSError);
}

TEST(SyncObjects, WaitForMultipleObjects) {
  // Manual reset, initially not signaled. Waits do not clear such an event, so the later checks
  // can build on the earlier ones.
  HANDLE a = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE b = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD(WAIT_TIMEOUT));
  SetEvent(b);
  // When waiting for any one, the result gives the index of the signaled handle, here 1 for b.
  // When waiting for all, b alone is not enough.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_TIMEOUT));
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_FALSE(CloseHandle(a));
  EXPECT_EQ(::GetLastError(), ERROR_INVALID_HANDLE);
  // One closed handle fails the whole wait, even though b is signaled.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(::GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(b);
}

TEST(SyncObjects, CriticalSectionIsReentrantAndExclusive) {
  TCriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // the owner enters again
  // Starts as true so that a body that did not run also fails the test.
  bool otherGot = true;
  TBodyThread t([&](TBodyThread&) {
    otherGot = cs.TryEnter();
    if (otherGot) cs.Leave();
  });
  t.Start();
  t.WaitFor();
  EXPECT_FALSE(otherGot);
  // One Leave for Enter and one for TryEnter: the section is free only after both.
  cs.Leave();
  cs.Leave();
}

TEST(SyncObjects, MultiReadExclusiveWrite) {
  TMultiReadExclusiveWriteSynchronizer sync;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  int value = 0;
  std::vector<TBodyThread*> threads;
  for (int n = 0; n < 4; ++n)
    threads.push_back(new TBodyThread([&](TBodyThread&) {
      for (int i = 0; i < 200; ++i) {
        sync.BeginWrite();
        // Counts the writers inside; anything but 1 means that two threads hold the write lock
        // together.
        if (++inside != 1) overlap = true;
        sync.BeginRead();  // reading inside the own write does not block
        // A plain int guarded by the lock alone. Four threads with 200 rounds give 800; a lost
        // update would make it less.
        ++value;
        sync.EndRead();
        // Must come before EndWrite, or the next writer could enter, count 2 and report a false
        // overlap.
        --inside;
        sync.EndWrite();
        // The second BeginRead has to succeed even while other threads wait to write; otherwise
        // this thread would block on itself.
        sync.BeginRead();
        sync.BeginRead();
        (void)value;
        sync.EndRead();
        sync.EndRead();
      }
    }));
  for (auto* t : threads) t->Start();
  for (auto* t : threads) {
    t->WaitFor();
    delete t;
  }
  EXPECT_FALSE(overlap);
  EXPECT_EQ(value, 800);
}

TEST(Kernel, InterlockedOperations) {
  LONG v = 5;
  // Increment and decrement return the new value; exchange, compare-exchange and exchange-add
  // return the old one. Compare-exchange takes the new value before the one to compare with.
  EXPECT_EQ(InterlockedIncrement(v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(v, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(v, 1, 8), 9);  // no match: unchanged, old value returned
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedCompareExchange(v, 1, 9), 9);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedExchangeAdd(v, 10), 1);
  EXPECT_EQ(v, 11);

  LONG counter = 0;
  std::vector<TBodyThread*> threads;
  for (int n = 0; n < 4; ++n)
    threads.push_back(new TBodyThread([&](TBodyThread&) {
      // An ordinary increment could lose updates between the four threads; the atomic one has to
      // reach exactly 40000.
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(counter);
    }));
  for (auto* t : threads) t->Start();
  for (auto* t : threads) {
    t->WaitFor();
    delete t;
  }
  EXPECT_EQ(counter, 40000);
}

TEST(Kernel, LastErrorIsPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  // Starts at 1 so that the 0 expected below must come from the worker, whose own error value
  // begins at zero.
  DWORD seen = 1;
  TBodyThread t([&](TBodyThread&) {
    seen = ::GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(seen, 0u);
  // Neither the worker's error nor the work done inside WaitFor may change the value set on the
  // main thread.
  EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(VyxErrnoToWin32(ENOENT), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(VyxErrnoToWin32(EACCES), ERROR_ACCESS_DENIED);
}
