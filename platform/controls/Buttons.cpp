// TSpeedButton, TBitBtn and the glyph layout they share.
#include "Buttons.h"

#include <algorithm>

#include "Forms.h"

VYX_IMPLEMENT_CLASS(TSpeedButton)
VYX_IMPLEMENT_CLASS(TBitBtn)

VYX_BEGIN_PUBLISHED(TSpeedButton)
  VYX_PROP(AllowAllUp, GetAllowAllUp, SetAllowAllUp).Default(false),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(Down, GetDown, SetDown).Default(false),
  VYX_PROP(Flat, GetFlat, SetFlat).Default(false),
  VYX_PROP(Glyph, GetGlyph, SetGlyph),
  VYX_PROP(GroupIndex, GetGroupIndex, SetGroupIndex).Default(0),
  VYX_PROP(Layout, GetLayout, SetLayout).Default(blGlyphLeft),
  VYX_PROP(Margin, GetMargin, SetMargin).Default(-1),
  VYX_PROP(NumGlyphs, GetNumGlyphs, SetNumGlyphs).Default(1),
  VYX_PROP(Spacing, GetSpacing, SetSpacing).Default(4),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TBitBtn)
  VYX_PROP(Glyph, GetGlyph, SetGlyph).Stored(&TBitBtn::IsCustom),
  VYX_PROP(Kind, GetKind, SetKind).Default(bkCustom),
  VYX_PROP(Layout, GetLayout, SetLayout).Default(blGlyphLeft),
  VYX_PROP(Margin, GetMargin, SetMargin).Default(-1),
  VYX_PROP(NumGlyphs, GetNumGlyphs, SetNumGlyphs).Default(1),
  VYX_PROP(Spacing, GetSpacing, SetSpacing).Default(4),
VYX_END_PUBLISHED

void VyxLayoutGlyphButton(TCanvas* Canvas, const TRect& Client, TSize Glyph, const String& Caption,
                          TButtonLayout Layout, Integer Margin, Integer Spacing, TRect& GlyphRect, TRect& TextRect) {
  // DT_CALCRECT only measures, so the font must be selected into the canvas before this call; both
  // painters below set it first.
  TRect calc(0, 0, Client.Width(), 0);
  Canvas->RequiredState(csHandleValid | csFontValid);
  if (!Caption.empty()) DrawText(Canvas->GetHandle(), Caption.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  TSize t{Caption.empty() ? 0 : calc.Width(), Caption.empty() ? 0 : calc.Height()};
  // With the glyph or the caption missing there is nothing to separate, and a leftover gap would
  // push the other one off centre.
  if (Glyph.cx == 0 || t.cx == 0) Spacing = 0;
  bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  Integer total = horizontal ? Glyph.cx + Spacing + t.cx : Glyph.cy + Spacing + t.cy;
  Integer avail = horizontal ? Client.Width() : Client.Height();
  // A negative margin centres glyph, gap and caption as one block. With 100 pixels available, a
  // 16-pixel glyph, spacing 4 and a 40-pixel caption, total is 60 and start is 20: the glyph takes
  // 20 to 36 and the caption 40 to 80.
  Integer start = Margin < 0 ? (avail - total) / 2 : Margin;
  // For right and bottom the margin counts from the far edge. In the same 100 pixels a margin of 5
  // gives 100 - 5 - 60 = 35: the caption starts at 35 and the glyph at 79, ending at 95. A centred
  // block moves by a pixel at most.
  if (Layout == blGlyphRight || Layout == blGlyphBottom) start = avail - start - total;
  Integer cx = Client.Left, cy = Client.Top;
  switch (Layout) {
    case blGlyphLeft:
      GlyphRect = Bounds(cx + start, cy + (Client.Height() - Glyph.cy) / 2, Glyph.cx, Glyph.cy);
      TextRect = Bounds(cx + start + Glyph.cx + Spacing, cy + (Client.Height() - t.cy) / 2, t.cx, t.cy);
      break;
    case blGlyphRight:
      TextRect = Bounds(cx + start, cy + (Client.Height() - t.cy) / 2, t.cx, t.cy);
      GlyphRect = Bounds(cx + start + t.cx + Spacing, cy + (Client.Height() - Glyph.cy) / 2, Glyph.cx, Glyph.cy);
      break;
    case blGlyphTop:
      GlyphRect = Bounds(cx + (Client.Width() - Glyph.cx) / 2, cy + start, Glyph.cx, Glyph.cy);
      TextRect = Bounds(cx + (Client.Width() - t.cx) / 2, cy + start + Glyph.cy + Spacing, t.cx, t.cy);
      break;
    case blGlyphBottom:
      TextRect = Bounds(cx + (Client.Width() - t.cx) / 2, cy + start, t.cx, t.cy);
      GlyphRect = Bounds(cx + (Client.Width() - Glyph.cx) / 2, cy + start + t.cy + Spacing, Glyph.cx, Glyph.cy);
      break;
  }
}

void VyxDrawGlyph(TCanvas* Canvas, TBitmap* Glyph, Integer NumGlyphs, TButtonState State, const TRect& R) {
  if (!Glyph || Glyph->GetEmpty() || NumGlyphs < 1) return;
  Integer w = Glyph->GetWidth() / NumGlyphs, h = Glyph->GetHeight();
  // A state without an image of its own falls back to the first one: with two images bsDisabled
  // (1) has its picture, while bsDown (2) shows image 0.
  Integer index = Integer(State) < NumGlyphs ? Integer(State) : 0;
  bool grey = State == bsDisabled && NumGlyphs < 2;
  // Read once from the first image, so all the images in the strip share this transparent colour.
  TColor transparent = Glyph->GetCanvas()->GetPixels(0, h - 1);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      TColor c = Glyph->GetCanvas()->GetPixels(index * w + x, y);
      if (c == transparent) continue;
      if (grey) {
        // The highlight goes one pixel down and to the right, and the shadow on the pixel itself.
        // The scan runs left to right and downwards, so a later glyph pixel covers the highlight
        // under it and the light edge shows just where the glyph ends.
        Canvas->SetPixels(R.Left + x + 1, R.Top + y + 1, clBtnHighlight);
        c = clBtnShadow;
      }
      Canvas->SetPixels(R.Left + x, R.Top + y, c);
    }
}

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csClickEvents is left out on purpose of the style: TControl then raises no Click on release,
  // and MouseUp below calls it once the group state is settled. With it, one press would click
  // twice.
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FGlyph = new TBitmap;
  // Edits made directly on the bitmap returned by GetGlyph repaint the button through this handler
  // too.
  FGlyph->OnChange = TNotifyEvent::Bind<&TSpeedButton::GlyphChanged>(this);
  FParentFont = true;
  DoSetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() {
  Destroying();
  // Unhooked before the delete, so no change event can reach a button that is being torn down.
  FGlyph->OnChange = TNotifyEvent();
  delete FGlyph;
}

