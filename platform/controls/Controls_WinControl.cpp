// TWinControl and TCustomControl: windows, children, alignment, focus, keys and painting.
#include <algorithm>

#include "Controls.h"
#include "ControlsInternal.h"

using namespace vyx_controls;

// Gives a control its own window and runs what follows from that: child lists, alignment, focus,
// keys and painting. A window message enters at VyxControlWndProc, goes through MainWndProc to
// Dispatch, and from there to a handler or to DefaultHandler. Windows are made late: UpdateShowing
// creates them down the tree as controls become visible, and GetHandle forces one on demand.
// FHandle, FShowing and the child lists are the state these paths share, so a handle may be zero
// at many points. Graphic children have no window and get their mouse and paint messages from
// their parent.
VYX_IMPLEMENT_CLASS(TWinControl)
VYX_IMPLEMENT_CLASS(TCustomControl)

VYX_BEGIN_PUBLISHED(TWinControl)
  VYX_PROP(TabOrder, GetTabOrder, SetTabOrder).Default(-1),
  VYX_PROP(TabStop, GetTabStop, SetTabStop).Default(false),
  VYX_PROP(OnEnter, OnEnter, OnEnter),
  VYX_PROP(OnExit, OnExit, OnExit),
  VYX_PROP(OnKeyDown, OnKeyDown, OnKeyDown),
  VYX_PROP(OnKeyPress, OnKeyPress, OnKeyPress),
  VYX_PROP(OnKeyUp, OnKeyUp, OnKeyUp),
VYX_END_PUBLISHED

namespace {

// The control whose CreateWindowEx call is running on this thread. It is null at other times, and
// per thread so that windows made on two threads do not bind to each other's controls.
thread_local TWinControl* tCreating = nullptr;

// Null both for a window that VyxWindowFromHandle does not know and for one with no control bound,
// which includes a window past WM_NCDESTROY.
TWinControl* ControlOfWindow(HWND Wnd) {
  TVyxWindow* w = VyxWindowFromHandle(Wnd);
  return w ? static_cast<TWinControl*>(w->Control) : nullptr;
}

}  // namespace

// Every control window's procedure: the first message binds the window to the control being made.
LRESULT VyxControlWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TVyxWindow* w = VyxWindowFromHandle(Wnd);
  if (!w) return 0;
  auto* control = static_cast<TWinControl*>(w->Control);
  // Messages arrive before CreateWindowEx returns, so the control cannot be set by the caller in
  // time. FHandle is filled here as well, which lets handlers of these early messages use the
  // window.
  if (!control && tCreating) {
    control = tCreating;
    w->Control = control;
    control->FHandle = Wnd;
  }
  // Reached after WMNCDestroy has unbound the control, or for a window made without one.
  if (!control) return DefWindowProc(Wnd, Msg, WParam, LParam);
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  control->MainWndProc(m);
  return m.Result;
}

TWinControl* FindControl(HWND Handle) { return Handle ? ControlOfWindow(Handle) : nullptr; }

// Gives the graphic child under the screen point if there is one, otherwise the windowed control
// itself, and null when no window up the parent chain belongs to a control.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND h = WindowFromPoint(Pos);
  // A window that is no control (a hint, a utility window) gives its nearest control parent.
  TWinControl* wc = nullptr;
  for (HWND p = h; p && !wc; p = GetAncestor(p, GA_PARENT)) wc = FindControl(p);
  if (!wc) return nullptr;
  TControl* c = wc->ControlAtPos(wc->ScreenToClient(Pos), AllowDisabled);
  return c ? c : wc;
}

// Unlike FindDragTarget this stops at the nearest windowed control and does not look for graphic
// children in it.
TControl* FindVCLWindow(const TPoint& Pos) {
  HWND h = WindowFromPoint(Pos);
  for (; h; h = GetAncestor(h, GA_PARENT))
    if (TWinControl* c = FindControl(h)) return c;
  return nullptr;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush = new TBrush;
  FBrush->SetColor(FColor);
}

// The control is made without an owner, so no owner will delete it. Setting the parent window also
// creates the control's own window if it is visible.
TWinControl* TWinControl::CreateParented(TClass AClass, HWND ParentWindow) {
  auto* c = static_cast<TWinControl*>(AClass->Create(nullptr));
  c->SetParentWindow(ParentWindow);
  return c;
}

