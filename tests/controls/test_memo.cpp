// The memo: word wrap and the lines it shows, the caret over wrapped lines, scrolling and its own
// scroll bars, the edit messages about lines.
#include <vector>

#include "ControlsTestUtil.h"
#include "StdCtrls.h"
#include "VyxImageTest.h"

using namespace ctltest;

namespace {

// A memo in a fixed-pitch font whose text area is exactly Columns characters wide and Rows high.
class MemoTest : public ControlsTest {
 protected:
  // The font has to be set before the measuring, because Size turns columns and rows into pixels
  // with CharW and LineH. The pitch is fixed, so the width of one x holds for the other characters
  // too.
  void SetUp() override {
    ControlsTest::SetUp();
    Form = ShownForm(300, 200);
    Memo = new TMemo(Form.get());
    Memo->SetParent(Form.get());
    Memo->GetFont()->SetName("Courier New");
    Memo->GetFont()->SetSize(10);
    TBitmap b;
    b.GetCanvas()->SetFont(Memo->GetFont());
    CharW = b.GetCanvas()->TextWidth("x");
    LineH = b.GetCanvas()->TextHeight("Wg");
    Form->Show();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    Form.reset();
    ControlsTest::TearDown();
  }
  // The sunken edge is 2 pixels, and the text keeps 1 more from it on each side.
  void Size(Integer Columns, Integer Rows, Integer Extra = 0) {
    // The 6 is twice 2 + 1 pixels. Extra widens the memo for a scroll bar, so that the text area
    // keeps its columns.
    Memo->SetBounds(10, 10, Columns * CharW + 6 + Extra, Rows * LineH + 6);
  }
  // Perform hands the message to the memo at once, so the modifiers have to be in the keyboard
  // state (0x80 marks a key as down) before the call. The state is cleared afterwards, or a Shift
  // would still count for the next key.
  void Key(WORD VirtKey, bool Shift = false, bool Ctrl = false) {
    BYTE keys[256] = {};
    if (Shift) keys[VK_SHIFT] = 0x80;
    if (Ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    Memo->Perform(WM_KEYDOWN, VirtKey, 0);
    BYTE none[256] = {};
    SetKeyboardState(none);
  }
  // The lines as shown, each as its text.
  std::vector<String> Shown() {
    std::vector<String> out;
    Integer n = Integer(Memo->Perform(EM_GETLINECOUNT, 0, 0));
    for (Integer i = 0; i < n; ++i) {
      Integer start = Integer(Memo->Perform(EM_LINEINDEX, WPARAM(i), 0));
      // EM_LINELENGTH takes the index of a character in the line, not a line number, and its
      // answer leaves out the line break.
      Integer len = Integer(Memo->Perform(EM_LINELENGTH, WPARAM(start), 0));
      out.push_back(Memo->GetText().substr(size_t(start), size_t(len)));
    }
    return out;
  }
  Integer FirstVisible() { return Integer(Memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0)); }
  std::unique_ptr<TForm> Form;
  TMemo* Memo = nullptr;
  Integer CharW = 0, LineH = 0;
};

struct TWrapCase {
  const char* Id;
  const char* Text;
  std::vector<String> Lines;  // ten columns
};

class MemoWrap : public MemoTest, public ::testing::WithParamInterface<TWrapCase> {};

}  // namespace

TEST_P(MemoWrap, BreaksLinesAsShown) {
  Size(10, 5);
  Memo->SetText(GetParam().Text);
  EXPECT_EQ(Shown(), GetParam().Lines);
}

// In the second case "aaaa bbbb " fills the ten columns, and the blank at the break stays on the
// first line. In "abcdefghijkl mn" the first ten characters hold no blank, so the break comes
// after j and "kl mn" fits on the next line.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoWrap,
    ::testing::Values(
        TWrapCase{"FitsExactly", "abcdefghij", {"abcdefghij"}},
        TWrapCase{"AfterTheLastBlankThatFits", "aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},
        TWrapCase{"ALongWordBreaksInside", "abcdefghijklmno", {"abcdefghij", "klmno"}},
        TWrapCase{"BlanksHangPastTheEdge", "aaaa      bbbb", {"aaaa      ", "bbbb"}},
        TWrapCase{"WordAfterALongWord", "abcdefghijkl mn", {"abcdefghij", "kl mn"}},
        TWrapCase{"HardBreaksKept", "one\r\ntwo", {"one", "two"}},
        TWrapCase{"EmptyLastLine", "one\r\n", {"one", ""}},
        TWrapCase{"EmptyText", "", {""}},
        TWrapCase{"LoneLineFeeds", "a\nb", {"a", "b"}},
        TWrapCase{"WrappedThenHard", "aaaa bbbb cc\r\nd", {"aaaa bbbb ", "cc", "d"}}),
    [](const auto& Info) { return String(Info.param.Id); });

