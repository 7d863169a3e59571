// Many small and a few large files from a loopback server through 8 workers, beside
// curl --parallel --parallel-max 8 fetching the same URLs in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../../tests/internet/TestHttpServer.h"
#include "VyxDownloads.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Fetch(benchmark::State& State, int Files, size_t Bytes) {
  TTestHttpServer Server;
  Server.On("*", [Bytes](const TTestRequest&) {
    TTestResponse R;
    R.Body.assign(Bytes, 'x');
    return R;
  });
  std::vector<std::string> Urls;
  for (int I = 0; I < Files; ++I) Urls.push_back(Server.Url("/f" + std::to_string(I)));
  std::string Config = "/tmp/vyxbench_" + std::to_string(getpid()) + ".cfg";
  {
    std::ofstream C(Config);
    for (const auto& U : Urls) C << "url = \"" << U << "\"\noutput = \"/dev/null\"\n";
  }
  double Ours = 0, Peer = 0;
  for (auto _ : State) {
    TVyxDownloads D;
    D.ThreadCount = 8;
    for (const auto& U : Urls) {
      TVyxDownloadItem* I = D.Add();
      I->URL = U;
      I->Ready = true;
    }
    auto T0 = std::chrono::steady_clock::now();
    D.Process();
    Ours = Seconds(T0);
    for (int I = 0; I < D.Count(); ++I)
      if (D.Items(I)->State.load() != DS_PROCESSED || D.Items(I)->GetData()->GetSize() != Int64(Bytes))
        State.SkipWithError("a download failed");
    std::string Cmd = "curl -s --parallel --parallel-max 8 -K " + Config;
    auto T1 = std::chrono::steady_clock::now();
    if (std::system(Cmd.c_str()) != 0) State.SkipWithError("curl failed");
    Peer = Seconds(T1);
    State.SetIterationTime(Ours);
  }
  std::remove(Config.c_str());
  State.counters["netreach_s"] = Ours;
  State.counters["curl_s"] = Peer;
  State.counters["ratio"] = Peer > 0 ? Ours / Peer : 0;
  std::printf("%d files of %zu bytes: netreach %.3f s, curl %.3f s, ratio %.2f (target <= 1.2)\n", Files, Bytes,
              Ours, Peer, Peer > 0 ? Ours / Peer : 0.0);
}

void BM_Downloads1000x10k(benchmark::State& S) { Fetch(S, 1000, 10 * 1024); }
void BM_Downloads20x5M(benchmark::State& S) { Fetch(S, 20, 5 * 1024 * 1024); }

BENCHMARK(BM_Downloads1000x10k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Downloads20x5M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
