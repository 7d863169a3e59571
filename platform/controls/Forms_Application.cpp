// TApplication (message loop, exceptions, mouse tracking, hints) and TScreen.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>

#include "Buttons.h"
#include "ControlsInternal.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

// Runs the message loop of a GUI program and keeps the process-wide record of its forms, monitors,
// cursors and fonts. Run calls HandleMessage, which passes one queued message through
// ProcessMessage or else goes idle; both paths reach DoMouseIdle, which compares the control under
// the pointer with the last one and drives the hint timer. The hint code is a small state machine
// over FHintControl, FHintTimerKind and FHintActive, fed by WM_TIMER on the application's hidden
// window. Controls and forms are held as plain pointers, so their destruction has to be reported
// through ControlDestroyed, FormDestroyed and RemoveForm.
VYX_IMPLEMENT_CLASS(TApplication)
VYX_IMPLEMENT_CLASS(TScreen)
VYX_IMPLEMENT_CLASS(TMonitor)

namespace {

void ControlDestroyedHook(TControl* Control) { Application()->ControlDestroyed(Control); }
void ExceptionHook(TObject* Sender) { Application()->HandleException(Sender); }

// The show delay and the hide delay share this one id, so at most one of them is pending and
// FHintTimerKind tells which.
constexpr UINT_PTR kHintTimerId = 1;

bool IsMouseMessage(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST; }

// Returns the part before the first bar: "Open|Opens a file" gives "Open", a hint without a bar is
// returned whole, and "|Opens a file" gives an empty string, which means no hint window.
String ShortHint(const String& Hint) {
  size_t bar = Hint.find('|');
  return bar == String::npos ? Hint : Hint.substr(0, bar);
}

}  // namespace

void RegisterStandardControlClasses() {
  static bool done = false;
  if (done) return;
  // Set before the registration, so a nested call returns at once.
  done = true;
  RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(),
                   TEdit::StaticClass(), TMemo::StaticClass(), TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(), TGroupBox::StaticClass(), TListBox::StaticClass(),
                   TComboBox::StaticClass(), TScrollBar::StaticClass(),
                   TPanel::StaticClass(),
                   TBevel::StaticClass(), TImage::StaticClass(), TPaintBox::StaticClass(), TTimer::StaticClass(),
                   TPopupMenu::StaticClass(), TMainMenu::StaticClass(), TMenuItem::StaticClass(),
                   TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TColorDialog::StaticClass(),
                   TFontDialog::StaticClass(), TSpeedButton::StaticClass(), TBitBtn::StaticClass()});
}

// The constructor must not reach Application() itself, because re-entering the initialization of a
// function-level static is undefined behaviour.
TApplication* Application() {
  static TApplication* app = new TApplication(nullptr);  // lives as long as the process
  return app;
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);
  return screen;
}

// ---- TApplication ----

TClass& TApplication::HintWindowClass() {
  static TClass c = THintWindow::StaticClass();
  return c;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  VyxAddControlDestroyedHook(&ControlDestroyedHook);
  VyxSetExceptionHandler(&ExceptionHook);
  RegisterStandardControlClasses();
  FTitle = "Application";
}

TApplication::~TApplication() {
  Destroying();
  delete FHintWindow;
  if (FHandle) DeallocateHWnd(FHandle);
}

HWND TApplication::GetHandle() {
  // The window is made on first need, in practice often by the first hint timer.
  if (!FHandle) FHandle = AllocateHWnd(TWndMethod::Bind<&TApplication::WndProc>(this));
  return FHandle;
}

String TApplication::GetExeName() const {
  char buf[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives an empty name.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? String(buf, size_t(n)) : String();
}

void TApplication::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == kHintTimerId) {
    HintTimerExpired();
    return;
  }
  Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

