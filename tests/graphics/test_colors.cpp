/*
 * Checks how colours resolve to plain RGB, how they turn into text and back, and the lookup by
 * type that streaming uses. Two tables feed parameterised tests; a row supplies a colour, its
 * expected result and an Id that becomes part of the test name. Separate tests cover letter case,
 * failing input and the RGB macros. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "Graphics.h"

namespace {

struct TRGBCase {
  // Must be unique within the table and made of letters, digits or underscores, because gtest
  // builds the test name from it.
  const char* Id;
  TColor Color;
  // Red sits in the low byte: 0xE1FFFF is red FF, green FF and blue E1.
  LongInt RGB;
};

class ColorToRGBTest : public ::testing::TestWithParam<TRGBCase> {};

TEST_P(ColorToRGBTest, ResolvesThroughTheClassicScheme) {
  EXPECT_EQ(ColorToRGB(GetParam().Color), GetParam().RGB);
}

// OldFlagInfoBk holds 0x80000018 while clInfoBk is 0xFF000018, and both must resolve to the same
// RGB. A value without a system flag, such as 0x123456, passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorToRGBTest,
    ::testing::Values(TRGBCase{"BtnFace", clBtnFace, 0xC0C0C0}, TRGBCase{"Window", clWindow, 0xFFFFFF},
                      TRGBCase{"Highlight", clHighlight, 0x800000}, TRGBCase{"BtnShadow", clBtnShadow, 0x808080},
                      TRGBCase{"BtnHighlight", clBtnHighlight, 0xFFFFFF}, TRGBCase{"InfoBk", clInfoBk, 0xE1FFFF},
                      TRGBCase{"WindowText", clWindowText, 0}, TRGBCase{"OldFlagBtnShadow", TColor(0x80000010), 0x808080},
                      TRGBCase{"OldFlagInfoBk", TColor(0x80000018), 0xE1FFFF}, TRGBCase{"Red", clRed, 0x0000FF},
                      TRGBCase{"Navy", clNavy, 0x800000}, TRGBCase{"Plain", 0x123456, 0x123456}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(Colors, InfoBkIsStoredAsTheNewSystemFlag) { EXPECT_EQ(Cardinal(clInfoBk), 0xFF000018u); }

struct TNameCase {
  const char* Id;
  TColor Color;
  const char* Text;
};

class ColorNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ColorNameTest, RoundTrips) {
  EXPECT_EQ(ColorToString(GetParam().Color), GetParam().Text);
  EXPECT_EQ(StringToColor(GetParam().Text), GetParam().Color);
}

// clDkGray prints as clGray and still reads back equal, so the two names share one value and
// clGray wins. A colour without a name becomes a dollar sign and eight hex digits.
INSTANTIATE_TEST_SUITE_P(Colors, ColorNameTest,
                         ::testing::Values(TNameCase{"Red", clRed, "clRed"}, TNameCase{"BtnFace", clBtnFace, "clBtnFace"},
                                           TNameCase{"InfoBk", clInfoBk, "clInfoBk"},
                                           TNameCase{"MoneyGreen", clMoneyGreen, "clMoneyGreen"},
                                           TNameCase{"None", clNone, "clNone"},
                                           TNameCase{"Default", clDefault, "clDefault"},
                                           TNameCase{"Unnamed", 0x123456, "$00123456"},
                                           TNameCase{"GrayBeforeDkGray", clDkGray, "clGray"}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Colors, IdentsIgnoreCaseAndKnowOldSystemFlags) {
  LongInt c = 0;
  ASSERT_TRUE(IdentToColor("CLBTNFACE", c));
  EXPECT_EQ(c, clBtnFace);
  String s;
  ASSERT_TRUE(ColorToIdent(TColor(0x80000010), s));
  EXPECT_EQ(s, "clBtnShadow");
  EXPECT_FALSE(IdentToColor("clNoSuchColour", c));
  EXPECT_FALSE(ColorToIdent(0x010203, s));
}

TEST(Colors, StringToColorTakesNumbersAndRejectsJunk) {
  EXPECT_EQ(StringToColor("$FF"), 0xFF);
  EXPECT_EQ(StringToColor("255"), 255);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
}

// The bytes stack from the low end: 1 + (2 << 8) + (3 << 16) gives 0x030201.
TEST(Colors, RGBMacros) {
  COLORREF c = RGB(1, 2, 3);
  EXPECT_EQ(c, 0x030201u);
  EXPECT_EQ(GetRValue(c), 1);
  EXPECT_EQ(GetGValue(c), 2);
  EXPECT_EQ(GetBValue(c), 3);
}

TEST(Colors, GetColorValuesListsEveryName) {
  std::vector<String> names;
  GetColorValues([&](const String& S) { names.push_back(S); });
  EXPECT_EQ(names.front(), "clBlack");
  EXPECT_NE(std::find(names.begin(), names.end(), "clInfoBk"), names.end());
}

TEST(Colors, RegisteredForStreaming) {
  TIdentToInt f = FindIdentToInt(TypeInfo_TColor());
  ASSERT_NE(f, nullptr);
  Integer v = 0;
  EXPECT_TRUE(f("clWindow", v));
  EXPECT_EQ(v, clWindow);
}

}  // namespace
