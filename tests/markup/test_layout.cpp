// Paragraph layout with the fixed test font: every character 8 pixels wide, lines 15 high.
#include <gtest/gtest.h>

#include "MarkupTestUtil.h"
#include "VyxText.h"

using namespace markuptest;

namespace {

// One row of the table: words and settings first, then the expected result. W is the right edge of
// the widest line plus 1, and H adds 15 for each line kept. In WrapLeft the lines are 32 + 24 = 56
// and 40 + 8 = 48 wide, so W is 57 and H is 30.
struct TWrapCase {
  const char* Id;
  std::vector<std::string> Words;  // "|" is a line break
  const char* Align;
  Integer RW;
  bool AutoSize, WordWrap;
  Integer W, H;                    // measured
  // A line break is a child too and needs an entry: TwoBreaksGiveALineOfW lists four positions for
  // two runs and two breaks.
  std::vector<TPoint> Positions;   // of each child after painting; empty: not checked
};

// Runs "aaa " 32, "bb " 24, "cccc " 40, "d" 8 pixels wide.
const std::vector<std::string> Four = {"aaa ", "bb ", "cccc ", "d"};

class ParagraphLayout : public ::testing::TestWithParam<TWrapCase> {};

// Measures first, then paints with the same area and flags, and reads the positions that painting
// leaves in the children. A row without positions stops after the measured size and is not
// painted.
TEST_P(ParagraphLayout, MeasuresAndPlacesChildren) {
  const auto& C = GetParam();
  TSurface S(300, 200);
  TVyxParsedTextList Root(nullptr);
  TVyxParagraph* P = AddParagraph(&Root, C.Words, C.Align);
  // Placed away from the corner: positions stay relative to the area.
  const TRect Area(10, 5, 10 + C.RW, 200);
  // The result is a size and not a place: it starts at 0,0 although Area starts at 10,5.
  EXPECT_EQ(P->GetClientRect(S.Canvas(), Area, &S.Font, C.AutoSize, C.WordWrap), TRect(0, 0, C.W, C.H));
  if (C.Positions.empty()) return;
  P->Render(S.Canvas(), Area, TPoint(0, 0), &S.Font, clWhite, C.AutoSize, C.WordWrap, false);
  // A fatal check, so the loop below cannot index past the end of Positions.
  ASSERT_EQ(Integer(C.Positions.size()), P->GetCount());
  for (Integer I = 0; I < P->GetCount(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(P->GetSubItem(I)->GetPosInParent(), C.Positions[size_t(I)]) << Dump(P);
  }
}

// Alignment shifts a line by its free width. At 80 the lines of 56 and 48 leave 24 and 32, so
// RIGHT starts them at 24 and 32, and center at 12 and 16. The measured width includes the shift:
// RIGHT reaches 80 and gives 81, center reaches 12 + 56 = 68 and gives 69. In BlankLinesDropped
// four blanks make 32, the fifth would reach 40 and breaks, and the two lines of blanks add no
// height, which leaves 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphLayout,
    ::testing::Values(
        TWrapCase{"WrapLeft", Four, "", 80, false, true, 57, 30, {{0, 0}, {32, 0}, {0, 15}, {40, 15}}},
        TWrapCase{"WrapRight", Four, "RIGHT", 80, false, true, 81, 30, {{24, 0}, {56, 0}, {32, 15}, {72, 15}}},
        // Free widths 24 and 32; an odd one leaves its extra pixel on the right.
        TWrapCase{"WrapCenter", Four, "center", 80, false, true, 69, 30, {{12, 0}, {44, 0}, {16, 15}, {56, 15}}},
        TWrapCase{"CenterOddFreeWidth", {"aaa "}, "CENTER", 41, false, true, 37, 15, {{4, 0}}},
        TWrapCase{"JustifyLaysOutLeft", Four, "JUSTIFY", 80, false, true, 57, 30, {{0, 0}, {32, 0}, {0, 15}, {40, 15}}},
        TWrapCase{"UnknownAlignIsLeft", Four, "MIDDLE", 80, false, true, 57, 30, {}},
        // A line never fills the width exactly: 32 + 24 >= 56 breaks.
        TWrapCase{"ExactFitWraps", Four, "", 56, false, true, 49, 45, {{0, 0}, {0, 15}, {0, 30}, {40, 30}}},
        TWrapCase{"WideRunsTakeLinesOfTheirOwn", Four, "", 30, false, true, 41, 60, {{0, 0}, {0, 15}, {0, 30}, {0, 45}}},
        TWrapCase{"WrapOffIsOneLine", Four, "", 30, false, false, 105, 15, {{0, 0}, {32, 0}, {56, 0}, {96, 0}}},
        TWrapCase{"AutoSizeIsOneLine", Four, "", 30, true, true, 105, 15, {{0, 0}, {32, 0}, {56, 0}, {96, 0}}},
        // Without word wrap the width is cut to the area at line breaks only.
        TWrapCase{"WrapOffCutAtBreak", {"aaa ", "bb ", "|", "cccc ", "d"}, "", 40, false, false, 49, 30,
                  {{0, 0}, {32, 0}, {0, 0}, {0, 15}, {40, 15}}},
        TWrapCase{"AutoSizeNotCutAtBreak", {"aaa ", "bb ", "|", "cccc ", "d"}, "", 40, true, true, 57, 30, {}},
        TWrapCase{"TwoBreaksGiveALineOfW", {"a ", "|", "|", "b"}, "", 100, false, true, 17, 45,
                  {{0, 0}, {0, 0}, {0, 0}, {0, 30}}},
        TWrapCase{"BlanksOnlyWithoutBreak", {" ", " "}, "", 100, false, true, 1, 0, {}},
        TWrapCase{"BlanksOnlyWithBreaks", {" ", "|", " ", "|"}, "", 100, false, true, 9, 30, {}},
        // Lines of blanks that end by overflow are dropped: "aaa " then "cccc " alone.
        TWrapCase{"BlankLinesDropped", {"aaa ", " ", " ", " ", " ", " ", " ", "cccc "}, "", 40, false, true, 41, 30, {}},
        TWrapCase{"Empty", {}, "", 100, false, true, 1, 0, {}}),
    [](const auto& I) { return std::string(I.param.Id); });

// The small run is 4 wide and 8 high, so the line measures 16 + 4 + 1 = 21 by 15. The taller run
// sets the height, and the small one is moved down by the difference, 15 - 8 = 7, to end on the
// same bottom edge.
TEST(ParagraphLayoutRuns, LineSharesItsBottomEdge) {
  TSurface S;
  TVyxParsedTextList Root(nullptr);
  TVyxParagraph* P = AddParagraph(&Root, {"A ", "b"});
  static_cast<TVyxText*>(P->GetSubItem(1))->SetFontSize("5");  // 4 x 8 a character
  const TRect Area(0, 0, 100, 100);
  EXPECT_EQ(P->GetClientRect(S.Canvas(), Area, &S.Font, false, true), TRect(0, 0, 2 * CW + 4 + 1, CH));
  P->Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(P->GetSubItem(1)->GetPosInParent(), TPoint(2 * CW, CH - HalfCH));
}

// Two probes side by side would need 60 of the 40 pixels, so they stack at 0, 15 and 30. The
// second starts inside the area, which is 20 high, and is painted although its lower part does not
// fit. The third starts below the area and is skipped.
TEST(ParagraphLayoutRuns, PaintingStopsBelowTheArea) {
  TSurface S;
  TVyxParsedTextList Root(nullptr);
  auto* P = static_cast<TVyxParagraph*>(Root.AddSubitem(new TVyxParagraph(&Root)));
  for (int I = 0; I < 3; ++I) P->AddSubitem(new TProbe(P, 30, 15));
  P->Render(S.Canvas(), TRect(0, 0, 40, 20), TPoint(), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(static_cast<TProbe*>(P->GetSubItem(0))->Painted.size(), 1u);
  EXPECT_EQ(static_cast<TProbe*>(P->GetSubItem(1))->Painted.size(), 1u);
  EXPECT_EQ(static_cast<TProbe*>(P->GetSubItem(2))->Painted.size(), 0u);
}

// When measured, the nested paragraph counts with its own width, 8 + 1 = 9, so the outer size does
// not grow to the area. When painted, it takes the full width, which forces a break before and
// after it. The measured height of 15 is therefore less than the three lines painted.
TEST(ParagraphLayoutRuns, NestedParagraphIsWideOnlyWhenPainting) {
  TSurface S;
  TVyxParsedTextList Root(nullptr);
  TVyxParagraph* P = AddParagraph(&Root, {"a "});
  AddParagraph(P, {"b"});
  P->AddSubitem(new TVyxText("c", P));
  const TRect Area(0, 0, 100, 100);
  // Measured as one line "a " + (b + 1) + "c"; painted on three lines.
  EXPECT_EQ(P->GetClientRect(S.Canvas(), Area, &S.Font, false, true), TRect(0, 0, 16 + 9 + 8 + 1, 15));
  P->Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(P->GetSubItem(1)->GetPosInParent(), TPoint(0, 15));
  EXPECT_EQ(P->GetSubItem(2)->GetPosInParent(), TPoint(0, 30));
}

// The runs are 32, 40 and 24 wide, so "here " covers 32 to 72. Both edges count as inside, and
// where two runs touch the earlier child wins: x = 32 gives "see ", and x = 72 gives "here " and
// not "now".
TEST(ParagraphLayoutRuns, HitTestFindsTheLinkRunWherePainted) {
  TSurface S;
  TVyxParsedTextList Root(nullptr);
  TVyxParagraph* First = AddParagraph(&Root, {"see ", "here ", "now"});
  auto* P = AddParagraph(&Root, {"x"});
  auto* Link = static_cast<TVyxText*>(First->GetSubItem(1));
  Link->SetLink(true);
  Link->SetHREF("page2");
  const TRect Area(0, 0, 200, 100);
  Root.Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false);
  // Asks with the same area, font and flags as the paint call above, because another width or wrap
  // setting would describe another layout.
  auto Hit = [&](Integer X, Integer Y) { return Root.CheckMousePos(TPoint(X, Y), S.Canvas(), Area, &S.Font, false, true); };
  EXPECT_EQ(Hit(40, 7), Link);                         // inside "here "
  EXPECT_EQ(Hit(32, 0), First->GetSubItem(0));         // the shared edge belongs to the first run
  EXPECT_EQ(Hit(72, 15), Link);                        // its far corner
  EXPECT_EQ(Hit(4, 17 + 7), P->GetSubItem(0));         // second paragraph, below the 2-pixel gap
  EXPECT_EQ(Hit(150, 7), nullptr);                     // right of the text
}

// ---- Document values that must not raise while measuring or painting ----

TEST(ParagraphValues, UnresolvedAlignmentRaisesOnlyWhenAsked) {
  TSurface S;
  TVyxParsedTextList Root(nullptr);
  TVyxParagraph* P = AddParagraph(&Root, {"aaa "}, "~~where");
  // Written out by hand because the message is checked as well. FAIL reports a call that returns
  // normally, which would otherwise pass unnoticed.
  try {
    P->GetAlign();
    FAIL() << "no exception";
  } catch (const Exception& E) {
    // The variable comes back in upper case, although the document has "~~where".
    EXPECT_EQ(E.Message(), "Unresolved variable~~WHERE");
  }
  const TRect Area(0, 0, 100, 100);
  // Layout falls back to left instead of letting the exception out: the width is 32 + 1 = 33 and
  // the run stays at 0,0.
  EXPECT_EQ(P->GetClientRect(S.Canvas(), Area, &S.Font, false, true), TRect(0, 0, 33, 15));
  EXPECT_NO_THROW(P->Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false));
  EXPECT_EQ(P->GetSubItem(0)->GetPosInParent(), TPoint(0, 0));
}

