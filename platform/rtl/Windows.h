// Windows: the kernel functions the run-time needs (time, sleeping, thread ids, interlocked
// arithmetic, last error, waitable handles), and the run-time's one clock and wait machinery.
//
// Every wait of the run-time (Sleep, event and semaphore waits, TThread.WaitFor, Synchronize, and the
// message waits of the window layer) goes through VyxWait, so that:
//  - time is read from one replaceable clock (tests install a TVyxVirtualClock and advance it);
//  - a waiting thread can be woken for new work (VyxWakeThread) and, when the wait serves, runs that
//    work inside the wait: pending Synchronize calls on the main thread, and messages sent to the thread
//    through the hook that the window layer installs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "System.h"

using BOOL = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using LONGLONG = int64_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HANDLE = THandle;

// Some C headers (libjpeg's) define these as macros; either spelling means the same.
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// The error numbers the run-time reports through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_ACCESS = 12;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NO_SYSTEM_RESOURCES = 1450;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// Per thread, as in Win32.
DWORD GetLastError();
void SetLastError(DWORD ErrCode);
// The Win32 number nearest to a C library errno value (ERROR_ACCESS_DENIED for EACCES, ...).
DWORD VyxErrnoToWin32(int Errno);

// Thread ids are the kernel's thread ids: never 0, unique among live threads.
DWORD GetCurrentThreadId();
// The thread that loaded the run-time.
extern DWORD MainThreadID;

// Interlocked arithmetic on 32-bit integers, as Delphi's var forms and Win32's pointer forms.
// Increment/Decrement return the new value; Exchange, CompareExchange and ExchangeAdd the old one.
LONG InterlockedIncrement(LONG& Addend);
LONG InterlockedDecrement(LONG& Addend);
LONG InterlockedExchange(LONG& Target, LONG Value);
LONG InterlockedCompareExchange(LONG& Destination, LONG Exchange, LONG Comparand);
LONG InterlockedExchangeAdd(LONG& Addend, LONG Value);
inline LONG InterlockedIncrement(LONG* Addend) { return InterlockedIncrement(*Addend); }
inline LONG InterlockedDecrement(LONG* Addend) { return InterlockedDecrement(*Addend); }
inline LONG InterlockedExchange(LONG* Target, LONG Value) { return InterlockedExchange(*Target, Value); }
inline LONG InterlockedCompareExchange(LONG* Destination, LONG Exchange, LONG Comparand) {
  return InterlockedCompareExchange(*Destination, Exchange, Comparand);
}
inline LONG InterlockedExchangeAdd(LONG* Addend, LONG Value) { return InterlockedExchangeAdd(*Addend, Value); }

// ---- The clock ---------------------------------------------------------------------------------

// The one source of time behind GetTickCount, QueryPerformanceCounter, Sleep, timed waits and timers.
class TVyxClock {
 public:
  virtual ~TVyxClock() = default;
  // Monotonic time in nanoseconds from an arbitrary origin.
  virtual UInt64 NowNs() const = 0;
  // A virtual clock never moves by itself: waits on it end only when it is advanced.
  virtual bool IsVirtual() const = 0;
};

// Steady time of the machine.
class TVyxSystemClock : public TVyxClock {
 public:
  UInt64 NowNs() const override;
  bool IsVirtual() const override { return false; }
};

// Time that moves only when a test advances it; advancing wakes every waiting thread, so sleepers
// whose time has come return and due timers fire.
class TVyxVirtualClock : public TVyxClock {
 public:
  explicit TVyxVirtualClock(UInt64 StartMs = 1000) : FNs(StartMs * 1000000ull) {}
  UInt64 NowNs() const override { return FNs.load(std::memory_order_acquire); }
  bool IsVirtual() const override { return true; }
  void Advance(UInt64 Ms) { AdvanceNs(Ms * 1000000ull); }
  void AdvanceNs(UInt64 Ns);
  // Threads now in a wait with a time limit; lets a test advance only once a sleeper is asleep.
  Integer TimedWaiters() const;

 private:
  std::atomic<UInt64> FNs;
};

// The clock in use; the system clock unless a test installed another.
TVyxClock& VyxClock();
// Installs Clock (not owned; nullptr restores the system clock) and wakes every waiting thread so
// their deadlines are read again from the new clock.
void VyxSetClock(TVyxClock* Clock);