TEST_F(MemoTest, WithoutWordWrapALineIsOneLine) {
  Size(10, 5);
  Memo->SetWordWrap(false);
  Memo->SetText("aaaa bbbb cccc");
  EXPECT_EQ(Shown(), (std::vector<String>{"aaaa bbbb cccc"}));
  Memo->SetWordWrap(true);
  EXPECT_EQ(Shown(), (std::vector<String>{"aaaa bbbb ", "cccc"}));
}

TEST_F(MemoTest, CaretPositionsFollowTheShownLines) {
  Size(10, 5);
  Memo->SetText("aaaa bbbb cccc\r\nxy");
  // The shown lines start at 0, 10 and 16: ten characters, then cccc at 10 to 13, the break at 14
  // and 15, and xy. A caret position is column, then line, so 17 is (1, 2).
  Memo->SetSelStart(10);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{0, 1})) << "a wrap point is the start of the next line";
  Memo->SetSelStart(9);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{9, 0}));
  Memo->SetSelStart(17);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{1, 2}));
  EXPECT_EQ(Memo->Perform(EM_LINEFROMCHAR, 12, 0), 1);
  EXPECT_EQ(Memo->Perform(EM_LINEFROMCHAR, WPARAM(-1), 0), 2) << "-1: the caret's line";
  EXPECT_EQ(Memo->Perform(EM_LINEINDEX, WPARAM(-1), 0), 16);
  EXPECT_EQ(Memo->Perform(EM_LINEINDEX, 3, 0), -1) << "past the last line";
}

TEST_F(MemoTest, UpAndDownKeepTheColumnAcrossShortLines) {
  Size(20, 5);
  Memo->SetText("aaaaaaaaaa\r\nbb\r\ncccccccccc");
  Memo->SetSelStart(8);
  Key(VK_DOWN);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{2, 1})) << "as far as the short line reaches";
  Key(VK_DOWN);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{8, 2})) << "the column comes back";
  // Shift+Up goes from column 8 of the last line to the end of bb, so the selection is the break
  // after bb and eight c's.
  Key(VK_UP, true);
  EXPECT_EQ(Memo->GetSelText(), "\r\ncccccccc");
  Key(VK_HOME);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{0, 1}));
  Key(VK_END);
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{2, 1}));
  Key(VK_END, false, true);
  EXPECT_EQ(Memo->GetSelStart(), Integer(Memo->GetText().size()));
}

TEST_F(MemoTest, ScrollsToKeepTheCaretInViewAndByItsScrollBar) {
  Size(10, 3, GetSystemMetrics(SM_CXVSCROLL));
  Memo->SetScrollBars(ssVertical);
  String text;
  // The last line gets no break, since a final break would show as an eleventh, empty line.
  for (int i = 0; i < 10; ++i) text += String("line") + char('0' + i) + (i < 9 ? "\r\n" : "");
  Memo->SetText(text);
  EXPECT_EQ(Shown().size(), 10u) << "the scroll bar takes its width from the memo, not from the text";
  Memo->SetFocus();
  Application()->ProcessMessages();
  Key(VK_END, false, true);
  EXPECT_EQ(FirstVisible(), 7) << "the last three lines show";
  Key(VK_HOME, false, true);
  EXPECT_EQ(FirstVisible(), 0);
  Key(VK_NEXT);
  EXPECT_EQ(Memo->GetCaretPos().Y, 3);
  EXPECT_EQ(FirstVisible(), 3) << "Page Down moves the view by a page";

  // The scroll bar's arrows: its bottom arrow is in the memo's lower right corner.
  TRect c = Memo->GetClientRect();
  ClickAt(Memo, TPoint{c.Right - 4, c.Bottom - 4});
  EXPECT_EQ(FirstVisible(), 4);
  ClickAt(Memo, TPoint{c.Right - 4, 4});
  EXPECT_EQ(FirstVisible(), 3);
  EXPECT_EQ(Memo->GetCaretPos().Y, 3) << "scrolling leaves the caret where it is";
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Memo->Handle(), SB_VERT, &si));
  // The range counts lines, 0 to 9, and a page is the three rows, so the last position is 9 - 3 +
  // 1 = 7, the first visible line after Ctrl+End.
  EXPECT_EQ(si.nPos, 3);
  EXPECT_EQ(si.nMax, 9);
  EXPECT_EQ(si.nPage, 3u);
}

