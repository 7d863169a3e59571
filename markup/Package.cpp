// Start-up and shut-down of the package markupcore: the initializations of its units in link order,
// the finalizations in reverse.
//
// The registries come first; then each reader and writer registers (CSV, DBF, HTML, plain text, RTF,
// XML as their units arrive), so Parsers and Writers list them in that order.
#include "VyxParser.h"
#include "VyxPlainTextParser.h"
#include "VyxPlainTextWriter.h"
#include "VyxRTFLookupTable.h"
#include "VyxRTFParser.h"
#include "VyxWriter.h"

namespace {

struct TMarkupCorePackage {
  TMarkupCorePackage() {
    VyxParserInitialization();
    VyxWriterInitialization();
    VyxPlainTextParserInitialization();
    VyxPlainTextWriterInitialization();
    VyxRTFParserInitialization();
  }
  ~TMarkupCorePackage() {
    VyxRTFLookupTableFinalization();
    VyxWriterFinalization();
    VyxParserFinalization();
  }
};

const TMarkupCorePackage MarkupCorePackage;

}  // namespace
