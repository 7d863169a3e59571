// The scanning loop on a small lexer of its own: longest match, rule order, reject, yymore, yyless,
// start states, line starts and the echo of characters that no rule matches.
#include <gtest/gtest.h>

#include "VyxYParser.h"

namespace {

// Rules:
//  1 [a-z]+   "abc" is rejected; "abcd" keeps two characters   2 [a-z]
//  3 "@"      switches to start state 2                          4 [a-z]+ in start state 2, back to 0
//  5 "#"      kept for the next token (yymore)                   6 "-" at a line start
//  7 "-"      elsewhere                                          8 "\n" skipped
constexpr TYCharSet Lower = TYCharSet().AddRange('a', 'z');
constexpr TYCharSet Only(Byte C) { return TYCharSet().Add(C); }

// States: 0, 1 start (1 at a line start); 2, 3 start state 2; 4 one letter; 5 more letters;
// 6 "@"; 7 "#"; 8 "-" (rule 7); 9 "-" at a line start; 10 line feed; 11 letters in start state 2.
constexpr Integer yyk[] = {1, 2, 1, 3, 5, 7, 6, 8, 4};
constexpr Integer yykl[] = {0, 0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8};
constexpr Integer yykh[] = {-1, -1, -1, -1, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr TYTransition yyt[] = {
    {Lower, 4}, {Only('@'), 6}, {Only('#'), 7}, {Only('-'), 8}, {Only('\n'), 10},  // 0
    {Lower, 4}, {Only('@'), 6}, {Only('#'), 7}, {Only('-'), 9}, {Only('\n'), 10},  // 1
    {Lower, 11},                                                                  // 2, 3
    {Lower, 5},                                                                   // 4, 5
    {Lower, 11},                                                                  // 11
};
constexpr Integer yytl[] = {0, 5, 10, 10, 11, 11, 12, 12, 12, 12, 12, 12};
constexpr Integer yyth[] = {4, 9, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12};
constexpr TYLexTables Tables{yyk, yyk, yyt, yykl, yykh, yykl, yykh, yytl, yyth};

class TToyLex : public TYLex {
 public:
  using TYLex::TYLex;
  Integer yylex() override { return yyrunlex(Tables); }
  TYValue* GetYYlvalPonter() override { return &yylval; }
  TYValue yylval;

 protected:
  void yyaction(Integer Rule) override {
    switch (Rule) {
      case 1:
        if (yytext == "abc") {
          reject();
          return;
        }
        if (yytext == "abcd") yyless(2);
        return_(1);
        break;
      case 2: return_(2); break;
      case 3: start(2); break;
      case 4:
        start(0);
        return_(4);
        break;
      case 5: yymore(); break;
      case 6: return_(6); break;
      case 7: return_(7); break;
      case 8: break;
    }
  }
};

TEST(TYLex, ScanningLoop) {
  struct Case {
    const char* Id;
    const char* Input;
    const char* Tokens;
    const char* Echo;
  };
  const Case Cases[] = {
      {"LongestMatch", "ab z", "1:ab 1:z", " "},
      {"Reject", "abc", "2:a 1:bc", ""},
      {"Yyless", "abcd", "1:ab 1:cd", ""},
      {"Echo", "ab1cd", "1:ab 1:cd", "1"},
      {"StartState", "@xy z", "4:xy 1:z", " "},
      {"Yymore", "#ab", "1:#ab", ""},
      {"LineStart", "-a\n-b", "7:- 1:a 6:- 1:b", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Id);
    TYVCLStream S;
    S.LoadFromText(C.Input);
    TToyLex L(&S);
    String Got;
    for (Integer T; (T = L.yylex()) != 0;) Got += (Got.empty() ? "" : " ") + IntToStr(T) + ":" + L.yytext;
    EXPECT_EQ(Got, C.Tokens);
    EXPECT_EQ(S.GetOutputText(), C.Echo);
    EXPECT_FALSE(L.yyfailed());
    EXPECT_EQ(S.GetInput()->GetSize(), 0);  // the end of input clears the stream
  }
}

TEST(TYLex, EchoAndWithoutAStream) {
  TToyLex L(nullptr);
  EXPECT_EQ(L.yylex(), 0);
  L.yytext = "xy";
  L.echo();  // nowhere to write: nothing happens
  TYVCLStream S;
  TToyLex M(&S);
  M.yytext = "xy";
  M.echo();
  EXPECT_EQ(S.GetOutputText(), "xy");
  EXPECT_EQ(M.GetTextLen(), 2);
}

TEST(TYLex, LimitsReportThroughTheStream) {
  TYVCLStream S;
  TToyLex L(&S);
  L.fatal("too many rules");
  EXPECT_TRUE(L.yyfailed());
  EXPECT_EQ(L.yylex(), 0);
  EXPECT_EQ(S.GetOutputText(), "too many rules\n");
}

}  // namespace
