// Window classes, the window table and the window functions.
#include "WinUser.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DisplayBackend.h"
#include "WinUserInternal.h"
#include "WinUserUI.h"

using namespace vyx_user;

namespace vyx_user {

// Function-local static, so the manager is built on the first call. Its tables are shared by all
// threads and are read and changed here under VyxWaitLock(), which helpers with names ending in
// Locked expect the caller to hold already.
TWindowManager& Manager() {
  static auto* m = new TWindowManager;  // never freed: windows may outlive static destruction
  return *m;
}

// The table owns the record, so the pointer is good only until SendNcDestroy erases the entry.
// Walks up the parent chain end at the null that a root's zero Parent yields.
TVyxWindow* FindLocked(HWND Wnd) {
  auto& w = Manager().Windows;
  auto it = w.find(Wnd);
  return it == w.end() ? nullptr : it->second.get();
}

TThreadQueue* QueueOfLocked(DWORD ThreadId) {
  auto& q = Manager().Queues;
  auto it = q.find(ThreadId);
  return it == q.end() ? nullptr : it->second.get();
}

// Folds ASCII letters only, whatever the locale: 'a' is 97 and becomes 65, 'A'. A null name
// becomes the empty string. Class keys are made with this, so "Edit" and "EDIT" are one class.
String UpperName(const char* Name) {
  String s = Name ? Name : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

}  // namespace vyx_user

namespace {

// Tries the exact pair of name and instance first. With AnyInstance it then takes the first class
// of that name under whichever instance registered it; creation uses this, while registering and
// class queries want the exact pair.
TClassRecord* FindClassLocked(const char* Name, HINSTANCE Instance, bool AnyInstance) {
  auto& classes = Manager().Classes;
  String key = UpperName(Name);
  auto it = classes.find({key, Instance});
  if (it != classes.end()) return &it->second;
  if (!AnyInstance) return nullptr;
  for (auto& [k, rec] : classes)
    if (k.first == key) return &rec;
  return nullptr;
}

// Returns the list itself, so callers reorder the real z-order through it. The front is the
// topmost window. A nonzero Parent must be in the table, as it is dereferenced without a check.
std::vector<HWND>& SiblingsLocked(HWND Parent) {
  if (!Parent) return Manager().TopLevel;
  return FindLocked(Parent)->Children;
}

// Does nothing when the window is not in the list.
void Unlink(std::vector<HWND>& List, HWND Wnd) {
  auto it = std::find(List.begin(), List.end(), Wnd);
  if (it != List.end()) List.erase(it);
}

// Fails with ERROR_INVALID_WINDOW_HANDLE for a handle that is no window.
TVyxWindow* CheckedLocked(HWND Wnd) {
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Bounds are relative to the parent, so the offsets of the ancestors add up: a child at (10, 20)
// in a root at (100, 50) starts at (110, 70) on the screen. Owners do not count, only parents.
TPoint ScreenOriginLocked(const TVyxWindow* W) {
  TPoint p{W->Bounds.Left, W->Bounds.Top};
  for (TVyxWindow* parent = FindLocked(W->Parent); parent; parent = FindLocked(parent->Parent)) {
    p.X += parent->Bounds.Left;
    p.Y += parent->Bounds.Top;
  }
  return p;
}

}  // namespace

// The lock is released on return, so the pointer may be used only while nothing can destroy the
// window.
TVyxWindow* VyxWindowFromHandle(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return FindLocked(Wnd);
}

// ---- Classes ----

ATOM RegisterClass(const WNDCLASS* WndClass) {
  if (!WndClass || !WndClass->lpszClassName || !*WndClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // Only the same name under the same instance is a duplicate; another instance may register that
  // name too.
  if (FindClassLocked(WndClass->lpszClassName, WndClass->hInstance, false)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  TClassRecord rec;
  rec.Class = *WndClass;
  rec.Name = WndClass->lpszClassName;
  // The caller's strings need not outlive the call, so their pointers are not kept. GetClassInfo
  // hands back the caller's own name pointer instead, and a null menu name.
  rec.Class.lpszClassName = nullptr;
  rec.Class.lpszMenuName = nullptr;
  Manager().Classes.emplace(std::make_pair(UpperName(WndClass->lpszClassName), WndClass->hInstance), rec);
  // Incremented under the lock, so two threads cannot get the same atom. The atom is not stored in
  // the record; lookups go by name.
  static ATOM nextAtom = 0xC000;
  return nextAtom++;
}

BOOL UnregisterClass(const char* ClassName, HINSTANCE Instance) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto it = Manager().Classes.find({UpperName(ClassName), Instance});
  if (it == Manager().Classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The count is raised by CreateWindowEx and lowered in SendNcDestroy, so a window in the middle
  // of its destruction still blocks the removal.
  if (it->second.Windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  Manager().Classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE Instance, const char* ClassName, WNDCLASS* WndClass) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TClassRecord* rec = FindClassLocked(ClassName, Instance, false);
  if (!rec) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A null WndClass is allowed and makes the call a plain test for existence.
  if (WndClass) {
    *WndClass = rec->Class;
    WndClass->lpszClassName = ClassName;
  }
  return TRUE;
}

int GetClassName(HWND Wnd, char* ClassName, int MaxCount) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w || !ClassName || MaxCount <= 0) return 0;
  // One byte is kept for the terminator. "TPUtilWindow" with MaxCount 8 is cut to the 7 characters
  // "TPUtilW", and 7 is returned.
  int n = std::min<int>(int(w->ClassName.size()), MaxCount - 1);
  std::memcpy(ClassName, w->ClassName.data(), size_t(n));
  ClassName[n] = 0;
  return n;
}

// ---- Windows ----

HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param) {
  TThreadQueue& queue = MyQueue();
  // A message-only window is kept as an ordinary root in the top-level list.
  if (Parent == HWND_MESSAGE) Parent = 0;
  // A default X overrides Y as well, whatever the caller passed for it; Width does the same to
  // Height below.
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (Width == CW_USEDEFAULT) Width = Height = 0;
  const bool child = (Style & WS_CHILD) != 0;
  const bool visible = (Style & WS_VISIBLE) != 0;  // shown once it is made
  HWND h;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TClassRecord* cls = FindClassLocked(ClassName, Instance, true);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return 0;
    }
    if (Parent && !CheckedLocked(Parent)) return 0;
    auto w = std::make_unique<TVyxWindow>();
    // Handles step by 2 and are not given back on destruction, so a stale handle fails its lookup
    // instead of naming a newer window.
    h = Manager().NextHandle;
    Manager().NextHandle += 2;
    w->Handle = h;
    w->ClassName = cls->Name;
    w->Instance = Instance;
    w->WndProc = cls->Class.lpfnWndProc;
    // The visible bit is held back until the end. ShowWindow returns early when the bit already
    // matches, so setting it here would skip the show messages and the activation.
    w->Style = Style & ~WS_VISIBLE;
    if (!child) w->Style |= WS_CLIPSIBLINGS;
    // Neither child nor popup means an overlapped window: it gets a caption, and its first WM_SIZE
    // and WM_MOVE wait for the first ShowWindow.
    if (!child && !(Style & WS_POPUP)) {
      w->Style |= WS_CAPTION;
      w->NeedsSize = true;
    }
    w->ExStyle = ExStyle;
    // For a child, Menu carries the control id and Parent contains the window. For others Parent
    // is merely the owner: the window stays in the top-level list and its coordinates are not
    // relative to the owner.
    if (child) {
      w->Parent = Parent;
      w->Id = LONG_PTR(Menu);
    } else {
      w->Owner = Parent;
    }
    w->Bounds = Bounds(X, Y, Width, Height);
    w->Text = WindowName ? WindowName : "";
    w->ThreadId = GetCurrentThreadId();
    auto& siblings = SiblingsLocked(w->Parent);
    if (child)
      siblings.push_back(h);  // a new child goes below its siblings
    else
      siblings.insert(siblings.begin(), h);
    ++cls->Windows;
    // The queue gets a plain pointer and the table gets the ownership, so this must come before
    // the move below empties w.
    queue.Own.emplace(h, w.get());
    Manager().Windows.emplace(h, std::move(w));
  }
  // From here on the lock is free. Handlers call functions that take the same mutex, which is not
  // recursive, so sending a message while holding it would deadlock. The structure carries the
  // caller's style, WS_VISIBLE included, not the adjusted one in the record.
  CREATESTRUCT cs;
  cs.lpCreateParams = Param;
  cs.hInstance = Instance;
  cs.hMenu = Menu;
  cs.hwndParent = Parent;
  cs.x = X;
  cs.y = Y;
  cs.cx = Width;
  cs.cy = Height;
  cs.style = LONG(Style);
  cs.lpszName = WindowName;
  cs.lpszClass = ClassName;
  cs.dwExStyle = ExStyle;
  try {
    if (!child && ((Style & WS_THICKFRAME) || !(Style & WS_POPUP))) {
      MINMAXINFO mmi;
      mmi.ptMaxSize = TPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      mmi.ptMaxTrackSize = TPoint(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
      SendMessage(h, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    }
    // A zero answer refuses the window. It is already in the tables, so it has to go through
    // DestroyWindow, and the window procedure still sees WM_DESTROY and WM_NCDESTROY.
    if (!SendMessage(h, WM_NCCREATE, 0, LPARAM(&cs))) {
      DestroyWindow(h);
      return 0;
    }
    RECT r = Bounds(X, Y, Width, Height);
    SendMessage(h, WM_NCCALCSIZE, FALSE, LPARAM(&r));
    if (SendMessage(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
      DestroyWindow(h);
      return 0;
    }
    // A handler may have destroyed the window during WM_CREATE without answering -1.
    if (!IsWindow(h)) return 0;
    // Children and popups learn their first size and place now, even when hidden; overlapped
    // windows learn them on the first show.
    if (child || (Style & WS_POPUP)) {
      SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Word(Width), Word(Height)));
      SendMessage(h, WM_MOVE, 0, MAKELPARAM(Word(X), Word(Y)));
    }
    if (child && Parent && !(ExStyle & WS_EX_NOPARENTNOTIFY))
      SendMessage(Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, Word(uintptr_t(Menu))), LPARAM(h));
  } catch (...) {
    // An exception from a handler must not leave a half-made window in the tables; it is removed
    // and the exception passed on.
    DestroyWindow(h);
    throw;
  }
  if (!IsWindow(h)) return 0;
  // The display learns of the window before it is shown.
  VyxDisplayWindowPlaced(h);
  if (visible) ShowWindow(h, SW_SHOW);
  return h;
}