TCustomForm* TApplication::CreateFormOfClass(TClass FormClass) {
  auto* form = dynamic_cast<TCustomForm*>(FormClass->Create(this));
  if (!form) throw EInvalidCast("%s is not a form class", {FormClass->ClassName()});
  try {
    // InitInheritedComponent runs DoCreate itself when the class has a registered text, so the
    // direct call is only for forms without one; otherwise OnCreate would fire twice.
    if (!InitInheritedComponent(form)) form->DoCreate();
  } catch (...) {
    delete form;
    throw;
  }
  // Assigned only after creation succeeded, so a form that threw never becomes the main form. If a
  // form's OnCreate calls CreateForm while there is no main form yet, the inner form finishes
  // first and takes the role.
  if (!FMainForm) FMainForm = form;
  return form;
}

// Takes at most one message from the queue and returns whether there was one. WM_QUIT counts as a
// message: it sets FTerminated and is not dispatched. A message that OnMessage marks as handled
// skips everything below, including hint cancelling and mouse tracking.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, 0, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  if (handled) return true;
  switch (Msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      CancelHint();
      break;
  }
  // A key used up as a short cut is not translated either, so it produces no WM_CHAR for the
  // focused control.
  if (!IsKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    try {
      DispatchMessage(&Msg);
    } catch (Exception&) {
      // Has to be called inside the catch block, because HandleException gets the exception from
      // std::current_exception.
      HandleException(this);
    }
  }
  if (IsMouseMessage(Msg.message)) DoMouseIdle();
  return true;
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  // Short cuts of the focused form's popup menus come before the control sees the key.
  if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
  TWinControl* c = FindControl(Msg.hwnd);
  TCustomForm* form = c ? GetParentForm(c) : nullptr;
  if (!form) return false;
  // Builds the short cut value from the key code in the low byte plus modifier flags: Ctrl+S
  // becomes 0x53 | scCtrl. Alt is taken from the message kind, not from the key state.
  Word sc = Word(Msg.wParam & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) sc |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
  if (Msg.message == WM_SYSKEYDOWN) sc |= scAlt;
  // Without Ctrl or Alt only F1 to F12 can be short cuts, so plain or shifted typing such as
  // Shift+A goes straight to the control.
  if (!(sc & (scCtrl | scAlt)) && (Msg.wParam < VK_F1 || Msg.wParam > VK_F12)) return false;
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (auto* m = dynamic_cast<TMenu*>(form->Components(i)))
      if (m->IsShortCut(sc)) return true;
  return false;
}

