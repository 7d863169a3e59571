// Window surfaces, window DCs, update regions, window regions, coordinates and hit tests.
#include <algorithm>
#include <unordered_map>

#include "DisplayBackend.h"
#include "GdiInternal.h"
#include "WinUserInternal.h"
#include "WinUserUI.h"
#include "WinUserUIInternal.h"

using namespace vyx_user;

namespace vyx_user {

// Made on first call. The functions here reach this state with VyxWaitLock held, and the Locked
// suffix marks functions that expect the caller to hold that lock already.
TUIState& UI() {
  static auto* s = new TUIState;  // never freed, like the window table
  return *s;
}

// Climbs the Parent links to the window whose Parent is zero. Returns null for a null window or
// when an ancestor's handle no longer resolves.
TVyxWindow* RootLocked(TVyxWindow* W) {
  while (W && W->Parent) W = FindLocked(W->Parent);
  return W;
}

// Leaves out the root's own Bounds, because those are screen coordinates while the surface starts
// at the root's top left. A child at (10,20) in a panel at (5,5) of a root at (100,100) gives
// (15,25).
TPoint OffsetInRootLocked(const TVyxWindow* W) {
  TPoint p{0, 0};
  for (const TVyxWindow* w = W; w && w->Parent; w = FindLocked(w->Parent)) {
    p.X += w->Bounds.Left;
    p.Y += w->Bounds.Top;
  }
  return p;
}

// Same climb, but the root's Bounds count too, so the example above gives (115,125).
TPoint ScreenOriginOfLocked(const TVyxWindow* W) {
  TPoint p{0, 0};
  for (const TVyxWindow* w = W; w; w = FindLocked(w->Parent)) {
    p.X += w->Bounds.Left;
    p.Y += w->Bounds.Top;
  }
  return p;
}

// A window shows only if it and each of its ancestors have WS_VISIBLE; one hidden parent hides the
// whole branch. Null counts as not showing.
bool ShowingLocked(const TVyxWindow* W) {
  for (const TVyxWindow* w = W; w; w = FindLocked(w->Parent))
    if (!(w->Style & WS_VISIBLE)) return false;
  return W != nullptr;
}

// Drops the paint, surface and scroll entries whose window no longer exists.
void PruneLocked() {
  auto& ui = UI();
  for (auto it = ui.Paint.begin(); it != ui.Paint.end();)
    it = FindLocked(it->first) ? std::next(it) : ui.Paint.erase(it);
  for (auto it = ui.Surfaces.begin(); it != ui.Surfaces.end();) {
    if (FindLocked(it->first)) {
      ++it;
    } else {
      // The map holds the surface's handle, so the bitmap must be deleted before the entry that
      // names it goes.
      DeleteObject(it->second);
      it = ui.Surfaces.erase(it);
    }
  }
  for (auto it = ui.Scroll.begin(); it != ui.Scroll.end();)
    it = FindLocked(it->first) ? std::next(it) : ui.Scroll.erase(it);
}

}  // namespace vyx_user

