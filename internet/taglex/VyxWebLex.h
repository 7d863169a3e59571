// Markup tokens and the lexer base: a stateless reader of tokens from a stream positioned by the caller.
#pragma once

#include "Classes.h"

enum TVyxWebTokenType { ttEOF, ttBAD, ttTEXT, ttTAG, ttTERM };

class TVyxWebToken : public TObject {
  VYX_CLASS(TVyxWebToken, TObject)
  TVyxWebToken() = default;
  // A new token of the same class, made through its parameterless constructor.
  virtual TVyxWebToken* Clone();
  TVyxWebTokenType TokenType = ttEOF;
};

class TVyxWebEofToken : public TVyxWebToken {
  VYX_CLASS(TVyxWebEofToken, TVyxWebToken)
  TVyxWebEofToken() { TokenType = ttEOF; }
};

class TVyxWebBADToken : public TVyxWebToken {
  VYX_CLASS(TVyxWebBADToken, TVyxWebToken)
  TVyxWebBADToken() { TokenType = ttBAD; }
};

class TVyxWebTextToken : public TVyxWebToken {
  VYX_CLASS(TVyxWebTextToken, TVyxWebToken)
  TVyxWebTextToken() { TokenType = ttTEXT; }
  explicit TVyxWebTextToken(const String& AText) : Text(AText) { TokenType = ttTEXT; }
  TVyxWebToken* Clone() override;
  String Text;
};

// A tag: Text is the name as written ("/b" for an end tag, "!--" for a comment); each attribute is
// a line name=value whose object slot holds the source offset of the value.
class TVyxWebTagToken : public TVyxWebTextToken {
  VYX_CLASS(TVyxWebTagToken, TVyxWebTextToken)
  TVyxWebTagToken();
  explicit TVyxWebTagToken(const String& AName);
  ~TVyxWebTagToken() override;
  TVyxWebToken* Clone() override;
  // Nothing when there is no attribute of that name.
  void SetPosition(const String& Name, Integer Position);
  // -1 when there is no attribute of that name.
  Integer GetPosition(const String& Name) const;
  TStringList* Attributes;
};

class TVyxWebLex : public TObject {
  VYX_CLASS(TVyxWebLex, TObject)
  TVyxWebLex() = default;
  virtual TSysCharSet GetDelimChars() const;
  virtual TSysCharSet GetQuoteChars() const;
  virtual TSysCharSet GetSpaceChars() const;
  // A new token owned by the caller.
  virtual TVyxWebToken* GetToken(TStream* Stream) = 0;

  // One byte; #0 at the end of input, where the position does not move.
  Char GetNextChar(TStream* Stream);
  void BackChar(TStream* Stream);
  bool IsEof(TStream* Stream);
  void SkipSpaces(TStream* Stream);
  // The longest run of characters neither in Delims nor blank; NUL bytes are dropped.
  String GetWord(TStream* Stream, const TSysCharSet& Delims);
  // A string in quotes (ended by its quote, a line break or the end of input), or a word.
  String GetString(TStream* Stream, const TSysCharSet& Delims);
};
