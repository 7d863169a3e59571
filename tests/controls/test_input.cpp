// Input reaches the right control: the pointer through the hit test (windows, then graphic
// children), CM_MOUSEENTER / CM_MOUSELEAVE as it moves, keys through the focus and the form.
#include <vector>

#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

using namespace ctltest;

namespace {

// Form 300 x 200 at (100, 100): a panel with a label inside, a button, an edit, a check box and a
// disabled button.
class InputTest : public ControlsTest {
 protected:
  // The base set-up has to run before the form is made. Off is disabled before the form shows, so
  // its rectangle takes no clicks from the start.
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(300, 200);
    Panel = Make<TPanel>(Form.get(), "Panel", TRect(10, 10, 150, 90));
    Label = Make<TLabel>(Panel, "Label", TRect(20, 20, 80, 40));
    // With auto-size off the label keeps its 60 x 20 rectangle instead of fitting its caption, so
    // the points the tests aim at stay inside it whatever the font.
    Label->SetAutoSize(false);
    Button = Make<TButton>(Form.get(), "Button", TRect(170, 10, 245, 35));
    Edit = Make<TEdit>(Form.get(), "Edit", TRect(170, 50, 290, 71));
    Check = Make<TCheckBox>(Form.get(), "Check", TRect(170, 80, 270, 97));
    Off = Make<TButton>(Form.get(), "Off", TRect(170, 110, 245, 135));
    Off->SetEnabled(false);
    Form->Show();
    Application()->ProcessMessages();
  }
  // The form goes first, while what the base class set up is still there. It owns the controls
  // made by Make, so their raw pointers dangle from here on.
  void TearDown() override {
    Form.reset();
    ControlsTest::TearDown();
  }

  // The form owns each control even when another control is the parent: the label is freed with
  // the form but sits in the panel, with its rectangle in panel coordinates. The handlers look up
  // the name when they run and write entries such as "click Button" into Log.
  template <class T>
  T* Make(TWinControl* Parent, const char* Name, TRect R) {
    auto* c = new T(Form.get());
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBoundsRect(R);
    c->OnClick = [this, c](TObject*) { Log.push_back("click " + c->Name()); };
    c->OnMouseEnter = [this, c](TObject*) { Log.push_back("enter " + c->Name()); };
    c->OnMouseLeave = [this, c](TObject*) { Log.push_back("leave " + c->Name()); };
    return c;
  }

  std::unique_ptr<TForm> Form;
  TPanel* Panel;
  TLabel* Label;
  TButton* Button;
  TEdit* Edit;
  TCheckBox* Check;
  TButton* Off;
  std::vector<String> Log;
};

struct HitCase {
  const char* Id;
  TPoint At;  // form client coordinates
  const char* Expected;
};

// The label's corner is at (10 + 20, 10 + 20) on the form, so (40, 35) is 10 across and 5 down
// inside it, while (15, 80) is in the panel but left of the label. (200, 120) is inside the
// rectangle of Off.
const HitCase kHits[] = {
    {"GraphicChildOfAPanel", {40, 35}, "Label"},
    {"PanelAroundIt", {15, 80}, "Panel"},
    {"Button", {200, 20}, "Button"},
    {"CheckBox", {175, 88}, "Check"},
    {"FormItself", {5, 190}, ""},
    {"DisabledButtonGoesToTheForm", {200, 120}, ""},
};

}  // namespace

TEST_F(InputTest, ClicksReachTheControlUnderThePointer) {
  Form->OnClick = [this](TObject*) { Log.push_back("click Form"); };
  for (const auto& c : kHits) {
    SCOPED_TRACE(c.Id);
    Log.clear();
    ClickAt(Form.get(), c.At);
    std::vector<String> clicks;
    for (auto& l : Log)
      if (l.rfind("click ", 0) == 0) clicks.push_back(l.substr(6));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], *c.Expected ? c.Expected : "Form");
  }
}

// WindowFromPoint knows only real windows, so over the label it gives the panel; FindDragTarget
// goes on to the graphic child. The button starts at (170, 10), which makes form point (200, 20)
// its own (30, 10).
TEST_F(InputTest, FindDragTargetAndWindowFromPointAgree) {
  TPoint p = Form->ClientToScreen(TPoint{40, 35});
  EXPECT_EQ(WindowFromPoint(p), Panel->Handle());
  EXPECT_EQ(FindDragTarget(p, false), Label);
  p = Form->ClientToScreen(TPoint{200, 20});
  EXPECT_EQ(WindowFromPoint(p), Button->Handle());
  TPoint c = Button->ScreenToClient(p);
  EXPECT_EQ(c, (TPoint{30, 10}));
}

