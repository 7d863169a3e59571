// The RTF reader: scanning and analysing a 20 MB file with large hex pictures beside unrtf --text
// on the same file (both as programs), and RTFLookup beside a std::unordered_map of the same words.
// The XML reader's comparison waits for the reader.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "SysUtils.h"
#include "VyxBenchRatio.h"
#include "VyxRTFLookupTable.h"

namespace {

// A document of styled paragraphs, a font, colour and style table, and a hex picture every few
// paragraphs, about 20 MB.
struct TRTFFile {
  std::string Path;
  TRTFFile() {
    char Tmpl[] = "/tmp/vyx-rtf-bench-XXXXXX";
    const int Fd = mkstemp(Tmpl);
    Path = Tmpl;
    std::string D = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                    "{\\f2\\fmodern Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                    "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs32 Heading 1;}}\n";
    std::mt19937 Gen(29);
    static const char Hex[] = "0123456789abcdef";
    int N = 0;
    while (D.size() < 20u << 20) {
      D += "{\\pard\\s0\\f0\\fs20 Paragraph " + std::to_string(++N) + " with {\\b bold}, {\\i italic} and "
           "{\\cf1 red} text, caf\\'e9 and \\{braces\\}.\\par}\n";
      if (N % 20 == 0) {
        D += "{\\pict\\pngblip\\picw64\\pich64 ";
        for (int I = 0; I < 8192; ++I) {
          D += Hex[Gen() & 15];
          if (I % 128 == 127) D += '\n';
        }
        D += "}\n";
      }
    }
    D += "}";
    if (write(Fd, D.data(), D.size()) != ssize_t(D.size())) Path.clear();
    close(Fd);
  }
  ~TRTFFile() {
    if (!Path.empty()) std::remove(Path.c_str());
  }
};

TRTFFile& RTFFile() {
  static TRTFFile F;
  return F;
}

double RunProgram(const std::string& Command, bool& Ok) {
  const double T0 = VyxBench::Now();
  FILE* P = popen(Command.c_str(), "r");
  if (!P) {
    Ok = false;
    return 0;
  }
  char Buf[65536];
  while (std::fread(Buf, 1, sizeof Buf, P) > 0) {
  }
  Ok = pclose(P) == 0;
  return VyxBench::Now() - T0;
}

void BM_RTFTablesVsUnrtf(benchmark::State& State) {
  const std::string& File = RTFFile().Path;
  if (File.empty() || std::system("command -v unrtf >/dev/null 2>&1") != 0) {
    State.SkipWithError("no RTF file or no unrtf");
    return;
  }
  const std::string Ours = std::string(VYX_RTF_TABLES) + " " + File;
  const std::string Peer = "unrtf --nopict --text " + File + " 2>/dev/null";
  VyxBench::TRatio R("markup/rtf-20mb", "ours: rtf_tables FILE (scan, analyse); peer: unrtf --nopict --text FILE",
                     "20 MB RTF", 1.0);
  for (auto _ : State) {
    bool A = true, B = true;
    double To, Tp;
    if (State.iterations() % 2) {
      Tp = RunProgram(Peer, B);
      To = RunProgram(Ours, A);
    } else {
      To = RunProgram(Ours, A);
      Tp = RunProgram(Peer, B);
    }
    if (!A || !B) {
      State.SkipWithError("a program failed");
      return;
    }
    R.Add(To, Tp);
  }
  R.Report(State);
}
BENCHMARK(BM_RTFTablesVsUnrtf)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RTFLookupVsUnorderedMap(benchmark::State& State) {
  Integer Count = 0;
  const char* const* Words = VyxRTFControlWords(Count);
  // The peer gets the same case-insensitive job: its keys are upper case and each word is
  // upper-cased before the look-up, as the table does.
  std::unordered_map<std::string, Integer> Map;
  for (Integer I = 0; I < Count; ++I) Map.emplace(AnsiUpperCase(Words[I]), 5 + I);
  std::vector<std::string> Queries;
  std::mt19937 Gen(7);
  for (int I = 0; I < 4096; ++I) Queries.push_back(I % 16 == 0 ? std::string("notaword") : Words[Gen() % Count]);
  RTFLookup("rtf");
  constexpr int Calls = 10'000'000;
  VyxBench::TRatio R("markup/rtf-lookup", "ours: RTFLookup(word); peer: unordered_map.find(AnsiUpperCase(word))",
                     "10M look-ups", 2.0);
  for (auto _ : State) {
    long Sum = 0;
    R.Round(
        [&] {
          for (int I = 0; I < Calls; ++I) Sum += RTFLookup(Queries[I & 4095]);
        },
        [&] {
          for (int I = 0; I < Calls; ++I) {
            auto It = Map.find(AnsiUpperCase(Queries[I & 4095]));
            Sum += It == Map.end() ? -1 : It->second;
          }
        });
    benchmark::DoNotOptimize(Sum);
  }
  R.Report(State);
}
BENCHMARK(BM_RTFLookupVsUnorderedMap)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
