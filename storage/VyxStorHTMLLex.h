// The storage package's tag lexer: the shared rules, returning the package's own tag tokens.
#pragma once

#include "VyxStorLex.h"
#include "VyxWebHTMLLex.h"

class TVyxStorHTMLLex : public TVyxWebHTMLLex {
  VYX_CLASS(TVyxStorHTMLLex, TVyxWebHTMLLex)
  TVyxStorHTMLLex() = default;

 protected:
  TVyxWebTagToken* NewTagToken(const String& Name) override { return new TVyxStorTagToken(Name); }
};