// The repaint is left to the OnChange handler bound in the constructor.
void TSpeedButton::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  // Paint divides the bitmap width by this number, so it must not become zero.
  FNumGlyphs = std::clamp<Integer>(Value, 1, 4);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  // Hands the new value to the other buttons of the group, which keep their own copy of it.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
  FGroupIndex = Value;
  // Joining a group imposes this button's AllowAllUp on the others, and if this button is down,
  // another one that is down there goes up.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // Outside a group a button can't stay down, so a request for it counts as up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;  // the last one down of a group stays down
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  // Sent after FDown is set, because the receivers read it from the sender. Going up needs no
  // message, since it forces no other button to change.
  if (Value) UpdateExclusive();
}

// Tells the siblings about this button with CM_BUTTONPRESSED: the group number in WParam, the
// sender in LParam. Controls of other classes get it as well, and buttons of another group ignore
// it in Dispatch.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  TMessage m;
  m.Msg = CM_BUTTONPRESSED;
  m.WParam = WPARAM(FGroupIndex);
  m.LParam = LPARAM(this);
  for (Integer i = 0; i < FParent->GetControlCount(); ++i) {
    TControl* c = FParent->GetControl(i);
    if (c != this) c->Perform(m.Msg, m.WParam, m.LParam);
  }
}

