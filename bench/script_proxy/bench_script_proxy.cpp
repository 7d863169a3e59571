// 100 000 property reads and writes by name through the script proxy (GetIDsOfNames, then
// Invoke), beside the same values read and written through a hash map of name to field accessor.
// Both sides get the name as UTF-16 text and hand back or take an OleVariant; the rounds are
// interleaved, and the ratio proxy / map is printed as its minimum and median.
#include <benchmark/benchmark.h>

#include <functional>
#include <unordered_map>

#include "ComObj.h"
#include "VyxBenchRatio.h"
#include "VyxSctScripter.h"

namespace {

// Runs one fixed schedule of property accesses over two routes, a script proxy called through
// IDispatch and a hash map of accessor functions, and times them apart and as a ratio. The step
// number alone decides the work: its remainder by 4 picks the property and its bit 4 picks the
// direction, so steps 0 to 3 read the four properties and steps 4 to 7 write them. Values are
// prepared before timing starts, and both routes take them from the same kind of list.
class TBenchObject : public TPersistent {
  VYX_CLASS(TBenchObject, TPersistent)
  VYX_PUBLISHED(TBenchObject)

 public:
  Integer FNumber = 0;
  String FCaption;
  Double FRatio = 0;
  Boolean FFlag = false;
};
VYX_IMPLEMENT_CLASS(TBenchObject)
VYX_BEGIN_PUBLISHED(TBenchObject)
  VYX_PROP(Number, FNumber, FNumber), VYX_PROP(Caption, FCaption, FCaption),
  VYX_PROP(Ratio, FRatio, FRatio), VYX_PROP(Flag, FFlag, FFlag),
VYX_END_PUBLISHED

class TBenchHost : public IVyxScriptHost {
 public:
  TInterfacePtr<IDispatch> GetProxy(TPersistent* Obj, TComponent* Anchor) override {
    // Makes a new proxy on each call and keeps no record of it, which is why ProxyDestroyed has
    // nothing to do.
    return TInterfacePtr<IDispatch>(new TVyxScriptProxy(Obj, this, Anchor));
  }
  void ProxyDestroyed(TVyxScriptProxy*) override {}
  void SetHandler(TObject*, const String&) override {}
  void RegisterClass(const String&, TObject*) override {}
  void SetWrapperError(const String&) override {}
  void AddControlFromScript(TComponent*) override {}
  const TVyxCreatableClasses& CreatableClasses() const override { return FNone; }
  bool SafeSubset() const override { return true; }

 private:
  // A member because CreatableClasses returns a reference, which has to stay valid as long as the
  // host does.
  TVyxCreatableClasses FNone;
};

constexpr int kOps = 100000;
// The order must match the cases of ValueFor, because both are picked by a remainder of 4.
const WideString kNames[] = {u"Number", u"Caption", u"Ratio", u"Flag"};

OleVariant ValueFor(int I) {
  switch (I % 4) {
    case 0: return OleVariant(I);
    case 1: return OleVariant(String("text"));
    case 2: return OleVariant(I * 0.5);
    default: return OleVariant((I & 1) != 0);
  }
}

// Half writes, half reads, cycling through the four properties.
int64_t ProxyRound(IDispatch* D, const std::vector<OleVariant>& Values) {
  int64_t check = 0;
  for (int i = 0; i < kOps; ++i) {
    const WideChar* name[] = {kNames[i % 4].c_str()};
    DISPID id = 0;
    // The id is looked up again in every step rather than kept, so the cost of resolving the name
    // is part of the measurement.
    D->GetIDsOfNames(GUID_NULL, name, 1, 0, &id);
    OleVariant result;
    if (i & 4) {
      // The list length, 64, is a multiple of 4, so wrapping keeps value and property in step.
      // Step 70 writes Ratio (70 % 4 = 2) with value 6, which is 6 * 0.5 = 3.0.
      VARIANT arg = Values[size_t(i % Values.size())].Data();
      // COM expects the new value of a property put to be passed as an argument named
      // DISPID_PROPERTYPUT, hence one argument and one name in the parameters.
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS p{&arg, &named, 1, 1};
      check += D->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
    } else {
      DISPPARAMS p{};
      // Both flags together accept either a property read or a method call, the usual form when a
      // script's syntax does not tell them apart.
      check += D->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &p, &result.Data(), nullptr, nullptr);
      check += result.VType();
    }
  }
  return check;
}

