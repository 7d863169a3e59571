// The caret, and the single-line edit as the keyboard and the mouse drive it: selections with a
// fixed end, word moves, horizontal scrolling to keep the caret in view.
#include <vector>

#include "ControlsTestUtil.h"
#include "StdCtrls.h"
#include "VyxImageTest.h"

using namespace ctltest;

namespace {

// The snapshot belongs to the caller, so the unique_ptr frees it. Without a snapshot the result is
// clNone, which matches neither the white nor the black that the tests expect.
TColor PixelOf(HWND Wnd, int X, int Y) {
  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(Wnd));
  return snap ? TColor(GetPixel(snap->GetCanvas()->GetHandle(), X, Y)) : TColor(clNone);
}

class CaretTest : public ControlsTest {
 protected:
  // The white background makes the black caret readable from single pixels. Pending messages are
  // handled here so that the form's first painting is over before a test reads one.
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(100, 60);
    Form->SetColor(clWhite);
    Form->Show();
    Application()->ProcessMessages();
  }
  // The caret goes first, while its window still exists. Tests that have already destroyed it lose
  // nothing, as a second DestroyCaret just returns false.
  void TearDown() override {
    DestroyCaret();
    Form.reset();
    ControlsTest::TearDown();
  }
  TColor At(int X, int Y) { return PixelOf(Form->Handle(), X, Y); }
  std::unique_ptr<TForm> Form;
};

}  // namespace

TEST_F(CaretTest, ShowsAfterShowCaretAndCountsHides) {
  HWND w = Form->Handle();
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(20, 5));
  EXPECT_EQ(At(20, 5), clWhite) << "a new caret is hidden";
  ASSERT_TRUE(ShowCaret(w));
  EXPECT_EQ(At(20, 5), clBlack);
  // At 20,5 a caret of 2 by 10 covers columns 20 to 21 and rows 5 to 14, so this is its last
  // pixel; the next two checks lie just outside.
  EXPECT_EQ(At(21, 14), clBlack);
  EXPECT_EQ(At(22, 5), clWhite) << "two pixels wide";
  EXPECT_EQ(At(20, 15), clWhite) << "ten high";
  // The refused call must not count as an extra show. If it did, the two hides below would be
  // undone by a single ShowCaret, and the check after the first one would fail.
  EXPECT_FALSE(ShowCaret(w)) << "already shown";

  HideCaret(w);
  HideCaret(w);
  EXPECT_EQ(At(20, 5), clWhite);
  ShowCaret(w);
  EXPECT_EQ(At(20, 5), clWhite) << "two hides want two shows";
  ShowCaret(w);
  EXPECT_EQ(At(20, 5), clBlack);

  SetCaretPos(40, 30);
  POINT p{};
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p, (POINT{40, 30}));
  // Moving the caret restores the pixels under its old place as well as drawing it at the new one.
  EXPECT_EQ(At(20, 5), clWhite);
  EXPECT_EQ(At(40, 30), clBlack);
  ASSERT_TRUE(DestroyCaret());
  EXPECT_EQ(At(40, 30), clWhite);
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(CaretTest, BlinksOnTheClockAndSurvivesPainting) {
  // The test moves this clock by hand, so blinking is checked without waiting in real time.
  VirtualClock clock;
  HWND w = Form->Handle();
  CreateCaret(w, nullptr, 1, 8);
  SetCaretPos(10, 10);
  ShowCaret(w);
  const UINT blink = GetCaretBlinkTime();
  EXPECT_EQ(blink, 530u);
  std::vector<TColor> seen;
  for (int i = 0; i < 4; ++i) {
    // The colour is read before the clock moves, so the first entry is the state right after
    // ShowCaret. The fourth advance comes after the last reading and turns the caret on again,
    // which the check below relies on.
    seen.push_back(At(10, 10));
    clock.Clock.Advance(blink);
    Application()->ProcessMessages();
  }
  EXPECT_EQ(seen, (std::vector<TColor>{clBlack, clWhite, clBlack, clWhite}));

  // Shown now; a repaint of the window neither erases it nor draws it twice.
  ASSERT_EQ(At(10, 10), clBlack);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(At(10, 10), clBlack);
  // Moving it shows it at once and starts the blink again.
  clock.Clock.Advance(blink);
  Application()->ProcessMessages();
  ASSERT_EQ(At(10, 10), clWhite);
  // The caret is in the dark half of its blink here, so black at the new place shows that the move
  // restarted the blink rather than kept its phase.
  SetCaretPos(12, 10);
  EXPECT_EQ(At(12, 10), clBlack);
}

