// The script proxy as a script drives it: names looked up, members read, written and called with
// arguments of every kind, numbers made up, objects reached through properties enumerated. The
// input is a list of steps: an operation byte, a name up to a NUL, an argument kind byte and the
// argument's bytes.
#include <cstring>
#include <map>

#include "ComObj.h"
#include "FuzzSupport.h"
#include "Graphics.h"
#include "VyxSctScripter.h"

namespace {

// The published properties cover numbers, text, a flag, a date, a colour and two nested objects,
// so a script can also step from this object into Lines or Font.
class TFuzzObject : public TComponent {
  VYX_CLASS(TFuzzObject, TComponent)
  VYX_PUBLISHED(TFuzzObject)

 public:
  explicit TFuzzObject(TComponent* AOwner = nullptr) : TComponent(AOwner), FLines(new TStringList), FFont(new TFont) {}
  ~TFuzzObject() override {
    delete FLines;
    delete FFont;
  }
  void Ping(TObject*) {}
  // Copies the content and keeps the pointer, so the destructor still frees the list the
  // constructor made and the caller keeps its own. SetFont works the same way.
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

  Integer FNumber = 0;
  String FCaption;
  Double FRatio = 0;
  Boolean FFlag = false;
  TDateTime FWhen = 0;
  TColor FColor = 0;
  TStrings* FLines;
  TFont* FFont;
};
VYX_IMPLEMENT_CLASS(TFuzzObject)
VYX_BEGIN_PUBLISHED(TFuzzObject)
  VYX_PROP(Number, FNumber, FNumber), VYX_PROP(Caption, FCaption, FCaption), VYX_PROP(Ratio, FRatio, FRatio),
  VYX_PROP(Flag, FFlag, FFlag), VYX_PROP(When, FWhen, FWhen), VYX_PROP(Color, FColor, FColor),
  VYX_PROP(Lines, FLines, SetLines), VYX_PROP(Font, FFont, SetFont), VYX_METHOD(Ping),
VYX_END_PUBLISHED

// One proxy an object, as the script component keeps them; ADD may create nothing.
class TFuzzHost final : public IVyxScriptHost {
 public:
  ~TFuzzHost() {
    for (auto& [obj, proxy] : FProxies) proxy->DetachControl();
  }
  // The map holds plain pointers; the returned interface pointer is what keeps a proxy referenced.
  // An entry whose proxy is no longer alive is overwritten with a new proxy for the same address.
  TInterfacePtr<IDispatch> GetProxy(TPersistent* Obj, TComponent* Anchor) override {
    auto it = FProxies.find(Obj);
    if (it != FProxies.end() && it->second->Alive()) return TInterfacePtr<IDispatch>(it->second);
    auto* p = new TVyxScriptProxy(Obj, this, Anchor);
    FProxies[Obj] = p;
    return TInterfacePtr<IDispatch>(p);
  }
  // Searches by proxy and not by object, because GetProxy may already have put a newer proxy under
  // the same key. That newer entry must stay when the old proxy goes.
  void ProxyDestroyed(TVyxScriptProxy* Proxy) override {
    for (auto it = FProxies.begin(); it != FProxies.end(); ++it)
      if (it->second == Proxy) {
        FProxies.erase(it);
        return;
      }
  }
  void SetHandler(TObject*, const String&) override {}
  void RegisterClass(const String&, TObject*) override {}
  void SetWrapperError(const String&) override {}
  void AddControlFromScript(TComponent*) override {}
  const TVyxCreatableClasses& CreatableClasses() const override { return FNone; }
  bool SafeSubset() const override { return true; }

