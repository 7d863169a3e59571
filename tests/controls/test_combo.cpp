// The combo box's drop-down list: a popup of its own that opens under the box without taking the
// activation, closes on a choice, Escape or a click outside, and reports in a fixed order.
#include <vector>

#include "ControlsTestUtil.h"
#include "StdCtrls.h"
#include "VyxImageTest.h"

using namespace ctltest;

namespace {

// A form with one drop-down-list combo of six items, indexes 0 (Red) to 5 (Yellow). All four event
// handlers write to the same Log, so a test can compare the order across events as well as their
// number.
class ComboTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(240, 200);
    Combo = new TComboBox(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(10, 10, 120, 21);
    Combo->SetStyle(csDropDownList);
    for (const char* s : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}) Combo->GetItems()->Add(s);
    Combo->OnDropDown = [&](TObject*) { Log.push_back("DropDown"); };
    Combo->OnCloseUp = [&](TObject*) { Log.push_back("CloseUp"); };
    // Select and Change record the text as it is inside the handler, which shows that the new
    // choice is already in place when they fire.
    Combo->OnSelect = [&](TObject*) { Log.push_back("Select " + Combo->GetText()); };
    Combo->OnChange = [&](TObject*) { Log.push_back("Change " + Combo->GetText()); };
    Form->Show();
    Application()->ProcessMessages();
    Combo->SetFocus();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    // The form owns the combo, so this deletes both and leaves Combo dangling. It comes before the
    // base class tears down.
    Form.reset();
    ControlsTest::TearDown();
  }
  // Sends the key-down straight to the box, even while the list is open, because the box keeps the
  // focus. No key-up follows; the pump afterwards handles whatever the key has posted.
  void Key(WORD VirtKey) {
    Combo->Perform(WM_KEYDOWN, VirtKey, 0);
    Application()->ProcessMessages();
  }
  // A click at a screen point, wherever it lands.
  static void ClickScreen(TPoint S) {
    VyxInjectMouse(WM_MOUSEMOVE, S.X, S.Y);
    VyxInjectMouse(WM_LBUTTONDOWN, S.X, S.Y);
    VyxInjectMouse(WM_LBUTTONUP, S.X, S.Y);
    Application()->ProcessMessages();
  }
  // Works only while the list is open: the list window is used without a check, so tests assert
  // that it is there first. The result is in screen coordinates, as ClickScreen needs.
  TPoint ItemCentre(Integer Index) {
    TVyxComboList* l = Combo->GetListWindow();
    return l->ClientToScreen(CenterPoint(l->ItemRect(Index)));
  }
  std::unique_ptr<TForm> Form;
  TComboBox* Combo = nullptr;
  std::vector<String> Log;
};

}  // namespace

TEST_F(ComboTest, AClickOpensTheListUnderTheBoxWithoutTakingTheActivation) {
  HWND active = GetActiveWindow();
  // The point lies inside the 120 by 21 box, 10 pixels from its right edge.
  ClickAt(Combo, TPoint{110, 10});
  ASSERT_TRUE(Combo->GetDroppedDown());
  TVyxComboList* list = Combo->GetListWindow();
  ASSERT_TRUE(list);
  EXPECT_EQ(GetParent(list->GetHandle()), HWND(0)) << "a top-level window of its own";
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  RECT box{}, drop{};
  GetWindowRect(Combo->Handle(), &box);
  GetWindowRect(list->GetHandle(), &drop);
  EXPECT_EQ(drop.Left, box.Left);
  EXPECT_EQ(drop.Top, box.Bottom);
  EXPECT_EQ(drop.Right - drop.Left, box.Right - box.Left);
  EXPECT_EQ(drop.Bottom - drop.Top, 6 * Combo->GetItemHeight() + 2) << "six items, a border each side";
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_EQ(GetFocus(), Combo->Handle()) << "the box keeps the focus";
  // With the capture the list receives mouse input from outside its own window too, which is how
  // it can notice a click elsewhere.
  EXPECT_EQ(GetCapture(), list->GetHandle());
  EXPECT_EQ(Log, (std::vector<String>{"DropDown"}));
}

