// Panels, bevels, paint boxes, images and timers.
#include "ExtCtrls.h"

#include <algorithm>

#include "ControlsInternal.h"

// Implements the panel, bevel, paint box and image controls plus the timer component, and
// publishes their properties with default values. The visual setters store a field and call
// Invalidate, and Paint later draws from the stored fields. Panel setters that change bevels or
// borders also realign, because AdjustClientRect derives the children's area from the same fields
// that Paint uses. An image follows its picture through OnChange, while a timer turns WM_TIMER
// messages from its own window into OnTimer calls.
VYX_IMPLEMENT_CLASS(TCustomPanel)
VYX_IMPLEMENT_CLASS(TPanel)
VYX_IMPLEMENT_CLASS(TBevel)
VYX_IMPLEMENT_CLASS(TPaintBox)
VYX_IMPLEMENT_CLASS(TImage)
VYX_IMPLEMENT_CLASS(TTimer)

VYX_BEGIN_PUBLISHED(TCustomPanel)
  VYX_PROP(Alignment, GetAlignment, SetAlignment).Default(taCenter),
  VYX_PROP(BevelInner, GetBevelInner, SetBevelInner).Default(bvNone),
  VYX_PROP(BevelOuter, GetBevelOuter, SetBevelOuter).Default(bvRaised),
  VYX_PROP(BevelWidth, GetBevelWidth, SetBevelWidth).Default(1),
  VYX_PROP(BorderWidth, GetBorderWidth, SetBorderWidth).Default(0),
  VYX_PROP(BorderStyle, GetBorderStyle, SetBorderStyle).Default(bsNone),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(FullRepaint, GetFullRepaint, SetFullRepaint).Default(true),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TBevel)
  VYX_PROP(Shape, GetShape, SetShape).Default(bsBox),
  VYX_PROP(Style, GetStyle, SetStyle).Default(bsLowered),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TPaintBox)
  VYX_PROP(OnPaint, OnPaint, OnPaint),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TImage)
  VYX_PROP(AutoSize, GetAutoSizeProp, SetAutoSize).Default(false),
  VYX_PROP(Center, GetCenter, SetCenter).Default(false),
  VYX_PROP(Picture, GetPicture, SetPicture),
  VYX_PROP(Proportional, GetProportional, SetProportional).Default(false),
  VYX_PROP(Stretch, GetStretch, SetStretch).Default(false),
  VYX_PROP(Transparent, GetTransparent, SetTransparent).Default(false),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TTimer)
  VYX_PROP(Enabled, GetEnabled, SetEnabled).Default(true),
  VYX_PROP(Interval, GetInterval, SetInterval).Default(1000),
  VYX_PROP(OnTimer, OnTimer, OnTimer),
VYX_END_PUBLISHED

// ---- TCustomPanel ----

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable};
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  DoSetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  // AdjustClientRect counts this bevel, so the aligned children need a new layout as well as a
  // repaint.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(Integer Value) {
  // The width never drops below 1; a bevel is removed by setting its cut to bvNone, not by a width
  // of 0.
  FBevelWidth = std::max(Value, 1);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer Value) {
  // Negative values become 0, since a negative width would make AdjustClientRect grow the
  // rectangle instead of shrinking it.
  FBorderWidth = std::max(Value, 0);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  // Alignment affects the caption alone, so no Realign is needed.
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  if (FBorderStyle == bsSingle) InflateRect(Rect, -2, -2);
  // Any cut but bvNone takes room, bvSpace included. With both bevels on, BevelWidth 2 and
  // BorderWidth 3, bevel is 4 and each side moves in by 7, or by 9 with bsSingle. Keep this in
  // step with the frames drawn in Paint.
  Integer bevel = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
  InflateRect(Rect, -(FBorderWidth + bevel), -(FBorderWidth + bevel));
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetClientRect();
  // Works from the outside in: each Frame3D call draws along the edge of r and leaves r as the
  // area inside, so the order of the calls sets the order of the rings.
  auto bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone) return;
    TColor top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // bvSpace paints both edges in the panel's own colour, which keeps the room but shows no edge.
    if (Cut == bvSpace) top = bottom = FColor;
    Frame3D(c, r, top, bottom, FBevelWidth);
  };
  if (FBorderStyle == bsSingle) {
    Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(c, r, cl3DDkShadow, cl3DLight, 1);
  }
  bevel(FBevelOuter);
  Frame3D(c, r, FColor, FColor, FBorderWidth);
  bevel(FBevelInner);
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FColor);
  c->FillRect(r);
  String text = GetText();
  if (text.empty()) return;
  // A clear brush lets the caption lie over the fill without a background box of its own.
  c->GetBrush()->SetStyle(bsClear);
  c->SetFont(GetFont());
  // The height of one line centres the caption by hand. With r from 0 to 40 and h 13, Top becomes
  // 27 / 2 = 13 and Bottom 26.
  Integer h = c->TextHeight("W");
  r.Top = (r.Bottom + r.Top - h) / 2;
  r.Bottom = r.Top + h;
  // Indexed by FAlignment, so the entries must stay in the order of the TAlignment values.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  // DrawText works on the raw device context, so the canvas must first have its handle, font and
  // brush in place there.
  c->RequiredState(csHandleValid | csFontValid | csBrushValid);
  DrawText(c->GetHandle(), text.c_str(), -1, &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | kAlign[FAlignment]);
}

