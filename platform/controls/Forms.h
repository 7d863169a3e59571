// Forms: TCustomForm and TForm, TFrame, TApplication, TScreen with its monitors, THintWindow.
//
// A form is a top-level window (WS_POPUP, no non-client area headless: the client area is the
// window). Show makes the windows and shows them; Close asks OnCloseQuery and OnClose and then
// hides (or frees, with caFree); ShowModal runs a message loop until ModalResult is set. A form
// built from its text form (ReadComponentFromText or TApplication::CreateForm with a registered
// text) gets Loaded on every component and then OnCreate.
#pragma once

#include <functional>
#include <vector>

#include "Controls.h"

class TApplication;
class TScreen;
class THintWindow;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
VYX_ENUM_INFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
VYX_SET_INFO(TBorderIcons, TBorderIcon)
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
VYX_ENUM_INFO(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
VYX_ENUM_INFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
              poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
VYX_ENUM_INFO(TWindowState, wsNormal, wsMinimized, wsMaximized)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
VYX_ENUM_INFO(TCloseAction, caNone, caHide, caFree, caMinimize)
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
VYX_EVENT_INFO(TCloseEvent, "Sender", "Action")
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
VYX_EVENT_INFO(TCloseQueryEvent, "Sender", "CanClose")

// A scrolling control's scroll bar settings. Headless windows have no non-client area, so the bars
// are not drawn: the values are kept, and Position moves the children as scrolling would.
class TControlScrollBar : public TPersistent {
  VYX_CLASS(TControlScrollBar, TPersistent)
  VYX_PUBLISHED(TControlScrollBar)
  TControlScrollBar() = default;
  void Assign(TPersistent* Source) override;
  Integer GetIncrement() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  Integer GetMargin() const { return FMargin; }
  void SetMargin(Integer Value) { FMargin = Value; }
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer GetRange() const { return FRange; }
  void SetRange(Integer Value) { FRange = Value < 0 ? 0 : Value; }
  bool GetTracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  friend class TScrollingWinControl;
  class TScrollingWinControl* FControl = nullptr;
  bool FHorizontal = true;
  Integer FIncrement = 8;
  Integer FMargin = 0;
  Integer FPosition = 0;
  Integer FRange = 0;
  bool FTracking = false;
  bool FVisible = true;
};

class TScrollingWinControl : public TWinControl {
  VYX_CLASS(TScrollingWinControl, TWinControl)
  VYX_PUBLISHED(TScrollingWinControl)
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;
  bool GetAutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  // Moves the children by the change of a bar's position.
  void ScrollBy(Integer DeltaX, Integer DeltaY);

 private:
  bool FAutoScroll = true;
  TControlScrollBar* FHorzScrollBar;
  TControlScrollBar* FVertScrollBar;
};

class TCustomForm : public TScrollingWinControl {
  VYX_CLASS(TCustomForm, TScrollingWinControl)
  VYX_PUBLISHED(TCustomForm)
  explicit TCustomForm(TComponent* AOwner);
  // A form without a stored text form (CreateNew).
  TCustomForm(TComponent* AOwner, Integer Dummy);
  ~TCustomForm() override;

  void Show();
  void Hide();
  void Close();
  // The form's close box: the same as Close.
  bool CloseQuery();
  virtual Integer ShowModal();
  // Frees the form once the messages being handled are done (CM_RELEASE).
  void Release();
  void BringToFront();

  TWinControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons GetBorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
  TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool GetKeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  bool GetScaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  bool GetActive() const { return FActive; }
  TFormState GetFormState() const { return FFormState; }
  Integer GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
  TCanvas* GetCanvas() const { return FCanvas; }
  TCanvas* Canvas() const { return FCanvas; }
  TIcon* GetIcon() const { return FIcon; }
  void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
  bool GetVisibleProp() const { return FVisible; }
  void SetVisibleProp(bool Value);
  bool GetOldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  // The height of the form font's text when the form was designed (kept for scaling).
  Integer GetTextHeight() const { return FTextHeight; }
  void SetTextHeight(Integer Value) { FTextHeight = Value; }
  Integer GetClientWidthProp() { return GetClientWidth(); }
  Integer GetClientHeightProp() { return GetClientHeight(); }
  bool IsClientSizeStored() const { return false; }

  void DefocusControl(TWinControl* Control, bool Removing) override;
  bool FocusControl(TWinControl* Control) override;
  void FocusedControlChanged(TWinControl* Control) override;
  bool PreviewKey(TWMKey& Message, UINT Kind) override;
  bool SetFocusedControl(TWinControl* Control);
  TWinControl* GetFocusedControl() const { return FFocusedControl; }
  bool Showing() override;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  void DoCreate() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  void Loaded() override;
  void CMShowingChanged(TMessage& Message);
  void CMDialogKey(TCMDialogKey& Message);
  void WMActivate(TWMActivate& Message);
  void WMClose(TMessage& Message);
  void PlaceOnScreen();
  void CloseModal();

  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDefaultPosOnly;
  TWindowState FWindowState = wsNormal;
  TRect FRestoreBounds;
  TModalResult FModalResult = mrNone;
  bool FKeyPreview = false;
  bool FScaled = true;
  bool FActive = false;
  bool FOldCreateOrder = false;
  Integer FPixelsPerInch = 96;
  Integer FTextHeight = 13;
  TFormState FFormState;
  TControlCanvas* FCanvas;
  TIcon* FIcon;
  bool FCreated = false;
};
using TFormClass = TClass;

class TForm : public TCustomForm {
  VYX_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  TForm(TComponent* AOwner, Integer Dummy) : TCustomForm(AOwner, Dummy) {}
};

// A group of controls placed on forms as a unit.
class TFrame : public TScrollingWinControl {
  VYX_CLASS(TFrame, TScrollingWinControl)
  explicit TFrame(TComponent* AOwner);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
};

// ---- Hints ----

class THintWindow : public TCustomControl {
  VYX_CLASS(THintWindow, TCustomControl)
  explicit THintWindow(TComponent* AOwner);
  // Shows the text at Rect (screen coordinates) above every other window, without activating.
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, Pointer AData);
  void ReleaseHandle();
  bool IsHintShowing();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};
