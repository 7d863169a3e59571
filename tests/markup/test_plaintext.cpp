// The plain-text lexer, reader and writer.
#include <gtest/gtest.h>

#include "MarkupTestUtil.h"
#include "VyxGrowthTest.h"
#include "VyxPlainTextLex.h"
#include "VyxPlainTextParser.h"
#include "VyxPlainTextWriter.h"

using namespace markuptest;

namespace {

// Tokens as "[text]" and "NL", joined.
std::string Tokens(const std::string& Input) {
  TStringStream S(Input);
  TVyxPlainTextLex L;
  std::string Out;
  // The limit ends the loop if the lexer does not report the end. The dots added after it then
  // make the comparison fail.
  for (int Guard = 0; Guard < 1000; ++Guard) {
    std::unique_ptr<TVyxToken> T(L.GetToken(&S));
    if (T->GetTokenType() == TVyxTokenType::ttEOF) return Out;
    // Tags are added bare and text in brackets, which keeps blanks and empty tokens visible in the
    // result.
    if (auto* Tag = dynamic_cast<TVyxTagToken*>(T.get())) Out += Tag->GetTokenText();
    else Out += "[" + static_cast<TVyxTextToken*>(T.get())->GetTokenText() + "]";
  }
  return Out + "...";
}

struct TTokenCase {
  const char* Id;
  std::string Input;
  const char* Expected;
};

class PlainTextLex : public ::testing::TestWithParam<TTokenCase> {};

// A blank ends a word and stays with it. In "a  b" the first blank goes with the a, and the second
// becomes a token of its own.
TEST_P(PlainTextLex, OneTokenPerWordWithItsBlank) { EXPECT_EQ(Tokens(GetParam().Input), GetParam().Expected); }

// A tab turns into eight blanks inside the word and does not end it. NEWLINE comes from the
// carriage return, and the line feed is dropped, so CR LF counts once and a lone line feed joins
// the text around it. Input of just a line feed still gives one text token, an empty one.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextLex,
                         ::testing::Values(TTokenCase{"Empty", "", ""}, TTokenCase{"TwoWords", "a b", "[a ][b]"},
                                           TTokenCase{"TwoBlanks", "a  b", "[a ][ ][b]"},
                                           TTokenCase{"TabIsEightBlanks", "a\tb", "[a        b]"},
                                           TTokenCase{"LoneLineFeedJoins", "a\nb", "[ab]"},
                                           TTokenCase{"CrLf", "a\r\nb", "[a]NEWLINE[b]"},
                                           TTokenCase{"CrAfterBlank", "a \rb", "[a ]NEWLINE[b]"},
                                           TTokenCase{"TwoCarriageReturns", "\r\r", "NEWLINENEWLINE"},
                                           TTokenCase{"TrailingBlank", "a ", "[a ]"},
                                           TTokenCase{"OnlyLineFeed", "\n", "[]"},
                                           TTokenCase{"CodePageBytes", "\xE9t\xE9", "[\xE9t\xE9]"}),
                         [](const auto& I) { return std::string(I.param.Id); });

// Paragraphs as "(run|run)".
std::string Shape(TVyxParsedTextList* Root) {
  // A node of the wrong class or with the wrong parent ends the text with "?", which none of the
  // expected shapes contains. The parent links are thus checked along with the text.
  std::string Out;
  for (Integer I = 0; I < Root->GetCount(); ++I) {
    auto* P = dynamic_cast<TVyxParagraph*>(Root->GetSubItem(I));
    if (!P) return Out + "?";
    Out += "(";
    for (Integer J = 0; J < P->GetCount(); ++J) {
      auto* T = dynamic_cast<TVyxText*>(P->GetSubItem(J));
      if (!T || T->GetParent() != P) return Out + "?";
      Out += (J ? "|" : "") + T->GetText();
    }
    Out += ")";
  }
  return Out;
}

std::unique_ptr<TVyxParsedTextList> Read(const std::string& Input) {
  // The stream and the parser are gone once the tree is returned, so the tree must not depend on
  // either.
  TStringStream S(Input);
  std::unique_ptr<TVyxParser> P(CreateParser(DefaultParserClass()));
  std::unique_ptr<TVyxParsedTextList> Root(P->Parse(&S, {}, {}, {}, {}));
  return Root;
}

struct TShapeCase {
  const char* Id;
  std::string Input;
  const char* Expected;
};

class PlainTextRead : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(PlainTextRead, OneParagraphPerCarriageReturn) {
  auto Root = Read(GetParam().Input);
  EXPECT_EQ(Root->GetParent(), nullptr);
  EXPECT_EQ(Shape(Root.get()), GetParam().Expected);
}

