// Labels, buttons, check boxes, radio buttons, group boxes and the classic drawing helpers.
#include "ControlsInternal.h"
#include "StdCtrls.h"

#include "Forms.h"

// Draws labels, push buttons, check boxes, radio buttons and group boxes directly on a canvas and
// turns raw messages into their clicks. Property setters mostly store a field and invalidate; the
// next paint reads those fields back, so state must be written before anything that measures,
// repaints or notifies. Mouse, keyboard and dialog messages enter through Dispatch, which updates
// the pressed or checked state and ends in Click or Toggle. Buttons and check boxes create their
// own canvas and delete it in the destructor, while labels and group boxes paint through the one
// Canvas() returns. Captions all go through DrawCaption, so disabled text is etched the same way
// everywhere.
VYX_IMPLEMENT_CLASS(TCustomLabel)
VYX_IMPLEMENT_CLASS(TLabel)
VYX_IMPLEMENT_CLASS(TButtonControl)
VYX_IMPLEMENT_CLASS(TButton)
VYX_IMPLEMENT_CLASS(TCustomCheckBox)
VYX_IMPLEMENT_CLASS(TCheckBox)
VYX_IMPLEMENT_CLASS(TRadioButton)
VYX_IMPLEMENT_CLASS(TCustomGroupBox)
VYX_IMPLEMENT_CLASS(TGroupBox)

VYX_BEGIN_PUBLISHED(TCustomLabel)
  VYX_PROP(Alignment, GetAlignment, SetAlignment).Default(taLeftJustify),
  VYX_PROP(AutoSize, GetAutoSizeProp, SetAutoSize).Default(true),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(FocusControl, GetFocusControl, SetFocusControl),
  VYX_PROP(Layout, GetLayout, SetLayout).Default(tlTop),
  VYX_PROP(ShowAccelChar, GetShowAccelChar, SetShowAccelChar).Default(true),
  VYX_PROP(Transparent, GetTransparent, SetTransparent).Default(false),
  VYX_PROP(WordWrap, GetWordWrap, SetWordWrap).Default(false),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TButton)
  VYX_PROP(Cancel, GetCancel, SetCancel).Default(false),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(Default, GetDefault, SetDefault).Default(false),
  VYX_PROP(ModalResult, GetModalResult, SetModalResult).Default(0),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCustomCheckBox)
  VYX_PROP(Alignment, GetAlignment, SetAlignment).Type(VyxTypeInfoOf(static_cast<const TAlignment*>(nullptr))),
  VYX_PROP(AllowGrayed, GetAllowGrayed, SetAllowGrayed).Default(false),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(Checked, GetCheckedProp, SetCheckedProp).Stored(&TCustomCheckBox::IsCheckedStored).Default(false),
  VYX_PROP(State, GetState, SetState).Default(cbUnchecked),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCustomGroupBox)
  VYX_PROP(Caption, GetCaption, SetCaption),
VYX_END_PUBLISHED

