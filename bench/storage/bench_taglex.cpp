// The tag lexer on one tag with 100 000 attributes (about 1.2 MB), the size that used to stall, and
// the same tag with twice as many: the time of the larger over the smaller says how it grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../GrowthBench.h"
#include "VyxStorHTMLLex.h"

namespace {

std::string OneTag(size_t Attributes) {
  std::string s = "<item";
  for (size_t i = 0; i < Attributes; ++i) s += " attr" + std::to_string(i) + "=\"v\"";
  return s + ">";
}

size_t Lex(const std::string& Text) {
  TStringStream s(Text);
  TVyxStorHTMLLex lex;
  std::unique_ptr<TVyxStorToken> t(lex.GetToken(&s));
  return size_t(static_cast<TVyxWebTagToken*>(t.get())->Attributes->Count());
}

void BM_TagLex_OneTag(benchmark::State& State) {
  const std::string text = OneTag(size_t(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(Lex(text));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(text.size()));
}

void BM_TagLex_Growth(benchmark::State& State) {
  const std::string small = OneTag(100000), large = OneTag(200000);
  for (auto _ : State) {
    vyxbench::TGrowth g = vyxbench::PrintGrowth("tag lexer, one tag of N = 100 000 attributes", small, large,
                                                [](const std::string& T) { benchmark::DoNotOptimize(Lex(T)); });
    State.counters["ratio_min"] = g.Min;
    State.counters["ratio_median"] = g.Median;
  }
}

}  // namespace

BENCHMARK(BM_TagLex_OneTag)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TagLex_Growth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
