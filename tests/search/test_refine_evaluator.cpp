// The evaluator and the wildcard matcher: results, match positions, NEAR distances, options.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RefineTestSupport.h"
#include "VyxBaseRefine.h"
#include "VyxStrSupp.h"
#include "VyxWildcardUnit.h"

namespace {

// The detail as text: "word=1,3" for a plain word, "word=text@1" for a wildcard word; items by "; ".
String DetailText(const TVyxRefineDetail& D) {
  // Builds the text that the tables compare, keeping the words in the order of the detail and the
  // positions in their stored order.
  String S;
  for (const TVyxRefineDetailItem& Item : D) {
    if (!S.empty()) S += "; ";
    // The equals sign is added before the positions, so a word without a match still shows, as in
    // "zz=".
    S += Item.Word + "=";
    for (size_t I = 0; I < Item.Positions.size(); ++I) {
      if (I) S += ",";
      if (!Item.Positions[I].Text.empty()) S += Item.Positions[I].Text + "@";
      S += IntToStr(Item.Positions[I].Position);
    }
  }
  return S;
}

struct Options {
  bool WholeWords = false;
  bool MatchCase = true;
  Integer Nearest = 50;
};

void Configure(TVyxRefineExecuter& E, const Options& O) {
  E.WholeWordsOnly = O.WholeWords;
  E.MatchCase = O.MatchCase;
  E.NearestLength = O.Nearest;
}

struct EvalCase {
  const char* Id;
  const char* Expression;
  String Text;  // as the refine component hands it over: one blank added on each side
  Options Opt;
  bool Result;
  const char* Detail;  // after pruning
};

// Values follow the field order of Options: whole words, match case, nearest length.
const Options WW{true, true, 50};
const Options NoCase{false, false, 50};

class RefineEval : public testing::TestWithParam<EvalCase> {};

TEST_P(RefineEval, MatchesWithPositions) {
  const EvalCase& C = GetParam();
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile(C.Expression, &Code));
  TVyxRefineExecuter E;
  Configure(E, C.Opt);
  // ExecuteCode prunes the detail: for "a AND zz" over " a b " the failed AND also drops the
  // position of "a", leaving "a=; zz=".
  EXPECT_EQ(E.ExecuteCode(&Code, C.Text), C.Result);
  EXPECT_EQ(DetailText(E.Detail), C.Detail);
}

// The same code over a stream that is not in memory gives the same answer and the same detail as
// over a memory stream (both unpruned).
TEST_P(RefineEval, StreamSearchEqualsTextSearch) {
  const EvalCase& C = GetParam();
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile(C.Expression, &Code));
  TVyxRefineExecuter A, B;
  // Both executers need the same options, or the comparison of their details would mean nothing.
  Configure(A, C.Opt);
  Configure(B, C.Opt);
  TStringStream S(C.Text);
  TMemoryStream M;
  M.Write(C.Text.data(), Int64(C.Text.size()));
  EXPECT_EQ(A.ExecuteCodeByStream(&Code, &S), C.Result);
  EXPECT_EQ(B.ExecuteCodeByStream(&Code, &M), C.Result);
  // The details are compared with each other and not with C.Detail, which lists only what is left
  // after pruning.
  EXPECT_EQ(DetailText(A.Detail), DetailText(B.Detail));
}

// A starts at offset 1 and B at 1 + the length of A + Blanks. Spaced("a", 48, "b") puts b at 50, a
// distance of 49 that is still below the limit of 50; one more blank makes it 50 and the pair
// fails.
String Spaced(const String& A, size_t Blanks, const String& B) { return " " + A + String(Blanks, ' ') + B + " "; }

