// The forgiving HTML/XML tag lexer: text words, single blanks for runs of white space, tags with
// attributes (each value with its source offset) and the end of input. It never rejects input.
#pragma once

#include "VyxWebLex.h"

class TVyxWebHTMLLex : public TVyxWebLex {
  VYX_CLASS(TVyxWebHTMLLex, TVyxWebLex)
  TVyxWebHTMLLex() = default;
  TSysCharSet GetDelimChars() const override;
  TVyxWebToken* GetToken(TStream* Stream) override;

 protected:
  // The token made for every tag; a package with its own token classes returns its own.
  virtual TVyxWebTagToken* NewTagToken(const String& Name);
  virtual TVyxWebTextToken* NewTextToken(const String& Text);
  virtual TVyxWebToken* NewEofToken();
};
