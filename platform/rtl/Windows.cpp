/*
 * Emulates a set of Win32 kernel calls on Linux, with its blocking calls built on one wait loop,
 * VyxWait. Each waiting thread sleeps on its own condition variable, and a single registry mutex
 * guards the per-thread records, the predicates and the signal state of waitable objects. A
 * signaller changes state under that mutex and notifies the registered waiters, which then test
 * their predicates again. Handles live in a separate table with its own lock, held just long
 * enough to look up, add or remove an entry. Time comes from a replaceable clock, so changing or
 * advancing the clock must also wake the sleepers.
 */
#include "Windows.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>
#include <unordered_map>

#include "Classes_Thread.h"

namespace {

thread_local DWORD tLastError = 0;

// One record a thread that has waited or been woken.
struct ThreadState {
  DWORD Id = 0;
  std::condition_variable Cv;
  // Sticky and guarded by the registry lock: it stays set until a wait with vwServe or
  // vwReturnOnWake consumes it.
  bool Woken = false;
};

// Deliberately never freed: waits may still run while other statics are destroyed at exit.
struct WaitRegistry {
  std::mutex Lock;
  // The pointers refer to thread-local records, so each entry has to be removed before its
  // thread's storage goes away; ThreadStateHolder does that.
  std::unordered_map<DWORD, ThreadState*> Threads;
  std::atomic<TVyxSentMessageHook> SentHook{nullptr};
  Integer TimedWaiters = 0;
};

// Built on first use, because the initializer of MainThreadID already needs it during static
// initialization.
WaitRegistry& Registry() {
  static WaitRegistry* r = new WaitRegistry;
  return *r;
}

struct ThreadStateHolder {
  ThreadState State;
  ThreadStateHolder() {
    State.Id = GetCurrentThreadId();
    std::lock_guard<std::mutex> g(Registry().Lock);
    Registry().Threads[State.Id] = &State;
  }
  ~ThreadStateHolder() {
    std::lock_guard<std::mutex> g(Registry().Lock);
    auto it = Registry().Threads.find(State.Id);
    // Erases the entry only if it still points at this record, so another record stored under the
    // same id is left alone.
    if (it != Registry().Threads.end() && it->second == &State) Registry().Threads.erase(it);
  }
};

// The first call on a thread registers it, and that takes the registry lock, so it must not be
// made with the lock already held.
ThreadState& Self() {
  thread_local ThreadStateHolder holder;
  return holder.State;
}

TVyxClock* SystemClock() {
  static TVyxClock* c = new TVyxSystemClock;
  return c;
}

std::atomic<TVyxClock*>& CurrentClock() {
  static std::atomic<TVyxClock*> c{SystemClock()};
  return c;
}

void NotifyAllLocked() {
  for (auto& [id, st] : Registry().Threads) st->Cv.notify_all();
}

DWORD InitMainThread() {
  Self();  // so that wakes sent before the main thread first waits are remembered
  return GetCurrentThreadId();
}

}  // namespace

DWORD MainThreadID = InitMainThread();

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD ErrCode) { tLastError = ErrCode; }

// Several errno values share one result, and anything unlisted becomes ERROR_GEN_FAILURE. On Linux
// EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so a separate case for either alias
// would not compile.
DWORD VyxErrnoToWin32(int Errno) {
  switch (Errno) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case ENETUNREACH: case EHOSTUNREACH: return ERROR_NETWORK_UNREACHABLE;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ECANCELED: return ERROR_CANCELLED;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD GetCurrentThreadId() {
  // The system call runs once per thread; later calls read the cached id.
  thread_local DWORD id = DWORD(::syscall(SYS_gettid));
  return id;
}

LONG InterlockedIncrement(LONG& Addend) { return std::atomic_ref<LONG>(Addend).fetch_add(1) + 1; }
LONG InterlockedDecrement(LONG& Addend) { return std::atomic_ref<LONG>(Addend).fetch_sub(1) - 1; }
LONG InterlockedExchange(LONG& Target, LONG Value) { return std::atomic_ref<LONG>(Target).exchange(Value); }
LONG InterlockedCompareExchange(LONG& Destination, LONG Exchange, LONG Comparand) {
  // On a mismatch this overwrites Comparand with the value found. With Destination 5 and Comparand
  // 3, nothing is stored and Comparand becomes 5; on a match it already equals the old value.
  std::atomic_ref<LONG>(Destination).compare_exchange_strong(Comparand, Exchange);
  return Comparand;  // the old value whether or not the exchange happened
}
LONG InterlockedExchangeAdd(LONG& Addend, LONG Value) { return std::atomic_ref<LONG>(Addend).fetch_add(Value); }

// ---- Clock ----

UInt64 TVyxSystemClock::NowNs() const {
  return UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
}

void TVyxVirtualClock::AdvanceNs(UInt64 Ns) {
  // Holding the lock closes the gap between a waiter reading the clock and going to sleep. Without
  // it the notification could fall in that gap, and a wait on a virtual clock has no real timeout
  // to rescue it.
  std::lock_guard<std::mutex> g(Registry().Lock);
  FNs.fetch_add(Ns, std::memory_order_acq_rel);
  NotifyAllLocked();
}

Integer TVyxVirtualClock::TimedWaiters() const {
  std::lock_guard<std::mutex> g(Registry().Lock);
  return Registry().TimedWaiters;
}

TVyxClock& VyxClock() { return *CurrentClock().load(std::memory_order_acquire); }

void VyxSetClock(TVyxClock* Clock) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  CurrentClock().store(Clock ? Clock : SystemClock(), std::memory_order_release);
  NotifyAllLocked();
}

