// The version resource of a program file: the input is written to a scratch file and read through
// GetFileVersionInfoSize, GetFileVersionInfo and VerQueryValue, as a caller of them would.
#include <fstream>
#include <vector>

#include "FuzzSupport.h"
#include "WinVer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string File = vyxfuzz::ScratchDir() + "/program.exe";
  {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  }
  DWORD Handle = 0;
  DWORD Need = GetFileVersionInfoSize(File.c_str(), &Handle);
  if (Need == 0) return 0;
  std::vector<unsigned char> Block(Need);
  if (!GetFileVersionInfo(File.c_str(), Handle, Need, Block.data())) return 0;
  void* Value = nullptr;
  UINT Len = 0;
  VerQueryValue(Block.data(), "\\", &Value, &Len);
  if (!VerQueryValue(Block.data(), "\\VarFileInfo\\Translation", &Value, &Len)) return 0;
  // Every text of every language the block names, and one it may not have.
  const auto* Pairs = static_cast<const unsigned char*>(Value);
  for (UINT I = 0; I + 4 <= Len && I < 64; I += 4) {
    char Lang[9];
    snprintf(Lang, sizeof Lang, "%02x%02x%02x%02x", Pairs[I + 1], Pairs[I], Pairs[I + 3], Pairs[I + 2]);
    for (const char* Name : {"FileVersion", "ProductName", "CompanyName", "Comments"}) {
      std::string Path = std::string("\\StringFileInfo\\") + Lang + "\\" + Name;
      // What comes back is read whole, as a caller would (the sanitizer checks it lies in Block).
      if (VerQueryValue(Block.data(), Path.c_str(), &Value, &Len)) {
        volatile unsigned char Sum = 0;
        for (UINT K = 0; K < Len; ++K) Sum += static_cast<const unsigned char*>(Value)[K];
      }
    }
  }
  return 0;
}