TEST_F(MemoTest, ClickPutsTheCaretOnTheLineUnderThePointer) {
  Size(10, 5);
  Memo->SetText("aaaa bbbb cccc\r\nxy");
  // The text starts 3 pixels in, so this is one pixel past the second character, at half the
  // height of the second line. That line starts at 10, which puts the caret at 10 + 2 = 12.
  ClickAt(Memo, TPoint{3 + 2 * CharW + 1, 3 + LineH + LineH / 2});
  EXPECT_EQ(Memo->GetCaretPos(), (TPoint{2, 1}));
  EXPECT_EQ(Memo->GetSelStart(), 12);
}

TEST_F(MemoTest, GoldenWrappedWithScrollBar) {
  Memo->GetFont()->SetName("Arial");
  Memo->GetFont()->SetSize(8);
  Memo->SetBounds(10, 10, 150, 60);
  Memo->SetScrollBars(ssVertical);
  Memo->SetText("A memo wraps its text at the last blank that fits, and its scroll bar follows the "
                "lines it shows.");
  // Characters 7 to 11 are the word "wraps". With HideSelection off the selection is drawn with or
  // without the focus, so the picture does not depend on it.
  Memo->SetSelStart(7);
  Memo->SetSelLength(5);
  Memo->SetHideSelection(false);
  Application()->ProcessMessages();
  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(Form->Handle()));
  ASSERT_TRUE(snap);
  std::unique_ptr<TBitmap> part(new TBitmap);
  part->SetSize(170, 80);
  BitBlt(part->GetCanvas()->GetHandle(), 0, 0, 170, 80, snap->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
  EXPECT_TRUE(vyxtest::MatchesGolden(part.get(), VYX_TEST_SOURCE_DIR "/golden/memo_wrapped.png"));
}

TEST_F(MemoTest, LinesAreTheShownLinesAndWriteIntoTheText) {
  Size(10, 5);
  Memo->SetText("aaaa bbbb cccc\r\nxy");
  TStrings* lines = Memo->GetLines();
  ASSERT_EQ(lines->GetCount(), 3) << "a wrapped line counts as the lines it shows";
  EXPECT_EQ(lines->Get(0), "aaaa bbbb ");
  EXPECT_EQ(lines->Get(1), "cccc");
  EXPECT_EQ(lines->GetTextStr(), "aaaa bbbb cccc\r\nxy") << "the text keeps no soft breaks";
  lines->Add("last");
  EXPECT_EQ(Memo->GetText(), "aaaa bbbb cccc\r\nxy\r\nlast\r\n");
  EXPECT_EQ(lines->GetCount(), 4) << "the empty line after the final break is no line";
  lines->Delete(1);
  EXPECT_EQ(Memo->GetText(), "aaaa bbbb xy\r\nlast\r\n") << "a wrapped line goes with its soft break";
  lines->Insert(0, "top");
  // The shown lines are now "top", "aaaa bbbb ", "xy" and "last", so index 2 is the second half of
  // a wrapped line and only that half changes.
  lines->Put(2, "XY");
  EXPECT_EQ(Memo->GetText(), "top\r\naaaa bbbb XY\r\nlast\r\n");
  EXPECT_THROW(lines->Get(9), EStringListError);
  Memo->SetWordWrap(false);
  EXPECT_EQ(lines->GetCount(), 3);
}

TEST_F(MemoTest, AFormStoresTheTextsOwnLinesNotTheWrappedOnes) {
  Size(10, 5);
  Memo->SetName("Memo1");
  Memo->SetText("aaaa bbbb cccc\r\nxy");
  String text = WriteComponentToText(Memo);
  EXPECT_NE(text.find("'aaaa bbbb cccc'"), String::npos) << text;
  auto* copy = new TMemo(Form.get());
  copy->SetParent(Form.get());
  copy->SetBounds(10, 100, 10 * CharW + 6, 5 * LineH + 6);
  copy->GetFont()->Assign(Memo->GetFont());
  // Both memos have the form as owner and the text carries the name Memo1. Two components of one
  // owner cannot share a name, so it has to be free before the copy reads it.
  Memo->SetName("");
  ReadComponentFromText(text, copy);
  EXPECT_EQ(copy->GetText(), "aaaa bbbb cccc\r\nxy\r\n");
}