// Keeps the low 32 bits, so 4294967296 ms reads as 0; differences should be taken in unsigned
// arithmetic.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }
UInt64 GetTickCount64() { return VyxClock().NowNs() / 1000000ull; }

BOOL QueryPerformanceCounter(Int64& Count) {
  // Counts units of 100 ns, which must agree with QueryPerformanceFrequency: 1,000,000,000 ns
  // gives 10,000,000 counts, one second.
  Count = Int64(VyxClock().NowNs() / 100);
  return TRUE;
}

BOOL QueryPerformanceFrequency(Int64& Frequency) {
  Frequency = 10000000;
  return TRUE;
}

void Sleep(DWORD Milliseconds) {
  if (Milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  // The predicate is never true and no flags are passed, so only the deadline ends the sleep, and
  // INFINITE never returns. A wake arriving meanwhile stays recorded for a later wait.
  VyxWait([] { return false; }, Milliseconds, 0);
}

// ---- Waits ----

std::mutex& VyxWaitLock() { return Registry().Lock; }

TVyxWaitResult VyxWait(const std::function<bool()>& Ready, DWORD Timeout, DWORD Flags) {
  // Must come before the lock is taken: the first call on a thread locks the same non-recursive
  // mutex to register itself.
  ThreadState& self = Self();
  constexpr UInt64 kNever = std::numeric_limits<UInt64>::max();
  // An absolute deadline keeps early wakeups and served work from extending the wait. At
  // 1,000,000,000 ns a Timeout of 50 gives 1,050,000,000.
  const UInt64 deadline = Timeout == INFINITE ? kNever : VyxClock().NowNs() + UInt64(Timeout) * 1000000ull;
  std::unique_lock<std::mutex> lock(Registry().Lock);
  struct TimedCount {  // counted while inside this wait, the lock held at both ends
    bool On;
    explicit TimedCount(bool Timed) : On(Timed) { if (On) ++Registry().TimedWaiters; }
    ~TimedCount() { if (On) --Registry().TimedWaiters; }
  } timed(deadline != kNever && Timeout != 0);
  for (;;) {
    // Tested before the deadline, so a zero timeout still succeeds if the condition already holds,
    // and readiness wins over an expired deadline.
    if (Ready()) return vwrReady;
    if (self.Woken && (Flags & (vwServe | vwReturnOnWake))) {
      // Cleared before the lock is released, so a wake that arrives while work is being served
      // sets it again and is not lost.
      self.Woken = false;
      if (Flags & vwServe) {
        lock.unlock();
        try {
          VyxServePending();
        } catch (...) {
          lock.lock();  // so the wait's bookkeeping unwinds under the lock
          throw;
        }
        lock.lock();
      }
      if (Flags & vwReturnOnWake) return vwrWoken;
      // Served work may have made the predicate true, so it is tested again before sleeping.
      continue;
    }
    if (deadline == kNever) {
      self.Cv.wait(lock);
      continue;
    }
    TVyxClock& clock = VyxClock();
    const UInt64 now = clock.NowNs();
    if (now >= deadline) return vwrTimeout;
    // Real time says nothing about a virtual deadline, so the thread sleeps until notified and
    // then compares the clock again.
    if (clock.IsVirtual())
      self.Cv.wait(lock);
    else
      self.Cv.wait_for(lock, std::chrono::nanoseconds(deadline - now));
  }
}

void VyxWakeThreadLocked(DWORD ThreadId) {
  auto& threads = Registry().Threads;
  auto it = threads.find(ThreadId);
  if (it == threads.end()) return;
  it->second->Woken = true;
  it->second->Cv.notify_all();
}

void VyxNotifyThreadLocked(DWORD ThreadId) {
  auto& threads = Registry().Threads;
  auto it = threads.find(ThreadId);
  if (it != threads.end()) it->second->Cv.notify_all();
}

void VyxWakeThread(DWORD ThreadId) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  VyxWakeThreadLocked(ThreadId);
}

