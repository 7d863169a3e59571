// Message queues: sent and posted messages, waits that serve sent messages, and timers.
#include <algorithm>
#include <limits>

#include "DisplayBackend.h"
#include "WinUser.h"
#include "WinUserInternal.h"
#include "WinUserUI.h"

using namespace vyx_user;

namespace {

// Gives each thread a message queue and moves sent messages, posted messages and timers through
// it. A send to another thread's window becomes a shared record in that thread's queue, and the
// sender waits until FinishLocked marks it done, serving its own sent messages meanwhile. Posts go
// to Incoming under the global wait lock; the owner moves them to Posted, which it reads without
// the lock. Quit, paint and timer messages are made up at retrieval from state, so they are not
// stored as entries. Changed and SeenNs record what is new since the owner last looked, and that
// is what waits test.
bool ServeSentMessages();

// Ties a queue to its thread; the thread's end drops its windows and answers what was sent to it.
struct QueueHolder {
  std::shared_ptr<TThreadQueue> Queue;
  ~QueueHolder() {
    if (!Queue) return;
    // Declared before the lock guard because locals are destroyed in reverse order: the guard
    // releases the mutex first, and the windows are destroyed after that.
    std::vector<std::unique_ptr<TVyxWindow>> doomed;  // freed outside the lock
    std::lock_guard<std::mutex> g(VyxWaitLock());
    auto& m = Manager();
    // Each sender still waiting gets 0 here; without an answer a SendMessage with no timeout would
    // wait for ever on a thread that has ended.
    for (auto& rec : Queue->Sent) FinishLocked(*rec, 0);
    Queue->Sent.clear();
    for (auto it = m.Windows.begin(); it != m.Windows.end();) {
      if (it->second->ThreadId == Queue->ThreadId) {
        doomed.push_back(std::move(it->second));
        it = m.Windows.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& w : doomed) {
      auto& top = m.TopLevel;
      top.erase(std::remove(top.begin(), top.end(), w->Handle), top.end());
      // A parent that belonged to this thread has already left the window table, so only a
      // surviving parent has its child list trimmed.
      if (TVyxWindow* parent = FindLocked(w->Parent))
        parent->Children.erase(std::remove(parent->Children.begin(), parent->Children.end(), w->Handle),
                               parent->Children.end());
      for (auto& [key, cls] : m.Classes)
        if (key.first == UpperName(w->ClassName.c_str()) && key.second == w->Instance) --cls.Windows;
    }
    // Once the entry is gone, other threads can no longer find this queue to send or post to it.
    // The holder's own shared pointer keeps the object alive until the destructor ends.
    m.Queues.erase(Queue->ThreadId);
  }
};

thread_local QueueHolder tQueue;

// Both limits zero means no filter. Otherwise the range is inclusive, so a minimum above the
// maximum matches nothing.
bool InFilter(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

// Zero accepts all messages, -1 accepts just those without a window, and any other handle must
// match exactly, so messages for child windows are not included.
bool WindowMatches(HWND MsgWnd, HWND Filter) {
  if (Filter == 0) return true;
  if (Filter == HWND(-1)) return MsgWnd == 0;
  return MsgWnd == Filter;
}

constexpr UInt64 kNoTimer = std::numeric_limits<UInt64>::max();

// The earliest timer that a retrieval with this filter would take.
UInt64 NextTimerDueLocked(const TThreadQueue& Q, HWND Wnd = 0, UINT Min = 0, UINT Max = 0) {
  UInt64 due = kNoTimer;
  if (!InFilter(WM_TIMER, Min, Max)) return due;
  for (const TTimer& t : Q.Timers)
    if (WindowMatches(t.Wnd, Wnd)) due = std::min(due, t.DueNs);
  return due;
}

// Milliseconds until the next timer, rounded up so the wait does not end just before it is due.
DWORD TimeoutUntil(UInt64 DueNs) {
  if (DueNs == kNoTimer) return INFINITE;
  UInt64 now = VyxClock().NowNs();
  if (DueNs <= now) return 0;
  // With 2,500,000 ns left this gives 3,499,999 / 1,000,000 = 3 ms; plain division would give 2
  // and wake the thread half a millisecond early.
  UInt64 ms = (DueNs - now + 999999) / 1000000;
  // A very long delay is capped one below INFINITE, so that it cannot be mistaken for a wait
  // without end.
  return ms >= INFINITE ? INFINITE - 1 : DWORD(ms);
}

// The kinds of messages waiting (GetQueueStatus's high word).
DWORD StatusLocked(const TThreadQueue& Q) {
  DWORD s = 0;
  // Incoming counts as well as Posted, since messages from other threads stay there until the
  // owner calls TakeIncoming.
  if (!Q.Posted.empty() || !Q.Incoming.empty() || Q.QuitPosted) s |= QS_POSTMESSAGE;
  if (!Q.Sent.empty()) s |= QS_SENDMESSAGE;
  UInt64 now = VyxClock().NowNs();
  for (const TTimer& t : Q.Timers)
    if (t.DueNs <= now) s |= QS_TIMER;
  return s | PaintStatusLocked(Q);
}

// The kinds that came since the thread last looked (GetQueueStatus's low word, what waits wake for).
DWORD NewLocked(const TThreadQueue& Q) {
  DWORD s = Q.Changed.load(std::memory_order_acquire);
  UInt64 now = VyxClock().NowNs();
  // A timer sets no flag when it expires, so its newness is worked out from times. With SeenNs at
  // 100, a timer due at 150 is new at 200; once MarkSeen stores 200 it is no longer new, though
  // StatusLocked still reports it as waiting.
  for (const TTimer& t : Q.Timers)
    if (t.DueNs <= now && t.DueNs > Q.SeenNs) s |= QS_TIMER;
  return s;
}

// The thread looks at its queue: what is there now is no longer new.
void MarkSeen(TThreadQueue& Q) {
  Q.Changed.store(0, std::memory_order_release);
  if (!Q.Timers.empty()) Q.SeenNs = VyxClock().NowNs();  // timers set later are due after it anyway
}

// While set, the calling thread's waits leave sent messages for PeekMessage/GetMessage to serve.
thread_local bool tHoldSent = false;

// Lifts the hold for code that must serve: PeekMessage, GetMessage and a thread's own cross-thread
// SendMessage, also when they run inside such a wait (a Synchronize call it serves), so that two
// threads sending to each other cannot deadlock.
struct AllowServe {
  // The initializer runs before the constructor body, so it saves the old value before the hold is
  // cleared. Scopes can therefore nest, and each restores what it found.
  bool Was = tHoldSent;
  AllowServe() { tHoldSent = false; }
  ~AllowServe() { tHoldSent = Was; }
};

// The cross-thread messages this thread is serving, innermost last (for ReplyMessage).
thread_local std::vector<std::shared_ptr<TSentRecord>> tServing;

// A window procedure may itself wait and serve another message, hence a stack. Popping in the
// destructor keeps it balanced when the procedure throws.
struct ServingScope {
  explicit ServingScope(std::shared_ptr<TSentRecord> Rec) { tServing.push_back(std::move(Rec)); }
  ~ServingScope() { tServing.pop_back(); }
};

// Takes one record at a time under the lock but calls the window procedure without it, because the
// procedure may send, post or set timers, all of which take the same mutex. Returns true if at
// least one message reached a live window of this thread.
bool ServeSentMessages() {
  TThreadQueue* q = MyQueueIfAny();
  // The atomic count lets a thread with nothing to serve leave without taking the mutex.
  if (tHoldSent || !q || q->SentCount.load(std::memory_order_acquire) == 0) return false;
  bool ran = false;
  const DWORD me = GetCurrentThreadId();
  for (;;) {
    std::shared_ptr<TSentRecord> rec;
    WNDPROC proc = nullptr;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      if (q->Sent.empty()) break;
      rec = q->Sent.front();
      q->Sent.pop_front();
      q->SentCount.store(q->Sent.size(), std::memory_order_release);
      TVyxWindow* w = FindLocked(rec->Wnd);
      // The window may have gone since the message was queued. The sender is answered with 0 so
      // that its wait ends.
      if (!w || w->ThreadId != me) {
        FinishLocked(*rec, 0);
        continue;
      }
      proc = w->WndProc;
      // From here the message can no longer be withdrawn; SendMessageTimeout checks this flag
      // before it removes a record from the queues.
      rec->Started = true;
      ++q->InSend;
    }
    LRESULT result = 0;
    try {
      ServingScope serving(rec);
      result = proc ? proc(rec->Wnd, rec->Msg, rec->WParam, rec->LParam) : 0;
    } catch (...) {
      // ServingScope has already popped the record during unwinding. InSend must be lowered here
      // too, or InSendMessage would stay true for the rest of the thread's life.
      std::lock_guard<std::mutex> g(VyxWaitLock());
      --q->InSend;
      FinishLocked(*rec, 0);  // the sender gets 0; the exception stays with the thread that raised it
      throw;
    }
    std::lock_guard<std::mutex> g(VyxWaitLock());
    --q->InSend;
    // Has no effect if the procedure already called ReplyMessage, since the first answer stands.
    FinishLocked(*rec, result);
    ran = true;
  }
  return ran;
}

// Queues a cross-thread send for Wnd, or tells the caller to call Proc itself. Returns nullptr and
// sets *Direct when the window is the caller's; nullptr with Direct false when there is nowhere to send.
std::shared_ptr<TSentRecord> PrepareSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, WNDPROC& Proc,
                                         bool& Direct) {
  const DWORD me = GetCurrentThreadId();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  Direct = false;
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The caller's own window is not queued: its procedure is handed back and called directly, after
  // the lock is released.
  if (w->ThreadId == me) {
    Direct = true;
    Proc = w->WndProc;
    return nullptr;
  }
  TThreadQueue* target = QueueOfLocked(w->ThreadId);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto rec = std::make_shared<TSentRecord>();
  rec->Wnd = Wnd;
  rec->Msg = Msg;
  rec->WParam = WParam;
  rec->LParam = LParam;
  rec->Sender = me;
  // Queue, sender and receiver share the record, so it outlives its removal from the queue and a
  // sender that gives up. It is queued before the flag is set and the thread woken, so a woken
  // thread finds it.
  target->Sent.push_back(rec);
  target->SentCount.store(target->Sent.size(), std::memory_order_release);
  target->Changed.fetch_or(QS_SENDMESSAGE, std::memory_order_release);
  VyxWakeThreadLocked(w->ThreadId);
  return rec;
}

MSG MakeMsg(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  MSG m;
  m.hwnd = Wnd;
  m.message = Msg;
  m.wParam = WParam;
  m.lParam = LParam;
  m.time = GetTickCount();
  return m;
}

// The caller holds the wait lock. Incoming is used even when a thread posts to itself; Posted is
// left to the owner, which walks it without the lock.
BOOL PostToQueueLocked(TThreadQueue& Q, const MSG& M) {
  Q.Incoming.push_back(M);
  Q.IncomingCount.store(Q.Incoming.size(), std::memory_order_release);
  Q.Changed.fetch_or(QS_POSTMESSAGE, std::memory_order_release);
  VyxWakeThreadLocked(Q.ThreadId);
  return TRUE;
}

}  // namespace

