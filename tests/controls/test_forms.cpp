// Forms: built from their text form (Loaded on every component before OnCreate), closing with
// OnCloseQuery and OnClose, modal loops, the screen's forms and monitors.
#include <vector>

#include "Classes_Streaming.h"
#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

using namespace ctltest;

namespace {

// The logging classes and the tests share this one list. As a function static it is built on first
// use, whatever the order of the static objects, and SetUp empties it for each test.
std::vector<String>& Log() {
  static std::vector<String> l;
  return l;
}

class TLoggingPanel : public TPanel {
  VYX_CLASS(TLoggingPanel, TPanel)
  explicit TLoggingPanel(TComponent* AOwner) : TPanel(AOwner) {}
  // The base class finishes its own loading first; the entry is added after that, under the name
  // read from the text.
  void Loaded() override {
    inherited::Loaded();
    Log().push_back("Loaded " + Name());
  }
};

class TLoggingLabel : public TLabel {
  VYX_CLASS(TLoggingLabel, TLabel)
  explicit TLoggingLabel(TComponent* AOwner) : TLabel(AOwner) {}
  void Loaded() override {
    inherited::Loaded();
    Log().push_back("Loaded " + Name());
  }
};

class TBuiltForm : public TForm {
  VYX_CLASS(TBuiltForm, TForm)
  VYX_PUBLISHED(TBuiltForm)
  explicit TBuiltForm(TComponent* AOwner) : TForm(AOwner) {}
  void Loaded() override {
    inherited::Loaded();
    Log().push_back("Loaded " + Name());
  }
  // The form text names this method in "OnCreate = FormCreate". By then label and panel must both
  // exist and be connected, so the entry records whether the label's parent is the panel. A
  // missing label just leaves the suffix off.
  void FormCreate(TObject*) {
    auto* label = dynamic_cast<TLabel*>(FindComponent("Label1"));
    auto* panel = FindComponent("Panel1");
    Log().push_back(String("OnCreate") + (label && label->Parent() == panel ? " (label on panel)" : ""));
  }
  void ButtonClick(TObject*) { Log().push_back("ButtonClick"); }
};

// These entries let the reader work from names alone: the class entries tie a type name to its
// class, and the published table ties "FormCreate" and "ButtonClick" in the text to the methods.
VYX_IMPLEMENT_CLASS(TLoggingPanel)
VYX_IMPLEMENT_CLASS(TLoggingLabel)
VYX_IMPLEMENT_CLASS(TBuiltForm)
VYX_BEGIN_PUBLISHED(TBuiltForm)
  VYX_METHOD(FormCreate),
  VYX_METHOD(ButtonClick),
VYX_END_PUBLISHED

const char* kFormText = R"(object BuiltForm: TBuiltForm
  Left = 50
  Top = 60
  Width = 220
  Height = 120
  Caption = 'Built'
  OnCreate = FormCreate
  object Panel1: TLoggingPanel
    Left = 8
    Top = 8
    Width = 100
    Height = 50
    object Label1: TLoggingLabel
      Left = 4
      Top = 4
      Caption = 'Hi'
    end
  end
  object Button1: TButton
    Left = 120
    Top = 8
    Caption = 'OK'
    ModalResult = 1
    OnClick = ButtonClick
  end
  object Timer1: TTimer
    Interval = 250
  end
end
)";

class FormsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The reader looks up the types named in the text, so the test's own classes have to be
    // registered before any form is read.
    RegisterClasses({TLoggingPanel::StaticClass(), TLoggingLabel::StaticClass(), TBuiltForm::StaticClass()});
    Log().clear();
    // CreateForm makes its form the main one when there is none yet, so a main form left set would
    // change the outcome.
    Application()->SetMainForm(nullptr);
  }
  void TearDown() override {
    // The text is registered for the whole process. Removing it keeps a later CreateForm of
    // TBuiltForm from reading this test's text.
    UnregisterFormText("TBuiltForm");
    ControlsTest::TearDown();
  }
};

}  // namespace