HWND CreateWindow(const char* ClassName, const char* WindowName, DWORD Style, int X, int Y, int Width,
                  int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param) {
  return CreateWindowEx(0, ClassName, WindowName, Style, X, Y, Width, Height, Parent, Menu, Instance, Param);
}

namespace {

// WM_DESTROY to the window and then to its children, parents first.
void SendDestroy(HWND Wnd, std::exception_ptr& Error) {
  // An exception does not stop the walk. The first one is kept in Error for DestroyWindow to
  // rethrow and later ones are dropped, so the other windows still get their messages.
  try {
    SendMessage(Wnd, WM_DESTROY, 0, 0);
  } catch (...) {
    if (!Error) Error = std::current_exception();
  }
  // Copied after the handler has run, as it may have destroyed some children itself, and copied at
  // all because the list can change while messages go out.
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (TVyxWindow* w = FindLocked(Wnd)) children = w->Children;
  }
  for (HWND c : children) {
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* cw = FindLocked(c);
      // Skips a child that is gone or already on its way out, so it does not get WM_DESTROY twice.
      // The mark set next also makes a DestroyWindow call on that child from a handler return at
      // once.
      if (!cw || cw->Destroying) continue;
      cw->Destroying = true;
    }
    SendDestroy(c, Error);
  }
}

