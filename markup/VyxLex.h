// Tokens and the lexer base: character classes and the word and string readers the format lexers
// are built on. A lexer reads its stream forward one byte at a time.
#pragma once

#include <bitset>

#include "Classes.h"

enum class TVyxTokenType { ttEOF, ttBAD, ttTEXT, ttTAG, ttTERM };

// A set of 8-bit characters.
class TCharSet {
 public:
  TCharSet() = default;
  TCharSet(std::initializer_list<unsigned char> Chars) {
    for (unsigned char C : Chars) FBits.set(C);
  }
  Boolean Contains(Char C) const { return FBits.test(static_cast<unsigned char>(C)); }
  TCharSet& Include(Char C) { FBits.set(static_cast<unsigned char>(C)); return *this; }
  friend TCharSet operator+(const TCharSet& A, const TCharSet& B) { TCharSet R; R.FBits = A.FBits | B.FBits; return R; }
  friend bool operator==(const TCharSet&, const TCharSet&) = default;

 private:
  std::bitset<256> FBits;
};

class TVyxToken : public TObject {
  VYX_CLASS(TVyxToken, TObject)
  TVyxToken() = default;
  // A new token of the same class with the same contents; the caller owns it.
  virtual TVyxToken* Clone() const;
  TVyxTokenType GetTokenType() const { return FTokenType; }
  void SetTokenType(TVyxTokenType Value) { FTokenType = Value; }
  TVyxTokenType TokenType() const { return FTokenType; }

 protected:
  TVyxTokenType FTokenType = TVyxTokenType::ttEOF;
};

class TVyxEofToken : public TVyxToken {
  VYX_CLASS(TVyxEofToken, TVyxToken)
  TVyxEofToken() { FTokenType = TVyxTokenType::ttEOF; }
};

class TVyxBADToken : public TVyxToken {
  VYX_CLASS(TVyxBADToken, TVyxToken)
  TVyxBADToken() { FTokenType = TVyxTokenType::ttBAD; }
};

class TVyxTextToken : public TVyxToken {
  VYX_CLASS(TVyxTextToken, TVyxToken)
  TVyxTextToken() { FTokenType = TVyxTokenType::ttTEXT; }
  explicit TVyxTextToken(const String& Text) : TVyxTextToken() { FTokenText = Text; }
  TVyxToken* Clone() const override;
  const String& GetTokenText() const { return FTokenText; }
  void SetTokenText(const String& Value) { FTokenText = Value; }
  const String& TokenText() const { return FTokenText; }

 protected:
  String FTokenText;
};

// TokenText holds the tag's name; Attributes one NAME=VALUE line per attribute, each line's object
// slot holding the attribute's position.
class TVyxTagToken : public TVyxTextToken {
  VYX_CLASS(TVyxTagToken, TVyxTextToken)
  TVyxTagToken();
  explicit TVyxTagToken(const String& Text);
  ~TVyxTagToken() override;
  TVyxToken* Clone() const override;

  TStringList* GetAttributes() const { return FAttributes; }
  TStringList* Attributes() const { return FAttributes; }
  // Value becomes the attribute's value ("" when absent); true when that value is not empty.
  Boolean GetAttr(const String& Name, String& Value) const;
  // -1 when there is no such attribute.
  Integer GetPosition(const String& Name) const;
  // Does nothing when there is no such attribute.
  void SetPosition(const String& Name, Integer Pos);
  // Adds NAME=VALUE with its position.
  void AddAttribute(const String& Name, const String& Value, Integer Pos = -1);

 protected:
  TStringList* FAttributes;
};

class TVyxLex : public TObject {
  VYX_CLASS(TVyxLex, TObject)
  TVyxLex() = default;

  virtual TCharSet GetDelimChars() const { return GetSpaceChars(); }
  virtual TCharSet GetQuoteChars() const { return TCharSet{'"', '\''}; }
  virtual TCharSet GetSpaceChars() const { return TCharSet{9, 10, 13, 32}; }
  // The next token, which the caller owns; raises EAbstractError here.
  virtual TVyxToken* GetToken(TStream* Stream);

  // One byte; character 0 at the end of the stream, where the position does not move.
  Char GetNextChar(TStream* Stream);
  // Steps back over the byte read last. A read that hit the end consumed nothing, so a step back
  // after it leaves the position where it is.
  void BackChar(TStream* Stream);
  Boolean IsEof(TStream* Stream);
  void SkipSpaces(TStream* Stream);
  // Reads up to a delimiter or blank, which is left in the stream.
  String GetWord(TStream* Stream, const TCharSet& Delimiters);
  // A quoted string without its quotes (never across a line end), or a word when unquoted.
  String GetString(TStream* Stream, const TCharSet& Delimiters);

 private:
  // Where the last read hit the end of which stream, so BackChar can tell it consumed nothing.
  TStream* FEndStream = nullptr;
  Int64 FEndPos = -1;
};

using TVyxLexClass = TClass;  // TVyxLex or a descendant
