// TStringList.LoadFromStream, then the list's text forms read back into a second list.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  try {
    TStringList L;
    L.LoadFromStream(&S);
    TStringList C;
    C.SetCommaText(L.GetCommaText());
    // The comma text keeps every line; a NUL ends it, as it ends delimited text.
    if (L.GetText().find('\0') == String::npos && C.Count() != L.Count()) abort();
    C.SetDelimitedText(vyxfuzz::Bytes(Data, Size));
    for (Integer I = 0; I < L.Count() && I < 64; ++I) {
      L.Names(I);
      L.ValueFromIndex(I);
    }
    L.SetSorted(true);
  } catch (Exception&) {
  }
  return 0;
}
