// TControl, TGraphicControl and the control canvas; TWinControl lives in Controls_WinControl.cpp.
#include "Controls.h"

#include <algorithm>

#include "ControlsInternal.h"

VYX_IMPLEMENT_CLASS(TSizeConstraints)
VYX_IMPLEMENT_CLASS(TControlCanvas)
VYX_IMPLEMENT_CLASS(TControl)
VYX_IMPLEMENT_CLASS(TGraphicControl)

PTypeInfo TypeInfo_TCursor() {
  static PTypeInfo ti = MakeIntegerTypeInfo("TCursor", otSWord, -32768, 32767);
  return ti;
}

namespace {
// crSizeAll before crSize: both are -22, and the newer name is the one written back.
const TIdentMapEntry CursorMap[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
    {crIBeam, "crIBeam"}, {crSizeAll, "crSizeAll"}, {crSize, "crSize"}, {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"}};
}  // namespace

bool IdentToCursor(const String& Ident, Integer& Cursor) { return IdentToInt(Ident, Cursor, CursorMap); }
bool CursorToIdent(Integer Cursor, String& Ident) { return IntToIdent(Cursor, Ident, CursorMap); }

VYX_BEGIN_PUBLISHED(TSizeConstraints)
  VYX_PROP(MaxHeight, GetMaxHeight, SetMaxHeight).Default(0),
  VYX_PROP(MaxWidth, GetMaxWidth, SetMaxWidth).Default(0),
  VYX_PROP(MinHeight, GetMinHeight, SetMinHeight).Default(0),
  VYX_PROP(MinWidth, GetMinWidth, SetMinWidth).Default(0),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TControl)
  VYX_PROP(Left, GetLeft, SetLeft),
  VYX_PROP(Top, GetTop, SetTop),
  VYX_PROP(Width, GetWidth, SetWidth),
  VYX_PROP(Height, GetHeight, SetHeight),
  VYX_PROP(Align, GetAlign, SetAlign).Default(alNone),
  VYX_PROP(Anchors, GetAnchors, SetAnchors).Default(TAnchors{akLeft, akTop}),
  VYX_PROP(Color, GetColor, SetColor).Type(TypeInfo_TColor()).Stored(&TControl::IsColorStored),
  VYX_PROP(Constraints, GetConstraints, SetConstraints),
  VYX_PROP(Cursor, GetCursorProp, SetCursor).Type(TypeInfo_TCursor()).Default(crDefault),
  VYX_PROP(Enabled, GetEnabled, SetEnabled).Default(true),
  VYX_PROP(Font, GetFont, SetFont).Stored(&TControl::IsFontStored),
  VYX_PROP(Hint, GetHint, SetHint),
  VYX_PROP(HelpContext, GetHelpContext, SetHelpContext).Default(0),
  VYX_PROP(ParentColor, GetParentColor, SetParentColor).Default(false),
  VYX_PROP(ParentFont, GetParentFont, SetParentFont).Default(true),
  VYX_PROP(ParentShowHint, GetParentShowHint, SetParentShowHint).Default(true),
  VYX_PROP(PopupMenu, GetPopupMenu, SetPopupMenu),
  VYX_PROP(ShowHint, GetShowHint, SetShowHint).Stored(&TControl::IsShowHintStored),
  VYX_PROP(Visible, GetVisible, SetVisible).Default(true),
  VYX_PROP(BiDiMode, GetBiDiMode, SetBiDiMode).Default(bdLeftToRight),
  VYX_PROP(OnClick, OnClick, OnClick),
  VYX_PROP(OnDblClick, OnDblClick, OnDblClick),
  VYX_PROP(OnMouseDown, OnMouseDown, OnMouseDown),
  VYX_PROP(OnMouseMove, OnMouseMove, OnMouseMove),
  VYX_PROP(OnMouseUp, OnMouseUp, OnMouseUp),
  VYX_PROP(OnMouseEnter, OnMouseEnter, OnMouseEnter),
  VYX_PROP(OnMouseLeave, OnMouseLeave, OnMouseLeave),
VYX_END_PUBLISHED

namespace vyx_controls {

// The control that has the mouse capture. It is kept beside the system capture because a control
// without a window borrows its parent's, and the window handle alone can't tell which child is
// meant.
TControl*& CaptureControlRef() {
  static TControl* c = nullptr;
  return c;
}

TVyxExceptionHandler& ExceptionHandlerRef() {
  static TVyxExceptionHandler h = nullptr;
  return h;
}

// A local static is built on first use, so hooks can be added while other units are still
// initialising.
std::vector<TControlDestroyedHook>& DestroyedHooks() {
  static std::vector<TControlDestroyedHook> h;
  return h;
}

// While true, SetBounds leaves FAnchorBase alone, so that moves caused by the anchors don't shift
// the base they are computed from.
bool& ApplyingAnchors() {
  static bool b = false;
  return b;
}

}  // namespace vyx_controls

using namespace vyx_controls;

void VyxAddControlDestroyedHook(TControlDestroyedHook Hook) { DestroyedHooks().push_back(Hook); }
void VyxSetExceptionHandler(TVyxExceptionHandler Handler) { ExceptionHandlerRef() = Handler; }

TShiftState KeysToShiftState(Word Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s += ssShift;
  if (Keys & MK_CONTROL) s += ssCtrl;
  if (Keys & MK_LBUTTON) s += ssLeft;
  if (Keys & MK_RBUTTON) s += ssRight;
  if (Keys & MK_MBUTTON) s += ssMiddle;
  // The mouse message carries no Alt flag, so the key state is asked; a negative value means the
  // key is down.
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LONG KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  // Bit 29 of a key message's data is set while Alt is held.
  if (KeyData & (1 << 29)) s += ssAlt;
  return s;
}

// The first single '&' decides and the search ends there. In "Save && E&xit" the pair is skipped
// as a literal ampersand and the key is X, in either case. An '&' at the very end has no letter
// after it and is ignored.
bool IsAccel(Word Key, const String& Caption) {
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(String(1, Caption[i + 1])) == AnsiUpperCase(String(1, char(Key)));
  }
  return false;
}

