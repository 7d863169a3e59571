// The markup tag lexer over a generated 50 MB page, beside xmllint --html --noout reading the same
// file: both are programs started the same way, each reading the file whole and parsing it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "VyxBenchRatio.h"

namespace {

// Generates a large page of repeated rows in a temporary directory, then times a tag lexer program
// and xmllint on it through the shell. The timing function returns seconds, or -1 when a command
// cannot be launched or ends with an error, and the benchmark stops at the first such value. Good
// pairs of times go to a ratio object that reports after the loop.
struct TPage {
  std::string Dir, File;
  TPage() {
    char Templ[] = "/tmp/vyxpageXXXXXX";
    Dir = mkdtemp(Templ);
    File = Dir + "/page.html";
    std::FILE* F = std::fopen(File.c_str(), "wb");
    std::fputs("<html><head><title>Generated</title></head><body>\n", F);
    size_t written = 0;
    // The shift binds tighter than the comparison, so rows are added until 50 * 1,048,576 =
    // 52,428,800 bytes are reached.
    for (int i = 0; written < 50u << 20; ++i) {
      char row[512];
      int n = std::snprintf(row, sizeof row,
                            "<div class=\"row r%d\"><a href=\"/page/%d.html\" title='Item %d'>Item number %d</a>"
                            " <img src=\"img/%d.png\" alt=\"\" width=16 height=16> some   text, <b>bold</b> and "
                            "<i>more</i> words here.<!-- note %d --></div>\n",
                            i % 7, i, i, i, i % 100, i);
      std::fwrite(row, 1, size_t(n), F);
      written += size_t(n);
    }
    std::fputs("</body></html>\n", F);
    std::fclose(F);
  }
  ~TPage() {
    // The file must go first, since rmdir removes only an empty directory.
    std::remove(File.c_str());
    rmdir(Dir.c_str());
  }
};

double RunProgram(const std::string& Command) {
  double t0 = VyxBench::Now();
  FILE* p = popen(Command.c_str(), "r");
  if (!p) return -1;
  char buf[256];
  // Reads to the end of the output, so the program cannot block on a full pipe while pclose waits
  // for it.
  while (std::fgets(buf, sizeof buf, p)) {
  }
  int rc = pclose(p);
  return rc == 0 ? VyxBench::Now() - t0 : -1;
}

void BM_TagLexBesideXmllint(benchmark::State& State) {
  // Static, so the page is written once, before the timed loop, and removed at exit.
  static TPage Page;
  std::string ours = std::string(VYX_TAGLEX_COUNT) + " " + Page.File;
  std::string peer = "xmllint --html --noout --nowarning " + Page.File + " 2>/dev/null";
  VyxBench::TRatio r("internet/taglex-page", "ours: taglex_count FILE (tag lexer over the page); peer: xmllint --html --noout FILE",
                     "50 MB page", 2.0);
  for (auto _ : State) {
    bool odd = State.iterations() % 2;
    double tp = 0, to = 0;
    if (odd) tp = RunProgram(peer);
    to = RunProgram(ours);
    if (!odd) tp = RunProgram(peer);
    if (to < 0 || tp < 0) {
      State.SkipWithError("a program failed");
      return;
    }
    r.Add(to, tp);
  }
  r.Report(State);
}

}  // namespace

BENCHMARK(BM_TagLexBesideXmllint)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
