// Placeholder: the generator and rounding functions are being written.
#include <cmath>

#include "System.h"

Integer RandSeed = 0;
Int64 Trunc(Extended X) { return Int64(X); }
Int64 Round(Extended X) { return Int64(std::nearbyintl(X)); }
Extended Int(Extended X) { return std::truncl(X); }
Extended Frac(Extended X) { return X - std::truncl(X); }
