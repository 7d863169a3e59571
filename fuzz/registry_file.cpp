// A .reg file: decoded, read into a key tree, and written back as text that reads the same.
#include "FuzzSupport.h"
#include "WinRegInternal.h"

using namespace vyx_winreg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    String Text = DecodeFileText(std::string(reinterpret_cast<const char*>(Data), Size));
    TRegNode Tree;
    ParseRegText(HKEY_CURRENT_USER, Text, Tree);
    String Out = RegText(HKEY_CURRENT_USER, Tree);
    TRegNode Again;
    if (!ParseRegText(HKEY_CURRENT_USER, Out, Again)) abort();  // what we write, we read
    if (RegText(HKEY_CURRENT_USER, Again) != Out) abort();
  } catch (Exception&) {
  }
  return 0;
}
