// Downloads from a loopback server in this process, both sides as programs started the same way
// (popen) with 8 at a time: our driver download_all (a download collection of 8 workers) beside
// curl --parallel --parallel-max 8 -s to /dev/null, on the same URLs. Wall time and the children's
// CPU time are compared; each program prints or writes the downloads it made.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../../tests/internet/TestHttpServer.h"
#include "VyxBenchRatio.h"

namespace {

double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs Command to its end; Wall and Cpu get its times, the result is its exit status.
int Run(const std::string& Command, double& Wall, double& Cpu) {
  double c0 = ChildrenCpu(), t0 = VyxBench::Now();
  FILE* p = popen(Command.c_str(), "r");
  if (!p) return -1;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) {
  }
  int rc = pclose(p);
  Wall = VyxBench::Now() - t0;
  Cpu = ChildrenCpu() - c0;
  return rc;
}

void Fetch(benchmark::State& State, int Files, size_t Bytes, const char* Name) {
  TTestHttpServer Server;
  Server.On("*", [Bytes](const TTestRequest&) {
    TTestResponse R;
    R.Body.assign(Bytes, 'x');
    return R;
  });
  std::string base = "/tmp/vyxbench_" + std::to_string(getpid());
  std::string config = base + ".cfg", list = base + ".list";
  {
    std::ofstream c(config), l(list);
    for (int i = 0; i < Files; ++i) {
      std::string u = Server.Url("/f" + std::to_string(i));
      c << "url = \"" << u << "\"\noutput = \"/dev/null\"\n";
      l << u << "\n";
    }
  }
  const std::string ours = std::string(VYX_DOWNLOAD_ALL) + " " + list + " > /dev/null";
  const std::string curl = "curl -s --parallel --parallel-max 8 -K " + config;
  std::string size = std::to_string(Files) + " x " + std::to_string(Bytes / 1024) + " KB";
  VyxBench::TRatio wall(std::string(Name) + "-wall", "ours: download_all, 8 workers, bodies dropped; peer: curl "
                        "--parallel --parallel-max 8 to /dev/null (wall time)", size, 1.2);
  VyxBench::TRatio cpu(std::string(Name) + "-cpu", "the same two programs, CPU time (user + system)", size, 1.5);
  for (auto _ : State) {
    double ow = 0, oc = 0, pw = 0, pc = 0;
    bool peerFirst = State.iterations() % 2;
    int rp = peerFirst ? Run(curl, pw, pc) : 0;
    int ro = Run(ours, ow, oc);
    if (!peerFirst) rp = Run(curl, pw, pc);
    if (ro != 0 || rp != 0) {
      State.SkipWithError("a program failed (is curl installed?)");
      break;
    }
    wall.Add(ow, pw);
    cpu.Add(oc, pc);
  }
  std::remove(config.c_str());
  std::remove(list.c_str());
  wall.Report(State);
  cpu.Report(State);
}

void BM_Downloads1000x10k(benchmark::State& S) { Fetch(S, 1000, 10 * 1024, "downloads/1000x10k"); }
void BM_Downloads20x5M(benchmark::State& S) { Fetch(S, 20, 5 * 1024 * 1024, "downloads/20x5M"); }

BENCHMARK(BM_Downloads1000x10k)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Downloads20x5M)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
