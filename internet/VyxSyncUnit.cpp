/*
 * Runs methods on the thread that owns a hidden window, by passing records through one list
 * guarded by a mutex. The caller lists a record and sends or posts only its Id; the window
 * procedure takes the record out by that Id and calls its Method, so a message whose record is
 * already gone does nothing. VyxSyncUnitInitialize has to run first, on the thread that is to
 * execute the calls, because the window belongs to the thread that creates it. GlobalSynchronize
 * is separate: it stays on the calling thread and uses a semaphore.
 */
#include "VyxSyncUnit.h"

#include <mutex>
#include <vector>

VYX_IMPLEMENT_CLASS(TVyxSyncExec)
VYX_IMPLEMENT_CLASS(TVyxSyncObject)
VYX_IMPLEMENT_CLASS(TVyxSyncThread)

TVyxSyncObject* GlobalVyxSyncObject = nullptr;
HANDLE aGlobalSem = 0;
TMultiReadExclusiveWriteSynchronizer* Synchronizer = nullptr;
TCriticalSection* CriticalSection = nullptr;

namespace {

const char* const kClassName = "TSyncWindow";

struct TPendingList {
  std::mutex Lock;
  std::vector<TVyxSyncExec*> Items;
};
TPendingList& Pending() {
  static TPendingList P;
  return P;
}

// The first Id handed out is 2, because the counter is raised before it is read; 0 marks a record
// that has no Id yet.
std::atomic<LONG> SyncCallCounter{1};

void AddPending(TVyxSyncExec* E) {
  std::lock_guard<std::mutex> L(Pending().Lock);
  Pending().Items.push_back(E);
}

// Search and removal happen under one lock, so a listed record goes to a single taker. Null means
// that the Id is not listed.
TVyxSyncExec* TakePending(Integer Id) {
  std::lock_guard<std::mutex> L(Pending().Lock);
  auto& V = Pending().Items;
  for (auto It = V.begin(); It != V.end(); ++It)
    if ((*It)->Id.load() == Id) {
      TVyxSyncExec* E = *It;
      V.erase(It);
      return E;
    }
  return nullptr;
}

// The address of a static variable serves as an instance handle that nothing else in the process
// shares.
HINSTANCE PackageInstance() {
  static int Anchor;
  return HINSTANCE(&Anchor);
}

}  // namespace

LRESULT VyxSyncWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_SYNCEXEC) {
    if (TVyxSyncExec* E = TakePending(Integer(LParam))) {
      E->RaisedException = nullptr;
      try {
        E->Method();
      } catch (...) {
        // The exception must not leave the window procedure; Synchronize finds it in the record
        // and raises it in the waiting caller.
        E->RaisedException = std::current_exception();
      }
    }
    return 0;
  }
  if (Msg == WM_POSTEXEC) {
    if (TVyxSyncExec* E = TakePending(Integer(LParam))) {
      if (!E->Cancelled.load()) {
        E->RaisedException = nullptr;
        try {
          E->Method();
        } catch (...) {
        }
      }
      // Cleared only after Method has ended, so posting the same record from inside its own Method
      // is refused. No caller waits for a posted call, which is why its exception ends here.
      E->FPending.store(false);
      if (E->FreeAfterCall.load()) {
        try {
          delete E;
        } catch (...) {
        }
      }
    }
    return 0;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

TVyxSyncObject::TVyxSyncObject() : FOwnerThread(GetCurrentThreadId()) { CheckSyncWindow(); }

TVyxSyncObject::~TVyxSyncObject() { FreeSyncWindow(); }

void TVyxSyncObject::CheckSyncWindow() {
  if (FWindow.load() || GetCurrentThreadId() != FOwnerThread) return;
  WNDCLASS Class;
  Class.lpfnWndProc = VyxSyncWndProc;
  Class.hInstance = PackageInstance();
  Class.lpszClassName = kClassName;
  WNDCLASS Existing;
  bool Registered = GetClassInfo(PackageInstance(), kClassName, &Existing) != FALSE;
  if (Registered && Existing.lpfnWndProc != VyxSyncWndProc) {
    UnregisterClass(kClassName, PackageInstance());
    Registered = GetClassInfo(PackageInstance(), kClassName, &Existing) != FALSE;
  }
  if (!Registered) RegisterClass(&Class);
  FWindow.store(CreateWindowEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0, 0, 0, PackageInstance(), nullptr));
}

void TVyxSyncObject::FreeSyncWindow() {
  // The exchange hands the window to one caller only, so a second call destroys nothing.
  // DestroyWindow works only on the thread that created the window.
  HWND W = FWindow.exchange(0);
  if (W) DestroyWindow(W);
}

