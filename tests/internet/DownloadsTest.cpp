// The download collection: workers, events on the creating thread, stops and destruction.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "TestHttpServer.h"
#include "VyxDownloads.h"

namespace {

// The bytes are copied by pointer and length, so the result does not rely on a closing zero and a
// zero inside the data would not cut it short.
String Body(TVyxDownloadItem* I) {
  TMemoryStream* D = I->GetData();
  return String(static_cast<const char*>(D->GetMemory()), size_t(D->GetSize()));
}

TTestResponse Text(const std::string& Body) {
  TTestResponse R;
  R.Body = Body;
  return R;
}

// Serves the calling thread's messages until Done() or Limit ms.
template <class F>
bool PumpUntil(F Done, int LimitMs = 20000) {
  // Each pass waits at most 10 ms, so the default limit allows 2000 passes. A message ends a wait
  // early yet still uses up a pass, and time spent in handlers is not counted, so the limit is
  // approximate.
  for (int I = 0; I < LimitMs / 10 && !Done(); ++I) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    ProcessSyncMessages();
  }
  // Asked once more because the last pass may have made it true. Done() must therefore give the
  // same answer when called twice in a row.
  return Done();
}

// Ready is set after URL, since this is also called from an event while a run is taking items, and
// an item must have its address before it can be picked. The pointer belongs to the collection:
// the tests never delete it.
TVyxDownloadItem* AddItem(TVyxDownloads& D, const std::string& Url) {
  TVyxDownloadItem* I = D.Add();
  I->URL = Url;
  I->Ready = true;
  return I;
}

// Each test gets its own server, which outlives the collection declared in the test body. The
// default answer repeats the requested path, so a body that landed in the wrong item shows up.
// Tests that need slow transfers register "*" again with their own response.
class Downloads : public testing::Test {
 protected:
  void SetUp() override {
    Server.On("*", [](const TTestRequest& R) { return Text("body of " + R.Path); });
  }
  TTestHttpServer Server;
};

TEST_F(Downloads, TwoHundredFilesThroughEightWorkersReportOnTheCreatingThread) {
  TVyxDownloads D;
  for (int I = 0; I < 200; ++I) AddItem(D, Server.Url("/f" + std::to_string(I)));
  DWORD Gui = GetCurrentThreadId();
  // Atomic, so that the counts still hold if a handler does run on a worker, which is the failure
  // that Foreign is there to record.
  std::atomic<int> Progress{0}, Processed{0}, Foreign{0};
  std::set<TVyxDownloadItem*> Reported;
  D.SetOnProgress([&](TObject*, TVyxDownloadItem* Item) {
    ++Progress;
    Reported.insert(Item);
    if (GetCurrentThreadId() != Gui) ++Foreign;
  });
  D.SetOnProcessed([&](TObject* Sender) {
    ++Processed;
    EXPECT_EQ(Sender, &D);
    if (GetCurrentThreadId() != Gui) ++Foreign;
  });
  D.ThreadProcess();
  // Events reach this thread only while it serves its messages, so the test pumps until the end
  // event and calls WaitForEnd afterwards. The checks below then look at a finished run.
  ASSERT_TRUE(PumpUntil([&] { return Processed.load() == 1; }));
  D.WaitForEnd();
  EXPECT_EQ(Foreign.load(), 0);
  EXPECT_EQ(Reported.size(), 200u);
  // 200 items times three reports gives 600. It is a lower bound because further reports during a
  // transfer are allowed.
  EXPECT_GE(Progress.load(), 600);  // start, header stage and end of each
  EXPECT_EQ(D.GetState(), DS_PROCESSED);
  for (int I = 0; I < 200; ++I) {
    TVyxDownloadItem* Item = D.Items(I);
    ASSERT_EQ(Item->State.load(), DS_PROCESSED) << I;
    EXPECT_EQ(Body(Item), "body of /f" + std::to_string(I));
  }
  EXPECT_GT(D.GetCPS(), 0);
}

// With nothing to load, Process() fires the end event before it returns, so no pumping is needed.
// The state stays DS_PROCESSED until ClearState() puts it back to DS_NONE.
TEST_F(Downloads, EmptyCollectionEndsAtOnce) {
  TVyxDownloads D;
  int Processed = 0;
  D.SetOnProcessed([&](TObject*) { ++Processed; });
  EXPECT_TRUE(D.Process());
  EXPECT_EQ(Processed, 1);
  EXPECT_EQ(D.GetState(), DS_PROCESSED);
  EXPECT_EQ(D.GetWorkerCount(), 0);
  D.ClearState();
  EXPECT_EQ(D.GetState(), DS_NONE);
}