// Returns once no message is waiting and no paint is pending. The limit of 1000 covers the whole
// call and is not reset by messages, so a control that invalidates itself while painting cannot
// keep this loop going forever.
void TApplication::ProcessMessages() {
  MSG msg;
  for (int paints = 0;;) {
    if (ProcessMessage(msg)) continue;
    if (paints < 1000 && VyxPaintPending()) {
      ++paints;
      continue;
    }
    break;
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (ProcessMessage(msg)) return;
  // With painting still pending the method returns before Idle, whose WaitMessage could block.
  if (VyxPaintPending()) return;
  Idle(msg);
}

void TApplication::Idle(const MSG&) {
  DoMouseIdle();
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  if (OnIdleNotify) OnIdleNotify(this);
  // A handler that sets Done to false keeps the loop turning without waiting. FTerminated is
  // tested because an idle handler may have pumped messages and taken WM_QUIT already, and then
  // nothing more need arrive to end the wait.
  if (done && !FTerminated) WaitMessage();
}

void TApplication::Run() {
  if (FMainForm && !FMainForm->GetVisible()) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// Only posts WM_QUIT; FTerminated stays false until ProcessMessage takes that message from the
// queue.
void TApplication::Terminate() { PostQuitMessage(0); }

// Rethrows the exception in flight to sort it by type, so it does nothing when called outside a
// catch block. EAbort is dropped, an Exception goes to OnException or, without a handler, to the
// message box, and other types propagate to the caller.
void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr ep = std::current_exception();
  if (!ep) return;
  try {
    std::rethrow_exception(ep);
  } catch (EAbort&) {
    // Silent by design.
  } catch (Exception& E) {
    if (OnException)
      OnException(Sender, &E);
    else
      ShowException(&E);
  }
}

void TApplication::ShowException(Exception* E) {
  String msg = E->Message();
  // Adds a full stop when the last character sorts after '.', as letters and digits do: "File not
  // found" becomes "File not found.", while a text that ends in '.' or '!' stays as it is.
  if (!msg.empty() && msg.back() > '.') msg += '.';
  MessageBox(0, msg.c_str(), FTitle.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::Minimize() {
  if (FMainForm) FMainForm->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
  if (FMainForm) FMainForm->SetWindowState(wsNormal);
}

void TApplication::BringToFront() {
  if (FMainForm) FMainForm->BringToFront();
}

void TApplication::FormDestroyed(TCustomForm* Form) {
  // With the pointer cleared, the next form made by CreateFormOfClass becomes the main form.
  if (FMainForm == Form) FMainForm = nullptr;
}

// Drops each pointer to the dying control, so that later mouse or timer messages don't reach freed
// memory. Losing the hint's control also stops its timer and hides its window.
void TApplication::ControlDestroyed(TControl* Control) {
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) {
    FHintControl = nullptr;
    CancelHint();
  }
  if (FHintWindow == Control) FHintWindow = nullptr;
}

void TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  TControl* target = FindDragTarget(p, true);
  TControl* capture = GetCaptureControl();
  if (FMouseControl != target) {
    auto tell = [&](UINT Msg) {
      // While a control has the mouse capture, only that control is told about enter and leave.
      // The lambda reads FMouseControl at call time, so the first call reaches the old control and
      // the second the new one.
      if (FMouseControl && (!capture || FMouseControl == capture)) FMouseControl->Perform(Msg, 0, 0);
    };
    tell(CM_MOUSELEAVE);
    FMouseControl = target;
    tell(CM_MOUSEENTER);
    // Hints follow the control under the pointer.
    bool wasShowing = FHintActive;
    // Clears FHintActive, which is why its value is saved first: moving from a control whose hint
    // is showing waits FHintShortPause (50 by default) instead of FHintPause (500).
    CancelHint();
    FHintControl = nullptr;
    // The nearest control in the parent chain with a hint text wins. If its ShowHint is off, the
    // search does not go on to its parents.
    for (TControl* c = target; c; c = c->Parent()) {
      if (!c->GetHint().empty()) {
        FHintControl = c;
        break;
      }
    }
    if (FHintControl && FShowHint && FHintControl->GetShowHint() && !ShortHint(FHintControl->GetHint()).empty()) {
      FHintTimerKind = htShow;
      FHintTimer = SetTimer(GetHandle(), kHintTimerId, UINT(wasShowing ? FHintShortPause : FHintPause), nullptr);
    }
  }
  // Unlike the hint window, this uses only the control's own text, unshortened, and ignores
  // ShowHint; OnHint can thus show the part after the bar, for instance in a status line.
  String hint = FMouseControl ? FMouseControl->GetHint() : String();
  if (hint != FHint) SetHint(hint);
}

void TApplication::SetHint(const String& Value) {
  FHint = Value;
  if (OnHint) OnHint(this);
}

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

void TApplication::HintTimerExpired() {
  // A window timer repeats until it is killed, and each hint delay must fire only once.
  KillTimer(FHandle, kHintTimerId);
  FHintTimer = 0;
  auto kind = FHintTimerKind;
  FHintTimerKind = htNone;  // ActivateHint may start the hide timer
  if (kind == htShow) {
    POINT p;
    GetCursorPos(&p);
    ActivateHint(p);
  } else if (kind == htHide) {
    HideHint();
  }
}

// Shows the hint of FHintControl. The control may change the THintInfo or refuse with a nonzero
// CM_HINTSHOW result; OnShowHint is asked only if it did not refuse. The window, its colour, text,
// position and timeout are then taken from info, so changes made there take effect.
void TApplication::ActivateHint(const TPoint& CursorPos) {
  if (!FHintControl) return;
  THintInfo info;
  info.HintControl = FHintControl;
  info.HintWindowClass = HintWindowClass();
  info.HintPos = TPoint{CursorPos.X, CursorPos.Y + 20};
  info.HintMaxWidth = Screen()->GetWidth();
  info.HintColor = FHintColor;
  info.CursorPos = FHintControl->ScreenToClient(CursorPos);
  info.CursorRect = FHintControl->GetClientRect();
  info.HideTimeout = FHintHidePause;
  info.HintStr = ShortHint(FHintControl->GetHint());
  bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty()) return;
  // The hint window is reused between hints and replaced only when another class is asked for.
  if (!FHintWindow || FHintWindow->ClassType() != info.HintWindowClass) {
    delete FHintWindow;
    FHintWindow = static_cast<THintWindow*>(info.HintWindowClass->Create(this));
  }
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  // CalcHintRect gives the size around its own origin; the offset moves it to HintPos, by default
  // 20 pixels below the pointer.
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  FHintWindow->ActivateHint(r, info.HintStr);
  FHintActive = true;
  // With a timeout of zero or less no hide timer starts, and the hint stays until something
  // cancels it.
  if (info.HideTimeout > 0) {
    FHintTimerKind = htHide;
    FHintTimer = SetTimer(GetHandle(), kHintTimerId, UINT(info.HideTimeout), nullptr);
  }
}