void TSpeedButton::Click() { inherited::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled) return;
  // A button that is already down keeps its bsExclusive look during the press.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  // While the button is held, the pressed look follows the pointer: off the button it returns to
  // the resting state, back on it shows bsDown again. The mouse capture keeps these messages
  // coming from outside the button.
  TButtonState s = FDown ? bsExclusive : bsUp;
  if (PtInRect(GetClientRect(), TPoint{X, Y})) s = FDown ? bsExclusive : bsDown;
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (!FDragging || Button != mbLeft) return;
  // Tracking ends before Click, so a handler that causes more mouse moves doesn't change the state
  // again.
  FDragging = false;
  bool inside = PtInRect(GetClientRect(), TPoint{X, Y});
  if (FGroupIndex == 0) {
    FState = bsUp;
  } else if (inside) {
    SetDown(!FDown);
    // SetDown may have refused, as when the one button down in a group without AllowAllUp is
    // clicked, so the look is taken from FDown and not from the request.
    FState = FDown ? bsExclusive : bsUp;
  } else {
    FState = FDown ? bsExclusive : bsUp;
  }
  Invalidate();
  // Click comes last, so that OnClick sees the new Down value. Letting go outside the button
  // cancels the click.
  if (inside) Click();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetClientRect();
  TButtonState state = FEnabled ? FState : bsDisabled;
  bool pressed = state == bsDown || state == bsExclusive;
  c->GetBrush()->SetStyle(bsSolid);
  // A flat button at rest has no frame and blends into its parent; it gets an edge when the
  // pointer is over it or it is pressed.
  if (FFlat && !pressed && !FMouseInside) {
    c->GetBrush()->SetColor(FColor == clWindow ? clBtnFace : FColor);
    if (FParent) c->GetBrush()->SetColor(FParent->GetColor());
    c->FillRect(r);
  } else if (FFlat) {
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(r);
    TRect e = r;
    Frame3D(c, e, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
  } else {
    VyxDrawButtonFace(c, r, false, false, false);
    if (pressed) {
      TRect e = r;
      c->GetBrush()->SetColor(clBtnFace);
      c->FillRect(e);
      Frame3D(c, e, cl3DDkShadow, clBtnHighlight, 1);
      Frame3D(c, e, clBtnShadow, cl3DLight, 1);
      // A button that stays down is told apart from one being pressed by a checkerboard: each
      // pixel whose x + y is odd turns to the highlight colour.
      if (state == bsExclusive)
        for (Integer y = e.Top; y < e.Bottom; ++y)
          for (Integer x = e.Left; x < e.Right; ++x)
            if ((x + y) & 1) c->SetPixels(x, y, clBtnHighlight);
    }
  }
  // Set before the layout, which measures the caption with the canvas font.
  c->SetFont(GetFont());
  TRect inner = r;
  InflateRect(inner, -2, -2);
  // Glyph and caption move with the face when it is pressed in.
  if (pressed) OffsetRect(inner, 1, 1);
  // The size of one image, not of the strip: a bitmap 32 wide with two images gives 16. An empty
  // bitmap gives 0 by 0, which also drops the spacing.
  TSize gs{FGlyph->GetEmpty() ? 0 : FGlyph->GetWidth() / FNumGlyphs, FGlyph->GetEmpty() ? 0 : FGlyph->GetHeight()};
  TRect gr, tr;
  VyxLayoutGlyphButton(c, inner, gs, GetText(), FLayout, FMargin, FSpacing, gr, tr);
  VyxDrawGlyph(c, FGlyph, FNumGlyphs, state, gr);
  // A clear brush keeps the text background from covering the face or the checkerboard.
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetColor(FEnabled ? GetFont()->GetColor() : clGrayText);
  // DrawText works on the raw handle, so the font and brush changed just above must be selected
  // into it first.
  c->RequiredState(csHandleValid | csFontValid | csBrushValid);
  String text = GetText();
  DrawText(c->GetHandle(), text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
      auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
      if (Integer(Message.WParam) == FGroupIndex && sender != this) {
        // Both are down, so this older one gives way. The fields are set directly because SetDown
        // would refuse to release it without AllowAllUp.
        if (sender->FDown && FDown) {
          FDown = false;
          FState = bsUp;
          Invalidate();
        }
        FAllowAllUp = sender->FAllowAllUp;
      }
      return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // A non-zero LParam names a child that passed the message on; zero means the pointer crossed
      // this button's own edge.
      if (Message.LParam == 0) {
        FMouseInside = Message.Msg == CM_MOUSEENTER;
        if (FFlat) Invalidate();
      }
      break;
    case CM_TEXTCHANGED: Invalidate(); break;
  }
  inherited::Dispatch(Message);
}

// ---- TBitBtn ----

namespace {

struct TKindInfo {
  const char* Caption;
  TModalResult Result;
};
// Indexed by the TBitBtnKind value, so the rows must stay in the order of the enum: bkClose is 6
// and finds "&Close". Help and Close carry mrNone and so end no modal form by themselves.
constexpr TKindInfo kKinds[] = {
    {"", mrNone},         {"OK", mrOk},          {"Cancel", mrCancel},  {"&Help", mrNone},
    {"&Yes", mrYes},      {"&No", mrNo},         {"&Close", mrNone},    {"Abort", mrAbort},
    {"&Retry", mrRetry},  {"&Ignore", mrIgnore}, {"&All", mrAll},
};

}  // namespace