// ---- drawing helpers ----

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  // Right and Bottom are exclusive on entry, so both are lowered by one to make them the last
  // drawn pixel, and raised again after the loop. With {0,0,10,10} and Width 1 the lines fall on 0
  // and 9, and the caller gets back {1,1,9,9}.
  Canvas->GetPen()->SetWidth(1);
  --Rect.Bottom;
  --Rect.Right;
  for (Integer i = 0; i < Width; ++i) {
    Canvas->GetPen()->SetColor(TopColor);
    TPoint top[3] = {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}};
    Canvas->Polyline(top, 3);
    Canvas->GetPen()->SetColor(BottomColor);
    // GDI leaves out the end point of a polyline. The top line therefore stops short of the right
    // column, and this one runs to Left - 1 so that the bottom left corner pixel is still painted,
    // in BottomColor.
    TPoint bottom[3] = {{Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left - 1, Rect.Bottom}};
    Canvas->Polyline(bottom, 3);
    InflateRect(Rect, -1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// Works from the outside in, each frame shrinking r before the next. A raised 75 x 25 button loses
// 2 pixels a side to its two bevels and keeps a 71 x 21 face; the default ring takes one more
// pixel, leaving 69 x 19. A pressed button has the ring and one flat shadow frame, so its face is
// 71 x 21 again.
void VyxDrawButtonFace(TCanvas* Canvas, const TRect& R, bool Pressed, bool IsDefault, bool) {
  TRect r = R;
  Canvas->GetBrush()->SetStyle(bsSolid);
  if (IsDefault || Pressed) {
    // FrameRect paints with the brush, not the pen, so the brush colour has to be set before each
    // frame.
    Canvas->GetBrush()->SetColor(cl3DDkShadow);
    Canvas->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  if (Pressed) {
    Canvas->GetBrush()->SetColor(clBtnShadow);
    Canvas->FrameRect(r);
    InflateRect(r, -1, -1);
    Canvas->GetBrush()->SetColor(clBtnFace);
    Canvas->FillRect(r);
    return;
  }
  Frame3D(Canvas, r, clBtnHighlight, cl3DDkShadow, 1);
  Frame3D(Canvas, r, cl3DLight, clBtnShadow, 1);
  Canvas->GetBrush()->SetColor(clBtnFace);
  Canvas->FillRect(r);
}

namespace {

using vyx_controls::NewControlCanvas;
using vyx_controls::PaintOnCanvas;



// Text the way a disabled control shows it: etched in highlight and shadow.
void DrawCaption(TCanvas* Canvas, const String& Text, TRect R, UINT Flags, bool Enabled, TColor Color) {
  // A clear brush keeps the text from painting a background box over what is already drawn. It
  // stays clear on return, so callers that fill or draw a focus rectangle afterwards set the style
  // to solid again.
  Canvas->GetBrush()->SetStyle(bsClear);
  HDC dc = Canvas->GetHandle();
  if (Enabled) {
    Canvas->GetFont()->SetColor(Color);
    // DrawText goes straight to the DC, so the canvas must first put the changed font and brush
    // into it. This is repeated after every colour change.
    Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
    DrawText(dc, Text.c_str(), -1, &R, Flags);
    return;
  }
  // The highlight copy, one pixel right and down, goes first so that the shadow copy lies over it;
  // the other order would blur the letters. Color is not used for disabled text.
  TRect s = R;
  OffsetRect(s, 1, 1);
  Canvas->GetFont()->SetColor(clBtnHighlight);
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  DrawText(dc, Text.c_str(), -1, &s, Flags);
  Canvas->GetFont()->SetColor(clBtnShadow);
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  DrawText(dc, Text.c_str(), -1, &R, Flags);
}

}  // namespace

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Opaque matches the published default of Transparent (false), since that property is read from
  // this flag.
  FControlStyle += csOpaque;
  FControlStyle += csReplicatable;
  FAutoSize = true;
  FParentColor = true;
  FColor = clBtnFace;
  DoSetBounds(0, 0, 65, 17);
}

UINT TCustomLabel::TextFlags() const {
  // Indexed by the TAlignment value, so the table has to keep the enum's order: left, right,
  // center.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT f = DT_EXPANDTABS | kAlign[FAlignment];
  if (FWordWrap) f |= DT_WORDBREAK;
  if (!FShowAccelChar) f |= DT_NOPREFIX;
  return f;
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  String text = GetText();
  // An empty caption, or a lone "&" that would be taken as a prefix, measures as having no text.
  // The added space gives it the height of one line, so an auto-sized label does not collapse. It
  // is added only when measuring.
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  TCanvas* c = Canvas();
  c->SetFont(GetFont());
  // Measuring writes the needed size back into the caller's Rect; drawing passes Rect on by value
  // and leaves it unchanged.
  if (Flags & DT_CALCRECT) {
    c->RequiredState(csHandleValid | csFontValid);
    DrawText(c->GetHandle(), text.c_str(), -1, &Rect, Flags);
    return;
  }
  DrawCaption(c, text, Rect, Flags, FEnabled, GetFont()->GetColor());
}

void TCustomLabel::Paint() {
  TRect r = GetClientRect();
  TCanvas* c = Canvas();
  if (!GetTransparent()) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(r);
  }
  UINT flags = TextFlags();
  // DrawText centers vertically only for single lines, so the text is measured and the rectangle
  // moved down instead. In a 40 pixel high label with 16 pixels of text dy is 24: tlBottom starts
  // at 24, the centered layout at 12. Text taller than the label gives a negative dy and starts
  // above it.
  if (FLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    Integer dy = r.Height() - calc.Height();
    r.Top += FLayout == tlBottom ? dy : dy / 2;
  }
  DoDrawText(r, flags);
}