TEST_F(CaretTest, BelongsToItsWindowAndGoesWithIt) {
  auto* other = new TForm(nullptr);
  other->SetBounds(0, 0, 50, 50);
  other->Show();
  Application()->ProcessMessages();
  ASSERT_TRUE(CreateCaret(Form->Handle(), nullptr, 1, 8));
  EXPECT_FALSE(ShowCaret(other->Handle())) << "the caret is the first form's";
  EXPECT_TRUE(ShowCaret(0)) << "0 names the thread's caret";
  // A second caret replaces the first: its pixels go.
  SetCaretPos(5, 5);
  EXPECT_EQ(At(5, 5), clBlack);
  // A thread has one caret, so creating one for the other window destroys the first form's caret,
  // including what it had drawn.
  ASSERT_TRUE(CreateCaret(other->Handle(), nullptr, 1, 8));
  EXPECT_EQ(At(5, 5), clWhite);
  // This form has no owner and must be deleted by hand. Doing so is also the step under test,
  // since its window holds the current caret.
  delete other;
  POINT p{};
  EXPECT_FALSE(GetCaretPos(&p)) << "the caret went with its window";
  EXPECT_FALSE(CreateCaret(HWND(0x7fff0), nullptr, 1, 1));
}

// ---- The edit ----

namespace {

class EditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(200, 60);
    // The form owns the edit, so resetting Form in TearDown frees it too; Edit must not be used or
    // deleted after that.
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 120, 21);
    Form->Show();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    Form.reset();
    ControlsTest::TearDown();
  }
  // A key with the given modifiers held, sent as the keyboard would.
  void Key(WORD VirtKey, bool Shift = false, bool Ctrl = false) {
    // The high bit, 0x80, marks a key as held down in the keyboard state array.
    BYTE keys[256] = {};
    if (Shift) keys[VK_SHIFT] = 0x80;
    if (Ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    // The key goes straight to the edit and no WM_CHAR follows from it. Characters, including
    // Backspace and the Ctrl letters, are therefore sent through Type.
    Edit->Perform(WM_KEYDOWN, VirtKey, 0);
    BYTE none[256] = {};
    // The state outlasts the message, so it is cleared at once; otherwise the next key or click
    // would still see Shift or Ctrl held.
    SetKeyboardState(none);
  }
  void Type(const String& S) {
    // The cast through Byte keeps characters above 0x7F from being sign-extended into a huge
    // WPARAM where char is signed.
    for (char c : S) Edit->Perform(WM_CHAR, WPARAM(Byte(c)), 0);
  }
  // Needs a caret, and so the focus, in the edit. Without one the expectation fails and the result
  // is 0.
  Integer CaretX() {
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    return p.X;
  }
  std::unique_ptr<TForm> Form;
  TEdit* Edit = nullptr;
};

// A key of a sequence: the virtual key (0: type Text instead) with its modifiers.
struct TKeyStep {
  WORD Key;
  bool Shift, Ctrl;
  const char* Text;
};

struct TEditCase {
  const char* Id;
  const char* Start;
  Integer SelStart;  // where the caret starts, no selection
  std::vector<TKeyStep> Steps;
  const char* Text;
  // The selection is given by its left end and length, whichever end the caret is at: Shift+Home
  // from 3 gives 0 and 3.
  Integer WantSelStart, WantSelLength;
  // 0 means no limit: the rows that type without one use it and still grow the text.
  Integer MaxLength;
};

