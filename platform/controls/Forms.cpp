// TCustomForm, TFrame and THintWindow.
#include "Forms.h"

#include <algorithm>
#include <map>

#include "Classes_Streaming.h"
#include "ControlsInternal.h"

// Implements scrolling containers, forms, frames and the hint window, along with a registry of
// form texts from which components are loaded. A form takes its messages in Dispatch, which routes
// showing, activation, closing and dialog keys to their handlers. Showing runs OnShow, then places
// and activates the window; closing asks CloseQuery, then OnClose, and acts on the answer.
// ShowModal disables the other visible forms and pumps messages until FModalResult holds an
// accepted value. Forms register with Screen when built and leave it when destroyed, and modal
// runs and activation changes rely on that list.
VYX_IMPLEMENT_CLASS(TControlScrollBar)
VYX_IMPLEMENT_CLASS(TScrollingWinControl)
VYX_IMPLEMENT_CLASS(TCustomForm)
VYX_IMPLEMENT_CLASS(TForm)
VYX_IMPLEMENT_CLASS(TFrame)
VYX_IMPLEMENT_CLASS(THintWindow)

VYX_BEGIN_PUBLISHED(TControlScrollBar)
  VYX_PROP(Increment, GetIncrement, SetIncrement).Default(8),
  VYX_PROP(Margin, GetMargin, SetMargin).Default(0),
  VYX_PROP(Position, GetPosition, SetPosition).Default(0),
  VYX_PROP(Range, GetRange, SetRange).Default(0),
  VYX_PROP(Tracking, GetTracking, SetTracking).Default(false),
  VYX_PROP(Visible, GetVisible, SetVisible).Default(true),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TScrollingWinControl)
  VYX_PROP(AutoScroll, GetAutoScroll, SetAutoScroll).Default(true),
  VYX_PROP(HorzScrollBar, GetHorzScrollBar, SetHorzScrollBar),
  VYX_PROP(VertScrollBar, GetVertScrollBar, SetVertScrollBar),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCustomForm)
  VYX_PROP(ActiveControl, GetActiveControl, SetActiveControl),
  VYX_PROP(BorderIcons, GetBorderIcons, SetBorderIcons).Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
  VYX_PROP(BorderStyle, GetBorderStyle, SetBorderStyle).Default(bsSizeable),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(ClientHeight, GetClientHeightProp, SetClientHeight).Stored(&TCustomForm::IsClientSizeStored),
  VYX_PROP(ClientWidth, GetClientWidthProp, SetClientWidth).Stored(&TCustomForm::IsClientSizeStored),
  VYX_PROP(FormStyle, GetFormStyle, SetFormStyle).Default(fsNormal),
  VYX_PROP(Icon, GetIcon, SetIcon),
  VYX_PROP(KeyPreview, GetKeyPreview, SetKeyPreview).Default(false),
  VYX_PROP(OldCreateOrder, GetOldCreateOrder, SetOldCreateOrder).Default(false),
  VYX_PROP(PixelsPerInch, GetPixelsPerInch, SetPixelsPerInch),
  VYX_PROP(Position, GetPosition, SetPosition).Default(poDefaultPosOnly),
  VYX_PROP(Scaled, GetScaled, SetScaled).Default(true),
  VYX_PROP(TextHeight, GetTextHeight, SetTextHeight).Default(13),
  VYX_PROP(WindowState, GetWindowState, SetWindowState).Default(wsNormal),
  VYX_PROP(OnActivate, OnActivate, OnActivate),
  VYX_PROP(OnClose, OnClose, OnClose),
  VYX_PROP(OnCloseQuery, OnCloseQuery, OnCloseQuery),
  VYX_PROP(OnCreate, OnCreate, OnCreate),
  VYX_PROP(OnDeactivate, OnDeactivate, OnDeactivate),
  VYX_PROP(OnDestroy, OnDestroy, OnDestroy),
  VYX_PROP(OnHide, OnHide, OnHide),
  VYX_PROP(OnPaint, OnPaint, OnPaint),
  VYX_PROP(OnResize, OnResize, OnResize),
  VYX_PROP(OnShow, OnShow, OnShow),
VYX_END_PUBLISHED

