// The standard controls' behaviour: alignment and anchors, edits and memos, lists, combo boxes,
// scroll bars, check and radio buttons, speed buttons, timers, menus and hints.
#include <vector>

#include "Buttons.h"
#include "Clipbrd.h"
#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

using namespace ctltest;

namespace {

// Creates a control with Parent as both owner and parent, so it is freed along with Parent and
// tests keep only a plain pointer. The bounds are set last and are relative to Parent.
template <class T>
T* Child(TWinControl* Parent, TRect R) {
  auto* c = new T(Parent);
  c->SetParent(Parent);
  c->SetBoundsRect(R);
  return c;
}

class StdCtrlsTest : public ControlsTest {
 protected:
  // The base fixture is set up before the form is made, and TearDown runs in reverse, so the form
  // and its controls are gone before the base cleans up.
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(300, 200);
  }
  void TearDown() override {
    Form.reset();
    ControlsTest::TearDown();
  }
  // For tests that send input or need the form on screen: handling the messages here means that
  // later checks don't start with the form's first paint still pending.
  void ShowForm() {
    Form->Show();
    Application()->ProcessMessages();
  }
  std::unique_ptr<TForm> Form;
};

}  // namespace

TEST_F(StdCtrlsTest, AlignedChildrenShareTheClientAreaInOrder) {
  auto* top = Child<TPanel>(Form.get(), Bounds(0, 0, 10, 20));
  auto* bottom = Child<TPanel>(Form.get(), Bounds(0, 0, 10, 10));
  auto* left = Child<TPanel>(Form.get(), Bounds(0, 0, 30, 10));
  auto* client = Child<TPanel>(Form.get(), Bounds(0, 0, 10, 10));
  // Alignments are set in the reverse of the order in which they take space, so the expected
  // layout can't come from call order. Top and bottom get the full width first, left gets the
  // height between them (200-20-10 = 170), and client takes the rest, 300-30 = 270 wide.
  client->SetAlign(alClient);
  left->SetAlign(alLeft);
  bottom->SetAlign(alBottom);
  top->SetAlign(alTop);
  struct Case {
    TControl* C;
    TRect Expected;
  } cases[] = {{top, Bounds(0, 0, 300, 20)}, {bottom, Bounds(0, 190, 300, 10)}, {left, Bounds(0, 20, 30, 170)},
               {client, Bounds(30, 20, 270, 170)}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.C->Name());
    EXPECT_EQ(c.C->GetBoundsRect(), c.Expected);
  }
  Form->SetBounds(100, 100, 200, 100);
  // The form is now 200 by 100, so the client panel shrinks to 200-30 = 170 by 100-20-10 = 70.
  EXPECT_EQ(client->GetBoundsRect(), Bounds(30, 20, 170, 70));
  EXPECT_EQ(bottom->GetBoundsRect(), Bounds(0, 90, 200, 10));
  // A panel's bevel takes from the area its children align in.
  auto* inner = Child<TPanel>(client, Bounds(0, 0, 5, 5));
  inner->SetAlign(alClient);
  // The bevel takes one pixel on each side, which leaves 168 by 68 of the 170 by 70 panel,
  // starting at (1,1).
  EXPECT_EQ(inner->GetBoundsRect(), Bounds(1, 1, 168, 68));
}

TEST_F(StdCtrlsTest, AnchorsKeepTheDistanceToTheSidesTheyHold) {
  auto* right = Child<TButton>(Form.get(), Bounds(200, 10, 75, 25));
  right->SetAnchors(TAnchors{akTop, akRight});
  auto* wide = Child<TEdit>(Form.get(), Bounds(10, 50, 280, 21));
  wide->SetAnchors(TAnchors{akLeft, akTop, akRight});
  auto* fixed = Child<TEdit>(Form.get(), Bounds(10, 100, 50, 21));
  // The form grows by 100. The right button moves by 100 and keeps its 25 pixel gap, the wide edit
  // holds both sides and gains 100 in width, and the last one, with default anchors, stays put.
  Form->SetWidth(400);
  EXPECT_EQ(right->GetBoundsRect(), Bounds(300, 10, 75, 25));
  EXPECT_EQ(wide->GetBoundsRect(), Bounds(10, 50, 380, 21));
  EXPECT_EQ(fixed->GetBoundsRect(), Bounds(10, 100, 50, 21));
}

