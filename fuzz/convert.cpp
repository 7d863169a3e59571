// The string-to-number and string-to-date families; the Try forms must agree with the raising ones.
#include "FuzzSupport.h"

namespace {

// Tr must return false exactly when R throws EConvertError: "12" gives Ok true and Raised false,
// "x" the reverse, so equal flags mean disagreement. The results themselves are not compared. T
// appears in no parameter, so callers must name it.
template <class T, class Raise, class Try>
void Both(const String& S, Raise R, Try Tr) {
  T Value{};
  bool Ok = Tr(S, Value), Raised = false;
  try {
    // The result is dropped, as just the exception matters. An exception of another type is not
    // caught here and ends the run as a crash.
    R(S);
  } catch (EConvertError&) {
    Raised = true;
  }
  if (Ok == Raised) abort();  // the two forms disagree
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String S = vyxfuzz::Bytes(Data, Size);
  Both<Integer>(S, [](const String& X) { return StrToInt(X); }, [](const String& X, Integer& V) { return TryStrToInt(X, V); });
  Both<Int64>(S, [](const String& X) { return StrToInt64(X); }, [](const String& X, Int64& V) { return TryStrToInt64(X, V); });
  Both<Extended>(S, [](const String& X) { return StrToFloat(X); },
                 [](const String& X, Extended& V) { return TryStrToFloat(X, V); });
  Both<TDateTime>(S, [](const String& X) { return StrToDate(X); },
                  [](const String& X, TDateTime& V) { return TryStrToDate(X, V); });
  Both<TDateTime>(S, [](const String& X) { return StrToTime(X); },
                  [](const String& X, TDateTime& V) { return TryStrToTime(X, V); });
  Both<TDateTime>(S, [](const String& X) { return StrToDateTime(X); },
                  [](const String& X, TDateTime& V) { return TryStrToDateTime(X, V); });
  // These calls reach the Double and Single overloads, which the Extended pair above does not
  // touch.
  Double D;
  Single F;
  TryStrToFloat(S, D);
  TryStrToFloat(S, F);
  try {
    StrToCurr(S);
  } catch (EConvertError&) {
  }
  return 0;
}