bool TCustomLabel::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  // Without wrapping the width is practically unlimited, so only real line breaks split the text
  // and both sizes follow from it. With wrapping the current width is the limit and NewWidth is
  // left alone; only the height adapts.
  TRect r(0, 0, FWordWrap ? FWidth : 32767, 0);
  DoDrawText(r, TextFlags() | DT_CALCRECT);
  // This measuring happens outside a paint, so the DC it needed is given back at once.
  static_cast<TControlCanvas*>(Canvas())->FreeHandle();
  if (!FWordWrap) NewWidth = r.Width();
  NewHeight = r.Height();
  return true;
}

void TCustomLabel::SetAutoSize(bool Value) { inherited::SetAutoSize(Value); }

void TCustomLabel::TextChanged() {
  Invalidate();
  if (FAutoSize) AdjustSize();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  // There is no field for transparency: the csOpaque flag is the state, and both GetTransparent
  // and Paint go by it.
  if (Value)
    FControlStyle -= csOpaque;
  else
    FControlStyle += csOpaque;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  // The field must change before AdjustSize, which measures through TextFlags and would otherwise
  // use the old wrapping.
  FWordWrap = Value;
  if (FAutoSize) AdjustSize();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  FShowAccelChar = Value;
  if (FAutoSize) AdjustSize();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  // Registration with the old control is dropped before the new one is taken, so the label is
  // notified only about the control it points to now.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The label does not own the control; clearing the pointer here keeps the accelerator from
  // reaching a destroyed one.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR && FFocusControl && FShowAccelChar && FEnabled) {
    // Alt+the underlined letter focuses the associated control.
    if (IsAccel(Word(Message.WParam), GetText()) && FFocusControl->CanFocus()) {
      FFocusControl->SetFocus();
      Message.Result = 1;
      return;
    }
  }
  inherited::Dispatch(Message);
}

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  FTabStop = true;
  FColor = clBtnFace;
  FParentColor = false;
  // FColor is assigned directly, so the brush is brought into line by hand.
  FBrush->SetColor(FColor);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // Assigned, not added to: flags set by the base constructors are replaced by exactly these.
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
  FButtonCanvas = NewControlCanvas(this);
  DoSetBounds(0, 0, 75, 25);
}

TButton::~TButton() {
  // Announces the destruction while the button and its canvas are still whole; the canvas belongs
  // to the button and goes afterwards.
  Destroying();
  delete FButtonCanvas;
  FButtonCanvas = nullptr;
}

void TButton::CreateParams(TCreateParams& Params) { inherited::CreateParams(Params); }

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  Invalidate();
}

