// Cross-thread calls through the hidden sync window.
#include <gtest/gtest.h>

#include <thread>

#include "VyxSyncUnit.h"

namespace {

// Serves the calling thread's messages until Done() or about 5 s.
template <class F>
void PumpUntil(F Done) {
  for (int I = 0; I < 500 && !Done(); ++I) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessSyncMessages();
  }
}

TEST(SyncUnit, SynchronousCallRunsOnTheOwnerAndCarriesItsException) {
  TVyxSyncObject Sync;
  DWORD Owner = GetCurrentThreadId(), RanOn = 0;
  String Caught;
  std::atomic<bool> Done{false};
  std::thread Worker([&] {
    Sync.Synchronize([&] { RanOn = GetCurrentThreadId(); });
    try {
      Sync.Synchronize([] { throw EConvertError("bad value %d", {7}); });
    } catch (const EConvertError& E) {
      Caught = E.ClassName() + ": " + E.Message();
    }
    Done = true;
  });
  PumpUntil([&] { return Done.load(); });
  Worker.join();
  EXPECT_EQ(RanOn, Owner);
  EXPECT_EQ(Caught, "EConvertError: bad value 7");
  EXPECT_EQ(VyxPendingSyncCallCount(), 0);
}

TEST(SyncUnit, CallFromTheOwnerThreadRunsAtOnce) {
  TVyxSyncObject Sync;
  int Runs = 0;
  Sync.Synchronize([&] { ++Runs; });
  EXPECT_EQ(Runs, 1);
  EXPECT_THROW(Sync.Synchronize([] { throw EAbort("stop"); }), EAbort);
}

class TCountedExec : public TVyxSyncExec {
 public:
  explicit TCountedExec(int* Freed) : FFreed(Freed) {}
  ~TCountedExec() override { ++*FFreed; }

 private:
  int* FFreed;
};

TEST(SyncUnit, PostedCallsCancelFreeAndRefuseASecondPost) {
  TVyxSyncObject Sync;
  int Runs = 0, Freed = 0;
  auto* Owned = new TCountedExec(&Freed);
  ASSERT_TRUE(Sync.PostSynchronize(Owned, [&] { ++Runs; }, true));
  Owned->Cancelled = true;
  TVyxSyncExec Mine;
  ASSERT_TRUE(Sync.PostSynchronize(&Mine, [&] { Runs += 10; }, false));
  Integer FirstId = Mine.Id;
  // Still pending: a second post of the same record is refused.
  EXPECT_FALSE(Sync.PostSynchronize(&Mine, [&] { Runs += 100; }, false));
  PumpUntil([&] { return !Mine.GetPending() && Freed == 1; });
  EXPECT_EQ(Runs, 10);
  EXPECT_EQ(Freed, 1);
  // Once handled it may go again, under its first id.
  ASSERT_TRUE(Sync.PostSynchronize(&Mine, [&] { Runs += 1000; }, false));
  EXPECT_EQ(Mine.Id, FirstId);
  PumpUntil([&] { return !Mine.GetPending(); });
  EXPECT_EQ(Runs, 1010);
}

TEST(SyncUnit, TwoObjectsOnOneThreadKeepTheirCalls) {
  TVyxSyncObject A, B;
  std::vector<char> Order;
  std::atomic<bool> Done{false};
  std::thread Worker([&] {
    for (int I = 0; I < 20; ++I) {
      A.Synchronize([&] { Order.push_back('a'); });
      B.Synchronize([&] { Order.push_back('b'); });
    }
    Done = true;
  });
  PumpUntil([&] { return Done.load(); });
  Worker.join();
  ASSERT_EQ(Order.size(), 40u);
  for (size_t I = 0; I < Order.size(); ++I) EXPECT_EQ(Order[I], I % 2 ? 'b' : 'a');
}

TEST(SyncUnit, NoWindowNoCall) {
  TVyxSyncObject Sync;
  Sync.FreeSyncWindow();
  int Runs = 0;
  std::thread Worker([&] { Sync.Synchronize([&] { ++Runs; }); });  // must not create a window there
  Worker.join();
  EXPECT_EQ(Runs, 0);
  EXPECT_EQ(VyxPendingSyncCallCount(), 0);
  EXPECT_EQ(Sync.GetWindow(), HWND(0));
}

TEST(SyncUnit, CheckOverheadSeesAWaitingCall) {
  TVyxSyncObject Sync;
  std::atomic<bool> Done{false};
  EXPECT_FALSE(Sync.CheckOverhead());
  std::thread Worker([&] {
    Sync.Synchronize([] {});
    Done = true;
  });
  // The worker waits for us: its call is visible until we serve it.
  for (int I = 0; I < 500 && !Sync.CheckOverhead(); ++I) Sleep(2);
  EXPECT_TRUE(Sync.CheckOverhead());
  PumpUntil([&] { return Done.load(); });
  Worker.join();
  EXPECT_FALSE(Sync.CheckOverhead());
}

TEST(SyncUnit, GlobalSynchronizeSerialisesAndReleasesOnException) {
  std::atomic<int> Inside{0}, MaxInside{0};
  std::vector<std::thread> T;
  for (int I = 0; I < 4; ++I)
    T.emplace_back([&] {
      for (int J = 0; J < 50; ++J)
        GlobalSynchronize([&] {
          int N = ++Inside;
          MaxInside = std::max(MaxInside.load(), N);
          --Inside;
        });
    });
  for (auto& X : T) X.join();
  EXPECT_EQ(MaxInside.load(), 1);
  EXPECT_THROW(GlobalSynchronize([] { throw EAbort("x"); }), EAbort);
  int Ran = 0;
  GlobalSynchronize([&] { ++Ran; });  // the semaphore was released
  EXPECT_EQ(Ran, 1);
}

TEST(SyncUnit, SyncThreadUsesTheGlobalObjectFromOtherThreads) {
  ASSERT_NE(GlobalVyxSyncObject, nullptr);
  class TIdle : public TVyxSyncThread {
   public:
    TIdle() : TVyxSyncThread(true) {}
    void Execute() override {}
  } Thread;
  DWORD RanOn = 0;
  std::atomic<bool> Done{false};
  std::thread Other([&] {
    Thread.Synchronize([&] { RanOn = GetCurrentThreadId(); });
    Done = true;
  });
  PumpUntil([&] { return Done.load(); });
  Other.join();
  EXPECT_EQ(RanOn, MainThreadID);
}

TEST(SyncUnit, UnloadDropsQueuedCallsAndFreesOnlyHandedOverRecords) {
  int Runs = 0, Freed = 0;
  auto* Handed = new TCountedExec(&Freed);
  TCountedExec Mine(&Freed);
  ASSERT_TRUE(GlobalVyxSyncObject->PostSynchronize(Handed, [&] { ++Runs; }, true));
  ASSERT_TRUE(GlobalVyxSyncObject->PostSynchronize(&Mine, [&] { ++Runs; }, false));
  VyxSyncUnitFinalize();
  EXPECT_EQ(Freed, 1);
  EXPECT_TRUE(Mine.Cancelled);
  EXPECT_FALSE(Mine.GetPending());
  VyxSyncUnitInitialize();
  ProcessSyncMessages();
  EXPECT_EQ(Runs, 0);
}

}  // namespace
