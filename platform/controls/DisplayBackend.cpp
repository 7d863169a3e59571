// The display seam: choosing the backend, and turning the window table's changes into its calls.
#include "DisplayBackend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "GdiInternal.h"
#include "WinUserInternal.h"
#include "WinUserUIInternal.h"

using namespace vyx_user;

namespace {

class THeadlessDisplay : public TVyxDisplayBackend {
 public:
  String Name() const override { return "headless"; }
};

// What the backend was last told about a top-level window.
struct TKnown {
  bool Visible = false;
  TRect Bounds;
};

struct TSeam {
  std::mutex Lock;  // taken before VyxWaitLock, never inside it
  std::shared_ptr<TVyxDisplayBackend> Backend;
  std::unordered_map<HWND, TKnown> Known;
};

TSeam& Seam() {
  static auto* s = new TSeam;  // never freed: windows may be destroyed during static destruction
  return *s;
}

THeadlessDisplay& Headless() {
  static auto* h = new THeadlessDisplay;
  return *h;
}

// False while the headless display is in use, so the hooks cost one load on the hot paths.
std::atomic<bool> gMirrored{false};
std::once_flag gInitOnce;

void InstallLocked(std::shared_ptr<TVyxDisplayBackend> Backend) {
  Seam().Backend = std::move(Backend);
  Seam().Known.clear();
  gMirrored.store(Seam().Backend != nullptr, std::memory_order_release);
}

void InitFromEnvironment() {
  std::call_once(gInitOnce, [] {
    const char* v = std::getenv("VYX_DISPLAY");
    if (!v || String(v) != "x11") return;
    String error;
    std::unique_ptr<TVyxDisplayBackend> b = VyxCreateX11Display("", error);
    if (!b) {
      std::fprintf(stderr, "VYX_DISPLAY=x11: %s; windows stay headless\n", error.c_str());
      return;
    }
    std::lock_guard<std::mutex> g(Seam().Lock);
    if (!Seam().Backend) InstallLocked(std::shared_ptr<TVyxDisplayBackend>(std::move(b)));
  });
}

std::shared_ptr<TVyxDisplayBackend> CurrentBackend() {
  std::lock_guard<std::mutex> g(Seam().Lock);
  return Seam().Backend;
}

// Drops the windows that left the table without DestroyWindow (their thread ended).
std::vector<HWND> PruneKnownLocked() {
  std::vector<HWND> stale;
  auto& known = Seam().Known;
  std::lock_guard<std::mutex> g(VyxWaitLock());
  for (auto it = known.begin(); it != known.end();) {
    if (FindLocked(it->first)) {
      ++it;
    } else {
      stale.push_back(it->first);
      it = known.erase(it);
    }
  }
  return stale;
}

// The whole surface of a showing top-level window, or what Wnd's DC could reach of it, handed to
// the backend.
void PushSurface(TVyxDisplayBackend& B, HWND Wnd, bool WholeRoot, HDC DC = nullptr) {
  std::shared_ptr<HBITMAP__> bmp;
  HWND root;
  TRect rect;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    if (!w) return;
    TVyxWindow* r = RootLocked(w);
    if (!r || !(r->Style & WS_VISIBLE)) return;
    auto it = UI().Surfaces.find(r->Handle);
    if (it == UI().Surfaces.end()) return;
    bmp = VyxLookup<HBITMAP__>(it->second);
    if (!bmp || bmp->BitCount != 32 || !bmp->Bits) return;
    root = r->Handle;
    TRect all(0, 0, bmp->Width, bmp->Height);
    if (WholeRoot) {
      rect = all;
    } else {
      TPoint o = OffsetInRootLocked(w);
      if (!IntersectRect(rect, Bounds(o.X, o.Y, w->Bounds.Width(), w->Bounds.Height()), all)) return;
      HDC__* dc = DC ? VyxDC(DC) : nullptr;
      if (dc && dc->HasVisRgn && !IntersectRect(rect, rect, dc->VisRgn.Box())) return;
    }
  }
  {
    std::lock_guard<std::mutex> g(Seam().Lock);
    auto k = Seam().Known.find(root);
    if (k == Seam().Known.end() || !k->second.Visible) return;
  }
  TVyxSurfacePixels px;
  px.Bits = bmp->Row(0);
  px.Width = bmp->Width;
  px.Height = bmp->Height;
  px.Stride = bmp->TopDown ? bmp->Stride : -bmp->Stride;
  B.SurfaceChanged(root, rect, px);
}

}  // namespace

TVyxDisplayBackend& VyxDisplay() {
  InitFromEnvironment();
  std::lock_guard<std::mutex> g(Seam().Lock);
  return Seam().Backend ? *Seam().Backend : Headless();
}

