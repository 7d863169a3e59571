/*
 * Rounds floating-point values to integers or decimal places, raises them to powers and compares
 * them within a tolerance. The integer rounders share one range check that throws EInvalidOp.
 * Power passes whole-number exponents to IntPower, and both decimal rounders take their scale from
 * it.
 */
#include "Math.h"

#include <cmath>
#include <limits>

#include "SysUtils.h"

namespace {
[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp("Invalid floating point operation"); }
template <class T>
T Checked(Extended V) {
  // NaN needs its own test: comparisons with it are false, so it would otherwise reach the cast,
  // which is undefined for it.
  if (std::isnan(V) || V < Extended(std::numeric_limits<T>::min()) || V > Extended(std::numeric_limits<T>::max()))
    RaiseInvalidOp();
  return T(V);
}
}  // namespace

Integer Ceil(Extended X) { return Checked<Integer>(std::ceil(X)); }
Integer Floor(Extended X) { return Checked<Integer>(std::floor(X)); }
Int64 Ceil64(Extended X) { return Checked<Int64>(std::ceil(X)); }
Int64 Floor64(Extended X) { return Checked<Int64>(std::floor(X)); }

Extended Power(Extended Base, Extended Exponent) {
  if (Exponent == 0) return 1;  // 0 ** 0 is 1, as in Delphi
  if (Base == 0) return Exponent > 0 ? 0 : std::numeric_limits<Extended>::infinity();
  if (Exponent == std::truncl(Exponent) && std::fabs(Exponent) <= Extended(std::numeric_limits<Integer>::max()))
    return IntPower(Base, Integer(Exponent));
  return std::pow(Base, Exponent);
}

Extended IntPower(Extended Base, Integer Exponent) {
  // Widening before the negation lets -2147483648 become 2147483648 without overflow.
  UInt64 n = Exponent < 0 ? UInt64(-Int64(Exponent)) : UInt64(Exponent);
  Extended r = 1, b = Base;
  while (n) {
    // Each set bit of n multiplies in the matching square: exponent 5, binary 101, gives Base
    // times Base**4.
    if (n & 1) r *= b;
    b *= b;
    n >>= 1;
  }
  return Exponent < 0 ? 1 / r : r;
}

namespace {
template <class T>
bool SameValueT(T A, T B, T Epsilon, T Resolution) {
  // The tolerance scales with the smaller magnitude but never drops below Resolution: 1000 against
  // 2000 as Double gives 1E-9, 0.5 against 0.25 gives 1E-12.
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * Resolution, Resolution);
  if (A > B) return (A - B) <= Epsilon;
  return (B - A) <= Epsilon;
}
}  // namespace

bool SameValue(Extended A, Extended B, Extended Epsilon) { return SameValueT<Extended>(A, B, Epsilon, 1E-16L); }
bool SameValue(Double A, Double B, Double Epsilon) { return SameValueT<Double>(A, B, Epsilon, 1E-12); }
bool SameValue(Single A, Single B, Single Epsilon) { return SameValueT<Single>(A, B, Epsilon, 1E-4f); }
bool IsZero(Extended A, Extended Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? 1E-16L * 1000 : Epsilon); }
bool IsZero(Double A, Double Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? 1E-12 : Epsilon); }
bool IsZero(Single A, Single Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? 1E-4f : Epsilon); }
bool IsNan(Extended A) { return std::isnan(A); }
bool IsInfinite(Extended A) { return std::isinf(A); }

TValueSign Sign(Integer AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; }
TValueSign Sign(Int64 AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; }
TValueSign Sign(Double AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; }
TValueSign Sign(Extended AValue) { return AValue < 0 ? -1 : AValue > 0 ? 1 : 0; }

Extended RoundTo(Extended AValue, Integer ADigit) {
  Extended f = IntPower(10, ADigit);
  return Extended(Round(AValue / f)) * f;
}

Extended SimpleRoundTo(Extended AValue, Integer ADigit) {
  Extended f = IntPower(10, ADigit);
  // Adding the half away from zero needs a branch per sign: -25 with digit 1 becomes ceil(-3.0) *
  // 10 = -30.
  return AValue < 0 ? std::ceil(AValue / f - 0.5L) * f : std::floor(AValue / f + 0.5L) * f;
}