 private:
  std::map<TPersistent*, TVyxScriptProxy*> FProxies;
  TVyxCreatableClasses FNone;
};

// Reads the input without ever failing: past the end it yields zeros and empty text. FAt never
// exceeds FSize, which keeps the subtraction in Raw from wrapping.
class TCursor {
 public:
  TCursor(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FAt < FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  String Text() {
    String S;
    while (FAt < FSize && FData[FAt] && S.size() < 64) S += char(FData[FAt++]);
    // Skips the NUL that ended the name. A name cut at 64 characters has no NUL to skip unless it
    // comes next, so its remaining bytes are read as the following fields.
    if (FAt < FSize && !FData[FAt]) ++FAt;
    return S;
  }
  template <class T>
  T Raw() {
    T V{};
    // With too few bytes left, the rest of the value stays zero: the last two bytes 01 02 read as
    // int32_t give 0x0201 on a little-endian machine.
    size_t N = std::min(sizeof V, FSize - FAt);
    std::memcpy(&V, FData + FAt, N);
    FAt += N;
    return V;
  }

 private:
  const uint8_t* FData;
  size_t FSize, FAt = 0;
};

// An argument of the kind the byte names, owned by the caller (VariantClear).
VARIANT Argument(TCursor& In, const String& Name) {
  // The kind byte is taken modulo 9, so 10 gives VT_I4 like 1. At the end of the input it reads as
  // 0 and gives VT_EMPTY.
  VARIANT V{};
  switch (In.Byte() % 9) {
    case 0: V.VType = VT_EMPTY; break;
    case 1: V.VType = VT_I4; V.VInteger = In.Raw<int32_t>(); break;
    case 2: V.VType = VT_R8; V.VDouble = In.Raw<double>(); break;
    case 3: V.VType = VT_BSTR; V.VOleStr = SysAllocString(AnsiToWide(Name)); break;
    case 4: V.VType = VT_BOOL; V.VBoolean = In.Byte() & 1 ? 0xFFFF : 0; break;
    case 5: V.VType = VT_DATE; V.VDate = In.Raw<double>(); break;
    case 6: V.VType = VT_VARIANT; V.VInt64 = In.Raw<int64_t>(); break;  // bare: must be refused
    case 7: V.VType = VT_NULL; break;
    default: V.VType = VT_I8; V.VInt64 = In.Raw<int64_t>(); break;
  }
  return V;
}

HRESULT Call(IDispatch* D, DISPID Id, Word Flags, VARIANT* Args, unsigned Count, VARIANT* Result) {
  DISPID named = DISPID_PROPERTYPUT;
  // A property put must carry its value as a named argument with the id DISPID_PROPERTYPUT; other
  // calls pass their arguments by position.
  DISPPARAMS p{Args, (Flags & DISPATCH_PROPERTYPUT) ? &named : nullptr, Integer(Count),
               (Flags & DISPATCH_PROPERTYPUT) ? 1 : 0};
  EXCEPINFO e{};
  HRESULT hr = D->Invoke(Id, GUID_NULL, 0, Flags, &p, Result, &e, nullptr);
  ClearExcepInfo(e);
  return hr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Declared first and so destroyed last: when current lets go of its proxy at the end, the host
  // is still there to be told.
  TFuzzHost host;
  TFuzzObject root;
  root.SetName("Root");
  // Owned by root, which frees it at the end unless a step has deleted it before.
  auto* child = new TFuzzObject(&root);
  child->SetName("Child");
  root.FLines->SetText("one\r\ntwo\r\n");
  TInterfacePtr<IDispatch> current = host.GetProxy(&root, nullptr);
  TCursor in(Data, Size);
  for (int step = 0; step < 64 && in.More(); ++step) {
    const uint8_t op = in.Byte();
    const String name = in.Text();
    // Three arguments are read in every step, even when the operation uses none, so the layout of
    // a step does not depend on its operation.
    VARIANT args[3] = {Argument(in, name), Argument(in, name), Argument(in, name)};
    WideString wide = AnsiToWide(name);
    const WideChar* names[] = {wide.c_str()};
    DISPID id = 0;
    bool known = current->GetIDsOfNames(GUID_NULL, names, 1, 0, &id) == S_OK;
    VARIANT result{};
    switch (op % 6) {
      case 0: if (known) Call(current.Get(), id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, 0, &result); break;
      case 1: if (known) Call(current.Get(), id, DISPATCH_PROPERTYPUT, args, 1, nullptr); break;
      // Passes one to three arguments: op 2 gives 1, op 8 gives 1 + 8 / 6 % 3 = 2, and op 14 gives
      // 3.
      case 2: if (known) Call(current.Get(), id, DISPATCH_METHOD, args, 1 + op / 6 % 3, &result); break;
      // Skips the name lookup, so ids that no name maps to, mixed flags and argument counts from 0
      // to 3 reach Invoke.
      case 3: Call(current.Get(), in.Raw<int32_t>(), Word(in.Byte()) & 0xF, args, in.Byte() % 4, &result); break;
      case 4: Call(current.Get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, 0, &result); break;
      default: current = host.GetProxy(&root, nullptr); break;  // back to the root
    }
    // An object handed back becomes what the next steps talk to; an enumerator is walked.
    if (result.VType == VT_DISPATCH && result.VDispatch) {
      // current needs a reference of its own, because clearing result below gives up the one held
      // there.
      current = TInterfacePtr<IDispatch>(result.VDispatch);
    } else if (result.VType == VT_UNKNOWN && result.VUnknown) {
      IEnumVARIANT* e = nullptr;
      if (result.VUnknown->QueryInterface(IEnumVARIANT::IID, reinterpret_cast<void**>(&e)) == S_OK && e) {
        VARIANT items[4] = {};
        LongWord got = 0;
        e->Next(4, items, &got);
        for (LongWord i = 0; i < got && i < 4; ++i) VariantClear(items[i]);
        e->_Release();
      }
    }
    VariantClear(result);
    // A VT_VARIANT argument holds raw input bytes where a pointer would be, so VariantClear must
    // not see it.
    for (VARIANT& a : args)
      if (a.VType != VT_VARIANT) VariantClear(a);
    // 0xFF also runs as operation 3, since 255 % 6 is 3. Setting child to null makes a second 0xFF
    // harmless.
    if (op == 0xFF) delete child, child = nullptr;  // a call on a freed object's proxy answers an error
  }
  return 0;
}