namespace vyx_user {

// Creates the calling thread's queue on first use. It takes the wait lock to do so, so call it
// before locking, never while holding the lock.
TThreadQueue& MyQueue() {
  if (!tQueue.Queue) {
    auto q = std::make_shared<TThreadQueue>();
    q->ThreadId = GetCurrentThreadId();
    // The hook is set before the queue enters the table, so it is in place by the time another
    // thread can send here.
    VyxSetSentMessageHook(&ServeSentMessages);
    std::lock_guard<std::mutex> g(VyxWaitLock());
    Manager().Queues[q->ThreadId] = q;
    tQueue.Queue = std::move(q);
  }
  return *tQueue.Queue;
}

// Does not create a queue, so asking about sent messages leaves a thread without one as it was.
TThreadQueue* MyQueueIfAny() { return tQueue.Queue.get(); }

// The caller holds the wait lock. A record is answered once: later results are dropped, which lets
// ReplyMessage, the procedure's return and window clean-up all call this in any order.
void FinishLocked(TSentRecord& Rec, LRESULT Result) {
  if (Rec.Done) return;
  Rec.Result = Result;
  Rec.Done = true;
  VyxNotifyThreadLocked(Rec.Sender);
}

void TakeIncoming(TThreadQueue& Q) {
  // A message that arrives just after this unlocked test is not lost; it stays in Incoming for the
  // next call.
  if (Q.IncomingCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  for (MSG& m : Q.Incoming) Q.Posted.push_back(m);
  Q.Incoming.clear();
  Q.IncomingCount.store(0, std::memory_order_release);
}

// Removes whatever the queue holds for a window: posted messages, timers and sent messages, the
// last answered with 0. The caller holds the lock and must be the queue's own thread, because that
// thread uses Posted and Timers without locking.
void PurgeWindowLocked(TThreadQueue& Q, HWND Wnd) {
  auto isFor = [Wnd](const MSG& M) { return M.hwnd == Wnd; };
  auto& p = Q.Posted;
  p.erase(std::remove_if(p.begin(), p.end(), isFor), p.end());
  auto& in = Q.Incoming;
  in.erase(std::remove_if(in.begin(), in.end(), isFor), in.end());
  Q.IncomingCount.store(in.size(), std::memory_order_release);
  auto& t = Q.Timers;
  t.erase(std::remove_if(t.begin(), t.end(), [Wnd](const TTimer& T) { return T.Wnd == Wnd; }), t.end());
  for (auto it = Q.Sent.begin(); it != Q.Sent.end();) {
    if ((*it)->Wnd == Wnd) {
      FinishLocked(**it, 0);
      it = Q.Sent.erase(it);
    } else {
      ++it;
    }
  }
  Q.SentCount.store(Q.Sent.size(), std::memory_order_release);
}

}  // namespace vyx_user

// Calls the procedure directly for the caller's own window; otherwise queues a record and waits
// without limit. While it waits the thread serves messages sent to it, so if A sends to B and B's
// procedure sends back to A, both finish. A result of 0 may be a real answer or mean that the
// window was not found.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  WNDPROC proc = nullptr;
  bool direct;
  auto rec = PrepareSend(Wnd, Msg, WParam, LParam, proc, direct);
  if (direct) return proc ? proc(Wnd, Msg, WParam, LParam) : 0;
  if (!rec) return 0;
  AllowServe serve;
  VyxWait([&rec] { return rec->Done; }, INFINITE, vwServe);
  return rec->Result;
}