TEST_F(FormsTest, ATextFormGetsLoadedOnEveryComponentBeforeOnCreate) {
  std::unique_ptr<TBuiltForm> form(new TBuiltForm(nullptr));
  ReadComponentFromText(kFormText, form.get());
  // Three logging components and one OnCreate make four; the button and the timer are plain
  // classes that add no entry.
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log().back(), "OnCreate (label on panel)");
  // The test does not fix the order among the components, just that they all come before OnCreate,
  // so the names are sorted before comparing.
  std::vector<String> loaded(Log().begin(), Log().end() - 1);
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<String>{"Loaded BuiltForm", "Loaded Label1", "Loaded Panel1"}));

  EXPECT_EQ(form->GetCaption(), "Built");
  // Bounds takes left, top, width and height, matching the four values in the text rather than the
  // edges.
  EXPECT_EQ(form->GetBoundsRect(), Bounds(50, 60, 220, 120));
  auto* button = dynamic_cast<TButton*>(form->FindComponent("Button1"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->Parent(), form.get());
  EXPECT_EQ(button->GetModalResult(), mrOk);
  auto* timer = dynamic_cast<TTimer*>(form->FindComponent("Timer1"));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->GetInterval(), 250u);
  button->Click();
  EXPECT_EQ(Log().back(), "ButtonClick");
  // The click has two effects: the handler runs, and the button's ModalResult of 1 is passed on to
  // the form.
  EXPECT_EQ(form->GetModalResult(), mrOk);
}

TEST_F(FormsTest, CreateFormReadsTheRegisteredTextAndMakesTheMainForm) {
  RegisterFormText("TBuiltForm", kFormText);
  TBuiltForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_TRUE(form);
  EXPECT_EQ(Application()->GetMainForm(), form);
  EXPECT_EQ(form->Owner(), Application());
  EXPECT_EQ(Log().back(), "OnCreate (label on panel)");
  // The application owns the form, yet it may be deleted directly; the main form pointer must then
  // be cleared rather than left dangling.
  delete form;
  EXPECT_EQ(Application()->GetMainForm(), nullptr);
}

TEST_F(FormsTest, ABrokenTextFormIsAnErrorAndLeavesNoHalfForm) {
  RegisterFormText("TBuiltForm", "object BuiltForm: TBuiltForm\n  object X: TNoSuchClass\n  end\nend\n");
  TBuiltForm* form = nullptr;
  EXPECT_THROW(Application()->CreateForm(form), Exception);
  EXPECT_EQ(Application()->GetMainForm(), nullptr);
  // Besides the exception, the half-read form must be gone from the screen's list, where a leaked
  // one would still be found.
  for (Integer i = 0; i < Screen()->GetFormCount(); ++i) EXPECT_FALSE(dynamic_cast<TBuiltForm*>(Screen()->GetForm(i)));
}

TEST_F(FormsTest, OnCloseQueryCanRefuseAClose) {
  auto form = ShownForm();
  bool allow = false;
  std::vector<String> events;
  form->OnCloseQuery = [&](TObject*, bool& CanClose) {
    events.push_back("query");
    CanClose = allow;
  };
  form->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
  form->OnHide = [&](TObject*) { events.push_back("hide"); };
  form->Show();
  Application()->ProcessMessages();
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  // A refusal stops the close at once: OnClose and OnHide are not reached and the form stays
  // visible.
  EXPECT_EQ(events, std::vector<String>{"query"});
  allow = true;
  // WM_CLOSE takes the same route as Close(), asking again before closing. The form is hidden
  // last, after OnClose has had the chance to choose an action.
  SendMessage(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form->GetVisible());
  EXPECT_EQ(events, (std::vector<String>{"query", "query", "close", "hide"}));
}

TEST_F(FormsTest, CaFreeReleasesTheFormAfterItsMessages) {
  auto* form = new TForm(nullptr);
  bool destroyed = false;
  form->OnDestroy = [&](TObject*) { destroyed = true; };
  form->DoCreate();
  form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
  form->Show();
  form->Close();
  // caFree only arranges for the release, so code still running in the form after Close() can
  // finish. The form goes when messages are next handled, and the test must not delete it.
  EXPECT_FALSE(destroyed);
  Application()->ProcessMessages();
  EXPECT_TRUE(destroyed);
}

