/*
 * Drives one RTF read: it resets tape and document, scans the stream onto the tape, then runs five
 * analysers that fill the document. The parser owns all three helpers, and their contents stay
 * readable until the next parse clears them.
 */
#include "VyxSimpleRTFParser.h"

#include "VyxRTFAnalyser.h"

VYX_IMPLEMENT_CLASS(TVyxRTFLex)
VYX_IMPLEMENT_CLASS(TVyxSimpleRTFParser)

TVyxToken* TVyxRTFLex::GetToken(TStream*) { return new TVyxEofToken; }

TVyxSimpleRTFParser::TVyxSimpleRTFParser() : FTape(new TVyxRTFTape), FDocument(new TVyxRTFDocument) {}

TVyxSimpleRTFParser::~TVyxSimpleRTFParser() {
  delete FScanner;
  delete FTape;
  delete FDocument;
}

TVyxLexClass TVyxSimpleRTFParser::GetLexClass() { return TVyxRTFLex::StaticClass(); }

TVyxParsedTextList* TVyxSimpleRTFParser::Parse(TStream* Stream, TVyxGraphicErrorEvent, TVyxGetVariableEvent,
                                               TVyxEmbdControlEvent, TVyxRepeatEvent) {
  // A null stream leaves the earlier results in place.
  if (Stream == nullptr) return nullptr;
  FStream = Stream;
  FTape->Clear();
  // Has to come first, because later cells are inserted in front of it.
  FTape->AddCell(rtfClosing);
  FDocument->Clear();
  delete FScanner;
  // If creating the new scanner throws, the destructor must not delete the old one again.
  FScanner = nullptr;
  FScanner = new TVyxRTFScanner(FStream, FTape);
  FScanner->Execute();
  // The analysers in their order, one after the other over the finished tape.
  Boolean Done[5] = {};
  TVyxRTFGDSAnalyser(FTape, FDocument, &Done[0]).Execute();
  TVyxRTFFontTblAnalyser(FTape, FDocument, &Done[1]).Execute();
  TVyxRTFFileTblAnalyser(FTape, FDocument, &Done[2]).Execute();
  TVyxRTFColorTblAnalyser(FTape, FDocument, &Done[3]).Execute();
  TVyxRTFStyleTblAnalyser(FTape, FDocument, &Done[4]).Execute();
  return nullptr;
}