TEST_F(StdCtrlsTest, EditSelectionTypingAndLimits) {
  auto* edit = Child<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetText("Hello world");
  // Setting the text from code fires OnChange too, unlike the combo box's item index further down.
  EXPECT_EQ(changes, 1);
  edit->SetSelStart(6);
  edit->SetSelLength(5);
  EXPECT_EQ(edit->GetSelText(), "world");
  edit->SetSelText("there");
  EXPECT_EQ(edit->GetText(), "Hello there");
  // The caret ends up behind the inserted text, 6+5 = 11, and replacing a selection counts as a
  // single change.
  EXPECT_EQ(edit->GetSelStart(), 11);
  EXPECT_EQ(changes, 2);

  // The text has 11 characters, so two more fit and the third is dropped.
  edit->SetMaxLength(13);
  edit->Perform(WM_CHAR, '!', 0);
  edit->Perform(WM_CHAR, '?', 0);
  edit->Perform(WM_CHAR, '#', 0);
  EXPECT_EQ(edit->GetText(), "Hello there!?") << "MaxLength stops typing";

  edit->SetCharCase(ecUpperCase);
  // Changing the case converts the text already there, not just what is typed later.
  EXPECT_EQ(edit->GetText(), "HELLO THERE!?");
  edit->Perform(EM_SETSEL, 0, 5);
  edit->CutToClipboard();
  EXPECT_EQ(Clipboard()->GetAsText(), "HELLO");
  EXPECT_EQ(edit->GetText(), " THERE!?");
  edit->SetSelStart(0);
  edit->PasteFromClipboard();
  // Pasting 5 characters into the remaining 8 gives 13, just within the maximum length still in
  // force.
  EXPECT_EQ(edit->GetText(), "HELLO THERE!?");

  edit->SetReadOnly(true);
  edit->Perform(WM_CHAR, 'x', 0);
  // Character 8 is the backspace, so read-only has to block deleting as well as typing.
  edit->Perform(WM_CHAR, 8, 0);
  EXPECT_EQ(edit->GetText(), "HELLO THERE!?");
}

TEST_F(StdCtrlsTest, PasswordEditShowsMasksAndCopiesNothing) {
  auto* edit = Child<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
  edit->SetPasswordChar('*');
  edit->SetText("secret");
  // A known value on the clipboard makes a refused copy visible: it is still there afterwards.
  Clipboard()->SetAsText("before");
  edit->SelectAll();
  edit->CopyToClipboard();
  EXPECT_EQ(Clipboard()->GetAsText(), "before");
  ShowForm();
  // Painted text is the mask: compare with an edit that holds the asterisks themselves.
  auto* plain = Child<TEdit>(Form.get(), Bounds(10, 40, 120, 21));
  plain->SetText("******");
  // Drops the selection left by SelectAll, so that a highlight can't make the two edits look
  // different.
  edit->SetSelLength(0);
  Application()->ProcessMessages();
  auto a = FilledBitmap(120, 21, clWhite), b = FilledBitmap(120, 21, clWhite);
  edit->PaintTo(a->GetCanvas()->GetHandle(), 0, 0);
  plain->PaintTo(b->GetCanvas()->GetHandle(), 0, 0);
  bool same = true;
  // Stops at the first mismatch and reports one failure, not one for each of up to 2520 pixels.
  for (int y = 0; y < 21 && same; ++y)
    for (int x = 0; x < 120 && same; ++x) same = PixelAt(a.get(), x, y) == PixelAt(b.get(), x, y);
  EXPECT_TRUE(same);
}