void TCustomPanel::Dispatch(TMessage& Message) {
  // The caption is painted by the panel itself, so new text needs a repaint. The message ends here
  // and is not passed to the inherited Dispatch.
  if (Message.Msg == CM_TEXTCHANGED) {
    Invalidate();
    return;
  }
  inherited::Dispatch(Message);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle += csReplicatable;
  DoSetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  c->GetPen()->SetWidth(1);
  // Draws the left and top edges in A, then the right and bottom edges in B. Polyline leaves out
  // its end point, so the second path runs on to Left - 1 to cover the bottom left corner.
  auto rect = [&](const TRect& R, TColor A, TColor B) {
    c->GetPen()->SetColor(A);
    TPoint p1[3] = {{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}};
    c->Polyline(p1, 3);
    c->GetPen()->SetColor(B);
    TPoint p2[4] = {{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}, {R.Left - 1, R.Bottom}};
    c->Polyline(p2, 4);
  };
  auto line = [&](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    c->GetPen()->SetColor(Color);
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
  };
  Integer w = FWidth, h = FHeight;
  switch (FShape) {
    case bsBox: rect(TRect(0, 0, w - 1, h - 1), c1, c2); break;
    case bsFrame:
      // Two outlines one pixel apart give the etched look. For a width of 50 they span 1 to 49 and
      // 0 to 48, and the c1 outline is drawn last, so it wins where they cross.
      rect(TRect(1, 1, w - 1, h - 1), c2, c2);
      rect(TRect(0, 0, w - 2, h - 2), c1, c1);
      break;
    case bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle += csReplicatable;
  DoSetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  // The handler starts with the control's font and colour already on the canvas.
  Canvas()->SetFont(GetFont());
  Canvas()->GetBrush()->SetColor(FColor);
  if (OnPaint) OnPaint(this);
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle += csReplicatable;
  FPicture = new TPicture;
  FPicture->OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
  DoSetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
  Destroying();
  // The picture is unhooked before it is deleted, so it cannot call back into an image that is
  // being torn down.
  FPicture->OnChange = TNotifyEvent();
  delete FPicture;
}

void TImage::PictureChanged(TObject*) {
  if (FAutoSize) AdjustSize();
  // The transparent flag is set on the graphic, so a newly assigned graphic must be given it
  // again.
  if (TGraphic* g = FPicture->GetGraphic()) g->SetTransparent(FTransparent);
  Invalidate();
}

bool TImage::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  // An empty picture refuses the resize and leaves both output values untouched.
  if (FPicture->GetWidth() <= 0 || FPicture->GetHeight() <= 0) return false;
  NewWidth = FPicture->GetWidth();
  NewHeight = FPicture->GetHeight();
  return true;
}

void TImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  FProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  if (TGraphic* g = FPicture->GetGraphic()) g->SetTransparent(Value);
  Invalidate();
}

TRect TImage::DestRect() {
  Integer w = FPicture->GetWidth(), h = FPicture->GetHeight();
  Integer cw = FWidth, ch = FHeight;
  if (w <= 0 || h <= 0) return TRect(0, 0, 0, 0);
  // Proportional alone only shrinks; with Stretch it also enlarges. A 200x100 picture in a 100x100
  // control has scales 0.5 and 1, takes the smaller and becomes 100x50; centring then moves it
  // down by 25.
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    if (FProportional) {
      double xs = double(cw) / w, ys = double(ch) / h;
      double s = std::min(xs, ys);
      w = Integer(w * s);
      h = Integer(h * s);
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture->GetGraphic();
  if (!g || g->GetEmpty()) return;
  Canvas()->StretchDraw(DestRect(), g);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  // WM_TIMER is delivered to a window, so the component needs one even though it shows nothing.
  FWindow = AllocateHWnd(TWndMethod::Bind<&TTimer::WndProc>(this));
  UpdateTimer();
}

TTimer::~TTimer() {
  Destroying();
  FEnabled = false;
  if (FWindow) {
    KillTimer(FWindow, 1);
    DeallocateHWnd(FWindow);
  }
}

void TTimer::UpdateTimer() {
  if (!FWindow) return;
  // The old timer is stopped first, so each call starts a fresh countdown. An interval of 0 or
  // design mode leaves it stopped.
  KillTimer(FWindow, 1);
  if (FEnabled && FInterval > 0 && !ComponentState().Contains(csDesigning))
    if (!SetTimer(FWindow, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
}

void TTimer::SetEnabled(bool Value) {
  // An unchanged value must not reach UpdateTimer, which would restart the running countdown.
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  inherited::Loaded();
  // Starts the countdown again once loading is over, so the first tick is measured from here.
  UpdateTimer();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  try {
    Timer();
  } catch (Exception&) {
    // An Exception from the tick goes to the installed handler; with none installed it travels on
    // to the caller.
    if (!vyx_controls::ExceptionHandlerRef()) throw;
    vyx_controls::ExceptionHandlerRef()(this);
  }
}