TEST_F(ComboTest, AChoiceWithTheMouseReportsSelectChangeThenCloseUp) {
  // Setting the index from code fires no event: the log checked at the end starts with DropDown.
  Combo->SetItemIndex(0);
  ClickAt(Combo, TPoint{110, 10});
  ASSERT_TRUE(Combo->GetListWindow());
  TPoint blue = ItemCentre(2);
  VyxInjectMouse(WM_MOUSEMOVE, blue.X, blue.Y);
  Application()->ProcessMessages();
  EXPECT_EQ(Combo->GetListWindow()->GetHotIndex(), 2) << "the pointer highlights";
  EXPECT_EQ(Combo->GetItemIndex(), 0) << "a highlight is not yet a choice";
  ClickScreen(blue);
  EXPECT_FALSE(Combo->GetDroppedDown());
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  EXPECT_EQ(Combo->GetText(), "Blue");
  // The order is fixed: the choice is reported while the list still counts as open, and CloseUp
  // comes last.
  EXPECT_EQ(Log, (std::vector<String>{"DropDown", "Select Blue", "Change Blue", "CloseUp"}));
  EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(ComboTest, AClickOutsideClosesWithoutAChoiceAndGoesNoFurther) {
  auto* button = new TButton(Form.get());
  button->SetParent(Form.get());
  button->SetBounds(150, 10, 75, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  Combo->SetItemIndex(1);
  ClickAt(Combo, TPoint{110, 10});
  ASSERT_TRUE(Combo->GetDroppedDown());
  // The button covers x 150 to 225 and the box ends at 130, so the list under the box does not
  // hide the point, which is near the button's middle.
  ClickScreen(button->ClientToScreen(TPoint{30, 12}));
  EXPECT_FALSE(Combo->GetDroppedDown());
  EXPECT_EQ(Combo->GetItemIndex(), 1);
  EXPECT_EQ(clicks, 0) << "the click that closes the list is not the button's";
  EXPECT_EQ(Log, (std::vector<String>{"DropDown", "CloseUp"}));
  // A click on the box itself while open closes it too.
  Log.clear();
  // The first click opens and the second closes. A single DropDown and CloseUp pair proves that
  // the second click does not open the list again.
  ClickAt(Combo, TPoint{110, 10});
  ClickAt(Combo, TPoint{110, 10});
  EXPECT_FALSE(Combo->GetDroppedDown());
  EXPECT_EQ(Log, (std::vector<String>{"DropDown", "CloseUp"}));
}

TEST_F(ComboTest, KeysMoveTheHighlightEnterTakesItEscapeLeavesIt) {
  Combo->SetItemIndex(0);
  Key(VK_F4);
  ASSERT_TRUE(Combo->GetDroppedDown());
  // The highlight starts at the current item, 0, so two steps down bring it to 2 while the item
  // index stays 0.
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Combo->GetListWindow()->GetHotIndex(), 2);
  EXPECT_EQ(Combo->GetItemIndex(), 0);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Combo->GetDroppedDown());
  EXPECT_EQ(Combo->GetItemIndex(), 0) << "Escape leaves the choice as it was";
  Key(VK_F4);
  // End moves the highlight to the last item, index 5, and Enter turns it into the choice
  // "Yellow".
  Key(VK_END);
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetText(), "Yellow");
  EXPECT_EQ(Log, (std::vector<String>{"DropDown", "CloseUp", "DropDown", "Select Yellow", "Change Yellow", "CloseUp"}));
  // Closed, the arrows pick at once, as before.
  Log.clear();
  // From Yellow at 5 one step up is Magenta at 4. Select and Change fire at once, with no DropDown
  // or CloseUp around them.
  Key(VK_UP);
  EXPECT_EQ(Combo->GetText(), "Magenta");
  EXPECT_EQ(Log, (std::vector<String>{"Select Magenta", "Change Magenta"}));
}

TEST_F(ComboTest, DropDownCountLimitsTheRowsAndTheListScrolls) {
  Combo->SetDropDownCount(3);
  Key(VK_F4);
  TVyxComboList* list = Combo->GetListWindow();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->VisibleRows(), 3);
  EXPECT_EQ(list->GetHeight(), 3 * Combo->GetItemHeight() + 2);
  // With 6 items and 3 visible rows the last page starts at 6 - 3 = 3: End highlights item 5, and
  // rows 3, 4 and 5 show.
  Key(VK_END);
  EXPECT_EQ(list->GetTopIndex(), 3) << "the highlight scrolls into view";
  Key(VK_HOME);
  EXPECT_EQ(list->GetTopIndex(), 0);
  // The scroll bar's lower arrow in the list's lower right corner.
  TRect c = list->GetClientRect();
  // Five pixels in from the corner falls on the arrow, and one click moves the top row from 0 to
  // 1.
  ClickScreen(list->ClientToScreen(TPoint{c.Right - 5, c.Bottom - 5}));
  EXPECT_EQ(list->GetTopIndex(), 1);
  EXPECT_TRUE(Combo->GetDroppedDown()) << "scrolling is not a choice";
}