namespace {

// The map is built on first use, so a registration made during static initialisation elsewhere
// finds it ready.
std::map<String, String>& FormTexts() {
  static std::map<String, String> m;
  return m;
}

TVyxModalHandler& ModalHandler() {
  static TVyxModalHandler h;
  return h;
}

}  // namespace

// Keys are upper-cased here and in the lookup, so case does not matter. Registering a class again
// replaces its text.
void RegisterFormText(const String& ClassName, const String& Text) { FormTexts()[UpperCase(ClassName)] = Text; }
void UnregisterFormText(const String& ClassName) { FormTexts().erase(UpperCase(ClassName)); }
void VyxSetModalHandler(TVyxModalHandler Handler) { ModalHandler() = std::move(Handler); }

// Searches for the instance's run-time class alone, not its ancestors. Returns false, with the
// instance unchanged, when no text is registered.
bool InitInheritedComponent(TComponent* Instance) {
  auto it = FormTexts().find(UpperCase(Instance->ClassType()->ClassName()));
  if (it == FormTexts().end()) return false;
  ReadComponentFromText(it->second, Instance);
  return true;
}

// ---- TControlScrollBar, TScrollingWinControl ----

void TControlScrollBar::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TControlScrollBar*>(Source);
  if (!s) {
    inherited::Assign(Source);
    return;
  }
  FIncrement = s->FIncrement;
  FMargin = s->FMargin;
  FRange = s->FRange;
  FTracking = s->FTracking;
  FVisible = s->FVisible;
  // Position goes last and through the setter, so it is limited by the range just copied and the
  // children really move. FControl and FHorizontal are not copied, as they tie the bar to its own
  // container.
  SetPosition(s->FPosition);
}

void TControlScrollBar::SetPosition(Integer Value) {
  Value = std::max(0, Value);
  // A range of 0 sets no upper limit. With range 100 and position 30, a value of 150 becomes 100,
  // delta is -70, and the children move 70 pixels left or up.
  if (FRange > 0) Value = std::min(Value, FRange);
  Integer delta = FPosition - Value;
  FPosition = Value;
  if (delta && FControl) {
    if (FHorizontal)
      FControl->ScrollBy(delta, 0);
    else
      FControl->ScrollBy(0, delta);
  }
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
  FHorzScrollBar = new TControlScrollBar;
  // SetPosition scrolls through this back pointer. The container deletes both bars in its
  // destructor.
  FHorzScrollBar->FControl = this;
  FVertScrollBar = new TControlScrollBar;
  FVertScrollBar->FControl = this;
  FVertScrollBar->FHorizontal = false;
}

TScrollingWinControl::~TScrollingWinControl() {
  Destroying();
  delete FHorzScrollBar;
  delete FVertScrollBar;
}

void TScrollingWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
  // Alignment is held off so that moving one child does not lay out the others halfway through the
  // loop.
  DisableAlign();
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControl(i);
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
  }
  EnableAlign();
  Invalidate();
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomForm(AOwner, 0) {}

// The unnamed Integer serves only to select this constructor; its value is ignored. No form text
// is read here.
TCustomForm::TCustomForm(TComponent* AOwner, Integer) : TScrollingWinControl(AOwner) {
  FFormState += fsCreating;
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // A form starts hidden and appears through Show, or through DoCreate when its loaded properties
  // asked for it.
  FVisible = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FCanvas = new TControlCanvas;
  FCanvas->SetControl(this);
  FIcon = new TIcon;
  DoSetBounds(0, 0, 320, 240);
  Screen()->AddForm(this);
  FFormState -= fsCreating;
}

TCustomForm::~TCustomForm() {
  // OnDestroy runs before any teardown, so the handler still sees a whole form, and only if
  // DoCreate was reached. An Exception is handled here because it must not leave a destructor.
  if (OnDestroy && FCreated) {
    try {
      OnDestroy(this);
    } catch (Exception&) {
      Application()->HandleException(this);
    }
  }
  Destroying();
  if (Application()->GetMainForm() == this) Application()->SetMainForm(nullptr);
  Application()->FormDestroyed(this);
  Screen()->RemoveForm(this);
  // The window goes before FCanvas is deleted, because PaintWindow draws through that canvas.
  if (FHandle) DestroyHandle();
  delete FCanvas;
  FCanvas = nullptr;
  delete FIcon;
}

