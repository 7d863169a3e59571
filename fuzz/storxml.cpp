// The storage XML document: parsed, written, and the written text parsed again.
#include "FuzzSupport.h"
#include "VyxStorXMLSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TVyxStorXML X;
    X.Parse(vyxfuzz::Bytes(Data, Size));
    String Out = X.SaveToText();
    X.XMLStorTags->FindByName("DATA", false, true);
    TVyxStorXML Y;
    Y.Parse(Out);
  } catch (Exception&) {
  }
  return 0;
}
