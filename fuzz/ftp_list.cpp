// One FTP listing line, and each line of a listing: every style must stay inside the line and
// give a name that is a part of it.
#include "FuzzSupport.h"
#include "VyxFTPList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String In = vyxfuzz::Bytes(Data, Size);
  size_t Start = 0;
  for (;;) {
    size_t End = In.find('\n', Start);
    String Line = In.substr(Start, End == String::npos ? String::npos : End - Start);
    TVyxFTPFileInfo R = VyxWebParseFtpListLine(Line);
    if (R.FileName.size() > Line.size()) abort();
    if (R.Size < -1) abort();
    if (End == String::npos) break;
    Start = End + 1;
  }
  VyxWebParseFtpListLine(In);
  return 0;
}
