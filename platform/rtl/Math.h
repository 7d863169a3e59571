// Delphi's Math unit: the helpers the suite reaches for.
#pragma once

#include <type_traits>

#include "System.h"

// Min and Max of two numbers of any arithmetic types, in their common type.
template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
constexpr std::common_type_t<A, B> Min(A X, B Y) {
  using T = std::common_type_t<A, B>;
  return T(Y) < T(X) ? T(Y) : T(X);
}
template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
constexpr std::common_type_t<A, B> Max(A X, B Y) {
  using T = std::common_type_t<A, B>;
  return T(X) < T(Y) ? T(Y) : T(X);
}
// AMin <= AValue <= AMax, compared in the common type.
template <class V, class L, class H>
  requires(std::is_arithmetic_v<V> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>)
constexpr bool InRange(V AValue, L AMin, H AMax) {
  using T = std::common_type_t<V, L, H>;
  return !(T(AValue) < T(AMin)) && !(T(AMax) < T(AValue));
}
// AValue clamped to AMin..AMax; AMin wins when the range is empty, as in Delphi.
template <class V, class L, class H>
  requires(std::is_arithmetic_v<V> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>)
constexpr std::common_type_t<V, L, H> EnsureRange(V AValue, L AMin, H AMax) {
  using T = std::common_type_t<V, L, H>;
  if (T(AValue) < T(AMin)) return T(AMin);
  if (T(AMax) < T(AValue)) return T(AMax);
  return T(AValue);
}

// Rounding toward +infinity and -infinity. Raise EInvalidOp when the result does not fit.
Integer Ceil(Extended X);
Integer Floor(Extended X);
Int64 Ceil64(Extended X);
Int64 Floor64(Extended X);
// Base ** Exponent for any real exponent; IntPower by repeated squaring.
Extended Power(Extended Base, Extended Exponent);
Extended IntPower(Extended Base, Integer Exponent);
// Equal within Epsilon; Epsilon 0 picks a tolerance from the magnitudes (about 1E-12 relative for Double).
bool SameValue(Extended A, Extended B, Extended Epsilon = 0);
bool SameValue(Double A, Double B, Double Epsilon = 0);
bool SameValue(Single A, Single B, Single Epsilon = 0);
bool IsZero(Extended A, Extended Epsilon = 0);
bool IsZero(Double A, Double Epsilon = 0);
bool IsZero(Single A, Single Epsilon = 0);
bool IsNan(Extended A);
bool IsInfinite(Extended A);
// -1, 0 or 1.
using TValueSign = Integer;
constexpr TValueSign NegativeValue = -1, ZeroValue = 0, PositiveValue = 1;
TValueSign Sign(Integer AValue);
TValueSign Sign(Int64 AValue);
TValueSign Sign(Double AValue);
TValueSign Sign(Extended AValue);
// Rounds to 10**Digit with ties to even ("banker's"), as Delphi's RoundTo.
Extended RoundTo(Extended AValue, Integer ADigit);
// Rounds to 10**Digit with ties away from zero, as SimpleRoundTo (default two decimals).
Extended SimpleRoundTo(Extended AValue, Integer ADigit = -2);
