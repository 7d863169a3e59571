// Delphi's random generator and rounding.
#include <chrono>
#include <cmath>

#include "SysUtils.h"

Integer RandSeed = 0;

namespace {
Cardinal NextSeed() {
  // The product is computed unsigned so that it wraps modulo 2^32; signed overflow would be
  // undefined.
  RandSeed = Integer(Cardinal(RandSeed) * 0x08088405u + 1u);
  return Cardinal(RandSeed);
}
[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp("Invalid floating point operation"); }
// Values whose integer part fits in an Int64.
bool FitsInt64(Extended X) { return X >= -9223372036854775808.0L && X < 9223372036854775808.0L; }
}  // namespace

void Randomize() {
  auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  auto mono = std::chrono::steady_clock::now().time_since_epoch().count();
  UInt64 mix = UInt64(wall) ^ (UInt64(mono) * 0x9E3779B97F4A7C15ull);
  RandSeed = Integer(Cardinal(mix ^ (mix >> 32)));
}

Integer Random(Integer Range) {
  // The seed advances before Range is checked, so a call with Range <= 0 still consumes one step.
  Cardinal s = NextSeed();
  if (Range <= 0) return 0;
  // Takes the high half of the 64-bit product: s = 0x80000000 with Range 10 gives 5.
  return Integer((UInt64(s) * UInt64(Range)) >> 32);
}

Extended Random() { return Extended(NextSeed()) / 4294967296.0L; }

Int64 Trunc(Extended X) {
  if (std::isnan(X) || !FitsInt64(std::truncl(X))) RaiseInvalidOp();
  return Int64(X);
}

Int64 Round(Extended X) {
  if (std::isnan(X)) RaiseInvalidOp();
  Extended f = std::floor(X);
  Extended d = X - f;
  // With d at exactly one half, only an odd floor moves up: 2.5 gives 2, 3.5 gives 4, and -2.5
  // (floor -3) gives -2.
  if (d > 0.5L || (d == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  if (!FitsInt64(f)) RaiseInvalidOp();
  return Int64(f);
}

Extended Int(Extended X) { return std::truncl(X); }
Extended Frac(Extended X) { return X - std::truncl(X); }
