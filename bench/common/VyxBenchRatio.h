// Interleaved comparison of our code with a peer doing the same job: each round times both sides
// (the order alternates between rounds so neither always runs on a warm cache), and the report gives
// the minimum and the median of the per-round ratio ours / peer.
//
// The report goes to the Google Benchmark counters, to stdout, and, when VYX_BENCH_TABLE names a
// file, as one tab-separated line appended to it: `make bench` prints that file as its closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace VyxBench {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  size_t n = V.size();
  return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

class TRatio {
 public:
  // Name: short id for the table; What: one line saying what each side does; Size: the input, as
  // printed (e.g. "10000 chars"); Target: the ratio aimed at, 0 when there is none.
  TRatio(std::string Name, std::string What, std::string Size, double Target = 0)
      : FName(std::move(Name)), FWhat(std::move(What)), FSize(std::move(Size)), FTarget(Target) {}

  // One round: Reps calls of each side, timed as a whole.
  template <class FOurs, class FPeer>
  void Round(FOurs&& Ours, FPeer&& Peer, int Reps = 1) {
    double o, p;
    if (FOurs_.size() % 2 == 0) {
      o = Time(Ours, Reps);
      p = Time(Peer, Reps);
    } else {
      p = Time(Peer, Reps);
      o = Time(Ours, Reps);
    }
    FOurs_.push_back(o / Reps);
    FPeer_.push_back(p / Reps);
  }

  // Adds a round measured elsewhere (a program's wall or CPU time, say).
  void Add(double Ours, double Peer) {
    FOurs_.push_back(Ours);
    FPeer_.push_back(Peer);
  }

  double MinRatio() const { return Ratios().empty() ? 0 : *std::min_element(Ratios().begin(), Ratios().end()); }
  double MedianRatio() const { return Median(Ratios()); }

  void Report(benchmark::State& State) const {
    std::vector<double> r = Ratios();
    double mn = r.empty() ? 0 : *std::min_element(r.begin(), r.end()), md = Median(r);
    State.counters["ratio_min"] = mn;
    State.counters["ratio_med"] = md;
    State.counters["ours_ms"] = Median(FOurs_) * 1e3;
    State.counters["peer_ms"] = Median(FPeer_) * 1e3;
    char target[32] = "-";
    if (FTarget > 0) std::snprintf(target, sizeof target, "%.2f", FTarget);
    std::printf("%s: %s\n  %s, %zu rounds: ours %.4g ms, peer %.4g ms (medians); ratio min %.2f, median %.2f, "
                "target %s\n",
                FName.c_str(), FWhat.c_str(), FSize.c_str(), r.size(), Median(FOurs_) * 1e3, Median(FPeer_) * 1e3,
                mn, md, target);
    std::fflush(stdout);
    if (const char* file = std::getenv("VYX_BENCH_TABLE"); file && *file)
      if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\t%s\t%.2f\t%.2f\t%s\t%s\n", FName.c_str(), FSize.c_str(), mn, md, target, FWhat.c_str());
        std::fclose(f);
      }
  }

 private:
  template <class F>
  static double Time(F& Fn, int Reps) {
    double t0 = Now();
    for (int i = 0; i < Reps; ++i) Fn();
    return Now() - t0;
  }
  std::vector<double> Ratios() const {
    std::vector<double> r;
    for (size_t i = 0; i < FOurs_.size(); ++i)
      if (FPeer_[i] > 0) r.push_back(FOurs_[i] / FPeer_[i]);
    return r;
  }

  std::string FName, FWhat, FSize;
  double FTarget;
  std::vector<double> FOurs_, FPeer_;
};

}  // namespace VyxBench