// FontSize is text, so unusable values can reach the run. CharWidth is the width per character
// that must result, with CW meaning the host font.
struct TSizeCase {
  const char* Id;
  const char* FontSize;
  Integer CharWidth;
};

class RunFontSize : public ::testing::TestWithParam<TSizeCase> {};

// The width of two characters shows which font was chosen: 16 for the host font, 20 for size 12. A
// run on its own lacks the extra pixel that a paragraph adds.
TEST_P(RunFontSize, BadSizesFallBackToTheHostFont) {
  TSurface S;
  TVyxText T("ab", nullptr);
  T.SetFontSize(GetParam().FontSize);
  const TRect Area(0, 0, 100, 100);
  EXPECT_EQ(T.GetClientRect(S.Canvas(), Area, &S.Font, false, true).Width(), 2 * GetParam().CharWidth);
  EXPECT_NO_THROW(T.Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false));
}

// Twelve shows that a usable size takes effect. The other rows reach CW for different reasons: no
// size, no number, an unresolved variable and a number too large to use.
INSTANTIATE_TEST_SUITE_P(Cases, RunFontSize,
                         ::testing::Values(TSizeCase{"Empty", "", CW}, TSizeCase{"Twelve", "12", 10},
                                           TSizeCase{"NotANumber", "big", CW},
                                           TSizeCase{"UnresolvedVariable", "~~SIZE", CW},
                                           TSizeCase{"Huge", "99999", CW}),
                         [](const auto& I) { return std::string(I.param.Id); });