// The order matters: focus is given up and the parent left while this object still counts as a
// TWinControl, then the window goes, then the children, and the brush last because erasing the
// background uses it.
TWinControl::~TWinControl() {
  Destroying();
  if (FParent) {
    TWinControl* top = this;
    while (top->FParent) top = top->FParent;
    top->DefocusControl(this, true);
    // Here, while this is still a windowed control: TControl's destructor would take it for a
    // graphic one.
    FParent->RemoveControl(this);
  }
  // RemoveControl has already destroyed the window of a control that had a parent, so this serves
  // top-level controls and those placed in a foreign parent window.
  if (FHandle) DestroyHandle();
  // Children go with their parent, whoever owns them (their owner is told by their destructor).
  while (!FWinControls.empty() || !FControls.empty()) {
    TControl* c = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
    // Removing first shortens the list, which ends the loop, and clears the child's FParent, so
    // the child's destructor does not call back into this half-destroyed parent.
    RemoveControl(c);
    delete c;
  }
  delete FBrush;
}

void TWinControl::DefocusControl(TWinControl*, bool) {}

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

// The parent's window comes first because CreateParams needs its handle. FHandle is tested again
// afterwards, since creating the parent runs message handlers that may already have asked for this
// window.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  if (!FHandle) CreateHandle();
}

// Has no effect on a control that has a parent control. An existing window is destroyed because
// its parent and its child or popup style are fixed at creation; UpdateControlState makes a new
// one if the control is visible.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle) DestroyHandle();
  FParentWindow = Value;
  UpdateControlState();
}

// Builds the window's description from the control's fields, so changes made before the window
// exists need no further work. Descendants adjust the result before CreateWnd uses it.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CLIPCHILDREN;
  if (FParent || FParentWindow) Params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
  else Params.Style |= WS_POPUP;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // GetHandle creates the parent's window, and its ancestors' windows, if they are not there yet.
  if (FParent) Params.WndParent = FParent->GetHandle();
  else Params.WndParent = FParentWindow;
  Params.WindowClass.lpfnWndProc = &VyxControlWndProc;
  Params.WindowClass.style = 0;
  Params.WinClassName = ClassType()->ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  // There are no system control classes to subclass: the controls do their own drawing and input.
  Params.WinClassName = ControlClassName;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  WNDCLASS existing;
  // A window class is registered once per name: the first control of a class registers it, later
  // ones find it here.
  if (!GetClassInfo(0, params.WinClassName.c_str(), &existing)) {
    WNDCLASS cls = params.WindowClass;
    // Set again in case an override of CreateParams changed it: without this procedure no message
    // would bind the window to its control.
    cls.lpfnWndProc = &VyxControlWndProc;
    cls.lpszClassName = params.WinClassName.c_str();
    RegisterClass(&cls);
  }
  FDefWndProc = &DefWindowProc;
  CreateWindowHandle(params);
  if (!FHandle) throw EOSError("Error creating window %s", {params.WinClassName});
}

// FHandle is already set by the first message when CreateWindowEx returns. The assignment
// afterwards also puts it back to zero if creation failed, which CreateWnd turns into an
// exception.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  // Handlers run during creation may create another control's window, so the outer control is
  // remembered and put back on both ways out.
  TWinControl* outer = tCreating;
  tCreating = this;
  try {
    HWND h = CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                            Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, 0, 0, Params.Param);
    FHandle = h;
  } catch (...) {
    tCreating = outer;
    throw;
  }
  tCreating = outer;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  // Keep the children's stacking as their order here (the bottom first).
  for (TWinControl* c : FWinControls)
    if (c->FHandle) SetWindowPos(c->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // UpdateShowing sets FShowing before it calls this, so the window appears right after creation;
  // a window made only because its handle was needed stays hidden.
  if (FShowing) SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

// DestroyWindow sends WM_NCDESTROY before it returns, and WMNCDestroy clears FHandle, hence the
// copy in h.
void TWinControl::DestroyWindowHandle() {
  FControlState += csDestroyingHandle;
  HWND h = FHandle;
  if (h) DestroyWindow(h);
  FHandle = 0;
  FControlState -= csDestroyingHandle;
}

// Children go first so that each one passes through its own DestroyWnd, instead of having its
// window taken down by the system along with the parent's.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TWinControl* c : FWinControls) c->DestroyHandle();
  DestroyWnd();
}

// Destroying the window clears FShowing, so UpdateControlState sees a visible control without a
// window and makes it again, children included. A hidden control gets its new window when its
// handle is next needed.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  UpdateControlState();
  if (!FHandle && FShowing) HandleNeeded();
}

