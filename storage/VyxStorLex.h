// The storage package's names for the shared markup tokens and lexer base.
#pragma once

#include "VyxWebLex.h"

using TVyxStorTokenType = TVyxWebTokenType;
using TVyxStorToken = TVyxWebToken;
using TVyxStorEofToken = TVyxWebEofToken;
using TVyxStorTextToken = TVyxWebTextToken;
using TVyxStorLex = TVyxWebLex;

// A tag token whose parameterless constructor (the one Clone uses) keeps its attribute lines
// sorted, ignoring lines equal to one already there (case aside). Made with a name, its list is
// the plain one of the shared token.
class TVyxStorTagToken : public TVyxWebTagToken {
  VYX_CLASS(TVyxStorTagToken, TVyxWebTagToken)
  TVyxStorTagToken();
  explicit TVyxStorTagToken(const String& AName) : TVyxWebTagToken(AName) {}
};