void TCustomForm::DoCreate() {
  // Set before the handler runs, so a form whose OnCreate throws still gets OnDestroy when it is
  // destroyed.
  FCreated = true;
  if (OnCreate) OnCreate(this);
  // Dispatch sets fsVisible aside while properties load; the delayed showing happens here, after
  // OnCreate.
  if (FFormState.Contains(fsVisible)) {
    FFormState -= fsVisible;
    Show();
  }
}

void TCustomForm::Loaded() {
  inherited::Loaded();
  // SetActiveControl skips the CanFocus test during loading, so a control that turns out to be
  // disabled or hidden is dropped now.
  if (FActiveControl && !FActiveControl->CanFocus()) FActiveControl = nullptr;
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The inherited style is replaced outright, while the extended style is kept and added to below.
  Params.Style = WS_CLIPCHILDREN | WS_POPUP;
  Params.WndParent = 0;
  switch (FBorderStyle) {
    case bsNone: break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: Params.Style |= WS_CAPTION; Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE; break;
    case bsToolWindow: Params.Style |= WS_CAPTION; Params.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; Params.ExStyle |= WS_EX_TOOLWINDOW; break;
  }
  // Minimize and maximize boxes need the system menu and a border style of bsSingle or bsSizeable.
  // So bsSingle with biSystemMenu and biMinimize gives a caption, border, system menu and minimize
  // box.
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) {
    Params.Style |= WS_SYSMENU;
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
      if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (!FEnabled) Params.Style |= WS_DISABLED;
}

void TCustomForm::CreateWnd() {
  inherited::CreateWnd();
  if (FFormStyle == fsStayOnTop)
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border comes from CreateParams, so a change takes effect by building the window again.
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // Without a window the new value is just stored, and CreateWnd applies it later.
  if (FHandle)
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  TWindowState old = FWindowState;
  FWindowState = Value;
  // While loading, the state is only recorded; CMShowingChanged applies a maximized state when the
  // form is shown.
  if (ComponentState().Contains(csLoading)) return;
  // Bounds are saved only when leaving wsNormal, so going from maximized to minimized does not
  // overwrite them with the maximized size.
  if (old == wsNormal) FRestoreBounds = GetBoundsRect();
  LONG_PTR style = FHandle ? GetWindowLong(FHandle, GWL_STYLE) : 0;
  style &= ~LONG_PTR(WS_MINIMIZE | WS_MAXIMIZE);
  if (Value == wsMaximized) {
    HMONITOR m = MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi;
    GetMonitorInfo(m, &mi);
    style |= WS_MAXIMIZE;
    if (FHandle) SetWindowLong(FHandle, GWL_STYLE, style);
    // Uses the monitor's work area, which leaves the taskbar uncovered.
    SetBoundsRect(mi.rcWork);
  } else {
    if (Value == wsMinimized) style |= WS_MINIMIZE;
    if (FHandle) SetWindowLong(FHandle, GWL_STYLE, style);
    if (old == wsMaximized && Value == wsNormal && !IsRectEmpty(FRestoreBounds)) SetBoundsRect(FRestoreBounds);
  }
  Invalidate();
}

void TCustomForm::SetVisibleProp(bool Value) { SetVisible(Value); }

bool TCustomForm::Showing() { return FShowing; }

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (!FHandle || !FShowing) return;
  SetWindowPos(FHandle, FFormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetActiveWindow(FHandle);
}