// WM_NCDESTROY to the children and then to the window, each freed after its own.
void SendNcDestroy(HWND Wnd, std::exception_ptr& Error) {
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (TVyxWindow* w = FindLocked(Wnd)) children = w->Children;
  }
  // Depth first: while a window handles WM_NCDESTROY its children are already freed, but it is
  // itself still in the table.
  for (HWND c : children) SendNcDestroy(c, Error);
  try {
    SendMessage(Wnd, WM_NCDESTROY, 0, 0);
  } catch (...) {
    if (!Error) Error = std::current_exception();
  }
  // Declared outside the locked block, so the record and the method it may hold are freed after
  // the lock is released.
  std::unique_ptr<TVyxWindow> doomed;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    auto it = Manager().Windows.find(Wnd);
    if (it != Manager().Windows.end()) {
      doomed = std::move(it->second);
      Manager().Windows.erase(it);
      // If the parent is no longer in the table, the top-level list is searched instead; Unlink
      // does nothing should the handle be absent there.
      Unlink(doomed->Parent && FindLocked(doomed->Parent) ? FindLocked(doomed->Parent)->Children
                                                          : Manager().TopLevel,
             Wnd);
      if (TClassRecord* cls = FindClassLocked(doomed->ClassName.c_str(), doomed->Instance, true)) --cls->Windows;
      // The queue also holds a plain pointer to the record, which has to go before the record is
      // freed. The thread may no longer have a queue.
      if (TThreadQueue* q = QueueOfLocked(doomed->ThreadId)) {
        PurgeWindowLocked(*q, Wnd);
        q->Own.erase(Wnd);
      }
    }
  }
  VyxDisplayWindowDestroyed(Wnd);
}

}  // namespace