// A carriage return closes one paragraph and opens the next, so n of them give n + 1 paragraphs.
// Two in a row leave an empty one between, one at the end leaves an empty one behind it, and empty
// input still gives one.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextRead,
                         ::testing::Values(TShapeCase{"Empty", "", "()"}, TShapeCase{"OneLine", "a b", "(a |b)"},
                                           TShapeCase{"TrailingLineEnd", "a b\r\n", "(a |b)()"},
                                           TShapeCase{"EmptyParagraphBetween", "a\r\r b", "(a)()( |b)"},
                                           TShapeCase{"VariablesStayText", "~~x", "(~~x)"}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(PlainTextRead, RunsHaveTheDefaultSettingsAndParagraphsNoAlignment) {
  auto Root = Read("one\r\ntwo");
  // Takes the second paragraph, which was opened by a line end and not by the start of the text.
  auto* P = static_cast<TVyxParagraph*>(Root->GetSubItem(1));
  EXPECT_EQ(P->GetAlignTxt(), "");
  // An empty alignment text reads as left and does not raise.
  EXPECT_EQ(P->GetAlign(), paLeft);
  auto* T = static_cast<TVyxText*>(P->GetSubItem(0));
  EXPECT_EQ(T->GetFontColor(), clDefault);
  EXPECT_EQ(T->GetFontSize(), "");
  EXPECT_FALSE(T->GetLink());
}

TEST(PlainTextRead, ReadsFromTheStreamsPosition) {
  TStringStream S("skip me");
  // A parser that rewound the stream would read "skip " as well.
  S.SetPosition(5);
  std::unique_ptr<TVyxParser> P(CreateParser(TVyxPlainTextParser::StaticClass()));
  std::unique_ptr<TVyxParsedTextList> Root(P->Parse(&S, {}, {}, {}, {}));
  EXPECT_EQ(Shape(Root.get()), "(me)");
  // The same parser reads again into a new tree.
  TStringStream S2("x");
  // The first tree is still owned by Root here, so the parser must not hand out the same one
  // again.
  std::unique_ptr<TVyxParsedTextList> Second(P->Parse(&S2, {}, {}, {}, {}));
  EXPECT_EQ(Shape(Second.get()), "(x)");
}

struct TWriteCase {
  const char* Id;
  std::string Input;
  TVyxWriterMode Mode;
  std::string Expected;
};

class PlainTextWrite : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(PlainTextWrite, WritesEachRunAfterABlank) {
  auto Root = Read(GetParam().Input);
  TStringStream Out;
  std::unique_ptr<TVyxWriter> W(CreateWriter(DefaultWriterClass(), &Out));
  // Set before Store, because the mode chooses the line ends that are written.
  W->SetMode(GetParam().Mode);
  Root->Store(W.get());
  EXPECT_EQ(Out.GetDataString(), GetParam().Expected);
}

// A paragraph is written as a line end, its runs with a blank before each, and another line end.
// "one two" holds the runs "one " and "two", so two blanks stand between the words, and the output
// read back is not the original text. An empty paragraph leaves out its line ends as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextWrite,
    ::testing::Values(TWriteCase{"TwoWords", "one two", wmWindows, "\r\n one  two\r\n"},
                      TWriteCase{"TwoWordsUnix", "one two", wmUnix, "\n one  two\n"},
                      // A run of one blank is written as that blank alone.
                      TWriteCase{"DoubleBlank", "a  b", wmWindows, "\r\n a   b\r\n"},
                      TWriteCase{"EmptyParagraphsWriteNothing", "a\r\n\r\nb", wmUnix, "\n a\n\n b\n"},
                      TWriteCase{"Empty", "", wmWindows, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

// The break writes one line end between the runs, and the rule writes nothing. The list, tree,
// image, link and control calls add no text either, so the output is that of the paragraph alone.
TEST(PlainTextWriteNodes, BreaksListsAndTreesWriteOnlyLineEndsAndRuns) {
  TVyxParsedTextList Root(nullptr);
  AddParagraph(&Root, {"a", "|", "b"});
  Root.AddSubitem(new TVyxLine(&Root));
  TStringStream Out;
  TVyxPlainTextWriter W(&Out);
  W.SetMode(wmUnix);
  Root.Store(&W);
  // The three openings raise the indent to 6 in total, and closing them in reverse order brings it
  // back to 0.
  W.WriteOpenList(0);
  W.WriteOpenTree();
  W.WriterOpenTreeItem();
  EXPECT_EQ(W.GetIndentCount(), 6);
  W.WriterCloseTreeItem();
  W.WriteCloseTree();
  W.WriteCloseList(0);
  W.WriteImage("x.bmp", 1, 1);
  W.WriteOpenLink("h");
  W.WriteEmbdControl("TEdit", "E", 1, 1);
  EXPECT_EQ(Out.GetDataString(), "\n a\n b\n");
  EXPECT_EQ(W.GetIndentCount(), 0);
}

TEST(PlainTextMeasure, ReadTextLaysOutWithTheTestFont) {
  // Two lines; each word run carries its blank: "ab " 24 + "cd" 16, then "e".
  auto Root = Read("ab cd\r\ne");
  TSurface S;
  const TRect Area(0, 0, 100, 100);
  // Paragraphs 41 x 15 and 9 x 15, stacked with a 2-pixel gap.
  EXPECT_EQ(Root->GetClientRect(S.Canvas(), Area, &S.Font, false, true), TRect(0, 0, 41, 32));
  Root->Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, true, false);
  // Taken after painting, so it shows the final positions. The root is as wide as its widest
  // paragraph, 41, without a further pixel, and the second paragraph starts at 15 + 2 = 17.
  EXPECT_EQ(Dump(Root.get()),
            "TVyxParsedTextList @0,0 41x32\n"
            "  TVyxParagraph @0,0 41x15\n"
            "    TVyxText @0,0 24x15 'ab '\n"
            "    TVyxText @24,0 16x15 'cd'\n"
            "  TVyxParagraph @0,17 9x15\n"
            "    TVyxText @0,0 8x15 'e'\n");
}

}  // namespace

// ---- the room a read document takes ----

class ShortString : public ::testing::TestWithParam<size_t> {};

TEST_P(ShortString, HoldsEveryLengthAcrossTheInlineLimit) {
  std::string S;
  // From the second character on, one in three is a NUL, so code that stops at a NUL would lose
  // the rest. A length of 4 gives a, NUL, c, d.
  for (size_t I = 0; I < GetParam(); ++I) S += char(I % 3 == 1 ? '\0' : 'a' + I % 26);
  TVyxShortString A(S);
  EXPECT_EQ(A.Str(), S);
  EXPECT_EQ(A.Size(), S.size());
  EXPECT_EQ(A.Empty(), S.empty());
  // C starts empty and is assigned in the next line, so copying is checked both by construction
  // and by assignment.
  TVyxShortString B(A), C;
  C = A;
  EXPECT_EQ(B.Str(), S);
  EXPECT_EQ(C.Str(), S);
  TVyxShortString D(std::move(B));
  EXPECT_EQ(D.Str(), S);
  EXPECT_EQ(B.Str(), "");  // a moved-from string is empty, not shared
  // Replaces a value already held, which is short or long depending on the length under test.
  C = std::string("other");
  EXPECT_EQ(C.Str(), "other");
  // Assigning a string to itself must keep its content. Releasing the old storage before copying
  // would lose it.
  D = D;
  EXPECT_EQ(D.Str(), S);
}

// 14, 15 and 16 lie around the inline limit, 0 and 1 are the smallest lengths, and 200 is far
// beyond it.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortString, ::testing::Values(0, 1, 14, 15, 16, 200),
                         [](const ::testing::TestParamInfo<size_t>& I) { return "Len" + std::to_string(I.param); });

