// BMP, ICO, JPEG and PNG through TPicture (chosen by the data's signature), then drawn small.
#include "FuzzSupport.h"
#include "Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  TPicture P;
  try {
    P.LoadFromStream(&S);
  } catch (Exception&) {
    return 0;
  }
  if (TGraphic* G = P.GetGraphic()) {
    TBitmap B(16, 16);
    B.GetCanvas()->StretchDraw(TRect(0, 0, 16, 16), G);
    B.GetCanvas()->Draw(-2, -3, G);
  }
  return 0;
}
