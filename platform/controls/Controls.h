// Controls: TControl, TWinControl, TGraphicControl, TCustomControl, the control canvas and Mouse.
//
// Messages reach a control through WindowProc (WndProc unless replaced), which calls Dispatch. A
// class handles messages by number in its Dispatch and hands the rest to its parent class's; what
// no class handles goes to DefaultHandler (for a windowed control: the window's default procedure):
//
//   void TFoo::Dispatch(TMessage& Message) {
//     switch (Message.Msg) {
//       case CM_MOUSEENTER: CMMouseEnter(Message); break;   // may call inherited::Dispatch itself
//       default: inherited::Dispatch(Message);
//     }
//   }
//
// A windowed control gets its window when its handle is first needed (HandleNeeded): showing a
// form makes the windows of its visible children. Graphic controls paint into their parent's DC
// during the parent's WM_PAINT, moved to their position with the window origin.
#pragma once

#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Menus.h"
#include "Messages.h"
#include "TypInfo.h"
#include "WinUser.h"
#include "WinUserUI.h"

class TWinControl;
class TCustomForm;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
VYX_ENUM_INFO(TAlignment, taLeftJustify, taRightJustify, taCenter)
enum TLeftRight { lrLeftJustify = taLeftJustify, lrRightJustify = taRightJustify };
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
VYX_ENUM_INFO(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
VYX_ENUM_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
VYX_ENUM_INFO(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
VYX_SET_INFO(TAnchors, TAnchorKind)
enum TMouseButton { mbLeft, mbRight, mbMiddle };
VYX_ENUM_INFO(TMouseButton, mbLeft, mbRight, mbMiddle)
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
VYX_ENUM_INFO(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateFlag>;
VYX_SET_INFO(TShiftState, TShiftStateFlag)
// The border of a form; TBorderStyle is its first two values.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
VYX_ENUM_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
VYX_ENUM_INFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
enum TTextLayout { tlTop, tlCenter, tlBottom };
VYX_ENUM_INFO(TTextLayout, tlTop, tlCenter, tlBottom)

using TCaption = String;
using THelpContext = Integer;
using TModalResult = Integer;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrAll = mrNo + 1, mrNoToAll = mrAll + 1,
                       mrYesToAll = mrNoToAll + 1;

using TCursor = SmallInt;
PTypeInfo TypeInfo_TCursor();
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;
// The cursor constants by name ("crHandPoint"), case ignored, and back; false when there is none.
bool IdentToCursor(const String& Ident, Integer& Cursor);
bool CursorToIdent(Integer Cursor, String& Ident);

enum TControlStateFlag {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateFlag>;
enum TControlStyleFlag {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents
};
using TControlStyle = TSet<TControlStyleFlag>;

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
VYX_EVENT_INFO(TMouseEvent, "Sender", "Button", "Shift", "X", "Y")
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
VYX_EVENT_INFO(TMouseMoveEvent, "Sender", "Shift", "X", "Y")
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
VYX_EVENT_INFO(TKeyEvent, "Sender", "Key", "Shift")
using TKeyPressEvent = TEvent<void(TObject* Sender, Char& Key)>;
VYX_EVENT_INFO(TKeyPressEvent, "Sender", "Key")

// The shift state of mouse message keys (MK_) and of the keyboard (Alt from the key data).
TShiftState KeysToShiftState(Word Keys);
TShiftState KeyDataToShiftState(LONG KeyData);

struct THintInfo {
  TControl* HintControl = nullptr;
  TClass HintWindowClass = nullptr;
  TPoint HintPos;  // screen
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;
  TPoint CursorPos;  // in HintControl's client coordinates
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  String HintStr;
  Pointer HintData = nullptr;
};

class TControl;

// Smallest and largest size of a control (0: no limit); SetBounds keeps the size inside them.
class TSizeConstraints : public TPersistent {
  VYX_CLASS(TSizeConstraints, TPersistent)
  VYX_PUBLISHED(TSizeConstraints)
  explicit TSizeConstraints(TControl* AControl = nullptr) : FControl(AControl) {}
  void Assign(TPersistent* Source) override;
  Integer GetMaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value) { SetLimit(FMaxHeight, Value); }
  Integer GetMaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value) { SetLimit(FMaxWidth, Value); }
  Integer GetMinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value) { SetLimit(FMinHeight, Value); }
  Integer GetMinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value) { SetLimit(FMinWidth, Value); }
  // Width and Height cut to the limits.
  void Apply(Integer& Width, Integer& Height) const;
  TNotifyEvent OnChange;

 private:
  void SetLimit(Integer& Field, Integer Value);
  TControl* FControl;
  Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// A canvas that draws on a control: the control's window DC, or its parent's moved to the control's
// position for a graphic control; a memory DC when there is no window yet (for measuring text).
class TControlCanvas : public TCanvas {
  VYX_CLASS(TControlCanvas, TCanvas)
  TControlCanvas() = default;
  ~TControlCanvas() override;
  void FreeHandle();
  TControl* GetControl() const { return FControl; }
  void SetControl(TControl* Value);

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = 0;  // 0 with FMemoryDC
  bool FMemoryDC = false;
};

class TControl : public TComponent {
  VYX_CLASS(TControl, TComponent)
  VYX_PUBLISHED(TControl)
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // ---- messages ----
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  TWndMethod GetWindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod Value) { FWindowProc = Value; }

  // ---- geometry ----
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  Integer GetLeft() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  Integer GetTop() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect GetClientRect();
  Integer GetClientWidth() { return GetClientRect().Width(); }
  void SetClientWidth(Integer Value);
  Integer GetClientHeight() { return GetClientRect().Height(); }
  void SetClientHeight(Integer Value);
  // The screen position of the client area's origin.
  virtual TPoint GetClientOrigin();
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);
  TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr);
  TPoint ParentToClient(const TPoint& P, TWinControl* AParent = nullptr);
  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors GetAnchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  bool GetAutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  // The size AutoSize would give; false when the control has no natural size.
  virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
  void AdjustSize();

  // ---- tree ----
  TWinControl* GetParent() const { return FParent; }
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  bool HasParent() override { return true; }
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;
  void BringToFront();
  void SendToBack();
  void SetZOrder(bool TopMost);

  // ---- state ----
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Visible() const { return FVisible; }
  void Show();
  void Hide();
  bool GetEnabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  bool Enabled() const { return FEnabled; }
  // Visible here and in every parent up to a top-level form that is shown.
  virtual bool Showing();
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  String GetText();
  void SetText(const String& Value);
  String GetCaption() { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool GetParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  TSizeConstraints* GetConstraints() const { return FConstraints; }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  THelpContext GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  TBiDiMode GetBiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  // The mode is stored only: text is laid out left to right whatever it says, except for the flags
  // these give to DrawText.
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
  // Flags with DT_RTLREADING added for a right-to-left reading order and DT_LEFT / DT_RIGHT swapped
  // for a right-to-left alignment.
  UINT DrawTextBiDiModeFlags(UINT Flags) const;
  TControlState& ControlState() { return FControlState; }
  TControlStyle& ControlStyle() { return FControlStyle; }
  TControlState GetControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  TControlStyle GetControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  bool GetMouseCapture();
  void SetMouseCapture(bool Value);

  // ---- painting ----
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // ---- events ----
  virtual void Click();
  virtual void DblClick();
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  // ---- hit tests ----
  // Whether the control answers the mouse at P (client coordinates): CM_HITTEST.
  bool HitTest(const TPoint& P);

  void Loaded() override;

 protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void Resize();
  virtual void Changed();
  virtual void FontChanged();
  virtual void TextChanged() {}
  virtual void VisibleChanging() {}
  virtual void RequestAlign();
  // Left, top, width and height as a control applies them (windowed controls move their window).
  virtual void DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ReadState(TReader* Reader) override;

  // Handlers by message number.
  void WMMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void WMMouseUp(TWMMouse& Message, TMouseButton Button);
  void WMMouseMove(TWMMouse& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMHitTest(TCMHitTest& Message);

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  bool FVisible = true;
  bool FEnabled = true;
  bool FAutoSize = false;
  TColor FColor = clWindow;
  bool FParentColor = false;
  TFont* FFont;
  TSizeConstraints* FConstraints;
  bool FParentFont = true;
  String FText;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  THelpContext FHelpContext = 0;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TControlState FControlState;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TWndMethod FWindowProc;
  bool FMouseInControl = false;
  // The parent's client size when the anchors were last applied.
  TSize FAnchorBase{-1, -1};

 private:
  friend class TWinControl;
  void FontChangedHandler(TObject*) { FontChanged(); }
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool IsShowHintStored() const { return !FParentShowHint; }
  TCursor GetCursorProp() const { return FCursor; }
};
using TControlClass = TClass;

struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  Pointer Param = nullptr;
  TWndClass WindowClass;
  String WinClassName;
};