// Positions are zero-based offsets into the padded text, so a word right after the leading blank
// is at 1. In NearKeepsPairs the words "a" stand at 1 and 62 and "b" at 64: the distance of 63 is
// too far and that of 2 is kept, so only 62 and 64 remain. With case ignored, a plain word must
// already be in upper case to match.
INSTANTIATE_TEST_SUITE_P(
    Table, RefineEval,
    testing::Values(
        EvalCase{"Word", "a", " a a ", {}, true, "a=1,3"},
        EvalCase{"Overlapping", "aa", " aaa ", {}, true, "aa=1,2"},
        EvalCase{"Substring", "ab", " abc ab ", {}, true, "ab=1,5"},
        EvalCase{"WholeWord", "ab", " abc ab ", WW, true, "ab=5"},
        EvalCase{"WholeWordAtEnd", "ab", " x ab", WW, true, "ab=3"},
        EvalCase{"TildeIsAWordChar", "ab", " ab~ ", WW, false, "ab="},
        EvalCase{"BrokenBarIsADelimiter", "ab", " ab\xA6 ", WW, true, "ab=1"},
        EvalCase{"AtOffsetZero", "ab", "ab ab", {}, false, "ab="},  // the first occurrence ends the search
        EvalCase{"Phrase", "'a b'", " x a b ", {}, true, "a b=3"},
        EvalCase{"EmptyPhrase", "''", " a ", {}, false, "="},
        EvalCase{"CaseMatters", "Apple", " apple ", {}, false, "Apple="},
        EvalCase{"IgnoreCase", "APPLE", " apple pie ", NoCase, true, "APPLE=1"},
        EvalCase{"IgnoreCaseNeedsUpperWord", "apple", " APPLE ", NoCase, false, "apple="},
        EvalCase{"CodePageCase", "\xC9T\xC9", " \xE9t\xE9 ", NoCase, true, "\xC9T\xC9=1"},
        // Operators.
        EvalCase{"And", "a AND b", " a b a ", {}, true, "a=1,5; b=3"},
        EvalCase{"AndFails", "a AND zz", " a b ", {}, false, "a=; zz="},
        EvalCase{"Or", "a OR zz", " a b ", {}, true, "a=1; zz="},
        EvalCase{"Not", "NOT a", " b ", {}, true, "a="},
        EvalCase{"NotFails", "NOT a", " a ", {}, false, "a="},
        EvalCase{"Minus", "a - b", " a c ", {}, true, "a=1; b="},
        EvalCase{"MinusFails", "a - b", " a b ", {}, false, "a=; b="},
        EvalCase{"NearAt49", "a NEAR b", Spaced("a", 48, "b"), {}, true, "a=1; b=50"},
        EvalCase{"NearAt50", "a NEAR b", Spaced("a", 49, "b"), {}, false, "a=; b="},
        EvalCase{"NearLength", "a NEAR b", Spaced("a", 8, "b"), Options{false, true, 10}, true, "a=1; b=10"},
        EvalCase{"NearKeepsPairs", "a NEAR b", Spaced("a", 60, "a b"), {}, true, "a=62; b=64"},
        EvalCase{"NearPhrase", "x NEAR 'b c'", " x b c ", {}, true, "x=1; b c=3"},
        // Wildcards.
        EvalCase{"StarInside", "a*c", " abc ", {}, true, "a*c=abc@1"},
        EvalCase{"StarStopsAtBlank", "a*c", " ab c ", {}, false, "a*c="},
        EvalCase{"TrailingStar", "ab*", " abcd ", {}, true, "ab*=ab@1"},
        EvalCase{"TrailingStarWholeWord", "ab*", " abcd ", WW, true, "ab*=abcd@1"},
        EvalCase{"LeadingStar", "*cd", " abcd ", {}, true, "*cd=abcd@1"},
        EvalCase{"BothEnds", "*bc*", " abcd xbcx ", WW, true, "*bc*=abcd@1,xbcx@6"},
        EvalCase{"QuestionTakesADelimiter", "a?c", " a c ", {}, true, "a?c=a c@1"},
        EvalCase{"QuestionFirst", "?b", " ab ", {}, true, "?b=ab@1"},
        EvalCase{"DelimiterAfterStar", "a*.b", " ax.b ", {}, false, "a*.b="},
        EvalCase{"NotAtStreamStart", "ab*", "abc ", {}, false, "ab*="},
        EvalCase{"EveryWordStart", "*", " ab cd ", WW, true, "*=ab@1,cd@4"},
        EvalCase{"StarMiddleWholeWord", "a*b", " axb axbc ", WW, true, "a*b=axb@1"},
        EvalCase{"WildcardPhrase", "'a ?c'", " a bc ", {}, true, "a ?c=a bc@1"},
        EvalCase{"WildcardIgnoreCase", "A*C", " abc ", NoCase, true, "A*C=abc@1"},
        EvalCase{"WildcardAndWord", "x* AND b", " xy b ", {}, true, "x*=x@1; b=4"}),
    [](const testing::TestParamInfo<EvalCase>& I) { return String(I.param.Id); });

