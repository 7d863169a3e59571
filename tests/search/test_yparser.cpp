// The code lists, the character streams and the lexer and parser loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Classes_Streaming.h"

#include "VYXREFINELEX.h"
#include "VyxREFINEParser.h"
#include "VyxYParser.h"

namespace {

using namespace VyxRefineToken;

// Tests the parts beneath the refine compiler: the code list, the character streams, and the lexer
// and parser loops. Characters go from a stream to the lexer, which turns them into tokens for the
// parser, which collects codes in a segment; errors travel back and are written to the stream's
// output. Much of the checking is at limits, such as a full list, a full input buffer, a full
// parser stack and the longest token. The last tests save a segment as a list value and load it
// again.
TEST(TSegment, GrowsByTheCapacityRule) {
  struct Case {
    Integer Capacity, Grown;
  };
  // The cases lie on both sides of 16 and 128. Up to 16 the list gains 8, so 16 becomes 24; from
  // 17 to 128 it gains 32, so 17 becomes 49; above that it gains a quarter, so 200 becomes 250.
  for (Case C : {Case{0, 8}, Case{16, 24}, Case{17, 49}, Case{128, 160}, Case{129, 161}, Case{200, 250}}) {
    SCOPED_TRACE(C.Capacity);
    TSegment S;
    S.SetCapacity(C.Capacity);
    // Filling the list to its capacity makes the next AddCode grow it.
    S.SetCount(C.Capacity);
    S.AddCode(Variant(1));
    EXPECT_EQ(S.GetCapacity(), C.Grown);
    EXPECT_EQ(S.GetCount(), C.Capacity + 1);
  }
}

TEST(TSegment, RefusesCountsOutsideTheLimits) {
  TSegment S;
  S.SetCount(3);
  // Counts outside the limits are ignored, not clamped: the count stays 3 after both calls.
  S.SetCount(-1);
  S.SetCount(MaxSegmentCount + 1);
  S.SetCapacity(-5);
  S.SetCapacity(1);  // never below the count
  EXPECT_EQ(S.GetCount(), 3);
  EXPECT_EQ(S.GetCapacity(), 3);
  EXPECT_TRUE(VarIsEmpty(S.GetCode(2)));  // new slots start empty
}

TEST(TSegment, OutOfRangeAccessLeavesTheResultAlone) {
  TSegment S;
  Variant R(String("kept"));
  // On an empty list these three leave R as it was, so a caller sees a failure only by the value
  // it put there before.
  S.GetCode(0, R);
  S.Pop(R);
  S.GetLastCode(R);
  EXPECT_EQ(VarToStr(R), "kept");
  S.SetCode(0, Variant(5));
  S.Delete(0);
  EXPECT_EQ(S.GetCount(), 0);
  S.AddCodes({Variant(1), Variant(2), Variant(3)}, 1);
  // The list now holds two codes, so index 2 is the first one past the end.
  S.GetCode(2, R);
  EXPECT_EQ(VarToStr(R), "kept");
  EXPECT_EQ(S.GetCount(), 2);
}

TEST(TSegment, StackAndDelete) {
  TSegment S;
  for (int I = 0; I < 5; ++I) S.AddCode(Variant(I));
  // 0 1 2 3 4 becomes 0 2 3 4, the pop takes the 4, and the "x" then replaces the 3 at index 2.
  S.Delete(1);
  EXPECT_EQ(int(S.GetCode(1)), 2);
  EXPECT_EQ(int(S.Pop()), 4);
  EXPECT_EQ(S.GetCount(), 3);
  S.SetLastCode(Variant(String("x")));
  EXPECT_EQ(VarToStr(S.GetLastCode()), "x");
  S.SetCount(1);
  EXPECT_EQ(S.GetCount(), 1);
  S.SetCount(3);
  EXPECT_TRUE(VarIsEmpty(S.GetCode(2)));  // dropped codes were cleared
  TSegment T;
  T.AddSegment(&S);
  // A segment added to itself must double once, from 3 to 6, so the appended codes must not be
  // taken for more source.
  T.AddSegment(&T);
  EXPECT_EQ(T.GetCount(), 6);
  S.Clear();
  EXPECT_EQ(S.GetCapacity(), 0);
}

TEST(TSegment, ParamsAfterTheLastMarker) {
  TSegment S;
  EXPECT_EQ(S.ParamsCount(), -1);
  S.AddCode(Variant(7));
  // An Integer next to the marker's value is an ordinary code, so the count stays -1, which means
  // no marker. A marker with nothing after it gives 0.
  S.AddCode(Variant(Integer(SegmentParamsMarker) + 1));
  EXPECT_EQ(S.ParamsCount(), -1);
  S.AddCode(Variant(SegmentParamsMarker));
  EXPECT_EQ(S.ParamsCount(), 0);
  S.AddCode(Variant(String("a")));
  // Only codes after the last marker count, so "a" drops out and "b" and "c" are parameters 1 and
  // 2. Numbering starts at 1; the indexes 0 and 3 return the given default.
  S.AddCode(Variant(SegmentParamsMarker));
  S.AddCode(Variant(String("b")));
  S.AddCode(Variant(String("c")));
  EXPECT_EQ(S.ParamsCount(), 2);
  EXPECT_EQ(VarToStr(S.GetParam(1, Variant())), "b");
  EXPECT_EQ(VarToStr(S.GetParam(2, Variant())), "c");
  EXPECT_EQ(VarToStr(S.GetParam(0, Variant(String("d")))), "d");
  EXPECT_EQ(VarToStr(S.GetParam(3, Variant(String("d")))), "d");
}

// ---- Streams ----

TEST(TYVCLStream, LoadFromStringsEndsWithALineFeedAndTwoNuls) {
  TYVCLStream S;
  TStringList L;
  S.LoadFromStrings(&L);
  ASSERT_EQ(S.GetInput()->GetSize(), 3);
  const char* M = static_cast<const char*>(S.GetInput()->GetMemory());
  // The explicit length matters, since a String built from the bare literal would stop at the
  // first zero byte.
  EXPECT_EQ(String(M, 3), String("\n\0\0", 3));
  L.Add("ab");
  L.Add("c");
  S.LoadFromStrings(&L);
  // Loading replaces the earlier text. Each string gets a line feed, 5 bytes here, and the closing
  // line feed and two zero bytes make 8.
  EXPECT_EQ(String(static_cast<const char*>(S.GetInput()->GetMemory()), 8), String("ab\nc\n\n\0\0", 8));
}

TEST(TYVCLStream, LineAndColumnFollowGetAndUnget) {
  TYVCLStream S;
  S.LoadFromText("ab");
  EXPECT_EQ(S.get_char(), 'a');
  EXPECT_EQ(S.get_char(), 'b');
  EXPECT_EQ(S.yycolno, 2);
  EXPECT_EQ(S.get_char(), '\n');
  // yylineno counts the line feeds already read, so it is 0 on the first line, and putting a line
  // feed back lowers it again.
  EXPECT_EQ(S.yylineno, 1);
  EXPECT_EQ(S.yycolno, 0);
  S.unget_char('\n');
  EXPECT_EQ(S.yylineno, 0);
  EXPECT_EQ(S.get_char(), '\n');
  EXPECT_EQ(S.get_char(), '\0');
  EXPECT_EQ(S.get_char(), '\0');
  EXPECT_EQ(S.get_char(), '\0');  // past the end
  S.unget_char('\0');
  EXPECT_EQ(S.get_char(), '\0');  // still past the end, not the last byte again
}

TEST(TYVCLStream, MessagesAndFatalGoToTheOutput) {
  TYVCLStream S;
  S.message("one");
  S.fatal("two");
  EXPECT_TRUE(S.yyfatal);
  TStringList L;
  S.SaveToStrings(&L);
  ASSERT_EQ(L.GetCount(), 2);
  EXPECT_EQ(L.Get(0), "one");
  EXPECT_EQ(L.Get(1), "two");
}

struct TTempFile {
  FILE* F = std::tmpfile();
  ~TTempFile() {
    // tmpfile returns null when it cannot create the file, and fclose must not be given null.
    if (F) std::fclose(F);
  }
  String Contents() {
    // C demands a flush or a reposition between writing to a stream and reading from it.
    std::fflush(F);
    std::rewind(F);
    String S;
    // An int keeps EOF apart from the byte 0xFF.
    int C;
    while ((C = std::fgetc(F)) != EOF) S.push_back(Char(C));
    return S;
  }
};

TEST(TYConStream, ReadsLinesInOrderWithTheLineFeedLast) {
  TTempFile In, Out;
  std::fputs("ab\nc\n", In.F);
  std::rewind(In.F);
  TYConStream S(In.F, Out.F);
  String Got;
  for (Char C; (C = S.get_char()) != 0;) Got += C;
  EXPECT_EQ(Got, "ab\nc\n");
  EXPECT_EQ(S.yylineno, 2);
  S.put_char('x');
  // A zero character writes nothing: the output goes straight from x to the line feed.
  S.put_char('\0');
  S.put_char('\n');
  S.message("m");
  std::fflush(Out.F);
  EXPECT_EQ(Out.Contents(), "x\nm\n");
}

TEST(TYConStream, ALastLineWithoutItsLineFeedGetsOne) {
  TTempFile In, Out;
  std::fputs("ab", In.F);
  std::rewind(In.F);
  TYConStream S(In.F, Out.F);
  String Got;
  for (Char C; (C = S.get_char()) != 0;) Got += C;
  EXPECT_EQ(Got, "ab\n");
  EXPECT_EQ(S.yylineno, 1);
}

TEST(TYConStream, FatalReportsWithoutEndingTheProcess) {
  TTempFile In, Out;
  TYConStream S(In.F, Out.F);
  // Exactly BufferSize characters can be put back; the next one is refused.
  for (Integer I = 0; I < TYConStream::BufferSize; ++I) S.unget_char('a');
  EXPECT_FALSE(S.yyfatal);
  S.unget_char('a');  // one too many: refused, reported, the process goes on
  EXPECT_TRUE(S.yyfatal);
  EXPECT_EQ(Out.Contents(), "Fatal error: input buffer overflow\n");
}

TEST(TYConStream, ALineLongerThanTheBufferComesInChunks) {
  TTempFile In, Out;
  // The text must be longer than TYConStream::BufferSize for this test to mean anything. A break
  // between chunks must add no line feed and no line, hence the count of 2.
  String Long(5000, 'x');
  std::fputs((Long + "\nend\n").c_str(), In.F);
  std::rewind(In.F);
  TYConStream S(In.F, Out.F);
  String Got;
  for (Char C; (C = S.get_char()) != 0;) Got += C;
  EXPECT_EQ(Got, Long + "\nend\n");
  EXPECT_EQ(S.yylineno, 2);
  EXPECT_FALSE(S.yyfatal);
}

// ---- Parser messages ----

TEST(TYParser, SyntaxErrorNamesTheLine) {
  TYVCLStream S;
  S.LoadFromText("a b");
  // The stream is declared first and the parser last, so they are destroyed in the opposite order
  // and none outlives what it was built on.
  TVyxREFINELEXLex L(&S);
  TVyxREFINEParser P(&L);
  int Errors = 0;
  P.OnError = [&](TYParser* Sender) {
    EXPECT_EQ(Sender, &P);
    ++Errors;
  };
  EXPECT_EQ(P.yyparse(), 1);
  EXPECT_EQ(S.GetOutputText(), "syntax error at line 1\n");
  EXPECT_EQ(Errors, 1);
  EXPECT_EQ(P.GetErrorCount(), 1);
}

TEST(TYParser, PublishesItsLexer) {
  TYVCLStream S;
  TVyxREFINELEXLex L(&S);
  TVyxREFINEParser P(nullptr);
  ASSERT_EQ(GetPropCount(TVyxREFINEParser::StaticClass()), 1);
  EXPECT_EQ(GetObjectProp(&P, "YLex"), nullptr);
  P.SetYLex(&L);
  EXPECT_EQ(GetObjectProp(&P, "YLex"), &L);
}

TEST(TYParser, WithoutALexerNothingIsReported) {
  TVyxREFINEParser P(nullptr);
  P.yyerror("syntax error");  // no lexer, no stream: nothing to write to
  EXPECT_EQ(P.Getyylineno(), 0);
  EXPECT_EQ(P.yyparse(), 0);  // no tokens: the empty query
}

TEST(TYParser, StackOverflowIsReportedAndRejected) {
  struct Case {
    Integer Depth;
    bool Ok;
  };
  // The start state, one state per "(", and the inner expression and ")" must fit in 1,024 entries.
  for (Case C : {Case{1021, true}, Case{1022, false}, Case{1024, false}}) {
    SCOPED_TRACE(C.Depth);
    TYVCLStream S;
    S.LoadFromText(String(size_t(C.Depth), '(') + "a" + String(size_t(C.Depth), ')'));
    TVyxREFINELEXLex L(&S);
    TVyxREFINEParser P(&L);
    EXPECT_EQ(P.yyparse(), C.Ok ? 0 : 1);
    EXPECT_EQ(S.GetOutputText(), C.Ok ? "" : "yyparse stack overflow at line 1\n");
    // Parentheses add no codes, so 1021 of them still leave two, the 0 and the word. After an
    // overflow the list is empty.
    EXPECT_EQ(P.Code->GetCount(), C.Ok ? 2 : 0);
  }
}

// ---- Lexer ----

TEST(TVyxREFINELEXLex, Tokens) {
  TYVCLStream S;
  S.LoadFromText("Near or1 \"a 'b\" '' ( ) + - | # \x80\xE9t\xE9");
  TVyxREFINELEXLex L(&S);
  std::vector<std::pair<Integer, String>> Got;
  // yylval.Text is read only for words and phrases; for other tokens it is not part of the check.
  for (Integer T; (T = L.yylex()) != 0;) Got.push_back({T, T == WORD || T == STRING ? L.yylval.Text : ""});
  // Keywords match in any case, and the longest match makes "or1" a word. A quote of the other
  // kind is kept inside a phrase. A character outside the rules comes back as its own byte value,
  // 0x80 and not a negative number.
  std::vector<std::pair<Integer, String>> Want = {
      {NEAR, ""}, {WORD, "or1"}, {STRING, "a 'b"}, {STRING, ""}, {'(', ""}, {')', ""}, {'+', ""},
      {'-', ""},  {'|', ""},     {'#', ""},        {0x80, ""},   {WORD, "\xE9t\xE9"}};
  EXPECT_EQ(Got, Want);
  EXPECT_FALSE(L.yyfailed());
}

TEST(TVyxREFINELEXLex, KeywordSearch) {
  struct Case {
    const char* Word;
    Integer Token;
  };
  // "ANDROID" begins with a keyword, and "A" and "NEA" begin one, so a lookup that compared only
  // the common part would fail here.
  for (Case C : {Case{"AND", AND}, Case{"OR", OR}, Case{"NOT", NOT}, Case{"NEAR", NEAR}, Case{"ANDROID", 0},
                 Case{"A", 0}, Case{"ZZ", 0}, Case{"", 0}, Case{"NEA", 0}}) {
    SCOPED_TRACE(C.Word);
    EXPECT_EQ(TVyxREFINELEXLex::FindKeyword(C.Word), C.Token);
  }
}

TEST(TVyxREFINELEXLex, LongTokensAreRefusedWithoutOverrun) {
  struct Case {
    String Text;
    bool Ok;
  };
  // The limit is 255 characters and the quotes count: 253 letters and two quotes just fit, 254 do
  // not. In the last case the refusal comes after "a AND", and the code already made for it must
  // go.
  const Case Cases[] = {
      {String(255, 'w'), true},
      {String(256, 'w'), false},
      {String(5000, 'w'), false},
      {"\"" + String(253, 'p') + "\"", true},
      {"\"" + String(254, 'p') + "\"", false},
      {"a AND " + String(300, 'w') + " OR b", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text.size());
    TYVCLStream S;
    S.LoadFromText(C.Text);
    TVyxREFINELEXLex L(&S);
    TVyxREFINEParser P(&L);
    EXPECT_EQ(P.yyparse(), C.Ok ? 0 : 1);
    EXPECT_EQ(S.GetOutputText(), C.Ok ? "" : "token too long\n");
    EXPECT_EQ(P.Code->GetCount() > 0, C.Ok);
  }
}

}  // namespace

