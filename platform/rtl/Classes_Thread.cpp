/*
 * Runs Execute of each TThread on a std::thread and carries calls from other threads to the main
 * one. A new thread parks in ThreadProc until FGate opens, which lets derived constructors finish
 * first; the destructor can instead open the gate to abandon the run. Synchronize, Queue and
 * ForceQueue put records in one queue, which CheckSynchronize empties on the main thread. The
 * gate, the queue and the handle's Finished flag share VyxWaitLock, which is released before a
 * queued method or Execute is called.
 */
#include "Classes_Thread.h"

#include <cstdio>
#include <deque>
#include <system_error>

VYX_IMPLEMENT_CLASS(TThread)

TNotifyEvent WakeMainThread;

namespace {

thread_local TThread* tCurrentThread = nullptr;

// A call for the main thread. Synchronous records live on the caller's stack and are finished by
// setting Done; queued ones are owned by the queue.
struct SyncRecord {
  TThreadMethod Method;
  TThread* Thread = nullptr;
  bool Synchronous = false;
  bool Done = false;
  DWORD Caller = 0;
  // Caught on the main thread and rethrown by Synchronize in the calling thread.
  std::exception_ptr Error;
};

// Guarded by VyxWaitLock, so that waits can read it in their predicates.
std::deque<SyncRecord*>& SyncQueue() {
  // Never freed, so the queue stays usable while static objects are being destroyed.
  static auto* q = new std::deque<SyncRecord*>;
  return *q;
}

bool IsMainThread() { return GetCurrentThreadId() == MainThreadID; }

void Enqueue(SyncRecord* Rec) {
  TThread* thread = Rec->Thread;  // Rec may be run and freed as soon as it is queued
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    SyncQueue().push_back(Rec);
    VyxWakeThreadLocked(MainThreadID);
  }
  // Called with the lock released: the mutex is not recursive, and a handler may queue calls
  // itself.
  WakeMainThread(thread);
}

String Hex(DWORD V) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", unsigned(V));
  return buf;
}

}  // namespace

// Held by shared_ptr so that ThreadProc can signal it even after the TThread is gone.
class TThread::TThreadObject : public TVyxWaitable {
 public:
  bool IsSignaledLocked() const override { return Finished; }
  bool Finished = false;
};

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {
  FObject = std::make_shared<TThreadObject>();
  FHandle = VyxAddHandle(FObject);
  FCreatorID = GetCurrentThreadId();
  try {
    FThread = std::thread([this] { ThreadProc(); });
  } catch (const std::system_error& E) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    CloseHandle(FHandle);
    throw EThread(String("Thread creation error: ") + E.what());
  }
  // The id is known at once, as with a thread created suspended by the system.
  VyxWait([this] { return FThreadID != 0; }, INFINITE, 0);
}

TThread::~TThread() {
  // True when the thread deletes itself, as with FreeOnTerminate; a thread cannot join itself and
  // is detached instead.
  const bool own = FThread.joinable() && FThread.get_id() == std::this_thread::get_id();
  if (!own && !GetFinished()) {
    bool started;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      started = FGate == gRun;
    }
    if (started) {
      RemoveQueuedEvents(this);
      Terminate();
      VyxWaitForHandles(1, &FHandle, false, INFINITE, vwServe);
    } else {
      // Never started: Execute cannot run any more, the derived part is already gone.
      OpenGate(gAbandon);
      VyxWaitForHandles(1, &FHandle, false, INFINITE, 0);
    }
  }
  if (FThread.joinable()) {
    if (own)
      FThread.detach();
    else
      FThread.join();
  }
  // Catches calls the thread queued after the first removal, while it was still running.
  RemoveQueuedEvents(this);
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // A self-freeing thread is signalled here, as ThreadProc returns straight after its delete.
    FObject->Finished = true;
    FObject->NotifyWaitersLocked();
  }
  CloseHandle(FHandle);
}

void TThread::ThreadProc() {
  tCurrentThread = this;
  TGate gate;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    FThreadID = GetCurrentThreadId();
    // Wakes the constructor, which waits for FThreadID.
    VyxNotifyThreadLocked(FCreatorID);
  }
  VyxWait([this] { return FGate != gWaiting; }, INFINITE, 0);
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    gate = FGate;
  }
  if (gate == gRun) {
    try {
      Execute();
    } catch (const Exception&) {
      FFatal = std::current_exception();
    } catch (const std::exception& E) {
      // Foreign exceptions are wrapped in Exception so that GetFatalException can return them.
      FFatal = std::make_exception_ptr(Exception(E.what()));
    } catch (...) {
      FFatal = std::make_exception_ptr(Exception("Unknown exception in thread"));
    }
    // Set before OnTerminate runs, while the handle is signalled only after it.
    FFinished.store(true);
    try {
      DoTerminate();
    } catch (const Exception&) {
      // An error from Execute takes precedence over a later one from OnTerminate.
      if (!FFatal) FFatal = std::current_exception();
    } catch (...) {
      if (!FFatal) FFatal = std::make_exception_ptr(Exception("Unknown exception in OnTerminate"));
    }
  }
  FFinished.store(true);
  if (gate == gRun && FFreeOnTerminate.load()) {
    delete this;  // the destructor detaches this thread and signals the handle
    return;
  }
  // After the signal the object may be freed by its waiter: touch nothing of it.
  std::shared_ptr<TThreadObject> obj = FObject;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  obj->Finished = true;
  obj->NotifyWaitersLocked();
}

// Only the first opening counts: once the gate is gRun, a later gRun or gAbandon changes nothing.
void TThread::OpenGate(TGate Gate) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (FGate != gWaiting) return;
  FGate = Gate;
  VyxNotifyThreadLocked(FThreadID);
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended) OpenGate(gRun);
}