using THintWindowClass = TClass;

using TMessageEvent = TEvent<void(TMsg& Msg, bool& Handled)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TEvent<void(TObject* Sender, Exception* E)>;
using TShowHintEvent = TEvent<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TApplication : public TComponent {
  VYX_CLASS(TApplication, TComponent)
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize() {}
  // Makes a form owned by the application (from its registered text form when there is one); the
  // first one made becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = static_cast<T*>(CreateFormOfClass(T::StaticClass()));
  }
  TCustomForm* CreateFormOfClass(TClass FormClass);
  // Shows the main form and handles messages until Terminate (or the main form closes).
  void Run();
  // Handles every waiting message (and paints), then returns.
  void ProcessMessages();
  // Handles one message, or idles and waits for one.
  void HandleMessage();
  void Terminate();
  bool GetTerminated() const { return FTerminated; }
  bool Terminated() const { return FTerminated; }
  // Restarts a terminated application (tests run several loops in one process).
  void ResetTerminated() { FTerminated = false; }
  TCustomForm* GetMainForm() const { return FMainForm; }
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Value) { FMainForm = Value; }
  HWND GetHandle();
  HWND Handle() { return GetHandle(); }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  String GetExeName() const;
  void HandleException(TObject* Sender);
  void ShowException(Exception* E);
  // Whether a modal loop is running.
  bool GetModalLevel() const { return FModalLevel > 0; }
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }
  void Minimize();
  void Restore();
  void BringToFront();

  // Hints.
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  Integer GetHintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer GetHintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer GetHintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  TColor GetHintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  String GetHint() const { return FHint; }
  void SetHint(const String& Value);
  void ActivateHint(const TPoint& CursorPos);
  void CancelHint();
  void HideHint();
  THintWindow* GetHintWindow() const { return FHintWindow; }
  static TClass& HintWindowClass();
  // The control under the mouse (what CM_MOUSEENTER last went to).
  TControl* GetMouseControl() const { return FMouseControl; }
  // Sends CM_MOUSELEAVE and CM_MOUSEENTER when the control under the pointer changed; runs after
  // every mouse message and when idle.
  void DoMouseIdle();

  TNotifyEvent OnIdleNotify;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // Internal: forms tell the application about themselves.
  void FormDestroyed(TCustomForm* Form);
  void ControlDestroyed(TControl* Control);

 private:
  bool ProcessMessage(MSG& Msg);
  void Idle(const MSG& Msg);
  void WndProc(TMessage& Message);
  void HintTimerExpired();
  bool IsKeyMsg(MSG& Msg);

  HWND FHandle = 0;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FHandleCreated = false;
  Integer FModalLevel = 0;
  String FTitle;
  String FHint;
  bool FShowHint = true;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  TColor FHintColor = clInfoBk;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TControl* FMouseControl = nullptr;
  bool FHintActive = false;
  UINT_PTR FHintTimer = 0;
  enum { htNone, htShow, htHide } FHintTimerKind = htNone;
};