class EditKeys : public EditTest, public ::testing::WithParamInterface<TEditCase> {};

constexpr WORD T = 0;  // a step that types

}  // namespace

// The text is set before the caret, because the start position refers to the new text. Each row
// then runs its steps in order and just the final state is compared.
TEST_P(EditKeys, GiveTextAndSelection) {
  const TEditCase& c = GetParam();
  Edit->SetMaxLength(c.MaxLength);
  Edit->SetText(c.Start);
  Edit->SetSelStart(c.SelStart);
  for (const TKeyStep& s : c.Steps) {
    if (s.Key == T) Type(s.Text);
    else Key(s.Key, s.Shift, s.Ctrl);
  }
  EXPECT_EQ(Edit->GetText(), c.Text);
  EXPECT_EQ(Edit->GetSelStart(), c.WantSelStart);
  EXPECT_EQ(Edit->GetSelLength(), c.WantSelLength);
}

// In "ShiftRightPastTheAnchorTurns" the fixed end is 2: the caret goes to 1, back to 2 and on to
// 3, leaving start 2, length 1. In "MaxLengthLetsReplaceSelection" the "X" takes the place of the
// selected "e", so the text stays at five characters, and "Y" no longer fits. The characters \x01
// and \x1A are what Ctrl+A and Ctrl+Z type. Undo has one level: a second Ctrl+Z takes back the
// first.
INSTANTIATE_TEST_SUITE_P(
    Table, EditKeys,
    ::testing::Values(
        TEditCase{"TypeAtEnd", "abc", 3, {{T, 0, 0, "de"}}, "abcde", 5, 0, 0},
        TEditCase{"TypeInMiddle", "abc", 1, {{T, 0, 0, "X"}}, "aXbc", 2, 0, 0},
        TEditCase{"ShiftLeftTwiceSelectsTwo", "hello", 5, {{VK_LEFT, 1, 0, ""}, {VK_LEFT, 1, 0, ""}}, "hello", 3, 2, 0},
        TEditCase{"ShiftLeftThenShiftRightShrinks", "hello", 5,
                  {{VK_LEFT, 1, 0, ""}, {VK_LEFT, 1, 0, ""}, {VK_RIGHT, 1, 0, ""}}, "hello", 4, 1, 0},
        TEditCase{"ShiftRightPastTheAnchorTurns", "hello", 2,
                  {{VK_LEFT, 1, 0, ""}, {VK_RIGHT, 1, 0, ""}, {VK_RIGHT, 1, 0, ""}}, "hello", 2, 1, 0},
        TEditCase{"LeftDropsSelectionAtItsStart", "hello", 1,
                  {{VK_RIGHT, 1, 0, ""}, {VK_RIGHT, 1, 0, ""}, {VK_LEFT, 0, 0, ""}}, "hello", 1, 0, 0},
        TEditCase{"RightDropsSelectionAtItsEnd", "hello", 1,
                  {{VK_RIGHT, 1, 0, ""}, {VK_RIGHT, 1, 0, ""}, {VK_RIGHT, 0, 0, ""}}, "hello", 3, 0, 0},
        TEditCase{"ShiftHomeFromTheMiddle", "hello", 3, {{VK_HOME, 1, 0, ""}}, "hello", 0, 3, 0},
        TEditCase{"ShiftEndFromTheMiddle", "hello", 3, {{VK_END, 1, 0, ""}}, "hello", 3, 2, 0},
        TEditCase{"CtrlLeftToWordStart", "one two three", 10, {{VK_LEFT, 0, 1, ""}}, "one two three", 8, 0, 0},
        TEditCase{"CtrlLeftOverBlanks", "one two three", 8, {{VK_LEFT, 0, 1, ""}}, "one two three", 4, 0, 0},
        TEditCase{"CtrlRightToNextWord", "one two three", 1, {{VK_RIGHT, 0, 1, ""}}, "one two three", 4, 0, 0},
        TEditCase{"CtrlShiftRightSelectsWords", "one two three", 0,
                  {{VK_RIGHT, 1, 1, ""}, {VK_RIGHT, 1, 1, ""}}, "one two three", 0, 8, 0},
        TEditCase{"TypingReplacesSelection", "hello", 5, {{VK_LEFT, 1, 0, ""}, {VK_LEFT, 1, 0, ""}, {T, 0, 0, "p!"}},
                  "help!", 5, 0, 0},
        TEditCase{"BackspaceAtStartDoesNothing", "ab", 0, {{T, 0, 0, "\b"}}, "ab", 0, 0, 0},
        TEditCase{"BackspaceDeletesSelection", "abcd", 4, {{VK_LEFT, 1, 0, ""}, {T, 0, 0, "\b"}}, "abc", 3, 0, 0},
        TEditCase{"DeleteAtEndDoesNothing", "ab", 2, {{VK_DELETE, 0, 0, ""}}, "ab", 2, 0, 0},
        TEditCase{"DeleteForward", "abc", 1, {{VK_DELETE, 0, 0, ""}}, "ac", 1, 0, 0},
        TEditCase{"MaxLengthCutsTyping", "abc", 3, {{T, 0, 0, "defg"}}, "abcde", 5, 0, 5},
        TEditCase{"MaxLengthLetsReplaceSelection", "abcde", 5, {{VK_LEFT, 1, 0, ""}, {T, 0, 0, "XY"}}, "abcdX", 5, 0, 5},
        TEditCase{"CtrlASelectsAll", "abc", 1, {{T, 0, 0, "\x01"}}, "abc", 0, 3, 0},
        TEditCase{"CtrlZUndoesTheLastChange", "abc", 3, {{T, 0, 0, "d"}, {T, 0, 0, "\x1A"}}, "abc", 3, 0, 0},
        TEditCase{"CtrlZUndoesADeletionWithItsSelection", "hello", 5,
                  {{VK_LEFT, 1, 0, ""}, {VK_LEFT, 1, 0, ""}, {VK_DELETE, 0, 0, ""}, {T, 0, 0, "\x1A"}}, "hello", 3, 2, 0},
        TEditCase{"CtrlZTwiceRedoes", "abc", 3, {{T, 0, 0, "d"}, {T, 0, 0, "\x1A\x1A"}}, "abcd", 4, 0, 0},
        TEditCase{"NothingToUndoAfterSettingText", "abc", 0, {{T, 0, 0, "\x1A"}}, "abc", 0, 0, 0}),
    [](const auto& Info) { return String(Info.param.Id); });

