// Writing and reading back 10 000 components of 10 properties each through the binary component
// stream, beside the same data copied field by field into a flat buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "Classes.h"

namespace {

VYX_ENUM(TBenchMode, bmOff, bmSlow, bmFast)

class TBenchItem : public TComponent {
  VYX_CLASS(TBenchItem, TComponent)
  VYX_PUBLISHED(TBenchItem)
  using TComponent::TComponent;
  Integer FA = 0, FB = 0, FC = 0, FD = 0;
  String FCaption, FHint;
  Boolean FEnabled = false;
  TBenchMode FMode = bmOff;
  Double FRatio = 0;
  Int64 FBig = 0;
};
VYX_IMPLEMENT_CLASS(TBenchItem)
VYX_BEGIN_PUBLISHED(TBenchItem)
  VYX_PROP(A, FA, FA), VYX_PROP(B, FB, FB), VYX_PROP(C, FC, FC), VYX_PROP(D, FD, FD),
  VYX_PROP(Caption, FCaption, FCaption), VYX_PROP(Hint, FHint, FHint),
  VYX_PROP(Enabled, FEnabled, FEnabled), VYX_PROP(Mode, FMode, FMode),
  VYX_PROP(Ratio, FRatio, FRatio), VYX_PROP(Big, FBig, FBig),
VYX_END_PUBLISHED

class TBenchRoot : public TComponent {
  VYX_CLASS(TBenchRoot, TComponent)
  using TComponent::TComponent;
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};
VYX_IMPLEMENT_CLASS(TBenchRoot)

constexpr int N = 10000;

void Fill(TBenchRoot& Root) {
  Root.SetName("Root");
  for (int i = 0; i < N; ++i) {
    auto* c = new TBenchItem(&Root);
    c->SetName("Item" + IntToStr(i));
    c->FA = i;
    c->FB = -i;
    c->FC = i * 1000;
    c->FD = 7;
    c->FCaption = "Caption " + IntToStr(i);
    c->FHint = "A hint";
    c->FEnabled = (i & 1) != 0;
    c->FMode = TBenchMode(i % 3);
    c->FRatio = i * 0.5;
    c->FBig = Int64(i) << 33;
  }
}

void StreamRoundTrip(TBenchRoot& Src) {
  TMemoryStream ms;
  WriteComponentToStream(&ms, &Src);
  ms.SetPosition(0);
  TBenchRoot into(nullptr);
  ReadComponentFromStream(&ms, &into);
  benchmark::DoNotOptimize(into.ComponentCount());
}

// The plain peer: each field copied into a growing buffer and back, strings with a length.
struct Flat {
  Integer A, B, C, D;
  Boolean Enabled;
  TBenchMode Mode;
  Double Ratio;
  Int64 Big;
};

void PutString(std::vector<char>& Buf, const String& S) {
  uint32_t l = uint32_t(S.size());
  size_t at = Buf.size();
  Buf.resize(at + 4 + l);
  std::memcpy(&Buf[at], &l, 4);
  std::memcpy(&Buf[at + 4], S.data(), l);
}

String GetString(const std::vector<char>& Buf, size_t& At) {
  uint32_t l;
  std::memcpy(&l, &Buf[At], 4);
  String s(&Buf[At + 4], l);
  At += 4 + l;
  return s;
}

void MemcpyRoundTrip(TBenchRoot& Src) {
  std::vector<char> buf;
  for (Integer i = 0; i < Src.ComponentCount(); ++i) {
    auto* c = static_cast<TBenchItem*>(Src.Components(i));
    PutString(buf, c->Name());
    Flat f{c->FA, c->FB, c->FC, c->FD, c->FEnabled, c->FMode, c->FRatio, c->FBig};
    size_t at = buf.size();
    buf.resize(at + sizeof f);
    std::memcpy(&buf[at], &f, sizeof f);
    PutString(buf, c->FCaption);
    PutString(buf, c->FHint);
  }
  TBenchRoot into(nullptr);
  size_t at = 0;
  while (at < buf.size()) {
    auto* c = new TBenchItem(&into);
    c->SetName(GetString(buf, at));
    Flat f;
    std::memcpy(&f, &buf[at], sizeof f);
    at += sizeof f;
    c->FA = f.A, c->FB = f.B, c->FC = f.C, c->FD = f.D;
    c->FEnabled = f.Enabled, c->FMode = f.Mode, c->FRatio = f.Ratio, c->FBig = f.Big;
    c->FCaption = GetString(buf, at);
    c->FHint = GetString(buf, at);
  }
  benchmark::DoNotOptimize(into.ComponentCount());
}

void BM_ComponentStream(benchmark::State& State) {
  RegisterClass(TBenchItem::StaticClass());
  TBenchRoot src(nullptr);
  Fill(src);
  for (auto _ : State) StreamRoundTrip(src);
  State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_ComponentStream)->Unit(benchmark::kMillisecond);

void BM_MemcpyPeer(benchmark::State& State) {
  TBenchRoot src(nullptr);
  Fill(src);
  for (auto _ : State) MemcpyRoundTrip(src);
  State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_MemcpyPeer)->Unit(benchmark::kMillisecond);

// Both in one run; the counter "ratio" is stream time over plain time.
void BM_StreamOverMemcpyRatio(benchmark::State& State) {
  RegisterClass(TBenchItem::StaticClass());
  TBenchRoot src(nullptr);
  Fill(src);
  double stream = 0, plain = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    StreamRoundTrip(src);
    auto t1 = std::chrono::steady_clock::now();
    MemcpyRoundTrip(src);
    auto t2 = std::chrono::steady_clock::now();
    stream += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  State.counters["ratio"] = plain > 0 ? stream / plain : 0;
}
BENCHMARK(BM_StreamOverMemcpyRatio)->Unit(benchmark::kMillisecond);

}  // namespace