struct TCountCase {
  // Wanted is assigned to ThreadCount; Started is the number of workers the run must then have.
  Integer Wanted, Started;
};

TEST_F(Downloads, ThreadCountIsClamped) {
  // The cases fix the range as 1 to 30: 50 becomes 30, 0 and -3 become 1, and 8 stays 8.
  for (TCountCase C : {TCountCase{50, 30}, TCountCase{0, 1}, TCountCase{-3, 1}, TCountCase{8, 8}}) {
    SCOPED_TRACE(C.Wanted);
    TVyxDownloads D;
    D.ThreadCount = C.Wanted;
    AddItem(D, Server.Url("/x"));
    Integer Seen = 0;
    // The count is sampled inside an event, while the workers exist. The full number is expected
    // even though the collection holds a single item.
    D.SetOnProgress([&](TObject*, TVyxDownloadItem*) { Seen = D.GetWorkerCount(); });
    D.Process();  // on the creating thread: its wait serves the events
    EXPECT_EQ(Seen, C.Started);
    EXPECT_EQ(D.Items(0)->State.load(), DS_PROCESSED);
  }
}

// With one worker the requests reach the server one after another, so the server's list can be
// compared by position.
TEST_F(Downloads, OneWorkerKeepsIndexOrderAndSkipsItemsNotReady) {
  TVyxDownloads D;
  D.ThreadCount = 1;
  for (int I = 0; I < 10; ++I) AddItem(D, Server.Url("/o" + std::to_string(I)));
  D.Items(4)->Ready = false;
  D.Process();
  auto R = Server.Requests();
  ASSERT_EQ(R.size(), 9u);
  // N moves only for items that were requested, so after the gap at 4 the indices differ by one:
  // item 5 is compared with R[4].
  for (size_t I = 0, N = 0; I < 10; ++I) {
    if (I == 4) continue;
    EXPECT_EQ(R[N++].Path, "/o" + std::to_string(I));
  }
  EXPECT_EQ(D.Items(4)->State.load(), DS_NONE);
}

TEST_F(Downloads, AutoDeleteRemovesItemsWithoutSkippingOthers) {
  TVyxDownloads D;
  D.ThreadCount = 1;
  // Items 0, 2 and 4 delete themselves when done. Each removal moves the later items down one
  // place, so a worker that simply counted indices upwards would miss the neighbour; the six
  // requests show that none was missed.
  for (int I = 0; I < 6; ++I) AddItem(D, Server.Url("/d" + std::to_string(I)))->AutoDelete = I % 2 == 0;
  D.Process();
  EXPECT_EQ(Server.RequestCount(), 6u);
  ASSERT_EQ(D.Count(), 3);
  // The survivors are d1, d3 and d5, now at indices 0, 1 and 2, hence 2 * I + 1.
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Body(D.Items(I)), "body of /d" + std::to_string(2 * I + 1));
}

TEST_F(Downloads, ItemAddedDuringTheRunIsProcessedInIt) {
  TVyxDownloads D;
  D.ThreadCount = 2;
  AddItem(D, Server.Url("/first"));
  bool Added = false;
  D.SetOnProgress([&](TObject*, TVyxDownloadItem* Item) {
    // Added keeps this to one extra item; without it, the header report of "/later" would add
    // another, and so on.
    if (!Added && Item->HeaderLoaded.load()) {
      Added = true;
      AddItem(D, Server.Url("/later"));
      // Called after AddItem, so the item already has its URL and is ready when the run goes on to
      // it.
      D.ContinueProcess();
    }
  });
  int Processed = 0;
  D.SetOnProcessed([&](TObject*) { ++Processed; });
  D.ThreadProcess();
  ASSERT_TRUE(PumpUntil([&] { return Processed == 1; }));
  D.WaitForEnd();
  ASSERT_EQ(D.Count(), 2);
  EXPECT_EQ(D.Items(1)->State.load(), DS_PROCESSED);
  EXPECT_EQ(Body(D.Items(1)), "body of /later");
}