struct TAccessor {
  // The object is a parameter and not captured, so one shared table serves every TBenchObject.
  std::function<OleVariant(TBenchObject&)> Get;
  std::function<void(TBenchObject&, const OleVariant&)> Set;
};

const std::unordered_map<String, TAccessor>& Accessors() {
  static const std::unordered_map<String, TAccessor> map = {
      {"Number", {[](TBenchObject& O) { return OleVariant(O.FNumber); },
                  [](TBenchObject& O, const OleVariant& V) { O.FNumber = V.AsInteger(); }}},
      {"Caption", {[](TBenchObject& O) { return OleVariant(O.FCaption); },
                   [](TBenchObject& O, const OleVariant& V) { O.FCaption = V.AsString(); }}},
      {"Ratio", {[](TBenchObject& O) { return OleVariant(O.FRatio); },
                 [](TBenchObject& O, const OleVariant& V) { O.FRatio = V.AsDouble(); }}},
      {"Flag", {[](TBenchObject& O) { return OleVariant(O.FFlag); },
                [](TBenchObject& O, const OleVariant& V) { O.FFlag = V.AsBoolean(); }}}};
  return map;
}

int64_t MapRound(TBenchObject& O, const std::vector<OleVariant>& Values) {
  int64_t check = 0;
  const auto& map = Accessors();
  for (int i = 0; i < kOps; ++i) {
    // The result is used without a test against end(), so each entry of kNames needs a key in
    // Accessors. The keys are narrow strings, which makes the conversion from UTF-16 part of the
    // timed work.
    auto it = map.find(WideToAnsi(kNames[i % 4]));
    if (i & 4) {
      it->second.Set(O, Values[size_t(i % Values.size())]);
    } else {
      OleVariant result = it->second.Get(O);
      check += result.VType();
    }
  }
  return check;
}

std::vector<OleVariant> MakeValues() {
  std::vector<OleVariant> v;
  for (int i = 0; i < 64; ++i) v.push_back(ValueFor(i));
  return v;
}

void BM_ProxyReadWrite(benchmark::State& State) {
  TBenchHost host;
  TBenchObject obj;
  auto values = MakeValues();
  // Declared after the host and the object the proxy was given, so this reference is released
  // before either is destroyed.
  TInterfacePtr<IDispatch> d = host.GetProxy(&obj, nullptr);
  for (auto _ : State) benchmark::DoNotOptimize(ProxyRound(d.Get(), values));
  State.SetItemsProcessed(State.iterations() * kOps);
}
BENCHMARK(BM_ProxyReadWrite)->Unit(benchmark::kMillisecond);

void BM_MapReadWrite(benchmark::State& State) {
  TBenchObject obj;
  auto values = MakeValues();
  for (auto _ : State) benchmark::DoNotOptimize(MapRound(obj, values));
  State.SetItemsProcessed(State.iterations() * kOps);
}
BENCHMARK(BM_MapReadWrite)->Unit(benchmark::kMillisecond);

// Both sides interleaved, one ratio a round.
void BM_ProxyOverMapRatio(benchmark::State& State) {
  TBenchHost host;
  // One object for each side, so neither route touches fields the other has written.
  TBenchObject a, b;
  auto values = MakeValues();
  TInterfacePtr<IDispatch> d = host.GetProxy(&a, nullptr);
  VyxBench::TRatio ratio("script_proxy",
                         "ours: GetIDsOfNames + Invoke on the proxy; peer: unordered_map of name to field accessor",
                         std::to_string(kOps) + " reads and writes", 3.0);
  for (auto _ : State)
    ratio.Round([&] { benchmark::DoNotOptimize(ProxyRound(d.Get(), values)); },
                [&] { benchmark::DoNotOptimize(MapRound(b, values)); });
  ratio.Report(State);
}
BENCHMARK(BM_ProxyOverMapRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