BOOL DestroyWindow(HWND Wnd) {
  HWND parent;
  DWORD style, exStyle;
  LONG_PTR id;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = CheckedLocked(Wnd);
    if (!w) return FALSE;
    // Only the thread that created a window may destroy it.
    if (w->ThreadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->Destroying) return TRUE;  // a handler of WM_DESTROY asked again
    w->Destroying = true;
    // Copied while locked, because the messages below go out without the lock and their handlers
    // may change the record.
    parent = w->Parent;
    style = w->Style;
    exStyle = w->ExStyle;
    id = w->Id;
  }
  std::exception_ptr error;
  try {
    if (parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
      SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, Word(id)), LPARAM(Wnd));
    if (style & WS_VISIBLE) {
      // A child hides through ShowWindow, which copes with a hidden ancestor. A root goes straight
      // to SetWindowPos, so it gets no WM_SHOWWINDOW.
      if (parent)
        ShowWindow(Wnd, SW_HIDE);
      else
        SetWindowPos(Wnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    VyxWindowGoing(Wnd);  // a hidden window may still hold the focus or the activation
  } catch (...) {
    error = std::current_exception();
  }
  // Two full passes: the whole tree hears WM_DESTROY from the top down while its records still
  // exist, and then each record is freed from the bottom up.
  SendDestroy(Wnd, error);
  SendNcDestroy(Wnd, error);
  // Rethrown only now, when the tree is out of the tables, so a throwing handler cannot stop the
  // destruction.
  if (error) std::rethrow_exception(error);
  return TRUE;
}

BOOL IsWindow(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return FindLocked(Wnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND Parent, HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // Finds ancestors at any depth. A window is not its own child, owners are not followed, and a
  // zero Parent gives FALSE.
  for (TVyxWindow* w = FindLocked(Wnd); w && w->Parent; w = FindLocked(w->Parent))
    if (w->Parent == Parent) return TRUE;
  return FALSE;
}

HWND GetParent(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w) return 0;
  // Goes by the style bits, not by which field is set. An overlapped window answers 0 even when
  // owned; GetWindow with GW_OWNER tells its owner.
  if (w->Style & WS_CHILD) return w->Parent;
  return (w->Style & WS_POPUP) ? w->Owner : 0;
}

HWND SetParent(HWND Child, HWND NewParent) {
  bool visible;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = CheckedLocked(Child);
    if (!w) return 0;
    if (NewParent && !CheckedLocked(NewParent)) return 0;
    // Starts at NewParent itself, so making a window its own parent is refused as well.
    for (TVyxWindow* p = FindLocked(NewParent); p; p = FindLocked(p->Parent))
      if (p == w) {  // a window cannot become its own descendant
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
    visible = (w->Style & WS_VISIBLE) != 0;
  }
  // Hidden while still under the old parent, so that the area it covered there is repainted.
  if (visible) ShowWindow(Child, SW_HIDE);
  HWND old;
  TRect bounds;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // Hiding sends messages, so both windows are looked up again: a lost child ends the call, and
    // a lost new parent leaves the child as a root.
    TVyxWindow* w = FindLocked(Child);
    if (!w) return 0;
    old = w->Parent;
    Unlink(SiblingsLocked(old), Child);
    w->Parent = NewParent && FindLocked(NewParent) ? NewParent : 0;
    auto& siblings = SiblingsLocked(w->Parent);
    // The window becomes the topmost of its new siblings. Its coordinates keep their numbers, so
    // (10, 20) now counts from the new parent. WS_CHILD is not touched.
    siblings.insert(siblings.begin(), Child);
    bounds = w->Bounds;
  }
  SetWindowPos(Child, HWND_TOP, bounds.Left, bounds.Top, 0, 0, SWP_NOSIZE);
  if (visible) ShowWindow(Child, SW_SHOW);
  // Zero is returned on failure and also when the window had no parent before.
  return old;
}