// ---- Screen ----

class TMonitor : public TObject {
  VYX_CLASS(TMonitor, TObject)
  TMonitor(HMONITOR AHandle, Integer ANum) : FHandle(AHandle), FNum(ANum) {}
  HMONITOR GetHandle() const { return FHandle; }
  Integer GetMonitorNum() const { return FNum; }
  TRect GetBoundsRect() const;
  TRect GetWorkareaRect() const;
  Integer GetLeft() const { return GetBoundsRect().Left; }
  Integer GetTop() const { return GetBoundsRect().Top; }
  Integer GetWidth() const { return GetBoundsRect().Width(); }
  Integer GetHeight() const { return GetBoundsRect().Height(); }
  bool GetPrimary() const;

 private:
  HMONITOR FHandle;
  Integer FNum;
};

enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TScreen : public TComponent {
  VYX_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // Forms in z-order, the active one first.
  Integer GetFormCount() const { return Integer(FForms.size()); }
  TCustomForm* GetForm(Integer Index) const;
  Integer GetCustomFormCount() const { return GetFormCount(); }
  TCustomForm* GetCustomForm(Integer Index) const { return GetForm(Index); }
  TCustomForm* GetActiveForm() const { return FActiveForm; }
  TCustomForm* GetActiveCustomForm() const { return FActiveForm; }
  TWinControl* GetActiveControl() const { return FActiveControl; }
  Integer GetMonitorCount();
  TMonitor* GetMonitor(Integer Index);
  TMonitor* MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default = mdNearest);
  TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = mdNearest);
  TMonitor* MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default = mdNearest);
  TMonitor* GetPrimaryMonitor() { return GetMonitor(0); }
  Integer GetWidth() { return GetSystemMetrics(SM_CXSCREEN); }
  Integer GetHeight() { return GetSystemMetrics(SM_CYSCREEN); }
  Integer GetDesktopLeft() { return GetSystemMetrics(SM_XVIRTUALSCREEN); }
  Integer GetDesktopTop() { return GetSystemMetrics(SM_YVIRTUALSCREEN); }
  Integer GetDesktopWidth() { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
  Integer GetDesktopHeight() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }
  TRect GetDesktopRect();
  TRect GetWorkAreaRect();
  Integer GetPixelsPerInch() const { return 96; }
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The cursor handle of a cursor value; an unknown value gives the default cursor.
  HCURSOR GetCursors(Integer Index);
  void SetCursors(Integer Index, HCURSOR Handle);
  TStrings* GetFonts();
  TFont* GetHintFont() const { return FHintFont; }
  TFont* GetIconFont() const { return FIconFont; }
  TFont* GetMenuFont() const { return FMenuFont; }

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

  // Internal: forms report themselves.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void FormActivated(TCustomForm* Form);
  void SetActiveControl(TWinControl* Control);

 private:
  void RefreshMonitors();
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  std::vector<TMonitor*> FMonitors;
  TCursor FCursor = crDefault;
  std::vector<std::pair<Integer, HCURSOR>> FCursors;
  TStringList* FFonts = nullptr;
  TFont* FHintFont;
  TFont* FIconFont;
  TFont* FMenuFont;
};

// Registers the control, form, menu and dialog classes of this library for the form reader (done
// once, when the application is first used).
void RegisterStandardControlClasses();

// The one application and screen, made on first use.
TApplication* Application();
TScreen* Screen();

// Text forms of form classes, for TApplication::CreateForm (the stand-in for form resources).
void RegisterFormText(const String& ClassName, const String& Text);
void UnregisterFormText(const String& ClassName);
// Reads the registered text form of Instance's class into it, if there is one (then DoCreate runs).
bool InitInheritedComponent(TComponent* Instance);

// Tests answer a modal form here: the handler runs once the form is shown, before its loop; it may
// inject input, set ModalResult or call Close. Without one, the loop waits for messages.
using TVyxModalHandler = std::function<void(TCustomForm* Form)>;
void VyxSetModalHandler(TVyxModalHandler Handler);
