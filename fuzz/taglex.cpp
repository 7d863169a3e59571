// The shared markup tag lexer, through the storage package's token classes: every token until
// the end, each one moving the stream on.
#include <memory>

#include "FuzzSupport.h"
#include "VyxStorHTMLLex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  TVyxStorHTMLLex Lex;
  try {
    for (size_t Guard = 0;; ++Guard) {
      if (Guard > Size + 2) abort();  // a token that reads nothing: the lexer would never end
      std::unique_ptr<TVyxStorToken> T(Lex.GetToken(&S));
      if (!T) abort();
      if (T->TokenType == ttEOF) break;
      if (auto* Tag = dynamic_cast<TVyxWebTagToken*>(T.get()))
        for (Integer I = 0; I < Tag->Attributes->Count(); ++I) Tag->GetPosition(Tag->Attributes->Names(I));
    }
  } catch (Exception&) {
  }
  return 0;
}
