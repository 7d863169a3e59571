/*
 * Runs the inherited table reader for its effect on the document and returns a fresh empty root in
 * place of that reader's result.
 */
#include "VyxRTFParser.h"

#include <memory>

VYX_IMPLEMENT_CLASS(TVyxRTFParser)

TVyxParsedTextList* TVyxRTFParser::Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                                         TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                                         TVyxRepeatEvent OnRepeat) {
  // The base returns null; a tree would be freed here.
  std::unique_ptr<TVyxParsedTextList> Ignored(
      TVyxSimpleRTFParser::Parse(Stream, OnGraphicError, OnGetVariable, OnEmbdControl, OnRepeat));
  return new TVyxParsedTextList(nullptr);
}

void VyxRTFParserInitialization() { RegisterParser(TVyxRTFParser::StaticClass(), {"RTF"}, false); }
