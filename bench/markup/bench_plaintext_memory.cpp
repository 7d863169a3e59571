// The plain-text reader on 10 MB of words (about 1.8 million): the heap it holds per word once the
// document is read (allocator overhead included, from the C library's own count), the time to read
// it, and how that time grows when the text doubles.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../GrowthBench.h"
#include "VyxParser.h"
#include "VyxPlainTextParser.h"
#include "VyxText.h"

namespace {

// Words of 2 to 9 letters and a blank, a CR LF every 60 words; the same every run.
std::string MakeText(size_t Bytes, size_t* Words = nullptr) {
  static const char* const Vocabulary[] = {"the",    "quick", "brown",  "fox",       "jumps",   "over",
                                           "lazy",   "dog",   "markup", "paragraph", "engine", "at"};
  std::string s;
  s.reserve(Bytes + 16);
  size_t n = 0;
  uint32_t seed = 11;
  while (s.size() < Bytes) {
    seed = seed * 1103515245u + 12345u;
    s += Vocabulary[(seed >> 16) % (sizeof Vocabulary / sizeof *Vocabulary)];
    s += (++n % 60 == 0) ? "\r\n" : " ";
  }
  if (Words) *Words = n;
  return s;
}

std::unique_ptr<TVyxParsedTextList> Read(const std::string& Text) {
  static std::unique_ptr<TVyxParser> parser(CreateParser(TVyxPlainTextParser::StaticClass()));
  TStringStream s(Text);
  return std::unique_ptr<TVyxParsedTextList>(parser->Parse(&s, {}, {}, {}, {}));
}

void BM_PlainText_BytesPerWord(benchmark::State& State) {
  size_t words = 0;
  const std::string text = MakeText(10u << 20, &words);
  double perWord = 0;
  for (auto _ : State) {
    const size_t before = mallinfo2().uordblks;
    std::unique_ptr<TVyxParsedTextList> doc = Read(text);
    const size_t after = mallinfo2().uordblks;
    perWord = double(after - before) / double(words);
    benchmark::DoNotOptimize(doc->GetCount());
  }
  State.counters["bytes_per_word"] = perWord;
  State.counters["words"] = double(words);
  std::fprintf(stderr, "plain-text reader: %.1f bytes of heap per word held after reading %zu words (10 MB)\n",
               perWord, words);
}

void BM_PlainText_Growth(benchmark::State& State) {
  const std::string small = MakeText(5u << 20), large = MakeText(10u << 20);
  for (auto _ : State) {
    vyxbench::TGrowth g = vyxbench::PrintGrowth("plain-text reader, N = 5 MB of words", small, large,
                                                [](const std::string& T) { benchmark::DoNotOptimize(Read(T)); });
    State.counters["ratio_min"] = g.Min;
    State.counters["ratio_median"] = g.Median;
  }
}

}  // namespace

BENCHMARK(BM_PlainText_BytesPerWord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainText_Growth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
