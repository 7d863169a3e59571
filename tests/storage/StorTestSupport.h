// Shared helpers of the storage tests: a temporary folder and file access.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "SysUtils.h"

class TStorTempDir {
 public:
  TStorTempDir() {
    char tmpl[] = "/tmp/vyx-storage-XXXXXX";
    FPath = mkdtemp(tmpl);
  }
  ~TStorTempDir() { std::system(("rm -rf '" + FPath + "'").c_str()); }
  const String& Path() const { return FPath; }
  String File(const String& Name) const { return FPath + "/" + Name; }

 private:
  String FPath;
};

inline String ReadWholeFile(const String& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteWholeFile(const String& Name, const String& Text) {
  std::ofstream f(Name, std::ios::binary);
  f << Text;
}

// xmllint's verdict on a file: "" when well-formed, else its message.
inline String XmlLint(const String& File) {
  String out = File + ".lint";
  int rc = std::system(("xmllint --noout '" + File + "' > '" + out + "' 2>&1").c_str());
  String msg = ReadWholeFile(out);
  std::remove(out.c_str());
  return rc == 0 ? String() : (msg.empty() ? String("xmllint failed") : msg);
}
