// Refine searches over 100 MB of text beside GNU grep on the same text, in the same run.
//
//   plain word      refine "WORD"          vs  grep -c -F WORD
//   any case        refine "WORD", no case vs  grep -c -F -i WORD
//   three-word AND  refine "A AND B AND C" vs  grep -c -E 'A|B|C'
//
// The text is generated here, the same every run: words of a fixed vocabulary drawn with a skewed
// frequency, in lines of about 70 characters. grep reads it from a temporary file that the page
// cache holds after it is written; the evaluator reads it from memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "RefineBenchWords.h"
#include "VyxBaseRefine.h"
#include "VyxREFINEParser.h"

namespace {

constexpr size_t TextSize = 100u << 20;

struct TCorpus {
  String Text;
  String Dir;
  String File;

  TCorpus() {
    Text = VyxBenchText(TextSize);
    char Tmpl[] = "/tmp/vyx-bench-refine-XXXXXX";
    if (!mkdtemp(Tmpl)) std::abort();
    Dir = Tmpl;
    File = Dir + "/corpus.txt";
    FILE* F = std::fopen(File.c_str(), "wb");
    if (!F || std::fwrite(Text.data(), 1, Text.size(), F) != Text.size()) std::abort();
    std::fclose(F);
  }
  ~TCorpus() {
    std::remove(File.c_str());
    rmdir(Dir.c_str());
  }
};

TCorpus& Corpus() {
  static TCorpus C;
  return C;
}

std::map<String, double>& Best() {
  static std::map<String, double> M;
  return M;
}

void Record(const String& Name, double Seconds) {
  auto [It, New] = Best().try_emplace(Name, Seconds);
  if (!New && Seconds < It->second) It->second = Seconds;
}

void RunRefine(benchmark::State& State, const String& Name, const String& Expression, bool MatchCase = true) {
  TCorpus& C = Corpus();
  TSegment Code;
  if (!VyxRefineCompile(Expression, &Code)) {
    State.SkipWithError("expression does not compile");
    return;
  }
  Integer Hits = 0;
  for (auto _ : State) {
    auto T0 = std::chrono::steady_clock::now();
    TCustomMemoryStream Stream(C.Text.data(), Int64(C.Text.size()));
    TVyxRefineExecuter E;
    E.MatchCase = MatchCase;
    bool Found = E.ExecuteCodeByStream(&Code, &Stream);
    benchmark::DoNotOptimize(Found);
    Hits = Integer(E.Detail.empty() ? 0 : E.Detail[0].Positions.size());
    double S = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    State.SetIterationTime(S);
    Record(Name, S);
  }
  State.counters["first_word_hits"] = Hits;
  State.SetBytesProcessed(Int64(State.iterations()) * Int64(C.Text.size()));
}

void RunGrep(benchmark::State& State, const String& Name, const String& Args) {
  TCorpus& C = Corpus();
  String Cmd = "grep -c " + Args + " " + C.File;
  long Lines = 0;
  for (auto _ : State) {
    auto T0 = std::chrono::steady_clock::now();
    FILE* P = popen(Cmd.c_str(), "r");
    if (!P || std::fscanf(P, "%ld", &Lines) != 1) {
      if (P) pclose(P);
      State.SkipWithError("grep failed");
      return;
    }
    pclose(P);
    double S = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    State.SetIterationTime(S);
    Record(Name, S);
  }
  State.counters["lines"] = double(Lines);
  State.SetBytesProcessed(Int64(State.iterations()) * Int64(C.Text.size()));
}

void BM_RefinePlainWord(benchmark::State& S) { RunRefine(S, "refine word", VyxBenchPlainWord); }
void BM_GrepFixed(benchmark::State& S) { RunGrep(S, "grep -F", String("-F ") + VyxBenchPlainWord); }
// Ignoring case, the expression is upper-cased beforehand, as the refine component does.
void BM_RefinePlainWordNoCase(benchmark::State& S) {
  RunRefine(S, "refine word, any case", UpperCase(VyxBenchPlainWord), false);
}
void BM_GrepFixedNoCase(benchmark::State& S) { RunGrep(S, "grep -F -i", String("-F -i ") + VyxBenchPlainWord); }
void BM_RefineAnd3(benchmark::State& S) {
  RunRefine(S, "refine and", String(VyxBenchAndWords[0]) + " AND " + VyxBenchAndWords[1] + " AND " +
                                 VyxBenchAndWords[2]);
}
void BM_GrepExtended(benchmark::State& S) {
  RunGrep(S, "grep -E",
          String("-E '") + VyxBenchAndWords[0] + "|" + VyxBenchAndWords[1] + "|" + VyxBenchAndWords[2] + "'");
}

BENCHMARK(BM_RefinePlainWord)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GrepFixed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefinePlainWordNoCase)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GrepFixedNoCase)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefineAnd3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GrepExtended)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintRatio(const char* What, const String& Ours, const String& Peer, double Target) {
  auto& B = Best();
  if (!B.count(Ours) || !B.count(Peer)) return;
  double R = B[Ours] / B[Peer];
  std::printf("%-22s refine %.1f ms, grep %.1f ms: %.2f times grep%s\n", What, B[Ours] * 1e3, B[Peer] * 1e3, R,
              Target > 0 ? (R <= Target ? " (within the target)" : " (OVER the target)") : "");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nBest times over 100 MB:\n");
  PrintRatio("plain word", "refine word", "grep -F", 2.0);
  PrintRatio("word, any case", "refine word, any case", "grep -F -i", 2.0);
  PrintRatio("three-word AND", "refine and", "grep -E", 0);
  return 0;
}
