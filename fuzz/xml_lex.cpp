// The XML source lexer: any bytes give tokens that each consume input, then the end token.
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "VyxSimpleXMLLex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  TVyxSimpleXMLLex L;
  for (size_t N = 0;; ++N) {
    if (N > Size) abort();  // every token but the end consumes at least one byte
    const Int64 Before = S.Position();
    std::unique_ptr<TVyxToken> T(L.GetToken(&S));
    if (T->TokenType() == TVyxTokenType::ttEOF) break;
    if (S.Position() <= Before) abort();
    if (T->TokenType() == TVyxTokenType::ttTEXT) {
      const String& Text = static_cast<TVyxTextToken*>(T.get())->TokenText();
      if (Text.empty() || Byte(Text.front()) <= 32 || Byte(Text.back()) <= 32) abort();
    } else if (static_cast<TVyxTagToken*>(T.get())->Attributes()->Count() != 1) {
      abort();
    }
  }
  return 0;
}