namespace {

// The client area is the full window size: there is no separate frame, which is why GetWindowDC
// can hand out the same DC as GetDC.
TRect ClientOf(const TVyxWindow* W) { return TRect(0, 0, W->Bounds.Width(), W->Bounds.Height()); }

// Creates an empty entry when there is none. Queries that should not add entries use find instead.
TPaintState& PaintOf(HWND Wnd) { return UI().Paint[Wnd]; }

// The surface of a top-level window, made or resized to the window's size. A new size keeps what
// fits of the old pixels and invalidates the whole window.
HBITMAP SurfaceLocked(TVyxWindow* Root) {
  auto& ui = UI();
  // At least 1 by 1, so a window of zero width or height still has a bitmap to draw on.
  int w = std::max(1, Root->Bounds.Width()), h = std::max(1, Root->Bounds.Height());
  HBITMAP& s = ui.Surfaces[Root->Handle];
  auto old = s ? VyxLookup<HBITMAP__>(s) : nullptr;
  if (old && old->Width == w && old->Height == h) return s;
  // Pruning walks all the maps, so it waits until more than 64 surfaces have been added since the
  // last one. With 10 left last time it runs at 75. The root being handled is alive, so its entry,
  // and the reference s, survive.
  if (ui.Surfaces.size() > 64 + ui.LastPruneSize) {
    PruneLocked();
    ui.LastPruneSize = ui.Surfaces.size();
  }
  auto bmp = VyxNewBitmap(w, h, 32, true, true);
  if (old) {
    // Only the overlap is copied: going from 200x100 to 150x300 keeps 150x100 pixels.
    int cw = std::min(w, old->Width), ch = std::min(h, old->Height);
    std::vector<uint32_t> row(size_t(std::max(1, cw)));
    for (int y = 0; y < ch; ++y) {
      old->ReadRow(y, 0, cw, row.data());
      bmp->WriteRow(y, 0, cw, row.data());
    }
    DeleteObject(s);
  }
  s = VyxHandle(bmp);
  TPaintState& ps = PaintOf(Root->Handle);
  // Replaces the old update region instead of adding to it, since the whole window covers it. This
  // is written directly, without InvalidateLocked, so the children's regions stay as they are;
  // MayPaintLocked then tells the queue to look.
  ps.Update = TVyxRegion(ClientOf(Root));
  ps.Erase = true;
  MayPaintLocked(Root->Handle);
  return ui.Surfaces[Root->Handle];
}

// The window region is stored relative to the window's top left, so it is shifted to Rect first.
// The result never reaches beyond Rect, and is Rect itself when no region was set.
TVyxRegion WindowRegionAt(HWND Wnd, const TRect& Rect) {
  auto& p = UI().Paint;
  auto it = p.find(Wnd);
  TVyxRegion r(Rect);
  if (it != p.end() && it->second.HasWndRgn) {
    TVyxRegion w = it->second.WndRgn;
    w.Offset(Rect.Left, Rect.Top);
    r = TVyxRegion::Combine(r, w, RGN_AND);
  }
  return r;
}

// What of the root surface the window may paint (surface coordinates).
TVyxRegion VisibleLocked(TVyxWindow* W, bool ClipChildren) {
  if (!ShowingLocked(W)) return TVyxRegion();
  TPoint o = OffsetInRootLocked(W);
  TVyxRegion vis = WindowRegionAt(W->Handle, Bounds(o.X, o.Y, W->Bounds.Width(), W->Bounds.Height()));
  // At each level up, the region is cut to the parent's shape and loses what higher siblings
  // cover. Top-level windows are not subtracted from each other, because each one has its own
  // surface.
  for (TVyxWindow* w = W; w && w->Parent; w = FindLocked(w->Parent)) {
    TVyxWindow* parent = FindLocked(w->Parent);
    if (!parent) break;
    TPoint po = OffsetInRootLocked(parent);
    vis = TVyxRegion::Combine(
        vis, WindowRegionAt(parent->Handle, Bounds(po.X, po.Y, parent->Bounds.Width(), parent->Bounds.Height())),
        RGN_AND);
    if (w->Style & WS_CLIPSIBLINGS) {
      for (HWND sib : parent->Children) {
        // Children run from the top of the z-order down, so the siblings before this window are
        // the ones that cover it.
        if (sib == w->Handle) break;  // the rest lie below
        TVyxWindow* s = FindLocked(sib);
        if (!s || !(s->Style & WS_VISIBLE)) continue;
        TRect sr = s->Bounds;
        OffsetRect(sr, po.X, po.Y);
        // The sibling's own region is subtracted, not its rectangle, so a window stays paintable
        // through the cut-out parts of a shaped sibling.
        vis = TVyxRegion::Combine(vis, WindowRegionAt(sib, sr), RGN_DIFF);
      }
    }
  }
  if (ClipChildren && (W->Style & WS_CLIPCHILDREN)) {
    for (HWND c : W->Children) {
      TVyxWindow* cw = FindLocked(c);
      if (!cw || !(cw->Style & WS_VISIBLE)) continue;
      TRect cr = cw->Bounds;
      OffsetRect(cr, o.X, o.Y);
      vis = TVyxRegion::Combine(vis, WindowRegionAt(c, cr), RGN_DIFF);
    }
  }
  return vis;
}

// Rgn is in W's client coordinates. It is clipped to the client area, and nothing happens if that
// leaves it empty.
void InvalidateLocked(TVyxWindow* W, const TVyxRegion& Rgn, bool Erase) {
  TVyxRegion r = TVyxRegion::Combine(Rgn, TVyxRegion(ClientOf(W)), RGN_AND);
  if (r.Empty()) return;
  TPaintState& ps = PaintOf(W->Handle);
  ps.Update = TVyxRegion::Combine(ps.Update, r, RGN_OR);
  // Once erasing has been asked for, a later call without Erase does not cancel it.
  ps.Erase = ps.Erase || Erase;
  if (TThreadQueue* q = QueueOfLocked(W->ThreadId)) {  // WM_PAINT is due from the window's queue
    q->Changed.fetch_or(QS_PAINT, std::memory_order_release);
    q->MayPaint.store(true, std::memory_order_release);
    // Only another thread can be asleep in its wait; the calling thread is plainly running.
    if (W->ThreadId != GetCurrentThreadId()) VyxWakeThreadLocked(W->ThreadId);
  }
  // With WS_CLIPCHILDREN the window's DC leaves out its children, so repainting it does not damage
  // them and they need no repaint.
  if (W->Style & WS_CLIPCHILDREN) return;
  for (HWND c : W->Children) {
    TVyxWindow* cw = FindLocked(c);
    if (!cw || !(cw->Style & WS_VISIBLE)) continue;
    TVyxRegion cr = r;
    // Moves the region into the child's coordinates; the recursive call clips it. For a 20x20
    // child at (10,10), an invalid (0,0,20,20) becomes (-10,-10,10,10) and then (0,0,10,10).
    cr.Offset(-cw->Bounds.Left, -cw->Bounds.Top);
    InvalidateLocked(cw, cr, Erase);
  }
}

// Extra is an additional clip in window coordinates, such as the update region, or null for none.
HDC MakeDCLocked(HWND Wnd, const TVyxRegion* Extra, bool ClipChildren) {
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  TVyxWindow* root = RootLocked(w);
  // Comes first because the DC is built on this bitmap, and a size change replaces it.
  HBITMAP surface = SurfaceLocked(root);
  TVyxRegion vis = VisibleLocked(w, ClipChildren);
  TPoint o = OffsetInRootLocked(w);
  if (Extra) {
    TVyxRegion e = *Extra;
    e.Offset(o.X, o.Y);
    vis = TVyxRegion::Combine(vis, e, RGN_AND);
  }
  HDC dc = VyxCreateSurfaceDC(surface, o, &vis);
  // ReleaseDC accepts only DCs recorded here, and WindowFromDC answers from the same map.
  UI().DCs[dc] = Wnd;
  return dc;
}

HDC ScreenDCLocked() {
  auto& ui = UI();
  TRect screen = VyxVirtualScreenLocked();
  auto old = ui.Desktop ? VyxLookup<HBITMAP__>(ui.Desktop) : nullptr;
  // The desktop bitmap follows the size of the virtual screen. A new size starts with a new
  // bitmap, without copying the old pixels.
  if (!old || old->Width != screen.Width() || old->Height != screen.Height()) {
    if (ui.Desktop) DeleteObject(ui.Desktop);
    ui.Desktop = VyxHandle(VyxNewBitmap(screen.Width(), screen.Height(), 32, true, true));
  }
  // The origin shift lets callers use screen coordinates even if the screen starts below zero:
  // with Left at -1920, x = -1920 lands on pixel 0.
  HDC dc = VyxCreateSurfaceDC(ui.Desktop, TPoint{-screen.Left, -screen.Top}, nullptr);
  ui.DCs[dc] = 0;
  return dc;
}

void PaintOne(HWND Wnd) {
  // Sent without the lock, because the handler calls BeginPaint, which takes the same
  // non-recursive mutex.
  SendMessage(Wnd, WM_PAINT, 0, 0);
  // A procedure that never called BeginPaint would be asked again for ever.
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // Looked up only now, since the handler may have destroyed the window or changed the map.
  auto it = UI().Paint.find(Wnd);
  if (it != UI().Paint.end()) {
    it->second.Update.Clear();
    it->second.Erase = false;
  }
}

bool NeedsPaint(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w || !ShowingLocked(w)) return false;
  TVyxWindow* root = RootLocked(w);
  // Must come before the update region is read, or a root that has just been resized would seem to
  // need no paint.
  SurfaceLocked(root);  // a resized root invalidates itself here
  auto it = UI().Paint.find(Wnd);
  return it != UI().Paint.end() && !it->second.Update.Empty();
}