void MoveWindowOrg(HDC DC, Integer DX, Integer DY) {
  POINT p;
  GetWindowOrgEx(DC, &p);
  // Subtracting moves the drawing the other way: from origin (0, 0) with DX 10 and DY 5 the window
  // origin becomes (-10, -5), and logical (0, 0) lands on device (10, 5).
  SetWindowOrgEx(DC, p.X - DX, p.Y - DY, nullptr);
}

TControl* GetCaptureControl() {
  TControl* c = CaptureControlRef();
  if (!c) return nullptr;
  // The capture ends when the window holding it lost it.
  HWND cap = GetCapture();
  auto* wc = dynamic_cast<TWinControl*>(c);
  // The window that should hold the capture: the control's own, or the parent's for a control
  // without a window; 0 when neither has a handle yet.
  HWND holder = wc ? (wc->HandleAllocated() ? wc->Handle() : 0)
                   : (c->Parent() && c->Parent()->HandleAllocated() ? c->Parent()->Handle() : 0);
  if (!cap || cap != holder) {
    CaptureControlRef() = nullptr;
    // The stale record is dropped, and the answer is the control, if one is found, whose window
    // has the capture now.
    return FindControl(cap);
  }
  return c;
}

void SetCaptureControl(TControl* Control) {
  // Cleared first, so code that runs during the window calls below finds no outdated control.
  CaptureControlRef() = nullptr;
  if (!Control) {
    ReleaseCapture();
    return;
  }
  if (auto* wc = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(wc->Handle());
  } else if (Control->Parent()) {
    SetCapture(Control->Parent()->Handle());
  }
  // Recorded even for a control that has neither a window nor a parent; the next GetCaptureControl
  // finds no holder for it and drops it again.
  CaptureControlRef() = Control;
}

// ---- TSizeConstraints ----

void TSizeConstraints::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSizeConstraints*>(Source);
  if (!s) {
    inherited::Assign(Source);
    return;
  }
  FMaxHeight = s->FMaxHeight;
  FMaxWidth = s->FMaxWidth;
  FMinHeight = s->FMinHeight;
  FMinWidth = s->FMinWidth;
  // The four fields were copied raw; this one call runs the limit checks, OnChange and the resize
  // once for all of them.
  SetLimit(FMinWidth, FMinWidth);
}

