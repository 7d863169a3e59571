// Dialogs: message dialogs, input queries and the common dialogs, all through one dialog service
// that tests answer.
//
// Every call is recorded (kind, caption, text, type, buttons, the dialog's options) and answered
// from the queue of answers a test pushed; with the queue empty the service's handler answers,
// and without a handler the default answer is given: the default button of a message (the first
// of Yes, OK, Retry, Abort, Ignore, No, Cancel that is offered), Cancel for an input query and for
// a common dialog.
//
//   VyxDialogs().Push({mrNo});
//   EXPECT_EQ(MessageDlg("Save?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
//   EXPECT_EQ(VyxDialogs().Calls().back().Text, "Save?");
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "Controls.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
VYX_ENUM_INFO(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
VYX_ENUM_INFO(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
              mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
VYX_SET_INFO(TMsgDlgButtons, TMsgDlgBtn)
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

enum class TVyxDialogKind { MessageDlg, MessageBox, ShowMessage, InputQuery, Open, Save, Color, Font, Folder };

struct TVyxDialogCall {
  TVyxDialogKind Kind = TVyxDialogKind::MessageDlg;
  String Caption;
  String Text;     // the message, or the prompt of an input query
  String Value;    // an input query's value as offered; a file dialog's file name
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  UINT MBType = 0;  // MessageBox flags
  Integer HelpCtx = 0;
  TComponent* Dialog = nullptr;  // the common dialog asked
};

struct TVyxDialogAnswer {
  TVyxDialogAnswer() = default;
  TVyxDialogAnswer(Integer AResult, const String& AValue = String()) : Result(AResult), Value(AValue) {}
  Integer Result = mrNone;  // a modal result (IDOK... for MessageBox); for the other kinds non-zero = OK
  String Value;             // an input query's value; the file name(s) of a file dialog, one a line
  TColor Color = clBlack;   // a colour dialog's colour
  String FontName;          // a font dialog's font (empty: unchanged)
  Integer FontSize = 0;
};

class TVyxDialogService {
 public:
  void Push(const TVyxDialogAnswer& Answer) { FAnswers.push_back(Answer); }
  // Forgets the answers, the calls and the handler.
  void Reset();
  const std::vector<TVyxDialogCall>& Calls() const { return FCalls; }
  Integer PendingAnswers() const { return Integer(FAnswers.size()); }
  Integer BeepCount() const { return FBeeps; }
  std::function<TVyxDialogAnswer(const TVyxDialogCall& Call)> Handler;

  // For the dialog functions: records the call and gives its answer.
  TVyxDialogAnswer Ask(const TVyxDialogCall& Call);
  void Beep() { ++FBeeps; }

 private:
  std::deque<TVyxDialogAnswer> FAnswers;
  std::vector<TVyxDialogCall> FCalls;
  Integer FBeeps = 0;
};
TVyxDialogService& VyxDialogs();

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx, Integer X,
                      Integer Y);
void ShowMessage(const String& Msg);
void ShowMessageFmt(const String& Msg, const TVarRecs& Params);
// False (and Value unchanged) when cancelled.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);

class TCommonDialog : public TComponent {
  VYX_CLASS(TCommonDialog, TComponent)
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool Execute() = 0;
  THelpContext GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  THelpContext FHelpContext = 0;
};

enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
  ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
VYX_ENUM_INFO(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
              ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
              ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
              ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
              ofForceShowHidden)
using TOpenOptions = TSet<TOpenOption>;
VYX_SET_INFO(TOpenOptions, TOpenOption)

class TOpenDialog : public TCommonDialog {
  VYX_CLASS(TOpenDialog, TCommonDialog)
  VYX_PUBLISHED(TOpenDialog)
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  // The answer's file names; a name without an extension gets DefaultExt. With ofFileMustExist
  // (or ofPathMustExist) an answer naming a missing file (or folder) is refused as the real dialog
  // would: Execute returns false.
  bool Execute() override;
  const String& GetFileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  const String& GetFilter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  Integer GetFilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const String& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  const String& GetInitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TOpenOptions GetOptions() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  TStrings* GetFiles() const { return FFiles; }

 protected:
  TVyxDialogKind FKind = TVyxDialogKind::Open;

 private:
  String FFileName, FFilter, FDefaultExt, FInitialDir, FTitle;
  Integer FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  TStrings* FFiles;
};

class TSaveDialog : public TOpenDialog {
  VYX_CLASS(TSaveDialog, TOpenDialog)
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) { FKind = TVyxDialogKind::Save; }
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
VYX_ENUM_INFO(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = TSet<TColorDialogOption>;
VYX_SET_INFO(TColorDialogOptions, TColorDialogOption)

class TColorDialog : public TCommonDialog {
  VYX_CLASS(TColorDialog, TCommonDialog)
  VYX_PUBLISHED(TColorDialog)
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  bool Execute() override;
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColorDialogOptions GetOptions() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }
  TStrings* GetCustomColors() const { return FCustomColors; }

 private:
  TColor FColor = clBlack;
  TColorDialogOptions FOptions;
  TStrings* FCustomColors;
};

class TFontDialog : public TCommonDialog {
  VYX_CLASS(TFontDialog, TCommonDialog)
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

 private:
  TFont* FFont;
};
