// The RTF table reader: the scanner writes the tape, then the analysers fill the document with
// the header values and the font, file, colour and style tables.
#pragma once

#include "VyxParser.h"
#include "VyxRTFDocument.h"
#include "VyxRTFScanner.h"

// The lexer class of the RTF parsers, which do not use it: every token is the end.
class TVyxRTFLex : public TVyxLex {
  VYX_CLASS(TVyxRTFLex, TVyxLex)
  TVyxRTFLex() = default;
  TVyxToken* GetToken(TStream* Stream) override;
};

class TVyxSimpleRTFParser : public TVyxParser {
  VYX_CLASS(TVyxSimpleRTFParser, TVyxParser)
  TVyxSimpleRTFParser();
  ~TVyxSimpleRTFParser() override;
  TVyxSimpleRTFParser(const TVyxSimpleRTFParser&) = delete;
  TVyxSimpleRTFParser& operator=(const TVyxSimpleRTFParser&) = delete;

  TVyxLexClass GetLexClass() override;
  // Fills Document (and the tape) from Stream; returns no tree. An overflowing control-word
  // parameter raises EConvertError and leaves the tables as far as nothing was analysed.
  TVyxParsedTextList* Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                            TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                            TVyxRepeatEvent OnRepeat) override;

  TVyxRTFDocument* Document() const { return FDocument; }
  TVyxRTFTape* Tape() const { return FTape; }

 protected:
  TStream* FStream = nullptr;
  TVyxRTFTape* FTape;
  TVyxRTFScanner* FScanner = nullptr;
  TVyxRTFDocument* FDocument;
};
