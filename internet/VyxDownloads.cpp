/*
 * Runs a batch of downloads on a pool of worker threads. Process prepares the items, starts the
 * workers and waits until they have finished, while a worker loops through GetNextServer, the
 * item's own Process and ReleaseItem. FItemsLock guards the list, the hand-out marks, the pending
 * deletions and the worker list; FRunLock keeps two runs apart. A worker that finds nothing to do
 * sleeps on its WakeEvent, and the batch ends once no worker is busy. Events reach the owner
 * through FSyncObject, with the sending thread blocked meanwhile.
 */
#include "VyxDownloads.h"

#include <algorithm>

VYX_IMPLEMENT_CLASS(TVyxProcessDownloadThread)
VYX_IMPLEMENT_CLASS(TVyxProcessThread)
VYX_IMPLEMENT_CLASS(TVyxDownloads)

TVyxProcessDownloadThread::TVyxProcessDownloadThread(TVyxDownloads* ADownloads)
    : TThread(true), Downloads(ADownloads), WakeEvent(nullptr, true, false, "") {}

// The terminate flag must be set before the event: a worker woken first could see no flag and go
// on to ask for another item.
TVyxProcessDownloadThread::~TVyxProcessDownloadThread() {
  TThread::Terminate();
  WakeEvent.SetEvent();
  if (!GetFinished() && GetThreadID() != 0) WaitFor();
}

void TVyxProcessDownloadThread::Execute() {
  while (!GetTerminated()) {
    // The event is manual-reset and stays set while there is work, so a busy worker passes
    // straight through; GetNextServer resets it when it finds nothing.
    WakeEvent.WaitFor(INFINITE);
    if (GetTerminated()) break;
    if (TVyxDownloadItem* Item = Downloads->GetNextServer(this)) {
      try {
        // An item terminated between its hand-out and this point is skipped, yet still released
        // below.
        if (!Item->Terminated.load()) Item->Process();
      } catch (...) {
      }
      // Outside the try block, so an item whose Process throws is released too. Otherwise FBusy
      // would stay above zero and FreePendingDeletions could not free it.
      Downloads->ReleaseItem(Item);
    }
  }
  // Finished comes before the signal: the run resets its event and then reads Finished, so the
  // reverse order could cost it a wake-up.
  Finished = true;
  Downloads->WorkerFinished();
}

TVyxProcessThread::~TVyxProcessThread() {
  TThread::Terminate();
  if (GetThreadID() != 0 && !GetFinished()) WaitFor();
}

void TVyxProcessThread::Execute() { Downloads->Process(); }

TVyxDownloads::TVyxDownloads()
    : TCollection(TVyxDownloadItem::StaticClass()),
      FSyncObject(new TVyxSyncObject),
      FInternetOptions(new TVyxInternetOptions),
      FOwnerThread(GetCurrentThreadId()) {}

TVyxDownloads::~TVyxDownloads() {
  // No event of the owner may run from here on, also not from a worker waiting for this thread.
  FDestroying = true;
  // With both flags down, workers return from SendProgress before they call Synchronize.
  FHasOnProgress = false;
  FHasOnProcessed = false;
  Terminate();
  if (FProcessThread) {
    FProcessThread->Terminate();
    FProcessThread->WaitFor();  // serves the calls the workers send meanwhile
    delete FProcessThread;
    FProcessThread = nullptr;
  }
  // A run on another thread than the background runner: wait for it, serving the calls its workers
  // may already be sending to this thread.
  while (!FRunLock.try_lock()) {
    MSG Msg;
    PeekMessage(&Msg, 0, WM_SYNCEXEC, WM_SYNCEXEC, PM_NOREMOVE);
    Sleep(1);
  }
  FRunLock.unlock();
  {
    std::lock_guard<std::recursive_mutex> L(FItemsLock);
    // The pointers are dropped without a delete because the items still belong to the collection,
    // and Clear below frees them.
    FPendingDeletions.clear();
  }
  delete FInternetOptions;
  FInternetOptions = nullptr;
  Clear();
  delete FSyncObject;
  FSyncObject = nullptr;
}

void TVyxDownloads::SetOnProgress(const TVyxDownloadProgress& Value) {
  FOnProgress = Value;
  // The atomic flag tells workers whether a handler exists without their reading FOnProgress,
  // which belongs to the creating thread.
  FHasOnProgress = bool(Value) && !FDestroying.load();
}

void TVyxDownloads::SetOnProcessed(const TVyxDownloadProcessed& Value) {
  FOnProcessed = Value;
  FHasOnProcessed = bool(Value) && !FDestroying.load();
}

TVyxDownloadItem* TVyxDownloads::Add() {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  return static_cast<TVyxDownloadItem*>(TCollection::Add());
}

TVyxDownloadItem* TVyxDownloads::Items(Integer Index) const {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  return static_cast<TVyxDownloadItem*>(TCollection::GetItem(Index));
}

Integer TVyxDownloads::Count() const {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  return GetCount();
}