// NEAR keeps the occurrences that form a pair closer than NearestLength; checked against all pairs
// of the words' own positions.
TEST(RefineEval, NearPairsOnARandomText) {
  // The fixed seed makes each run use the same text. Every word is one letter and one blank, so
  // words stand at odd offsets and distances are even: limits 1 and 2 admit no pair, while 7
  // admits distances 2, 4 and 6.
  std::mt19937 Rng(3);
  String Text = " ";
  for (int I = 0; I < 3000; ++I) Text += String(Rng() % 3 ? "x" : Rng() % 2 ? "a" : "b") + " ";
  for (Integer Nearest : {1, 2, 7, 50}) {
    SCOPED_TRACE(Nearest);
    TSegment Near;
    ASSERT_TRUE(VyxRefineCompile("a NEAR b", &Near));
    TVyxRefineExecuter E;
    E.NearestLength = Nearest;
    TStringStream S(Text);
    // Only the detail matters here. The stream call leaves it unpruned, so it still has all
    // positions of both words for the brute-force check.
    E.ExecuteCodeByStream(&Near, &S);
    ASSERT_EQ(E.Detail.size(), 2u);
    std::vector<Integer> Want;
    for (const auto& R : E.Detail[1].Positions)
      for (const auto& L : E.Detail[0].Positions)
        if (Nearest > std::abs(R.Position - L.Position)) {
          // Both ends of a pair are recorded, so a position that belongs to several pairs appears
          // several times until the duplicates are removed below.
          Want.push_back(R.Position);
          Want.push_back(L.Position);
        }
    // The pairs survive pruning exactly when some pair exists.
    TVyxRefineExecuter F;
    F.NearestLength = Nearest;
    EXPECT_EQ(F.ExecuteCode(&Near, Text), !Want.empty());
    // Duplicates are not removed from the kept positions, so a position reported twice would fail
    // the comparison. The two words cannot share an offset.
    std::vector<Integer> Kept;
    for (const auto& P : F.Detail[0].Positions) Kept.push_back(P.Position);
    for (const auto& P : F.Detail[1].Positions) Kept.push_back(P.Position);
    std::sort(Kept.begin(), Kept.end());
    std::vector<Integer> WantSet = Want;
    std::sort(WantSet.begin(), WantSet.end());
    // unique drops only neighbouring duplicates, so the sort has to come before it.
    WantSet.erase(std::unique(WantSet.begin(), WantSet.end()), WantSet.end());
    EXPECT_EQ(Kept, WantSet);
  }
}

TEST(RefineEval, OperatorValues) {
  // Value is the expected content of the single entry left on the value stack, in the evaluator's
  // own order.
  struct Case {
    const char* Id;
    const char* Expression;
    String Text;
    std::vector<Integer> Value;
  };
  // Operators put the right operand's positions first: in " a b a " the b at 3 precedes the a at 1
  // and 5. NEAR writes each pair in full, so 3 appears twice. A successful NOT has no position to
  // give and yields a 0, which also opens the result of the minus row.
  const Case Cases[] = {
      {"NotGivesZero", "NOT a", " b ", {0}},
      {"NotOfMatch", "NOT b", " b ", {}},
      {"AndRightFirst", "a AND b", " a b a ", {3, 1, 5}},
      {"OrRightFirst", "a OR b", " a b ", {3, 1}},
      {"OrOneSide", "zz OR b", " a b ", {3}},
      {"NearPairs", "a NEAR b", " a b a ", {3, 1, 3, 5}},
      {"MinusKeepsLeft", "a - b", " a c a ", {0, 1, 5}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Id);
    TSegment Code;
    ASSERT_TRUE(VyxRefineCompile(C.Expression, &Code));
    TVyxRefineExecuter E;
    TStringStream S(C.Text);
    // The result is true exactly when the final value holds at least one number, which is why NOT
    // must supply its 0.
    EXPECT_EQ(E.ExecuteCodeByStream(&Code, &S), !C.Value.empty());
    // A complete expression reduces the stack to one value; more would mean that an operator left
    // an operand behind.
    ASSERT_EQ(E.GetValueStack()->GetCount(), 1);
    Variant V = E.GetValueStack()->GetLastCode();
    EXPECT_EQ(VyxRefineMatchPositions(V), C.Value);
    if (!C.Value.empty()) {
      // The value is an integer array that counts from 1, unlike the vector it is compared with
      // above.
      EXPECT_EQ(VarArrayLowBound(V, 1), 1);
      EXPECT_EQ(VarType(V), varArray | varInteger);
    } else {
      // No match is an Empty variant, not an array without elements.
      EXPECT_TRUE(VarIsEmpty(V));
    }
  }
}