TEST(PlainTextRead, LongWordsAndRunSettingsSurvive) {
  // Well past the lengths around the inline limit, so a read document also holds a long string.
  const std::string Long(40, 'x');
  auto Root = Read("ab " + Long + " c");
  auto* P = static_cast<TVyxParsedTextList*>(Root->GetSubItem(0));
  // Fatal, because the run at index 1 is used next. The three runs are "ab ", the long word with
  // its blank, and "c".
  ASSERT_EQ(P->GetCount(), 3);
  auto* T = static_cast<TVyxText*>(P->GetSubItem(1));
  EXPECT_EQ(T->GetText(), Long + " ");
  // Settings, link and controls of one run live together and do not disturb each other.
  alignas(8) static char Slot[8];  // the node only keeps the pointer
  // There is no real control at this address, so nothing in the test may call through the pointer.
  TControl* Owner = reinterpret_cast<TControl*>(Slot);
  T->SetOwnerControl(Owner);
  T->SetFontFace("Arial");
  T->SetLink(true);
  EXPECT_EQ(T->GetOwnerControl(), Owner);
  EXPECT_EQ(T->GetFontFace(), "Arial");
  EXPECT_TRUE(T->GetLink());
  EXPECT_EQ(T->GetFontColor(), clDefault);
  std::unique_ptr<TVyxBaseText> Copy(T->Clone());
  auto* C = static_cast<TVyxText*>(Copy.get());
  EXPECT_EQ(C->GetFontFace(), "Arial");
  EXPECT_TRUE(C->GetLink());
  EXPECT_EQ(C->GetOwnerControl(), nullptr);  // the controls belong to the original
  EXPECT_EQ(C->GetText(), Long + " ");
  // Setting a default back on a run without settings leaves it without them.
  auto* First = static_cast<TVyxText*>(P->GetSubItem(0));
  First->SetFontColor(clDefault);
  First->SetHREF("");
  EXPECT_EQ(First->GetFontColor(), clDefault);
  EXPECT_EQ(First->GetHREF(), "");
}

TEST(PlainTextRead, TimeGrowsLinearlyWithTheText) {
  auto Make = [](size_t Words) {
    std::string S;
    // One word in fifty ends its line, so a longer text has more paragraphs of the same length and
    // not longer ones.
    for (size_t I = 0; I < Words; ++I) S += (I % 50 == 49) ? "word\r\n" : "word ";
    return S;
  };
  // Returns nothing, which ASSERT_GT needs because it leaves the function with a plain return on
  // failure.
  auto ReadAll = [](const std::string& Text) {
    auto Root = Read(Text);
    ASSERT_GT(Root->GetCount(), 0);
  };
  // The limit applies to a growth ratio and not to a time, so a slower machine alone does not fail
  // it.
  EXPECT_LE(vyxtest::GrowthRatio(Make, ReadAll, 20000), 3.0);
}