void TThread::Start() {
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (FGate != gWaiting) throw EThread("Cannot call Start on a running or suspended thread");
  }
  OpenGate(gRun);
}

void TThread::Resume() { OpenGate(gRun); }

bool TThread::GetSuspended() const {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return FGate == gWaiting;
}

// Setting true is accepted only while the gate is still closed, where it changes nothing.
void TThread::SetSuspended(bool Value) {
  if (!Value) {
    Resume();
    return;
  }
  if (!GetSuspended()) throw EThread("Cannot suspend a running thread");
}

void TThread::Terminate() { FTerminated.store(true); }

// Can be called again: the handle stays signalled, the join is skipped and the same value is
// returned.
LongWord TThread::WaitFor() {
  if (GetFreeOnTerminate())
    throw EThread("Cannot call WaitFor on a thread that frees itself on termination");
  if (GetCurrentThreadId() == FThreadID) throw EThread("A thread cannot wait for itself");
  Resume();  // construction is over once anyone waits for the thread
  VyxWaitForHandles(1, &FHandle, false, INFINITE, vwServe);
  if (FThread.joinable()) FThread.join();
  return LongWord(FReturnValue.load());
}

// Rethrowing is how the object inside an exception_ptr is reached. FFatal keeps it, so the caller
// must not free the result.
TObject* TThread::GetFatalException() const {
  if (!FFatal) return nullptr;
  try {
    std::rethrow_exception(FFatal);
  } catch (Exception& E) {
    return &E;  // the object held by FFatal, not a copy
  } catch (...) {
  }
  return nullptr;
}

// Blocks this thread until the handler has returned on the main thread; its exception comes back
// here and ends up in ThreadProc.
void TThread::DoTerminate() {
  if (OnTerminate) Synchronize(TThreadMethod::Bind<&TThread::CallOnTerminate>(this));
}

// Null on threads not started by this class, the main thread included.
TThread* TThread::CurrentThread() { return tCurrentThread; }

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  SyncRecord rec;
  rec.Method = Method;
  rec.Thread = AThread;
  rec.Synchronous = true;
  rec.Caller = GetCurrentThreadId();
  Enqueue(&rec);
  // The wait has no time limit because rec is on this stack and the main thread still points to it
  // until Done.
  VyxWait([&rec] { return rec.Done; }, INFINITE, vwServe);
  if (rec.Error) std::rethrow_exception(rec.Error);
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  ForceQueue(AThread, Method);
}

// Unlike Queue, defers the call even on the main thread, to a later CheckSynchronize.
void TThread::ForceQueue(TThread* AThread, const TThreadMethod& Method) {
  auto* rec = new SyncRecord;
  rec->Method = Method;
  rec->Thread = AThread;
  Enqueue(rec);
}

namespace {
template <class Pred>
void RemoveQueued(Pred P) {
  std::deque<SyncRecord*> dropped;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    auto& q = SyncQueue();
    for (auto it = q.begin(); it != q.end();) {
      // Synchronous records stay: their callers wait for Done and would hang if they were dropped.
      if (!(*it)->Synchronous && P(**it)) {
        dropped.push_back(*it);
        it = q.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (SyncRecord* r : dropped) delete r;  // outside the lock: the method may own a callable
}
}  // namespace

void TThread::RemoveQueuedEvents(TThread* AThread) {
  // Without this, null would match the calls queued with no thread.
  if (!AThread) return;
  RemoveQueued([AThread](const SyncRecord& R) { return R.Thread == AThread; });
}

// Here a null AThread matches the method whichever thread it was queued for.
void TThread::RemoveQueuedEvents(TThread* AThread, const TThreadMethod& Method) {
  RemoveQueued([&](const SyncRecord& R) { return (!AThread || R.Thread == AThread) && R.Method == Method; });
}

bool CheckSynchronize(Integer Timeout) {
  if (!IsMainThread())
    throw EThread("CheckSynchronize called from thread $" + Hex(GetCurrentThreadId()) +
                  ", which is NOT the main thread");
  if (Timeout > 0) VyxWait([] { return !SyncQueue().empty(); }, DWORD(Timeout), 0);
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (SyncQueue().empty()) return false;  // the common case, without building a deque
  }
  std::deque<SyncRecord*> batch;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // Taking the whole queue lets methods run unlocked. A method that queues itself again runs
    // once per CheckSynchronize, not endlessly.
    batch.swap(SyncQueue());
  }
  if (batch.empty()) return false;
  while (!batch.empty()) {
    SyncRecord* rec = batch.front();
    batch.pop_front();
    if (rec->Synchronous) {
      try {
        rec->Method();
      } catch (...) {
        rec->Error = std::current_exception();
      }
      std::lock_guard<std::mutex> g(VyxWaitLock());
      rec->Done = true;
      // Must come before the lock is released: the caller may then return, and rec is gone with
      // its stack frame.
      VyxNotifyThreadLocked(rec->Caller);
      continue;
    }
    std::unique_ptr<SyncRecord> owned(rec);
    try {
      owned->Method();
    } catch (...) {
      // The rest stays queued, ahead of calls queued meanwhile.
      std::lock_guard<std::mutex> g(VyxWaitLock());
      auto& q = SyncQueue();
      // With A, B, C in the batch, if B throws after D was queued, the queue becomes C, D.
      // Synchronous callers among the rest are thus still served.
      q.insert(q.begin(), batch.begin(), batch.end());
      if (!batch.empty()) VyxWakeThreadLocked(MainThreadID);
      throw;
    }
  }
  return true;
}