TEST_F(StdCtrlsTest, MemoLinesAndTextFollowEachOther) {
  auto* memo = Child<TMemo>(Form.get(), Bounds(10, 10, 150, 80));
  memo->GetLines()->Add("one");
  memo->GetLines()->Add("two");
  // Each added line ends with a line break, the last one included. The text set next has none at
  // its end and still counts three lines.
  EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\n");
  memo->SetText("a\r\nb\r\nc");
  ASSERT_EQ(memo->GetLines()->GetCount(), 3);
  EXPECT_EQ(memo->GetLines()->Get(2), "c");
  memo->SetSelStart(4);
  EXPECT_EQ(memo->GetCaretPos(), (TPoint{1, 1}));
  memo->Perform(WM_CHAR, '\r', 0);
  EXPECT_EQ(memo->GetLines()->GetCount(), 4);
  EXPECT_EQ(memo->GetLines()->Get(1), "b");
  // Enter behind b splits that line and leaves an empty one before c.
  EXPECT_EQ(memo->GetLines()->Get(2), "");
}

TEST_F(StdCtrlsTest, ListBoxSelectsByPointerAndKeys) {
  auto* list = Child<TListBox>(Form.get(), Bounds(10, 10, 120, 100));
  for (const char* s : {"alpha", "beta", "gamma", "delta"}) list->GetItems()->Add(s);
  ShowForm();
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  Integer h = list->GetItemHeight();
  ASSERT_GT(h, 0);
  // Skips the 2 pixel border and one whole item, then goes half an item further, to the middle of
  // the second item. The click also gives the list the focus that the key presses need.
  ClickAt(list, {10, 2 + h + h / 2});
  EXPECT_EQ(list->GetItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  Press(VK_DOWN);
  EXPECT_EQ(list->GetItemIndex(), 2);
  Press(VK_END);
  EXPECT_EQ(list->GetItemIndex(), 3);
  // One click from the mouse and one for each of the two keys: moving the selection by keyboard
  // fires OnClick as well.
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(list->ItemAtPos({10, 2 + 10 * h}, true), -1);
  // An index outside the items clears the selection and doesn't throw, while asking for the
  // selected state of item 4 of 4 does.
  list->SetItemIndex(17);
  EXPECT_EQ(list->GetItemIndex(), -1);
  EXPECT_THROW(list->GetSelected(4), EListError);
  // Deleting from the end keeps the remaining indexes valid. With alpha and beta left and beta
  // selected, deleting beta moves the selection to alpha.
  list->GetItems()->Delete(3);
  list->GetItems()->Delete(2);
  list->SetItemIndex(1);
  list->GetItems()->Delete(1);
  EXPECT_EQ(list->GetItemIndex(), 0) << "the index stays inside the items";
}

TEST_F(StdCtrlsTest, OwnerDrawListBoxDrawsEachVisibleItem) {
  auto* list = Child<TListBox>(Form.get(), Bounds(10, 10, 120, 60));
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  for (int i = 0; i < 5; ++i) list->GetItems()->Add(IntToStr(i));
  list->SetItemIndex(1);
  std::vector<std::pair<Integer, TRect>> drawn;
  list->OnDrawItem = [&](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
    drawn.push_back({Index, Rect});
    // Runs for each item drawn, so it also checks that item 1 alone is reported as selected.
    EXPECT_EQ(State.Contains(odSelected), Index == 1);
  };
  auto bmp = FilledBitmap(120, 60, clWhite);
  list->PaintTo(bmp->GetCanvas()->GetHandle(), 0, 0);
  ASSERT_EQ(drawn.size(), 3u) << "60 pixels hold three items of 20 (the third cut)";
  EXPECT_EQ(drawn[0].second, TRect(2, 2, 118, 22));
  // The handler gets the full item rectangle, down to 62, although the area inside the border ends
  // at 58.
  EXPECT_EQ(drawn[2].second, TRect(2, 42, 118, 62));
}

TEST_F(StdCtrlsTest, ComboBoxPicksItemsAndReportsChangesOnlyFromTheUser) {
  auto* combo = Child<TComboBox>(Form.get(), Bounds(10, 10, 120, 21));
  combo->SetStyle(csDropDownList);
  for (const char* s : {"Red", "Green", "Blue"}) combo->GetItems()->Add(s);
  ShowForm();
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->GetText(), "Green");
  // Selecting from code is silent; the key press below is what fires OnChange.
  EXPECT_EQ(changes, 0);
  combo->SetFocus();
  Press(VK_DOWN);
  EXPECT_EQ(combo->GetItemIndex(), 2);
  EXPECT_EQ(changes, 1);
  // Typing a letter picks the item that starts with it, whatever the case: r finds Red.
  combo->Perform(WM_CHAR, 'r', 0);
  EXPECT_EQ(combo->GetText(), "Red");
  combo->SetTextProp("Nothing");
  EXPECT_EQ(combo->GetItemIndex(), -1);
  EXPECT_EQ(combo->GetText(), "") << "a drop-down list only shows its items";
  int drops = 0;
  combo->OnDropDown = [&](TObject*) { ++drops; };
  // Alt is held down around the arrow key, which opens the list where the arrow alone would move
  // the selection. It has to be released again, or later keys would still arrive with Alt down.
  VyxInjectKey(VK_MENU);
  Press(VK_DOWN);
  VyxInjectKey(VK_MENU, true);
  EXPECT_TRUE(combo->GetDroppedDown());
  EXPECT_EQ(drops, 1);
}