void TWinControl::UpdateControlState() { UpdateShowing(); }

// Brings FShowing in line with FVisible and the parent's FShowing, creates a missing window on the
// way, and repeats this for the children. A visible child of a hidden parent therefore has
// FVisible true and FShowing false, and gets no window here.
void TWinControl::UpdateShowing() {
  bool show = FVisible && (FParent ? FParent->FShowing : true);
  if (show && !FHandle) {
    FShowing = true;  // CreateHandle shows the window it makes
    try {
      CreateHandle();
    } catch (...) {
      FShowing = false;
      throw;
    }
    // Back to false so that the comparison below finds a change and CM_SHOWINGCHANGED is sent for
    // a newly made window too.
    FShowing = false;
  }
  if (show != FShowing) {
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      // The old value returns on failure, so a later call tries the change again.
      FShowing = !show;
      throw;
    }
  }
  // Works on a copy, because handlers of CM_SHOWINGCHANGED may add or remove children.
  for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) c->UpdateShowing();
}

bool TWinControl::Showing() { return FShowing; }

void TWinControl::CMShowingChanged(TMessage&) {
  if (!FHandle) return;
  SetWindowPos(FHandle, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (FShowing)
    InvalidateRect(FHandle, nullptr, TRUE);
  else if (FParent && FParent->FHandle) {
    // Hiding uncovers part of the parent, which has to paint that area again.
    TRect r = GetBoundsRect();
    InvalidateRect(FParent->FHandle, &r, TRUE);
  }
}

void TWinControl::CMVisibleChanged(TMessage&) {
  if (!FVisible && FParent) FParent->DefocusControl(this, false);
  UpdateControlState();
}

// ---- children ----

TControl* TWinControl::GetControl(Integer Index) const {
  // One index runs over both lists, graphic children first. With two graphic children and one
  // windowed child, index 2 gives FWinControls[0].
  if (Index < 0 || Index >= GetControlCount()) throw EListError("List index out of bounds (%d)", {Index});
  if (size_t(Index) < FControls.size()) return FControls[size_t(Index)];
  return FWinControls[size_t(Index) - FControls.size()];
}

// Walks up from Control, so a control contains itself, deeper descendants count, and null gives
// false.
bool TWinControl::ContainsControl(TControl* Control) {
  for (TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

// AControl must already have left its former parent, since nothing here takes it off that parent's
// lists. FParent is set first because the notifications and the window creation below depend on
// it.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->FParent = this;
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(wc);
    FTabList.push_back(wc);
  } else {
    FControls.push_back(AControl);
  }
  // Skipped while this parent is being read from a stream.
  if (!ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  TRect pr = GetClientRect();
  // The client size at this moment is what AlignControls later compares with to move an anchored
  // control.
  AControl->FAnchorBase = TSize{pr.Width(), pr.Height()};
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) wc->UpdateControlState();
  else AControl->Invalidate();
  if (AControl->FAlign != alNone) Realign();
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), TRUE);
}

// Detaches the child without deleting it. CM_CONTROLCHANGE goes out while the child is still in
// the lists, and its window is destroyed before FParent is cleared.
void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), FALSE);
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) {
    TWinControl* top = this;
    while (top->FParent) top = top->FParent;
    top->DefocusControl(wc, true);
    wc->DestroyHandle();
    wc->FShowing = false;
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), wc), FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), wc), FTabList.end());
  } else {
    AControl->Invalidate();
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  // A graphic child with the mouse capture would otherwise go on being looked up by
  // IsControlMouseMsg after it has left.
  if (CaptureControlRef() == AControl) SetCaptureControl(nullptr);
  AControl->FParent = nullptr;
  // An aligned child took space from its siblings, so they are laid out again without it.
  if (AControl->FAlign != alNone) Realign();
}

