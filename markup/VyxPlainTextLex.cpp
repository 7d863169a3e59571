#include "VyxPlainTextLex.h"

VYX_IMPLEMENT_CLASS(TVyxPlainTextLex)

TVyxToken* TVyxPlainTextLex::GetToken(TStream* Stream) {
  if (IsEof(Stream)) return new TVyxEofToken;
  String Text;
  while (!IsEof(Stream)) {
    const Char C = GetNextChar(Stream);
    if (C == 9) {
      Text.append(8, ' ');
    } else if (C == 10) {
      // A lone line feed neither ends a token nor starts a paragraph.
    } else if (C == 13) {
      if (Text.empty()) return new TVyxTagToken("NEWLINE");
      BackChar(Stream);
      break;
    } else {
      Text += C;
      if (C == ' ') break;
    }
  }
  return new TVyxTextToken(Text);
}
