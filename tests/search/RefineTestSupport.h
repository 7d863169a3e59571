// Helpers shared by the search tests.
#pragma once

#include "VyxREFINEParser.h"

// The code as text: a word is "0 w:text", an operator its number ("0 w:a 0 w:b 1").
inline String CodeText(const TSegment& Code) {
  String S;
  for (Integer I = 0; I < Code.GetCount(); ++I) {
    Variant V = Code.GetCode(I);
    if (!S.empty()) S += ' ';
    if (VarIsStr(V)) S += "w:" + VarToStr(V);
    else S += VarToStr(V);
  }
  return S;
}

struct TCompiled {
  bool Ok = false;
  String Code;
  String Messages;
};

inline TCompiled Compile(const String& Expression) {
  TCompiled R;
  TSegment Code;
  R.Ok = VyxRefineCompile(Expression, &Code, &R.Messages);
  R.Code = CodeText(Code);
  return R;
}
