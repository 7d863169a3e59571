// The parser of the refine expression language: compiles an expression into postfix code.
//
//   TYVCLStream Stream;  Stream.LoadFromText(Expression);
//   TVyxREFINELEXLex Lex(&Stream);  TVyxREFINEParser Parser(&Lex);
//   if (Parser.yyparse() == 0) ... Parser.Code ...  else ... Stream.SaveToStrings(Messages) ...
#pragma once

#include "VYXREFINELEX.h"
#include "VyxBaseRefine.h"

class TVyxREFINEParser : public TYVyxRefineBaseParser {
  VYX_CLASS(TVyxREFINEParser, TYVyxRefineBaseParser)
  explicit TVyxREFINEParser(TYLex* Lex) : TYVyxRefineBaseParser(Lex) {}

  Integer yyparse() override;

 protected:
  void yyaction(Integer Rule) override;
};

// Compiles Expression into Code (cleared first). False for a bad expression, with the message lines
// in Messages when it is given; never raises for bad input.
Boolean VyxRefineCompile(const String& Expression, TSegment* Code, String* Messages = nullptr);