TEST_F(StdCtrlsTest, ScrollBarKeepsItsPositionInRange) {
  auto* bar = Child<TScrollBar>(Form.get(), Bounds(10, 10, 150, 16));
  std::vector<Integer> changes;
  bar->OnChange = [&](TObject*) { changes.push_back(bar->GetPosition()); };
  bar->SetParams(50, 0, 100);
  bar->SetPageSize(10);
  bar->SetLargeChange(30);
  // The first page goes from 50 to 80. The second would reach 110 but stops at 100-10+1 = 91, the
  // last position at which the page still fits.
  bar->Scroll(scPageDown);
  bar->Scroll(scPageDown);
  EXPECT_EQ(bar->GetPosition(), 91) << "Max - Page + 1";
  bar->Scroll(scTop);
  // The first entry comes from SetParams, so moves made from code are reported as well; changing
  // the page size adds none.
  EXPECT_EQ(changes, (std::vector<Integer>{50, 80, 91, 0}));
  EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
  // The minimum is still 0, so the rejected call didn't apply half of its values.
  EXPECT_EQ(bar->GetMin(), 0);
  bar->SetPosition(-5);
  EXPECT_EQ(bar->GetPosition(), 0);
  ShowForm();
  // Three pixels from the right end is within the arrow button.
  ClickAt(bar, {150 - 3, 8});
  EXPECT_EQ(bar->GetPosition(), 1) << "the right arrow scrolls a line";
}

TEST_F(StdCtrlsTest, CheckBoxStatesAndRadioGroups) {
  auto* check = Child<TCheckBox>(Form.get(), Bounds(10, 10, 100, 17));
  check->SetAllowGrayed(true);
  std::vector<TCheckBoxState> states;
  for (int i = 0; i < 3; ++i) {
    check->Toggle();
    states.push_back(check->GetState());
  }
  // With the grayed state allowed, the cycle runs from unchecked to grayed, then checked, then
  // back.
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  auto* group = Child<TGroupBox>(Form.get(), Bounds(10, 40, 150, 100));
  auto* a = Child<TRadioButton>(group, Bounds(8, 16, 100, 17));
  auto* b = Child<TRadioButton>(group, Bounds(8, 36, 100, 17));
  auto* outside = Child<TRadioButton>(Form.get(), Bounds(170, 40, 100, 17));
  outside->SetChecked(true);
  // Checking this one must leave the button outside checked, because its parent is the group box
  // and not the form.
  a->SetChecked(true);
  ShowForm();
  ClickAt(b, {5, 8});
  EXPECT_FALSE(a->GetChecked());
  EXPECT_TRUE(b->GetChecked());
  EXPECT_TRUE(outside->GetChecked()) << "radio buttons of another parent are another group";
}