LRESULT VyxControlWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

class TWinControl : public TControl {
  VYX_CLASS(TWinControl, TControl)
  VYX_PUBLISHED(TWinControl)
  explicit TWinControl(TComponent* AOwner);
  // A window parented to a window that is not a control (the host of an embedded control).
  static TWinControl* CreateParented(TClass AClass, HWND ParentWindow);
  ~TWinControl() override;

  HWND GetHandle();  // makes the window when it is missing
  HWND Handle() { return GetHandle(); }
  bool HandleAllocated() const { return FHandle != 0; }
  void HandleNeeded();
  HWND GetParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);

  Integer GetControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
  Integer ControlCount() const { return GetControlCount(); }
  // Graphic controls first, then windowed ones, each in z-order from the bottom.
  TControl* GetControl(Integer Index) const;
  TControl* Controls(Integer Index) const { return GetControl(Index); }
  bool ContainsControl(TControl* Control);
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // The child at P (client coordinates), topmost first: windowed children before graphic ones.
  TControl* ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls = false);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  TBrush* GetBrush() const { return FBrush; }
  Integer GetTabOrder() const;
  void SetTabOrder(Integer Value);
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  virtual bool CanFocus();
  virtual void SetFocus();
  virtual bool Focused();
  bool Showing() override;

  // Paints the control and its children at X, Y of DC, as they show on the screen.
  void PaintTo(HDC DC, Integer X, Integer Y);
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y) { PaintTo(Canvas->GetHandle(), X, Y); }
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void Realign();
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TRect GetClientRect() override;
  void SetEnabled(bool Value) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  // The window procedure's entry: WindowProc, with exceptions handed to the application.
  void MainWndProc(TMessage& Message);

  // Called on the top-level control (a form overrides them): a child leaves or can no longer take
  // the focus; a child asks for the focus (true: done); a child got the focus; a key goes to the
  // top-level control first (true: it took the key).
  virtual void DefocusControl(TWinControl* Control, bool Removing);
  virtual bool FocusControl(TWinControl* Control);
  virtual void FocusedControlChanged(TWinControl* Control);
  virtual bool PreviewKey(TWMKey& Message, UINT Kind);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  void DestroyHandle();
  void RecreateWnd();
  virtual void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  void UpdateControlState();
  void UpdateShowing();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect&) {}
  virtual void PaintWindow(HDC DC);
  void PaintHandler(TWMPaint& Message);
  void PaintControls(HDC DC, TControl* First);
  virtual void DoEnter();
  virtual void DoExit();
  virtual bool DoKeyDown(TWMKey& Message);
  virtual bool DoKeyPress(TWMKey& Message);
  virtual bool DoKeyUp(TWMKey& Message);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  // Whether the control uses the key itself instead of leaving it to the form (Tab, arrows, Enter,
  // Escape): WM_GETDLGCODE.
  virtual bool WantsKey(Word Key);
  void DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void FontChanged() override;
  void RequestAlign() override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  void ChildrenChangedBounds();

  void WMPaint(TWMPaint& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMKeyDown(TWMKey& Message);
  void WMKeyUp(TWMKey& Message);
  void WMChar(TWMKey& Message);
  void WMWindowPosChanged(TWMWindowPosChanged& Message);
  void WMNCDestroy(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMDialogKey(TCMDialogKey& Message);
  // Passes a mouse message to the graphic child under the pointer (or holding the capture); true
  // when one took it.
  bool IsControlMouseMsg(TWMMouse& Message);

  HWND FHandle = 0;
  HWND FParentWindow = 0;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;     // graphic children
  std::vector<TWinControl*> FWinControls;
  std::vector<TWinControl*> FTabList;
  TBrush* FBrush;
  bool FTabStop = false;
  Integer FAlignLevel = 0;
  bool FShowing = false;
  bool FInSetBounds = false;
  TWinControl* FFocusedChild = nullptr;

 private:
  friend class TControl;
  friend LRESULT VyxControlWndProc(HWND, UINT, WPARAM, LPARAM);
  void ReadTabOrder(Integer Value) { SetTabOrder(Value); }
  bool IsTabStopStored() const { return true; }
  void SyncBoundsFromWindow();
};

class TGraphicControl : public TControl {
  VYX_CLASS(TGraphicControl, TControl)
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() const { return FCanvas; }
  TCanvas* Canvas() const { return FCanvas; }
  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Paint() {}
  void WMPaint(TWMPaint& Message);

 private:
  TControlCanvas* FCanvas;
};

class TCustomControl : public TWinControl {
  VYX_CLASS(TCustomControl, TWinControl)
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() const { return FCanvas; }
  TCanvas* Canvas() const { return FCanvas; }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;

 private:
  TControlCanvas* FCanvas;
};

// The control whose window this is, or nullptr.
TWinControl* FindControl(HWND Handle);
// The control at a screen point: the deepest windowed control, then its graphic child there.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TControl* FindVCLWindow(const TPoint& Pos);
TCustomForm* GetParentForm(TControl* Control);
// A graphic control holding the mouse (csCaptureMouse during a press).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// Whether Key is the accelerator of Caption: the letter after a single '&', any case.
bool IsAccel(Word Key, const String& Caption);
// Moves the window origin of DC so that logical (0, 0) lies at DX, DY of what it was.
void MoveWindowOrg(HDC DC, Integer DX, Integer DY);

// Handed every exception a window procedure raises; the application installs its handler.
using TVyxExceptionHandler = void (*)(TObject* Sender);
void VyxSetExceptionHandler(TVyxExceptionHandler Handler);

class TMouse {
 public:
  TPoint GetCursorPos();
  void SetCursorPos(const TPoint& Value);
  HWND GetCapture();
  void SetCapture(HWND Value);
  bool GetMousePresent() { return true; }
  bool GetWheelPresent() { return true; }
  Integer GetWheelScrollLines() { return 3; }
  Integer GetDragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(Integer Value) { FDragThreshold = Value; }

 private:
  Integer FDragThreshold = 5;
};
TMouse* Mouse();