// The time limit applies just to other threads' windows; a direct call runs to its end. The
// unnamed flags argument is ignored.
LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT, UINT Timeout,
                           ULONG_PTR* Result) {
  WNDPROC proc = nullptr;
  bool direct;
  auto rec = PrepareSend(Wnd, Msg, WParam, LParam, proc, direct);
  if (direct) {
    LRESULT r = proc ? proc(Wnd, Msg, WParam, LParam) : 0;
    if (Result) *Result = ULONG_PTR(r);
    return 1;
  }
  if (!rec) return 0;
  AllowServe serve;
  if (VyxWait([&rec] { return rec->Done; }, Timeout, vwServe) != vwrReady) {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // The answer may arrive between the end of the wait and taking the lock. It then counts as
    // success and the result is passed on below.
    if (!rec->Done) {
      // A message not yet started is withdrawn, so the procedure does not later run with pointers
      // the sender may have freed. One already started runs on, and its result goes into a record
      // that nobody reads.
      if (!rec->Started)
        for (auto& [id, q] : Manager().Queues) {
          auto& s = q->Sent;
          s.erase(std::remove(s.begin(), s.end(), rec), s.end());
        }
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (Result) *Result = ULONG_PTR(rec->Result);
  return 1;
}

// Stays true until the procedure returns, even after ReplyMessage has released the sender.
BOOL InSendMessage() {
  TThreadQueue* q = MyQueueIfAny();
  if (!q) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return q->InSend > 0 ? TRUE : FALSE;
}

// Releases the sender of the innermost message being served while its procedure carries on. The
// value that procedure returns later is then ignored.
BOOL ReplyMessage(LRESULT Result) {
  if (tServing.empty()) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  FinishLocked(*tServing.back(), Result);
  return TRUE;
}

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  const MSG m = MakeMsg(Wnd, Msg, WParam, LParam);
  if (!Wnd) {
    // Must come before the lock below, because MyQueue locks the same mutex when it creates the
    // queue.
    TThreadQueue& q = MyQueue();
    std::lock_guard<std::mutex> g(VyxWaitLock());
    return PostToQueueLocked(q, m);
  }
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  TThreadQueue* q = w ? QueueOfLocked(w->ThreadId) : nullptr;
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostToQueueLocked(*q, m);
}

BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The caller gets a queue if it has none, again before the lock. Another thread must already
  // have one, or the post fails with ERROR_INVALID_THREAD_ID.
  if (ThreadId == GetCurrentThreadId()) MyQueue();
  const MSG m = MakeMsg(0, Msg, WParam, LParam);
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TThreadQueue* q = QueueOfLocked(ThreadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostToQueueLocked(*q, m);
}

// Sets a flag instead of queueing a message, so PeekMessage hands out matching posted messages
// before WM_QUIT. A second call before retrieval just replaces the exit code. No wake is needed,
// as the queue is the caller's own.
void PostQuitMessage(int ExitCode) {
  TThreadQueue& q = MyQueue();
  q.QuitPosted = true;
  q.QuitCode = ExitCode;
  q.Changed.fetch_or(QS_POSTMESSAGE, std::memory_order_release);
}

// Looks in a fixed order: sent messages are served first, then come posted messages, quit, paint
// and timers. Timers and painting therefore wait while matching posted messages remain.
BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg) {
  TThreadQueue& q = MyQueue();
  {
    AllowServe serve;
    ServeSentMessages();
  }
  MarkSeen(q);      // before taking, so that what is posted from now on counts as new
  TakeIncoming(q);  // what follows is the owning thread's alone
  const bool remove = (RemoveMsg & PM_REMOVE) != 0;
  for (auto it = q.Posted.begin(); it != q.Posted.end(); ++it) {
    if (!WindowMatches(it->hwnd, Wnd) || !InFilter(it->message, MsgFilterMin, MsgFilterMax)) continue;
    if (Msg) *Msg = *it;
    if (remove) {
      if (it == q.Posted.begin())
        q.Posted.pop_front();
      else
        q.Posted.erase(it);
    }
    return TRUE;
  }
  // WindowMatches(0, Wnd) holds for no window filter and for -1, so a caller filtering on one
  // window does not receive WM_QUIT.
  if (q.QuitPosted && WindowMatches(0, Wnd)) {  // whatever the message filter
    if (Msg) {
      *Msg = MSG();
      Msg->message = WM_QUIT;
      Msg->wParam = WPARAM(q.QuitCode);
      Msg->time = GetTickCount();
    }
    if (remove) q.QuitPosted = false;
    return TRUE;
  }
  if (InFilter(WM_PAINT, MsgFilterMin, MsgFilterMax) && Wnd != HWND(-1) &&
      q.MayPaint.load(std::memory_order_acquire)) {
    HWND due;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      due = PaintDueLocked(q, Wnd);
      // Cleared just when a search over all windows finds nothing; a search limited to one window
      // says nothing about the others.
      if (!due && !Wnd) q.MayPaint.store(false, std::memory_order_release);
    }
    if (due) {  // stays due until the window is validated
      if (Msg) {
        *Msg = MSG();
        Msg->hwnd = due;
        Msg->message = WM_PAINT;
        Msg->time = GetTickCount();
      }
      return TRUE;
    }
  }
  if (InFilter(WM_TIMER, MsgFilterMin, MsgFilterMax)) {
    const UInt64 now = VyxClock().NowNs();
    TTimer* due = nullptr;
    // Among expired timers the one due longest is taken, so a short period cannot starve the rest.
    for (TTimer& t : q.Timers)
      if (t.DueNs <= now && WindowMatches(t.Wnd, Wnd) && (!due || t.DueNs < due->DueNs)) due = &t;
    if (due) {
      if (Msg) {
        *Msg = MSG();
        Msg->hwnd = due->Wnd;
        Msg->message = WM_TIMER;
        Msg->wParam = due->Id;
        Msg->lParam = LPARAM(due->Proc);
        Msg->time = GetTickCount();
      }
      // Missed periods are not made up: a 100 ms timer taken 250 ms late is next due 100 ms from
      // now, and yields one message instead of several.
      if (remove) due->DueNs = now + UInt64(due->Interval) * 1000000ull;  // the period restarts when taken
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetMessage(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax) {
  TThreadQueue& q = MyQueue();
  AllowServe serve;
  for (;;) {
    if (PeekMessage(Msg, Wnd, MsgFilterMin, MsgFilterMax, PM_REMOVE)) return Msg->message != WM_QUIT;
    // Timers are the owning thread's alone: no lock needed to read them.
    const DWORD timeout = TimeoutUntil(NextTimerDueLocked(q, Wnd, MsgFilterMin, MsgFilterMax));
    // The condition is never true, so just a wake or the timeout ends the wait, and PeekMessage
    // then decides. The timeout covers only timers that pass the filter, since others could not be
    // returned.
    VyxWait([] { return false; }, timeout, vwServe | vwReturnOnWake);
  }
}

BOOL WaitMessage() {  // a message sent from another thread ends it unserved, as in Win32
  return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) != WAIT_FAILED;
}

// Returns a handle's index, or WAIT_OBJECT_0 + Count for queue input. Only input that is new
// counts: a posted message that PeekMessage saw and left in place does not end the wait. Sent
// messages still queued do, if the mask asks for them.
DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask) {
  TThreadQueue& q = MyQueue();
  const UInt64 start = VyxClock().NowNs();
  // Asked to wake for sent messages, the wait leaves them to the caller's PeekMessage; otherwise it
  // serves them, so that a thread waiting here cannot deadlock a sender.
  const bool wakeForSent = (WakeMask & QS_SENDMESSAGE) != 0;
  struct HoldSent {
    bool Was = tHoldSent;
    // An outer hold stays in force even if this inner wait does not ask for sent messages.
    explicit HoldSent(bool On) { tHoldSent = Was || On; }
    ~HoldSent() { tHoldSent = Was; }
  } hold(wakeForSent);
  auto ready = [&q, WakeMask, wakeForSent] {
    return (NewLocked(q) & WakeMask) != 0 || (wakeForSent && !q.Sent.empty());
  };
  for (;;) {
    DWORD timeout;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      if (ready()) return WAIT_OBJECT_0 + Count;
      timeout = (WakeMask & QS_TIMER) ? TimeoutUntil(NextTimerDueLocked(q)) : INFINITE;
    }
    DWORD left = INFINITE;
    if (Milliseconds != INFINITE) {
      // The time left is worked out again on each pass, so wakes that do not match the mask cannot
      // stretch the wait: of 500 ms with 200 spent, 300 remain.
      UInt64 spent = (VyxClock().NowNs() - start) / 1000000ull;
      left = spent >= Milliseconds ? 0 : DWORD(Milliseconds - spent);
    }
    const DWORD wait = std::min(timeout, left);
    DWORD r;
    if (Count == 0) {
      switch (VyxWait(ready, wait, vwServe | vwReturnOnWake)) {
        case vwrTimeout: r = WAIT_TIMEOUT; break;
        // With no handles, WAIT_OBJECT_0 equals WAIT_OBJECT_0 + Count, so this result takes the
        // path below that tests the queue again.
        default: r = WAIT_OBJECT_0; break;
      }
    } else {
      r = VyxWaitForHandles(Count, Handles, WaitAll != FALSE, wait, vwServe | vwReturnOnWake);
    }
    if (r == WAIT_FAILED || r < WAIT_OBJECT_0 + Count) return r;
    if (r == WAIT_OBJECT_0 + Count) continue;  // woken: test the queue against the mask again
    // Only the caller's own limit ends the wait as a timeout. If a timer's due time was the
    // shorter one, the loop goes round and ready() reports the timer.
    if (wait == left) return WAIT_TIMEOUT;
  }
}