TBitmap* VyxKindGlyph(TBitBtnKind Kind) {
  auto* b = new TBitmap;
  if (Kind == bkCustom) return b;
  b->SetSize(16, 16);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clOlive);  // the transparent colour, as in the lower-left pixel
  // A shape must leave the pixel at (0, 15) alone and avoid clOlive, or VyxDrawGlyph would take
  // the wrong colour, or parts of the shape, as transparent.
  c->FillRect(TRect(0, 0, 16, 16));
  c->GetPen()->SetWidth(2);
  auto line = [&](TColor Col, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    c->GetPen()->SetColor(Col);
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
  };
  switch (Kind) {
    case bkOK: case bkYes: line(clGreen, 2, 8, 6, 12); line(clGreen, 6, 12, 13, 3); break;
    case bkAll: line(clGreen, 1, 8, 4, 11); line(clGreen, 4, 11, 9, 4); line(clGreen, 6, 10, 8, 12); line(clGreen, 8, 12, 14, 4); break;
    case bkCancel: case bkAbort: line(clRed, 3, 3, 12, 12); line(clRed, 12, 3, 3, 12); break;
    case bkNo:
      // With a clear brush only the ring is drawn, and its inside keeps the transparent colour.
      c->GetBrush()->SetStyle(bsClear);
      c->GetPen()->SetColor(clRed);
      c->Ellipse(2, 2, 14, 14);
      line(clRed, 4, 11, 11, 4);
      break;
    case bkHelp:
      c->GetFont()->SetColor(clNavy);
      c->GetFont()->SetStyle(TFontStyles{fsBold});
      c->GetBrush()->SetStyle(bsClear);
      c->TextOut(4, 1, "?");
      break;
    case bkClose:
      c->GetBrush()->SetColor(clTeal);
      c->FillRect(TRect(4, 1, 12, 15));
      c->GetBrush()->SetColor(clYellow);
      c->FillRect(TRect(9, 7, 11, 9));
      break;
    case bkRetry:
      c->GetBrush()->SetStyle(bsClear);
      c->GetPen()->SetColor(clGreen);
      c->Arc(2, 2, 14, 14, 14, 8, 8, 2);
      line(clGreen, 8, 2, 11, 0);
      break;
    case bkIgnore: line(clGray, 8, 2, 8, 9); line(clGray, 4, 14, 8, 9); line(clGray, 12, 14, 8, 9); line(clGray, 4, 5, 12, 5); break;
    default: break;
  }
  return b;
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) { FGlyph = new TBitmap; }

TBitBtn::~TBitBtn() {
  Destroying();
  delete FGlyph;
}

void TBitBtn::SetKind(TBitBtnKind Value) {
  FKind = Value;
  // bkCustom changes nothing but the kind: caption, result and glyph stay as they were.
  if (Value != bkCustom) {
    SetCaption(kKinds[Value].Caption);
    SetModalResult(kKinds[Value].Result);
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    std::unique_ptr<TBitmap> g(VyxKindGlyph(Value));
    // Assigned to FGlyph directly, since SetGlyph would set the kind back to bkCustom. The
    // temporary bitmap is freed at the end of the block.
    FGlyph->Assign(g.get());
    // The standard glyphs hold one image, so the disabled look comes from the grey drawing in
    // VyxDrawGlyph.
    FNumGlyphs = 1;
  }
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  // IsCustom decides whether Glyph is stored, so a glyph set by hand has to turn the kind to
  // custom or it would be lost on saving.
  FKind = bkCustom;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  FNumGlyphs = std::clamp<Integer>(Value, 1, 4);
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::Click() {
  if (FKind == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) f->Close();
    // Raises OnClick after the form was told to close, passing over TButton's own Click.
    TControl::Click();
    return;
  }
  inherited::Click();
}

void TBitBtn::DrawButtonFace(TCanvas* Canvas, TRect R) {
  bool focused = Focused();
  VyxDrawButtonFace(Canvas, R, GetPressed(), GetDefault() || focused, focused);
  Canvas->SetFont(GetFont());
  TRect inner = R;
  // A wider inset than on a speed button, which leaves room for the thicker frame and the focus
  // rectangle.
  InflateRect(inner, -4, -4);
  if (GetPressed()) OffsetRect(inner, 1, 1);
  TSize gs{FGlyph->GetEmpty() ? 0 : FGlyph->GetWidth() / FNumGlyphs, FGlyph->GetEmpty() ? 0 : FGlyph->GetHeight()};
  TRect gr, tr;
  VyxLayoutGlyphButton(Canvas, inner, gs, GetText(), FLayout, FMargin, FSpacing, gr, tr);
  VyxDrawGlyph(Canvas, FGlyph, FNumGlyphs, FEnabled ? (GetPressed() ? bsDown : bsUp) : bsDisabled, gr);
  Canvas->GetBrush()->SetStyle(bsClear);
  Canvas->GetFont()->SetColor(FEnabled ? GetFont()->GetColor() : clGrayText);
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  String text = GetText();
  DrawText(Canvas->GetHandle(), text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (focused) {
    TRect f = R;
    InflateRect(f, -4, -4);
    // The caption step left a clear brush and perhaps a grey font colour; both are set anew for
    // the focus rectangle.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clBtnFace);
    Canvas->GetFont()->SetColor(clBtnText);
    Canvas->DrawFocusRect(f);
  }
}
