// A .reg file: decoded, read into a key tree, and written back as text that reads the same.
#include "FuzzSupport.h"
#include "WinRegInternal.h"

using namespace vyx_winreg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    WideString Text = DecodeFileText(std::string(reinterpret_cast<const char*>(Data), Size));
    TRegNode Tree;
    std::vector<TVyxRegError> Errors;
    ParseRegText(HKEY_CURRENT_USER, Text, "fuzz.reg", Tree, Errors);
    WideString Out = RegText(HKEY_CURRENT_USER, Tree);
    TRegNode Again;
    std::vector<TVyxRegError> AgainErrors;
    // What we write, we read without a complaint, and write the same again.
    if (!ParseRegText(HKEY_CURRENT_USER, Out, "fuzz.reg", Again, AgainErrors)) abort();
    if (RegText(HKEY_CURRENT_USER, Again) != Out) abort();
  } catch (Exception&) {
  }
  return 0;
}
