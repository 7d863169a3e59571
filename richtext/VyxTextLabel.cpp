/*
 * Turns a label's markup into a parsed document and keeps that document, the painted picture and
 * the auto-size in step. Changes of alignment, word wrap, lines, parser or container meet in
 * DoTxtChange, which parses through FTextSettings and then invalidates and sizes. Paint measures
 * the document, aligns it and renders it; the text object remembers that layout for the mouse
 * handlers. A clicked link comes back through DoLinkClick, which may switch the container item and
 * so start the next parse.
 */
#include "VyxTextLabel.h"

VYX_IMPLEMENT_CLASS(TVyxTextCustomLabel)
VYX_IMPLEMENT_CLASS(TVyxTextLabel)

VYX_BEGIN_PUBLISHED(TVyxTextCustomLabel)
  VYX_PROP(Alignment, GetAlignment, SetAlignment).Default(agTopLeft),
  VYX_PROP(AutoSize, GetAutoSize, SetAutoSize).Default(false),
  VYX_PROP(WordWrap, GetWordWrap, SetWordWrap).Default(true),
  VYX_PROP(TextSettings, GetTextSettings, SetTextSettings),
  VYX_PROP(OnLinkClick, OnLinkClick, OnLinkClick),
  VYX_PROP(OnGetVariable, OnGetVariable, OnGetVariable),
  VYX_PROP(OnRepeat, OnRepeat, OnRepeat),
  VYX_PROP(TextContainer, GetContainer, SetContainer),
  VYX_PROP(TextIndex, GetIndex, SetIndex),
  VYX_PROP(CheckContainerLinks, GetCheckContainerLinks, SetCheckContainerLinks),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TVyxTextLabel)
  VYX_PROP(Lines, GetLines, SetLines),
VYX_END_PUBLISHED

TVyxTextCustomLabel::TVyxTextCustomLabel(TComponent* AOwner)
    : TVyxBaseGraphicControl(AOwner),
      FTextSettings(new TVyxTextObject),
      FLines(new TVyxStrings),
      FChangeLink(new TVyxTextChangeLink) {
  SetParentColor(true);
  FTextSettings->OnLinkClick = TVyxLinkClickEvent::Bind<&TVyxTextCustomLabel::DoLinkClick>(this);
  FTextSettings->OnGraphicError = TVyxGraphicErrorEvent::Bind<&TVyxTextCustomLabel::GraphicErrorThunk>(this);
  FTextSettings->OnGetVariable = TVyxGetVariableEvent::Bind<&TVyxTextCustomLabel::GetVariableThunk>(this);
  FTextSettings->OnRepeat = TVyxRepeatEvent::Bind<&TVyxTextCustomLabel::RepeatThunk>(this);
  // A new parser class, an edit of the own lines and a container change share one handler, because
  // each of them can make the parsed document stale.
  FTextSettings->OnChange = TNotifyEvent::Bind<&TVyxTextCustomLabel::DoTxtChange>(this);
  FLines->OnChange = TNotifyEvent::Bind<&TVyxTextCustomLabel::DoTxtChange>(this);
  FChangeLink->OnChange = TNotifyEvent::Bind<&TVyxTextCustomLabel::DoTxtChange>(this);
}

TVyxTextCustomLabel::~TVyxTextCustomLabel() {
  // Sets csDestroying first, so that a change notification raised during the teardown stops at the
  // top of DoTxtChange instead of parsing with freed members.
  Destroying();
  if (FTextContainer) FTextContainer->RemoveFreeNotification(this);
  // The link's destructor unregisters it from the container, so no UnRegisterChanges call is
  // needed here.
  delete FChangeLink;
  delete FLines;
  delete FTextSettings;
}

void TVyxTextCustomLabel::Loaded() {
  inherited::Loaded();
  // Setters that ran while the label was streamed in parsed nothing because of csLoading; this one
  // parse makes up for all of them.
  DoTxtChange(this);
}

void TVyxTextCustomLabel::SetAlignment(TVyxAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  DoTxtChange(this);
}

void TVyxTextCustomLabel::SetWordWrap(Boolean Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  DoTxtChange(this);
}

// The old container is unhooked before the new one is stored, so one link serves one container at
// a time. Setting the same container again hooks it anew and parses again.
void TVyxTextCustomLabel::SetContainer(TVyxTextContainer* Value) {
  if (FTextContainer) {
    FTextContainer->UnRegisterChanges(FChangeLink);
    FTextContainer->RemoveFreeNotification(this);
  }
  FTextContainer = Value;
  if (Value) {
    Value->RegisterChanges(FChangeLink);
    Value->FreeNotification(this);
  }
  DoTxtChange(this);
}