// ---- Runs and rules as painted ----

// Bounding box of the pixels that are not white; empty when there are none.
TRect Ink(TSurface& S) {
  // The box starts inside out, so the first pixel found sets all four sides. Right and Bottom lie
  // one past the last pixel: a single pixel at 8,7 gives 8, 7, 9, 8.
  TRect R(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (Integer Y = 0; Y < S.Bitmap.GetHeight(); ++Y)
    for (Integer X = 0; X < S.Bitmap.GetWidth(); ++X)
      if (S.Pixel(X, Y) != clWhite) {
        R.Left = std::min(R.Left, X);
        R.Top = std::min(R.Top, Y);
        R.Right = std::max(R.Right, X + 1);
        R.Bottom = std::max(R.Bottom, Y + 1);
      }
  // With no pixel found, Left still holds the largest value and Right the smallest, which is
  // turned into the empty rectangle.
  return R.Left > R.Right ? TRect() : R;
}

// Loops over the size of A, so B must be at least as large. The callers here use 60 x 30 for both.
bool SamePixels(TSurface& A, TSurface& B) {
  for (Integer Y = 0; Y < A.Bitmap.GetHeight(); ++Y)
    for (Integer X = 0; X < A.Bitmap.GetWidth(); ++X)
      if (A.Pixel(X, Y) != B.Pixel(X, Y)) return false;
  return true;
}

struct TDraw {
  TColor Color;
  Integer DX, DY;
};

// L and S are the light and shadow depths in pixels, from which the offsets in Draws follow.
struct TStyleCase {
  const char* Id;
  TVyxTextStyle Style;
  Byte L, S;
  std::vector<TDraw> Draws;  // in order, as the engraving styles are specified
};

class RunStyles : public ::testing::TestWithParam<TStyleCase> {};

// Builds the expected picture by hand, one TextRect for each entry of Draws, and compares it with
// the run's pixels. The order matters because later copies cover earlier ones.
TEST_P(RunStyles, DrawCopiesInOrderAtTheirOffsets) {
  const auto& C = GetParam();
  const TRect Area(0, 0, 60, 30);
  const Integer X = 10, Y = 6;
  TSurface Got(60, 30), Want(60, 30);
  TVyxText T("Hg", nullptr);
  T.SetTextStyle(C.Style);
  // Four different colours tell the copies apart: red for light, blue for shadow, lime for the
  // colour given to Render and black for the run's own.
  T.SetLightColor(clRed);
  T.SetShadowColor(clBlue);
  T.SetLightDepth(C.L);
  T.SetShadowDepth(C.S);
  T.Render(Got.Canvas(), Area, TPoint(X, Y), &Got.Font, clLime, false, true, false);
  TCanvas* W = Want.Canvas();
  // A clear brush keeps a copy from filling its background, which would wipe out the copies
  // beneath it.
  W->GetBrush()->SetStyle(bsClear);
  for (const auto& D : C.Draws) {
    W->GetFont()->SetColor(D.Color);
    W->TextRect(Area, X + D.DX, Y + D.DY, "Hg");
  }
  EXPECT_TRUE(SamePixels(Got, Want));
  EXPECT_EQ(Got.Canvas()->GetFont()->GetColor(), clBlack);  // the run's colour is back afterwards
}

// Sunken moves the light copy by L and Raised by -L. The PColor styles spread three copies over L
// + S. With L = 2 and S = 3, sunken has the shadow at 0, the light at 5 and the text at S = 3,
// while raised has the light at 0, the shadow at 5 and the text at L = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunStyles,
    ::testing::Values(TStyleCase{"Normal", tsNormal, 1, 1, {{clBlack, 0, 0}}},
                      TStyleCase{"Sunken", tsSunken, 2, 1, {{clRed, 2, 2}, {clBlack, 0, 0}}},
                      TStyleCase{"Raised", tsRaised, 2, 1, {{clRed, -2, -2}, {clBlack, 0, 0}}},
                      TStyleCase{"PColorSunkenDefaultDepths", tsPColorSunken, 1, 1,
                                 {{clBlue, 0, 0}, {clRed, 2, 2}, {clLime, 1, 1}}},
                      TStyleCase{"PColorSunken", tsPColorSunken, 2, 3, {{clBlue, 0, 0}, {clRed, 5, 5}, {clLime, 3, 3}}},
                      TStyleCase{"PColorRaised", tsPColorRaised, 2, 3, {{clBlue, 5, 5}, {clRed, 0, 0}, {clLime, 2, 2}}}),
    [](const auto& I) { return std::string(I.param.Id); });

