// Calls from worker threads to the thread that owns a hidden "TSyncWindow": sent calls (the caller
// waits, and an exception raised by the call is raised again in the caller) and posted calls.
#pragma once

#include <atomic>
#include <exception>

#include "Classes.h"
#include "Messages.h"
#include "SyncObjs.h"
#include "WinUser.h"

// WM_SYNCEXEC (0x8FFF, sent) and WM_POSTEXEC (0x8FFD, posted) come from Messages.h.

// One pending call. A posted call uses a record that the caller supplies and that stays the
// caller's unless FreeAfterCall is set.
class TVyxSyncExec : public TObject {
  VYX_CLASS(TVyxSyncExec, TObject)
  TVyxSyncExec() = default;
  std::atomic<Integer> Id{0};
  std::exception_ptr RaisedException;
  TThreadMethod Method;
  std::atomic<bool> Cancelled{false};
  std::atomic<bool> FreeAfterCall{false};
  // True from a post until its message has been handled (or dropped at unload).
  bool GetPending() const { return FPending.load(); }

 private:
  friend class TVyxSyncObject;
  friend void VyxSyncUnitFinalize();
  friend LRESULT VyxSyncWndProc(HWND, UINT, WPARAM, LPARAM);
  std::atomic<bool> FPending{false};
};

class TVyxSyncObject : public TObject {
  VYX_CLASS(TVyxSyncObject, TObject)
  // The window belongs to the constructing thread: only its message waits run the calls.
  TVyxSyncObject();
  ~TVyxSyncObject() override;
  HWND GetWindow() const { return FWindow.load(); }
  // Creates the window when there is none; only the owning thread may (elsewhere it does nothing).
  void CheckSyncWindow();
  void FreeSyncWindow();
  // Runs Method on the window's thread and returns when it has run; its exception is raised here.
  // Once the window is gone, returns without running Method.
  void Synchronize(const TThreadMethod& Method);
  // Queues Method through Exec and returns at once. A record whose earlier post has not been
  // handled yet is refused (false), so that one record never runs twice or after it was freed.
  Boolean PostSynchronize(TVyxSyncExec* Exec, const TThreadMethod& Method, Boolean FreeAfterCall);
  // True while a synchronous call of another thread waits for this object's window: a caller can
  // skip a notification that would only queue behind it.
  Boolean CheckOverhead() const { return FWaitingCalls.load() > 0; }

 private:
  std::atomic<HWND> FWindow{0};
  DWORD FOwnerThread = 0;
  std::atomic<Integer> FWaitingCalls{0};
};

// Synchronize from this thread goes to the main thread's queue; from any other thread through
// GlobalVyxSyncObject.
class TVyxSyncThread : public TThread {
  VYX_CLASS(TVyxSyncThread, TThread)
  using TThread::TThread;
  void Synchronize(const TThreadMethod& Method);
};

extern TVyxSyncObject* GlobalVyxSyncObject;
extern HANDLE aGlobalSem;
extern TMultiReadExclusiveWriteSynchronizer* Synchronizer;
extern TCriticalSection* CriticalSection;

// Runs Method on the calling thread while holding aGlobalSem (released also when Method raises).
void GlobalSynchronize(const TThreadMethod& Method);
// Dispatches the calling thread's queued messages 0x8FFD..0x8FFF, then (on the main thread) runs
// pending TThread.Synchronize calls; true when any of those ran.
Boolean ProcessSyncMessages();
// Dispatches every queued message of the calling thread.
void VyxProcessMessages();
// Records handed to a window and not yet taken out (for diagnostics and tests).
Integer VyxPendingSyncCallCount();

LRESULT VyxSyncWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
void VyxSyncUnitInitialize();
void VyxSyncUnitFinalize();