void TButton::SetPressed(bool Value) {
  // Mouse moves during a drag call this constantly; without the check each one would cause a
  // repaint.
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

void TButton::Click() {
  // The result is on the form before OnClick runs, so a handler can still reset it, for example to
  // keep a modal form open. A button without a parent form skips this.
  if (FModalResult != mrNone)
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(FModalResult);
  inherited::Click();
}

void TButton::DrawButtonFace(TCanvas* Canvas, TRect R) {
  bool focused = Focused();
  // A focused button gets the dark default ring even when Default is false, matching how it
  // answers Enter in Dispatch.
  VyxDrawButtonFace(Canvas, R, FPressed, FDefault || focused, focused);
  Canvas->SetFont(GetFont());
  TRect t = R;
  if (FPressed) OffsetRect(t, 1, 1);
  DrawCaption(Canvas, GetText(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, FEnabled, GetFont()->GetColor());
  if (focused) {
    TRect f = R;
    InflateRect(f, -4, -4);
    // DrawCaption left the brush clear, so a solid brush and the standard colours are restored
    // before the focus rectangle is drawn.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clBtnFace);
    Canvas->GetFont()->SetColor(clBtnText);
    Canvas->DrawFocusRect(f);
  }
}

void TButton::PaintWindow(HDC DC) {
  PaintOnCanvas(FButtonCanvas, DC, [&] { DrawButtonFace(FButtonCanvas, GetClientRect()); });
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double-click message, and is treated as a
    // press so that the button sinks again.
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      SetPressed(true);
      inherited::Dispatch(Message);
      return;
    case WM_MOUSEMOVE:
      // While the mouse is held the face follows the pointer: it rises when the pointer leaves the
      // button and sinks when it returns.
      if (GetMouseCapture()) {
        auto& m = MessageAs<TWMMouse>(Message);
        SetPressed(PtInRect(GetClientRect(), TPoint{m.XPos(), m.YPos()}));
      }
      inherited::Dispatch(Message);
      return;
    case WM_LBUTTONUP:
      // Raised before the inherited handling, so a click handler run from there already finds the
      // button up.
      SetPressed(false);
      inherited::Dispatch(Message);
      return;
    case WM_CANCELMODE:
      SetPressed(false);
      // Without this a later release could still count as the end of the cancelled click.
      FControlState -= csClicked;
      inherited::Dispatch(Message);
      return;
    case WM_KEYDOWN:
      // FSpaceDown lets only the first key-down through; auto-repeat falls to the inherited
      // handling. A key handler that consumes the key leaves the button unpressed, and the release
      // then does nothing here.
      if (Message.WParam == VK_SPACE && !FSpaceDown) {
        if (!DoKeyDown(MessageAs<TWMKey>(Message))) {
          FSpaceDown = true;
          SetPressed(true);
        }
        return;
      }
      break;
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE && FSpaceDown) {
        // Both states are cleared before Click, because handlers run from it and may look at the
        // button or move the focus.
        FSpaceDown = false;
        SetPressed(false);
        if (!DoKeyUp(MessageAs<TWMKey>(Message))) Click();
        return;
      }
      break;
    case CM_DIALOGKEY: {
      // The default button answers Enter unless another button has the focus: the focused button
      // is the default while it has it.
      Word key = Word(Message.WParam);
      bool active = Focused() || (FDefault && !dynamic_cast<TButton*>(FindControl(GetFocus())));
      // Escape needs only Cancel, wherever the focus is, while Enter needs the active state worked
      // out above. Result stays 0 when the key was not used.
      if (((key == VK_RETURN && active) || (key == VK_ESCAPE && FCancel)) && FEnabled && FVisible) {
        Click();
        Message.Result = 1;
        return;
      }
      Message.Result = 0;
      return;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), GetText()) && FEnabled && CanFocus()) {
        SetFocus();
        Click();
        Message.Result = 1;
      }
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_TEXTCHANGED:
      Invalidate();
      break;
  }
  inherited::Dispatch(Message);
}

// ---- TCustomCheckBox ----

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
  FCanvas = NewControlCanvas(this);
  DoSetBounds(0, 0, 97, 17);
}

TCustomCheckBox::~TCustomCheckBox() {
  Destroying();
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  // Setting the current state does nothing, so a click handler that sets it again does not
  // recurse. FState is written before the click, so the handler reads the new value; while a form
  // loads no click is made.
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  // A state set in code clicks as well, as the Windows control reports it.
  if (!ComponentState().Contains(csLoading)) TControl::Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. A grayed box moves on
    // to checked even when AllowGrayed is off.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::DrawMark(TCanvas* Canvas, const TRect& Box) {
  TRect b = Box;
  // Two one-pixel frames leave 9 x 9 of the 13 x 13 box. The 7 x 7 mark drawn one pixel in then
  // has an even margin.
  Frame3D(Canvas, b, clBtnShadow, clBtnHighlight, 1);
  Frame3D(Canvas, b, cl3DDkShadow, cl3DLight, 1);
  Canvas->GetBrush()->SetStyle(bsSolid);
  // A pressed box takes the face colour as feedback until the release; disabled and grayed ones
  // show it permanently.
  Canvas->GetBrush()->SetColor((FEnabled && !FPressed && FState != cbGrayed) ? clWindow : clBtnFace);
  Canvas->FillRect(b);
  if (FState == cbUnchecked) return;
  // The classic 7 x 7 check mark.
  static const char* kMark[] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};
  TColor c = (FState == cbGrayed || !FEnabled) ? clBtnShadow : clWindowText;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (kMark[y][x] == 'X') Canvas->SetPixels(b.Left + 1 + x, b.Top + 1 + y, c);
}