void VyxSetDisplayBackend(std::unique_ptr<TVyxDisplayBackend> Backend) {
  InitFromEnvironment();  // so that the environment cannot override this choice later
  std::shared_ptr<TVyxDisplayBackend> old;
  {
    std::lock_guard<std::mutex> g(Seam().Lock);
    old = Seam().Backend;
    InstallLocked(std::shared_ptr<TVyxDisplayBackend>(std::move(Backend)));
  }
  old.reset();  // the old backend takes its windows down
  std::vector<HWND> top;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    top = Manager().TopLevel;
  }
  for (auto it = top.rbegin(); it != top.rend(); ++it) VyxDisplayWindowPlaced(*it);  // bottom first
}

bool VyxSelectDisplay(const String& Name, const String& DisplayName, String* Error) {
  if (Name == "headless") {
    VyxSetDisplayBackend(nullptr);
    return true;
  }
  String error;
  std::unique_ptr<TVyxDisplayBackend> b;
  if (Name == "x11")
    b = VyxCreateX11Display(DisplayName, error);
  else
    error = "unknown display backend '" + Name + "'";
  if (!b) {
    if (Error) *Error = error;
    return false;
  }
  VyxSetDisplayBackend(std::move(b));
  return true;
}

// ---- Hooks ----

void VyxDisplayWindowPlaced(HWND Wnd) {
  InitFromEnvironment();
  if (!gMirrored.load(std::memory_order_acquire)) return;
  bool topLevel, visible, ownThread;
  TRect bounds;
  DWORD style;
  HWND owner = 0;
  String text;
  {
    std::lock_guard<std::mutex> g(VyxWaitLock());
    TVyxWindow* w = FindLocked(Wnd);
    if (!w) return;
    topLevel = w->Parent == 0;
    visible = (w->Style & WS_VISIBLE) != 0;
    bounds = w->Bounds;
    style = w->Style;
    if (TVyxWindow* o = RootLocked(FindLocked(w->Owner))) owner = o->Handle;
    text = w->Text;
    ownThread = w->ThreadId == GetCurrentThreadId();
  }
  bool created = false, moved = false, shown = false, hidden = false, gone = false;
  std::shared_ptr<TVyxDisplayBackend> b;
  std::vector<HWND> stale;
  {
    std::lock_guard<std::mutex> g(Seam().Lock);
    b = Seam().Backend;
    if (!b) return;
    auto& known = Seam().Known;
    if (!known.count(Wnd)) stale = PruneKnownLocked();
    auto it = known.find(Wnd);
    if (!topLevel) {  // SetParent made it a child: it is part of another surface now
      gone = it != known.end();
      if (gone) known.erase(it);
    } else if (it == known.end()) {
      created = shown = visible;  // made when first shown: most hidden top-level windows never show
      if (visible) known[Wnd] = TKnown{true, bounds};
    } else {
      moved = it->second.Bounds != bounds;
      shown = visible && !it->second.Visible;
      hidden = !visible && it->second.Visible;
      it->second = TKnown{visible, bounds};
    }
  }
  for (HWND h : stale) b->WindowDestroyed(h);
  if (gone) {
    b->WindowDestroyed(Wnd);
    return;
  }
  if (created) {
    if (ownThread) {  // the control keeps its own caption; on another thread this would block
      char buf[1024];
      int n = GetWindowText(Wnd, buf, int(sizeof buf));
      text.assign(buf, size_t(std::max(n, 0)));
    }
    b->WindowCreated(Wnd, bounds, style, owner);
    b->WindowRetitled(Wnd, text);
  }
  if (moved) b->WindowMoved(Wnd, bounds);
  if (hidden) b->WindowHidden(Wnd);
  if (shown) {
    b->WindowShown(Wnd);
    PushSurface(*b, Wnd, true);
  }
}

void VyxDisplayWindowRetitled(HWND Wnd, const char* Text) {
  if (!gMirrored.load(std::memory_order_acquire)) return;
  std::shared_ptr<TVyxDisplayBackend> b;
  {
    std::lock_guard<std::mutex> g(Seam().Lock);
    if (!Seam().Known.count(Wnd)) return;
    b = Seam().Backend;
  }
  if (b) b->WindowRetitled(Wnd, Text ? Text : "");
}

void VyxDisplayWindowDestroyed(HWND Wnd) {
  if (!gMirrored.load(std::memory_order_acquire)) return;
  std::shared_ptr<TVyxDisplayBackend> b;
  {
    std::lock_guard<std::mutex> g(Seam().Lock);
    if (!Seam().Known.erase(Wnd)) return;
    b = Seam().Backend;
  }
  if (b) b->WindowDestroyed(Wnd);
}

void VyxDisplaySurfaceChanged(HWND Wnd, HDC DC) {
  if (!Wnd || !gMirrored.load(std::memory_order_acquire)) return;
  if (std::shared_ptr<TVyxDisplayBackend> b = CurrentBackend()) PushSurface(*b, Wnd, false, DC);
}