TEST_F(ComboTest, OpensAboveTheBoxWhenTheScreenEndsBelow) {
  MONITORINFO mi{};
  // GetMonitorInfo needs cbSize filled in before the call.
  mi.cbSize = sizeof(mi);
  GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  // The 60 pixel high form ends at the bottom of the work area. The box reaches at least 31 pixels
  // down from the form's top, so at most 29 remain below it, too few for six rows and the borders.
  Form->SetBounds(100, mi.rcWork.Bottom - 60, 240, 60);
  Application()->ProcessMessages();
  Key(VK_F4);
  ASSERT_TRUE(Combo->GetListWindow());
  RECT box{}, drop{};
  GetWindowRect(Combo->Handle(), &box);
  GetWindowRect(Combo->GetListWindow()->GetHandle(), &drop);
  EXPECT_EQ(drop.Bottom, box.Top);
}

TEST_F(ComboTest, OwnerDrawnItemsAreDrawnByTheEvent) {
  Combo->SetStyle(csOwnerDrawFixed);
  std::vector<std::pair<Integer, bool>> drawn;
  Combo->OnDrawItem = [&](TWinControl*, Integer Index, TRect, TOwnerDrawState State) {
    drawn.push_back({Index, State.Contains(odSelected)});
  };
  Combo->SetItemIndex(1);
  Key(VK_F4);
  // Forces the pending paint now, so that the handler has filled drawn before it is read.
  UpdateWindow(Combo->GetListWindow()->GetHandle());
  std::vector<std::pair<Integer, bool>> items(drawn.begin(), drawn.end());
  // A negative index names no item, so those calls are dropped before the rows are checked in
  // order.
  std::erase_if(items, [](auto& P) { return P.first < 0; });
  // At least six, not exactly six, because a row may be painted more than once.
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0], (std::pair<Integer, bool>{0, false}));
  EXPECT_EQ(items[1], (std::pair<Integer, bool>{1, true})) << "the current item is highlighted";
}

TEST_F(ComboTest, GoldenListOpenOverTheForm) {
  Combo->SetItemIndex(1);
  Key(VK_F4);
  // Moves only the highlight, from Green to Blue; the box itself still shows Green in the picture.
  Key(VK_DOWN);
  TVyxComboList* list = Combo->GetListWindow();
  ASSERT_TRUE(list);
  Application()->ProcessMessages();
  // The open list is a top-level window and not part of the form's picture, so each is captured
  // separately and then combined.
  std::unique_ptr<TBitmap> shot(VyxWindowSnapshot(Form->Handle()));
  std::unique_ptr<TBitmap> drop(VyxWindowSnapshot(list->GetHandle()));
  ASSERT_TRUE(shot && drop);
  // The list laid over the form where the screen shows it.
  TPoint at = Form->ScreenToClient(list->ClientToScreen(TPoint{0, 0}));
  BitBlt(shot->GetCanvas()->GetHandle(), at.X, at.Y, drop->GetWidth(), drop->GetHeight(),
         drop->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
  EXPECT_TRUE(vyxtest::MatchesGolden(shot.get(), VYX_TEST_SOURCE_DIR "/golden/combo_open.png"));
}

TEST_F(ComboTest, TheSimpleStyleShowsItsListUnderTheEditAlways) {
  Combo->SetStyle(csSimple);
  Combo->SetBounds(10, 10, 120, 100);
  Application()->ProcessMessages();
  Combo->SetDroppedDown(true);
  EXPECT_FALSE(Combo->GetDroppedDown()) << "nothing drops down";
  // The list is a child under the edit part, there from the start.
  TVyxComboList* list = nullptr;
  // The list is looked up among the components the box owns, and a dynamic_cast picks it out by
  // type.
  for (Integer i = 0; i < Combo->ComponentCount(); ++i)
    if (auto* l = dynamic_cast<TVyxComboList*>(Combo->Components(i))) list = l;
  ASSERT_TRUE(list);
  EXPECT_EQ(GetParent(list->GetHandle()), Combo->Handle());
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  EXPECT_EQ(list->GetTop(), Combo->GetItemHeight() + 6);
  // The edit part takes the item height plus 6, and the list fills the rest of the box's 100
  // pixels.
  EXPECT_EQ(list->GetTop() + list->GetHeight(), 100);
  ClickAt(list, CenterPoint(list->ItemRect(3)));
  EXPECT_EQ(Combo->GetText(), "Cyan");
  EXPECT_EQ(list->GetHotIndex(), 3);
  // A click on row 3 chooses at once. Nothing opened, so neither DropDown nor CloseUp is logged.
  EXPECT_EQ(Log, (std::vector<String>{"Select Cyan", "Change Cyan"}));
  Key(VK_DOWN);
  EXPECT_EQ(Combo->GetText(), "Magenta");
  EXPECT_EQ(list->GetHotIndex(), 4) << "the list follows the choice";
  Combo->SetStyle(csDropDownList);
  // The check still goes through list, so it counts on the style change hiding the list window and
  // not deleting the object.
  EXPECT_FALSE(IsWindowVisible(list->GetHandle()));
}