namespace {

TEST(TSegment, SaveWritesAListValue) {
  TSegment S;
  S.AddCode(Variant(5));
  S.AddCode(Variant(String("ab")));
  S.AddCode(Variant(Byte(1)));
  TMemoryStream M;
  {
    TWriter W(&M);
    ASSERT_TRUE(S.Save(&W));
  }
  // The Byte 1 is written as vaInt8, just like the Integer 5, so the list value does not keep the
  // two apart. The closing vaNull ends the list.
  const unsigned char Want[] = {vaList, vaInt8, 5, vaString, 2, 'a', 'b', vaInt8, 1, vaNull};
  ASSERT_EQ(M.GetSize(), Int64(sizeof(Want)));
  EXPECT_EQ(std::memcmp(M.GetMemory(), Want, sizeof(Want)), 0);
}

TEST(TSegment, SaveAndLoadRoundTrip) {
  TSegment S;
  S.AddCode(Variant(SegmentParamsMarker));
  S.AddCode(Variant(short(-300)));
  S.AddCode(Variant(1.5));
  S.AddCode(Variant(Currency(2)));
  S.AddCode(Variant::FromDate(45000.25));
  // In the saved form above, vaString has a length of one byte; 300 characters do not fit that.
  S.AddCode(Variant(String(300, 'l')));
  S.AddCode(Variant(Byte(4)));
  TMemoryStream M;
  {
    TWriter W(&M);
    ASSERT_TRUE(S.Save(&W));
  }
  M.SetPosition(0);
  TSegment L;
  // Load must replace what is there: with "old" kept, the count would be 8.
  L.AddCode(Variant(String("old")));
  {
    TReader R(&M);
    ASSERT_TRUE(L.Load(&R));
  }
  ASSERT_EQ(L.GetCount(), 7);
  EXPECT_EQ(L.ParamsCount(), 6);
  EXPECT_EQ(VarType(L.GetCode(1)), varInteger);
  EXPECT_EQ(int(L.GetCode(1)), -300);
  EXPECT_EQ(VarType(L.GetCode(2)), varDouble);
  EXPECT_EQ(double(L.GetCode(2)), 1.5);
  EXPECT_EQ(double(L.GetCode(3)), 2.0);
  EXPECT_EQ(double(L.GetCode(4)), 45000.25);
  EXPECT_EQ(VarToStr(L.GetCode(5)), String(300, 'l'));
  // The Byte comes back as an Integer, so after loading, the variant type no longer marks an
  // operator.
  EXPECT_EQ(VarType(L.GetCode(6)), varInteger);
}

TEST(TSegment, SaveAndLoadReportFailure) {
  TSegment S;
  S.AddCode(Variant(true));  // no list value holds a Boolean code
  TMemoryStream M;
  {
    TWriter W(&M);
    EXPECT_FALSE(S.Save(&W));
  }
  // The string claims 9 characters but only one follows, so the reader runs out of data. Load must
  // report this by returning false, not by letting an exception out.
  const unsigned char Cut[] = {vaList, vaInt8, 5, vaString, 9, 'a'};
  TMemoryStream C;
  C.Write(Cut, sizeof(Cut));
  C.SetPosition(0);
  TSegment L;
  TReader R(&C);
  EXPECT_FALSE(L.Load(&R));
}

}  // namespace
