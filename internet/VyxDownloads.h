// The download engine: a collection of download items that a pool of worker threads processes in
// index order, with progress and end events delivered on the thread that created the collection.
//
// Threads: the collection is changed (Add, deletions, hand-out) under one lock, ItemsLock, which a
// reader on another thread takes too (TVyxDownloads::TLock). An item is freed only when no worker
// holds it. Only items whose Ready is set are handed out; the others wait for a later hand-out.
// OnProgress and OnProcessed run on the creating thread while the reporting worker waits; a run on
// the creating thread itself (Process) serves them from its wait.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Classes.h"
#include "SyncObjs.h"
#include "VyxCookieJar.h"
#include "VyxDownloadItem.h"
#include "VyxSyncUnit.h"
#include "VyxURLSupp.h"

using TVyxDownloadProgress = TEvent<void(TObject* Sender, TVyxDownloadItem* Item)>;
using TVyxDownloadProcessed = TEvent<void(TObject* Sender)>;
using TVyxDownloadLogEvent =
    TEvent<void(TObject* Sender, TVyxDownloadItem* Item, Integer iEvent, const String& Description, const String& Data)>;

class TVyxDownloads;

class TVyxProcessDownloadThread : public TThread {
  VYX_CLASS(TVyxProcessDownloadThread, TThread)
  explicit TVyxProcessDownloadThread(TVyxDownloads* ADownloads);
  // Terminates, wakes and waits for the thread before its event goes.
  ~TVyxProcessDownloadThread() override;
  TVyxDownloads* Downloads;
  std::atomic<bool> Finished{false};
  std::atomic<bool> Idle{false};
  SyncObjs::TEvent WakeEvent;

 protected:
  void Execute() override;
};

class TVyxProcessThread : public TThread {
  VYX_CLASS(TVyxProcessThread, TThread)
  explicit TVyxProcessThread(TVyxDownloads* ADownloads) : TThread(true), Downloads(ADownloads) {}
  ~TVyxProcessThread() override;
  TVyxDownloads* Downloads;

 protected:
  void Execute() override;
};

constexpr Integer VyxMaxDownloadThreads = 30;

class TVyxDownloads : public TCollection {
  VYX_CLASS(TVyxDownloads, TCollection)
  TVyxDownloads();
  // Stops a run first; events are not raised any more once destruction has begun.
  ~TVyxDownloads() override;

  // Holds the collection's lock, for readers on other threads than the workers'.
  class TLock {
   public:
    explicit TLock(TVyxDownloads* D) : FD(D) { FD->FItemsLock.lock(); }
    ~TLock() { FD->FItemsLock.unlock(); }

   private:
    TVyxDownloads* FD;
  };

  TVyxDownloadItem* Add();
  TVyxDownloadItem* Items(Integer Index) const;
  Integer Count() const;
  // Runs one batch on the calling thread and returns when it has ended; always true.
  Boolean Process();
  // Runs the batch on a background thread and returns at once.
  void ThreadProcess();
  void WaitForEnd();
  // Wakes the idle workers of a running batch, so that items added meanwhile are taken.
  void ContinueProcess();
  void Terminate();
  void ClearState();
  // Frees Item at the next hand-out, once no worker holds it.
  void DeleteItem(TVyxDownloadItem* Item);
  Int64 GetCPS();
  void SizeChanged(Int64 Bytes, DWORD Elapsed);
  void SendProgress(TVyxDownloadItem* Item, Boolean Throttled);
  // The next ready item for a worker, or nullptr; marks the item held by that worker.
  TVyxDownloadItem* GetNextServer(TVyxProcessDownloadThread* Thread);
  // Called by a worker when it is done with an item from GetNextServer.
  void ReleaseItem(TVyxDownloadItem* Item);
  // Called by a worker as it ends, after setting its Finished: wakes the run waiting for the batch.
  void WorkerFinished() { FWorkerDone.SetEvent(); }

  TVyxDownloadState GetState() const { return FState.load(); }
  Boolean GetTerminated() const { return FTerminated.load(); }
  Integer ThreadCount = 8;  // below 1 counts as 1; at most VyxMaxDownloadThreads are started
  Boolean Reload = false;
  void SetReload(Boolean Value) { Reload = Value; }
  TVyxInternetOptions* GetInternetOptions() const { return FInternetOptions; }
  void SetInternetOptions(TVyxInternetOptions* Value) { FInternetOptions->Assign(Value); }
  TVyxSyncObject* GetSyncObject() const { return FSyncObject; }
  TVyxDownloadItem* GetProgressItem() const { return FProgressItem; }
  Integer GetCursor() const { return FCursor; }
  Integer GetWorkerCount() const { return Integer(FWorkers.size()); }

  // Set and read on the creating thread.
  const TVyxDownloadProgress& GetOnProgress() const { return FOnProgress; }
  void SetOnProgress(const TVyxDownloadProgress& Value);
  const TVyxDownloadProcessed& GetOnProcessed() const { return FOnProcessed; }
  void SetOnProcessed(const TVyxDownloadProcessed& Value);
  const TVyxDownloadLogEvent& GetOnLog() const { return FOnLog; }
  void SetOnLog(const TVyxDownloadLogEvent& Value) { FOnLog = Value; }
  // The cookies the collection's items received, sent back by its items where they belong.
  TVyxCookieJar& GetCookieJar() { return FCookieJar; }

 private:
  friend class TVyxDownloadItem;
  void Progress();
  void Processed();
  void RaiseProcessed();
  void FreePendingDeletions();

  mutable std::recursive_mutex FItemsLock;
  std::mutex FProgressLock;
  std::mutex FRunLock;  // one run at a time
  SyncObjs::TEvent FWorkerDone;  // set by each worker that ends; the run waits on it, not polling
  DWORD FStartTick = 0;
  Int64 FTotalBytes = 0;
  std::vector<TVyxDownloadItem*> FPendingDeletions;
  TVyxProcessThread* FProcessThread = nullptr;
  Integer FCursor = -1;
  std::atomic<TVyxDownloadState> FState{DS_NONE};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FDestroying{false};
  std::atomic<bool> FHasOnProgress{false};
  std::atomic<bool> FHasOnProcessed{false};
  TVyxDownloadProgress FOnProgress;
  TVyxDownloadProcessed FOnProcessed;
  TVyxDownloadLogEvent FOnLog;
  TVyxSyncObject* FSyncObject;
  TVyxDownloadItem* FProgressItem = nullptr;
  std::vector<TVyxProcessDownloadThread*> FWorkers;
  TVyxInternetOptions* FInternetOptions;
  DWORD FOwnerThread;
  TVyxCookieJar FCookieJar;
};
