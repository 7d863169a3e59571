// The binary component reader over the classes the streaming tests register.
#include "FuzzSupport.h"
#include "sample_classes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterSampleClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  try {
    delete ReadComponentFromStream(&S, nullptr);
  } catch (Exception&) {
  }
  return 0;
}