DWORD GetTickCount();  // milliseconds, wraps after 49.7 days
UInt64 GetTickCount64();
BOOL QueryPerformanceCounter(Int64& Count);
BOOL QueryPerformanceFrequency(Int64& Frequency);  // 10 MHz
inline BOOL QueryPerformanceCounter(Int64* Count) { return Count ? QueryPerformanceCounter(*Count) : FALSE; }
inline BOOL QueryPerformanceFrequency(Int64* Frequency) {
  return Frequency ? QueryPerformanceFrequency(*Frequency) : FALSE;
}
// Sleep(0) yields. On the main thread Sleep does not serve Synchronize calls, as in Delphi.
void Sleep(DWORD Milliseconds);

// ---- The wait machinery -----------------------------------------------------------------------

enum TVyxWaitFlag : DWORD {
  vwServe = 1,         // run the calling thread's pending work (Synchronize on the main thread, sent messages)
  vwReturnOnWake = 2,  // return vwrWoken when the thread is woken for new work (after serving it, with vwServe)
};
enum TVyxWaitResult { vwrReady, vwrTimeout, vwrWoken };

// Guards the state that wait predicates read; held only briefly, never while user code runs.
std::mutex& VyxWaitLock();

// Blocks the calling thread until Ready() is true, Timeout milliseconds pass on the clock (INFINITE
// waits without limit), or, with vwReturnOnWake, the thread is woken. Ready is called with
// VyxWaitLock held, so it must not take it again nor run user code; work served under vwServe runs
// with the lock released. Whoever makes Ready true must do so under the lock and then call
// VyxWakeThread (or VyxNotifyThread) for the waiting thread.
TVyxWaitResult VyxWait(const std::function<bool()>& Ready, DWORD Timeout, DWORD Flags);

// New work for a thread (a queued Synchronize call, a sent or posted message): a serving wait of that
// thread runs it, a vwReturnOnWake wait returns. The wake is remembered when the thread is not waiting.
void VyxWakeThread(DWORD ThreadId);
// Makes a waiting thread check its predicate again, without counting as new work.
void VyxNotifyThread(DWORD ThreadId);
// Locked variants, for callers that already hold VyxWaitLock.
void VyxWakeThreadLocked(DWORD ThreadId);
void VyxNotifyThreadLocked(DWORD ThreadId);

// The window layer serves messages sent to the calling thread through this hook; it returns true
// when it ran any. Called without VyxWaitLock held.
using TVyxSentMessageHook = bool (*)();
void VyxSetSentMessageHook(TVyxSentMessageHook Hook);
// Runs what a serving wait runs once: pending Synchronize calls (main thread), then sent messages.
// Returns true when anything ran.
bool VyxServePending();

// ---- Waitable handles --------------------------------------------------------------------------

// A kernel object behind a HANDLE. State is read and changed only under VyxWaitLock.
class TVyxWaitable {
 public:
  virtual ~TVyxWaitable() = default;
  virtual bool IsSignaledLocked() const = 0;
  // Takes the signal for the waiter (auto-reset events reset, semaphores count down).
  virtual void AcquireLocked() {}
  // Threads waiting on this object, woken when it is signalled.
  void NotifyWaitersLocked();
  void AddWaiterLocked(DWORD ThreadId);
  void RemoveWaiterLocked(DWORD ThreadId);

 private:
  std::vector<DWORD> FWaiters;
};

// Enters Object into the handle table; the table shares ownership until CloseHandle.
HANDLE VyxAddHandle(std::shared_ptr<TVyxWaitable> Object);
std::shared_ptr<TVyxWaitable> VyxFindHandle(HANDLE Handle);

HANDLE CreateEvent(void* Attributes, BOOL ManualReset, BOOL InitialState, const char* Name);
BOOL SetEvent(HANDLE Event);
BOOL ResetEvent(HANDLE Event);
HANDLE CreateSemaphore(void* Attributes, LONG InitialCount, LONG MaximumCount, const char* Name);
// Fails with ERROR_TOO_MANY_POSTS when the count would pass its maximum.
BOOL ReleaseSemaphore(HANDLE Semaphore, LONG ReleaseCount, LONG* PreviousCount);
BOOL CloseHandle(HANDLE Object);
// WAIT_OBJECT_0 + index, WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE. These waits do not
// serve messages, as in Win32.
DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds);
DWORD WaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds);
// The wait under both: with vwServe it serves the thread's pending work while waiting; with
// vwReturnOnWake it returns WAIT_OBJECT_0 + Count when the thread is woken for new work.
DWORD VyxWaitForHandles(DWORD Count, const HANDLE* Handles, bool WaitAll, DWORD Milliseconds, DWORD Flags);
