// LZRW1-KH: the first byte chooses one block or the chunked stream for the rest of the input.
#include <vector>

#include "FuzzSupport.h"
#include "VyxStorCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const bool Block = Data[0] & 1;
  ++Data;
  --Size;
  try {
    if (Block) {
      if (Size > VyxLZRWBufferSize) return 0;
      // Exactly the block's bytes, so that the sanitizer sees any read past them.
      std::vector<Byte> In(Data, Data + Size), Out(VyxLZRWBufferSize);
      Word N = VyxLZRWDecompress(In.data(), Out.data(), Word(Size));
      if (N > VyxLZRWBufferSize) abort();
    } else {
      TMemoryStream Src, Dst;
      vyxfuzz::Fill(Src, Data, Size);
      VyxStorLoadCompressedStream(&Src, &Dst);
    }
  } catch (Exception&) {
  }
  return 0;
}