void UpdateTree(HWND Wnd, int Depth) {
  // Bounds the recursion on very deep window trees.
  if (Depth > 64) return;
  if (NeedsPaint(Wnd)) PaintOne(Wnd);
  std::vector<HWND> children;
  {
    // The list is copied because paint handlers run without the lock and may add or remove
    // children meanwhile.
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (TVyxWindow* w = FindLocked(Wnd)) children = w->Children;
  }
  // Back to front: the lowest sibling paints first and the topmost last, each after its parent.
  for (auto it = children.rbegin(); it != children.rend(); ++it) UpdateTree(*it, Depth + 1);
}

// P is in W's client coordinates. Children are tried from the top of the z-order, so the first
// that passes the filters and contains the point wins.
TVyxWindow* ChildAtLocked(TVyxWindow* W, TPoint P, UINT Flags) {
  for (HWND c : W->Children) {
    TVyxWindow* cw = FindLocked(c);
    if (!cw) continue;
    if ((Flags & CWP_SKIPINVISIBLE) && !(cw->Style & WS_VISIBLE)) continue;
    if ((Flags & CWP_SKIPDISABLED) && (cw->Style & WS_DISABLED)) continue;
    if ((Flags & CWP_SKIPTRANSPARENT) && (cw->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (!PtInRect(cw->Bounds, P)) continue;
    TPaintState* ps = nullptr;
    auto it = UI().Paint.find(c);
    if (it != UI().Paint.end()) ps = &it->second;
    // A point in a cut-out part of a shaped child falls through to the sibling below it.
    if (ps && ps->HasWndRgn && !ps->WndRgn.Contains(P.X - cw->Bounds.Left, P.Y - cw->Bounds.Top)) continue;
    return cw;
  }
  return nullptr;
}

bool InWindowRegionLocked(HWND Wnd, int X, int Y) {
  auto it = UI().Paint.find(Wnd);
  return it == UI().Paint.end() || !it->second.HasWndRgn || it->second.WndRgn.Contains(X, Y);
}

}  // namespace

// ---- DCs ----

HDC GetDC(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  return Wnd ? MakeDCLocked(Wnd, nullptr, true) : ScreenDCLocked();
}

HDC GetWindowDC(HWND Wnd) { return GetDC(Wnd); }

HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (!Wnd) return ScreenDCLocked();
  // A Clip handle that does not resolve is treated as no clip.
  auto r = Clip ? VyxLookup<HRGN__>(Clip) : nullptr;
  return MakeDCLocked(Wnd, r ? &r->Rgn : nullptr, true);
}