// The measured box stays at full size although the glyphs are drawn with the half-size font. A
// superscript starts at the top of the box, and a subscript CH - HalfCH lower, so that it ends at
// the bottom.
TEST(RunPainting, SubAndSuperscriptDrawHalfSizeInTheFullBox) {
  const TRect Area(0, 0, 60, 30);
  for (auto [Style, DY] : {std::pair{ssSubscript, CH - HalfCH}, std::pair{ssSuperscript, 0}}) {
    SCOPED_TRACE(Style);
    TSurface Got(60, 30), Want(60, 30);
    TVyxText T("Hg", nullptr);
    T.SetSubscriptStyle(Style);
    EXPECT_EQ(T.GetClientRect(Got.Canvas(), Area, &Got.Font, false, true), TRect(0, 0, 2 * CW, CH));
    T.Render(Got.Canvas(), Area, TPoint(4, 3), &Got.Font, clWhite, false, true, false);
    SetTestFont(Want.Canvas()->GetFont(), 5);
    Want.Canvas()->GetBrush()->SetStyle(bsClear);
    Want.Canvas()->TextRect(Area, 4, 3 + DY, "Hg");
    EXPECT_TRUE(SamePixels(Got, Want));
  }
}

// clDefault means the run has no colour of its own, and navy applies just then. The underline is
// drawn in both cases.
TEST(RunPainting, LinkIsNavyAndUnderlinedUnlessColoured) {
  const TRect Area(0, 0, 60, 30);
  for (TColor Own : {clDefault, clRed}) {
    SCOPED_TRACE(Own);
    TSurface Got(60, 30), Want(60, 30);
    TVyxText T("ab", nullptr);
    T.SetLink(true);
    T.SetFontColor(Own);
    T.Render(Got.Canvas(), Area, TPoint(2, 2), &Got.Font, clWhite, false, true, false);
    TFont* F = Want.Canvas()->GetFont();
    F->SetColor(Own == clDefault ? clNavy : Own);
    F->SetStyle(TFontStyles{fsUnderline});
    Want.Canvas()->GetBrush()->SetStyle(bsClear);
    Want.Canvas()->TextRect(Area, 2, 2, "ab");
    EXPECT_TRUE(SamePixels(Got, Want));
  }
}

