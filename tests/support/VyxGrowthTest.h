// Growth checks: how much longer a piece of work takes when its input doubles. A ratio near 2 is
// linear, near 4 quadratic; tests bound the ratio (never a time), so a slow or busy machine does not
// fail them, while a quadratic step does.
//
//   double r = vyxtest::GrowthRatio([](size_t n) { return MakeInput(n); },
//                                   [](const Input& in) { Work(in); }, 20000);
//   EXPECT_LE(r, 3.0);
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace vyxtest {

// The best of Rounds timed runs on Make(2 N) over the best on Make(N), the two sizes taking turns
// so that a burst of load on the machine falls on both. Inputs are built outside the timing; a
// quick piece of work is repeated until one timing of the smaller input takes some 20 ms. A ratio
// that looks worse than linear is measured again, up to three times, and the lowest is returned:
// load on a shared machine comes and goes, a quadratic step does not.
template <class MakeFn, class WorkFn>
double GrowthRatio(MakeFn&& Make, WorkFn&& Work, size_t N, int Rounds = 5) {
  auto small = Make(N);
  auto large = Make(2 * N);
  int repeat = 1;
  auto time = [&](const auto& Input) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i) Work(Input);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double first = time(small);  // also warms caches and the allocator
  if (first < 0.02) repeat = int(std::min(1000.0, 0.02 / std::max(first, 1e-6)));
  double ratio = 1e300;
  for (int attempt = 0; attempt < 3 && ratio > 2.6; ++attempt) {
    double bestSmall = 1e300, bestLarge = 1e300;
    for (int i = 0; i < Rounds; ++i) {
      bestSmall = std::min(bestSmall, time(small));
      bestLarge = std::min(bestLarge, time(large));
    }
    ratio = std::min(ratio, bestLarge / std::max(bestSmall, 1e-9));
  }
  return ratio;
}

}  // namespace vyxtest
