// The dialog service and the dialogs that go through it.
#include "Dialogs.h"

#include "Forms.h"
#include "SysUtils.h"

// Turns message boxes, input queries and common dialogs into TVyxDialogCall records and hands them
// to one process-wide service. Its Ask logs the call, then takes the answer from the queue, else
// from Handler, else from a built-in default. The calling function or Execute maps that answer to
// its return value, and changes its caller's value or its own fields only once the answer is
// accepted. Queued answers are used up in order whatever the kind of dialog, so they must be
// pushed in the order the dialogs will ask.
VYX_IMPLEMENT_CLASS(TCommonDialog)
VYX_IMPLEMENT_CLASS(TOpenDialog)
VYX_IMPLEMENT_CLASS(TSaveDialog)
VYX_IMPLEMENT_CLASS(TColorDialog)
VYX_IMPLEMENT_CLASS(TFontDialog)

VYX_BEGIN_PUBLISHED(TOpenDialog)
  VYX_PROP(DefaultExt, GetDefaultExt, SetDefaultExt),
  VYX_PROP(FileName, GetFileName, SetFileName),
  VYX_PROP(Filter, GetFilter, SetFilter),
  VYX_PROP(FilterIndex, GetFilterIndex, SetFilterIndex).Default(1),
  VYX_PROP(InitialDir, GetInitialDir, SetInitialDir),
  VYX_PROP(Options, GetOptions, SetOptions).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}),
  VYX_PROP(Title, GetTitle, SetTitle),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TColorDialog)
  VYX_PROP(Color, GetColor, SetColor).Type(TypeInfo_TColor()).Default(clBlack),
  VYX_PROP(Options, GetOptions, SetOptions).Default(TColorDialogOptions{}),
VYX_END_PUBLISHED

namespace {

Integer ResultOfButton(TMsgDlgBtn B) {
  switch (B) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Among the declared buttons only mbHelp lands here, which is why the default order below
    // leaves it out.
    default: return mrNone;
  }
}

// The order of this list decides, not the order in the set: {mbAbort, mbRetry, mbIgnore} gives
// mrRetry. A set that is empty or holds only mbHelp gives mrOk.
Integer DefaultMessageDlgAnswer(TMsgDlgButtons Buttons) {
  for (TMsgDlgBtn b : {mbYes, mbOK, mbRetry, mbAbort, mbIgnore, mbYesToAll, mbAll, mbNo, mbNoToAll, mbCancel})
    if (Buttons.Contains(b)) return ResultOfButton(b);
  return mrOk;
}

// The low four bits of Type pick the row of buttons and bits 8 to 11 the default button in it. For
// 0x103, row 3 and index 1 give IDNO.
Integer DefaultMessageBoxAnswer(UINT Type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0}, {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},
      {IDRETRY, IDCANCEL, 0},
  };
  UINT set = Type & 0x0F;
  if (set > 5) set = 0;
  UINT def = (Type >> 8) & 0x0F;
  // A zero entry means the row has no such button, so the first one is used: 0x204 asks for the
  // third button of Yes/No and gets IDYES.
  if (def > 2 || !kButtons[set][def]) def = 0;
  return kButtons[set][def];
}

String CaptionOf(TMsgDlgType T) {
  switch (T) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return Application()->GetTitle();
  }
}

}  // namespace

TVyxDialogService& VyxDialogs() {
  static TVyxDialogService s;
  return s;
}

void TVyxDialogService::Reset() {
  FAnswers.clear();
  FCalls.clear();
  FBeeps = 0;
  Handler = nullptr;
}

TVyxDialogAnswer TVyxDialogService::Ask(const TVyxDialogCall& Call) {
  // Logged before answering, so a Handler finds its own call last in Calls(). The copy holds
  // Dialog as a plain pointer, good only while that dialog lives.
  FCalls.push_back(Call);
  if (!FAnswers.empty()) {
    TVyxDialogAnswer a = FAnswers.front();
    FAnswers.pop_front();
    return a;
  }
  if (Handler) return Handler(Call);
  TVyxDialogAnswer a;
  switch (Call.Kind) {
    case TVyxDialogKind::MessageDlg: a.Result = DefaultMessageDlgAnswer(Call.Buttons); break;
    case TVyxDialogKind::MessageBox: a.Result = DefaultMessageBoxAnswer(Call.MBType); break;
    case TVyxDialogKind::ShowMessage: a.Result = mrOk; break;
    default: a.Result = mrCancel; break;
  }
  return a;
}

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx, Integer,
                      Integer) {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::MessageDlg;
  c.Caption = CaptionOf(DlgType);
  c.Text = Msg;
  c.DlgType = DlgType;
  c.Buttons = Buttons;
  c.HelpCtx = HelpCtx;
  return VyxDialogs().Ask(c).Result;
}