TEST_F(StdCtrlsTest, SpeedButtonsOfAGroupGoDownOneAtATime) {
  auto* a = new TSpeedButton(Form.get());
  a->SetParent(Form.get());
  a->SetBounds(10, 10, 23, 22);
  auto* b = new TSpeedButton(Form.get());
  b->SetParent(Form.get());
  b->SetBounds(40, 10, 23, 22);
  // A shared nonzero group index under the same parent is what ties the two together and lets a
  // button stay down after the click.
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  ShowForm();
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  ClickAt(a, {5, 5});
  EXPECT_TRUE(a->GetDown());
  ClickAt(b, {5, 5});
  EXPECT_FALSE(a->GetDown());
  EXPECT_TRUE(b->GetDown());
  EXPECT_EQ(clicks, 1);
  ClickAt(b, {5, 5});
  EXPECT_TRUE(b->GetDown()) << "without AllowAllUp the last one stays down";
}

TEST_F(StdCtrlsTest, BitBtnKindsSetCaptionResultAndGlyph) {
  auto* ok = new TBitBtn(Form.get());
  ok->SetParent(Form.get());
  ok->SetKind(bkOK);
  EXPECT_EQ(ok->GetCaption(), "OK");
  EXPECT_EQ(ok->GetModalResult(), mrOk);
  EXPECT_TRUE(ok->GetDefault());
  EXPECT_FALSE(ok->GetGlyph()->GetEmpty());
  auto* cancel = new TBitBtn(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetKind(bkCancel);
  EXPECT_TRUE(cancel->GetCancel());
  auto* close = new TBitBtn(Form.get());
  close->SetParent(Form.get());
  close->SetKind(bkClose);
  ShowForm();
  // Closing has to hide the form and not free it, as the check below and the fixture still use it.
  close->Click();
  EXPECT_FALSE(Form->GetVisible()) << "bkClose closes the form";
}

TEST_F(StdCtrlsTest, TimerFiresOnTheVirtualClock) {
  // Declared before the timer, so the clock outlives it. Time moves only through Advance, and due
  // ticks are delivered by ProcessMessages, so each step needs both.
  VirtualClock clock;
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  timer.SetInterval(100);
  Application()->ProcessMessages();
  EXPECT_EQ(ticks, 0);
  clock.Clock.Advance(100);
  Application()->ProcessMessages();
  EXPECT_EQ(ticks, 1);
  clock.Clock.Advance(250);
  Application()->ProcessMessages();
  // Two intervals fit into 250, but ticks that fall due together may arrive as one, so the test
  // asks for just one more.
  EXPECT_GE(ticks, 2);
  timer.SetEnabled(false);
  // The exact count isn't fixed at this point, hence the comparison with the value at the moment
  // of disabling.
  int before = ticks;
  clock.Clock.Advance(1000);
  Application()->ProcessMessages();
  EXPECT_EQ(ticks, before);
}

TEST_F(StdCtrlsTest, PopupMenuOnRightClickAndShortCuts) {
  auto* panel = Child<TPanel>(Form.get(), Bounds(10, 10, 100, 50));
  auto* menu = new TPopupMenu(Form.get());
  auto* item = new TMenuItem(Form.get());
  item->SetCaption("&Save");
  item->SetShortCut(TextToShortCut("Ctrl+S"));
  menu->GetItems()->Add(item);
  panel->SetPopupMenu(menu);
  int saves = 0;
  item->OnClick = [&](TObject*) { ++saves; };
  TPoint where;
  // The handler takes the place of the menu on screen: it gets the position and returns the item
  // to choose. Find matches the caption without its ampersand.
  VyxSetPopupHandler([&](TPopupMenu* M, Integer X, Integer Y) -> TMenuItem* {
    where = TPoint{X, Y};
    return M->GetItems()->Find("Save");
  });
  ShowForm();
  MouseAt(panel, {20, 20}, WM_MOUSEMOVE);
  MouseAt(panel, {20, 20}, WM_RBUTTONDOWN);
  MouseAt(panel, {20, 20}, WM_RBUTTONUP);
  // Removed before the test ends, since the handler writes to a local variable by reference.
  VyxSetPopupHandler(nullptr);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(where, panel->ClientToScreen({20, 20}));
  EXPECT_EQ(menu->GetPopupComponent(), panel);

  // The focus is on an edit that has no popup menu of its own, so the shortcut has to be found
  // through the form.
  auto* edit = Child<TEdit>(Form.get(), Bounds(10, 100, 100, 21));
  edit->SetFocus();
  VyxInjectKey(VK_CONTROL);
  Press('S');
  VyxInjectKey(VK_CONTROL, true);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(ShortCutToText(item->GetShortCut()), "Ctrl+S");
  delete menu;
  EXPECT_EQ(panel->GetPopupMenu(), nullptr) << "the reference goes with the menu";
}

TEST_F(StdCtrlsTest, HintsShowAfterThePauseAndCanBeRefused) {
  VirtualClock clock;
  auto* button = Child<TButton>(Form.get(), Bounds(10, 10, 75, 25));
  button->SetHint("Press me|Long help");
  button->SetShowHint(true);
  ShowForm();
  MouseAt(button, {10, 10});
  // The hint window may not exist before the first hint, so either no window or a hidden one will
  // do.
  EXPECT_TRUE(!Application()->GetHintWindow() || !Application()->GetHintWindow()->IsHintShowing());
  clock.Clock.Advance(Application()->GetHintPause());
  Application()->ProcessMessages();
  ASSERT_TRUE(Application()->GetHintWindow());
  EXPECT_TRUE(Application()->GetHintWindow()->IsHintShowing());
  // Only the part of the hint before the bar appears in the window.
  EXPECT_EQ(Application()->GetHintWindow()->GetCaption(), "Press me");
  clock.Clock.Advance(Application()->GetHintHidePause());
  Application()->ProcessMessages();
  EXPECT_FALSE(Application()->GetHintWindow()->IsHintShowing());

  Application()->OnShowHint = [](String&, bool& CanShow, THintInfo&) { CanShow = false; };
  // The pointer has to leave the button first, so that coming back starts a new pause.
  MouseAt(Form.get(), {200, 150});
  MouseAt(button, {10, 10});
  clock.Clock.Advance(Application()->GetHintPause());
  Application()->ProcessMessages();
  EXPECT_FALSE(Application()->GetHintWindow()->IsHintShowing());
  // The application object outlives this test, so a handler left in place would refuse the hints
  // of later ones.
  Application()->OnShowHint = TShowHintEvent();
  MouseAt(Form.get(), {200, 150});
}

TEST_F(StdCtrlsTest, LabelSizesItselfToItsCaption) {
  auto* label = Child<TLabel>(Form.get(), Bounds(10, 10, 10, 10));
  label->SetCaption("Short");
  Integer w1 = label->GetWidth();
  label->SetCaption("A much longer caption");
  EXPECT_GT(label->GetWidth(), w1);
  // The label's canvas needs the label's font before measuring, or the height would be compared
  // with that of another font.
  label->Canvas()->SetFont(label->GetFont());
  EXPECT_EQ(label->GetHeight(), label->Canvas()->TextHeight("Ag")) << "one line of its font";
  label->SetAutoSize(false);
  label->SetCaption("x");
  // With auto size off the width stays that of the long caption; had it still followed the text, a
  // single x would be narrower than w1.
  EXPECT_GT(label->GetWidth(), w1);
}

TEST_F(StdCtrlsTest, ConstraintsLimitTheSizeAlignmentGives) {
  auto* side = Child<TPanel>(Form.get(), Bounds(0, 0, 50, 50));
  side->GetConstraints()->SetMaxWidth(80);
  side->GetConstraints()->SetMinHeight(30);
  side->SetWidth(200);
  EXPECT_EQ(side->GetWidth(), 80);
  side->SetHeight(10);
  EXPECT_EQ(side->GetHeight(), 30);
  auto* top = Child<TPanel>(Form.get(), Bounds(0, 0, 50, 50));
  top->GetConstraints()->SetMaxWidth(120);
  top->SetAlign(alTop);
  EXPECT_EQ(top->GetWidth(), 120) << "the limit wins over the parent's width";
  // The new minimum of 100 is above the maximum of 80. Raising the maximum to 100 keeps the two
  // from contradicting each other, and the panel grows from 80 without a call to SetWidth.
  side->GetConstraints()->SetMinWidth(100);
  EXPECT_EQ(side->GetWidth(), 100) << "a new minimum applies at once and lifts the maximum";
  EXPECT_EQ(side->GetConstraints()->GetMaxWidth(), 100);
}
