// The lexer of the refine expression language: words, quoted phrases, the keywords AND, OR, NOT and
// NEAR, and single characters as their own tokens.
#pragma once

#include "VyxYParser.h"

// Token numbers as the parser sees them; characters are tokens of their own code. In a namespace,
// since names such as WORD are taken by the platform's Windows types.
namespace VyxRefineToken {
constexpr Integer AND = 257;
constexpr Integer OR = 258;
constexpr Integer NOT = 259;
constexpr Integer NEAR = 260;
constexpr Integer WORD = 261;
constexpr Integer STRING = 262;
}  // namespace VyxRefineToken

class TVyxREFINELEXLex : public TYLex {
  VYX_CLASS(TVyxREFINELEXLex, TYLex)
  explicit TVyxREFINELEXLex(TYStream* Stream) : TYLex(Stream) {}

  Integer yylex() override;
  TYValue* GetYYlvalPonter() override { return &yylval; }

  // The keyword token of an upper-cased word, or 0 when it is none.
  static Integer FindKeyword(const String& UpperWord);

  TYValue yylval;

 protected:
  void yyaction(Integer Rule) override;
};
