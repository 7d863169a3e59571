/*
 * Splits a stream into tags, trimmed texts and an end token, reading byte by byte. The stream
 * position is the only state kept between calls: a text gives back the "<" that ends it, so the
 * next call starts on the tag.
 */
#include "VyxSimpleXMLLex.h"

VYX_IMPLEMENT_CLASS(TVyxSimpleXMLLex)

namespace {

// One byte, telling the end of the stream apart from a NUL byte.
bool ReadByte(TStream* Stream, Char& C) { return Stream->Read(&C, 1) == 1; }

void StepBack(TStream* Stream) { Stream->Seek(Int64(-1), soCurrent); }

}  // namespace

TCharSet TVyxSimpleXMLLex::GetDelimChars() const {
  TCharSet S = GetSpaceChars();
  return S + TCharSet{'<', '>'};
}

String VyxXMLTagKind(const String& Content) {
  if (Content.empty()) return "OPEN";
  switch (Content.front()) {
    case '!': return "COMMENT";
    case '/': return "CLOSE";
    case '?': return "TYPE";
    // The first character outranks a closing slash: "br/" is EMPTY, but "/a/" is CLOSE.
    default: return Content.back() == '/' ? "EMPTY" : "OPEN";
  }
}

TVyxToken* TVyxSimpleXMLLex::GetToken(TStream* Stream) {
  for (;;) {
    Char C;
    do {
      if (!ReadByte(Stream, C)) return new TVyxEofToken;
    } while (C == '\r' || C == '\n' || C == ' ');

    if (C == '<') {
      String Content;
      if (!ReadByte(Stream, C)) return new TVyxEofToken;
      Content += C;  // the first character always belongs to the tag, even a ">"
      while (ReadByte(Stream, C) && C != '>') Content += C;
      // A tag cut off by the end of the stream is still returned with what was read.
      auto* T = new TVyxTagToken(VyxXMLTagKind(Content));
      T->AddAttribute("CONTENT", Content);
      return T;
    }

    String Text(1, C);
    while (ReadByte(Stream, C)) {
      if (C == '<') {
        StepBack(Stream);
        break;
      }
      // Line breaks go without leaving a blank, so "ab" and "cd" on two lines become "abcd".
      if (C != '\r' && C != '\n') Text += C;
    }
    size_t First = 0, Last = Text.size();
    while (First < Last && static_cast<Byte>(Text[First]) <= 32) ++First;
    while (Last > First && static_cast<Byte>(Text[Last - 1]) <= 32) --Last;
    // A text of nothing but tabs, say, gives no token and the loop reads on.
    if (First < Last) return new TVyxTextToken(Text.substr(First, Last - First));
  }
}
