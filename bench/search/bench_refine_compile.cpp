// Compiling one long AND chain and one long OR chain of 100 000 words, the size that used to take
// minutes, and chains twice as long: the time of the longer over the shorter says how it grows.
#include <benchmark/benchmark.h>

#include <string>

#include "../GrowthBench.h"
#include "VyxREFINEParser.h"
#include "VyxYParser.h"

namespace {

String Chain(size_t Words, const char* Op) {
  String s = "w0";
  for (size_t i = 1; i < Words; ++i) s += String(" ") + Op + " w" + std::to_string(i);
  return s;
}

Integer Compile(const String& Expression) {
  TSegment Code;
  if (!VyxRefineCompile(Expression, &Code)) return -1;
  return Code.GetCount();
}

void BM_RefineCompile_Chain(benchmark::State& State, const char* Op) {
  const String text = Chain(size_t(State.range(0)), Op);
  for (auto _ : State) benchmark::DoNotOptimize(Compile(text));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}

void BM_RefineCompile_Growth(benchmark::State& State, const char* Op) {
  const String small = Chain(100000, Op), large = Chain(200000, Op);
  const String what = String("refine compiler, a chain of N = 100 000 words joined by ") + Op;
  for (auto _ : State) {
    vyxbench::TGrowth g = vyxbench::PrintGrowth(what.c_str(), small, large,
                                                [](const String& T) { benchmark::DoNotOptimize(Compile(T)); });
    State.counters["ratio_min"] = g.Min;
    State.counters["ratio_median"] = g.Median;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_RefineCompile_Chain, And, "AND")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RefineCompile_Chain, Or, "OR")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RefineCompile_Growth, And, "AND")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_RefineCompile_Growth, Or, "OR")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
