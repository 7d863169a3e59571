// LZRW1-KH on 100 MB of mixed data (text, program files, zeros, random bytes), beside lz4 -1 and
// gzip -1 run on the same data in the same process; speed in bytes per second, ratio as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "VyxStorCommon.h"

namespace {

constexpr size_t DataSize = 100u << 20;

void AppendFolder(std::string& Out, const char* Dir, size_t Limit) {
  DIR* d = opendir(Dir);
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (Out.size() >= Limit) break;
    std::string p = std::string(Dir) + "/" + e->d_name;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (8 << 20)) continue;
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    Out += s.str().substr(0, Limit - Out.size());
  }
  closedir(d);
}

// 40% program files, 30% text, 15% zeros, 15% random; the same bytes every run.
const std::string& MixedData() {
  static const std::string data = [] {
    std::string d;
    d.reserve(DataSize);
    AppendFolder(d, "/usr/bin", DataSize * 4 / 10);
    std::string text;
    AppendFolder(text, "/usr/share/common-licenses", 4u << 20);
    AppendFolder(text, "/usr/include", 16u << 20);
    if (text.empty()) text = "storage vault section key value ";
    while (d.size() < DataSize * 7 / 10) d += text.substr(0, DataSize * 7 / 10 - d.size());
    d.append(DataSize * 15 / 100, '\0');
    std::mt19937 g(42);
    while (d.size() < DataSize) d += char(g());
    return d;
  }();
  return data;
}

std::string Compressed() {
  const std::string& src = MixedData();
  TStringStream in(src), out;
  VyxStorSaveCompressedStream(&in, &out, Integer(src.size()));
  return out.DataString();
}

void BM_LZRW1KH_Compress(benchmark::State& State) {
  const std::string& src = MixedData();
  size_t packed = 0;
  for (auto _ : State) {
    TStringStream in(src), out;
    VyxStorSaveCompressedStream(&in, &out, Integer(src.size()));
    packed = out.DataString().size();
    benchmark::DoNotOptimize(packed);
  }
  State.SetBytesProcessed(Int64(State.iterations()) * Int64(src.size()));
  State.counters["ratio"] = double(packed) / double(src.size());
}

void BM_LZRW1KH_Decompress(benchmark::State& State) {
  const std::string packed = Compressed();
  size_t n = 0;
  for (auto _ : State) {
    TStringStream in(packed), out;
    VyxStorLoadCompressedStream(&in, &out);
    n = out.DataString().size();
    benchmark::DoNotOptimize(n);
  }
  State.SetBytesProcessed(Int64(State.iterations()) * Int64(n));
}

struct TPeerFiles {
  std::string Dir, Input;
  TPeerFiles() {
    char tmpl[] = "/tmp/vyx-bench-storage-XXXXXX";
    Dir = mkdtemp(tmpl);
    Input = Dir + "/data";
    std::ofstream(Input, std::ios::binary) << MixedData();
  }
  ~TPeerFiles() { std::system(("rm -rf '" + Dir + "'").c_str()); }
};
TPeerFiles& Peer() {
  static TPeerFiles p;
  return p;
}

// Runs Command once per iteration and times it as wall time.
void RunPeer(benchmark::State& State, const std::string& Command, const std::string& Output, bool Decompress) {
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(Command.c_str()) != 0) {
      State.SkipWithError("peer failed (is it installed?)");
      return;
    }
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  struct stat st {};
  stat(Output.c_str(), &st);
  State.SetBytesProcessed(Int64(State.iterations()) * Int64(MixedData().size()));
  if (!Decompress) State.counters["ratio"] = double(st.st_size) / double(MixedData().size());
}

void BM_Lz4_1_Compress(benchmark::State& State) {
  const std::string out = Peer().Dir + "/data.lz4";
  RunPeer(State, "lz4 -1 -q -f -c '" + Peer().Input + "' > '" + out + "'", out, false);
}
void BM_Lz4_Decompress(benchmark::State& State) {
  const std::string out = Peer().Dir + "/data.lz4";
  std::system(("lz4 -1 -q -f -c '" + Peer().Input + "' > '" + out + "'").c_str());
  RunPeer(State, "lz4 -d -q -c '" + out + "' > /dev/null", out, true);
}
void BM_Gzip_1_Compress(benchmark::State& State) {
  const std::string out = Peer().Dir + "/data.gz";
  RunPeer(State, "gzip -1 -c '" + Peer().Input + "' > '" + out + "'", out, false);
}
void BM_Gzip_Decompress(benchmark::State& State) {
  const std::string out = Peer().Dir + "/data.gz";
  std::system(("gzip -1 -c '" + Peer().Input + "' > '" + out + "'").c_str());
  RunPeer(State, "gzip -d -c '" + out + "' > /dev/null", out, true);
}

}  // namespace

BENCHMARK(BM_LZRW1KH_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LZRW1KH_Decompress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Lz4_1_Compress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Lz4_Decompress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Gzip_1_Compress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Gzip_Decompress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