// Searches from the back of each list, where the topmost controls are, and tries windowed children
// before graphic ones because windows lie above what the parent paints. P is in this control's
// client coordinates; for a child at 10,20 the point 15,25 reaches HitTest as 5,5.
TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls) {
  auto hit = [&](TControl* c) {
    if (!c->FVisible || (!c->FEnabled && !AllowDisabled)) return false;
    TPoint q{P.X - c->FLeft, P.Y - c->FTop};
    return PtInRect(c->GetBoundsRect(), P) && c->HitTest(q);
  };
  if (AllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Only children owned by Root are reported; others are passed over.
  for (TControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
  for (TWinControl* c : FWinControls)
    if (c->Owner() == Root) Proc(c);
}

// Graphic and windowed children are ordered in their own lists, so Order counts within one of
// them. The tab order is kept apart in FTabList and does not change.
void TWinControl::SetChildOrder(TComponent* Child, Integer Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  if (!c || c->FParent != this) return;
  auto move = [Order](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The size is taken after the erase: with three children and Order 5 the list has two left,
    // and the item goes to position 2, the end.
    list.insert(list.begin() + std::clamp<Integer>(Order, 0, Integer(list.size())), item);
  };
  if (auto* wc = dynamic_cast<TWinControl*>(c)) move(FWinControls, wc);
  else move(FControls, c);
}

// ---- alignment ----

void TWinControl::EnableAlign() {
  // Only the call that brings the level back to zero runs a Realign that was put off in the
  // meantime; calls without a matching DisableAlign do nothing.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::RequestAlign() {
  inherited::RequestAlign();
}

void TWinControl::Realign() {
  // Requests during loading, destruction or a disabled level are only noted. Loaded and
  // EnableAlign pick the note up.
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
    FControlState += csAlignmentNeeded;
    return;
  }
  FControlState -= csAlignmentNeeded;
  // Moving children asks the parent to align again; with the level raised those calls return at
  // the check above.
  ++FAlignLevel;
  try {
    TRect r = GetClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  // A plain decrement and not EnableAlign: the moves just made may have set csAlignmentNeeded,
  // which would start the whole pass over.
  --FAlignLevel;
}

// Works in two steps: controls without an Align follow their anchors against the full client area,
// then the aligned ones take their strips from Rect, which shrinks with each of them.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  TRect client = GetClientRect();
  // Anchors first: a control keeps its distance to the sides it is anchored to.
  std::vector<TControl*> all(FControls.begin(), FControls.end());
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  ApplyingAnchors() = true;
  try {
    for (TControl* c : all) {
      // A negative base width marks a control with no recorded parent size, so there is no
      // difference to apply.
      if (c->FAlign != alNone || c->FAnchorBase.cx < 0) continue;
      // If the client area grew from 200 to 260, dw is 60: a control anchored left and right
      // becomes 60 wider, one anchored right only moves by 60, and one anchored to neither side
      // moves by 30.
      Integer dw = client.Width() - c->FAnchorBase.cx, dh = client.Height() - c->FAnchorBase.cy;
      if (!dw && !dh) continue;
      Integer l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
      if (c->FAnchors.Contains(akRight)) {
        if (c->FAnchors.Contains(akLeft)) w += dw;
        else l += dw;
      } else if (!c->FAnchors.Contains(akLeft)) {
        l += dw / 2;
      }
      if (c->FAnchors.Contains(akBottom)) {
        if (c->FAnchors.Contains(akTop)) h += dh;
        else t += dh;
      } else if (!c->FAnchors.Contains(akTop)) {
        t += dh / 2;
      }
      // The next pass then measures only what has changed since this one.
      c->FAnchorBase = TSize{client.Width(), client.Height()};
      c->SetBounds(l, t, w, h);
    }
  } catch (...) {
    ApplyingAnchors() = false;
    throw;
  }
  ApplyingAnchors() = false;
  // This order decides who gets the corners. In a 200 by 100 area a top control 20 high takes the
  // full width, a left control 50 wide then gets height 80, and the client control is left with
  // 150 by 80.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : all)
      if (c->FAlign == a && c->FVisible) list.push_back(c);
    // The control nearest the edge is placed first, and the stable sort lets controls at the same
    // position keep their child order.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->FTop < y->FTop;
        case alBottom: return x->FTop + x->FHeight > y->FTop + y->FHeight;
        case alLeft: return x->FLeft < y->FLeft;
        case alRight: return x->FLeft + x->FWidth > y->FLeft + y->FWidth;
        default: return false;
      }
    });
    for (TControl* c : list) {
      Integer w = Rect.Width(), h = Rect.Height();
      switch (a) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, w, c->FHeight);
          // The height is read after SetBounds, so a control that settles on another height still
          // leaves no gap or overlap below it.
          Rect.Top += c->FHeight;
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->FHeight, w, c->FHeight);
          Rect.Bottom -= c->FHeight;
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->FWidth, h);
          Rect.Left += c->FWidth;
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->FWidth, Rect.Top, c->FWidth, h);
          Rect.Right -= c->FWidth;
          break;
        // Rect does not shrink here, so several client-aligned controls get the same area. The
        // limit to zero covers strips that together are larger than the client area.
        default: c->SetBounds(Rect.Left, Rect.Top, std::max(w, 0), std::max(h, 0)); break;
      }
    }
  }
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  Integer ow = FWidth, oh = FHeight;
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A mere move leaves the client size alone, so the children need no new layout.
  if (FWidth != ow || FHeight != oh) Realign();
}