// Field is one of the four limits. Negative values become 0, which means no limit. With a minimum
// width of 50, a maximum of 30 ends up as 50.
void TSizeConstraints::SetLimit(Integer& Field, Integer Value) {
  Field = std::max(Value, 0);
  // A maximum below the minimum moves with it.
  if (FMaxWidth && FMaxWidth < FMinWidth) FMaxWidth = FMinWidth;
  if (FMaxHeight && FMaxHeight < FMinHeight) FMaxHeight = FMinHeight;
  if (OnChange) OnChange(this);
  if (FControl && !FControl->ComponentState().Contains(csLoading))
    FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

void TSizeConstraints::Apply(Integer& Width, Integer& Height) const {
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
  // The minimum is applied after the maximum and so has the last word.
  if (Width < FMinWidth) Width = FMinWidth;
  if (Height < FMinHeight) Height = FMinHeight;
}

// ---- TControlCanvas ----

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  // The old context belongs to the previous control's window, so it must go before the control
  // changes.
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC dc = FDeviceContext;
  // The field is emptied first, so nothing called from SetHandle can pick up a context about to be
  // freed.
  FDeviceContext = nullptr;
  SetHandle(nullptr);
  // A memory context has to be deleted, while one from GetDC goes back to the window it came from;
  // FMemoryDC remembers which it was.
  if (FMemoryDC)
    DeleteDC(dc);
  else
    ReleaseDC(FWindowHandle, dc);
  FWindowHandle = 0;
  FMemoryDC = false;
}

void TControlCanvas::CreateHandle() {
  // A context fetched earlier is reused until FreeHandle, together with its origin and clipping.
  if (FDeviceContext) {
    SetHandle(FDeviceContext);
    return;
  }
  HDC dc = nullptr;
  auto* wc = dynamic_cast<TWinControl*>(FControl);
  if (wc && wc->HandleAllocated()) {
    FWindowHandle = wc->Handle();
    dc = GetDC(FWindowHandle);
  } else if (FControl && !wc && FControl->Parent() && FControl->Parent()->HandleAllocated()) {
    FWindowHandle = FControl->Parent()->Handle();
    dc = GetDC(FWindowHandle);
    MoveWindowOrg(dc, FControl->Left(), FControl->Top());
    // Comes after the origin is moved, because the clip rectangle is given in logical coordinates.
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
  }
  // With no window yet, a memory context steps in, so text can still be measured.
  if (!dc) {
    dc = CreateCompatibleDC(nullptr);
    FMemoryDC = true;
  }
  FDeviceContext = dc;
  SetHandle(dc);
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Messages go through this replaceable method pointer, so other code can hook a single control
  // without deriving from its class.
  FWindowProc = TWndMethod::Bind<&TControl::WndProc>(this);
  FFont = new TFont;
  FFont->OnChange = TNotifyEvent::Bind<&TControl::FontChangedHandler>(this);
  FConstraints = new TSizeConstraints(this);
}

TControl::~TControl() {
  Destroying();
  // The hooks run while the fields, font and parent link are still intact.
  for (auto hook : DestroyedHooks()) hook(this);
  // Otherwise the next GetCaptureControl would look at a deleted object.
  if (CaptureControlRef() == this) CaptureControlRef() = nullptr;
  if (FParent) FParent->RemoveControl(this);
  // The menu must not notify a control that is gone.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  delete FConstraints;
  delete FFont;
}