TEST_F(Downloads, TerminateInTheMiddleStillReportsTheEnd) {
  TTestResponse Slow = Text(std::string(40000, 's'));
  // 40 chunks with 20 ms between them keep each file busy for roughly 0.8 s, long enough for the
  // stop to arrive in the middle of a transfer.
  Slow.ChunkSize = 1000;
  Slow.ChunkDelayMs = 20;
  // Replaces the quick answer that SetUp registered for the same pattern.
  Server.On("*", Slow);
  TVyxDownloads D;
  D.ThreadCount = 4;
  for (int I = 0; I < 20; ++I) AddItem(D, Server.Url("/s" + std::to_string(I)));
  int Processed = 0;
  bool Stopped = false;
  D.SetOnProgress([&](TObject*, TVyxDownloadItem* Item) {
    // Stops once, from inside an event, and only when an item's Size has passed 2000; reports with
    // HeaderLoaded set are passed over.
    if (!Stopped && Item->Size.load() > 2000 && !Item->HeaderLoaded.load()) {
      Stopped = true;
      D.Terminate();
    }
  });
  D.SetOnProcessed([&](TObject*) { ++Processed; });
  D.ThreadProcess();
  ASSERT_TRUE(PumpUntil([&] { return Processed == 1; }));
  D.WaitForEnd();
  EXPECT_TRUE(Stopped);
  EXPECT_TRUE(D.GetTerminated());
  int StoppedItems = 0;
  for (int I = 0; I < D.Count(); ++I) {
    TVyxDownloadItem* Item = D.Items(I);
    TVyxDownloadState S = Item->State.load();
    // Items may have finished, failed or never been started, but none may be left as running once
    // the end was reported. The ones cut off carry code 6.
    EXPECT_NE(S, DS_PROCESSING);
    if (S == DS_ERROR) {
      EXPECT_EQ(Item->ErrorCode, 6);
      EXPECT_EQ(Item->ErrorText, "Stopped");
      ++StoppedItems;
    }
  }
  EXPECT_GE(StoppedItems, 1);
  // Fewer requests than items proves that the stop also kept the remaining items from being
  // started.
  EXPECT_LT(Server.RequestCount(), 20u);
}

TEST_F(Downloads, DestroyWhileWorkersWaitForTheCreatingThread) {
  TTestResponse Slow = Text(std::string(20000, 's'));
  Slow.ChunkSize = 1000;
  Slow.ChunkDelayMs = 10;
  Server.On("*", Slow);
  // Repeated because the point at which the workers are caught differs from round to round.
  for (int Round = 0; Round < 3; ++Round) {
    SCOPED_TRACE(Round);
    auto* D = new TVyxDownloads;
    for (int I = 0; I < 30; ++I) AddItem(*D, Server.Url("/z" + std::to_string(I)));
    std::atomic<int> Progress{0};
    // Plain bools are enough, as the handlers run on this thread, the same one that deletes the
    // collection.
    bool Destroying = false, EventInDestructor = false;
    D->SetOnProgress([&](TObject*, TVyxDownloadItem*) {
      if (Destroying) EventInDestructor = true;
      ++Progress;
    });
    D->SetOnProcessed([&](TObject*) {
      if (Destroying) EventInDestructor = true;
    });
    D->ThreadProcess();
    // Let the workers queue calls to this thread, then destroy without serving them first.
    ASSERT_TRUE(PumpUntil([&] { return Progress.load() > 20; }));
    while (!D->GetSyncObject()->CheckOverhead()) Sleep(1);
    // Set directly before the delete, so a handler called from within the destructor is told apart
    // from one served by the pump.
    Destroying = true;
    delete D;
    EXPECT_FALSE(EventInDestructor);
  }
}

TEST_F(Downloads, SynchronousRunWithoutEventsFromAnotherThread) {
  TVyxDownloads D;
  for (int I = 0; I < 5; ++I) AddItem(D, Server.Url("/t" + std::to_string(I)));
  // The creating thread sits in join() and serves no messages. With no handlers set, the run must
  // finish without waiting for that thread, or both would wait forever.
  std::thread Runner([&] { D.Process(); });
  Runner.join();
  for (int I = 0; I < 5; ++I) EXPECT_EQ(D.Items(I)->State.load(), DS_PROCESSED);
}

