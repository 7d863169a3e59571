// The window table and the message queues behind WinUser, shared by its source files.
// Everything here is guarded by VyxWaitLock, so that waits can test it in their predicates.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "WinUser.h"

namespace vyx_user {

// A cross-thread SendMessage waiting for its answer. Shared, so that a sender that gave up
// (SendMessageTimeout) never leaves the receiver with a dangling record.
struct TSentRecord {
  HWND Wnd = 0;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  DWORD Sender = 0;
  bool Started = false;
  bool Done = false;
};

struct TTimer {
  HWND Wnd = 0;
  UINT_PTR Id = 0;
  UINT Interval = 0;
  UInt64 DueNs = 0;
  TIMERPROC Proc = nullptr;
};

// Posters append to Incoming under the lock; the owning thread moves Incoming to Posted in one go
// and works on Posted, the quit flag and the timers alone, so taking a posted message needs no lock
// while earlier ones are still waiting.
struct TThreadQueue {
  DWORD ThreadId = 0;
  std::deque<MSG> Incoming;
  std::atomic<size_t> IncomingCount{0};
  std::deque<std::shared_ptr<TSentRecord>> Sent;
  std::atomic<size_t> SentCount{0};
  int InSend = 0;  // depth of cross-thread messages being served
  // Kinds of input (QS_*) that came since the thread last looked at its queue (PeekMessage,
  // GetMessage) or asked GetQueueStatus for them; timers due after SeenNs count as new.
  std::atomic<DWORD> Changed{0};
  UInt64 SeenNs = 0;  // the owning thread's alone
  // Set under the lock when a window of the thread may need painting; cleared by a search that
  // found none, so that retrieval looks for WM_PAINT only then.
  std::atomic<bool> MayPaint{false};
  // The owning thread's alone:
  std::unordered_map<HWND, TVyxWindow*> Own;  // its windows, so dispatching needs no lock
  std::deque<MSG> Posted;
  std::vector<TTimer> Timers;
  bool QuitPosted = false;
  int QuitCode = 0;
};

struct TClassRecord {
  WNDCLASS Class;
  String Name;
  Integer Windows = 0;
};

struct TWindowManager {
  std::unordered_map<HWND, std::unique_ptr<TVyxWindow>> Windows;
  std::vector<HWND> TopLevel;  // z-order, topmost first
  std::unordered_map<DWORD, std::shared_ptr<TThreadQueue>> Queues;
  std::map<std::pair<String, HINSTANCE>, TClassRecord> Classes;  // key: upper-case name, instance
  std::map<String, UINT> RegisteredMessages;                      // key: upper-case name
  UINT NextRegisteredMessage = 0xC000;
  HWND NextHandle = 0x10002;
  UINT_PTR NextTimerId = 1;
};

TWindowManager& Manager();
// Locked lookups.
TVyxWindow* FindLocked(HWND Wnd);
TThreadQueue* QueueOfLocked(DWORD ThreadId);
// The calling thread's queue, made on first use; its end drops the thread's windows and answers
// the messages sent to it with 0.
TThreadQueue& MyQueue();
TThreadQueue* MyQueueIfAny();
// Ends a sent message with Result and wakes its sender.
void FinishLocked(TSentRecord& Rec, LRESULT Result);
// Removes Wnd's traces from its thread's queue: posted messages, timers, pending sends. Called on
// the queue's own thread.
void PurgeWindowLocked(TThreadQueue& Q, HWND Wnd);
// What the thread's windows need painted: QS_PAINT when a shown window of it has an update region.
// Defined by the painting layer.
DWORD PaintStatusLocked(const TThreadQueue& Q);
// The window of the thread that WM_PAINT goes to first (parents before children, siblings in
// z-order); only Filter when it is set; 0 for none.
HWND PaintDueLocked(const TThreadQueue& Q, HWND Filter);
// A window of the thread may be due a WM_PAINT (new update region, shown, resized).
void MayPaintLocked(HWND Wnd);
// After a WM_PAINT was dispatched: a procedure that never validated is not asked again.
void PaintDispatched(HWND Wnd);
// The window is hidden or about to be destroyed: the focus leaves it for its parent (no window for
// a top-level one) and, when it was active, the next visible top-level window of the thread is
// activated. Defined by the focus layer.
void VyxWindowGoing(HWND Wnd);
// Sends WM_ERASEBKGND now when the window's update region waits for erasing.
void VyxEraseNow(HWND Wnd);
// Moves what other threads posted into the owner's Posted list; called on the owning thread.
void TakeIncoming(TThreadQueue& Q);
String UpperName(const char* Name);

}  // namespace vyx_user