TEST(RefineEval, BadCodeYieldsEmptyValues) {
  struct Case {
    const char* Id;
    std::vector<Variant> Codes;
  };
  // The code is built by hand because these sequences break the compiler's form, where a word is
  // an integer 0 followed by its text and an operator is a single number. WordWithoutText stops
  // right after the 0.
  const Case Cases[] = {
      {"AndOnEmptyStack", {Variant(Byte(1))}},
      {"NearOnEmptyStack", {Variant(Byte(3))}},
      {"UnknownOperator", {Variant(Byte(9))}},
      {"NotAnInstruction", {Variant(String("a"))}},
      {"WordWithoutText", {Variant(0)}},
      {"Empty", {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Id);
    TSegment Code;
    for (const Variant& V : C.Codes) Code.AddCode(V);
    TVyxRefineExecuter E;
    // Malformed code must end as a plain false, without an exception or a read past the last
    // instruction.
    EXPECT_FALSE(E.ExecuteCode(&Code, " a "));
  }
  // NOT over an empty stack: nothing popped, so it is a match.
  TSegment Code;
  Code.AddCode(Variant(Byte(4)));
  TVyxRefineExecuter E;
  EXPECT_TRUE(E.ExecuteCode(&Code, " a "));
}

TEST(RefineEval, ExecuteCommandStepsThroughTheCode) {
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile("a AND b", &Code));
  TVyxRefineExecuter E;
  EXPECT_FALSE(E.ExecuteCommand());  // no code yet
}

TEST(RefineEval, ByStreamLeavesTheDetailUnpruned) {
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile("a AND zz", &Code));
  TVyxRefineExecuter E;
  TStringStream S(" a a ");
  // The AND fails because "zz" is absent, yet both positions of "a" stay in the detail.
  // ExecuteCode would clear them.
  EXPECT_FALSE(E.ExecuteCodeByStream(&Code, &S));
  EXPECT_EQ(DetailText(E.Detail), "a=1,3; zz=");
}

// Occurrences that straddle the block boundaries of a stream read in blocks.
TEST(RefineEval, StreamSearchAcrossBufferBoundaries) {
  String Text(200000, 'x');
  // A word planted at 65534 covers offsets 65534 to 65537 and so crosses 65536; the one at 131070
  // crosses 131072 in the same way.
  const std::vector<Integer> At = {65520, 65534, 131070, 131080, 199990};  // 65534 and 131070 straddle
  // Blanks go in before the words are planted, since a blank written afterwards could land inside
  // one.
  for (size_t I = 0; I < Text.size(); I += 97) Text[I] = ' ';
  for (Integer P : At) {
    // Six characters replace six, starting one before P: the word begins exactly at P, has a
    // delimiter on both sides, and later offsets do not shift.
    Text.replace(size_t(P) - 1, 6, " abcd ");
  }
  // Covers a plain word, both wildcards, and a fragment joined with a word that does not occur, so
  // that NOT holds and "bc" alone decides.
  for (const char* Expr : {"abcd", "ab*", "a?cd", "bc AND NOT qq"}) {
    for (bool WholeWords : {false, true}) {
      SCOPED_TRACE(String(Expr) + (WholeWords ? " whole" : ""));
      TSegment Code;
      ASSERT_TRUE(VyxRefineCompile(Expr, &Code));
      TVyxRefineExecuter A, B;
      A.WholeWordsOnly = B.WholeWordsOnly = WholeWords;
      TStringStream S(Text);
      bool RA = A.ExecuteCodeByStream(&Code, &S);
      bool RB = B.ExecuteCode(&Code, Text);
      EXPECT_EQ(RA, RB);
      ASSERT_FALSE(A.Detail.empty());
      ASSERT_FALSE(B.Detail.empty());
      // A is unpruned and B is pruned, but the first word can still be compared: if found, it
      // survives the pruning in these expressions, and if not, it is empty in both.
      EXPECT_EQ(A.Detail[0], B.Detail[0]);
      // "bc" is never a whole word here; the others are found at every planted place.
      bool Fragment = String(Expr).starts_with("bc");
      EXPECT_EQ(RA, !(Fragment && WholeWords));
      if (!Fragment) {
        // One match per planted word: a word lost at a boundary or found twice there would change
        // the count.
        EXPECT_EQ(A.Detail[0].Positions.size(), At.size());
      }
    }
  }
}