void TApplication::HideHint() {
  if (FHintWindow) FHintWindow->ReleaseHandle();
  FHintActive = false;
}

void TApplication::CancelHint() {
  // A nonzero FHintTimer implies that GetHandle has made the window, so FHandle is valid here.
  if (FHintTimer) {
    KillTimer(FHandle, kHintTimerId);
    FHintTimer = 0;
  }
  FHintTimerKind = htNone;
  HideHint();
}

// ---- TMonitor ----

TRect TMonitor::GetBoundsRect() const {
  MONITORINFO mi;
  return GetMonitorInfo(FHandle, &mi) ? mi.rcMonitor : TRect();
}

TRect TMonitor::GetWorkareaRect() const {
  MONITORINFO mi;
  return GetMonitorInfo(FHandle, &mi) ? mi.rcWork : TRect();
}

bool TMonitor::GetPrimary() const {
  MONITORINFO mi;
  return GetMonitorInfo(FHandle, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

// ---- TScreen ----

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  FHintFont = new TFont;
  FIconFont = new TFont;
  FMenuFont = new TFont;
  FHintFont->SetName("Tahoma");
  FIconFont->SetName("Tahoma");
  FMenuFont->SetName("Tahoma");
}

TScreen::~TScreen() {
  Destroying();
  for (TMonitor* m : FMonitors) delete m;
  delete FFonts;
  delete FHintFont;
  delete FIconFont;
  delete FMenuFont;
}

TCustomForm* TScreen::GetForm(Integer Index) const {
  if (Index < 0 || Index >= GetFormCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FForms[size_t(Index)];
}

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

// Must run while the form's controls still exist, because GetParentForm walks up from
// FActiveControl.
void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
  if (FActiveForm == Form) {
    FActiveForm = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

void TScreen::FormActivated(TCustomForm* Form) {
  // Moves the form to the front even if it is already the active one; the event below fires only
  // on a real change. A form that AddForm has not listed is not inserted.
  auto it = std::find(FForms.begin(), FForms.end(), Form);
  if (it != FForms.end()) {
    FForms.erase(it);
    FForms.insert(FForms.begin(), Form);
  }
  if (FActiveForm == Form) return;
  FActiveForm = Form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // Stored before the event, so the handler sees the new control and a nested call with the same
  // one ends at once.
  FActiveControl = Control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

// Rebuilds the list only when the number of monitors changed, which deletes the old TMonitor
// objects, so callers should not keep their pointers. Bounds need no refresh, since TMonitor
// queries them on each call. Handles are the index plus one, leaving 0 for "no monitor".
void TScreen::RefreshMonitors() {
  size_t n = VyxGetMonitors().size();
  if (FMonitors.size() == n) return;
  for (TMonitor* m : FMonitors) delete m;
  FMonitors.clear();
  for (size_t i = 0; i < n; ++i) FMonitors.push_back(new TMonitor(reinterpret_cast<HMONITOR>(i + 1), Integer(i)));
}

Integer TScreen::GetMonitorCount() {
  RefreshMonitors();
  return Integer(FMonitors.size());
}

TMonitor* TScreen::GetMonitor(Integer Index) {
  RefreshMonitors();
  if (Index < 0 || Index >= Integer(FMonitors.size())) throw EListError("List index out of bounds (%d)", {Index});
  return FMonitors[size_t(Index)];
}

namespace {
DWORD MonitorFlags(TMonitorDefaultTo D) {
  return D == mdNull ? MONITOR_DEFAULTTONULL : D == mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}
}  // namespace

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default) {
  HMONITOR h = ::MonitorFromPoint(Point, MonitorFlags(Default));
  // Turns the handle back into an index, so handle 2 gives GetMonitor(1). A null handle, possible
  // with mdNull, gives nullptr.
  return h ? GetMonitor(Integer(reinterpret_cast<uintptr_t>(h)) - 1) : nullptr;
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) {
  HMONITOR h = ::MonitorFromRect(&Rect, MonitorFlags(Default));
  return h ? GetMonitor(Integer(reinterpret_cast<uintptr_t>(h)) - 1) : nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) {
  HMONITOR h = ::MonitorFromWindow(Handle, MonitorFlags(Default));
  return h ? GetMonitor(Integer(reinterpret_cast<uintptr_t>(h)) - 1) : nullptr;
}

TRect TScreen::GetDesktopRect() {
  return Bounds(GetDesktopLeft(), GetDesktopTop(), GetDesktopWidth(), GetDesktopHeight());
}

TRect TScreen::GetWorkAreaRect() {
  RECT r;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// FCursor keeps crDefault as given, but the arrow is looked up for it, so a handle registered for
// crArrow also serves crDefault.
void TScreen::SetCursor(TCursor Value) {
  FCursor = Value;
  ::SetCursor(GetCursors(Value == crDefault ? crArrow : Value));
}

HCURSOR TScreen::GetCursors(Integer Index) {
  // Registered handles come first, so SetCursors can replace a built-in cursor as well as add new
  // values.
  for (auto& [i, h] : FCursors)
    if (i == Index) return h;
  const char* id = IDC_ARROW;
  switch (Index) {
    case crNone: return 0;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: id = IDC_SIZEWE; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: id = IDC_WAIT; break;
    case crNo: case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    default: break;
  }
  return LoadCursor(0, id);
}

// Only stores the handle: a cursor already showing changes at the next SetCursor, and TScreen does
// not destroy the handle it replaces.
void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  for (auto& [i, h] : FCursors)
    if (i == Index) {
      h = Handle;
      return;
    }
  FCursors.emplace_back(Index, Handle);
}

namespace {
int CollectFont(const LOGFONTA* Font, const TEXTMETRICA*, DWORD, LPARAM Data) {
  reinterpret_cast<std::set<String>*>(Data)->insert(Font->lfFaceName);
  // A nonzero result continues the enumeration.
  return 1;
}
}  // namespace

// Enumerates the fonts once and keeps the list, which TScreen owns, so fonts installed later do
// not appear. The set sorts the names and removes duplicates.
TStrings* TScreen::GetFonts() {
  if (!FFonts) {
    FFonts = new TStringList;
    std::set<String> names;
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, nullptr, &CollectFont, LPARAM(&names));
    ReleaseDC(0, dc);
    for (const String& n : names) FFonts->Add(n);
  }
  return FFonts;
}