// Measuring leaves the run's font on the canvas, where it can be read back. Italic alone shows
// that the host's bold is replaced and not merged.
TEST(RunPainting, RunStyleReplacesTheHostStyle) {
  TSurface S;
  S.Font.SetStyle(TFontStyles{fsBold});
  TVyxText T("ab", nullptr);
  T.SetFontStyle(TFontStyles{fsItalic});
  T.GetClientRect(S.Canvas(), TRect(0, 0, 100, 100), &S.Font, false, true);
  EXPECT_EQ(S.Canvas()->GetFont()->GetStyle(), TFontStyles{fsItalic});
}

TEST(RunPainting, WhitePaintsWhiteAndTextIsClippedToTheArea) {
  TSurface S(60, 30);
  // Black first, since white text would not show on a white surface.
  S.Canvas()->GetBrush()->SetColor(clBlack);
  S.Canvas()->FillRect(TRect(0, 0, 60, 30));
  // Six characters from x = 2 reach x = 50, so the area's edge at 20 has something to cut.
  TVyxText T("WWWWWW", nullptr);
  T.SetFontColor(clRed);
  const TRect Area(0, 0, 20, 30);
  T.Render(S.Canvas(), Area, TPoint(2, 2), &S.Font, clWhite, false, true, true);
  Integer Whites = 0;
  for (Integer Y = 0; Y < 30; ++Y)
    for (Integer X = 0; X < 60; ++X) {
      const TColor P = S.Pixel(X, Y);
      // A red or blended pixel fails here, so the white flag must win over the run's colour.
      EXPECT_TRUE(P == clBlack || P == clWhite);
      if (P == clWhite) {
        ++Whites;
        EXPECT_LT(X, 20);
      }
    }
  // Catches a run that paints nothing, which would pass the checks in the loop.
  EXPECT_GT(Whites, 20);
}