int ReleaseDC(HWND, HDC DC) {
  // Asked before the entry is erased, as the window could not be found afterwards, and outside the
  // lock, because WindowFromDC takes it itself.
  const HWND painted = WindowFromDC(DC);
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    // An unknown DC, or one already released, stops here and is not deleted.
    if (!UI().DCs.erase(DC)) return 0;
  }
  // The display is told while the DC still exists.
  VyxDisplaySurfaceChanged(painted, DC);
  DeleteDC(DC);
  return 1;
}

HWND WindowFromDC(HDC DC) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto it = UI().DCs.find(DC);
  // Zero stands both for an unknown DC and for a screen DC, which is recorded with window 0.
  return it == UI().DCs.end() ? 0 : it->second;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
  CaretBeginPaint(Wnd);
  HDC dc;
  bool erase;
  TRect box;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    TPaintState& ps = PaintOf(Wnd);
    // The region is copied and then cleared before any painting, so what is invalidated during the
    // erase message counts as new work.
    TVyxRegion update = ps.Update;
    erase = ps.Erase;
    ps.Update.Clear();
    ps.Erase = false;
    box = update.Box();
    dc = MakeDCLocked(Wnd, &update, true);
  }
  BOOL unerased = erase ? TRUE : FALSE;
  // Sent outside the lock, since the handler may call back into this API. A nonzero answer means
  // the background is done; otherwise fErase tells the painter to do it.
  if (erase && SendMessage(Wnd, WM_ERASEBKGND, WPARAM(dc), 0)) unerased = FALSE;
  if (Paint) {
    *Paint = PAINTSTRUCT{};
    Paint->hdc = dc;
    Paint->fErase = unerased;
    // Only the bounding box of the update region; the DC itself is clipped to the exact region.
    Paint->rcPaint = box;
  }
  return dc;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) {
  if (!Paint) return FALSE;
  ReleaseDC(Wnd, Paint->hdc);
  CaretEndPaint(Wnd);
  return TRUE;
}

// ---- Update regions ----

BOOL InvalidateRect(HWND Wnd, const RECT* Rect, BOOL Erase) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A null Rect means the whole client area.
  InvalidateLocked(w, TVyxRegion(Rect ? *Rect : ClientOf(w)), Erase);
  return TRUE;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  if (!Rgn) return InvalidateRect(Wnd, nullptr, Erase);
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return FALSE;
  InvalidateLocked(w, r->Rgn, Erase);
  return TRUE;
}

