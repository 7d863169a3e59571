// TThread, the main thread's call queue (Synchronize, Queue, CheckSynchronize) and WakeMainThread.
//
//   class TWorker : public TThread {
//    public:
//     TWorker() : TThread(true) {}        // created suspended
//    protected:
//     void Execute() override { while (!GetTerminated()) ...; Synchronize([this] { ... }); }
//   };
//   auto* w = new TWorker;  w->Start();  ...  w->WaitFor();  delete w;
//
// A thread created running (TThread(false)) starts once its construction is complete, which C++
// cannot detect from the base class: create it with TThread::Create<TWorker>(args...), which calls
// AfterConstruction as Delphi's constructor does. Start, Resume and WaitFor also start it.
//
// C++ destroys the derived part of the object before ~TThread runs, so a class whose Execute uses its
// own members must stop the thread (Terminate, WaitFor) in its own destructor; ~TThread terminates and
// waits too, for the rest.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "SysUtils.h"
#include "Windows.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TThreadMethod = TEvent<void()>;

class TThread : public TObject {
  VYX_CLASS(TThread, TObject)
  explicit TThread(bool CreateSuspended);
  ~TThread() override;

  // Builds a T and starts it unless it was created suspended.
  template <class T, class... A>
  static T* Create(A&&... Args) {
    T* thread = new T(std::forward<A>(Args)...);
    thread->AfterConstruction();
    return thread;
  }
  // Starts a thread created running; does nothing for one created suspended.
  void AfterConstruction();

  // Starts a thread created suspended; EThread "Cannot call Start on a running or suspended thread"
  // once it runs.
  void Start();
  // Starts the thread when it has not run yet; does nothing afterwards.
  void Resume();
  void Terminate();
  // Waits for Execute to end and returns ReturnValue. On the main thread the wait keeps running
  // Synchronize and queued calls (and, on any thread, messages sent to it), so a worker that
  // synchronizes while it is waited for cannot deadlock. Raises EThread for a thread that frees itself
  // or for a wait from the thread itself.
  LongWord WaitFor();

  bool GetTerminated() const { return FTerminated.load(); }
  bool GetFinished() const { return FFinished.load(); }
  bool GetSuspended() const;
  // Setting false is Resume; a running thread cannot be suspended (EThread).
  void SetSuspended(bool Value);
  bool GetFreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }
  TThreadPriority GetPriority() const { return FPriority.load(); }
  void SetPriority(TThreadPriority Value) { FPriority.store(Value); }  // stored only
  Integer GetReturnValue() const { return FReturnValue.load(); }
  HANDLE GetHandle() const { return FHandle; }
  DWORD GetThreadID() const { return FThreadID; }
  // The exception that escaped Execute (the very object), or nullptr; kept until the thread is freed.
  TObject* GetFatalException() const;
  std::exception_ptr GetFatalExceptionPtr() const { return FFatal; }

  // Runs on the thread after Execute, through Synchronize on the main thread. Set before the start.
  TNotifyEvent OnTerminate;

  // Runs Method on the main thread and waits for it; an exception it raises is raised again here.
  // On the main thread Method runs at once.
  static void Synchronize(TThread* AThread, const TThreadMethod& Method);
  // Queues Method for the main thread and returns; on the main thread Method runs at once.
  static void Queue(TThread* AThread, const TThreadMethod& Method);
  // Queues Method even on the main thread.
  static void ForceQueue(TThread* AThread, const TThreadMethod& Method);
  // Drops queued calls of AThread (all of them, or those equal to Method) that have not run.
  static void RemoveQueuedEvents(TThread* AThread);
  static void RemoveQueuedEvents(TThread* AThread, const TThreadMethod& Method);
  // The TThread running the calling thread, nullptr on threads that are not TThreads.
  static TThread* CurrentThread();

 protected:
  virtual void Execute() = 0;
  // Calls OnTerminate through Synchronize.
  virtual void DoTerminate();
  void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
  void Queue(const TThreadMethod& Method) { Queue(this, Method); }
  void SetReturnValue(Integer Value) { FReturnValue.store(Value); }

 private:
  enum TGate { gWaiting, gRun, gAbandon };  // read and written under VyxWaitLock
  class TThreadObject;

  void ThreadProc();
  void OpenGate(TGate Gate);
  void CallOnTerminate() { OnTerminate(this); }

  std::thread FThread;
  std::shared_ptr<TThreadObject> FObject;
  HANDLE FHandle = 0;
  DWORD FThreadID = 0;
  DWORD FCreatorID = 0;
  TGate FGate = gWaiting;
  bool FCreateSuspended;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<TThreadPriority> FPriority{tpNormal};
  std::atomic<Integer> FReturnValue{0};
  std::exception_ptr FFatal;
};

// Runs the calls queued for the main thread by Synchronize and Queue; true when any ran. Timeout
// (ms) waits that long for a call when none is queued. Raises EThread on any other thread. An
// exception from a queued call leaves the calls after it queued and propagates.
bool CheckSynchronize(Integer Timeout = 0);

// Called (with the thread, or nullptr) whenever a call is queued for the main thread, so that a
// message loop can wake; the window layer assigns it.
extern TNotifyEvent WakeMainThread;