void TVyxSyncObject::Synchronize(const TThreadMethod& Method) {
  CheckSyncWindow();
  HWND W = FWindow.load();
  if (!W) return;
  auto* E = new TVyxSyncExec;
  E->Method = Method;
  E->Id.store(++SyncCallCounter);
  AddPending(E);
  bool Foreign = GetCurrentThreadId() != FOwnerThread;
  // A call on the owning thread goes straight to the window procedure and is not counted.
  if (Foreign) ++FWaitingCalls;
  SendMessage(W, WM_SYNCEXEC, 0, LPARAM(E->Id.load()));
  if (Foreign) --FWaitingCalls;
  // A send that never reached the window leaves the record in the list: take it out before freeing.
  TakePending(E->Id.load());
  std::exception_ptr Raised = E->RaisedException;
  delete E;
  if (Raised) std::rethrow_exception(Raised);
}

Boolean TVyxSyncObject::PostSynchronize(TVyxSyncExec* Exec, const TThreadMethod& Method, Boolean FreeAfterCall) {
  if (!Exec) return false;
  CheckSyncWindow();
  HWND W = FWindow.load();
  if (!W) return false;
  bool Expected = false;
  // Claims the record: of two simultaneous posts, one turns false into true and the other leaves
  // before it touches a field.
  if (!Exec->FPending.compare_exchange_strong(Expected, true)) return false;
  Exec->RaisedException = nullptr;
  if (Exec->Id.load() == 0) Exec->Id.store(++SyncCallCounter);
  Exec->Method = Method;
  Exec->Cancelled.store(false);
  Exec->FreeAfterCall.store(FreeAfterCall);
  AddPending(Exec);
  // If the message cannot be queued, the listing and the claim are undone. The record then stays
  // with the caller, even when FreeAfterCall was asked for.
  if (!PostMessage(W, WM_POSTEXEC, 0, LPARAM(Exec->Id.load()))) {
    TakePending(Exec->Id.load());
    Exec->FPending.store(false);
    return false;
  }
  return true;
}

void TVyxSyncThread::Synchronize(const TThreadMethod& Method) {
  if (TThread::CurrentThread() == this) TThread::Synchronize(this, Method);
  else if (GlobalVyxSyncObject) GlobalVyxSyncObject->Synchronize(Method);
}

// The semaphore has a count of one and no owner, so Method must not call GlobalSynchronize again:
// the nested wait would never end.
void GlobalSynchronize(const TThreadMethod& Method) {
  WaitForSingleObject(aGlobalSem, INFINITE);
  try {
    Method();
  } catch (...) {
    ReleaseSemaphore(aGlobalSem, 1, nullptr);
    throw;
  }
  ReleaseSemaphore(aGlobalSem, 1, nullptr);
}

Boolean ProcessSyncMessages() {
  MSG Msg;
  bool Any = false;
  while (PeekMessage(&Msg, 0, WM_POSTEXEC, WM_SYNCEXEC, PM_REMOVE)) {
    DispatchMessage(&Msg);
    Any = true;
  }
  // CheckSynchronize stands on the left so that || cannot skip it when Any is already true.
  if (GetCurrentThreadId() == MainThreadID) Any = CheckSynchronize() || Any;
  return Any;
}

void VyxProcessMessages() {
  MSG Msg;
  while (PeekMessage(&Msg, 0, 0, 0, PM_REMOVE)) {
    if (Msg.message == WM_QUIT) {
      // PeekMessage has removed WM_QUIT, so it is posted again, with its exit code, for the outer
      // message loop.
      PostQuitMessage(int(Msg.wParam));
      break;
    }
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  if (GetCurrentThreadId() == MainThreadID) CheckSynchronize();
}

Integer VyxPendingSyncCallCount() {
  std::lock_guard<std::mutex> L(Pending().Lock);
  return Integer(Pending().Items.size());
}

void VyxSyncUnitInitialize() {
  Pending();  // built now, so that it outlives the finalization
  GlobalVyxSyncObject = new TVyxSyncObject;
  aGlobalSem = CreateSemaphore(nullptr, 1, 1, nullptr);
  Synchronizer = new TMultiReadExclusiveWriteSynchronizer;
  CriticalSection = new TCriticalSection;
}

void VyxSyncUnitFinalize() {
  // Calls that never ran are dropped; only records handed over with FreeAfterCall are ours to free.
  std::vector<TVyxSyncExec*> Left;
  {
    std::lock_guard<std::mutex> L(Pending().Lock);
    // Once the list is empty, messages still queued find no record; the records are then released
    // without holding the lock.
    Left.swap(Pending().Items);
  }
  for (TVyxSyncExec* E : Left) {
    E->Cancelled.store(true);
    E->FPending.store(false);
    if (E->FreeAfterCall.load()) delete E;
  }
  delete CriticalSection;
  CriticalSection = nullptr;
  delete Synchronizer;
  Synchronizer = nullptr;
  if (aGlobalSem) CloseHandle(aGlobalSem);
  aGlobalSem = 0;
  delete GlobalVyxSyncObject;
  GlobalVyxSyncObject = nullptr;
}