BOOL ValidateRect(HWND Wnd, const RECT* Rect) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return FALSE;
  TPaintState& ps = PaintOf(Wnd);
  if (!Rect) {
    ps.Update.Clear();
    ps.Erase = false;
  } else {
    // Validating a part leaves the erase flag set, since other parts may still need it; only a
    // null Rect clears it.
    ps.Update = TVyxRegion::Combine(ps.Update, TVyxRegion(*Rect), RGN_DIFF);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn) {
  if (!Rgn) return ValidateRect(Wnd, nullptr);
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return FALSE;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (!FindLocked(Wnd)) return FALSE;
  TPaintState& ps = PaintOf(Wnd);
  ps.Update = TVyxRegion::Combine(ps.Update, r->Rgn, RGN_DIFF);
  return TRUE;
}

BOOL GetUpdateRect(HWND Wnd, RECT* Rect, BOOL) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (!FindLocked(Wnd)) return FALSE;
  auto it = UI().Paint.find(Wnd);
  TRect box = it == UI().Paint.end() ? TRect() : it->second.Update.Box();
  if (Rect) *Rect = box;
  return IsRectEmpty(box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return ERROR;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  if (!FindLocked(Wnd)) return ERROR;
  auto it = UI().Paint.find(Wnd);
  // Overwrites the caller's existing region with a copy and leaves the window's update region
  // pending.
  r->Rgn = it == UI().Paint.end() ? TVyxRegion() : it->second.Update;
  return r->Rgn.Type();
}

