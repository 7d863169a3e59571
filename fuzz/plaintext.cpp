// The plain-text reader, then layout and painting of the document into a small bitmap.
#include <memory>

#include "FuzzSupport.h"
#include "Graphics.h"
#include "VyxParser.h"
#include "VyxText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  try {
    std::unique_ptr<TVyxParser> P(CreateParser(DefaultParserClass()));
    std::unique_ptr<TVyxParsedTextList> Root(P->Parse(&S, {}, {}, {}, {}));
    if (!Root) return 0;
    TBitmap B(48, 32);
    TFont F;
    F.SetName("DejaVu Sans");
    F.SetSize(8);
    const TRect Area(0, 0, 48, 32);
    // The low bit of the input length picks the mode, and the two flags are always opposite: 5
    // bytes give Wrap true, 6 bytes give false. Layout and painting must get the same pair, canvas
    // and area.
    const bool Wrap = Size & 1;
    Root->GetClientRect(B.GetCanvas(), Area, &F, !Wrap, Wrap);
    Root->Render(B.GetCanvas(), Area, TPoint(0, 0), &F, clWhite, !Wrap, Wrap, false);
  } catch (Exception&) {
  }
  return 0;
}
