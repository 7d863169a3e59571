// The keys of a dialog: Tab and Shift+Tab through the tab order of nested panels and group boxes,
// arrows inside a group of radio buttons, Enter on the default button (or the focused one), Escape on
// the cancel button, Alt accelerators, KeyPreview, and the focus rectangle of the focused button.
#include <vector>

#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

using namespace ctltest;

namespace {

// Creates a control owned by its parent's owner, or by the parent itself if that has none.
// Controls inside Panel1 and Group1 therefore belong to the form as well, and go when it goes.
// Siblings take their tab order from the order of the calls.
template <class T>
T* Put(TWinControl* Parent, const char* Name, TRect R) {
  auto* c = new T(Parent->Owner() ? Parent->Owner() : Parent);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBoundsRect(R);
  return c;
}

// Name       parent   tab order
// Edit1      form     0
// Panel1     form     1   (Edit2 1, Edit3 0 inside: Edit3 first)
// Group1     form     2   (Radio1, Radio2, Radio3; only the checked one is a tab stop)
// Button1    form     3   default
// Button2    form     4   cancel
class DialogKeysTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(300, 240);
    auto* f = Form.get();
    Edit1 = Put<TEdit>(f, "Edit1", TRect(10, 10, 110, 31));
    Panel1 = Put<TPanel>(f, "Panel1", TRect(10, 40, 290, 90));
    Edit2 = Put<TEdit>(Panel1, "Edit2", TRect(5, 5, 105, 26));
    Edit3 = Put<TEdit>(Panel1, "Edit3", TRect(120, 5, 220, 26));
    // Edit2 was created first and held 0; moving Edit3 there pushes Edit2 to 1, so the tab order
    // differs from the order of creation.
    Edit3->SetTabOrder(0);
    Group1 = Put<TGroupBox>(f, "Group1", TRect(10, 100, 290, 180));
    Radio1 = Put<TRadioButton>(Group1, "Radio1", TRect(8, 16, 100, 33));
    Radio2 = Put<TRadioButton>(Group1, "Radio2", TRect(8, 36, 100, 53));
    Radio3 = Put<TRadioButton>(Group1, "Radio3", TRect(8, 56, 100, 73));
    Radio1->SetCaption("&First");
    Radio2->SetCaption("&Second");
    Radio3->SetCaption("&Third");
    // Makes Radio2 the group's tab stop, which the Tab tests below depend on.
    Radio2->SetChecked(true);
    Button1 = Put<TButton>(f, "Button1", TRect(130, 200, 205, 225));
    Button1->SetCaption("&OK");
    Button1->SetDefault(true);
    // Clicking a button with a modal result ends a modal form with that result; the modal test
    // reads it back from ShowModal.
    Button1->SetModalResult(mrOk);
    Button2 = Put<TButton>(f, "Button2", TRect(215, 200, 290, 225));
    Button2->SetCaption("Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button1->OnClick = [&](TObject*) { Clicks.push_back("Button1"); };
    Button2->OnClick = [&](TObject*) { Clicks.push_back("Button2"); };
    Form->Show();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    Form.reset();
    ControlsTest::TearDown();
  }
  // Names the focused control, or gives "(none)" when the focus is on no control, so a failed
  // comparison still prints something readable.
  String FocusedName() {
    TWinControl* c = FindControl(GetFocus());
    return c ? c->GetName() : String("(none)");
  }
  // Shift goes down and is pumped before the key, and comes up only after the key has been
  // handled. Otherwise the Tab could be seen without Shift and move forward.
  void ShiftPress(WORD Key) {
    VyxInjectKey(VK_SHIFT);
    Application()->ProcessMessages();
    VyxInjectKeyPress(Key);
    Application()->ProcessMessages();
    VyxInjectKey(VK_SHIFT, true);
    Application()->ProcessMessages();
  }
  // The letter is injected between Alt going down and coming up, so it arrives as an accelerator
  // and not as plain text.
  void AltPress(WORD Key) {
    VyxInjectKey(VK_MENU);
    VyxInjectKeyPress(Key);
    VyxInjectKey(VK_MENU, true);
    Application()->ProcessMessages();
  }
  std::unique_ptr<TForm> Form;
  // Plain pointers to controls the form owns; they are valid from SetUp until TearDown resets
  // Form.
  TEdit *Edit1, *Edit2, *Edit3;
  TPanel* Panel1;
  TGroupBox* Group1;
  TRadioButton *Radio1, *Radio2, *Radio3;
  TButton *Button1, *Button2;
  std::vector<String> Clicks;
};

}  // namespace

TEST_F(DialogKeysTest, TabGoesThroughTheTabOrderOfNestedContainers) {
  Edit1->SetFocus();
  Application()->ProcessMessages();
  // The starting control plus six Tabs gives seven names. Panel1 and Group1 never appear, since
  // only their children take the focus, and the last step wraps from Button2 to Edit1.
  std::vector<String> forward{FocusedName()};
  for (int i = 0; i < 6; ++i) {
    Press(VK_TAB);
    forward.push_back(FocusedName());
  }
  EXPECT_EQ(forward, (std::vector<String>{"Edit1", "Edit3", "Edit2", "Radio2", "Button1", "Button2", "Edit1"}))
      << "inside a container by its own tab order; of a radio group only the checked button";
  // The focus is on Edit1 again, so the first Shift+Tab wraps backwards to Button2.
  std::vector<String> back;
  for (int i = 0; i < 3; ++i) {
    ShiftPress(VK_TAB);
    back.push_back(FocusedName());
  }
  EXPECT_EQ(back, (std::vector<String>{"Button2", "Button1", "Radio2"}));
}