BOOL UpdateWindow(HWND Wnd) {
  if (!IsWindow(Wnd)) return FALSE;
  // Paints the window and its descendants before returning, without waiting for the message queue.
  UpdateTree(Wnd, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND Wnd, const RECT* Update, HRGN Rgn, UINT Flags) {
  if (!Wnd) return FALSE;
  if (Flags & RDW_INVALIDATE) {
    if (Rgn)
      InvalidateRgn(Wnd, Rgn, (Flags & RDW_ERASE) != 0);
    else
      InvalidateRect(Wnd, Update, (Flags & RDW_ERASE) != 0);
    if (Flags & RDW_ALLCHILDREN) {
      std::vector<HWND> children;
      {
        std::lock_guard<std::mutex> g(VyxWaitLock());
        if (TVyxWindow* w = FindLocked(Wnd)) children = w->Children;
      }
      // Children are invalidated in full, but without RDW_UPDATENOW: the single UpdateWindow at
      // the end paints the whole tree once.
      for (HWND c : children) RedrawWindow(c, nullptr, 0, Flags & ~RDW_UPDATENOW);
    }
  }
  if (Flags & RDW_VALIDATE) ValidateRect(Wnd, Update);
  if (Flags & RDW_UPDATENOW) UpdateWindow(Wnd);
  return TRUE;
}

namespace {

// Whether the window waits for WM_PAINT: it is shown and has an update region, or it is a root whose
// surface no longer fits (a resized root has not been invalidated until its surface is looked at).
bool PendingLocked(HWND H, const TVyxWindow* W) {
  if (!ShowingLocked(W)) return false;
  auto it = UI().Paint.find(H);
  if (it != UI().Paint.end() && !it->second.Update.Empty()) return true;
  // Only roots have surfaces. The size is compared here without calling SurfaceLocked, so asking
  // changes nothing.
  if (W->Parent) return false;
  auto s = UI().Surfaces.find(H);
  auto bmp = s == UI().Surfaces.end() ? nullptr : VyxLookup<HBITMAP__>(s->second);
  return !bmp || bmp->Width != std::max(1, W->Bounds.Width()) || bmp->Height != std::max(1, W->Bounds.Height());
}

// The window's place in a walk of the window tree that visits parents before children and
// siblings in z-order: its index among its siblings, from the root down.
std::vector<size_t> TreePathLocked(const TVyxWindow* W) {
  // Paths compare element by element, and a prefix sorts first: {0} is before {0,1}, which is
  // before {0,1,0}, which is before {1}.
  std::vector<size_t> path;
  for (const TVyxWindow* w = W; w;) {
    const TVyxWindow* parent = FindLocked(w->Parent);
    const auto& siblings = parent ? parent->Children : Manager().TopLevel;
    path.push_back(size_t(std::find(siblings.begin(), siblings.end(), w->Handle) - siblings.begin()));
    w = parent;
  }
  // The climb collects indexes from the window upwards, while comparing needs the root's index
  // first.
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

namespace vyx_user {

// Only a hint that a search is worthwhile; PaintStatusLocked skips the walk over the thread's
// windows while it is unset.
void MayPaintLocked(HWND Wnd) {
  if (TVyxWindow* w = FindLocked(Wnd))
    if (TThreadQueue* q = QueueOfLocked(w->ThreadId)) q->MayPaint.store(true, std::memory_order_release);
}

// Picks the pending window with the smallest tree path, so a parent is painted before its
// children. A nonzero Filter accepts only that exact window, not its children.
HWND PaintDueLocked(const TThreadQueue& Q, HWND Filter) {
  HWND best = 0;
  std::vector<size_t> bestPath;
  for (auto& [h, w] : Q.Own) {
    if (!PendingLocked(h, w)) continue;
    if (Filter && h != Filter) continue;
    std::vector<size_t> path = TreePathLocked(w);
    if (!best || path < bestPath) {
      best = h;
      bestPath = std::move(path);
    }
  }
  return best;
}

DWORD PaintStatusLocked(const TThreadQueue& Q) {
  if (!Q.MayPaint.load(std::memory_order_acquire)) return 0;
  return PaintDueLocked(Q, 0) ? QS_PAINT : 0;
}

void PaintDispatched(HWND Wnd) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return;
  // Must precede the clearing below, because making a surface marks the whole root invalid again.
  if (!w->Parent) SurfaceLocked(w);  // the root's surface now fits: it is not due again for its size
  auto it = UI().Paint.find(Wnd);
  if (it != UI().Paint.end()) {
    it->second.Update.Clear();
    it->second.Erase = false;
  }
}

void VyxEraseNow(HWND Wnd) {
  HDC dc;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    auto it = UI().Paint.find(Wnd);
    if (!w || !ShowingLocked(w) || it == UI().Paint.end() || !it->second.Erase || it->second.Update.Empty()) return;
    // A copy, because making the surface may replace the stored region while the DC is being
    // clipped to it.
    TVyxRegion update = it->second.Update;
    dc = MakeDCLocked(Wnd, &update, true);  // may make the root's surface, which asks for erasing
    // Only the erase flag goes; the update region stays, so WM_PAINT still follows.
    UI().Paint[Wnd].Erase = false;
  }
  SendMessage(Wnd, WM_ERASEBKGND, WPARAM(dc), 0);
  ReleaseDC(Wnd, dc);
}

}  // namespace vyx_user

// Paints the calling thread's pending windows in one pass and tells whether any were painted. The
// list is gathered under the lock and painted without it.
bool VyxPaintPending() {
  std::vector<std::pair<std::vector<size_t>, HWND>> todo;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TThreadQueue* q = MyQueueIfAny();
    if (!q) return false;
    for (auto& [h, w] : q->Own)
      if (PendingLocked(h, w)) todo.emplace_back(TreePathLocked(w), h);
  }
  std::sort(todo.begin(), todo.end());
  bool any = false;
  for (auto& [path, h] : todo) {
    // Checked again, because an earlier paint in this loop may have destroyed, hidden or validated
    // this window.
    if (!NeedsPaint(h)) continue;
    PaintOne(h);
    any = true;
  }
  return any;
}

TBitmap* VyxWindowSnapshot(HWND Wnd) {
  if (!IsWindow(Wnd)) return nullptr;
  // Brings the calling thread's windows up to date first, before the lock is taken, as painting
  // needs it free.
  VyxPaintPending();
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return nullptr;
  auto surface = VyxLookup<HBITMAP__>(SurfaceLocked(RootLocked(w)));
  TPoint o = OffsetInRootLocked(w);
  auto* b = new TBitmap;
  b->SetPixelFormat(pf32bit);
  b->SetSize(w->Bounds.Width(), w->Bounds.Height());
  HBITMAP__* img = b->Image();
  std::vector<uint32_t> row(size_t(std::max(1, w->Bounds.Width())), 0);
  for (int y = 0; y < w->Bounds.Height(); ++y) {
    int sy = o.Y + y;
    std::fill(row.begin(), row.end(), 0);
    if (sy >= 0 && sy < surface->Height) {
      // Parts outside the root's surface stay zero. With o.X at -10 and a width of 50, pixels 0 to
      // 39 are read into the row from index 10 on.
      int x0 = std::max(0, o.X), x1 = std::min(surface->Width, o.X + w->Bounds.Width());
      if (x1 > x0) surface->ReadRow(sy, x0, x1 - x0, row.data() + (x0 - o.X));
    }
    img->WriteRow(y, 0, w->Bounds.Width(), row.data());
  }
  return b;
}

