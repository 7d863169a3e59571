// Format with a fuzzed format string over arguments of every kind, and FormatFloat and
// FormatDateTime with fuzzed formats.
#include "FuzzSupport.h"
#include "Variants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String Fmt = vyxfuzz::Bytes(Data, Size);
  const String Text = "text";
  const WideString Wide = u"wide";
  const Variant V = Integer(7);
  try {
    Format(Fmt, {Integer(-42), Text, 3.25, Int64(1) << 40, 'c', Wide, V, Currency(12345), "pchar",
                 static_cast<const void*>(nullptr), true});
  } catch (Exception&) {
  }
  try {
    Format(Fmt, {});
  } catch (Exception&) {
  }
  try {
    FormatFloat(Fmt, -1234.5678L);
    FormatFloat(Fmt, 1e300L);
  } catch (Exception&) {
  }
  try {
    FormatDateTime(Fmt, 45000.75);
  } catch (Exception&) {
  }
  return 0;
}