HWND GetWindow(HWND Wnd, UINT Cmd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w) return 0;
  if (Cmd == GW_CHILD) return w->Children.empty() ? 0 : w->Children.front();
  if (Cmd == GW_OWNER) return w->Owner;
  // Siblings run from topmost to lowest, so GW_HWNDNEXT is the one below and GW_HWNDPREV the one
  // above. The window is in this list itself, so first and last exist.
  auto& siblings = SiblingsLocked(w->Parent);
  auto it = std::find(siblings.begin(), siblings.end(), Wnd);
  switch (Cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? 0 : *(it - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

HWND GetTopWindow(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (!Wnd) return Manager().TopLevel.empty() ? 0 : Manager().TopLevel.front();
  TVyxWindow* w = CheckedLocked(Wnd);
  return w && !w->Children.empty() ? w->Children.front() : 0;
}

DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w) return 0;
  if (ProcessId) *ProcessId = DWORD(getpid());
  return w->ThreadId;
}

LONG_PTR GetWindowLong(HWND Wnd, int Index) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w) return 0;
  switch (Index) {
    case GWL_WNDPROC: return LONG_PTR(w->WndProc);
    case GWL_HINSTANCE: return LONG_PTR(w->Instance);
    // Reads the parent and falls back to the owner. SetWindowLong with the same index writes only
    // the owner; SetParent is what moves a window to another parent.
    case GWL_HWNDPARENT: return LONG_PTR(w->Parent ? w->Parent : w->Owner);
    case GWL_ID: return w->Id;
    case GWL_STYLE: return LONG_PTR(w->Style);
    case GWL_EXSTYLE: return LONG_PTR(w->ExStyle);
    case GWL_USERDATA: return w->UserData;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR NewLong) {
  // Style changes are announced before and after, so the lock is taken twice with a message in
  // between, and the window is looked up again because the handler may have destroyed it.
  if (Index == GWL_STYLE || Index == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* w = CheckedLocked(Wnd);
      if (!w) return 0;
      ss.styleOld = Index == GWL_STYLE ? w->Style : w->ExStyle;
    }
    ss.styleNew = DWORD(NewLong);
    SendMessage(Wnd, WM_STYLECHANGING, WPARAM(Index), LPARAM(&ss));  // the handler may change styleNew
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* w = CheckedLocked(Wnd);
      if (!w) return 0;
      (Index == GWL_STYLE ? w->Style : w->ExStyle) = ss.styleNew;
      MayPaintLocked(Wnd);  // WS_VISIBLE may have come
    }
    SendMessage(Wnd, WM_STYLECHANGED, WPARAM(Index), LPARAM(&ss));
    return LONG_PTR(LONG(ss.styleOld));
  }
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w) return 0;
  LONG_PTR old;
  switch (Index) {
    case GWL_WNDPROC:
      if (w->ThreadId != GetCurrentThreadId()) {  // as in Win32: only the owner may subclass
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
      }
      old = LONG_PTR(w->WndProc);
      w->WndProc = reinterpret_cast<WNDPROC>(NewLong);
      return old;
    case GWL_HINSTANCE: old = LONG_PTR(w->Instance); w->Instance = HINSTANCE(NewLong); return old;
    case GWL_HWNDPARENT: old = LONG_PTR(w->Owner); w->Owner = HWND(NewLong); return old;
    case GWL_ID: old = w->Id; w->Id = NewLong; return old;
    case GWL_USERDATA: old = w->UserData; w->UserData = NewLong; return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LRESULT CallWindowProc(WNDPROC PrevWndFunc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return PrevWndFunc ? PrevWndFunc(Wnd, Msg, WParam, LParam) : 0;
}

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    // Without this TRUE, CreateWindowEx would take the window as refused.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(Wnd); return 0;
    case WM_SETTEXT: {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* w = FindLocked(Wnd);
      if (!w) return FALSE;
      w->Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* w = FindLocked(Wnd);
      char* buf = reinterpret_cast<char*>(LParam);
      if (!w || !buf || WParam == 0) return 0;
      // WParam counts the terminator: "Hello" with a size of 4 gives "Hel" and returns 3.
      size_t n = std::min(w->Text.size(), size_t(WParam) - 1);
      std::memcpy(buf, w->Text.data(), n);
      buf[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      TVyxWindow* w = FindLocked(Wnd);
      return w ? LRESULT(w->Text.size()) : 0;
    }
    case WM_ACTIVATE:
      // The high word tells that the window is minimized, and then it takes no focus. Focus
      // already on the window or inside it is left where it is.
      if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) {
        HWND f = GetFocus();
        if (f != Wnd && !IsChild(Wnd, f)) SetFocus(Wnd);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted, so it is not asked again for
      // the same area.
      BeginPaint(Wnd, &ps);
      EndPaint(Wnd, &ps);
      return 0;
    }
    // SetWindowPos relies on this for WM_MOVE and WM_SIZE: a window procedure that handles the
    // message without passing it on here gets neither.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<const WINDOWPOS*>(LParam);
      if (!wp) return 0;
      if (!(wp->flags & SWP_NOMOVE)) SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(Word(wp->x), Word(wp->y)));
      if (!(wp->flags & SWP_NOSIZE))
        SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Word(wp->cx), Word(wp->cy)));
      return 0;
    }
  }
  return 0;
}

