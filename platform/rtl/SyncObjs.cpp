/*
 * Wraps kernel events and semaphores, and builds a reader/writer lock from one mutex and one
 * condition variable. The handle classes create their handle in the constructor, share WaitFor,
 * and leave closing to the base destructor. The lock keeps a total of reads under the mutex and a
 * count per thread beside it, which lets it tell the caller's own reads from those of others.
 * Begin and End calls must pair up on the same thread.
 */
#include "SyncObjs.h"

#include <unordered_map>

VYX_IMPLEMENT_CLASS(TSynchroObject)
VYX_IMPLEMENT_CLASS(THandleObject)
VYX_IMPLEMENT_CLASS_NAMED(SyncObjs::TEvent, "TEvent")
VYX_IMPLEMENT_CLASS(TSimpleEvent)
VYX_IMPLEMENT_CLASS(TSemaphore)
VYX_IMPLEMENT_CLASS(TCriticalSection)
VYX_IMPLEMENT_CLASS(TMultiReadExclusiveWriteSynchronizer)

namespace {
[[noreturn]] void RaiseOS(const char* What) {
  EOSError e(String(What) + " failed (error " + std::to_string(GetLastError()) + ")");
  e.ErrorCode = GetLastError();
  throw e;
}
}  // namespace

THandleObject::~THandleObject() {
  if (FHandle) CloseHandle(FHandle);
}

TWaitResult THandleObject::WaitFor(Cardinal Timeout) {
  switch (WaitForSingleObject(FHandle, Timeout)) {
    case WAIT_OBJECT_0: return wrSignaled;
    case WAIT_TIMEOUT: return wrTimeout;
    case WAIT_ABANDONED: return wrAbandoned;
    default:
      // The :: picks the system function; the member of the same name would only return the old
      // FLastError.
      FLastError = Integer(::GetLastError());
      return wrError;
  }
}

namespace SyncObjs {
TEvent::TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const String&) {
  FHandle = CreateEvent(EventAttributes, ManualReset, InitialState, nullptr);
}
TEvent::TEvent() : TEvent(nullptr, true, false, "") {}
// Without the :: this would call itself.
void TEvent::SetEvent() { ::SetEvent(FHandle); }
void TEvent::ResetEvent() { ::ResetEvent(FHandle); }
}  // namespace SyncObjs

TSemaphore::TSemaphore(Integer InitialCount, Integer MaximumCount, const String&) {
  FHandle = CreateSemaphore(nullptr, InitialCount, MaximumCount, nullptr);
  if (!FHandle) RaiseOS("CreateSemaphore");
}

Integer TSemaphore::Release(Integer Count) {
  LONG previous = 0;
  if (!ReleaseSemaphore(FHandle, Count, &previous)) RaiseOS("ReleaseSemaphore");
  return previous;
}

Integer& TMultiReadExclusiveWriteSynchronizer::MyReads() {
  thread_local std::unordered_map<const void*, Integer> reads;
  // A first use inserts 0. The map belongs to the calling thread, so no lock is needed to reach
  // the entry.
  return reads[this];
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  const DWORD me = GetCurrentThreadId();
  Integer& mine = MyReads();
  std::unique_lock<std::mutex> lock(FLock);
  // A nested read or a read inside the own write never waits.
  if (mine == 0 && FWriter != me) FCv.wait(lock, [&] { return FWriter == 0; });
  ++FReaders;
  ++mine;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  Integer& mine = MyReads();
  std::lock_guard<std::mutex> g(FLock);
  if (mine == 0) return;  // unbalanced: ignored rather than corrupting the count
  --mine;
  if (--FReaders == 0) FCv.notify_all();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  const DWORD me = GetCurrentThreadId();
  Integer& mine = MyReads();
  std::unique_lock<std::mutex> lock(FLock);
  if (FWriter == me) {
    ++FWriteDepth;
    return true;
  }
  const Cardinal seen = FWriteCount;
  // With three reads held, one of them the caller's, the wait ends once the other two are gone.
  FReaders -= mine;  // the caller's own reads do not keep it out
  FCv.wait(lock, [&] { return FWriter == 0 && FReaders == 0; });
  FSavedReads = mine;
  FWriter = me;
  FWriteDepth = 1;
  ++FWriteCount;
  // The caller's own entry adds one: seen 4 and now 5 means nobody wrote in between, 6 means
  // somebody did.
  return FWriteCount == seen + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  const DWORD me = GetCurrentThreadId();
  std::lock_guard<std::mutex> g(FLock);
  if (FWriter != me) return;
  if (--FWriteDepth > 0) return;
  FWriter = 0;
  FReaders += FSavedReads;  // reads held before the write are held again
  FSavedReads = 0;
  FCv.notify_all();
}