void VyxNotifyThread(DWORD ThreadId) {
  std::lock_guard<std::mutex> g(Registry().Lock);
  VyxNotifyThreadLocked(ThreadId);
}

void VyxSetSentMessageHook(TVyxSentMessageHook Hook) { Registry().SentHook.store(Hook); }

bool VyxServePending() {
  bool ran = false;
  if (GetCurrentThreadId() == MainThreadID) ran = CheckSynchronize(0);
  // The hook stands on the left of the || so that it runs even when CheckSynchronize has already
  // done something.
  if (TVyxSentMessageHook hook = Registry().SentHook.load()) ran = hook() || ran;
  return ran;
}

// ---- Waitable handles ----

void TVyxWaitable::NotifyWaitersLocked() {
  // All waiters are notified, but each tests its predicate under the lock; for an auto-reset event
  // the first to get there takes the signal and the others sleep on.
  for (DWORD id : FWaiters) VyxNotifyThreadLocked(id);
}

void TVyxWaitable::AddWaiterLocked(DWORD ThreadId) { FWaiters.push_back(ThreadId); }

// Removes a single entry, matching one AddWaiterLocked. A thread can be listed more than once,
// through a repeated handle or a wait nested inside served work, and the outer registration must
// survive.
void TVyxWaitable::RemoveWaiterLocked(DWORD ThreadId) {
  for (auto it = FWaiters.begin(); it != FWaiters.end(); ++it)
    if (*it == ThreadId) {
      FWaiters.erase(it);
      return;
    }
}