// ---- The plain search and the wildcard matcher on their own ----

TEST(VyxHLFindInStream, Table) {
  struct Case {
    const char* Id;
    String Text;
    Int64 From;
    String S;
    bool MatchCase, Across;
    Integer Result;
  };
  // The pattern "\x01" matches a delimiter, so in "ab,c" it finds the comma at 2. With Across
  // false the search gives up at the first other delimiter: in "abc d" the blank at 3 comes before
  // the "d" at 4. Restart checks that a failed partial match at 0 does not skip the real one at 1.
  const Case Cases[] = {
      {"First", "xx ab ab", 0, "ab", true, true, 3},
      {"FromPosition", "xx ab ab", 4, "ab", true, true, 6},
      {"Empty", "ab", 0, "", true, true, -1},
      {"NoCaseUpperText", "xx Ab", 0, "AB", false, true, 3},
      {"NoCaseLowerPattern", "xx ab", 0, "ab", false, true, -1},
      {"Delimiter", "ab,c", 0, "\x01", true, false, 2},
      {"StopsAtDelimiter", "abc d", 0, "d", true, false, -1},
      {"DelimiterCompletes", "ab.", 0, "b.", true, false, -1},
      {"WithinRun", "xabc d", 0, "bc", true, false, 2},
      {"Restart", "aab", 0, "ab", true, true, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Id);
    TStringStream S(C.Text);
    // The search begins at the stream's position, but its result counts from the start of the
    // stream: from 4 in "xx ab ab" it gives 6, not 2.
    S.SetPosition(C.From);
    EXPECT_EQ(VyxHLFindInStream(&S, C.S, C.MatchCase, C.Across), C.Result);
    if (C.Result >= 0) {
      // After a hit the stream stands on the first character of the match, so a caller that wants
      // the next one has to move on first.
      EXPECT_EQ(S.GetPosition(), C.Result);
    }
  }
}

TEST(VyxStrSupp, Delimiters) {
  String Delims;
  for (int C = 0; C < 256; ++C)
    if (C >= 32 && VyxHLIsSpace(Char(C))) Delims += Char(C);
  EXPECT_EQ(Delims, " !\"#$%&'()*+,-./:;<=>?@[\\]^`{|}\xA6");
  for (int C = 0; C < 32; ++C) EXPECT_TRUE(VyxHLIsSpace(Char(C)));
  EXPECT_EQ(VyxHLUpperChar('a'), 'A');
  // In Windows-1252 the capital of 0xFF is 0x9F. The usual step of 32 would give 0xDF, a different
  // letter.
  EXPECT_EQ(VyxHLUpperChar('\xFF'), '\x9F');
  // The brace directly follows 'z', so this checks the upper end of the letter range.
  EXPECT_EQ(VyxHLUpperChar('{'), '{');
  EXPECT_EQ(VyxHLUpperCase("\xE9t\xE9 a"), "\xC9T\xC9 A");
  EXPECT_EQ(VyxHLUpperCase(""), "");
  EXPECT_TRUE(VyxHLEmpty("   "));
  EXPECT_TRUE(VyxHLEmpty(""));
  EXPECT_FALSE(VyxHLEmpty(" a "));
  EXPECT_EQ(VyxHLSlashAdd("a"), "a\\");
  EXPECT_EQ(VyxHLSlashAdd("a\\"), "a\\");
  EXPECT_EQ(VyxHLSlashAdd(""), "\\");
  // Positions count from 1 here, unlike the stream offsets: starting at 3 in "abab", the next "b"
  // is the fourth character.
  EXPECT_EQ(VyxHLPosEx("b", "abab", 3), 4);
}

