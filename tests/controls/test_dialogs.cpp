// The dialog service: every dialog is recorded and answered by the test, or by the default answer.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ControlsTestUtil.h"
#include "SysUtils.h"

using namespace ctltest;

// The tests count recorded calls from index 0, so each relies on starting with an empty record.
class DialogsTest : public ControlsTest {};

TEST_F(DialogsTest, MessageDlgIsRecordedAndGivesTheSetAnswer) {
  // The answer has to be queued before the dialog call, which returns at once with it. The call
  // uses it up, so no answer is pending at the end.
  VyxDialogs().Push({mrNo});
  EXPECT_EQ(MessageDlg("Save the changes?", mtConfirmation, mbYesNoCancel, 12), mrNo);
  ASSERT_EQ(VyxDialogs().Calls().size(), 1u);
  const TVyxDialogCall& c = VyxDialogs().Calls()[0];
  EXPECT_EQ(c.Kind, TVyxDialogKind::MessageDlg);
  EXPECT_EQ(c.Text, "Save the changes?");
  // No caption was passed; it follows from the type mtConfirmation.
  EXPECT_EQ(c.Caption, "Confirm");
  EXPECT_EQ(c.DlgType, mtConfirmation);
  EXPECT_EQ(c.Buttons, mbYesNoCancel);
  EXPECT_EQ(c.HelpCtx, 12);
  EXPECT_EQ(VyxDialogs().PendingAnswers(), 0);
}

// One row of the default-button table; Id only labels a failure in the trace.
struct DefaultCase {
  const char* Id;
  TMsgDlgButtons Buttons;
  Integer Expected;
};

// Nothing is queued, so the button set alone decides the result. A set with a single button gives
// that button, even if it is Cancel or No.
TEST_F(DialogsTest, UnansweredMessagesTakeTheirDefaultButton) {
  const DefaultCase cases[] = {
      {"YesNoCancel", mbYesNoCancel, mrYes},
      {"OKCancel", mbOKCancel, mrOk},
      {"AbortRetryIgnore", mbAbortRetryIgnore, mrRetry},
      {"CancelOnly", TMsgDlgButtons{mbCancel}, mrCancel},
      {"NoOnly", TMsgDlgButtons{mbNo}, mrNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(MessageDlg("?", mtWarning, c.Buttons, 0), c.Expected);
  }
}

TEST_F(DialogsTest, MessageBoxDefaultsFollowItsFlags) {
  struct Case {
    UINT Type;
    // The default flag counts positions: the third button of Yes, No, Cancel is Cancel, and so is
    // the second of OK, Cancel. Without the flag the first button is taken, such as Retry.
    int Expected;
  } cases[] = {{MB_OK, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
               {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(MessageBox(0, "text", "caption", c.Type), c.Expected);
  }
  EXPECT_EQ(VyxDialogs().Calls().back().MBType, UINT(MB_RETRYCANCEL));
}

TEST_F(DialogsTest, InputQueryKeepsTheValueWhenCancelled) {
  String v = "old";
  // The answer carries a text as well, to show that a cancelled query drops it and leaves v alone.
  VyxDialogs().Push({mrCancel, "ignored"});
  EXPECT_FALSE(InputQuery("Name", "Your name:", v));
  EXPECT_EQ(v, "old");
  VyxDialogs().Push({mrOk, "new"});
  EXPECT_TRUE(InputQuery("Name", "Your name:", v));
  EXPECT_EQ(v, "new");
  // Index 1 is the second query. Its record still says "old" although v has since become "new".
  EXPECT_EQ(VyxDialogs().Calls()[1].Value, "old") << "the query shows the value it was given";
  EXPECT_EQ(InputBox("Name", "Your name:", "dflt"), "dflt");
}

TEST_F(DialogsTest, AHandlerAnswersWhenNoAnswerIsQueued) {
  // The handler receives the call's details and can decide by its text; with nothing queued, both
  // calls below reach it.
  VyxDialogs().Handler = [](const TVyxDialogCall& C) {
    TVyxDialogAnswer a;
    a.Result = C.Text == "Delete?" ? mrNo : mrYes;
    return a;
  };
  EXPECT_EQ(MessageDlg("Delete?", mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(MessageDlg("Keep?", mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0), mrYes);
}

TEST_F(DialogsTest, ShowMessageAndApplicationExceptionsAreRecorded) {
  ShowMessage("Done");
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (Exception&) {
    // Called inside the catch block, while the exception is still the current one. The recorded
    // text gains a closing full stop that the thrown message lacks.
    Application()->HandleException(nullptr);
  }
  ASSERT_EQ(VyxDialogs().Calls().size(), 2u);
  EXPECT_EQ(VyxDialogs().Calls()[0].Kind, TVyxDialogKind::ShowMessage);
  EXPECT_EQ(VyxDialogs().Calls()[1].Kind, TVyxDialogKind::MessageBox);
  EXPECT_EQ(VyxDialogs().Calls()[1].Text, "'x' is not a valid integer value.");
}

TEST_F(DialogsTest, OpenDialogTakesTheAnswerAndChecksItLikeTheRealDialog) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char dir[] = "/tmp/vyxdlgXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string existing = std::string(dir) + "/letter.txt";
  FILE* f = fopen(existing.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);

  TOpenDialog dlg(nullptr);
  dlg.SetDefaultExt("txt");
  dlg.SetOptions(TOpenOptions{ofFileMustExist});
  // "/letter" has no extension; with "txt" added it names the file created above and so passes
  // ofFileMustExist.
  VyxDialogs().Push({mrOk, String(dir) + "/letter"});
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.GetFileName(), existing) << "the default extension is added";
  EXPECT_EQ(VyxDialogs().Calls().back().Dialog, &dlg);

  VyxDialogs().Push({mrOk, String(dir) + "/missing.txt"});
  EXPECT_FALSE(dlg.Execute()) << "a file that must exist and does not";
  // A refused answer leaves the file name from the last successful Execute.
  EXPECT_EQ(dlg.GetFileName(), existing);
  // The refused answer was used up as well, so this call finds the queue empty.
  EXPECT_FALSE(dlg.Execute()) << "unanswered: cancelled";

  TSaveDialog save(nullptr);
  VyxDialogs().Push({mrOk, String(dir) + "/out.csv"});
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(VyxDialogs().Calls().back().Kind, TVyxDialogKind::Save);
  // The file goes first, because rmdir removes only an empty directory.
  unlink(existing.c_str());
  rmdir(dir);
}

TEST_F(DialogsTest, ColorAndFontDialogs) {
  TColorDialog cd(nullptr);
  TVyxDialogAnswer a;
  a.Result = mrOk;
  a.Color = clRed;
  VyxDialogs().Push(a);
  EXPECT_TRUE(cd.Execute());
  EXPECT_EQ(cd.GetColor(), clRed);
  // The one answer is used up, so this run counts as cancelled and the colour stays red.
  EXPECT_FALSE(cd.Execute());
  EXPECT_EQ(cd.GetColor(), clRed);

  TFontDialog fd(nullptr);
  TVyxDialogAnswer fa;
  fa.Result = mrOk;
  fa.FontName = "Arial";
  fa.FontSize = 12;
  VyxDialogs().Push(fa);
  EXPECT_TRUE(fd.Execute());
  EXPECT_EQ(fd.GetFont()->GetName(), "Arial");
  EXPECT_EQ(fd.GetFont()->GetSize(), 12);
}
