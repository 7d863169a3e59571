// Tokens, the lexer's readers and the token band.
#include <gtest/gtest.h>

#include <functional>

#include "VyxBand.h"
#include "VyxLex.h"

namespace {

// Adds nothing to the base class, so its readers can be called directly. GetToken stays
// unimplemented, and the SkipSpaces test relies on that.
class TBareLex : public TVyxLex {
  VYX_CLASS(TBareLex, TVyxLex)
  TBareLex() = default;
};
VYX_IMPLEMENT_CLASS(TBareLex)

struct TReadCase {
  const char* Id;
  std::string Input;
  bool Quoted;  // GetString, else GetWord
  std::string Result;
  // The place where the next read begins, so a delimiter left unread is not counted.
  Int64 After;  // stream position afterwards
};

class LexRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(LexRead, ReadsAndLeavesTheStreamAfterIt) {
  const auto& C = GetParam();
  TStringStream S(C.Input);
  TBareLex L;
  const TCharSet Comma{','};
  EXPECT_EQ(C.Quoted ? L.GetString(&S, Comma) : L.GetWord(&S, Comma), C.Result);
  EXPECT_EQ(S.Position(), C.After);
}

// A word stops before its delimiter, so "abc,def" ends at 3, while a quoted string takes its
// closing quote along: x y with both quotes is five bytes and ends at 5. A line end closes an open
// string and is consumed too. A NUL is consumed but not returned, so a, NUL, b gives ab at 3. That
// row passes its length because the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexRead,
    ::testing::Values(TReadCase{"WordStopsAtDelimiter", "abc,def", false, "abc", 3},
                      TReadCase{"WordStopsAtBlank", "abc def", false, "abc", 3},
                      TReadCase{"WordLeavesTrailingBlankUnread", "abc ", false, "abc", 3},
                      TReadCase{"WordToTheEnd", "abc", false, "abc", 3},
                      TReadCase{"WordOfOneChar", "x", false, "x", 1},
                      TReadCase{"WordOnEmptyStream", "", false, "", 0},
                      TReadCase{"WordDropsNul", std::string("a\0b c", 5), false, "ab", 3},
                      TReadCase{"WordAtDelimiter", ",x", false, "", 0},
                      TReadCase{"StringLosesItsQuotes", "\"x y\" rest", true, "x y", 5},
                      TReadCase{"StringSingleQuotes", "'it\"s' z", true, "it\"s", 6},
                      TReadCase{"UnquotedStringIsAWord", "plain,rest", true, "plain", 5},
                      TReadCase{"StringEndsAtLineEnd", "\"ab\ncd\"", true, "ab", 4},
                      TReadCase{"StringEndsAtCarriageReturn", "\"ab\rcd\"", true, "ab", 4},
                      TReadCase{"UnterminatedStringKeepsAll", "\"abc", true, "abc", 4},
                      TReadCase{"EmptyQuoted", "\"\"x", true, "", 2},
                      TReadCase{"StringOnEmptyStream", "", true, "", 0}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(LexRead, StepBackNeverPassesAByteThatWasNotRead) {
  TStringStream S("ab");
  TBareLex L;
  EXPECT_EQ(L.GetNextChar(&S), 'a');
  EXPECT_EQ(L.GetNextChar(&S), 'b');
  EXPECT_EQ(L.GetNextChar(&S), '\0');  // the end: nothing consumed
  EXPECT_TRUE(L.IsEof(&S));
  // The read before this consumed nothing, so there is nothing to undo. Moving here would hand out
  // the b twice.
  L.BackChar(&S);
  EXPECT_EQ(S.Position(), 2);
  L.BackChar(&S);  // this one steps over the b
  EXPECT_EQ(S.Position(), 1);
  EXPECT_EQ(L.GetNextChar(&S), 'b');
  S.SetPosition(0);
  // At the start there is no byte to step over, and the position must not become negative.
  L.BackChar(&S);
  EXPECT_EQ(S.Position(), 0);
}

TEST(LexRead, SkipSpacesStopsBeforeTheFirstOtherCharacter) {
  TBareLex L;
  TStringStream A(" \t\r\n x");
  L.SkipSpaces(&A);
  // Space, tab, carriage return, line feed and space are skipped, which leaves the x at index 5
  // unread.
  EXPECT_EQ(A.Position(), 5);
  TStringStream B("   ");
  L.SkipSpaces(&B);
  EXPECT_EQ(B.Position(), 3);
  // The bare lexer has no GetToken of its own, and the call must raise instead of returning a
  // token.
  EXPECT_THROW(L.GetToken(&B), EAbstractError);
}

// Clones come back as the base type, so the casts check that the class of the original is kept
// along with its text, attributes and positions.
TEST(Tokens, TypesAndClones) {
  EXPECT_EQ(TVyxEofToken().GetTokenType(), TVyxTokenType::ttEOF);
  EXPECT_EQ(TVyxBADToken().GetTokenType(), TVyxTokenType::ttBAD);
  EXPECT_EQ(TVyxTextToken().GetTokenType(), TVyxTokenType::ttTEXT);
  TVyxTagToken Tag("IMG");
  EXPECT_EQ(Tag.GetTokenType(), TVyxTokenType::ttTAG);
  Tag.AddAttribute("SRC", "a.bmp", 7);
  Tag.AddAttribute("ALT", "", 12);
  std::unique_ptr<TVyxToken> C(Tag.Clone());
  auto* T = dynamic_cast<TVyxTagToken*>(C.get());
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->GetTokenText(), "IMG");
  EXPECT_EQ(T->GetAttributes()->GetTextStr(), "SRC=a.bmp\r\nALT=\r\n");
  // The name was added as SRC, so the lookup ignores case.
  EXPECT_EQ(T->GetPosition("src"), 7);
  EXPECT_EQ(T->GetPosition("ALT"), 12);
  // The original is a temporary that is gone after this statement, so the clone must stand on its
  // own.
  std::unique_ptr<TVyxToken> E(TVyxEofToken().Clone());
  EXPECT_NE(dynamic_cast<TVyxEofToken*>(E.get()), nullptr);
  std::unique_ptr<TVyxToken> X(TVyxTextToken("word").Clone());
  EXPECT_EQ(static_cast<TVyxTextToken*>(X.get())->GetTokenText(), "word");
}

TEST(Tokens, AttributesWithEmptyValuesReadAsAbsent) {
  TVyxTagToken Tag("A");
  Tag.AddAttribute("HREF", "x", 3);
  Tag.AddAttribute("NAME", "");
  // Filled beforehand, so it shows whether GetAttr writes to it.
  String V = "old";
  EXPECT_TRUE(Tag.GetAttr("href", V));
  EXPECT_EQ(V, "x");
  // An empty value gives false and clears V, just like a missing name. The attribute is still
  // stored, as the count of 2 below shows.
  EXPECT_FALSE(Tag.GetAttr("NAME", V));
  EXPECT_EQ(V, "");
  EXPECT_FALSE(Tag.GetAttr("MISSING", V));
  EXPECT_EQ(Tag.GetPosition("MISSING"), -1);
  // Setting a position for an unknown name is ignored and does not create the attribute.
  Tag.SetPosition("MISSING", 5);
  EXPECT_EQ(Tag.GetAttributes()->Count(), 2);
  Tag.SetPosition("HREF", 9);
  EXPECT_EQ(Tag.GetPosition("HREF"), 9);
}

// ---- Token band, driven as a script ----

struct TBandStep {
  std::string Op;  // Next, Prev, First, Last, Insert:X, Remove, Add:X
  // Where the cursor must be after the step: an index from 0, -1 before the first token or -2
  // after the last.
  Integer Pos;
  const char* Current;  // nullptr for none
};

struct TBandCase {
  const char* Id;
  std::vector<TBandStep> Steps;
};

class BandScript : public ::testing::TestWithParam<TBandCase> {};

// Each script gets a new band of a, b and c with the cursor before the first. Position and token
// are checked after each step, so a failure shows the step that caused it.
TEST_P(BandScript, CursorFollowsEveryStep) {
  TVyxTokenBand B;
  for (const char* T : {"a", "b", "c"}) B.Add(new TVyxTextToken(T));
  for (const auto& S : GetParam().Steps) {
    SCOPED_TRACE(S.Op);
    // The text after the colon becomes the new token, so "Insert:z" inserts z. A misspelled step
    // would match no branch and just check the old state again.
    if (S.Op == "Next") B.Next();
    else if (S.Op == "Prev") B.Prev();
    else if (S.Op == "First") B.First();
    else if (S.Op == "Last") B.Last();
    else if (S.Op == "Remove") B.Remove();
    else if (S.Op.rfind("Insert:", 0) == 0) B.Insert(new TVyxTextToken(S.Op.substr(7)));
    else if (S.Op.rfind("Add:", 0) == 0) B.Add(new TVyxTextToken(S.Op.substr(4)));
    EXPECT_EQ(B.GetPos(), S.Pos);
    auto* Cur = static_cast<TVyxTextToken*>(B.GetCurrent());
    if (!S.Current) EXPECT_EQ(Cur, nullptr);
    else {
      ASSERT_NE(Cur, nullptr);
      EXPECT_EQ(Cur->GetTokenText(), S.Current);
    }
  }
}

// Insert puts the token at the cursor and stands on it, except before the first token, where the
// cursor stays at -1 and Next finds the new one. Remove at -1 takes nothing away but moves to the
// end: Prev then finds c still at 2. After removing c itself, Prev finds b at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandScript,
    ::testing::Values(
        TBandCase{"NextFromBof", {{"Next", 0, "a"}, {"Next", 1, "b"}, {"Next", 2, "c"}, {"Next", -2, nullptr},
                                  {"Next", -2, nullptr}}},
        TBandCase{"PrevFromEof", {{"Last", 2, "c"}, {"Next", -2, nullptr}, {"Prev", 2, "c"}, {"Prev", 1, "b"},
                                  {"Prev", 0, "a"}, {"Prev", -1, nullptr}, {"Prev", -1, nullptr}}},
        TBandCase{"InsertAtBofGoesFirst", {{"Insert:z", -1, nullptr}, {"Next", 0, "z"}, {"Next", 1, "a"}}},
        TBandCase{"InsertOnTokenStandsOnIt", {{"Next", 0, "a"}, {"Next", 1, "b"}, {"Insert:z", 1, "z"},
                                              {"Next", 2, "b"}}},
        TBandCase{"InsertAtEofAppends", {{"Last", 2, "c"}, {"Next", -2, nullptr}, {"Insert:z", 3, "z"},
                                         {"Next", -2, nullptr}}},
        TBandCase{"RemoveMovesOnToTheFollowingToken", {{"First", 0, "a"}, {"Remove", 0, "b"}, {"Remove", 0, "c"},
                                                       {"Remove", -2, nullptr}, {"First", -2, nullptr}}},
        TBandCase{"RemoveOfTheLastTokenGivesEof", {{"Last", 2, "c"}, {"Remove", -2, nullptr}, {"Prev", 1, "b"}}},
        TBandCase{"RemoveAtBofGivesEof", {{"Remove", -2, nullptr}, {"Prev", 2, "c"}}},
        TBandCase{"AddDoesNotMoveTheCursor", {{"First", 0, "a"}, {"Add:d", 0, "a"}, {"Last", 3, "d"}}}),
    [](const auto& I) { return std::string(I.param.Id); });

// With no tokens, the four moves leave the cursor before the first place. Null tokens are ignored
// by both Add and Insert, so the count stays 0.
TEST(Band, EmptyBandAndOutOfRangeItems) {
  TVyxTokenBand B;
  B.Next();
  B.Prev();
  B.First();
  B.Last();
  EXPECT_TRUE(B.Bof());
  B.Add(nullptr);
  B.Insert(nullptr);
  EXPECT_EQ(B.Count(), 0);
  B.Add(new TVyxEofToken);
  EXPECT_EQ(B.GetItem(0)->GetTokenType(), TVyxTokenType::ttEOF);
  // An index past either end gives null and does not raise.
  EXPECT_EQ(B.GetItem(1), nullptr);
  EXPECT_EQ(B.GetItem(-1), nullptr);
  // Takes the cursor past the end first, so that Clear can be seen to bring it back to the start.
  B.Last();
  B.Next();
  EXPECT_TRUE(B.Eof());
  B.Clear();
  EXPECT_EQ(B.Count(), 0);
  EXPECT_TRUE(B.Bof());
}

}  // namespace