void TCustomForm::PlaceOnScreen() {
  TRect area;
  TCustomForm* center = nullptr;
  switch (FPosition) {
    case poScreenCenter: {
      HMONITOR m = MonitorFromWindow(FHandle, MONITOR_DEFAULTTOPRIMARY);
      MONITORINFO mi;
      GetMonitorInfo(m, &mi);
      area = mi.rcMonitor;
      break;
    }
    case poDesktopCenter: area = Screen()->GetDesktopRect(); break;
    case poMainFormCenter: center = Application()->GetMainForm(); break;
    case poOwnerFormCenter: center = dynamic_cast<TCustomForm*>(Owner()); break;
    // The remaining positions keep the bounds the form already has.
    default: return;
  }
  if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
    // A main form set to poMainFormCenter would be centred on itself; like a missing form, that
    // case falls back to the first monitor.
    if (!center || center == this) center = nullptr;
    area = center ? center->GetBoundsRect() : Screen()->GetMonitor(0)->GetBoundsRect();
  }
  // On an area of 1920x1080 at 0,0, a 320x240 form lands at 800,420.
  SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (FShowing) {
    // The flag covers just the time the handler runs, and the catch block clears it when the
    // handler throws.
    FFormState += fsShowing;
    try {
      DoShow();
    } catch (...) {
      FFormState -= fsShowing;
      throw;
    }
    FFormState -= fsShowing;
    if (!FHandle) return;
    // Placement follows OnShow, so a size set by the handler is the one that gets centred.
    PlaceOnScreen();
    if (FWindowState == wsMaximized) {
      // SetWindowState returns early when the state is unchanged, so the field goes back to
      // wsNormal first. That also makes it save the bounds just placed as the ones to restore.
      FWindowState = wsNormal;
      SetWindowState(wsMaximized);
    }
    SetWindowPos(FHandle, FFormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    InvalidateRect(FHandle, nullptr, TRUE);
    SetActiveWindow(FHandle);
  } else {
    FFormState += fsShowing;
    try {
      DoHide();
    } catch (...) {
      FFormState -= fsShowing;
      throw;
    }
    FFormState -= fsShowing;
    if (!FHandle) return;
    // Read before the window is hidden, since hiding it can change which window is active.
    bool wasActive = GetActiveWindow() == FHandle;
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (wasActive) {
      // The next shown form takes over.
      TCustomForm* next = nullptr;
      // Takes the first other form in Screen's list that is showing, has a window and is enabled;
      // with none, no window is activated.
      for (Integer i = 0; i < Screen()->GetFormCount() && !next; ++i) {
        TCustomForm* f = Screen()->GetForm(i);
        if (f != this && f->FShowing && f->FHandle && IsWindowEnabled(f->FHandle)) next = f;
      }
      SetActiveWindow(next ? next->FHandle : 0);
    }
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form only records the result here. The loop in ShowModal then calls CloseModal, which
  // does the asking, so OnCloseQuery does not run twice.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever action was chosen, except caNone, which
  // has already returned.
  if (Application()->GetMainForm() == this) {
    Application()->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

// Decides whether a modal result stands. A refused CloseQuery or an action of caNone puts
// FModalResult back to mrNone, which keeps the loop in ShowModal running.
void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

Integer TCustomForm::ShowModal() {
  // The form must be hidden, enabled, not already modal and not an MDI child.
  if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A drag in progress is cancelled, otherwise the capturing window would go on receiving the
  // mouse.
  if (HWND cap = GetCapture()) {
    SendMessage(cap, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
  }
  HWND activeBefore = GetActiveWindow();
  // The other forms take no input while this one is up.
  std::vector<HWND> disabled;
  for (Integer i = 0; i < Screen()->GetFormCount(); ++i) {
    TCustomForm* f = Screen()->GetForm(i);
    // Only windows disabled by this call are recorded. A form that was already disabled, perhaps
    // by an outer modal form, therefore stays disabled afterwards.
    if (f != this && f->HandleAllocated() && IsWindowVisible(f->FHandle) && IsWindowEnabled(f->FHandle)) {
      EnableWindow(f->FHandle, FALSE);
      disabled.push_back(f->FHandle);
    }
  }
  FFormState += fsModal;
  Application()->ModalStarted();
  // Shared by the normal and the exception path, so the other forms are enabled again either way.
  // Windows destroyed in the meantime are skipped.
  auto finish = [&] {
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    FFormState -= fsModal;
    Application()->ModalFinished();
  };
  try {
    Show();
    // Cleared after Show, so neither an earlier run nor OnShow can end the loop before it starts.
    FModalResult = mrNone;
    // The handler, if set, runs once before the loop; a result it leaves in FModalResult is taken
    // up by the first pass.
    if (ModalHandler()) ModalHandler()(this);
    for (;;) {
      if (FModalResult != mrNone) {
        CloseModal();
        // Tested again because CloseModal may have refused the result.
        if (FModalResult != mrNone) break;
      }
      if (Application()->Terminated()) {
        // Termination ends the loop without asking CloseQuery.
        FModalResult = mrCancel;
        break;
      }
      Application()->HandleMessage();
    }
    Hide();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Comes after finish, so the window that was active before is enabled again when it is
  // activated.
  if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
  return FModalResult;
}

// With a window, deletion is posted, so handlers still running on the form can return first.
// Without one the form is deleted at once, and the caller must not touch it afterwards.
void TCustomForm::Release() {
  if (FHandle)
    PostMessage(FHandle, CM_RELEASE, 0, 0);
  else
    delete this;
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (FActiveControl == Value) return;
  // Null is accepted and clears the active control. Anything else must be a different control on
  // this form and, except during loading, able to take focus.
  if (Value && (Value == this || GetParentForm(Value) != this ||
                (!ComponentState().Contains(csLoading) && !Value->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Value;
  // Focus moves only on an active, showing form; otherwise the control is remembered and
  // WMActivate focuses it later.
  if (!ComponentState().Contains(csLoading) && FActive && Value && FShowing) ::SetFocus(Value->Handle());
}

bool TCustomForm::FocusControl(TWinControl* Control) {
  bool wasActive = FActive;
  SetActiveControl(Control);
  // SetActiveControl leaves the focus alone on an inactive form, so that case is handled here.
  if (!wasActive && FShowing && Control && Control->CanFocus()) ::SetFocus(Control->Handle());
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // Points to the parent while the control is being removed, so the form does not keep a pointer
  // into the part that goes away.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->GetParent();
  if (Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (!ComponentState().Contains(csDestroying) && FHandle && Control->HandleAllocated()) {
    HWND f = GetFocus();
    // Focus inside the control moves to the form's own window before the control is lost.
    if (f && (f == Control->Handle() || IsChild(Control->Handle(), f))) ::SetFocus(FHandle);
  }
  // Checked again because the focus change above can send messages that set FFocusedControl anew.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
}

void TCustomForm::FocusedControlChanged(TWinControl* Control) { SetFocusedControl(Control); }

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // Repeated notices for the same control stop here, so CM_EXIT and CM_ENTER are sent once per
  // change.
  if (FFocusedControl == Control) return true;
  TWinControl* old = FFocusedControl;
  FFocusedControl = Control;
  if (Control != this) FActiveControl = Control;
  Screen()->SetActiveControl(Control);
  // Both fields and Screen are updated before the messages go out, so exit and enter handlers
  // already see the new control. The form itself gets neither message.
  if (old && old != this) old->Perform(CM_EXIT, 0, 0);
  if (Control && Control != this) Control->Perform(CM_ENTER, 0, 0);
  return true;
}

// Lets the form's key handlers see a key before the focused control does. A handler swallows the
// key by setting it to 0, which returns true; any other change is written back to the message.
bool TCustomForm::PreviewKey(TWMKey& Message, UINT Kind) {
  if (!FKeyPreview) return false;
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (Kind == WM_CHAR) {
    Char c = Char(Message.CharCode());
    KeyPress(c);
    Message.SetCharCode(Byte(c));
    return c == 0;
  }
  Word key = Message.CharCode();
  if (Kind == WM_KEYDOWN)
    KeyDown(key, shift);
  else
    KeyUp(key, shift);
  Message.SetCharCode(key);
  return key == 0;
}

void TCustomForm::CMDialogKey(TCMDialogKey& Message) {
  Word key = Message.CharCode();
  // GetKeyState is negative while a key is down, so Tab is taken only without Ctrl, and holding
  // Shift reverses the direction.
  if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
    SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
    Message.Result = 1;
    return;
  }
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    if (FActiveControl) {
      if (TWinControl* p = FActiveControl->GetParent())
        if (TWinControl* n = p->FindNextControl(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false, true))
          n->SetFocus();
    }
    // Arrow keys count as handled even when there is no control to move to.
    Message.Result = 1;
    return;
  }
  inherited::Dispatch(Message);
}

void TCustomForm::WMActivate(TWMActivate& Message) {
  bool active = Message.Active() != WA_INACTIVE;
  // A repeated message for the current state is ignored, so OnActivate and OnDeactivate fire only
  // on a real change.
  if (active == FActive) return;
  FActive = active;
  if (active) {
    Screen()->FormActivated(this);
    FFormState += fsActivated;
    Activate();
    HWND f = GetFocus();
    // Checked after Activate, so focus set by the OnActivate handler is kept. Otherwise the order
    // is the active control, then the first one that can take focus, then the form's own window.
    if (!f || !(f == FHandle || IsChild(FHandle, f))) {
      TWinControl* target = FActiveControl;
      if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
      if (target && target->CanFocus())
        ::SetFocus(target->Handle());
      else
        ::SetFocus(FHandle);
    }
  } else {
    Deactivate();
  }
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  vyx_controls::PaintOnCanvas(FCanvas, DC, [&] { Paint(); });
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  // Components with no parent, such as timers, are not reached as child controls, so the root
  // passes them on itself. When another component is the root, they are left out.
  if (Root != this) return;
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_VISIBLECHANGED:
      if (ComponentState().Contains(csLoading)) {
        // Shown after OnCreate.
        if (FVisible) FFormState += fsVisible;
        // Kept false during loading so the form does not appear half built, and so the later Show
        // is a real change.
        FVisible = false;
        break;
      }
      inherited::Dispatch(Message);
      break;
    case CM_DIALOGKEY: CMDialogKey(MessageAs<TCMDialogKey>(Message)); break;
    case WM_ACTIVATE: WMActivate(MessageAs<TWMActivate>(Message)); break;
    case WM_CLOSE: WMClose(Message); break;
    // The object is gone after this, so the method returns without touching any member.
    case CM_RELEASE: delete this; return;
    default: inherited::Dispatch(Message);
  }
}

// Climbs to the topmost parent; a form without a parent yields itself. Returns null for a null
// control or when the top is not a form.
TCustomForm* GetParentForm(TControl* Control) {
  TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

// ---- TFrame ----

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  DoSetBounds(0, 0, 320, 240);
}

void TFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  // As with forms, parentless components are passed on only when the frame is the root.
  if (Root != this) return;
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

// ---- THintWindow ----

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FParentFont = false;
  FColor = clInfoBk;
  FBrush->SetColor(FColor);
  FFont->Assign(Screen()->GetHintFont());
  FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Both styles are replaced: a bordered popup that stays on top and gets no taskbar button.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, Pointer) {
  TRect r(0, 0, MaxWidth, 0);
  Canvas()->SetFont(GetFont());
  // DT_CALCRECT only measures, wrapping at MaxWidth and resizing r. Text of 100x13 gives 106x15
  // after the margins are added.
  DrawText(Canvas()->GetHandle(), AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  TRect desk = Screen()->GetDesktopRect();
  // Shifts the hint back by the overhang: with a right edge of 1920, a hint from 1900 to 2000
  // moves to 1820 to 1920.
  if (r.Right > desk.Right) OffsetRect(r, desk.Right - r.Right, 0);
  if (r.Bottom > desk.Bottom) OffsetRect(r, 0, desk.Bottom - r.Bottom);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  SetVisible(true);
  // SWP_NOACTIVATE leaves the active window alone, so showing a hint does not interrupt typing.
  SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
}

// Hides the hint through SetVisible; ActivateHint can show it again.
void THintWindow::ReleaseHandle() { SetVisible(false); }

bool THintWindow::IsHintShowing() { return FShowing; }

void THintWindow::Paint() {
  TRect r = GetClientRect();
  Canvas()->GetBrush()->SetColor(FColor);
  Canvas()->FillRect(r);
  // FrameRect draws with the brush, so the brush turns black for the outline after the fill.
  Canvas()->GetBrush()->SetColor(clBlack);
  Canvas()->FrameRect(r);
  Canvas()->SetFont(GetFont());
  Canvas()->GetBrush()->SetStyle(bsClear);
  TRect t = r;
  // Together with the shift below, this leaves 3 pixels on the left and 1 on the right. A client
  // width of 104 gives text from 3 to 103, which is 100 wide.
  InflateRect(t, -2, -1);
  OffsetRect(t, 1, 0);
  DrawText(Canvas()->GetHandle(), GetText().c_str(), -1, &t, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