TEST_F(InputTest, MouseEnterAndLeaveFollowThePointer) {
  // The pointer is first put on the bare form and the log emptied after that, so an enter or leave
  // caused by its earlier position does not count.
  MouseAt(Form.get(), {5, 190});
  Log.clear();
  MouseAt(Form.get(), {15, 80});   // panel
  MouseAt(Form.get(), {40, 35});   // label inside the panel
  MouseAt(Form.get(), {41, 36});   // still the label: nothing new
  MouseAt(Form.get(), {200, 20});  // button
  MouseAt(Form.get(), {5, 190});   // the form
  std::vector<String> expected = {"enter Panel", "leave Panel", "enter Label", "leave Label",
                                  "enter Button", "leave Button"};
  EXPECT_EQ(Log, expected);
}

TEST_F(InputTest, APressedButtonKeepsTheMouseAndClicksOnlyInside) {
  MouseAt(Form.get(), {200, 20}, WM_MOUSEMOVE);
  MouseAt(Form.get(), {200, 20}, WM_LBUTTONDOWN);
  EXPECT_EQ(GetCapture(), Button->Handle());
  EXPECT_TRUE(Button->GetPressed());
  Log.clear();
  // (100, 150) lies on the bare form, yet the move still reaches the button because it holds the
  // capture. That is how it learns that the pointer has left.
  MouseAt(Form.get(), {100, 150}, WM_MOUSEMOVE);
  EXPECT_FALSE(Button->GetPressed()) << "the button pops up while the pointer is outside";
  MouseAt(Form.get(), {100, 150}, WM_LBUTTONUP);
  EXPECT_EQ(GetCapture(), HWND(0));
  for (auto& l : Log) EXPECT_NE(l, "click Button");
}

TEST_F(InputTest, KeysGoToTheFocusedControlAndTabMovesOn) {
  ClickAt(Edit, {5, 5});
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Form->GetActiveControl(), Edit);
  for (WORD k : {WORD('H'), WORD('I'), WORD(VK_BACK), WORD('O')}) Press(k);
  EXPECT_EQ(Edit->GetText(), "ho");
  Press(VK_TAB);
  EXPECT_TRUE(Check->Focused());
  Log.clear();
  Press(VK_SPACE);
  EXPECT_TRUE(Check->GetChecked());
  EXPECT_EQ(Log, std::vector<String>{"click Check"});
  // Shift stays down across the Tab and is released by hand, since a modifier left down would
  // change what later keys mean.
  VyxInjectKey(VK_SHIFT);
  Press(VK_TAB);
  VyxInjectKey(VK_SHIFT, true);
  Application()->ProcessMessages();
  EXPECT_TRUE(Edit->Focused()) << "Shift+Tab goes back";
}

TEST_F(InputTest, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  Button->SetDefault(true);
  Off->SetEnabled(true);
  Off->SetCancel(true);
  // With the focus on the edit, neither button gets the key as the focused control: Enter has to
  // find the default button and Escape the cancel button.
  Edit->SetFocus();
  Application()->ProcessMessages();
  Log.clear();
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  std::vector<String> expected = {"click Button", "click Off"};
  EXPECT_EQ(Log, expected);
}

TEST_F(InputTest, KeyPreviewLetsTheFormSeeKeysFirst) {
  std::vector<Word> seen;
  Form->SetKeyPreview(true);
  Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
    // The key is noted before it may be set to 0, so X is in the list although its key down stops
    // here. Its character is a message of its own, which a zero Key does not take back.
    seen.push_back(Key);
    if (Key == 'X') Key = 0;  // swallowed
  };
  Edit->SetFocus();
  Application()->ProcessMessages();
  Edit->SetText("");
  Press('X');
  Press('Y');
  EXPECT_EQ(seen, (std::vector<Word>{'X', 'Y'}));
  EXPECT_EQ(Edit->GetText(), "xy") << "the key down is swallowed, its character is not";
}