void TCustomCheckBox::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TCanvas* c = FCanvas;
    TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(r);
    // Centers the 13 pixel box: at the default height of 17 it starts at 2.
    Integer top = (r.Height() - 13) / 2;
    bool boxLeft = FAlignment == lrRightJustify;
    TRect box = boxLeft ? Bounds(0, top, 13, 13) : Bounds(r.Right - 13, top, 13, 13);
    DrawMark(c, box);
    c->SetFont(GetFont());
    c->RequiredState(csHandleValid | csFontValid);
    // The 17 pixels are the box plus a gap of 4. lrRightJustify means the text is on the right,
    // with the box at the left edge.
    TRect t = boxLeft ? TRect(17, r.Top, r.Right, r.Bottom) : TRect(0, r.Top, r.Right - 17, r.Bottom);
    // A copy is measured, since DT_CALCRECT would change t. The height centers the text and the
    // width sizes the focus rectangle, which is cut at the right edge of the control.
    TRect calc = t;
    DrawText(c->GetHandle(), GetText().c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    Integer th = calc.Height();
    t.Top = (r.Height() - th) / 2;
    t.Bottom = t.Top + th;
    DrawCaption(c, GetText(), t, DT_LEFT | DT_SINGLELINE, FEnabled, GetFont()->GetColor());
    if (Focused()) {
      TRect f(t.Left - 1, t.Top - 1, std::min(t.Left + calc.Width() + 1, r.Right), t.Bottom + 1);
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(FColor);
      c->GetFont()->SetColor(clBtnText);
      c->DrawFocusRect(f);
    }
  });
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      FPressed = true;
      Invalidate();
      // Not a click of TControl's own: the toggle makes it.
      FControlStyle -= csClickEvents;
      inherited::Dispatch(Message);
      FControlStyle += csClickEvents;
      return;
    case WM_LBUTTONUP: {
      // Remembered before clearing, because a release counts only if the press began on this
      // control and ends inside it.
      bool wasPressed = FPressed;
      FPressed = false;
      auto& m = MessageAs<TWMMouse>(Message);
      bool inside = PtInRect(GetClientRect(), TPoint{m.XPos(), m.YPos()});
      // The inherited release handling must not click as well, or one press would fire OnClick
      // twice: once there and once from Toggle.
      FControlStyle -= csClickEvents;
      inherited::Dispatch(Message);
      FControlStyle += csClickEvents;
      if (wasPressed && inside) Toggle();
      Invalidate();
      return;
    }
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE) {
        if (!DoKeyUp(MessageAs<TWMKey>(Message))) Toggle();
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), GetText()) && FEnabled && CanFocus()) {
        SetFocus();
        Toggle();
        Message.Result = 1;
      }
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_TEXTCHANGED:
      Invalidate();
      break;
  }
  inherited::Dispatch(Message);
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TCustomCheckBox(AOwner) {
  // Of a group only the checked button is a tab stop: Tab enters the group there.
  FTabStop = false;
  DoSetBounds(0, 0, 113, 17);
}

void TRadioButton::Dispatch(TMessage& Message) {
  // Focus from the keyboard (arrows, Tab) checks the button; a press checks it on release.
  if (Message.Msg == WM_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0 && FState != cbChecked) {
    // The focus change is completed first, as checking the button runs click handlers. GetKeyState
    // is negative while the mouse button is down, which leaves a mouse press to the release.
    inherited::Dispatch(Message);
    SetCheckedValue(true);
    return;
  }
  inherited::Dispatch(Message);
}