// ---- Scrolling ----

BOOL ScrollWindow(HWND Wnd, int DX, int DY, const RECT* Rect, const RECT* ClipRect) {
  TRect client;
  if (!GetClientRect(Wnd, &client)) return FALSE;
  TRect area = Rect ? *Rect : client;
  IntersectRect(area, area, client);
  if (ClipRect) IntersectRect(area, area, *ClipRect);
  if (!IsRectEmpty(area) && (DX || DY)) {
    HDC dc;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      // Children are not clipped out, so their pixels move along with the window's.
      dc = MakeDCLocked(Wnd, nullptr, false);
    }
    // Through a copy: the source and the destination overlap.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP tmp = CreateCompatibleBitmap(dc, area.Width(), area.Height());
    HGDIOBJ old = SelectObject(mem, tmp);
    BitBlt(mem, 0, 0, area.Width(), area.Height(), dc, area.Left, area.Top, SRCCOPY);
    HRGN clip = CreateRectRgn(area.Left, area.Top, area.Right, area.Bottom);
    // Keeps the shifted copy from writing outside the scrolled area.
    SelectClipRgn(dc, clip);
    BitBlt(dc, area.Left + DX, area.Top + DY, area.Width(), area.Height(), mem, 0, 0, SRCCOPY);
    DeleteObject(clip);
    SelectObject(mem, old);
    DeleteObject(tmp);
    DeleteDC(mem);
    ReleaseDC(Wnd, dc);
    std::lock_guard<std::mutex> g(VyxWaitLock());
    if (TVyxWindow* w = FindLocked(Wnd)) {
      TRect moved = area;
      OffsetRect(moved, DX, DY);
      // What the moved pixels leave behind: scrolling a 100x100 area by DY = -10 exposes the strip
      // from y = 90 to 100.
      TVyxRegion exposed = TVyxRegion::Combine(TVyxRegion(area), TVyxRegion(moved), RGN_DIFF);
      // What was invalid moves with the pixels.
      TPaintState& ps = PaintOf(Wnd);
      // Only the invalid part inside the area shifts, and the rest stays put. With DY = -10, an
      // invalid band at y 50 to 60 becomes 40 to 50.
      TVyxRegion inside = TVyxRegion::Combine(ps.Update, TVyxRegion(area), RGN_AND);
      inside.Offset(DX, DY);
      ps.Update = TVyxRegion::Combine(TVyxRegion::Combine(ps.Update, TVyxRegion(area), RGN_DIFF), inside, RGN_OR);
      InvalidateLocked(w, exposed, true);
    }
  }
  // Child windows move only when the whole client area was scrolled. Their list is copied, since
  // SetWindowPos is called without the lock.
  if (!Rect) {
    std::vector<HWND> children;
    {
      std::lock_guard<std::mutex> g(VyxWaitLock());
      if (TVyxWindow* w = FindLocked(Wnd)) children = w->Children;
    }
    for (HWND c : children) {
      TRect r;
      GetWindowRect(c, &r);
      TPoint p = r.TopLeft();
      ScreenToClient(Wnd, &p);
      SetWindowPos(c, 0, p.X + DX, p.Y + DY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

// ---- Window regions ----

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  auto r = Rgn ? VyxLookup<HRGN__>(Rgn) : nullptr;
  // A bad handle changes nothing, and the region is not taken over.
  if (Rgn && !r) return 0;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    TPaintState& ps = PaintOf(Wnd);
    ps.HasWndRgn = r != nullptr;
    // The contents are stored by value, so the handle can be deleted below. A null Rgn takes the
    // shape away again.
    ps.WndRgn = r ? r->Rgn : TVyxRegion();
    if (Redraw) {
      // The parent is repainted too, because the new shape may uncover parts of it.
      if (TVyxWindow* parent = FindLocked(w->Parent)) {
        TVyxRegion pr(w->Bounds);
        InvalidateLocked(parent, pr, true);
      }
      InvalidateLocked(w, TVyxRegion(ClientOf(w)), true);
    }
  }
  if (Rgn) DeleteObject(Rgn);  // the window owns it from here on
  return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn) {
  auto r = VyxLookup<HRGN__>(Rgn);
  if (!r) return ERROR;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  auto it = UI().Paint.find(Wnd);
  if (!FindLocked(Wnd) || it == UI().Paint.end() || !it->second.HasWndRgn) return ERROR;
  r->Rgn = it->second.WndRgn;
  return r->Rgn.Type();
}

// ---- Coordinates ----

BOOL ClientToScreen(HWND Wnd, POINT* Point) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w || !Point) return FALSE;
  TPoint o = ScreenOriginOfLocked(w);
  Point->X += o.X;
  Point->Y += o.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND Wnd, POINT* Point) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w || !Point) return FALSE;
  TPoint o = ScreenOriginOfLocked(w);
  Point->X -= o.X;
  Point->Y -= o.Y;
  return TRUE;
}