TEST_F(InputTest, FocusChangesFireExitThenEnter) {
  std::vector<String> log;
  Edit->OnEnter = [&](TObject*) { log.push_back("enter Edit"); };
  Edit->OnExit = [&](TObject*) { log.push_back("exit Edit"); };
  Check->OnEnter = [&](TObject*) { log.push_back("enter Check"); };
  // No messages are processed between these calls and the checks, so the handlers have to run
  // inside SetFocus itself.
  Edit->SetFocus();
  Check->SetFocus();
  std::vector<String> expected = {"enter Edit", "exit Edit", "enter Check"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Screen()->GetActiveControl(), Check);
}

TEST_F(InputTest, AltAndAnUnderlinedLetterReachItsControl) {
  Label->SetCaption("&Name");
  Label->SetFocusControl(Edit);
  Button->SetCaption("&Go");
  Check->SetCaption("Chec&k");
  Button->SetFocus();
  Application()->ProcessMessages();
  auto alt = [](WORD Key) {
    VyxInjectKey(VK_MENU);
    VyxInjectKeyPress(Key);
    VyxInjectKey(VK_MENU, true);
    Application()->ProcessMessages();
  };
  alt('N');
  EXPECT_TRUE(Edit->Focused()) << "a label's letter focuses its FocusControl";
  Log.clear();
  alt('G');
  alt('K');
  EXPECT_EQ(Log, (std::vector<String>{"click Button", "click Check"}));
  EXPECT_TRUE(Check->GetChecked());
  alt('Q');
  EXPECT_TRUE(Check->Focused()) << "a letter nobody underlines changes nothing";
}

// Keys injected the way tests and the headless display do go through TranslateMessage with the
// keyboard state at hand: the form (key preview) sees the characters a US keyboard types.
struct TypedCase {
  const char* Id;
  std::vector<WORD> Held;  // pressed before the key, released after it (VK_CAPITAL toggles)
  WORD Key;
  String Typed;
};

class InjectedKeys : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(InjectedKeys, TypeWhatTheShiftStateGives) {
  const TypedCase& c = GetParam();
  String typed;
  Form->SetKeyPreview(true);
  Form->OnKeyPress = [&](TObject*, Char& Key) {
    typed += Key;
    Key = 0;
  };
  Edit->SetFocus();
  Application()->ProcessMessages();
  for (WORD k : c.Held) VyxInjectKey(k);
  Press(c.Key);
  for (auto it = c.Held.rbegin(); it != c.Held.rend(); ++it) VyxInjectKey(*it, true);
  Application()->ProcessMessages();
  // Caps Lock toggles when it is pressed, so releasing it above left it on. For CapsShiftLetter
  // the order is Caps down, Shift down, A, Shift up, Caps up, and then this second press.
  for (WORD k : c.Held)
    if (k == VK_CAPITAL) Press(VK_CAPITAL);  // Caps Lock off again
  EXPECT_EQ(typed, c.Typed);
}

// Ctrl with a letter gives a control character, 1 for A. The Id becomes part of the test's name,
// so it has to be unique.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, InjectedKeys,
    ::testing::Values(TypedCase{"Letter", {}, 'A', "a"}, TypedCase{"ShiftLetter", {VK_SHIFT}, 'A', "A"},
                      TypedCase{"CapsLetter", {VK_CAPITAL}, 'A', "A"},
                      TypedCase{"CapsShiftLetter", {VK_CAPITAL, VK_SHIFT}, 'A', "a"},
                      TypedCase{"ShiftDigit", {VK_SHIFT}, '1', "!"}, TypedCase{"CapsDigit", {VK_CAPITAL}, '1', "1"},
                      TypedCase{"Semicolon", {}, 0xBA, ";"}, TypedCase{"ShiftSemicolon", {VK_SHIFT}, 0xBA, ":"},
                      TypedCase{"ShiftQuote", {VK_SHIFT}, 0xDE, "\""}, TypedCase{"Numpad", {}, VK_NUMPAD0 + 5, "5"},
                      TypedCase{"NumpadPlus", {}, VK_ADD, "+"}, TypedCase{"CtrlA", {VK_CONTROL}, 'A', "\x01"},
                      TypedCase{"FunctionKey", {}, VK_F1, ""}, TypedCase{"Arrow", {}, VK_LEFT, ""}),
    [](const auto& Info) { return std::string(Info.param.Id); });
