// A private registry folder for a test: VYX_REGISTRY_DIR points at a fresh temporary folder while the
// object lives, so nothing reaches the real registry files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WinReg.h"

namespace vyxtest {

class TTempRegistry {
 public:
  TTempRegistry() {
    char tmpl[] = "/tmp/vyxreg-XXXXXX";
    FDir = mkdtemp(tmpl);
    setenv("VYX_REGISTRY_DIR", FDir.c_str(), 1);
    VyxRegResetCache();
    VyxRegClearKeyAccess();
  }
  ~TTempRegistry() {
    VyxRegSetBeforeRenameHook(nullptr);
    VyxRegClearKeyAccess();
    VyxRegResetCache();
    unsetenv("VYX_REGISTRY_DIR");
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  const std::string& Dir() const { return FDir; }
  std::string FileOf(HKEY Root) const { return FDir + "/" + VyxRegRootName(Root) + ".reg"; }
  // Puts Bytes in place as the root's file, as another program would.
  void PutFile(HKEY Root, const std::string& Bytes) const {
    std::ofstream(FileOf(Root), std::ios::binary) << Bytes;
  }
  // The .reg text as Windows writes it: UTF-16LE with its mark, from ASCII text with CR LF.
  static std::string Utf16(const std::string& Ascii) {
    std::string r = "\xFF\xFE";
    for (char c : Ascii) {
      r += c;
      r += '\0';
    }
    return r;
  }
  std::string ReadFile(HKEY Root) const {
    std::ifstream f(FileOf(Root), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::string FDir;
};

}  // namespace vyxtest