TEST_F(FormsTest, ShowModalRunsUntilAButtonSetsTheModalResult) {
  auto other = ShownForm();
  other->Show();
  auto dialog = ShownForm(200, 100);
  auto* ok = new TButton(dialog.get());
  ok->SetParent(dialog.get());
  ok->SetBounds(10, 10, 75, 25);
  ok->SetModalResult(mrOk);
  int queries = 0;
  // The first query evaluates 1 > 1 and refuses; the second evaluates 2 > 1 and allows the close.
  dialog->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++queries > 1; };
  bool otherEnabledDuring = true;
  // ShowModal does not return until the dialog ends, so everything to be done while it is open
  // goes into this handler.
  VyxSetModalHandler([&](TCustomForm* F) {
    EXPECT_EQ(F, dialog.get());
    otherEnabledDuring = IsWindowEnabled(other->Handle());
    // Two clicks: the first close is refused, the second goes through.
    ClickAt(ok, {5, 5});
    // The second click is injected without handling messages here, so it waits for the modal loop.
    TPoint p = ok->ClientToScreen({5, 5});
    VyxInjectMouse(WM_LBUTTONDOWN, p.X, p.Y);
    VyxInjectMouse(WM_LBUTTONUP, p.X, p.Y);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(otherEnabledDuring);
  // The other form was disabled for the length of the modal loop and must be usable again
  // afterwards.
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  EXPECT_FALSE(dialog->GetVisible());
  // A form that is already visible cannot be shown modally; the first Show() sets up that case.
  EXPECT_THROW(
      {
        dialog->Show();
        dialog->ShowModal();
      },
      EInvalidOperation);
}

TEST_F(FormsTest, EscapeOnACancelButtonEndsAModalLoop) {
  auto dialog = ShownForm(200, 100);
  auto* cancel = new TButton(dialog.get());
  cancel->SetParent(dialog.get());
  // Escape presses the button marked as Cancel, and its ModalResult then ends the loop. No click
  // is sent.
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  VyxSetModalHandler([](TCustomForm*) { VyxInjectKeyPress(VK_ESCAPE); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(FormsTest, ShowAndActivationEventsAndTheScreensFormOrder) {
  std::vector<String> events;  // outlives the forms: destroying b activates a again
  auto a = ShownForm();
  auto b = ShownForm();
  a->OnShow = [&](TObject*) { events.push_back("show a"); };
  a->OnActivate = [&](TObject*) { events.push_back("activate a"); };
  a->OnDeactivate = [&](TObject*) { events.push_back("deactivate a"); };
  b->OnActivate = [&](TObject*) { events.push_back("activate b"); };
  a->Show();
  b->Show();
  // Showing b takes the activation from a before b receives it. There is no "show b", because b
  // has no OnShow handler.
  EXPECT_EQ(events, (std::vector<String>{"show a", "activate a", "deactivate a", "activate b"}));
  EXPECT_EQ(Screen()->GetActiveForm(), b.get());
  // The screen lists its forms from the front, so the form shown last comes first.
  EXPECT_EQ(Screen()->GetForm(0), b.get());
  EXPECT_EQ(Screen()->GetForm(1), a.get());
}

TEST_F(FormsTest, PositionScreenCenterUsesTheMonitor) {
  auto f = ShownForm(200, 100);
  f->SetPosition(poScreenCenter);
  f->Show();
  // On the 1024 by 768 screen this gives left 412 and top 334.
  EXPECT_EQ(f->GetBoundsRect(), Bounds((1024 - 200) / 2, (768 - 100) / 2, 200, 100));
  EXPECT_EQ(Screen()->MonitorFromWindow(f->Handle())->GetMonitorNum(), 0);
}

TEST_F(FormsTest, MonitorsComeFromTheHeadlessScreen) {
  // Each pair is a monitor's full area and its work area. The first loses 30 rows at the bottom;
  // the second adjoins it on the right, so together they span 0 to 1440.
  VyxSetMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 570)}, {TRect(800, 0, 1440, 480), TRect(800, 0, 1440, 480)}});
  EXPECT_EQ(Screen()->GetMonitorCount(), 2);
  EXPECT_EQ(Screen()->MonitorFromPoint({900, 10})->GetMonitorNum(), 1);
  EXPECT_EQ(Screen()->MonitorFromPoint({5000, 10})->GetMonitorNum(), 1) << "nearest";
  // With mdNull a point outside the monitors gives null instead of the nearest one.
  EXPECT_EQ(Screen()->MonitorFromPoint({5000, 10}, mdNull), nullptr);
  EXPECT_EQ(Screen()->GetDesktopWidth(), 1440);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_TRUE(Screen()->GetMonitor(0)->GetPrimary());
  // An empty list restores the single default monitor, so later tests find the usual screen size
  // again.
  VyxSetMonitors({});
  EXPECT_EQ(Screen()->GetMonitorCount(), 1);
  EXPECT_EQ(Screen()->GetWidth(), 1024);
}

TEST_F(FormsTest, RunEndsWhenTheMainFormCloses) {
  auto form = ShownForm();
  Application()->SetMainForm(form.get());
  int idles = 0;
  Application()->OnIdle = [&](TObject*, bool& Done) {
    ++idles;
    Done = true;
  };
  form->Show();
  // Posted, not sent, so the message waits in the queue until Run reads it. Sending it would close
  // the form before the loop had started.
  PostMessage(form->Handle(), WM_CLOSE, 0, 0);
  Application()->Run();
  // The handler refers to a local of this test, while the application lives on, so it has to be
  // removed before the test returns.
  Application()->OnIdle = TIdleEvent();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_TRUE(form->GetVisible()) << "the main form is not hidden: the application ends";
  Application()->SetMainForm(nullptr);
}

