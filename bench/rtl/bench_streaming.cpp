// 10 000 components of 10 published properties each, written and read back separately: ours through
// the binary component stream (TWriter/TReader into and out of a TMemoryStream), beside a flat field
// writer and reader of the same values into and out of a byte buffer. Both readers create and name
// the same 10 000 components. Also: inserting a named component into an owner of 10 000 beside one of 10.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Classes.h"
#include "VyxBenchRatio.h"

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

std::vector<char> FlatWrite(TBenchRoot& Src) {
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
  return buf;
}

void FlatRead(const std::vector<char>& Buf, TBenchRoot& Into) {
  size_t at = 0;
  while (at < Buf.size()) {
    auto* c = new TBenchItem(&Into);
    c->SetName(GetString(Buf, at));
    Flat f;
    std::memcpy(&f, &Buf[at], sizeof f);
    at += sizeof f;
    c->FA = f.A, c->FB = f.B, c->FC = f.C, c->FD = f.D;
    c->FEnabled = f.Enabled, c->FMode = f.Mode, c->FRatio = f.Ratio, c->FBig = f.Big;
    c->FCaption = GetString(Buf, at);
    c->FHint = GetString(Buf, at);
  }
}

void BM_StreamWriteRatio(benchmark::State& State) {
  RegisterClass(TBenchItem::StaticClass());
  TBenchRoot src(nullptr);
  Fill(src);
  VyxBench::TRatio r("stream/write", "ours: WriteComponentToStream to memory; peer: flat field writer to a buffer",
                     "10000 components", 4);
  for (auto _ : State)
    r.Round(
        [&] {
          TMemoryStream ms;
          WriteComponentToStream(&ms, &src);
          benchmark::DoNotOptimize(ms.GetSize());
        },
        [&] { benchmark::DoNotOptimize(FlatWrite(src).size()); });
  r.Report(State);
}
BENCHMARK(BM_StreamWriteRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StreamReadRatio(benchmark::State& State) {
  RegisterClass(TBenchItem::StaticClass());
  TBenchRoot src(nullptr);
  Fill(src);
  TMemoryStream ms;
  WriteComponentToStream(&ms, &src);
  std::vector<char> flat = FlatWrite(src);
  VyxBench::TRatio r("stream/read",
                     "ours: ReadComponentFromStream from memory; peer: flat field reader; both create the components",
                     "10000 components", 4);
  for (auto _ : State) {
    // The roots are freed between rounds, outside the timing of either side.
    auto ours = std::make_unique<TBenchRoot>(nullptr), peer = std::make_unique<TBenchRoot>(nullptr);
    r.Round(
        [&] {
          ms.SetPosition(0);
          ReadComponentFromStream(&ms, ours.get());
        },
        [&] { FlatRead(flat, *peer); });
    if (ours->ComponentCount() != N || peer->ComponentCount() != N) {
      State.SkipWithError("a reader lost components");
      return;
    }
  }
  r.Report(State);
}
BENCHMARK(BM_StreamReadRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

// Inserting and freeing one named component: into an owner that holds 10 000 already, beside one
// that holds 10. Each insert and each removal is announced to every sibling (Notification), so this
// grows with the owner; the name lookup alone is timed next.
void BM_InsertByNameRatio(benchmark::State& State) {
  TBenchRoot big(nullptr), small(nullptr);
  Fill(big);
  for (int i = 0; i < 10; ++i) (new TBenchItem(&small))->SetName("Item" + IntToStr(i));
  int k = 0;
  auto insert = [&k](TBenchRoot& Owner) {
    auto* c = new TBenchItem(&Owner);
    c->SetName("Extra" + IntToStr(k++ & 1023));
    delete c;
  };
  VyxBench::TRatio r("component/insert", "ours: insert a named component into 10000 siblings; peer: into 10",
                     "1 insert", 1);
  for (auto _ : State) r.Round([&] { insert(big); }, [&] { insert(small); }, 2000);
  r.Report(State);
}
BENCHMARK(BM_InsertByNameRatio)->Unit(benchmark::kMillisecond)->Iterations(30);

// The check a named insert makes: FindComponent among 10 000 siblings beside among 10.
void BM_FindNameRatio(benchmark::State& State) {
  TBenchRoot big(nullptr), small(nullptr);
  Fill(big);
  for (int i = 0; i < 10; ++i) (new TBenchItem(&small))->SetName("Item" + IntToStr(i));
  const String names[] = {"Item7", "item3", "Missing"};
  int k = 0;
  VyxBench::TRatio r("component/find-name", "ours: FindComponent among 10000 siblings; peer: among 10", "1 lookup", 1);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(big.FindComponent(names[k++ % 3])); },
            [&] { benchmark::DoNotOptimize(small.FindComponent(names[k++ % 3])); }, 20000);
  r.Report(State);
}
BENCHMARK(BM_FindNameRatio)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