namespace {

// The character a key gives on the US layout under the shift state; 0 for none.
WPARAM KeyCharacter(WPARAM Key, bool Shift, bool Caps, bool Ctrl, bool Alt) {
  const bool controlChars = Ctrl && !Alt;  // Ctrl+Alt is AltGr: no control characters
  if (Key >= 'A' && Key <= 'Z') {
    if (controlChars) return Key - 'A' + 1;  // Ctrl+A is 1
    // Shift and Caps Lock cancel out: with both on, 'A' (65) becomes 'a' (97).
    return (Shift != Caps) ? Key : Key + ('a' - 'A');
  }
  if (Key >= '0' && Key <= '9') {
    if (controlChars) return 0;
    static const char shifted[] = ")!@#$%^&*(";
    // The string is indexed by digit, so Shift+2 picks position 2, '@'.
    return Shift ? WPARAM(Byte(shifted[Key - '0'])) : Key;
  }
  if (Key >= 0x60 && Key <= 0x69) return controlChars ? 0 : Key - 0x60 + '0';  // the numpad's digits
  struct TOem {
    WPARAM Key;
    char Plain, Shifted, Control;
  };
  // Each row gives the key, then its plain, shifted and Ctrl characters. A 0 in the last column
  // means that Ctrl with that key types nothing.
  static const TOem keys[] = {
      {0x20, ' ', ' ', ' '},   {0x0D, '\r', '\r', '\n'}, {0x1B, 27, 27, 27},     {0x08, 8, 8, 127},
      {0x09, 9, 9, 0},         {0x6A, '*', '*', 0},      {0x6B, '+', '+', 0},    {0x6D, '-', '-', 0},
      {0x6E, '.', '.', 0},     {0x6F, '/', '/', 0},      {0xBA, ';', ':', 0},    {0xBB, '=', '+', 0},
      {0xBC, ',', '<', 0},     {0xBD, '-', '_', 31},     {0xBE, '.', '>', 0},    {0xBF, '/', '?', 0},
      {0xC0, '`', '~', 0},     {0xDB, '[', '{', 27},     {0xDC, '\\', '|', 28},  {0xDD, ']', '}', 29},
      {0xDE, '\'', '"', 0},
  };
  for (const TOem& k : keys)
    if (k.Key == Key) return WPARAM(Byte(controlChars ? k.Control : Shift ? k.Shifted : k.Plain));
  return 0;
}

}  // namespace

