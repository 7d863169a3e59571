/*
 * Token classes and the character-level reading that concrete lexers build GetToken from. The
 * lexer keeps no state of its own: the stream position is the only cursor, and one byte of
 * lookahead is done by reading it and stepping back.
 */
#include "VyxWebLex.h"

VYX_IMPLEMENT_CLASS(TVyxWebToken)
VYX_IMPLEMENT_CLASS(TVyxWebEofToken)
VYX_IMPLEMENT_CLASS(TVyxWebBADToken)
VYX_IMPLEMENT_CLASS(TVyxWebTextToken)
VYX_IMPLEMENT_CLASS(TVyxWebTagToken)
VYX_IMPLEMENT_CLASS(TVyxWebLex)

TVyxWebToken* TVyxWebToken::Clone() { return static_cast<TVyxWebToken*>(ClassType()->Create()); }

TVyxWebToken* TVyxWebTextToken::Clone() {
  // The cast holds because the base Clone creates the object from the runtime class, so a derived
  // token also comes back as its own type.
  auto* t = static_cast<TVyxWebTextToken*>(TVyxWebToken::Clone());
  t->Text = Text;
  return t;
}

TVyxWebTagToken::TVyxWebTagToken() : Attributes(new TStringList) { TokenType = ttTAG; }

TVyxWebTagToken::TVyxWebTagToken(const String& AName) : TVyxWebTextToken(AName), Attributes(new TStringList) {
  TokenType = ttTAG;
}

TVyxWebTagToken::~TVyxWebTagToken() { delete Attributes; }

TVyxWebToken* TVyxWebTagToken::Clone() {
  auto* t = static_cast<TVyxWebTagToken*>(TVyxWebTextToken::Clone());
  for (Integer i = 0; i < Attributes->Count(); ++i) t->Attributes->AddObject(Attributes->Get(i), Attributes->GetObject(i));
  return t;
}

void TVyxWebTagToken::SetPosition(const String& Name, Integer Position) {
  Integer i = Attributes->IndexOfName(Name);
  // The object slot carries a plain number cast to a pointer; it must never be dereferenced or
  // freed as an object.
  if (i >= 0) Attributes->PutObject(i, reinterpret_cast<TObject*>(intptr_t(Position)));
}

Integer TVyxWebTagToken::GetPosition(const String& Name) const {
  Integer i = Attributes->IndexOfName(Name);
  return i < 0 ? -1 : Integer(reinterpret_cast<intptr_t>(Attributes->GetObject(i)));
}

TSysCharSet TVyxWebLex::GetSpaceChars() const { return TSysCharSet{'\t', '\n', '\r', ' '}; }
TSysCharSet TVyxWebLex::GetQuoteChars() const { return TSysCharSet{'"', '\''}; }
TSysCharSet TVyxWebLex::GetDelimChars() const { return GetSpaceChars(); }

Char TVyxWebLex::GetNextChar(TStream* Stream) {
  Char c = 0;
  if (Stream->Read(&c, 1) != 1) return 0;
  return c;
}

// Valid only after a byte was really read: at the end GetNextChar does not move, and stepping back
// would deliver the last byte again.
void TVyxWebLex::BackChar(TStream* Stream) { Stream->Seek(Int64(-1), soCurrent); }

bool TVyxWebLex::IsEof(TStream* Stream) { return Stream->Position() >= Stream->Size(); }

void TVyxWebLex::SkipSpaces(TStream* Stream) {
  const TSysCharSet spaces = GetSpaceChars();
  while (!IsEof(Stream)) {
    if (!spaces.Contains(GetNextChar(Stream))) {
      BackChar(Stream);
      return;
    }
  }
}

String TVyxWebLex::GetWord(TStream* Stream, const TSysCharSet& Delims) {
  const TSysCharSet stop = Delims + GetSpaceChars();
  String result;
  while (!IsEof(Stream)) {
    Char c = GetNextChar(Stream);
    if (stop.Contains(c)) {
      BackChar(Stream);
      break;
    }
    // The result may be empty, either because a stop character came first or because only NUL
    // bytes were read.
    if (c != 0) result += c;
  }
  return result;
}

String TVyxWebLex::GetString(TStream* Stream, const TSysCharSet& Delims) {
  if (IsEof(Stream)) return String();
  Char q = GetNextChar(Stream);
  if (!GetQuoteChars().Contains(q)) {
    BackChar(Stream);
    return GetWord(Stream, Delims);
  }
  String result;
  while (!IsEof(Stream)) {
    Char c = GetNextChar(Stream);
    // The ending character is consumed but not returned. Delims do not count inside quotes, so
    // "a>b" is read whole even when '>' is a delimiter.
    if (c == q || c == '\r' || c == '\n') break;
    result += c;
  }
  return result;
}