// Delivers a message directly and returns its result, with no queue and no window handle involved,
// so it works for graphic controls and before a handle exists.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  if (FWindowProc)
    FWindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& Message) {
  // A mouse view of the same message; the cases for other messages must not read it.
  auto& mouse = MessageAs<TWMMouse>(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseDown(mouse, mbLeft, {}); break;
    case WM_RBUTTONDOWN: WMMouseDown(mouse, mbRight, {}); break;
    case WM_MBUTTONDOWN: WMMouseDown(mouse, mbMiddle, {}); break;
    case WM_LBUTTONDBLCLK:
      // A double click doesn't set csClicked, so the release after it raises no second Click.
      // Without csDoubleClicks it counts as an ordinary press, and fast clicking gives a Click
      // each time.
      if (FControlStyle.Contains(csDoubleClicks)) {
        if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        if (FControlStyle.Contains(csClickEvents)) DblClick();
        MouseDown(mbLeft, KeysToShiftState(Word(mouse.Keys())) + TShiftState{ssDouble}, mouse.XPos(), mouse.YPos());
      } else {
        WMMouseDown(mouse, mbLeft, {});
      }
      break;
    case WM_RBUTTONDBLCLK: WMMouseDown(mouse, mbRight, {ssDouble}); break;
    case WM_MBUTTONDBLCLK: WMMouseDown(mouse, mbMiddle, {ssDouble}); break;
    case WM_LBUTTONUP: WMMouseUp(mouse, mbLeft); break;
    case WM_RBUTTONUP: WMMouseUp(mouse, mbRight); break;
    case WM_MBUTTONUP: WMMouseUp(mouse, mbMiddle); break;
    case WM_MOUSEMOVE: WMMouseMove(mouse); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_HITTEST: CMHitTest(MessageAs<TCMHitTest>(Message)); break;
    case CM_TEXTCHANGED: TextChanged(); break;
    // Passes true for visible because FVisible already has its new value: a control just hidden
    // still needs its area repainted with what lies behind it.
    case CM_VISIBLECHANGED: InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); break;
    default: DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto& m = MessageAs<TWMGetText>(Message);
      if (!m.Text() || m.TextMax() <= 0) {
        Message.Result = 0;
        break;
      }
      // TextMax includes the NUL: with TextMax 4, "Hello" is copied as "Hel" and the result is 3.
      size_t n = std::min(FText.size(), size_t(m.TextMax() - 1));
      std::copy_n(FText.data(), n, m.Text());
      m.Text()[n] = 0;
      Message.Result = LRESULT(n);
      break;
    }
    case WM_GETTEXTLENGTH: Message.Result = LRESULT(FText.size()); break;
    case WM_SETTEXT: {
      const char* t = MessageAs<TWMSetText>(Message).Text();
      FText = t ? t : "";
      Message.Result = TRUE;
      break;
    }
    default: Message.Result = 0;
  }
}

void TControl::WMMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  // The capture brings the release here even when the button is let go outside the control.
  if (FControlStyle.Contains(csCaptureMouse) && Button == mbLeft) SetMouseCapture(true);
  // csClicked arms the click; WMMouseUp fires it if the release is inside.
  if (FControlStyle.Contains(csClickEvents) && Button == mbLeft) FControlState += csClicked;
  if (Button == mbLeft) FControlState += csLButtonDown;
  MouseDown(Button, KeysToShiftState(Word(Message.Keys())) + Shift, Message.XPos(), Message.YPos());
}

void TControl::WMMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (Button == mbLeft) {
    // Released before Click, so a handler that opens another window doesn't start with the mouse
    // still captured.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    FControlState -= csLButtonDown;
    if (FControlState.Contains(csClicked)) {
      // Disarmed before the call, so messages handled inside Click can't raise it again. OnClick
      // thus comes ahead of OnMouseUp.
      FControlState -= csClicked;
      if (PtInRect(GetClientRect(), TPoint{Message.XPos(), Message.YPos()})) Click();
    }
  }
  MouseUp(Button, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMMouseMove(TWMMouse& Message) {
  MouseMove(KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
  if (UseRightToLeftAlignment()) {
    // Left alignment has no flag of its own, so neither centre nor right means left and turns to
    // right; right turns to left, and centred text stays centred.
    if ((Flags & (DT_CENTER | DT_RIGHT)) == 0)
      Flags |= DT_RIGHT;
    else if (Flags & DT_RIGHT)
      Flags &= ~UINT(DT_RIGHT);
  }
  if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
  return Flags;
}

bool TControl::GetMouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Without this test, clearing the capture on a control that doesn't have it would take it from
  // another.
  if (GetMouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

bool TControl::HitTest(const TPoint& P) {
  return Perform(CM_HITTEST, 0, MAKELPARAM(Word(P.X), Word(P.Y))) != 0;
}

// The whole rectangle counts as hit; a descendant can answer 0 to let the pointer through.
void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) {
  Invalidate();
  if (FAutoSize) AdjustSize();
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  // A non-zero WParam means the sender passes its font in LParam, otherwise the parent's present
  // font is used.
  TFont* source = Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : (FParent ? FParent->GetFont() : nullptr);
  if (source) FFont->Assign(source);
  FParentFont = true;  // the assignment above cleared it
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  TColor c = Message.WParam ? TColor(Message.LParam) : (FParent ? FParent->GetColor() : FColor);
  if (c == FColor) return;
  // Written to the field, since SetColor would clear FParentColor and end the link to the parent.
  FColor = c;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent) FShowHint = FParent->GetShowHint();
}

void TControl::CMMouseEnter(TMessage& Message) {
  if (Message.LParam == 0) {
    FMouseInControl = true;
    if (OnMouseEnter) OnMouseEnter(this);
    // The parent gets this control in LParam. As that is not zero, the test above stops the
    // message there and it climbs just one level.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, LPARAM(this));
  }
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (Message.LParam == 0) {
    FMouseInControl = false;
    if (OnMouseLeave) OnMouseLeave(this);
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, LPARAM(this));
  }
}

