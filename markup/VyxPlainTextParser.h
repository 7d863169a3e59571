// The plain-text reader: one paragraph per carriage return, one default text run per token.
// Variables are not resolved: "~~" in plain text stays text.
#pragma once

#include "VyxParser.h"

class TVyxPlainTextParser : public TVyxParser {
  VYX_CLASS(TVyxPlainTextParser, TVyxParser)
  TVyxPlainTextParser() = default;
  TVyxLexClass GetLexClass() override;
  TVyxParsedTextList* Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                            TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                            TVyxRepeatEvent OnRepeat) override;
};

void VyxPlainTextParserInitialization();