BOOL TranslateMessage(const MSG* Msg) {
  if (!Msg) return FALSE;
  const UINT kind = Msg->message;
  if (kind == WM_KEYUP || kind == WM_SYSKEYUP) return TRUE;
  if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN) return FALSE;
  if (Msg->lParam & VYX_KEYDATA_CHARS_POSTED) return FALSE;  // the display posted its characters
  BYTE keys[256];
  GetKeyboardState(keys);
  // Bit 0x80 says a key is held down; for Caps Lock, bit 0x01 says it is switched on.
  const WPARAM ch = KeyCharacter(Msg->wParam, (keys[VK_SHIFT] & 0x80) != 0, (keys[VK_CAPITAL] & 0x01) != 0,
                                 (keys[VK_CONTROL] & 0x80) != 0, (keys[VK_MENU] & 0x80) != 0);
  if (!ch) return TRUE;  // a key down that types nothing is still translated
  TThreadQueue& q = MyQueue();
  TakeIncoming(q);  // behind what was posted before
  // Copying the key message keeps its window, time and key data; only the message and character
  // change.
  MSG m = *Msg;
  m.message = kind == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  m.wParam = ch;
  q.Posted.push_back(m);
  // Marks the character as new, so that a wait started before the next PeekMessage ends at once.
  q.Changed.fetch_or(QS_POSTMESSAGE, std::memory_order_release);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* Msg) {
  if (!Msg) return 0;
  // PeekMessage puts the timer's callback in lParam. Such a timer calls it directly and bypasses
  // the window procedure, so it works without a window too.
  if (Msg->message == WM_TIMER && Msg->lParam) {
    reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, GetTickCount());
    return 0;
  }
  if (!Msg->hwnd) return 0;
  // Only this thread creates, destroys or subclasses its windows, so its own table is read unlocked.
  TThreadQueue& q = MyQueue();
  auto it = q.Own.find(Msg->hwnd);
  if (it == q.Own.end()) {
    SetLastError(IsWindow(Msg->hwnd) ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The iterator is not used after the call, because the procedure may destroy its own window.
  WNDPROC proc = it->second->WndProc;
  LRESULT r = proc ? proc(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam) : 0;
  if (Msg->message == WM_PAINT) PaintDispatched(Msg->hwnd);
  return r;
}

// Right after a post, QS_POSTMESSAGE is in both halves; a second call straight away has it in the
// high half only, as the message is still waiting but no longer new.
DWORD GetQueueStatus(UINT Flags) {
  TThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  const DWORD now = StatusLocked(q) & Flags;
  const DWORD fresh = NewLocked(q) & Flags;
  // Only the kinds asked about stop being new; the rest can still end a later wait.
  q.Changed.fetch_and(~DWORD(Flags), std::memory_order_acq_rel);
  if (Flags & QS_TIMER) q.SeenNs = VyxClock().NowNs();
  return (now << 16) | fresh;
}

UINT RegisterWindowMessage(const char* Name) {
  if (!Name || !*Name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto& m = Manager();
  // Names are compared in upper case, so different spellings by case share one number. The 0 is a
  // placeholder, filled in below for a new name.
  auto [it, added] = m.RegisteredMessages.emplace(UpperName(Name), 0);
  if (added) {
    if (m.NextRegisteredMessage > 0xFFFF) {
      // The placeholder must go, or the next call with this name would find it and return 0
      // without setting an error.
      m.RegisteredMessages.erase(it);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    it->second = m.NextRegisteredMessage++;
  }
  return it->second;
}

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerFunc) {
  TThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (Wnd) {
    TVyxWindow* w = FindLocked(Wnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->ThreadId != q.ThreadId) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  Elapse = std::clamp(Elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  TTimer* timer = nullptr;
  for (TTimer& t : q.Timers)
    if (t.Wnd == Wnd && t.Id == IDEvent && (Wnd || IDEvent)) timer = &t;
  if (!timer) {
    q.Timers.emplace_back();
    timer = &q.Timers.back();
    timer->Wnd = Wnd;
    // Without a window, an ID that matched no timer is not used; the caller must keep the returned
    // one for KillTimer.
    timer->Id = Wnd ? IDEvent : Manager().NextTimerId++;
  }
  timer->Interval = Elapse;
  timer->Proc = TimerFunc;
  timer->DueNs = VyxClock().NowNs() + UInt64(Elapse) * 1000000ull;
  // A window timer with ID 0 returns 1, because 0 would mean failure; the stored ID is still 0,
  // and KillTimer needs that.
  return Wnd ? (IDEvent ? IDEvent : 1) : timer->Id;
}

// WM_TIMER is made at retrieval, so once the timer is erased PeekMessage has nothing left to
// deliver for it.
BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent) {
  TThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto& t = q.Timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == IDEvent; });
  if (it == t.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}

// Returns the largest UInt64 value when the calling thread has no timers.
UInt64 VyxNextTimerDueNs() {
  TThreadQueue& q = MyQueue();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return NextTimerDueLocked(q);
}