namespace {

class EventObject : public TVyxWaitable {
 public:
  EventObject(bool Manual, bool Initial) : ManualReset(Manual), Signaled(Initial) {}
  bool IsSignaledLocked() const override { return Signaled; }
  // A manual-reset event stays signaled after a wait, so it releases every waiter until
  // ResetEvent.
  void AcquireLocked() override {
    if (!ManualReset) Signaled = false;
  }
  bool ManualReset;
  bool Signaled;
};

class SemaphoreObject : public TVyxWaitable {
 public:
  SemaphoreObject(LONG Initial, LONG Max) : Count(Initial), Maximum(Max) {}
  bool IsSignaledLocked() const override { return Count > 0; }
  // Does not check the count itself; the caller tests IsSignaledLocked first under the same lock.
  void AcquireLocked() override { --Count; }
  LONG Count;
  LONG Maximum;
};

struct HandleTable {
  std::mutex Lock;
  std::unordered_map<HANDLE, std::shared_ptr<TVyxWaitable>> Objects;
  // Starts above zero because CreateSemaphore returns 0 for failure. Handles run 0x100, 0x104,
  // 0x108, and closing one does not return its number for reuse.
  HANDLE Next = 0x100;
};

HandleTable& Handles() {
  static HandleTable* t = new HandleTable;
  return *t;
}

template <class T>
std::shared_ptr<T> FindAs(HANDLE H) {
  // An unknown handle and one of another kind both end as null with ERROR_INVALID_HANDLE. The
  // returned pointer keeps the object alive even if the handle is closed meanwhile.
  auto p = std::dynamic_pointer_cast<T>(VyxFindHandle(H));
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

}  // namespace

HANDLE VyxAddHandle(std::shared_ptr<TVyxWaitable> Object) {
  auto& t = Handles();
  std::lock_guard<std::mutex> g(t.Lock);
  HANDLE h = t.Next;
  t.Next += 4;
  t.Objects.emplace(h, std::move(Object));
  return h;
}

std::shared_ptr<TVyxWaitable> VyxFindHandle(HANDLE Handle) {
  auto& t = Handles();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Objects.find(Handle);
  return it == t.Objects.end() ? nullptr : it->second;
}

HANDLE CreateEvent(void*, BOOL ManualReset, BOOL InitialState, const char*) {
  return VyxAddHandle(std::make_shared<EventObject>(ManualReset != FALSE, InitialState != FALSE));
}

BOOL SetEvent(HANDLE Event) {
  auto e = FindAs<EventObject>(Event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  e->Signaled = true;
  e->NotifyWaitersLocked();
  return TRUE;
}

BOOL ResetEvent(HANDLE Event) {
  auto e = FindAs<EventObject>(Event);
  if (!e) return FALSE;
  // Nobody is notified, since clearing a signal cannot make a waiter ready.
  std::lock_guard<std::mutex> g(VyxWaitLock());
  e->Signaled = false;
  return TRUE;
}

HANDLE CreateSemaphore(void*, LONG InitialCount, LONG MaximumCount, const char*) {
  if (MaximumCount <= 0 || InitialCount < 0 || InitialCount > MaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return VyxAddHandle(std::make_shared<SemaphoreObject>(InitialCount, MaximumCount));
}

BOOL ReleaseSemaphore(HANDLE Semaphore, LONG ReleaseCount, LONG* PreviousCount) {
  auto s = FindAs<SemaphoreObject>(Semaphore);
  if (!s) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // Compares with the remaining room instead of adding first, which could overflow. With Count 3
  // and Maximum 5, releasing 2 succeeds and releasing 3 fails, leaving the count unchanged.
  if (ReleaseCount <= 0 || ReleaseCount > s->Maximum - s->Count) {
    SetLastError(ReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (PreviousCount) *PreviousCount = s->Count;
  s->Count += ReleaseCount;
  s->NotifyWaitersLocked();
  return TRUE;
}

BOOL CloseHandle(HANDLE Object) {
  // Declared before the guard, so it is destroyed after the guard unlocks; an object's destructor
  // therefore never runs under the table lock. Waits in progress hold their own references.
  std::shared_ptr<TVyxWaitable> doomed;  // released outside the table lock
  auto& t = Handles();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Objects.find(Object);
  if (it == t.Objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  doomed = std::move(it->second);
  t.Objects.erase(it);
  return TRUE;
}

DWORD VyxWaitForHandles(DWORD Count, const HANDLE* Handles, bool WaitAll, DWORD Milliseconds, DWORD Flags) {
  if (Count == 0 || Count > MAXIMUM_WAIT_OBJECTS || !Handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<TVyxWaitable>> objs;
  objs.reserve(Count);
  // Every handle is resolved before any registration, so a bad one fails the call with nothing to
  // undo.
  for (DWORD i = 0; i < Count; ++i) {
    auto o = VyxFindHandle(Handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(std::move(o));
  }
  const DWORD me = GetCurrentThreadId();
  {
    // Registration precedes the first predicate test, so a signal set after that test finds this
    // thread in the list.
    std::lock_guard<std::mutex> g(VyxWaitLock());
    for (auto& o : objs) o->AddWaiterLocked(me);
  }
  // Unregisters on every way out, including an exception from served work. It takes the lock
  // itself, which works because VyxWait has released it by then.
  struct Unregister {
    std::vector<std::shared_ptr<TVyxWaitable>>& Objs;
    DWORD Me;
    ~Unregister() {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      for (auto& o : Objs) o->RemoveWaiterLocked(Me);
    }
  } unregister{objs, me};

  DWORD which = WAIT_TIMEOUT;
  auto ready = [&] {
    if (WaitAll) {
      // All objects are tested before any is acquired, so a partly satisfied wait consumes
      // nothing: with the first signaled and the second not, the first keeps its signal.
      for (auto& o : objs)
        if (!o->IsSignaledLocked()) return false;
      for (auto& o : objs) o->AcquireLocked();
      which = WAIT_OBJECT_0;
      return true;
    }
    // The lowest signaled index wins and only that object is acquired. If 1 and 2 of three are
    // signaled, the result is WAIT_OBJECT_0 + 1 and 2 stays signaled.
    for (DWORD i = 0; i < Count; ++i)
      if (objs[i]->IsSignaledLocked()) {
        objs[i]->AcquireLocked();
        which = WAIT_OBJECT_0 + i;
        return true;
      }
    return false;
  };
  switch (VyxWait(ready, Milliseconds, Flags)) {
    case vwrReady: return which;
    // One past the last valid index, so it cannot be confused with a handle: for two handles it is
    // WAIT_OBJECT_0 + 2.
    case vwrWoken: return WAIT_OBJECT_0 + Count;
    case vwrTimeout: break;
  }
  return WAIT_TIMEOUT;
}

DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds) {
  return VyxWaitForHandles(1, &Handle, false, Milliseconds, 0);
}

DWORD WaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds) {
  return VyxWaitForHandles(Count, Handles, WaitAll != FALSE, Milliseconds, 0);
}
