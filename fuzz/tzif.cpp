// A zone file's footer read and its rule parsed and mapped onto the zone record at a few instants;
// input without the TZif magic is taken as a rule text itself (the TZ variable's form).
#include "FuzzSupport.h"
#include "TimeZoneSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String In = vyxfuzz::Bytes(Data, Size);
  String Footer, Error;
  if (In.rfind("TZif", 0) == 0) {
    if (!VyxTZifFooter(In, Footer, Error)) return 0;
  } else {
    Footer = In;
  }
  TVyxPosixTZ Rule;
  if (!VyxParsePosixTZ(Footer, Rule, Error)) return 0;
  TIME_ZONE_INFORMATION Info;
  for (Int64 Now : {Int64(0), Int64(1719835200), Int64(-2208988800), Int64(32503680000)}) VyxZoneRecordOf(Rule, Now, Info);
  return 0;
}