TEST_F(DialogKeysTest, ControlsThatAreNotTabStopsOrDisabledOrHiddenAreSkipped) {
  Edit3->SetTabStop(false);
  Edit2->SetEnabled(false);
  // Hiding the checked button leaves the group without a tab stop, as Radio1 and Radio3 are
  // unchecked. With both edits in Panel1 also ruled out, one Tab goes from Edit1 to Button1.
  Radio2->SetVisible(false);
  Edit1->SetFocus();
  Application()->ProcessMessages();
  Press(VK_TAB);
  EXPECT_EQ(FocusedName(), "Button1");
}

TEST_F(DialogKeysTest, ArrowsMoveAndCheckInsideARadioGroup) {
  Radio2->SetFocus();
  Application()->ProcessMessages();
  Press(VK_DOWN);
  EXPECT_EQ(FocusedName(), "Radio3");
  EXPECT_TRUE(Radio3->GetChecked()) << "an arrow checks the button it moves to";
  EXPECT_FALSE(Radio2->GetChecked());
  // Radio3 is the last of the group, so Down wraps to Radio1, and the Up that follows wraps back
  // to Radio3.
  Press(VK_DOWN);
  EXPECT_EQ(FocusedName(), "Radio1") << "round the group";
  Press(VK_UP);
  EXPECT_EQ(FocusedName(), "Radio3");
}

TEST_F(DialogKeysTest, EnterClicksTheDefaultButtonOrTheFocusedOneEscapeTheCancelButton) {
  Edit1->SetFocus();
  Application()->ProcessMessages();
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  // With Edit1 focused, Enter went to Button1. With Button2 focused the same key clicks Button2,
  // which gives the third entry in Clicks.
  Button2->SetFocus();
  Application()->ProcessMessages();
  Press(VK_RETURN);
  EXPECT_EQ(Clicks, (std::vector<String>{"Button1", "Button2", "Button2"}))
      << "a focused button is the default while it has the focus";
}

TEST_F(DialogKeysTest, EnterAndEscapeEndAModalFormWithTheButtonsModalResult) {
  struct Case {
    WORD Key;
    Integer Result;
  } cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    // ShowModal needs a form that is not visible, and SetUp has already shown this one.
    Form->Hide();
    Application()->ProcessMessages();
    // The handler runs while the form is modal and only injects the key. Edit1 gets the focus
    // first, so that Enter reaches the default button and not a focused one.
    VyxSetModalHandler([&](TCustomForm*) {
      Edit1->SetFocus();
      VyxInjectKeyPress(c.Key);
    });
    EXPECT_EQ(Form->ShowModal(), c.Result);
    // The handler refers to this pass's c, so it is removed before the next case.
    VyxSetModalHandler(nullptr);
  }
}

TEST_F(DialogKeysTest, AltAndTheUnderlinedLetterFocusesAndClicks) {
  Edit1->SetFocus();
  Application()->ProcessMessages();
  // T matches "&Third": the radio button gets the focus and is checked. O matches "&OK" and clicks
  // Button1.
  AltPress('T');
  EXPECT_EQ(FocusedName(), "Radio3");
  EXPECT_TRUE(Radio3->GetChecked());
  AltPress('O');
  EXPECT_EQ(Clicks, (std::vector<String>{"Button1"}));
  AltPress('Z');
  EXPECT_EQ(Clicks.size(), 1u) << "a letter no caption has does nothing";
}

TEST_F(DialogKeysTest, KeyPreviewLetsTheFormSeeAndEatKeysFirst) {
  std::vector<String> seen;
  Form->SetKeyPreview(true);
  // Key is passed by reference: setting it to 0 stops the character before the edit gets it. The
  // log entry is made first, so "form x" is seen although x never arrives.
  Form->OnKeyPress = [&](TObject*, Char& Key) {
    seen.push_back(String("form ") + Key);
    if (Key == 'x') Key = 0;
  };
  Edit1->SetText("");
  Edit1->SetFocus();
  Application()->ProcessMessages();
  Press('A');
  Press('X');
  EXPECT_EQ(seen, (std::vector<String>{"form a", "form x"}));
  EXPECT_EQ(Edit1->GetText(), "a") << "the form ate the x";
}

TEST_F(DialogKeysTest, TheFocusedButtonShowsAFocusRectangle) {
  // Counts the columns where the pixel row 4 below the button's top differs from the row at 6. On
  // a plain face the two match and the count is 0; a focus rectangle makes them differ. Six
  // columns at each end are left out to keep clear of the edges.
  auto dotsInside = [&](TButton* B) {
    std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(Form->Handle()));
    // The button's corner in the form's client coordinates, which are used to index the snapshot.
    TPoint o = Form->ScreenToClient(B->ClientToScreen(TPoint{0, 0}));
    int dark = 0;
    // The focus rectangle runs 4 pixels inside the button's edge, where the face is otherwise plain.
    for (int x = 6; x < B->GetWidth() - 6; ++x)
      if (GetPixel(snap->GetCanvas()->GetHandle(), o.X + x, o.Y + 4) != GetPixel(snap->GetCanvas()->GetHandle(), o.X + x, o.Y + 6))
        ++dark;
    return dark;
  };
  Edit1->SetFocus();
  Application()->ProcessMessages();
  EXPECT_EQ(dotsInside(Button2), 0);
  Button2->SetFocus();
  Application()->ProcessMessages();
  // Button2 is 75 wide, so 63 columns are compared; more than 10 must differ, which leaves room
  // for the gaps in a dotted line.
  EXPECT_GT(dotsInside(Button2), 10);
}
