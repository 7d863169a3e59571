/*
 * Supplies token copying and the byte-level readers for format lexers. The readers all go through
 * GetNextChar and give back a byte they don't want with BackChar, so both share a note of where a
 * read last hit the end of a stream. That note keeps a step back at the end from returning a byte
 * that was already used.
 */
#include "VyxLex.h"

VYX_IMPLEMENT_CLASS(TVyxToken)
VYX_IMPLEMENT_CLASS(TVyxEofToken)
VYX_IMPLEMENT_CLASS(TVyxBADToken)
VYX_IMPLEMENT_CLASS(TVyxTextToken)
VYX_IMPLEMENT_CLASS(TVyxTagToken)
VYX_IMPLEMENT_CLASS(TVyxLex)

namespace {

// Attribute positions ride in the string list's object slots.
TObject* PosToObject(Integer Pos) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(Pos)); }
Integer ObjectToPos(TObject* O) { return static_cast<Integer>(reinterpret_cast<intptr_t>(O)); }

}  // namespace

// ---- Tokens ----

TVyxToken* TVyxToken::Clone() const {
  // Creating through the class reference gives an object of the token's real class, which is why
  // the overrides may downcast what the inherited Clone returns.
  auto* T = static_cast<TVyxToken*>(ClassType()->Create());
  T->FTokenType = FTokenType;
  return T;
}

TVyxToken* TVyxTextToken::Clone() const {
  auto* T = static_cast<TVyxTextToken*>(inherited::Clone());
  T->FTokenText = FTokenText;
  return T;
}

TVyxTagToken::TVyxTagToken() : FAttributes(new TStringList) { FTokenType = TVyxTokenType::ttTAG; }

TVyxTagToken::TVyxTagToken(const String& Text) : TVyxTagToken() { FTokenText = Text; }

TVyxTagToken::~TVyxTagToken() { delete FAttributes; }

TVyxToken* TVyxTagToken::Clone() const {
  auto* T = static_cast<TVyxTagToken*>(inherited::Clone());
  // The copy already has its own list from its constructor; Assign fills it with the lines and
  // their object slots, so positions are carried over too.
  T->FAttributes->Assign(FAttributes);
  return T;
}

Boolean TVyxTagToken::GetAttr(const String& Name, String& Value) const {
  Value = FAttributes->GetValue(Name);
  return !Value.empty();
}

Integer TVyxTagToken::GetPosition(const String& Name) const {
  const Integer I = FAttributes->IndexOfName(Name);
  return I < 0 ? -1 : ObjectToPos(FAttributes->GetObject(I));
}

void TVyxTagToken::SetPosition(const String& Name, Integer Pos) {
  const Integer I = FAttributes->IndexOfName(Name);
  if (I >= 0) FAttributes->PutObject(I, PosToObject(Pos));
}

void TVyxTagToken::AddAttribute(const String& Name, const String& Value, Integer Pos) {
  FAttributes->AddObject(Name + "=" + Value, PosToObject(Pos));
}

// ---- Lexer ----

TVyxToken* TVyxLex::GetToken(TStream*) { throw EAbstractError("Abstract Error"); }

Char TVyxLex::GetNextChar(TStream* Stream) {
  unsigned char C = 0;
  if (Stream->Read(&C, 1) == 1) {
    FEndStream = nullptr;
    return Char(C);
  }
  FEndStream = Stream;
  FEndPos = Stream->Position();
  return Char(0);
}

void TVyxLex::BackChar(TStream* Stream) {
  const Int64 P = Stream->Position();
  // Both stream and position must match: if the stream was moved after the failed read, the note
  // no longer applies and a normal step back follows.
  if (Stream == FEndStream && P == FEndPos) {
    FEndStream = nullptr;  // that read consumed nothing
    return;
  }
  if (P > 0) Stream->Seek(Int64(-1), soCurrent);
}

Boolean TVyxLex::IsEof(TStream* Stream) { return Stream->Position() >= Stream->Size(); }

void TVyxLex::SkipSpaces(TStream* Stream) {
  const TCharSet Spaces = GetSpaceChars();
  while (!IsEof(Stream)) {
    if (!Spaces.Contains(GetNextChar(Stream))) {
      BackChar(Stream);
      break;
    }
  }
}

String TVyxLex::GetWord(TStream* Stream, const TCharSet& Delimiters) {
  const TCharSet Stop = Delimiters + GetSpaceChars();
  const Int64 Size = Stream->Size();
  String Result;
  for (;;) {
    const Char C = GetNextChar(Stream);
    // The position reaches Size as soon as the last byte is read, so that byte is settled here. In
    // "ab" the b is appended and the loop ends; in "a," with a comma as delimiter, the comma is
    // put back.
    if (Stream->Position() >= Size) {
      if (Stop.Contains(C)) BackChar(Stream);
      else if (C != 0) Result += C;
      break;
    }
    if (Stop.Contains(C)) {
      BackChar(Stream);
      break;
    }
    if (C != 0) Result += C;
  }
  return Result;
}

String TVyxLex::GetString(TStream* Stream, const TCharSet& Delimiters) {
  const Char Quote = GetNextChar(Stream);
  if (!GetQuoteChars().Contains(Quote)) {
    BackChar(Stream);
    return GetWord(Stream, Delimiters);
  }
  const Int64 Size = Stream->Size();
  String Result;
  for (;;) {
    const Char C = GetNextChar(Stream);
    // The closing quote or line end is consumed, not put back. This test comes before the end test
    // so that a quote in the last byte isn't added to the result.
    if (C == Quote || C == 13 || C == 10) break;
    if (Stream->Position() >= Size) {
      if (C != 0) Result += C;
      break;
    }
    Result += C;
  }
  return Result;
}