BOOL SetWindowText(HWND Wnd, const char* Text) {
  // The text is set by the window's own procedure, so a control may handle it differently; the
  // display is told only when it was accepted.
  if (!SendMessage(Wnd, WM_SETTEXT, 0, LPARAM(Text ? Text : ""))) return FALSE;
  VyxDisplayWindowRetitled(Wnd, Text);
  return TRUE;
}

int GetWindowText(HWND Wnd, char* Text, int MaxCount) {
  if (!Text || MaxCount <= 0) return 0;
  return int(SendMessage(Wnd, WM_GETTEXT, WPARAM(MaxCount), LPARAM(Text)));
}

int GetWindowTextLength(HWND Wnd) { return int(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL ShowWindow(HWND Wnd, int CmdShow) {
  bool was, show = CmdShow != SW_HIDE, child, parentShown;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = CheckedLocked(Wnd);
    if (!w) return FALSE;
    was = (w->Style & WS_VISIBLE) != 0;
    // The result is the earlier visibility, not success. A call that changes nothing sends no
    // messages.
    if (was == show) return was;
    child = w->Parent != 0;
    parentShown = true;
    // The window's own bit does not count here. A root has no ancestors, so it takes the full path
    // through SetWindowPos.
    for (TVyxWindow* p = FindLocked(w->Parent); p; p = FindLocked(p->Parent))
      if (!(p->Style & WS_VISIBLE)) parentShown = false;
  }
  SendMessage(Wnd, WM_SHOWWINDOW, show, 0);
  if (!parentShown) {  // nothing on the screen changes: only the style
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      if (TVyxWindow* w = FindLocked(Wnd)) w->Style = show ? (w->Style | WS_VISIBLE) : (w->Style & ~WS_VISIBLE);
      MayPaintLocked(Wnd);
    }
    if (!show) VyxWindowGoing(Wnd);
    VyxDisplayWindowPlaced(Wnd);
    return was;
  }
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  // Showing a child neither activates it nor changes its place among its siblings.
  if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  if (CmdShow == SW_SHOWNA || CmdShow == SW_SHOWNOACTIVATE || CmdShow == SW_SHOWMINNOACTIVE)
    flags |= SWP_NOACTIVATE;
  SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, flags);
  TRect sized;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    if (!w || !show || !w->NeedsSize) return was;
    // Cleared before the messages go out, so a handler that hides and shows the window again does
    // not repeat them.
    w->NeedsSize = false;
    sized = w->Bounds;
  }
  SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Word(sized.Width()), Word(sized.Height())));
  SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(Word(sized.Left), Word(sized.Top)));
  return was;
}