// Both positions lie exactly on an edge of the area, first the right and then the bottom. These
// edges are exclusive, so nothing may show.
TEST(RunPainting, NothingIsPaintedOutsideTheArea) {
  TSurface S(60, 30);
  TVyxText T("ab", nullptr);
  T.Render(S.Canvas(), TRect(0, 0, 20, 10), TPoint(20, 0), &S.Font, clWhite, false, true, false);
  T.Render(S.Canvas(), TRect(0, 0, 20, 10), TPoint(0, 10), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(Ink(S), TRect());
}

// The measured width is that of the area, 50 - 5 = 45. Painted at offset 3,1, the rule starts at 5
// + 3 = 8 but still ends at the area's edge, 50. It lies at 2 + 1 + 4 = 7 and is one pixel high.
TEST(RulePainting, SpansTheAreaFourPixelsDown) {
  TSurface S(60, 30);
  TVyxLine Rule(nullptr);
  const TRect Area(5, 2, 50, 30);
  EXPECT_EQ(Rule.GetClientRect(S.Canvas(), Area, &S.Font, false, true), TRect(0, 0, 45, 8));
  Rule.Render(S.Canvas(), Area, TPoint(3, 1), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(Ink(S), TRect(8, 7, 50, 8));
}

// A break has no size of its own. The height of an empty line comes from the paragraph, as
// TwoBreaksGiveALineOfW shows.
TEST(LineBreak, MeasuresZeroAndPaintsNothing) {
  TSurface S(60, 30);
  TVyxLineBreak B(nullptr);
  EXPECT_EQ(B.GetClientRect(S.Canvas(), TRect(0, 0, 50, 30), &S.Font, false, true), TRect());
  B.Render(S.Canvas(), TRect(0, 0, 50, 30), TPoint(), &S.Font, clWhite, false, true, false);
  EXPECT_EQ(Ink(S), TRect());
}

}  // namespace
