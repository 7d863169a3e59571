// The emulated registry on a root file holding one 1 MiB REG_BINARY in regedit's layout (22 bytes on
// the first line, 25 on each after it): reading it whole, and writing one small value beside it.
// Reading a quarter of it, interleaved with the whole, shows the time grows with the file: the
// counters give the min and median of (time for 1 MiB) / (4 x time for 256 KiB), 1.0 when linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WinReg.h"

namespace {

// A .reg file (UTF-16LE with its mark) of one key holding N bytes as "Blob".
std::string RegFile(size_t N) {
  std::string t = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Bench]\r\n\"Blob\"=hex:";
  static const char d[] = "0123456789abcdef";
  for (size_t i = 0; i < N; ++i) {
    t += d[(i * 131 >> 4) & 15];
    t += d[i * 131 & 15];
    if (i + 1 < N) t += ',';
    if (i % 25 == 21 && i + 1 < N) t += "\\\r\n  ";
  }
  t += "\r\n";
  std::string r = "\xFF\xFE";
  r.reserve(t.size() * 2 + 2);
  for (char c : t) {
    r += c;
    r += '\0';
  }
  return r;
}

struct TBenchDir {
  std::string Dir;
  TBenchDir() {
    char tmpl[] = "/tmp/vyxregbench-XXXXXX";
    Dir = mkdtemp(tmpl);
    setenv("VYX_REGISTRY_DIR", Dir.c_str(), 1);
    VyxRegResetCache();
  }
  ~TBenchDir() {
    VyxRegResetCache();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  void Put(const std::string& Bytes) const {
    std::ofstream(Dir + "/HKEY_CURRENT_USER.reg", std::ios::binary) << Bytes;
  }
};

// Reads the file again from nothing and fetches the value.
void ReadOnce(size_t Expect) {
  VyxRegResetCache();
  HKEY k = 0;
  DWORD size = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Bench", 0, KEY_READ, &k) != ERROR_SUCCESS ||
      RegQueryValueEx(k, "Blob", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size != Expect)
    std::abort();
  RegCloseKey(k);
}

double Seconds(size_t Expect) {
  auto t0 = std::chrono::steady_clock::now();
  ReadOnce(Expect);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ReadHugeBinary(benchmark::State& State) {
  TBenchDir dir;
  const size_t big = 1u << 20, small = big / 4;
  std::string bigFile = RegFile(big), smallFile = RegFile(small);
  std::vector<double> ratios;
  for (auto _ : State) {
    State.PauseTiming();
    dir.Put(smallFile);
    double ts = Seconds(small);
    dir.Put(bigFile);
    State.ResumeTiming();
    double tb = Seconds(big);
    ratios.push_back(tb / (4 * ts));
  }
  std::sort(ratios.begin(), ratios.end());
  State.counters["ratio_min"] = ratios.front();
  State.counters["ratio_median"] = ratios[ratios.size() / 2];
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(bigFile.size()));
}
BENCHMARK(BM_ReadHugeBinary)->Unit(benchmark::kMillisecond)->Iterations(9);

// One small value written beside the huge one: the file is written whole, but not read again.
void BM_WriteBesideHugeBinary(benchmark::State& State) {
  TBenchDir dir;
  dir.Put(RegFile(1u << 20));
  HKEY k = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Bench", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) std::abort();
  DWORD n = 0;
  for (auto _ : State) {
    ++n;
    if (RegSetValueEx(k, "Small", 0, REG_DWORD, reinterpret_cast<const Byte*>(&n), 4) != ERROR_SUCCESS) std::abort();
  }
  RegCloseKey(k);
}
BENCHMARK(BM_WriteBesideHugeBinary)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