void TVyxDownloads::RaiseProcessed() {
  if (!FHasOnProcessed.load() || FDestroying.load()) return;
  try {
    // Blocks until the handler has run. Processed tests FDestroying again, since destruction may
    // begin between the test above and the call.
    FSyncObject->Synchronize(TThreadMethod([this] { Processed(); }));
  } catch (...) {
  }
}

void TVyxDownloads::Processed() {
  if (!FDestroying.load() && FOnProcessed) FOnProcessed(this);
}

void TVyxDownloads::Progress() {
  if (!FDestroying.load() && FOnProgress) FOnProgress(this, FProgressItem);
}

// FRunLock is held until OnProcessed has returned, so a handler must not call Process itself. An
// empty collection starts no workers but still raises the event.
Boolean TVyxDownloads::Process() {
  std::lock_guard<std::mutex> Run(FRunLock);
  {
    std::lock_guard<std::recursive_mutex> L(FItemsLock);
    FTotalBytes = 0;
    FStartTick = 0;
    FCursor = -1;
    FTerminated = false;
    FPendingDeletions.clear();
  }
  if (Count() == 0) {
    FState = DS_PROCESSED;
    RaiseProcessed();
    return true;
  }
  FState = DS_PROCESSING;
  bool OnOwnerThread = GetCurrentThreadId() == FOwnerThread;
  try {
    {
      // Held until the last worker is in FWorkers. A first worker looking for items earlier could
      // find itself the only one listed, and idle, and so end the batch.
      std::lock_guard<std::recursive_mutex> L(FItemsLock);
      for (Integer I = 0; I < GetCount(); ++I) {
        auto* Item = static_cast<TVyxDownloadItem*>(GetItem(I));
        Item->Prepare();
        Item->FTaken = false;
      }
      // A ThreadCount of 0 gives 1 worker, 50 gives 30.
      Integer N = std::clamp(ThreadCount, 1, VyxMaxDownloadThreads);
      for (Integer I = 0; I < N; ++I) {
        auto* W = new TVyxProcessDownloadThread(this);
        FWorkers.push_back(W);
        W->WakeEvent.SetEvent();
        W->Start();
      }
    }
    for (;;) {
      bool AllDone;
      // Reset before looking, so that a worker ending after the look still wakes the wait below.
      FWorkerDone.ResetEvent();
      {
        std::lock_guard<std::recursive_mutex> L(FItemsLock);
        AllDone = std::all_of(FWorkers.begin(), FWorkers.end(), [](auto* W) { return W->Finished.load(); });
      }
      if (AllDone) break;
      // Repeats a Terminate that the destructor may have issued before the state was
      // DS_PROCESSING, when it has no effect.
      if (FDestroying.load() && !FTerminated.load()) Terminate();
      // Woken by a worker's end; on the creating thread the wait also serves the events the workers
      // send. The time limit only bounds how late a destruction begun meanwhile is noticed.
      HANDLE Done = FWorkerDone.GetHandle();
      if (OnOwnerThread) {
        MsgWaitForMultipleObjects(1, &Done, FALSE, 250, QS_SENDMESSAGE);
        MSG Msg;
        PeekMessage(&Msg, 0, WM_SYNCEXEC, WM_SYNCEXEC, PM_NOREMOVE);  // serves the sent calls
      } else {
        FWorkerDone.WaitFor(250);
      }
    }
  } catch (...) {
  }
  FState = DS_PROCESSED;
  std::vector<TVyxProcessDownloadThread*> Workers;
  {
    std::lock_guard<std::recursive_mutex> L(FItemsLock);
    // Taken out under the lock but deleted after it is released: a worker's destructor waits for
    // its thread, which may need this same lock to finish.
    Workers.swap(FWorkers);
    FTerminated = true;
    FreePendingDeletions();
  }
  for (auto* W : Workers) delete W;
  RaiseProcessed();
  return true;
}

// Waits for an earlier background run before starting the next, so there is one FProcessThread at
// a time.
void TVyxDownloads::ThreadProcess() {
  try {
    WaitForEnd();
    FProcessThread = new TVyxProcessThread(this);
    FProcessThread->Start();
  } catch (...) {
  }
}

// Covers just the background runner; a run made by calling Process directly is not waited for.
void TVyxDownloads::WaitForEnd() {
  if (!FProcessThread) return;
  FProcessThread->WaitFor();
  delete FProcessThread;
  FProcessThread = nullptr;
}

void TVyxDownloads::ContinueProcess() {
  if (FState.load() != DS_PROCESSING) return;
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  for (auto* W : FWorkers) W->WakeEvent.SetEvent();
}

// Has no effect unless a batch is running. Items are told to stop as well as workers, because a
// worker looks at its own flag only between items.
void TVyxDownloads::Terminate() {
  if (FState.load() != DS_PROCESSING) return;
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  FTerminated = true;
  for (Integer I = 0; I < GetCount(); ++I) static_cast<TVyxDownloadItem*>(GetItem(I))->Terminate();
  for (auto* W : FWorkers) {
    W->TThread::Terminate();
    W->WakeEvent.SetEvent();
  }
}

