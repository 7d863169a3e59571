// DrawText: wrapping, prefixes, tabs, ellipses, alignment, DT_CALCRECT and clipping.
#include <gtest/gtest.h>

#include "FontEngine.h"
#include "TextTestUtil.h"

namespace {

// Courier New at 8 points: every advance is 7 pixels and a line is 12 high, so the numbers below can
// be worked out by hand.
constexpr int CW = 7, LH = 12;

// One row of the measuring table. ExpWidth and ExpHeight give the size DT_CALCRECT must leave in
// the rectangle, counted from its own top left corner. The return value is checked apart from it,
// since the two differ for an empty text.
struct TCalcCase {
  const char* Id;
  const char* Text;
  int Width;  // of the rectangle given
  UINT Format;
  int ExpWidth, ExpHeight;
  int ExpResult = -1;  // what DrawText returns, when not ExpHeight
};

// Widths are whole cells, so each row can be traced. WordBreak has 52 pixels: "aaa bbb" takes 49
// and fits, " ccc" would reach 77 and wraps, so two lines. WordBreakAfterALaterHyphen fills 42
// pixels exactly with "ab cd-" and moves "ef" down. A word too long for the line widens the
// rectangle to 70, unless DT_EDITCONTROL splits it 4 + 4 + 2. Tab stops lie every 8 cells: 'b'
// after "a" starts at 56, while nine letters (63) have passed that stop and go on to 112.
const TCalcCase CalcCases[] = {
    {"SingleLine", "Hello, World", 10, DT_SINGLELINE, 12 * CW, LH},
    {"LineBreaksCrLfCrLf", "a\r\nbb\ncccc\rd", 200, 0, 4 * CW, 4 * LH},
    {"TrailingLineBreakAddsALine", "ab\r\n", 200, 0, 2 * CW, 2 * LH},
    {"SingleLineIgnoresBreaks", "ab\r\ncd", 200, DT_SINGLELINE, 6 * CW, LH},
    {"Empty", "", 200, 0, 0, 0, LH},  // an empty rectangle, and the height of one line
    {"WordBreak", "aaa bbb ccc", 7 * CW + 3, DT_WORDBREAK, 7 * CW, 2 * LH},
    {"WordBreakExactFit", "aaa bbb ccc", 11 * CW, DT_WORDBREAK, 11 * CW, LH},
    {"WordBreakManyBlanks", "aaa     bbb", 4 * CW, DT_WORDBREAK, 3 * CW, 3 * LH},  // the blanks' own line
    {"WordBreakBlankAtWrapPointFits", "aaa b", 3 * CW, DT_WORDBREAK, 3 * CW, 2 * LH},
    {"WordBreakAfterHyphen", "well-known", 6 * CW, DT_WORDBREAK, 5 * CW, 2 * LH},
    {"WordBreakAfterALaterHyphen", "ab cd-ef", 6 * CW, DT_WORDBREAK, 6 * CW, 2 * LH},
    {"WordBreakLongWordStaysWhole", "abcdefghij xy", 4 * CW, DT_WORDBREAK, 10 * CW, 2 * LH},
    {"EditControlBreaksLongWords", "abcdefghij", 4 * CW, DT_WORDBREAK | DT_EDITCONTROL, 4 * CW, 3 * LH},
    {"WordBreakKeepsParagraphs", "aa bb\r\ncc", 3 * CW, DT_WORDBREAK, 2 * CW, 3 * LH},
    {"PrefixRemoved", "&File", 200, DT_SINGLELINE, 4 * CW, LH},
    {"DoubledPrefixIsOneAmpersand", "A&&B", 200, DT_SINGLELINE, 3 * CW, LH},
    {"TrailingPrefixDropped", "AB&", 200, DT_SINGLELINE, 2 * CW, LH},
    {"NoPrefix", "&File", 200, DT_SINGLELINE | DT_NOPREFIX, 5 * CW, LH},
    {"Tabs", "a\tb", 200, DT_SINGLELINE | DT_EXPANDTABS, 8 * CW + CW, LH},
    {"TabsAfterLongText", "abcdefghi\tb", 200, DT_SINGLELINE | DT_EXPANDTABS, 16 * CW + CW, LH},
    {"EndEllipsis", "Hello, World", 8 * CW, DT_SINGLELINE | DT_END_ELLIPSIS, 8 * CW, LH},
    {"EllipsisNotNeeded", "Hello", 8 * CW, DT_SINGLELINE | DT_END_ELLIPSIS, 5 * CW, LH},
    {"ExternalLeading", "a\nb", 200, DT_EXTERNALLEADING, CW, 2 * LH},  // Courier New has none
};

class DrawTextCalcTest : public ::testing::TestWithParam<TCalcCase> {};

// The surface is only 4 x 4, so the results cannot depend on the size of the drawing area.
TEST_P(DrawTextCalcTest, CalcRect) {
  const TCalcCase& c = GetParam();
  TTestSurface s(4, 4);
  TTestFont f(s.DC, "Courier New", -11);
  // The rectangle starts with no height and away from the origin: the height has to come from the
  // text, and the top left corner must stay put.
  RECT r{10, 20, 10 + c.Width, 20};
  int h = DrawText(s.DC, c.Text, -1, &r, c.Format | DT_CALCRECT);
  // -1 marks rows whose return value equals the height; only the empty text sets its own, 12
  // against a height of 0.
  EXPECT_EQ(h, c.ExpResult >= 0 ? c.ExpResult : c.ExpHeight);
  EXPECT_EQ(r, TRect(10, 20, 10 + c.ExpWidth, 20 + c.ExpHeight));
  EXPECT_TRUE(NoInk(s));  // measuring draws nothing
}

// The Id becomes part of the test's name. gtest takes only letters, digits and underscores there
// and refuses duplicates, so a new row needs a fresh plain Id.
INSTANTIATE_TEST_SUITE_P(Text, DrawTextCalcTest, ::testing::ValuesIn(CalcCases),
                         [](const auto& I) { return std::string(I.param.Id); });

// Shown is what the caller's buffer must hold afterwards, because DT_MODIFYSTRING writes the
// shortened text back.
struct TEllipsisCase {
  const char* Id;
  const char* Text;
  int Chars;  // the rectangle's width in characters
  UINT Format;
  const char* Shown;
};

// Three cells go to the dots and the rest to text. End has 8 cells, so 5 letters stay. Path has
// 20: the last separator and file name take 9, the dots 3, which leaves 8 for "C:\Progr". With 12
// cells nothing is left in front of the dots, and without a separator the text is cut at its end
// like DT_END_ELLIPSIS.
const TEllipsisCase EllipsisCases[] = {
    {"End", "Hello, World", 8, DT_END_ELLIPSIS, "Hello..."},
    {"EndFits", "Hello", 8, DT_END_ELLIPSIS, "Hello"},
    {"EndOnlyDots", "Hello, World", 3, DT_END_ELLIPSIS, "..."},
    {"Word", "Hello, World", 9, DT_WORD_ELLIPSIS, "Hello,..."},
    {"Path", "C:\\Program Files\\Vendor\\file.txt", 20, DT_PATH_ELLIPSIS, "C:\\Progr...\\file.txt"},
    {"PathKeepsFileName", "C:\\Program Files\\Vendor\\file.txt", 12, DT_PATH_ELLIPSIS, "...\\file.txt"},
    {"PathWithSlashes", "/usr/share/fonts/truetype/x.ttf", 16, DT_PATH_ELLIPSIS, "/usr/sh.../x.ttf"},
    {"PathWithoutSeparator", "abcdefghijkl", 8, DT_PATH_ELLIPSIS, "abcde..."},
};

class DrawTextEllipsisTest : public ::testing::TestWithParam<TEllipsisCase> {};

TEST_P(DrawTextEllipsisTest, ShortensTheText) {
  const TEllipsisCase& c = GetParam();
  // Wider than the longest text here (32 cells, 224 pixels), so text that was not shortened has
  // room to show past the limit.
  TTestSurface s(300, 20);
  TTestFont f(s.DC, "Courier New", -11);
  std::string buf = c.Text;
  // DT_MODIFYSTRING may add up to four characters to the string, so the buffer gets room for these
  // and a terminator.
  buf.resize(buf.size() + 5, '\0');
  RECT r{0, 0, c.Chars * CW, LH};
  // The length comes from the original text, as buf.size() would count the padding zeros as
  // characters.
  DrawTextEx(s.DC, buf.data(), int(std::strlen(c.Text)), &r, c.Format | DT_SINGLELINE | DT_MODIFYSTRING, nullptr);
  EXPECT_STREQ(buf.c_str(), c.Shown);
  EXPECT_LE(s.Ink().Right, c.Chars * CW);
}

INSTANTIATE_TEST_SUITE_P(Text, DrawTextEllipsisTest, ::testing::ValuesIn(EllipsisCases),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(DrawText, PathEllipsisFitsTheRectangle) {
  TTestSurface s(2, 2);
  TTestFont f(s.DC, "Courier New", -11);
  // 12 cells is the least that holds the dots and "\file.txt"; 40 is more than the whole path of
  // 32, which then stays as it is and still passes both checks.
  for (int chars : {12, 15, 20, 25, 40}) {
    SCOPED_TRACE(chars);
    // Filled anew in each round, because the call overwrites it with the shortened path.
    char buf[64] = "C:\\Program Files\\Vendor\\file.txt";
    RECT r{0, 0, chars * CW, LH};
    DrawTextEx(s.DC, buf, int(std::strlen(buf)), &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT,
               nullptr);
    EXPECT_LE(r.Right, chars * CW);
    std::string shown = buf;
    EXPECT_EQ(shown.substr(shown.size() - 9), "\\file.txt");
  }
}

// The text wraps into four lines, of which the third would cover rows 24 to 35 and cross the
// bottom at 30. It is dropped, and the second line has to carry the dots although "bbbb" alone
// would fit.
TEST(DrawText, EditControlEndsTheLastWholeLineWithAnEllipsis) {
  TTestSurface s(60, 40);
  TTestFont f(s.DC, "Courier New", -11, FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SetBkMode(s.DC, TRANSPARENT);
  // Room for two and a half lines of four characters.
  RECT r{0, 0, 4 * CW, 2 * LH + 6};
  // The result counts whole lines shown: 24, neither the rectangle's 30 nor the 48 of the full
  // text.
  int h = DrawText(s.DC, "aaaa bbbb cccc dddd", -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
  EXPECT_EQ(h, 2 * LH);
  EXPECT_LE(s.Ink().Bottom, 2 * LH);  // the half line is not shown
  // The second line reads "b...": three dots after one letter.
  TTestSurface t(60, 40);
  TTestFont g(t.DC, "Courier New", -11, FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SetBkMode(t.DC, TRANSPARENT);
  TextOut(t.DC, 0, 0, "aaaa", 4);
  TextOut(t.DC, 0, LH, "b...", 4);
  // Comparing all pixels with a picture made by plain TextOut proves which letters were drawn,
  // which the ink's bounds alone could not.
  EXPECT_EQ(s.Picture(), t.Picture());
}

// Result is the distance from the rectangle's top to the bottom of the text, so it grows with the
// vertical offset.
struct TPlaceCase {
  const char* Id;
  UINT Format;
  int Left, Top;  // of the text cell, in a 100 x 40 rectangle at (10, 10), for "abc" (21 x 12)
  int Result;
};

// Center leaves 79 pixels over, and the halved 39 puts the text at x 49. VCenter starts 14 below
// the top and returns 14 + 12 = 26; Bottom returns the full 40. Without DT_SINGLELINE the vertical
// flag has no effect, so the last row stays at the top but is still centred across.
const TPlaceCase PlaceCases[] = {
    {"LeftTop", DT_SINGLELINE, 10, 10, LH},
    {"Center", DT_SINGLELINE | DT_CENTER, 10 + (100 - 21) / 2, 10, LH},
    {"Right", DT_SINGLELINE | DT_RIGHT, 110 - 21, 10, LH},
    {"VCenter", DT_SINGLELINE | DT_VCENTER, 10, 10 + (40 - LH) / 2, (40 - LH) / 2 + LH},
    {"Bottom", DT_SINGLELINE | DT_BOTTOM, 10, 50 - LH, 40},
    {"RightBottom", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 110 - 21, 50 - LH, 40},
    {"VCenterNeedsSingleLine", DT_VCENTER | DT_CENTER, 10 + (100 - 21) / 2, 10, LH},
};

class DrawTextPlaceTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(DrawTextPlaceTest, PlacesTheLine) {
  const TPlaceCase& c = GetParam();
  TTestSurface s(130, 60);
  TTestFont f(s.DC, "Courier New", -11);
  // Text and background share one colour, so each cell is a solid block and the ink's bounds are
  // those of the cell, not of the letter shapes.
  SetBkMode(s.DC, OPAQUE);
  SetBkColor(s.DC, RGB(0, 0, 255));
  SetTextColor(s.DC, RGB(0, 0, 255));
  RECT r{10, 10, 110, 50};
  EXPECT_EQ(DrawText(s.DC, "abc", 3, &r, c.Format), c.Result);
  EXPECT_EQ(s.Ink(), TRect(c.Left, c.Top, c.Left + 3 * CW, c.Top + LH));
  EXPECT_EQ(r, TRect(10, 10, 110, 50));  // the rectangle is left as it was
}

INSTANTIATE_TEST_SUITE_P(Text, DrawTextPlaceTest, ::testing::ValuesIn(PlaceCases),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(DrawText, WrappedLinesAreAlignedEachOnItsOwn) {
  TTestSurface s(100, 40);
  TTestFont f(s.DC, "Courier New", -11);
  SetBkMode(s.DC, OPAQUE);
  SetBkColor(s.DC, RGB(0, 0, 255));
  SetTextColor(s.DC, RGB(0, 0, 255));
  // The room is five cells. "aaaa" takes four and starts at x 7, "bb" takes two and starts at x
  // 21; the checks look at the first blue column of each line and the white one before it.
  RECT r{0, 0, 5 * CW, 40};
  EXPECT_EQ(DrawText(s.DC, "aaaa bb", -1, &r, DT_WORDBREAK | DT_RIGHT), 2 * LH);
  // The mask drops the top byte. At() gives red, green, blue from high to low, so blue is 0x0000FF
  // here, while RGB() puts it in the high byte.
  EXPECT_EQ(s.At(CW, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(s.At(CW - 1, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(s.At(3 * CW, LH + 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(s.At(3 * CW - 1, LH + 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(s.At(5 * CW, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
  for (bool noclip : {false, true}) {
    SCOPED_TRACE(noclip);
    TTestSurface s(120, 30);
    TTestFont f(s.DC, "Courier New", -11);
    SetBkMode(s.DC, TRANSPARENT);
    // Ten letters need 70 pixels and run from x 10 to 80, while the rectangle ends at 40: clipped
    // ink stops there, unclipped ink must pass 60.
    RECT r{10, 5, 40, 25};
    DrawText(s.DC, "WWWWWWWWWW", -1, &r, DT_SINGLELINE | (noclip ? UINT(DT_NOCLIP) : 0u));
    TRect ink = s.Ink();
    if (noclip) EXPECT_GT(ink.Right, 60);
    else EXPECT_LE(ink.Right, 40);
    EXPECT_GE(ink.Left, 10);
  }
}

TEST(DrawText, PrefixUnderlinesItsCharacter) {
  // Draws one variant on its own surface and returns the font instance, fetched while f still
  // exists, because the checks below need its metrics.
  auto draw = [](const char* Text, UINT Format, TTestSurface& S) {
    TTestFont f(S.DC, "Courier New", -11, FW_NORMAL, false, NONANTIALIASED_QUALITY);
    SetBkMode(S.DC, TRANSPARENT);
    RECT r{0, 0, 100, 20};
    DrawText(S.DC, Text, -1, &r, Format | DT_SINGLELINE);
    return VyxDCFont(VyxDC(S.DC));
  };
  TTestSurface a(60, 20), b(60, 20), c(60, 20), d(60, 20);
  auto inst = draw("F&ile", 0, a);
  draw("File", 0, b);
  draw("F&ile", DT_HIDEPREFIX, c);
  draw("F&ile", DT_PREFIXONLY, d);
  // The text starts at y 0, so the ascent is the baseline and the offset leads to the underline's
  // first row.
  int row = inst->Ascent + inst->UnderlineOffset;
  // The underline runs under 'i' (x 7..13) only.
  for (int x = 0; x < 4 * CW; ++x) {
    bool under = x >= CW && x < 2 * CW;
    // A pixel in this row is black either through the underline or because the plain "File" has
    // ink there too; any other difference is an error.
    EXPECT_EQ((a.At(x, row) & 0xFFFFFF) == 0, under || (b.At(x, row) & 0xFFFFFF) == 0) << x;
    EXPECT_EQ((d.At(x, row) & 0xFFFFFF) == 0, under) << x;
  }
  // DT_HIDEPREFIX drops the '&' and its underline, so the picture must equal that of the text
  // without a prefix.
  EXPECT_EQ(c.Picture(), b.Picture());
  // Only the underline with DT_PREFIXONLY.
  EXPECT_EQ(d.Ink(), TRect(CW, row, 2 * CW, row + inst->UnderlineThickness));
}

TEST(DrawText, MarginsAndTabLengthFromParams) {
  TTestSurface s(4, 4);
  TTestFont f(s.DC, "Courier New", -11);
  // Tab length 4, left margin 5, right margin 6; uiLengthDrawn starts at 0, so a 3 afterwards was
  // written by the call.
  DRAWTEXTPARAMS p{sizeof(DRAWTEXTPARAMS), 4, 5, 6, 0};
  char text[] = "a\tb";
  RECT r{0, 0, 200, 0};
  EXPECT_EQ(DrawTextEx(s.DC, text, 3, &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE, &p), LH);
  // Tabs count from the left margin: 'a' starts at 5, the stop lies at 5 + 28 = 33, 'b' ends at
  // 40, and the right margin makes it 46.
  EXPECT_EQ(r.Right, 5 + 4 * CW + CW + 6);
  EXPECT_EQ(p.uiLengthDrawn, 3u);
  // A wrong structure size refuses the whole call.
  p.cbSize = 3;
  EXPECT_EQ(DrawTextEx(s.DC, text, 3, &r, DT_CALCRECT, &p), 0);
}

TEST(DrawText, BadArgumentsDrawNothing) {
  TTestSurface s(4, 4);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawText(nullptr, "a", 1, &r, 0), 0);
  EXPECT_EQ(DrawText(s.DC, "a", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawText(s.DC, nullptr, 3, &r, 0), 0);
  TEXTMETRIC tm;
  // No test font is made here, so the expected height comes from whichever font the DC has, not
  // from LH.
  GetTextMetrics(s.DC, &tm);
  EXPECT_EQ(DrawText(s.DC, "", -1, &r, 0), tm.tmHeight);  // not bad: an empty text is one empty line
}

TEST(DrawText, VCenterCalcRectKeepsTheCentringOffset) {
  // (height - line + 1) / 2: half a pixel goes down, as in Windows; DT_CALCRECT reports it too.
  struct {
    // Traced for a 12 pixel line: 40 gives 29 / 2 = 14, 41 gives 30 / 2 = 15, 12 gives 1 / 2 = 0.
    // A height of 5 gives -6 / 2 = -3, so the line starts above the rectangle and the reported
    // bottom is 20 - 3 + 12 = 29.
    int Height, Offset;
  } cases[] = {{40, 14}, {41, 15}, {13, 1}, {12, 0}, {5, -3}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Height);
    TTestSurface s(4, 4);
    TTestFont f(s.DC, "Courier New", -11);
    RECT r{10, 20, 110, 20 + c.Height};
    EXPECT_EQ(DrawText(s.DC, "ab", 2, &r, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT), c.Offset + LH);
    EXPECT_EQ(r, TRect(10, 20, 10 + 2 * CW, 20 + c.Offset + LH));
    RECT b{10, 20, 110, 20 + c.Height};
    // Bottom alignment ends at the rectangle's bottom, so the result is its height even at 5,
    // where the line is taller.
    EXPECT_EQ(DrawText(s.DC, "ab", 2, &b, DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT), c.Height);
  }
}

TEST(DrawText, WideTextMeasuresLikeItsCodePageForm) {
  TTestSurface s(4, 4);
  // A proportional font, so a character mapped wrongly is likely to change the width; in Courier
  // New it would go unnoticed.
  TTestFont f(s.DC, "Arial", -13);
  RECT a{0, 0, 300, 0}, b{0, 0, 300, 0};
  // Bytes E9 and 80 are the accented e and the euro sign in Windows-1252, the same characters as
  // in the wide string below.
  DrawText(s.DC, "Caf\xE9 \x80", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(s.DC, u"Caf\u00E9 \u20AC", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(a, b);
  SIZE sa, sb;
  GetTextExtentPoint32(s.DC, "\x80", 1, &sa);
  GetTextExtentPoint32W(s.DC, u"\u20AC", 1, &sb);
  EXPECT_EQ(sa, sb);
}

}  // namespace
