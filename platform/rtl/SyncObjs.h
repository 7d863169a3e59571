// SyncObjs: critical sections, events, semaphores and the multi-read exclusive-write synchronizer.
//
// Delphi's SyncObjs.TEvent is SyncObjs::TEvent here: the bare name TEvent is the event template of
// System.h.
#pragma once

#include <condition_variable>
#include <mutex>

#include "SysUtils.h"
#include "Windows.h"

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

class TSynchroObject : public TObject {
  VYX_CLASS(TSynchroObject, TObject)
  virtual void Acquire() {}
  virtual void Release() {}
};

// A synchronization object behind a kernel handle, closed when the object is freed.
class THandleObject : public TSynchroObject {
  VYX_CLASS(THandleObject, TSynchroObject)
  ~THandleObject() override;
  // Waits up to Timeout ms on the run-time clock; wrError (with GetLastError) for a bad handle.
  virtual TWaitResult WaitFor(Cardinal Timeout = INFINITE);
  HANDLE GetHandle() const { return FHandle; }
  Integer GetLastError() const { return FLastError; }

 protected:
  THandleObject() = default;
  HANDLE FHandle = 0;
  Integer FLastError = 0;
};

namespace SyncObjs {
class TEvent : public THandleObject {
  VYX_CLASS(TEvent, THandleObject)
  // Named events are not shared between processes here; Name is ignored.
  TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const String& Name);
  // A manual-reset event, not signalled.
  TEvent();
  void SetEvent();
  void ResetEvent();
};
}  // namespace SyncObjs

// A manual-reset event, not signalled at first.
class TSimpleEvent : public SyncObjs::TEvent {
  VYX_CLASS(TSimpleEvent, SyncObjs::TEvent)
  TSimpleEvent() = default;
};

class TSemaphore : public THandleObject {
  VYX_CLASS(TSemaphore, THandleObject)
  // Raises EOSError when the counts are impossible (initial above maximum, maximum below 1).
  TSemaphore(Integer InitialCount, Integer MaximumCount, const String& Name = "");
  TSemaphore() : TSemaphore(1, 1) {}
  void Acquire() override { WaitFor(INFINITE); }
  void Release() override { Release(1); }
  // Returns the count before the release; raises EOSError past the maximum.
  Integer Release(Integer Count);
};

// Re-entrant: the owning thread may enter again, and leaves as often as it entered.
class TCriticalSection : public TSynchroObject {
  VYX_CLASS(TCriticalSection, TSynchroObject)
  void Acquire() override { FLock.lock(); }
  void Release() override { FLock.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FLock.try_lock(); }

 private:
  std::recursive_mutex FLock;
};

// Many readers or one writer. The writer may enter again and may read; a reader may read again.
// A reader that asks to write waits until the other readers leave; BeginWrite returns false when
// another writer got in first meanwhile, as Delphi's does.
class TMultiReadExclusiveWriteSynchronizer : public TObject {
  VYX_CLASS(TMultiReadExclusiveWriteSynchronizer, TObject)
  void BeginRead();
  void EndRead();
  bool BeginWrite();
  void EndWrite();

 private:
  Integer& MyReads();
  std::mutex FLock;
  std::condition_variable FCv;
  Integer FReaders = 0;      // read locks held, nesting counted
  DWORD FWriter = 0;         // thread that writes, 0 for none
  Integer FWriteDepth = 0;
  Integer FSavedReads = 0;   // the writer's own reads, set aside while it writes
  Cardinal FWriteCount = 0;  // completed and current write entries, to detect a writer in between
};
using TMREWSync = TMultiReadExclusiveWriteSynchronizer;