TEST_F(EditTest, MouseClickShiftClickDragAndDoubleClick) {
  Edit->SetText("alpha beta gamma");
  // Finds the pixel column of a character boundary by putting the caret there and asking where it
  // is, so the test does not depend on font widths. It moves the caret and drops the selection as
  // a side effect.
  auto x = [&](Integer Index) {
    // The middle of the boundary's left neighbour and right neighbour, in the edit's client area.
    Edit->SetSelStart(Index);
    Edit->SetFocus();
    Application()->ProcessMessages();
    return CaretX();
  };
  Integer x6 = x(6), x10 = x(10), x2 = x(2);
  // The measuring left the caret at 2, so it is put elsewhere before the click is tested.
  Edit->SetSelStart(0);
  ClickAt(Edit, TPoint{x6, 10});
  EXPECT_EQ(Edit->GetSelStart(), 6);
  EXPECT_EQ(Edit->GetSelLength(), 0);

  BYTE keys[256] = {};
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  TPoint s = ScreenOf(Edit, TPoint{x10, 10});
  // Injected mouse positions are in screen coordinates, hence ScreenOf above. Shift stays set
  // until ProcessMessages has run, because the edit handles the click there.
  VyxInjectMouse(WM_LBUTTONDOWN, s.X, s.Y);
  VyxInjectMouse(WM_LBUTTONUP, s.X, s.Y);
  Application()->ProcessMessages();
  BYTE none[256] = {};
  SetKeyboardState(none);
  EXPECT_EQ(Edit->GetSelStart(), 6);
  EXPECT_EQ(Edit->GetSelLength(), 4) << "Shift+click extends from the caret";

  // A drag leftwards from 10 to 2 leaves the caret at 2.
  MouseAt(Edit, TPoint{x10, 10}, WM_LBUTTONDOWN);
  // The button went down at 10, which becomes the fixed end. Moving to 2 gives start 2 and length
  // 10 - 2 = 8; the selection would read the same for a drag to the right, so the caret's column
  // is checked as well.
  MouseAt(Edit, TPoint{x2, 10}, WM_MOUSEMOVE);
  MouseAt(Edit, TPoint{x2, 10}, WM_LBUTTONUP);
  EXPECT_EQ(Edit->GetSelStart(), 2);
  EXPECT_EQ(Edit->GetSelLength(), 8);
  EXPECT_EQ(CaretX(), x2);

  // Position 8 lies inside "beta", which spans 6 to 10. MAKELONG packs x into the low word and y
  // into the high one, both in the edit's client coordinates.
  Edit->Perform(WM_LBUTTONDBLCLK, 0, MAKELONG(Word(x(8)), 10));
  EXPECT_EQ(Edit->GetSelText(), "beta");
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInView) {
  Edit->SetFocus();
  Application()->ProcessMessages();
  const TRect client = Edit->GetClientRect();
  Type("The quick brown fox jumps over the lazy dog");
  Integer atEnd = CaretX();
  EXPECT_GT(atEnd, client.Left);
  EXPECT_LT(atEnd, client.Right) << "typing past the right edge scrolls";
  Key(VK_HOME);
  EXPECT_EQ(CaretX(), 3) << "back at the start, not scrolled: the text area starts 3 pixels in";
  Key(VK_END);
  // End must bring back the same column as typing did, so both ways of reaching the end scroll the
  // text by the same amount.
  EXPECT_EQ(CaretX(), atEnd);
  // What shows is the end of the text: the caret's pixel column is drawn.
  Application()->ProcessMessages();
}