void ShowMessage(const String& Msg) {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::ShowMessage;
  c.Caption = Application()->GetTitle();
  c.Text = Msg;
  c.Buttons = TMsgDlgButtons{mbOK};
  VyxDialogs().Ask(c);
}

void ShowMessageFmt(const String& Msg, const TVarRecs& Params) { ShowMessage(Format(Msg, Params)); }

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::InputQuery;
  c.Caption = ACaption;
  c.Text = APrompt;
  c.Value = Value;
  c.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  TVyxDialogAnswer a = VyxDialogs().Ask(c);
  // Only mrOk accepts here, whereas the common dialogs take any result but mrNone and mrCancel. An
  // accepted empty value still replaces the old one.
  if (a.Result != mrOk) return false;
  Value = a.Value;
  return true;
}

String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  String v = ADefault;
  // The result can be ignored: on cancel v still holds ADefault.
  InputQuery(ACaption, APrompt, v);
  return v;
}

int MessageBox(HWND, const char* Text, const char* Caption, UINT Type) {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::MessageBox;
  c.Caption = Caption ? Caption : "Error";
  c.Text = Text ? Text : "";
  c.MBType = Type;
  return int(VyxDialogs().Ask(c).Result);
}

BOOL MessageBeep(UINT) {
  VyxDialogs().Beep();
  return TRUE;
}

// ---- TOpenDialog ----

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FFiles = new TStringList; }

TOpenDialog::~TOpenDialog() { delete FFiles; }

bool TOpenDialog::Execute() {
  TVyxDialogCall c;
  c.Kind = FKind;
  c.Caption = FTitle;
  c.Value = FFileName;
  c.Dialog = this;
  // Runs after the call was filled in, so a file name or title set by OnShow is seen through
  // c.Dialog, not in c.Value or c.Caption.
  if (OnShow) OnShow(this);
  TVyxDialogAnswer a = VyxDialogs().Ask(c);
  if (OnClose) OnClose(this);
  if (a.Result == mrNone || a.Result == mrCancel || a.Value.empty()) return false;
  TStringList names;
  names.SetText(a.Value);
  if (names.GetCount() == 0) return false;
  // Several names without ofAllowMultiSelect refuse the whole answer; the first is not picked out.
  if (!FOptions.Contains(ofAllowMultiSelect) && names.GetCount() > 1) return false;
  std::vector<String> files;
  for (Integer i = 0; i < names.GetCount(); ++i) {
    String f = names.Get(i);
    // Must come before the checks, so that they test the final name: "report" with DefaultExt
    // "txt" is looked up as "report.txt".
    if (!FDefaultExt.empty() && ExtractFileExt(f).empty()) f += "." + FDefaultExt;
    if (FOptions.Contains(ofFileMustExist) && !FileExists(f)) return false;
    // A bare file name has no folder part and passes.
    if (FOptions.Contains(ofPathMustExist) && !ExtractFileDir(f).empty() && !DirectoryExists(ExtractFileDir(f)))
      return false;
    files.push_back(f);
  }
  // Reached only when every name has passed, so a refusal leaves the earlier Files and FileName
  // alone. The count check above guarantees that files has a front.
  FFiles->Clear();
  for (const String& f : files) FFiles->Add(f);
  FFileName = files.front();
  return true;
}

// ---- TColorDialog ----

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FCustomColors = new TStringList; }

TColorDialog::~TColorDialog() { delete FCustomColors; }

bool TColorDialog::Execute() {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::Color;
  c.Dialog = this;
  TVyxDialogAnswer a = VyxDialogs().Ask(c);
  if (a.Result == mrNone || a.Result == mrCancel) return false;
  // An accepted answer that sets no colour carries clBlack, and that replaces the current colour.
  FColor = a.Color;
  return true;
}

// ---- TFontDialog ----

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FFont = new TFont; }

// SetFont assigns into this object and does not keep the caller's pointer, so the caller's font is
// unaffected.
TFontDialog::~TFontDialog() { delete FFont; }

bool TFontDialog::Execute() {
  TVyxDialogCall c;
  c.Kind = TVyxDialogKind::Font;
  c.Dialog = this;
  c.Value = FFont->GetName();
  TVyxDialogAnswer a = VyxDialogs().Ask(c);
  if (a.Result == mrNone || a.Result == mrCancel) return false;
  // Name and size apply separately: an answer with only FontSize 12 keeps the font's name.
  if (!a.FontName.empty()) FFont->SetName(a.FontName);
  if (a.FontSize > 0) FFont->SetSize(a.FontSize);
  return true;
}
