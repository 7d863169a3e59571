// The text form of a component: converted to the binary form, back to text, and read.
#include "Classes_TextForm.h"
#include "FuzzSupport.h"
#include "sample_classes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterSampleClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String Binary;
  try {
    Binary = ObjectTextToBinaryString(vyxfuzz::Bytes(Data, Size));
  } catch (Exception&) {
    return 0;
  }
  // What the converter writes, the converter must read back.
  ObjectBinaryToTextString(Binary);
  TMemoryStream S;
  vyxfuzz::Fill(S, reinterpret_cast<const uint8_t*>(Binary.data()), Binary.size());
  try {
    delete ReadComponentFromStream(&S, nullptr);
  } catch (Exception&) {
  }
  return 0;
}
