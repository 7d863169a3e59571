/*
 * Turns the lexer's tokens into a document tree: text tokens become runs in the current paragraph,
 * and a tag token opens the next one. The first paragraph exists before any token is read, so
 * empty input still yields one.
 */
#include "VyxPlainTextParser.h"

#include <memory>

#include "VyxPlainTextLex.h"

VYX_IMPLEMENT_CLASS(TVyxPlainTextParser)

TVyxLexClass TVyxPlainTextParser::GetLexClass() { return TVyxPlainTextLex::StaticClass(); }

TVyxParsedTextList* TVyxPlainTextParser::Parse(TStream* Stream, TVyxGraphicErrorEvent, TVyxGetVariableEvent,
                                               TVyxEmbdControlEvent, TVyxRepeatEvent) {
  // The root stays owned here until release, so an exception while reading frees the unfinished
  // tree.
  auto Root = std::make_unique<TVyxParsedTextList>(nullptr);
  auto* Para = static_cast<TVyxParagraph*>(Root->AddSubitem(new TVyxParagraph(Root.get(), "")));
  TVyxLex* L = GetLex();
  for (;;) {
    std::unique_ptr<TVyxToken> Token(L->GetToken(Stream));
    const TVyxTokenType Kind = Token->GetTokenType();
    if (Kind == TVyxTokenType::ttEOF) break;
    if (Kind == TVyxTokenType::ttTEXT) {
      Para->AddSubitem(new TVyxText(static_cast<TVyxTextToken*>(Token.get())->GetTokenText(), Para));
    } else if (Kind == TVyxTokenType::ttTAG) {
      Para = static_cast<TVyxParagraph*>(Root->AddSubitem(new TVyxParagraph(Root.get(), "")));
    }
  }
  return Root.release();
}

void VyxPlainTextParserInitialization() {
  RegisterParser(TVyxPlainTextParser::StaticClass(), {"TXT"}, true);
}
