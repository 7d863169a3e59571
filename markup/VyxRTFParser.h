// The reader registered for "RTF": it reads the tables into its document and gives the caller an
// empty rich-text document, since RTF text is not shown.
#pragma once

#include "VyxSimpleRTFParser.h"

class TVyxRTFParser : public TVyxSimpleRTFParser {
  VYX_CLASS(TVyxRTFParser, TVyxSimpleRTFParser)
  TVyxRTFParser() = default;
  // A new empty root without parent; the callbacks are not used.
  TVyxParsedTextList* Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                            TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                            TVyxRepeatEvent OnRepeat) override;
};

void VyxRTFParserInitialization();
