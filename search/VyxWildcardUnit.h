// The wildcard matcher of the search language: "*" stands for any run of word characters, "?" for
// any one character (a delimiter included); a wildcard word always begins right after a delimiter.
#pragma once

#include <vector>

#include "Classes.h"

class TVyxStreamBytes;

enum TVyxWCTokenType { ttConst, ttAnySymbols, ttAnySymbol };

struct TVyxWCTemplateToken {
  String Text;
  TVyxWCTokenType TokenType = ttConst;
};
using TVyxWCTemplateTokens = std::vector<TVyxWCTemplateToken>;

class TVyxWildcardProcessor : public TObject {
  VYX_CLASS(TVyxWildcardProcessor, TObject)
  TVyxWildcardProcessor() = default;

  void SetMatchCase(Boolean Value) { FMatchCase = Value; }
  Boolean GetMatchCase() const { return FMatchCase; }

  // The next occurrence of Template from the stream's position: its offset (past the delimiter
  // before it), or -1. FoundText gets the matched text and the stream is left after it.
  Integer FindWildcard(const String& Template, TStream* Stream, String& FoundText, Boolean WholeWords,
                       Char AnySingle, Char AnySequence);
  // Matches Tokens[Index..] from the stream's position. Search looks for the first literal forward
  // (not past a delimiter unless AcrossDelimiters); otherwise the tokens must match right there.
  // Returns the start of the match and sets EndPos to its end, or returns -1.
  Integer InternalFindWildcard(TStream* Stream, const TVyxWCTemplateTokens& Tokens, Integer Index,
                               Integer& EndPos, Boolean Search, Boolean AcrossDelimiters);

  // The token list FindWildcard matches for Template.
  static TVyxWCTemplateTokens MakeTokens(const String& Template, Boolean WholeWords, Char AnySingle,
                                         Char AnySequence);
  // FindWildcard over bytes already at hand, from From; the result and EndPos as 64-bit offsets.
  Int64 FindIn(TVyxStreamBytes& Bytes, Int64 From, const TVyxWCTemplateTokens& Tokens, Int64& EndPos);

 private:
  Boolean FMatchCase = false;
};
