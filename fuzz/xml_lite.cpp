// The lite XML parser over any text (first byte odd: the caller sets UTF-8 first), then the
// searches and the copy of the tree it built.
#include "FuzzSupport.h"
#include "VyxWebXMLParserLite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  String In = vyxfuzz::Bytes(Data + 1, Size - 1);
  TVyxXMLParserLite P;
  if (Data[0] & 1) P.SetEncoding("UTF-8");
  P.Parse(In);
  P.XMLTags()->FindByName("item", false, true);
  P.XMLTags()->FindByName("\xC4", true, true);
  TVyxXMLParserLite Q;
  Q.SetXMLTags(P.XMLTags());
  if (Q.XMLTags()->Count() != P.XMLTags()->Count()) abort();
  // Decoding never grows the text: every character comes from at least one byte.
  if (VyxWebXMLParserLite::Utf8Decode(In).size() > In.size()) abort();
  if (VyxWebXMLParserLite::Utf8ToAnsi(In).size() > In.size()) abort();
  return 0;
}