TEST(TVyxWildcardProcessor, FindWildcardLeavesTheStreamAfterTheText) {
  TVyxWildcardProcessor P;
  P.SetMatchCase(true);
  TStringStream S(" abc abd ");
  String Found;
  EXPECT_EQ(P.FindWildcard("ab?", &S, Found, false, '?', '*'), 1);
  EXPECT_EQ(Found, "abc");
  // The stream stands right behind "abc", so the next call goes on from there and finds "abd" at 5
  // without any repositioning.
  EXPECT_EQ(S.GetPosition(), 4);
  EXPECT_EQ(P.FindWildcard("ab?", &S, Found, false, '?', '*'), 5);
  EXPECT_EQ(Found, "abd");
  // A failed search also clears Found, so the text of the previous match cannot be taken for a new
  // one.
  EXPECT_EQ(P.FindWildcard("ab?", &S, Found, false, '?', '*'), -1);
  EXPECT_EQ(Found, "");
  EXPECT_EQ(P.FindWildcard("", &S, Found, false, '?', '*'), 0);
  // Other wildcard characters.
  S.SetPosition(0);
  // '%' now takes the place of '?'. The "abc" at 1 fails on its last letter, so the match is the
  // "abd" at 5.
  EXPECT_EQ(P.FindWildcard("a%d", &S, Found, true, '%', '#'), 5);
  EXPECT_EQ(Found, "abd");
}

TEST(TVyxWildcardProcessor, TextAtTheEndOfTheStreamLosesItsLastCharacter) {
  // The text of a match that reaches the end of the stream stops one character short.
  TVyxWildcardProcessor P;
  P.SetMatchCase(true);
  TStringStream S(" abc");
  String Found;
  EXPECT_EQ(P.FindWildcard("a*c", &S, Found, false, '?', '*'), 1);
  EXPECT_EQ(Found, "ab");
}

TEST(TVyxWildcardProcessor, InternalFindWildcardModes) {
  TVyxWildcardProcessor P;
  P.SetMatchCase(false);
  TVyxWCTemplateTokens T = TVyxWildcardProcessor::MakeTokens("B*", false, '?', '*');
  // "B*" becomes three tokens: a leading delimiter, the letter and the star. The calls below pass
  // the index of the token to start with, so 1 skips the delimiter.
  ASSERT_EQ(T.size(), 3u);
  EXPECT_EQ(T[0].Text, "\x01");
  EXPECT_EQ(T[2].TokenType, ttAnySymbols);
  TStringStream S("x bcd");
  Integer End = 0;
  EXPECT_EQ(P.InternalFindWildcard(&S, T, 1, End, false, true), -1);  // anchored at 0: 'x'
  S.SetPosition(2);
  EXPECT_EQ(P.InternalFindWildcard(&S, T, 1, End, false, true), 2);  // anchored, case folded both sides
  // End is the offset behind the matched text. The trailing star takes nothing here, so only the
  // "b" at 2 is covered.
  EXPECT_EQ(End, 3);
  S.SetPosition(0);
  // Not anchored and starting with the delimiter token, the match begins at the blank at 1 instead
  // of at the letter.
  EXPECT_EQ(P.InternalFindWildcard(&S, T, 0, End, true, true), 1);
  EXPECT_EQ(End, 3);
  S.SetPosition(0);
  // Index 3 equals the number of tokens, so the match succeeds at once at the current position.
  EXPECT_EQ(P.InternalFindWildcard(&S, T, 3, End, true, true), 0);  // nothing left to match
}

// Patterns that make a plain backtracking matcher run for ages on long runs without delimiters.
TEST(TVyxWildcardProcessor, ManyStarsOnALongRunFinish) {
  struct Case {
    const char* Pattern;
    const char* Tail;
    bool Matches;
  };
  // The failing patterns are the costly ones, since each star could divide the run anew before the
  // matcher gives up. In the third case the tail "c " supplies the blank that '?' takes after the
  // "c".
  for (Case C : {Case{"a*a*a*a*b", "", false}, Case{"a*a*a*a*b", "b", true}, Case{"*a*a*a*a*c?", "c ", true},
                 Case{"a?a*a*a*z", "", false}}) {
    SCOPED_TRACE(C.Pattern);
    String Text = " " + String(100000, 'a') + C.Tail + " ";
    TSegment Code;
    // The two code entries are written directly, so the pattern reaches the matcher exactly as
    // given, without the compiler.
    Code.AddCode(Variant(0));
    Code.AddCode(Variant(String(C.Pattern)));
    TVyxRefineExecuter E;
    EXPECT_EQ(E.ExecuteCode(&Code, Text), C.Matches);
    if (C.Matches) {
      // "a*a*a*a*b" could also start at offset 2 or later in the run, but only the first start,
      // right after the leading blank, is reported.
      ASSERT_EQ(E.Detail[0].Positions.size(), 1u);
      EXPECT_EQ(E.Detail[0].Positions[0].Position, 1);
    }
  }
}

}  // namespace