void TVyxTextCustomLabel::SetIndex(Integer Value) {
  if (FTextIndex == Value) return;
  FTextIndex = Value;
  // The index is kept unchecked even without a container. With three items, index 3 shows the own
  // lines until a fourth item is added and the change link triggers a parse.
  if (FTextContainer) DoTxtChange(this);
}

Boolean TVyxTextCustomLabel::LinkEmpty() const {
  // A negative index shows the own lines, as one past the end does.
  return !FTextContainer || FTextIndex < 0 || FTextIndex >= FTextContainer->GetCount();
}

String TVyxTextCustomLabel::GetLabelText() {
  if (LinkEmpty()) return FLines->GetText();
  // LinkEmpty has already bounded FTextIndex, so GetItem cannot raise EListError here.
  return FTextContainer->GetItems()->GetItem(FTextIndex)->GetLines()->GetText();
}

// An opaque label without text is not empty, as its background still has to be filled.
Boolean TVyxTextCustomLabel::GetEmpty() { return GetTransparent() && GetLabelText().empty(); }

void TVyxTextCustomLabel::DoTxtChange(TObject*) {
  const TComponentState S = ComponentState();
  if (S.Contains(csLoading) || S.Contains(csDestroying)) return;
  OnlyReParse();
  // From a callback of the running parse the parse above only queued; the outer change that
  // started that parse invalidates and sizes once it is back.
  if (FTextSettings->GetParsing()) return;
  InvalidateControl();
  // Comes after the parse, because CanAutoSize measures the document that the parse has just
  // built.
  AdjustSize();
}

void TVyxTextCustomLabel::OnlyReParse() { FTextSettings->Parse(GetLabelText()); }

void TVyxTextCustomLabel::Paint() {
  if (GetEmpty()) {
    inherited::Paint();
    return;
  }
  if (!GetTransparent()) FillControl();
  TCanvas* C = GetCanvas();
  const TRect R = GetClientRect();
  // The document is measured in a rectangle moved to (0, 0); VyxAlignRect then places the measured
  // size within the real client area, and only its left top corner is used.
  const TRect M = Bounds(0, 0, R.Width(), R.Height());
  const TRect S = FTextSettings->GetClientRect(C, M, GetFont(), false, FWordWrap);
  const TRect A = VyxAlignRect(FAlignment, S, R);
  FTextSettings->Render(C, R, TPoint(A.Left, A.Top), GetFont(), GetColor(), false, FWordWrap);
}

bool TVyxTextCustomLabel::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  if (!GetAutoSize()) return false;
  const TRect S = FTextSettings->GetClientRect(GetCanvas(), GetClientRect(), GetFont(), true, false);
  // Measured without wrapping, plus 4 pixels each way: a document of 80 x 20 asks for 84 x 24.
  NewWidth = S.Width() + 4;
  NewHeight = S.Height() + 4;
  return true;
}

void TVyxTextCustomLabel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  FTextSettings->MouseMove(this, Shift, X, Y, GetAutoSize(), FWordWrap, GetFont(), GetCanvas());
}

void TVyxTextCustomLabel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  FTextSettings->MouseDown(this, Button, Shift, X, Y, GetAutoSize(), FWordWrap, GetFont(), GetCanvas());
}

void TVyxTextCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The container detaches the change link itself; only the reference is left to clear.
  if (Operation == opRemove && AComponent == FTextContainer) FTextContainer = nullptr;
}

// A link that names a container item switches to it and is used up, so OnLinkClick is not raised,
// even when that item is already shown. Other links go to the event.
void TVyxTextCustomLabel::DoLinkClick(TMouseButton Button, TShiftState Shift, const String& LinkText) {
  if (FCheckContainerLinks && !LinkEmpty()) {
    const Integer I = FTextContainer->GetNamedIndex(LinkText);
    if (I >= 0) {
      SetIndex(I);
      return;
    }
  }
  OnLinkClick(Button, Shift, LinkText);
}

void TVyxTextCustomLabel::DoGraphicError(TObject*, TPicture*, const String&, Integer) {}

String TVyxTextCustomLabel::DoGetVariable(TObject*, const String& VarName) {
  return OnGetVariable.Assigned() ? OnGetVariable(this, VarName) : String();
}

void TVyxTextCustomLabel::DoRepeat(TObject*, Integer Number) { OnRepeat(this, Number); }