BOOL IsWindowVisible(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return FALSE;
  // The window and each of its ancestors must have the bit; a shown child of a hidden parent is
  // not visible.
  for (; w; w = FindLocked(w->Parent))
    if (!(w->Style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND Wnd, BOOL Enable) {
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = CheckedLocked(Wnd);
    if (!w) return FALSE;
    wasDisabled = (w->Style & WS_DISABLED) != 0;
    // Already in the wanted state: a disabled window with Enable FALSE compares true with true and
    // returns without messages.
    if (wasDisabled == !Enable) return wasDisabled;
    // Enabling sets the style at once. Disabling waits until the window has cancelled its mode and
    // given up the focus; either way the style is final when WM_ENABLE arrives.
    if (Enable) w->Style &= ~WS_DISABLED;
  }
  if (!Enable) {
    SendMessage(Wnd, WM_CANCELMODE, 0, 0);
    HWND f = GetFocus();
    if (f && (f == Wnd || IsChild(Wnd, f))) SetFocus(0);  // a disabled window keeps no focus
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (TVyxWindow* w = FindLocked(Wnd)) w->Style |= WS_DISABLED;
  }
  SendMessage(Wnd, WM_ENABLE, Enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  // Looks at the window's own bit only; a disabled parent does not count.
  return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  WINDOWPOS wp;
  wp.hwnd = Wnd;
  wp.hwndInsertAfter = InsertAfter;
  // Values the flags tell to ignore are zeroed for the handler and filled in from the current
  // bounds once it has answered.
  wp.x = (Flags & SWP_NOMOVE) ? 0 : X;
  wp.y = (Flags & SWP_NOMOVE) ? 0 : Y;
  wp.cx = (Flags & SWP_NOSIZE) ? 0 : CX;
  wp.cy = (Flags & SWP_NOSIZE) ? 0 : CY;
  wp.flags = Flags;
  if (!IsWindow(Wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessage(Wnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));  // the handler may change wp
  bool child, showing, hiding, sized, activating;
  HWND parent;
  TRect oldBounds;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = CheckedLocked(Wnd);
    if (!w) return FALSE;
    child = w->Parent != 0;
    parent = w->Parent;
    oldBounds = w->Bounds;
    if (wp.flags & SWP_NOMOVE) {
      wp.x = w->Bounds.Left;
      wp.y = w->Bounds.Top;
    }
    if (wp.flags & SWP_NOSIZE) {
      wp.cx = w->Bounds.Width();
      wp.cy = w->Bounds.Height();
    }
    // Drops what would change nothing, so later steps can trust the flags: a move to the present
    // position sends no WM_MOVE. Showing a shown window or hiding a hidden one is dropped in the
    // same way below.
    if (w->Bounds.Left == wp.x && w->Bounds.Top == wp.y) wp.flags |= SWP_NOMOVE;
    if (w->Bounds.Width() == wp.cx && w->Bounds.Height() == wp.cy) wp.flags |= SWP_NOSIZE;
    const bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
    if (!wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
    if (wp.flags & SWP_HIDEWINDOW) wp.flags |= SWP_NOZORDER;  // hiding leaves the z-order alone
    // Placing a shown top-level window without SWP_NOACTIVATE activates it, which raises it.
    activating = !child && wasVisible && !(wp.flags & (SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
    if (activating) {
      if (wp.flags & SWP_NOZORDER) wp.hwndInsertAfter = HWND_TOP;
      wp.flags &= ~SWP_NOZORDER;
    }
    if (!(wp.flags & SWP_NOZORDER)) {
      auto& siblings = SiblingsLocked(w->Parent);
      // Worked out on a copy, so that it can be compared with the present order.
      std::vector<HWND> order = siblings;
      if (wp.hwndInsertAfter != Wnd) {
        Unlink(order, Wnd);
        if (wp.hwndInsertAfter == HWND_BOTTOM) {
          order.push_back(Wnd);
        } else {
          // HWND_TOP or a handle that is no sibling is not found and puts the window in front.
          // With A, B, C, placing C after A gives A, C, B.
          auto at = std::find(order.begin(), order.end(), wp.hwndInsertAfter);
          order.insert(at == order.end() ? order.begin() : at + 1, Wnd);
        }
      }
      // An activating call keeps its z-order flag clear even when the order stays the same, so
      // WM_WINDOWPOSCHANGED is still sent.
      if (order == siblings && !activating)
        wp.flags |= SWP_NOZORDER;
      else
        siblings = std::move(order);
    }
    if (!(wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
      bool shown = true;
      for (TVyxWindow* p = w; p; p = FindLocked(p->Parent))
        if (!(p->Style & WS_VISIBLE)) shown = false;
      if (!shown) wp.flags |= SWP_NOREDRAW;  // nothing of it is on the screen
    }
    w->Bounds = Bounds(wp.x, wp.y, wp.cx, wp.cy);
    MayPaintLocked(Wnd);  // a shown or resized root is due a paint for its new surface
    if (wp.flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    showing = (wp.flags & SWP_SHOWWINDOW) != 0;
    hiding = (wp.flags & SWP_HIDEWINDOW) != 0;
    sized = !(wp.flags & SWP_NOSIZE);
  }
  const bool changed = (wp.flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) != (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER) ||
                       showing || hiding || (wp.flags & SWP_FRAMECHANGED);
  // Sent with the lock released and the new bounds already stored. The first rectangle is the new
  // one, the other two the old one.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS nc;
    nc.rgrc[0] = Bounds(wp.x, wp.y, wp.cx, wp.cy);
    nc.rgrc[1] = oldBounds;
    nc.rgrc[2] = oldBounds;
    nc.lppos = &wp;
    SendMessage(Wnd, WM_NCCALCSIZE, TRUE, LPARAM(&nc));
  }
  if (showing) {
    // The window is marked for painting before activation and erasing. A root is activated first
    // and then erased at once, without waiting for its WM_PAINT.
    InvalidateRect(Wnd, nullptr, TRUE);
    if (!child) {
      if (!(wp.flags & SWP_NOACTIVATE)) SetActiveWindow(Wnd);
      VyxEraseNow(Wnd);
    }
  } else if (activating) {
    SetActiveWindow(Wnd);
  } else if (hiding && child) {
    InvalidateRect(parent, &oldBounds, TRUE);  // what the window covered shows again
    VyxEraseNow(parent);
  }
  if (changed) SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
  if (hiding) VyxWindowGoing(Wnd);
  // The handlers above may have destroyed the window, hence the check before one more message.
  if (child && !(wp.flags & SWP_NOACTIVATE) && IsWindow(Wnd)) SendMessage(Wnd, WM_CHILDACTIVATE, 0, 0);
  TVyxWindow* w = VyxWindowFromHandle(Wnd);
  if (w && !w->Destroying) VyxDisplayWindowPlaced(Wnd);  // a window on its way out only leaves the display
  return TRUE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL) {
  return SetWindowPos(Wnd, 0, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND Wnd, RECT* Rect) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w || !Rect) return FALSE;
  TPoint o = ScreenOriginLocked(w);
  *Rect = Bounds(o.X, o.Y, w->Bounds.Width(), w->Bounds.Height());
  return TRUE;
}

// The client area is the whole window with its origin at (0, 0). Nothing is taken off for a
// caption or a border, even if the style has them.
BOOL GetClientRect(HWND Wnd, RECT* Rect) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = CheckedLocked(Wnd);
  if (!w || !Rect) return FALSE;
  *Rect = TRect(0, 0, w->Bounds.Width(), w->Bounds.Height());
  return TRUE;
}

// ---- Utility windows ----

namespace {

LRESULT UtilWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWndMethod method;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // The method is copied under the lock and called without it, so it can use the window
    // functions and even destroy its own window.
    if (TVyxWindow* w = FindLocked(Wnd)) method = w->UtilMethod;
  }
  if (!method) return DefWindowProc(Wnd, Msg, WParam, LParam);
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  // The method gets each message in place of DefWindowProc, so it has to pass on itself what it
  // does not handle.
  method(m);
  return m.Result;
}

constexpr const char* kUtilClass = "TPUtilWindow";

}  // namespace

HWND AllocateHWnd(const TWndMethod& Method) {
  WNDCLASS cls;
  cls.lpfnWndProc = &DefWindowProc;
  cls.lpszClassName = kUtilClass;
  WNDCLASS existing;
  // Registered on first use, under instance 0. Should another thread register it in between, the
  // failure here does not matter, as the class then exists.
  if (!GetClassInfo(0, kUtilClass, &existing)) RegisterClass(&cls);
  // Created with the default procedure, so creation does not depend on what Method answers.
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, kUtilClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!h) return 0;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(h);
  // Method and procedure are set under one lock, so UtilWndProc does not run before there is a
  // method for it.
  w->UtilMethod = Method;
  w->WndProc = &UtilWndProc;
  return h;
}

// UtilWndProc is still in place, so the method sees WM_DESTROY and WM_NCDESTROY and must stay
// callable until this returns. It has to be called on the thread that allocated the window.
void DeallocateHWnd(HWND Wnd) { DestroyWindow(Wnd); }
