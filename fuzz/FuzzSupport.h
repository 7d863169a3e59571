// Helpers the fuzz targets share. A target feeds one input to one reader; the reader may refuse it
// with the run-time library's Exception (that is a clean refusal), anything else is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Classes.h"
#include "SysUtils.h"

namespace vyxfuzz {

inline String Bytes(const uint8_t* Data, size_t Size) { return String(reinterpret_cast<const char*>(Data), Size); }

// The input as a memory stream positioned at its start.
inline void Fill(TMemoryStream& S, const uint8_t* Data, size_t Size) {
  if (Size) S.WriteBuffer(Data, Int64(Size));
  S.SetPosition(0);
}

// Input split at the first NUL: the part before it and the part after (empty when there is none).
inline void Split(const String& In, String& First, String& Rest) {
  size_t At = In.find('\0');
  First = In.substr(0, At);
  Rest = At == String::npos ? String() : In.substr(At + 1);
}

// A folder of the process's own under the system's temporary folder, made once.
inline const std::string& ScratchDir() {
  static const std::string Dir = [] {
    const char* T = getenv("TMPDIR");
    std::string Tmpl = std::string(T && *T ? T : "/tmp") + "/vyxfuzz-XXXXXX";
    if (!mkdtemp(Tmpl.data())) abort();
    return Tmpl;
  }();
  return Dir;
}

// Writes the input to a file in the scratch folder and returns its name.
inline String ScratchFile(const char* Name, const uint8_t* Data, size_t Size) {
  String Path = ScratchDir() + "/" + Name;
  FILE* F = fopen(Path.c_str(), "wb");
  if (!F) abort();
  if (Size && fwrite(Data, 1, Size, F) != Size) abort();
  fclose(F);
  return Path;
}

}  // namespace vyxfuzz
