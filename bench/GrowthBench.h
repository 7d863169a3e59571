// How a piece of work grows when its input doubles: both sizes run in turns over several rounds,
// and the min and median ratio of their times are printed (2 is linear, 4 quadratic).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace vyxbench {

struct TGrowth {
  double Min, Median;
};

// What says what each side does; Small and Large are inputs of size N and 2 N.
template <class T, class WorkFn>
TGrowth PrintGrowth(const char* What, const T& Small, const T& Large, WorkFn&& Work, int Rounds = 7) {
  auto time = [&](const T& In) {
    auto start = std::chrono::steady_clock::now();
    Work(In);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  time(Small);
  std::vector<double> ratios;
  double bestSmall = 1e300, bestLarge = 1e300;
  for (int i = 0; i < Rounds; ++i) {
    double s = time(Small), l = time(Large);
    bestSmall = std::min(bestSmall, s);
    bestLarge = std::min(bestLarge, l);
    ratios.push_back(l / std::max(s, 1e-9));
  }
  std::sort(ratios.begin(), ratios.end());
  TGrowth g{ratios.front(), ratios[ratios.size() / 2]};
  std::fprintf(stderr, "%s: %.3f s for N, %.3f s for 2N; time(2N) / time(N) min %.2f, median %.2f\n", What,
               bestSmall, bestLarge, g.Min, g.Median);
  return g;
}

}  // namespace vyxbench