void TControl::FontChanged() {
  // A change to the font makes it the control's own, so later changes of the parent's font pass it
  // by.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // The limits come before the comparison, so a request that they cut back to the present size
  // does nothing.
  FConstraints->Apply(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  // Marks the old place; the second call below, after the move, marks the new one. A single call
  // would leave traces of the control behind.
  InvalidateControl(FVisible, false);
  DoSetBounds(ALeft, ATop, AWidth, AHeight);
  if (!ApplyingAnchors() && FParent) {
    TRect pr = FParent->GetClientRect();
    // Remembers the parent's client size that these bounds were chosen for, as the base for later
    // anchoring.
    FAnchorBase = TSize{pr.Width(), pr.Height()};
  }
  InvalidateControl(FVisible, false);
  if (FAlign != alNone) RequestAlign();
  // A mere move raises no Resize, and neither does loading from a stream.
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

// Just stores the values: limits, repainting and alignment are left to SetBounds. Constructors use
// it for their default size.
void TControl::DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

TRect TControl::GetClientRect() { return TRect(0, 0, FWidth, FHeight); }

// Adds whatever the border takes: with Width 100 and a client width of 96, a Value of 50 gives
// Width 54.
void TControl::SetClientWidth(Integer Value) { SetWidth(Value + (FWidth - GetClientRect().Width())); }

void TControl::SetClientHeight(Integer Value) { SetHeight(Value + (FHeight - GetClientRect().Height())); }

// Climbs to the topmost control, adding each offset; for a control without a parent, Left and Top
// are taken as the screen position.
TPoint TControl::GetClientOrigin() {
  if (!FParent) return TPoint{FLeft, FTop};
  TPoint p = FParent->GetClientOrigin();
  return TPoint{p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint o = GetClientOrigin();
  return TPoint{P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  TPoint o = GetClientOrigin();
  return TPoint{P.X - o.X, P.Y - o.Y};
}

// Adds up the offsets from this control to AParent, or to the direct parent if that is null. For a
// control at (10, 20) in a panel at (5, 5), the point (1, 1) becomes (16, 26) in the panel's
// parent.
TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  TPoint r = P;
  for (TControl* c = this; c && c != AParent; c = c->FParent) {
    // The top was reached without meeting AParent, so it is not an ancestor; a control without a
    // parent ends here as well.
    if (!c->FParent) throw EInvalidOperation("Control '%s' has no parent window", {Name()});
    r.X += c->FLeft;
    r.Y += c->FTop;
  }
  return r;
}

TPoint TControl::ParentToClient(const TPoint& P, TWinControl* AParent) {
  // The mapping is a pure shift, so the position of (0, 0) is enough to turn it round.
  TPoint z = ClientToParent(TPoint{0, 0}, AParent);
  return TPoint{P.X - z.X, P.Y - z.Y};
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  TAlign old = FAlign;
  FAlign = Value;
  // Going back to alNone also realigns, because the siblings can take up the freed space.
  if (old != alNone || Value != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) { FAnchors = Value; }

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

bool TControl::CanAutoSize(Integer&, Integer&) { return false; }

void TControl::AdjustSize() {
  // Sizes are not final during loading; Loaded calls this again.
  if (ComponentState().Contains(csLoading)) return;
  Integer w = FWidth, h = FHeight;
  if (CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign();
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Walks up from the new parent to catch a cycle. Both checks come before the removal, so a
  // refused call leaves the control where it was.
  for (TWinControl* p = AParent; p; p = p->FParent)
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // A component that is not a windowed control is ignored without an error.
  if (auto* p = dynamic_cast<TWinControl*>(Value)) SetParent(p);
}

void TControl::ReadState(TReader* Reader) {
  FControlState += csReadingState;
  inherited::ReadState(Reader);
  FControlState -= csReadingState;
}

void TControl::Loaded() {
  inherited::Loaded();
  if (FParent) {
    // SetParentColor and SetParentFont hold back while a stream is being read, so the parent's
    // values are fetched here.
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  // Last, because the font just taken over can change the size needed.
  if (FAutoSize) AdjustSize();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The menu is being freed, so the pointer to it must go.
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  // Asks the menu to announce its end, which arrives in Notification above.
  if (Value) Value->FreeNotification(this);
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The end of the list is the front.
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  InvalidateControl(FVisible, true);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  // Sent after the field has changed, so receivers see the new state; the realignment follows
  // because a hidden control gives its space to others.
  Perform(CM_VISIBLECHANGED, Value, 0);
  RequestAlign();
}

void TControl::Show() {
  // The parents come first: Showing is true only if this control and the ones above it are all
  // visible.
  if (FParent) FParent->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TControl::Showing() { return FVisible && FParent && FParent->Showing(); }

void TControl::SetColor(TColor Value) {
  // The same colour still has to be set while the control follows its parent, because that is what
  // ends the link.
  if (FColor == Value && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  // A value set by hand ends the link to the parent's setting.
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

String TControl::GetText() {
  auto* wc = dynamic_cast<TWinControl*>(this);
  // Once the window exists it holds the current text, which the user may have edited; FText is the
  // source before that and for controls without a window.
  if (wc && wc->HandleAllocated()) {
    int n = GetWindowTextLength(wc->Handle());
    // One character more than the length for the NUL, cut off again below by the number really
    // copied.
    String s(size_t(n) + 1, '\0');
    int got = GetWindowText(wc->Handle(), s.data(), n + 1);
    s.resize(size_t(std::max(got, 0)));
    return s;
  }
  return FText;
}

void TControl::SetText(const String& Value) {
  if (GetText() == Value) return;
  FText = Value;
  auto* wc = dynamic_cast<TWinControl*>(this);
  // The window needs its own copy, as GetText reads from there while a handle exists.
  if (wc && wc->HandleAllocated()) SetWindowText(wc->Handle(), Value.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // Windowed controls are left out: this marks an area of the parent's window, where a graphic
  // control is drawn.
  if (!IsVisible || !FParent || !FParent->HandleAllocated() || dynamic_cast<TWinControl*>(this)) return;
  TRect r = GetBoundsRect();
  // The background is erased unless the control covers its whole area, for otherwise old pixels
  // would show through the gaps.
  InvalidateRect(FParent->Handle(), &r, !(IsOpaque || FControlStyle.Contains(csOpaque)) ? TRUE : FALSE);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  Invalidate();
  Update();
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = new TControlCanvas;
  // The canvas fetches its context later, when something is drawn, since there is no parent yet.
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    WMPaint(MessageAs<TWMPaint>(Message));
    return;
  }
  inherited::Dispatch(Message);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
  if (!Message.DC()) return;
  FCanvas->Lock();
  // Gives back a context of its own before borrowing the one in the message. The borrowed one
  // doesn't enter FDeviceContext, so FreeHandle won't release what the sender owns.
  FCanvas->FreeHandle();
  FCanvas->SetHandle(Message.DC());
  try {
    Paint();
  } catch (...) {
    // Detached and unlocked on failure too; otherwise the canvas would keep a context that is no
    // longer valid after the paint and stay locked.
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

// ---- Mouse ----

TPoint TMouse::GetCursorPos() {
  POINT p;
  ::GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(const TPoint& Value) { ::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::GetCapture() { return ::GetCapture(); }

void TMouse::SetCapture(HWND Value) {
  if (Value)
    ::SetCapture(Value);
  else
    ::ReleaseCapture();
}

TMouse* Mouse() {
  static TMouse m;
  return &m;
}