void TWinControl::DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TRect old = GetBoundsRect();
  inherited::DoSetBounds(ALeft, ATop, AWidth, AHeight);
  if (!FHandle) return;
  // What the window uncovers is the parent's to paint again.
  if (FParent && FParent->FHandle && FShowing) InvalidateRect(FParent->FHandle, &old, TRUE);
  // SetWindowPos sends WM_WINDOWPOSCHANGED before it returns. The flag keeps that message from
  // copying the window's bounds back into the fields just set.
  FInSetBounds = true;
  try {
    SetWindowPos(FHandle, 0, ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0), SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    FInSetBounds = false;
    throw;
  }
  FInSetBounds = false;
  InvalidateRect(FHandle, nullptr, TRUE);
}

// Takes over bounds that were changed on the window directly and not through SetBounds. It uses
// the inherited DoSetBounds because the window is already in place and must not be moved again.
void TWinControl::SyncBoundsFromWindow() {
  TRect r;
  if (!GetWindowRect(FHandle, &r)) return;
  TPoint p = r.TopLeft();
  // GetWindowRect gives screen coordinates, while FLeft and FTop count from the parent's client
  // area.
  if (HWND parent = GetAncestor(FHandle, GA_PARENT)) ::ScreenToClient(parent, &p);
  if (p.X == FLeft && p.Y == FTop && r.Width() == FWidth && r.Height() == FHeight) return;
  bool sized = r.Width() != FWidth || r.Height() != FHeight;
  inherited::DoSetBounds(p.X, p.Y, r.Width(), r.Height());
  if (sized) {
    InvalidateRect(FHandle, nullptr, TRUE);
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
  }
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
  if (!FInSetBounds) SyncBoundsFromWindow();
  DefaultHandler(Message);
}

// The window's own client area counts once it exists, since it can be smaller than the control's
// bounds.
TRect TWinControl::GetClientRect() {
  if (FHandle) {
    TRect r;
    ::GetClientRect(FHandle, &r);
    return r;
  }
  return inherited::GetClientRect();
}

void TWinControl::ChildrenChangedBounds() { Realign(); }

// ---- state ----

void TWinControl::SetEnabled(bool Value) { inherited::SetEnabled(Value); }