void TRadioButton::SetCheckedValue(bool Value) {
  // Ends the recursion below quickly, and keeps a button that is already checked from clicking
  // again.
  if ((FState == cbChecked) == Value) return;
  FState = Value ? cbChecked : cbUnchecked;
  // The tab stop moves along with the check mark, so Tab lands on the checked button.
  FTabStop = Value;
  Invalidate();
  if (Value && FParent) {
    // Only direct children of the same parent form the group. The siblings are called with false,
    // which neither loops nor clicks, so the recursion is one level deep.
    for (Integer i = 0; i < FParent->GetControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(FParent->GetControl(i)))
        if (r != this) r->SetCheckedValue(false);
  }
  // Comes last, so a handler finds the siblings already unchecked.
  if (Value && !ComponentState().Contains(csLoading)) TControl::Click();
}

void TRadioButton::Toggle() {
  // A click on a checked radio button changes nothing; it is unchecked by checking another or from
  // code.
  if (FState != cbChecked) SetCheckedValue(true);
}

void TRadioButton::DrawMark(TCanvas* Canvas, const TRect& Box) {
  TRect b(Box.Left, Box.Top, Box.Left + 12, Box.Top + 12);
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor((FEnabled && !FPressed) ? clWindow : clBtnFace);
  Canvas->GetPen()->SetColor(clBtnShadow);
  Canvas->Ellipse(b);
  TRect inner = b;
  InflateRect(inner, -1, -1);
  Canvas->GetBrush()->SetStyle(bsClear);
  Canvas->GetPen()->SetColor(cl3DDkShadow);
  // GDI draws arcs counterclockwise by default, so from the top right to the bottom left corner
  // this covers the upper left half and gives the circle its sunken look.
  Canvas->Arc(inner.Left, inner.Top, inner.Right, inner.Bottom, inner.Right, inner.Top, inner.Left, inner.Bottom);
  if (FState != cbChecked) return;
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(FEnabled ? clWindowText : clBtnShadow);
  Canvas->GetPen()->SetColor(FEnabled ? clWindowText : clBtnShadow);
  // The dot is 4 pixels wide, centered in the 12 pixel circle with 4 on each side.
  Canvas->Ellipse(b.Left + 4, b.Top + 4, b.Left + 8, b.Top + 8);
}

// ---- TCustomGroupBox ----

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable};
  FColor = clBtnFace;
  FParentColor = true;
  FBrush->SetColor(FColor);
  DoSetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  Canvas()->SetFont(GetFont());
  // Keeps aligned children below the caption and off the edge. With a text height of 13 the
  // default 185 x 105 box yields {2,15,183,103}.
  Rect.Top += Canvas()->TextHeight("0");
  static_cast<TControlCanvas*>(Canvas())->FreeHandle();
  InflateRect(Rect, -2, -2);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(GetFont());
  Integer h = c->TextHeight("0");
  // The etched edge starts at about half the caption's height, so that its top line runs through
  // the middle of the text: at a height of 13 it is at 5.
  TRect r(0, h / 2 - 1, FWidth, FHeight);
  c->RequiredState(csHandleValid);
  DrawEdge(c->GetHandle(), &r, EDGE_ETCHED, BF_RECT);
  String text = GetText();
  if (text.empty()) return;
  TRect t(8, 0, 8, h);
  DrawText(c->GetHandle(), text.c_str(), -1, &t, DT_CALCRECT | DT_SINGLELINE);
  // The filled strip cuts the gap in the edge for the caption, one pixel wider on the left and two
  // on the right. Text 40 pixels wide measures to 48, so 7 to 50 is cleared. DrawCaption paints no
  // background, so the line would otherwise show through the letters.
  t.Right += 2;
  t.Left = 7;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FColor);
  c->FillRect(t);
  TRect tt(8, 0, t.Right, h);
  DrawCaption(c, text, tt, DT_LEFT | DT_SINGLELINE, FEnabled, GetFont()->GetColor());
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
    inherited::Dispatch(Message);
    // The font decides the height AdjustClientRect reserves, so aligned children have to be laid
    // out again before the repaint.
    Realign();
    Invalidate();
    return;
  }
  inherited::Dispatch(Message);
}