TEST_F(Downloads, CollectionOptionsReachEachItem) {
  TVyxDownloads D;
  D.SetReload(true);
  D.GetInternetOptions()->UserAgent = "vyx-test/1";
  TVyxDownloadItem* Item = AddItem(D, Server.Url("/ua"));
  EXPECT_TRUE(Item->Reload);
  D.Process();
  auto R = Server.Requests();
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0].Header("User-Agent"), "vyx-test/1");
  EXPECT_EQ(R[0].Header("Pragma"), "no-cache");
}

TEST_F(Downloads, LogReachesTheCollectionsEvent) {
  TVyxDownloads D;
  TVyxDownloadItem* Item = D.Add();
  String Seen;
  D.SetOnLog([&](TObject*, TVyxDownloadItem* I, Integer E, const String& Desc, const String& Data) {
    Seen = Format("%d %s %s", {E, Desc, Data});
    EXPECT_EQ(I, Item);
  });
  // No run is needed: the event has been called by the time Log() returns, so Seen can be read at
  // once.
  Item->Log(3, "HTTP Status", "200");
  EXPECT_EQ(Seen, "3 HTTP Status 200");
}

}  // namespace

namespace {

TEST(DownloadsDestroy, WhileASynchronousRunOnAnotherThreadReports) {
  TTestHttpServer Server;
  TTestResponse Slow;
  Slow.Body.assign(20000, 's');
  Slow.ChunkSize = 1000;
  Slow.ChunkDelayMs = 5;
  Server.On("*", Slow);
  auto* D = new TVyxDownloads;
  for (int I = 0; I < 10; ++I) AddItem(*D, Server.Url("/r" + std::to_string(I)));
  std::atomic<int> Progress{0};
  D->SetOnProgress([&](TObject*, TVyxDownloadItem*) { ++Progress; });
  std::thread Runner([&] { D->Process(); });
  // More than three reports show that the run is under way on the other thread, with transfers
  // still open when the delete comes.
  ASSERT_TRUE(PumpUntil([&] { return Progress.load() > 3; }));
  delete D;  // must neither deadlock nor wait for every file
  // Joined after the delete, since Process() has to return because of the destruction.
  Runner.join();
}

}  // namespace

namespace {

// A run ends when its last worker does, woken by it rather than finding out at a later look: under
// a clock that never moves by itself, a run that looked again only after a timed wait would never
// end. Both the creating thread's wait (which serves sent calls) and another thread's are covered.
TEST(DownloadsEnd, TheLastWorkerWakesTheRun) {
  TTestHttpServer Server;
  Server.On("*", [](const TTestRequest& R) { return Text("body of " + R.Path); });
  TVyxVirtualClock Clock;
  VyxSetClock(&Clock);
  for (bool OnCreatingThread : {true, false}) {
    SCOPED_TRACE(OnCreatingThread ? "run on the creating thread" : "run on another thread");
    // Whichever thread constructs the collection is its creating thread, so it is made here for
    // one case and inside Runner for the other.
    std::unique_ptr<TVyxDownloads> Made;
    if (!OnCreatingThread) {
      Made = std::make_unique<TVyxDownloads>();
      for (int I = 0; I < 5; ++I) AddItem(*Made, Server.Url("/e" + std::to_string(I)));
    }
    std::atomic<int> Processed{0};
    std::promise<void> Ended;
    std::future<void> EndedF = Ended.get_future();
    std::thread Runner([&] {
      std::unique_ptr<TVyxDownloads> Own;
      TVyxDownloads* D = Made.get();
      if (OnCreatingThread) {
        Own = std::make_unique<TVyxDownloads>();
        D = Own.get();
        for (int I = 0; I < 5; ++I) AddItem(*D, Server.Url("/e" + std::to_string(I)));
      }
      D->Process();
      for (int I = 0; I < D->Count(); ++I) Processed += D->Items(I)->State.load() == DS_PROCESSED;
      // Set after the count, so Processed is final once the future is ready.
      Ended.set_value();
    });
    // Only a hang guard: the run is given real time, and the clock is moved only if it did not end.
    bool Woken = EndedF.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (EndedF.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) Clock.Advance(1000);
    Runner.join();
    // Woken is taken before the clock is touched. Advancing it afterwards only lets a stuck run
    // finish, so that the test fails here instead of hanging in join().
    EXPECT_TRUE(Woken) << "the run only ended once the clock moved";
    EXPECT_EQ(Processed.load(), 5);
  }
  // Clock is a local object, so it must be withdrawn before it goes out of scope.
  VyxSetClock(nullptr);
}

}  // namespace