TEST_F(FormsTest, AnExceptionInAHandlerGoesToTheApplication) {
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 75, 25);
  button->OnClick = [](TObject*) { throw EConvertError("'q' is not a valid integer value"); };
  form->Show();
  Application()->ProcessMessages();
  ClickAt(button, {5, 5});
  // Without an OnException handler the application reports the error in a dialog, which is
  // recorded here. The dialog text gains a full stop that the exception's own message lacks.
  ASSERT_EQ(VyxDialogs().Calls().size(), 1u);
  EXPECT_EQ(VyxDialogs().Calls()[0].Text, "'q' is not a valid integer value.");
  Exception* seen = nullptr;
  String message;
  Application()->OnException = [&](TObject*, Exception* E) {
    seen = E;
    // The text is copied inside the handler; afterwards the pointer is only compared with null and
    // the exception object is not read again.
    message = E->Message();
  };
  ClickAt(button, {5, 5});
  Application()->OnException = TExceptionEvent();
  EXPECT_TRUE(seen);
  EXPECT_EQ(message, "'q' is not a valid integer value");
  // The count is still 1: with a handler set, the application leaves the reporting to it and shows
  // no second dialog.
  EXPECT_EQ(VyxDialogs().Calls().size(), 1u);
}

TEST_F(FormsTest, AFormWrittenToTextReadsBackTheSame) {
  std::unique_ptr<TBuiltForm> form(new TBuiltForm(nullptr));
  ReadComponentFromText(kFormText, form.get());
  // The edit is added by code, not read from the first text, so the written text must pick up
  // later changes too. It is owned by the form but placed on the panel, and both relations have to
  // survive.
  auto* edit = new TEdit(form.get());
  edit->SetName("Edit1");
  edit->SetParent(dynamic_cast<TWinControl*>(form->FindComponent("Panel1")));
  edit->SetBounds(2, 20, 90, 21);
  edit->SetText("typed");
  edit->SetPasswordChar('*');
  String text = WriteComponentToText(form.get());

  std::unique_ptr<TBuiltForm> copy(new TBuiltForm(nullptr));
  ReadComponentFromText(text, copy.get());
  auto* e = dynamic_cast<TEdit*>(copy->FindComponent("Edit1"));
  ASSERT_TRUE(e) << text;
  EXPECT_EQ(e->Parent(), copy->FindComponent("Panel1"));
  EXPECT_EQ(e->GetBoundsRect(), Bounds(2, 20, 90, 21));
  EXPECT_EQ(e->GetText(), "typed");
  EXPECT_EQ(e->GetPasswordChar(), '*');
  EXPECT_EQ(copy->GetCaption(), "Built");
  // Writing the copy again and comparing whole texts also covers the properties that are not
  // checked one by one above.
  EXPECT_EQ(WriteComponentToText(copy.get()), text);
}

TEST_F(FormsTest, TheUsualFormPropertiesRead) {
  const char* text = R"(object F: TForm
  Left = 192
  Top = 107
  BorderStyle = bsDialog
  BorderIcons = [biSystemMenu]
  Caption = 'Options'
  ClientHeight = 150
  ClientWidth = 250
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  AutoScroll = False
  HorzScrollBar.Range = 400
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 234
    Height = 100
    Caption = ' Look '
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 12
      Top = 20
      Width = 113
      Height = 17
      Caption = 'Classic'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
  end
end
)";
  TForm form(nullptr);
  // The form already exists, so the text's root object sets properties on it, while the nested
  // objects are created.
  ReadComponentFromText(text, &form);
  EXPECT_EQ(form.GetBorderStyle(), bsDialog);
  EXPECT_EQ(form.GetBorderIcons(), TBorderIcons{biSystemMenu});
  EXPECT_EQ(form.GetClientWidth(), 250);
  EXPECT_EQ(form.GetClientHeight(), 150);
  EXPECT_EQ(form.GetPosition(), poScreenCenter);
  EXPECT_FALSE(form.GetAutoScroll());
  // "HorzScrollBar.Range" in the text is a property of a sub-object, reached through its dotted
  // name.
  EXPECT_EQ(form.GetHorzScrollBar()->GetRange(), 400);
  auto* radio = dynamic_cast<TRadioButton*>(form.FindComponent("RadioButton1"));
  ASSERT_TRUE(radio);
  EXPECT_TRUE(radio->GetChecked());
  EXPECT_EQ(radio->Parent(), form.FindComponent("GroupBox1"));
  form.Show();
  // Centring replaces the Left of 192 from the text: (1024 - 250) / 2 = 387. The client width
  // stands in for the form's width, so the test counts no side borders.
  EXPECT_EQ(form.Left(), (1024 - 250) / 2);
}
