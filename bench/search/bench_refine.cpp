// Refine over a 100 MB text file beside GNU grep reading the same file, both as programs started
// the same way (popen), each printing one count:
//
//   plain word      refine_count WORD          vs  grep -c -F WORD
//   any case        refine_count -i WORD       vs  grep -c -F -i WORD
//   three-word AND  refine_count "A AND B AND C" vs  grep -c -E 'A|B|C'
//
// and, in this process, the any-case search beside the case-sensitive one over a TFileStream of the
// same file. The text is generated here, the same every run: words of a fixed vocabulary drawn with
// a skewed frequency, in lines of about 70 characters; the page cache holds the file for both sides.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "RefineBenchWords.h"
#include "VyxBaseRefine.h"
#include "VyxBenchRatio.h"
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

// Runs Command and returns its wall time; Out gets the number it printed.
double RunProgram(const String& Command, long& Out) {
  double t0 = VyxBench::Now();
  FILE* p = popen(Command.c_str(), "r");
  if (!p) return -1;
  if (std::fscanf(p, "%ld", &Out) != 1) Out = -1;
  pclose(p);
  return VyxBench::Now() - t0;
}

void ProgramRatio(benchmark::State& State, const char* Name, const String& OurArgs, const String& GrepArgs,
                  double Target) {
  TCorpus& C = Corpus();
  String ours = String(VYX_REFINE_COUNT) + " " + OurArgs + " " + C.File, grep = "grep -c " + GrepArgs + " " + C.File;
  VyxBench::TRatio r(Name, "ours: " + String("refine_count ") + OurArgs + " FILE; peer: grep -c " + GrepArgs + " FILE",
                     "100 MB file", Target);
  long a = 0, b = 0;
  for (auto _ : State) {
    bool odd = State.iterations() % 2;
    double to = 0, tp = 0;
    if (odd) tp = RunProgram(grep, b);
    to = RunProgram(ours, a);
    if (!odd) tp = RunProgram(grep, b);
    if (to < 0 || tp < 0 || a < 0 || b < 0) {
      State.SkipWithError("a program failed");
      return;
    }
    r.Add(to, tp);
  }
  State.counters["our_hits"] = double(a);
  State.counters["grep_lines"] = double(b);
  r.Report(State);
}

String Quote(const String& S) { return "'" + S + "'"; }

void BM_RefineWord(benchmark::State& S) {
  ProgramRatio(S, "refine/word", VyxBenchPlainWord, String("-F ") + VyxBenchPlainWord, 1.0);
}
void BM_RefineWordNoCase(benchmark::State& S) {
  ProgramRatio(S, "refine/word-any-case", String("-i ") + VyxBenchPlainWord, String("-F -i ") + VyxBenchPlainWord, 0);
}
void BM_RefineAnd3(benchmark::State& S) {
  ProgramRatio(S, "refine/and3",
               Quote(String(VyxBenchAndWords[0]) + " AND " + VyxBenchAndWords[1] + " AND " + VyxBenchAndWords[2]),
               "-E " + Quote(String(VyxBenchAndWords[0]) + "|" + VyxBenchAndWords[1] + "|" + VyxBenchAndWords[2]),
               1.0);
}
BENCHMARK(BM_RefineWord)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefineWordNoCase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefineAnd3)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both sides ours, in process, over a file stream of the same file: any case against exact case.
void BM_RefineNoCaseOverCase(benchmark::State& State) {
  TCorpus& C = Corpus();
  TSegment code, upper;
  if (!VyxRefineCompile(VyxBenchPlainWord, &code) || !VyxRefineCompile(UpperCase(VyxBenchPlainWord), &upper)) {
    State.SkipWithError("expression does not compile");
    return;
  }
  auto run = [&](TSegment& Code, bool MatchCase) {
    TFileStream f(C.File, fmOpenRead | fmShareDenyNone);
    TVyxRefineExecuter e;
    e.MatchCase = MatchCase;
    benchmark::DoNotOptimize(e.ExecuteCodeByStream(&Code, &f));
    return e.Detail.empty() ? size_t(0) : e.Detail[0].Positions.size();
  };
  VyxBench::TRatio r("refine/any-case-over-case",
                     "ours: ExecuteCodeByStream ignoring case; peer: the same, matching case (TFileStream both)",
                     "100 MB file", 1.5);
  for (auto _ : State) r.Round([&] { run(upper, false); }, [&] { run(code, true); });
  r.Report(State);
}
BENCHMARK(BM_RefineNoCaseOverCase)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
