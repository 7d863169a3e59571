#include "VYXREFINELEX.h"

VYX_IMPLEMENT_CLASS(TVyxREFINELEXLex)

namespace {

using namespace VyxRefineToken;

// Rules, in priority order:
//  1 word:    [A-Za-z0-9_.*?\xC0-\xFF]+
//  2 phrase:  "[^"\0]*"
//  3 phrase:  '[^'\0]*'
//  4 blank:   ' '
//  5 space:   [ \t\n\f\r]
//  6 char:    [^\n\0]
constexpr TYCharSet WordChars = TYCharSet()
                                    .AddRange('A', 'Z')
                                    .AddRange('a', 'z')
                                    .AddRange('0', '9')
                                    .Add('_')
                                    .Add('.')
                                    .Add('*')
                                    .Add('?')
                                    .AddRange(192, 255);
constexpr TYCharSet Only(Byte C) { return TYCharSet().Add(C); }
constexpr TYCharSet NotQuoteOrNul(Byte Q) { return TYCharSet().Add(Q).Add(0).Inverted(); }
constexpr TYCharSet OtherSpace = TYCharSet().Add('\t').Add('\f').Add('\r');
// Characters of rule 6 alone: not a word character, quote, blank, space, line feed or #0.
constexpr TYCharSet LoneChars = [] {
  TYCharSet S = WordChars;
  S.Add('"').Add('\'').Add(' ').Add('\t').Add('\f').Add('\r').Add('\n').Add(0);
  return S.Inverted();
}();

// States: 0 and 1 start a token (not at / at a line start; the language does not tell them apart).
//  2 first word char   3 more word chars   4 after "   5 inside "   6 closing "
//  7 after '           8 inside '          9 closing '  10 blank   11 tab, FF, CR
//  12 line feed        13 other character
constexpr Integer yyk[] = {1, 6, 1, 6, 2, 6, 3, 4, 5, 6, 5, 6, 5, 6};
constexpr Integer yym[] = {1, 6, 1, 6, 2, 6, 3, 4, 5, 6, 5, 6, 5, 6};
//                         0   1   2  3  4  5  6  7  8  9  10 11  12  13
constexpr Integer yykl[] = {0, 0, 0, 2, 3, 4, 4, 5, 6, 6, 7, 10, 12, 13};
constexpr Integer yykh[] = {-1, -1, 1, 2, 3, 3, 4, 5, 5, 6, 9, 11, 12, 13};
constexpr Integer yyml[] = {0, 0, 0, 2, 3, 4, 4, 5, 6, 6, 7, 10, 12, 13};
constexpr Integer yymh[] = {-1, -1, 1, 2, 3, 3, 4, 5, 5, 6, 9, 11, 12, 13};

constexpr TYTransition yyt[] = {
    // state 0 and 1
    {WordChars, 2}, {Only('"'), 4}, {Only('\''), 7}, {Only(' '), 10}, {OtherSpace, 11}, {Only('\n'), 12},
    {LoneChars, 13},
    // 2, 3
    {WordChars, 3},
    // 4, 5
    {NotQuoteOrNul('"'), 5}, {Only('"'), 6},
    // 7, 8
    {NotQuoteOrNul('\''), 8}, {Only('\''), 9},
};
//                         0  1  2  3  4  5   6  7   8   9   10  11  12  13
constexpr Integer yytl[] = {0, 0, 7, 7, 8, 8, 10, 10, 10, 12, 12, 12, 12, 12};
constexpr Integer yyth[] = {6, 6, 7, 7, 9, 9, 9, 11, 11, 11, 11, 11, 11, 11};

constexpr TYLexTables Tables{yyk, yym, yyt, yykl, yykh, yyml, yymh, yytl, yyth};

struct TKeyword {
  const char* Word;
  Integer Token;
};
// Sorted by character codes for the binary search.
constexpr TKeyword Keywords[] = {{"AND", AND}, {"NEAR", NEAR}, {"NOT", NOT}, {"OR", OR}};

}  // namespace

Integer TVyxREFINELEXLex::FindKeyword(const String& UpperWord) {
  Integer Low = 1, High = Integer(std::size(Keywords));
  while (Low <= High) {
    Integer M = (Low + High) / 2;
    Integer C = UpperWord.compare(Keywords[M - 1].Word);
    if (C == 0) return Keywords[M - 1].Token;
    if (C > 0) Low = M + 1;
    else High = M - 1;
  }
  return 0;
}

Integer TVyxREFINELEXLex::yylex() { return yyrunlex(Tables); }

void TVyxREFINELEXLex::yyaction(Integer Rule) {
  switch (Rule) {
    case 1: {
      Integer K = FindKeyword(UpperCase(yytext));
      if (K != 0) {
        return_(K);
      } else {
        yylval.Text = yytext;
        return_(WORD);
      }
      break;
    }
    case 2:
    case 3:
      yylval.Text = yytext.substr(1, yytext.size() - 2);
      return_(STRING);
      break;
    case 4:
    case 5:
      break;  // separators
    case 6:
      returnc(yytext[0]);
      break;
  }
}