int MapWindowPoints(HWND From, HWND To, POINT* Points, UINT Count) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  // A zero handle stands for the screen, with origin (0,0).
  TPoint a{0, 0}, b{0, 0};
  if (From) {
    TVyxWindow* w = FindLocked(From);
    if (!w) return 0;
    a = ScreenOriginOfLocked(w);
  }
  if (To) {
    TVyxWindow* w = FindLocked(To);
    if (!w) return 0;
    b = ScreenOriginOfLocked(w);
  }
  // With From at (100,50) and To at (30,20) the shift is (70,30), so (5,5) becomes (75,35). The
  // result packs dx in the low word and dy in the high word.
  int dx = a.X - b.X, dy = a.Y - b.Y;
  for (UINT i = 0; i < Count; ++i) {
    Points[i].X += dx;
    Points[i].Y += dy;
  }
  return int(MAKELONG(Word(dx), Word(dy)));
}

HWND WindowFromPoint(POINT Point) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  for (HWND top : Manager().TopLevel) {
    TVyxWindow* w = FindLocked(top);
    if (!w || !(w->Style & WS_VISIBLE) || !PtInRect(w->Bounds, Point)) continue;
    // Outside the shape of a top-level window, the search goes on to the windows below it.
    if (!InWindowRegionLocked(top, Point.X - w->Bounds.Left, Point.Y - w->Bounds.Top)) continue;
    TPoint p{Point.X - w->Bounds.Left, Point.Y - w->Bounds.Top};
    for (;;) {
      TVyxWindow* c = ChildAtLocked(w, p, CWP_SKIPINVISIBLE);
      // A disabled child ends the descent and its parent is the answer; siblings beneath that
      // child are not tried.
      if (!c || (c->Style & WS_DISABLED)) break;
      p.X -= c->Bounds.Left;
      p.Y -= c->Bounds.Top;
      w = c;
    }
    return w->Handle;
  }
  return 0;
}

// Looks one level down only. Returns zero when the point is outside the parent, and the parent
// itself when no child matches.
HWND ChildWindowFromPointEx(HWND Parent, POINT Point, UINT Flags) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Parent);
  if (!w || !PtInRect(ClientOf(w), Point)) return 0;
  TVyxWindow* c = ChildAtLocked(w, Point, Flags);
  return c ? c->Handle : Parent;
}

HWND ChildWindowFromPoint(HWND Parent, POINT Point) { return ChildWindowFromPointEx(Parent, Point, CWP_ALL); }

HWND GetAncestor(HWND Wnd, UINT Flags) {
  std::lock_guard<std::mutex> g(VyxWaitLock());
  TVyxWindow* w = FindLocked(Wnd);
  if (!w) return 0;
  switch (Flags) {
    case GA_PARENT: return w->Parent;
    case GA_ROOT: return RootLocked(w)->Handle;
    case GA_ROOTOWNER: {
      TVyxWindow* r = RootLocked(w);
      // Goes from owner to owner's root; the limit of 64 steps ends the loop even if owners form a
      // cycle.
      for (int i = 0; i < 64 && r && r->Owner; ++i) {
        TVyxWindow* o = FindLocked(r->Owner);
        if (!o) break;
        r = RootLocked(o);
      }
      return r->Handle;
    }
  }
  return 0;
}

// Zero is the desktop throughout: GetDC(0) gives the screen DC and MapWindowPoints reads 0 as
// screen coordinates.
HWND GetDesktopWindow() { return 0; }

BOOL BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL IsIconic(HWND Wnd) {
  return (GetWindowLong(Wnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND Wnd) {
  return (GetWindowLong(Wnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE;
}