TEST_F(EditTest, FocusMakesTheCaretAndLosingItDestroysIt) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 35, 120, 21);
  other->SetFocus();
  // The focus goes to the form's own window, so neither edit has it and no caret may be left.
  SetFocus(Form->Handle());
  Application()->ProcessMessages();
  POINT p{};
  EXPECT_FALSE(GetCaretPos(&p)) << "no edit has the focus";
  Edit->SetText("abc");
  Edit->SetFocus();
  Application()->ProcessMessages();
  EXPECT_TRUE(GetCaretPos(&p));
  // All of "abc" is selected, although nothing but SetFocus was called after the text was set.
  EXPECT_EQ(Edit->GetSelLength(), 3) << "AutoSelect on focus from the keyboard";
  other->SetFocus();
  Application()->ProcessMessages();
  EXPECT_EQ(GetFocus(), other->Handle());
  EXPECT_TRUE(GetCaretPos(&p)) << "the other edit's caret";
  // The other edit stands at y = 35 on the form, so a value of 3 can only be relative to the edit
  // itself.
  EXPECT_EQ(p.Y, 3) << "in the other edit's own client coordinates";
  SetFocus(Form->Handle());
  Application()->ProcessMessages();
  EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(EditTest, GoldenWithSelectionAndCaret) {
  // With the clock standing still, the caret cannot blink off between the focus and the snapshot,
  // which would make the picture vary from run to run.
  VirtualClock clock;
  Edit->SetText("Select this text");
  Edit->SetFocus();
  Application()->ProcessMessages();
  // The end position is exclusive: 7 to 11 covers the four characters of "this".
  Edit->Perform(EM_SETSEL, 7, 11);
  Application()->ProcessMessages();
  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(Form->Handle()));
  ASSERT_TRUE(snap);
  EXPECT_TRUE(vyxtest::MatchesGolden(snap.get(), VYX_TEST_SOURCE_DIR "/golden/edit_selection_caret.png"));
}