void TVyxDownloads::ClearState() {
  TVyxDownloadState S = FState.load();
  // The state of a running batch is left alone.
  if (S == DS_PROCESSED || S == DS_ERROR) FState = DS_NONE;
}

void TVyxDownloads::DeleteItem(TVyxDownloadItem* Item) {
  if (!Item) return;
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  // A second request for the same item is ignored, as a duplicate entry would delete it twice.
  if (std::find(FPendingDeletions.begin(), FPendingDeletions.end(), Item) == FPendingDeletions.end())
    FPendingDeletions.push_back(Item);
}

void TVyxDownloads::FreePendingDeletions() {
  // Under FItemsLock. Items a worker still holds wait for a later hand-out.
  for (auto It = FPendingDeletions.begin(); It != FPendingDeletions.end();) {
    TVyxDownloadItem* Item = *It;
    if (Item->FBusy.load() > 0) {
      ++It;
      continue;
    }
    // Removing an item at or before the cursor moves the later ones down: with the cursor at 4,
    // deleting index 2 makes it 3.
    if (Item->GetIndex() >= 0 && Item->GetIndex() <= FCursor) --FCursor;
    if (FProgressItem == Item) FProgressItem = nullptr;
    It = FPendingDeletions.erase(It);
    delete Item;
  }
}

// Average bytes per second since the first data: 50000 bytes in 2000 ms give 25000. The unsigned
// subtraction stays right when the tick counter wraps.
Int64 TVyxDownloads::GetCPS() {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  DWORD Now = GetTickCount();
  if (FStartTick == 0 || Now == FStartTick) return 0;
  return Int64(double(FTotalBytes) / double(Now - FStartTick) * 1000.0);
}

void TVyxDownloads::SizeChanged(Int64 Bytes, DWORD Elapsed) {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  FTotalBytes += Bytes;
  // The start is set back by the time the first block took: at tick 10000 with Elapsed 300 it
  // becomes 9700.
  if (FStartTick == 0) FStartTick = GetTickCount() - Elapsed;
  // Zero means "not started", so a computed start of zero is moved to 1.
  if (FStartTick == 0) FStartTick = 1;
}

void TVyxDownloads::SendProgress(TVyxDownloadItem* Item, Boolean Throttled) {
  if (Throttled && FSyncObject->CheckOverhead()) return;
  if (!FHasOnProgress.load() || FTerminated.load() || FDestroying.load()) return;
  // Held until the handler returns, so FProgressItem stays that of the report being delivered;
  // other reporting workers queue here.
  std::lock_guard<std::mutex> P(FProgressLock);
  FProgressItem = Item;
  try {
    FSyncObject->Synchronize(TThreadMethod([this] { Progress(); }));
  } catch (...) {
  }
}

TVyxDownloadItem* TVyxDownloads::GetNextServer(TVyxProcessDownloadThread* Thread) {
  if (FTerminated.load()) return nullptr;
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  // Tested again because Terminate may have set the flag while this worker waited for the lock.
  if (FTerminated.load()) return nullptr;
  TVyxDownloadItem* Found = nullptr;
  try {
    FreePendingDeletions();
    // Scans from the start rather than from FCursor, so an earlier item that has become Ready
    // since is still found.
    for (Integer I = 0; I < GetCount(); ++I) {
      auto* Item = static_cast<TVyxDownloadItem*>(GetItem(I));
      if (Item->FTaken || !Item->Ready.load()) continue;
      if (std::find(FPendingDeletions.begin(), FPendingDeletions.end(), Item) != FPendingDeletions.end()) continue;
      Found = Item;
      FCursor = I;
      break;
    }
    if (Found) {
      Found->FTaken = true;
      // Counted under the lock, so FreePendingDeletions cannot free the item between hand-out and
      // use.
      ++Found->FBusy;
      Found->SetInternetOptions(FInternetOptions);
      Thread->Idle = false;
    } else {
      Thread->Idle = true;
      // Reset under the lock, so that a ContinueProcess after this point is not lost.
      Thread->WakeEvent.ResetEvent();
      // The last worker to go idle ends the batch for the whole pool. With 8 workers and 3 items,
      // five go idle at once and the others follow as they finish. Items not Ready by then stay
      // unprocessed.
      if (std::all_of(FWorkers.begin(), FWorkers.end(), [](auto* W) { return W->Idle.load(); })) {
        for (auto* W : FWorkers) {
          W->TThread::Terminate();
          W->WakeEvent.SetEvent();
        }
        FTerminated = true;
      }
    }
  } catch (...) {
    Found = nullptr;
  }
  return Found;
}

// Only lowers the count; an item queued for deletion is freed by a later FreePendingDeletions.
void TVyxDownloads::ReleaseItem(TVyxDownloadItem* Item) {
  std::lock_guard<std::recursive_mutex> L(FItemsLock);
  --Item->FBusy;
}