void TWinControl::CMEnabledChanged(TMessage&) {
  if (!FEnabled && FParent) FParent->DefocusControl(this, false);
  // Before the window exists there is nothing to tell; CreateParams then adds WS_DISABLED from
  // FEnabled.
  if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
  Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
  // The brush is what WMEraseBkgnd fills with, so it has the new color before anything is painted
  // again.
  FBrush->SetColor(FColor);
  inherited::CMColorChanged(Message);
  for (TControl* c : FControls) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  for (TWinControl* c : FWinControls) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::FontChanged() {
  inherited::FontChanged();
  for (TControl* c : FControls) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
  for (TWinControl* c : FWinControls) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TWinControl::ReadState(TReader* Reader) {
  // Otherwise every child read from the stream could cause a layout of its own; EnableAlign runs
  // on both ways out so that the level stays balanced.
  DisableAlign();
  try {
    inherited::ReadState(Reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::Loaded() {
  inherited::Loaded();
  // Layout requests were held back while csLoading was set, so the first real one happens here.
  if (FControlState.Contains(csAlignmentNeeded) || !FControls.empty() || !FWinControls.empty()) Realign();
}

// ---- tab order and focus ----

Integer TWinControl::GetTabOrder() const {
  // The position is looked up in the parent's FTabList and not stored, so it shifts when siblings
  // come, go or move; -1 means no parent.
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : Integer(it - l.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  // A negative Value means last. The limit is the size without this control: among three controls,
  // 7 becomes 2.
  Value = std::clamp<Integer>(Value < 0 ? Integer(l.size()) : Value, 0, Integer(l.size()));
  l.insert(l.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  // Only an existing window needs its style changed; a later one gets WS_TABSTOP from
  // CreateParams.
  if (FHandle) {
    LONG_PTR style = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
  }
}

// Lists a control before its own children. A panel holding A, followed by a sibling B, gives
// panel, A, B.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  Integer n = Integer(list.size());
  Integer start = -1;
  for (Integer i = 0; i < n; ++i)
    if (list[size_t(i)] == CurControl) start = i;
  // When CurControl is not in the list, the start is chosen so that the first step lands on the
  // first control going forward, or on the last going backward.
  if (start < 0) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[size_t(i)];
    // A full round has come back to the start, so there is no other candidate and the result is
    // null, not CurControl itself.
    if (c == CurControl) break;
    if (c->CanFocus() && (!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this)) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, false)) c->SetFocus();
}

bool TWinControl::CanFocus() {
  // Up to the top-level control, whose own visibility does not count (a form focuses its controls
  // before it shows).
  if (!FParent) return FEnabled;
  for (TWinControl* c = this; c->FParent; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

void TWinControl::SetFocus() {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  // The topmost control may take the request over by returning true from FocusControl; only
  // otherwise is the window focused directly.
  if (top != this && top->FocusControl(this)) return;
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(GetHandle());
}

bool TWinControl::FocusControl(TWinControl*) { return false; }

// Without the FHandle test a control with no window would count as focused whenever GetFocus
// returns null.
bool TWinControl::Focused() { return FHandle && ::GetFocus() == FHandle; }

void TWinControl::WMSetFocus(TWMSetFocus& Message) {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  // A form whose controls are being destroyed gets the focus back from them: it is no new focus.
  if (!ComponentState().Contains(csDestroying) && !top->ComponentState().Contains(csDestroying))
    top->FocusedControlChanged(this);
  DefaultHandler(Message);
}

void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(Message); }

// Called on the topmost control, which remembers who had the focus. The new control is stored
// before CM_EXIT and CM_ENTER go out, so handlers that ask for the same control again cause no
// second round.
void TWinControl::FocusedControlChanged(TWinControl* Control) {
  // A window without a form: enter and exit go to the controls themselves.
  if (FFocusedChild == Control) return;
  TWinControl* old = FFocusedChild;
  FFocusedChild = Control;
  if (old) old->Perform(CM_EXIT, 0, 0);
  if (Control) Control->Perform(CM_ENTER, 0, 0);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---- keys ----

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

// True means the key is used up. The topmost control sees it first, then KeyDown, where a handler
// uses up the key by setting it to 0. The possibly changed key is written back, and WMKeyDown goes
// on with that one.
bool TWinControl::DoKeyDown(TWMKey& Message) {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  if (top != this && top->PreviewKey(Message, WM_KEYDOWN)) return true;
  Word key = Message.CharCode();
  KeyDown(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  if (top != this && top->PreviewKey(Message, WM_CHAR)) return true;
  Char c = Char(Message.CharCode());
  KeyPress(c);
  // Byte keeps a character above 127 positive: where Char is signed, 233 is held as -23 and would
  // otherwise be widened to a negative code.
  Message.SetCharCode(Byte(c));
  return c == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  if (top != this && top->PreviewKey(Message, WM_KEYUP)) return true;
  Word key = Message.CharCode();
  KeyUp(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::PreviewKey(TWMKey&, UINT) { return false; }

// A control that returns true for a key handles it itself, and WMKeyDown does not offer that key
// as CM_DIALOGKEY.
bool TWinControl::WantsKey(Word) { return false; }

// Offers a key in fixed order: the key handlers, then the dialog messages sent from the topmost
// control down, and the default window procedure last. The first taker ends it.
void TWinControl::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  Word key = Message.CharCode();
  bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT ||
                   key == VK_UP || key == VK_DOWN || key == VK_CANCEL;
  // Alt and a letter: the control whose caption underlines it.
  if (Message.Msg == WM_SYSKEYDOWN && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
    TWinControl* top = this;
    while (top->FParent) top = top->FParent;
    if (top->Perform(CM_DIALOGCHAR, key, Message.LParam) != 0) return;
  }
  if (dialogKey && !WantsKey(key)) {
    TWinControl* top = this;
    while (top->FParent) top = top->FParent;
    if (top->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) return;
  }
  DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

// Serves CM_DIALOGKEY and CM_DIALOGCHAR alike. A windowed child runs this same method for its own
// children, so the offer goes down the tree until someone returns nonzero. Hidden controls are
// passed over with all they contain, and the lists are copied because a handler may change them.
void TWinControl::CMDialogKey(TCMDialogKey& Message) {
  // Offered to every child: a default or cancel button takes Enter or Escape, an accelerator its
  // letter.
  for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) {
    if (c->FVisible && c->Perform(Message.Msg, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (c->FVisible && c->Perform(Message.Msg, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
}

// ---- messages ----

void TWinControl::MainWndProc(TMessage& Message) {
  try {
    if (FWindowProc)
      FWindowProc(Message);
    else
      WndProc(Message);
  } catch (Exception&) {
    if (!ExceptionHandlerRef()) throw;
    // Called inside the catch block, so the exception is still the current one for the handler.
    // Without a handler it is thrown on.
    ExceptionHandlerRef()(this);
  }
}

// Passes a mouse message on to a graphic child and returns true if it did. A child holding the
// capture gets it even when the point lies outside its bounds; if a control of another parent
// holds it, this window handles the message itself.
bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  TControl* c = GetCaptureControl();
  if (c && c->FParent != this) return false;
  TPoint p{Message.XPos(), Message.YPos()};
  if (!c) {
    c = ControlAtPos(p, false);
    if (!c) return false;
  }
  if (dynamic_cast<TWinControl*>(c)) return false;
  // The child expects its own coordinates: a click at 35,12 on a child at 30,10 arrives as 5,2.
  Message.Result = c->Perform(Message.Msg, Message.WParam, MAKELPARAM(Word(p.X - c->FLeft), Word(p.Y - c->FTop)));
  return true;
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
      if (!IsControlMouseMsg(MessageAs<TWMMouse>(Message))) inherited::Dispatch(Message);
      if (Message.Msg == WM_RBUTTONUP) {
        // WM_CONTEXTMENU carries screen coordinates, unlike the button message. It follows only
        // after the button-up has been handled.
        TPoint p = ClientToScreen(TPoint{MessageAs<TWMMouse>(Message).XPos(), MessageAs<TWMMouse>(Message).YPos()});
        Perform(WM_CONTEXTMENU, WPARAM(FHandle), MAKELPARAM(Word(p.X), Word(p.Y)));
      }
      break;
    case WM_CONTEXTMENU: {
      auto& m = MessageAs<TWMContextMenu>(Message);
      TPoint p{m.XPos(), m.YPos()};
      // The control under the point (a graphic child) offers its menu first, then its parents.
      TControl* target = ControlAtPos(ScreenToClient(p), false);
      if (!target) target = this;
      for (TControl* c = target; c; c = c->FParent) {
        if (c->FPopupMenu && c->FPopupMenu->GetAutoPopup()) {
          // Set before Popup so that the menu's handlers can tell which control it was opened for.
          c->FPopupMenu->SetPopupComponent(c);
          c->FPopupMenu->Popup(p.X, p.Y);
          Message.Result = 1;
          return;
        }
        if (c == this) break;
      }
      DefaultHandler(Message);
      break;
    }
    case WM_PAINT: WMPaint(MessageAs<TWMPaint>(Message)); break;
    case WM_ERASEBKGND: WMEraseBkgnd(MessageAs<TWMEraseBkgnd>(Message)); break;
    case WM_SETFOCUS: WMSetFocus(MessageAs<TWMSetFocus>(Message)); break;
    case WM_KILLFOCUS: WMKillFocus(MessageAs<TWMKillFocus>(Message)); break;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: WMKeyDown(MessageAs<TWMKey>(Message)); break;
    case WM_KEYUP: case WM_SYSKEYUP: WMKeyUp(MessageAs<TWMKey>(Message)); break;
    case WM_CHAR: WMChar(MessageAs<TWMKey>(Message)); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(MessageAs<TWMWindowPosChanged>(Message)); break;
    case WM_NCDESTROY: WMNCDestroy(Message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: CMDialogKey(MessageAs<TCMDialogKey>(Message)); break;
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    default: inherited::Dispatch(Message);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // Without a window there is no window procedure to call, as when a message is performed on a
  // control not yet shown.
  if (!FHandle) {
    inherited::DefaultHandler(Message);
    return;
  }
  WNDPROC proc = FDefWndProc ? FDefWndProc : &DefWindowProc;
  Message.Result = CallWindowProc(proc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// The default handling needs FHandle and so comes first. Clearing the binding sends later messages
// to DefWindowProc, and with FHandle and FShowing reset, UpdateShowing can make a new window.
void TWinControl::WMNCDestroy(TMessage& Message) {
  DefaultHandler(Message);
  if (TVyxWindow* w = VyxWindowFromHandle(FHandle)) w->Control = nullptr;
  FHandle = 0;
  FShowing = false;
}

// ---- painting ----

void TWinControl::WMPaint(TWMPaint& Message) {
  // A caller such as PaintTo supplies its own DC; BeginPaint is for a real paint request of the
  // window.
  if (Message.DC()) {
    PaintHandler(Message);
    return;
  }
  if (!FHandle) return;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  // PaintHandler reads the DC from the message. It is taken out again afterwards because it is no
  // longer valid after EndPaint.
  Message.WParam = WPARAM(dc);
  try {
    PaintHandler(Message);
  } catch (...) {
    Message.WParam = 0;
    EndPaint(FHandle, &ps);
    throw;
  }
  Message.WParam = 0;
  EndPaint(FHandle, &ps);
}

// Paints the control's own surface first and the graphic children over it. The areas of opaque
// children are clipped out of the first step, which avoids painting them twice.
void TWinControl::PaintHandler(TWMPaint& Message) {
  HDC dc = Message.DC();
  int saved = SaveDC(dc);
  // Opaque graphic children paint their own area.
  for (TControl* c : FControls)
    if (c->FVisible && c->FControlStyle.Contains(csOpaque))
      ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
  try {
    PaintWindow(dc);
  } catch (...) {
    RestoreDC(dc, saved);
    throw;
  }
  // Has to come before PaintControls: the excluded areas are exactly where the opaque children
  // draw.
  RestoreDC(dc, saved);
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = WPARAM(DC);
  DefaultHandler(m);
}

// Paints from the bottom of the stacking to the top. First, if given, is the child to start with;
// if it is not in the list, nothing is painted.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  auto it = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    if (!c->FVisible) continue;
    TRect r = c->GetBoundsRect();
    if (!RectVisible(DC, &r)) continue;
    int saved = SaveDC(DC);
    // Moves the origin to the child's corner, so the child draws from 0,0 and is clipped to its
    // own size. RestoreDC undoes both before the next child.
    MoveWindowOrg(DC, c->FLeft, c->FTop);
    IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
    try {
      c->Perform(WM_PAINT, WPARAM(DC), 0);
    } catch (...) {
      RestoreDC(DC, saved);
      throw;
    }
    RestoreDC(DC, saved);
  }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  TRect r = GetClientRect();
  FillRect(Message.DC(), &r, FBrush->GetHandle());
  // Tells Windows that the background is done, so it does not erase it again.
  Message.Result = 1;
}

// Draws the control and its visible windowed children into a foreign DC by performing the erase
// and paint messages with that DC.
void TWinControl::PaintTo(HDC DC, Integer X, Integer Y) {
  FControlState += csPaintCopy;
  int saved = SaveDC(DC);
  try {
    MoveWindowOrg(DC, X, Y);
    IntersectClipRect(DC, 0, 0, FWidth, FHeight);
    Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    Perform(WM_PAINT, WPARAM(DC), 0);
  } catch (...) {
    RestoreDC(DC, saved);
    FControlState -= csPaintCopy;
    throw;
  }
  RestoreDC(DC, saved);
  // The origin is back where the caller had it, so children get full offsets: with X 100 a child
  // at FLeft 20 is drawn at 120.
  for (TWinControl* c : FWinControls)
    if (c->FVisible) c->PaintTo(DC, X + c->FLeft, Y + c->FTop);
  FControlState -= csPaintCopy;
}

void TWinControl::Invalidate() {
  // An opaque control covers its whole area itself, so erasing first would only flicker.
  if (FHandle) InvalidateRect(FHandle, nullptr, FControlStyle.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  // UpdateWindow paints a pending area at once instead of waiting for the message loop, which is
  // why Repaint invalidates first.
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = new TControlCanvas;
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() {
  Destroying();
  // The base destructor still takes the window down after this, but PaintWindow then resolves to
  // the base version, which uses no canvas.
  delete FCanvas;
  FCanvas = nullptr;
}

// PaintHandler calls this with the DC already clipped, so Paint can draw the whole surface without
// touching the opaque graphic children.
void TCustomControl::PaintWindow(HDC DC) {
  vyx_controls::PaintOnCanvas(FCanvas, DC, [&] { Paint(); });
}
