/*
 * Exercises how a script's call on an object is answered: a registry gives the wrapper for a
 * class, the wrapper maps a method name to an address token, RunObjectMethod turns that token into
 * a method pair or a result, and ResolveParam turns raw arguments into OleVariant values. The test
 * wrapper uses its own pointer as the token it serves and the address of a global counter as the
 * token it must refuse. That counter also records destroyed wrappers, so tests compare it with a
 * value read beforehand. The last test tears down the global registries and must build them again
 * before it ends.
 */
#include <gtest/gtest.h>

#include "ComObj.h"
#include "VyxSctWrapper.h"

namespace {

class TWrapped : public TPersistent {
  VYX_CLASS(TWrapped, TPersistent)
  VYX_PUBLISHED(TWrapped)

 public:
  void Ping(TObject*) { ++Pings; }
  Integer Pings = 0;
};
// Adds no members; it exists so that a lookup by the derived class can miss what was registered
// for the parent.
class TWrappedChild : public TWrapped {
  VYX_CLASS(TWrappedChild, TWrapped)
};

VYX_IMPLEMENT_CLASS(TWrapped)
VYX_IMPLEMENT_CLASS(TWrappedChild)
VYX_BEGIN_PUBLISHED(TWrapped)
  VYX_METHOD(Ping),
VYX_END_PUBLISHED

Integer WrappersFreed = 0;

// Serves "Twice" itself; "Foreign" carries another token than the wrapper.
class TTestWrapper : public TVyxMethodWrapper {
 public:
  // Without names the base gets a null list, so the body has to test FNames before filling it.
  explicit TTestWrapper(bool WithNames = true) : TVyxMethodWrapper(WithNames ? new TStringList : nullptr) {
    if (FNames) {
      // The object stored beside a name is its address token. The cast in the next entry only
      // makes the types fit: the tests compare that pointer and never call through it.
      FNames->AddObject("Twice", this);
      FNames->AddObject("Foreign", reinterpret_cast<TObject*>(&WrappersFreed));
    }
  }
  ~TTestWrapper() override { ++WrappersFreed; }
  // Twice(n): n * 2; with n > 0 it first calls itself with n - 1, as a script calling back would.
  bool RunObjectMethod(TObject* Obj, void* Addr, const String& Name, const DISPPARAMS& Params,
                       TVyxMethodCall& Call) override {
    // The base runs first because it refuses a null object or a foreign token and fills in the
    // method name. Callers must pass at least one argument, since rgvarg[0] is read next.
    if (!TVyxMethodWrapper::RunObjectMethod(Obj, Addr, Name, Params, Call)) return false;
    Integer n = Integer(ResolveParam(Params.rgvarg[0]));
    if (n > 0) {
      VARIANT arg;
      VariantInit(arg);
      arg.VType = VT_I4;
      arg.VInteger = n - 1;
      DISPPARAMS inner{&arg, nullptr, 1, 0};
      // Each level has its own call record, and the outer result is set only after the inner call
      // returns. Sharing one record would let the inner call overwrite the outer one's fields.
      TVyxMethodCall nested;
      RunObjectMethod(Obj, Addr, Name, inner, nested);
      InnerResults.push_back(Integer(nested.FResult));
    }
    Call.FResult = OleVariant(n * 2);
    return true;
  }
  // Results of the nested calls, innermost first; the result of the outermost call is not stored
  // here.
  std::vector<Integer> InnerResults;
};

TEST(WrapperList, FindsByExactClassOnly) {
  TVyxWrapperList list;
  auto* first = new TTestWrapper;
  auto* second = new TTestWrapper;
  list.AddWrapper(TWrapped::StaticClass(), first);
  // A second wrapper for the same class is accepted and does not replace the first, which stays
  // the one found.
  list.AddWrapper(TWrapped::StaticClass(), second);
  EXPECT_EQ(list.GetWrappers(TWrapped::StaticClass()), first);
  EXPECT_EQ(list.GetWrappers(TWrappedChild::StaticClass()), nullptr);  // the parent's wrapper is not inherited
  EXPECT_EQ(list.GetWrappers(TPersistent::StaticClass()), nullptr);
  // Read while the outer list still holds its two wrappers, so only those of the short-lived list
  // below can raise the count.
  Integer before = WrappersFreed;
  { TVyxWrapperList gone; gone.AddWrapper(TWrapped::StaticClass(), new TTestWrapper); gone.AddWrapper(TWrapped::StaticClass(), new TTestWrapper); }
  EXPECT_EQ(WrappersFreed, before + 2);  // both, not only the one that is found
}

struct AddressCase {
  const char* Id;
  bool WithNames;
  const char* Name;
  int Expect;  // 0 nil, 1 the wrapper, 2 the foreign token
};
class PublicAddress : public testing::TestWithParam<AddressCase> {};
TEST_P(PublicAddress, FindsTheLineIgnoringCase) {
  TTestWrapper w(GetParam().WithNames);
  // The wrapper's address is not known when the table is built, so a row holds a code that becomes
  // a pointer here.
  void* expect = GetParam().Expect == 0 ? nullptr : GetParam().Expect == 1 ? static_cast<void*>(&w) : &WrappersFreed;
  EXPECT_EQ(w.GetPublicAddress(GetParam().Name), expect);
}
INSTANTIATE_TEST_SUITE_P(Wrappers, PublicAddress,
                         testing::Values(AddressCase{"Exact", true, "Twice", 1}, AddressCase{"OtherCase", true, "tWICE", 1},
                                         AddressCase{"ForeignToken", true, "FOREIGN", 2},
                                         AddressCase{"NotListed", true, "Thrice", 0}, AddressCase{"Empty", true, "", 0},
                                         AddressCase{"NoNameList", false, "Twice", 0}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Wrappers, BaseResolvesPublishedMethodsAndOwnNames) {
  TWrapped obj;
  TVyxMethodWrapper base(nullptr);
  TTestWrapper own;
  DISPPARAMS none;
  TVyxMethodCall call;
  // Stale text and a failure code go in to show that a resolved call resets both: the result
  // becomes a Byte 0 and the code 0.
  call.FResult = OleVariant(String("stale"));
  call.FResultCode = E_FAIL;

  // The lookup ignores case, while FMethodName below receives the declared spelling "Ping".
  void* ping = MethodAddress(&obj, "ping");
  ASSERT_NE(ping, nullptr);
  ASSERT_TRUE(base.RunObjectMethod(&obj, ping, "ping", none, call));
  EXPECT_EQ(call.FMethodName, "Ping");
  EXPECT_EQ(call.FResultCode, 0);
  EXPECT_EQ(call.FResult.VType(), varByte);
  EXPECT_EQ(Integer(call.FResult), 0);
  // RunObjectMethod only fills FMethod. Had it called Ping itself, the count after this event
  // would be 2.
  TEvent<void(TObject*)> ev(call.FMethod);
  ev(nullptr);
  EXPECT_EQ(obj.Pings, 1);  // the resolved pair calls the object's method

  TVyxMethodCall c2;
  // The qualified call bypasses the override, which would read an argument that is not passed
  // here. On this path FMethodName keeps the caller's spelling.
  EXPECT_TRUE(own.TVyxMethodWrapper::RunObjectMethod(&obj, &own, "TWICE", none, c2));
  EXPECT_EQ(c2.FMethodName, "TWICE");
  TVyxMethodCall c3;
  EXPECT_FALSE(own.TVyxMethodWrapper::RunObjectMethod(&obj, &WrappersFreed, "Foreign", none, c3));
  EXPECT_EQ(c3.FMethodName, "");
  // The token is the wrapper's own, so the null object alone causes the refusal.
  EXPECT_FALSE(own.TVyxMethodWrapper::RunObjectMethod(nullptr, &own, "Twice", none, c3));
}

TEST(Wrappers, ReentrantCallsKeepTheirOwnResults) {
  TWrapped obj;
  TTestWrapper w;
  VARIANT arg;
  VariantInit(arg);
  arg.VType = VT_I4;
  arg.VInteger = 3;
  DISPPARAMS params{&arg, nullptr, 1, 0};
  TVyxMethodCall outer;
  ASSERT_TRUE(w.RunObjectMethod(&obj, &w, "Twice", params, outer));
  EXPECT_EQ(Integer(outer.FResult), 6);
  EXPECT_EQ(outer.FMethodName, "Twice");
  // With n = 3 the calls descend to n = 0, then unwind: the levels for 1, 2 and 3 store 0, 2 and
  // 4, and the outer call returns 6.
  EXPECT_EQ(w.InnerResults, (std::vector<Integer>{0, 2, 4}));
}

// ---- ResolveParam ----

struct CounterIntf : IDispatch {
  // Starts at 1 for the test's own hold. _Release only counts and never deletes, so the object can
  // live on the stack.
  Integer Refs = 1;
  // A successful query adds a reference, as COM requires; an unknown interface clears the output
  // pointer.
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    *Obj = (IID == IUnknown::IID || IID == IDispatch::IID) ? this : nullptr;
    if (*Obj) ++Refs;
    return *Obj ? S_OK : E_NOINTERFACE;
  }
  Integer _AddRef() override { return ++Refs; }
  Integer _Release() override { return --Refs; }
  HRESULT GetTypeInfoCount(Integer& C) override { C = 0; return E_NOTIMPL; }
  HRESULT GetTypeInfo(Integer, Integer, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const TGUID&, const WideChar* const*, Integer, Integer, Integer*) override { return E_NOTIMPL; }
  HRESULT Invoke(Integer, const TGUID&, Integer, Word, void*, void*, void*, Integer*) override { return E_NOTIMPL; }
};

// The by-reference values have static storage because the parameter table keeps their addresses
// until its cases run.
SmallInt RefI2 = -5;
Integer RefI4 = -70000;
Double RefR8 = 2.25;
Single RefR4 = 1.5f;
Byte RefUI1 = 200;
Word RefBool = 0xFFFF;
Byte RefI1 = 'Q';
// Above 2147483647, so reading it as a signed 32-bit value would give a negative number.
LongWord RefUINT = 4000000000u;
VARIANT RefInner = [] { VARIANT v; VariantInit(v); v.VType = VT_I4; v.VInteger = 99; return v; }();

struct ParamCase {
  const char* Id;
  VARTYPE VT;
  Int64 Data;    // the VARIANT's data word
  const void* Ref;  // for by-reference cases
  TVarType ExpectType;
  const char* ExpectText;  // VarToStr of the result
};

class ResolveParams : public testing::TestWithParam<ParamCase> {};
TEST_P(ResolveParams, GivesSelfContainedValues) {
  const ParamCase& c = GetParam();
  VARIANT v;
  VariantInit(v);
  v.VType = c.VT;
  // A null Ref falls through to the data word; NilReference gets its null address this way, since
  // its Data is 0.
  if (c.Ref) v.VPointer = const_cast<void*>(c.Ref);
  else v.VInt64 = c.Data;
  OleVariant r = TVyxMethodWrapper::ResolveParam(v);
  EXPECT_EQ(r.VType(), c.ExpectType);
  // A Null result is checked by type alone, so the empty text in those rows is not compared.
  if (c.ExpectType != varNull) {
    EXPECT_EQ(VarToStr(r), c.ExpectText);
  }
}

// Copies the bit pattern instead of converting the number, because the data word is later read
// back as a Double.
Int64 R8Bits(double D) { Int64 b; std::memcpy(&b, &D, 8); return b; }
// A Single fills only the first four bytes, so the word must start at zero.
Int64 R4Bits(float F) { Int64 b = 0; std::memcpy(&b, &F, 4); return b; }

// Data holds raw storage: 0xFFFB is -5 as a signed 16-bit value, and Currency counts
// ten-thousandths, so 15000 is 1.5.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, ResolveParams,
    testing::Values(
        ParamCase{"I2", VT_I2, 0xFFFB, nullptr, varSmallint, "-5"},
        ParamCase{"I4", VT_I4, 123456, nullptr, varInteger, "123456"},
        ParamCase{"Int", VT_INT, 7, nullptr, varInteger, "7"},
        ParamCase{"Error", VT_ERROR, 10, nullptr, varInteger, "10"},
        ParamCase{"R8", VT_R8, R8Bits(2.5), nullptr, varDouble, "2.5"},
        ParamCase{"R4", VT_R4, R4Bits(0.5f), nullptr, varDouble, "0.5"},
        ParamCase{"DateIsDayNumber", VT_DATE, R8Bits(45000.5), nullptr, varDouble, "45000.5"},
        ParamCase{"Currency", VT_CY, 15000, nullptr, varCurrency, "1.5"},
        ParamCase{"BoolTrue", VT_BOOL, 1, nullptr, varBoolean, "True"},
        ParamCase{"BoolFalse", VT_BOOL, 0, nullptr, varBoolean, "False"},
        ParamCase{"I1IsOneCharacter", VT_I1, 65, nullptr, varOleStr, "A"},
        ParamCase{"UI1", VT_UI1, 250, nullptr, varByte, "250"},
        ParamCase{"UI2", VT_UI2, 65000, nullptr, varWord, "65000"},
        ParamCase{"UI4", VT_UI4, 4000000000, nullptr, varLongWord, "4000000000"},
        ParamCase{"Empty", VT_EMPTY, 0, nullptr, varNull, ""},
        ParamCase{"NullStaysNull", VT_NULL, 0, nullptr, varNull, ""},
        ParamCase{"I8IsNull", VT_I8, 5, nullptr, varNull, ""},
        ParamCase{"ByRefAloneIsNotAnAddress", VT_BYREF, 0, &RefI4, varNull, ""},
        ParamCase{"RefI2", VT_BYREF | VT_I2, 0, &RefI2, varSmallint, "-5"},
        ParamCase{"RefI4", VT_BYREF | VT_I4, 0, &RefI4, varInteger, "-70000"},
        ParamCase{"RefR8", VT_BYREF | VT_R8, 0, &RefR8, varDouble, "2.25"},
        ParamCase{"RefR4", VT_BYREF | VT_R4, 0, &RefR4, varDouble, "1.5"},
        ParamCase{"RefBool", VT_BYREF | VT_BOOL, 0, &RefBool, varBoolean, "True"},
        ParamCase{"RefUI1", VT_BYREF | VT_UI1, 0, &RefUI1, varByte, "200"},
        ParamCase{"RefI1", VT_BYREF | VT_I1, 0, &RefI1, varOleStr, "Q"},
        ParamCase{"RefUINT", VT_BYREF | VT_UINT, 0, &RefUINT, varLongWord, "4000000000"},
        ParamCase{"RefVariantIsCopied", VT_BYREF | VT_VARIANT, 0, &RefInner, varInteger, "99"},
        ParamCase{"NilReference", VT_BYREF | VT_I4, 0, nullptr, varNull, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(Wrappers, ResolveParamKeepsInterfacesAndArrays) {
  CounterIntf d;
  VARIANT v;
  VariantInit(v);
  v.VType = VT_DISPATCH;
  v.VDispatch = &d;
  {
    OleVariant r = TVyxMethodWrapper::ResolveParam(v);
    ASSERT_EQ(r.VType(), varDispatch);
    EXPECT_EQ(r.Data().VDispatch, &d);  // the interface, not its address cut to 32 bits
    // One reference belongs to the test and one to r. Both results release theirs when the block
    // ends, which brings the count back to 1.
    EXPECT_EQ(d.Refs, 2);
    IDispatch* pd = &d;
    VARIANT ref;
    VariantInit(ref);
    ref.VType = VT_BYREF | VT_DISPATCH;
    // By reference the variant holds the address of the interface pointer, one level further away
    // than the interface itself.
    ref.VPointer = &pd;
    OleVariant rr = TVyxMethodWrapper::ResolveParam(ref);
    EXPECT_EQ(rr.Data().VDispatch, &d);
  }
  EXPECT_EQ(d.Refs, 1);

  OleVariant arr = VarArrayOf({Variant(1), Variant(String("two"))});
  OleVariant r = TVyxMethodWrapper::ResolveParam(arr.Data());
  ASSERT_TRUE(VarIsArray(r));
  EXPECT_NE(r.Data().VArray, arr.Data().VArray);  // a copy the wrapper may keep
  // The array is indexed from 0, so two elements give a high bound of 1.
  EXPECT_EQ(VarArrayHighBound(r, 1), 1);
  EXPECT_EQ(VarToStr(VarArrayGet(r, {1})), "two");
}

TEST(Wrappers, RegistriesAreFreedAtUnload) {
  ASSERT_NE(VyxMethodWrappers, nullptr);  // made when the package loaded
  ASSERT_NE(VyxUnitDispatchers, nullptr);
  Integer before = WrappersFreed;
  // The registry takes over the wrapper; the finalization below frees it, which raises the count
  // by one.
  VyxMethodWrappers->AddWrapper(TWrapped::StaticClass(), new TTestWrapper);
  auto* unit = new TVyxCustomUnitVars("UnitA");
  EXPECT_EQ(unit->UnitName(), "UnitA");
  EXPECT_EQ(unit->Owner(), nullptr);
  VyxUnitDispatchers->Add(unit);
  VyxUnitDispatchers->Add(new TVyxCustomUnitVars("UnitB"));
  EXPECT_EQ(VyxUnitDispatchers->Items(1)->UnitName(), "UnitB");
  EXPECT_THROW(VyxUnitDispatchers->Items(2), EListError);
  VyxSctWrapperFinalization();
  EXPECT_EQ(WrappersFreed, before + 1);
  EXPECT_EQ(VyxMethodWrappers, nullptr);
  EXPECT_EQ(VyxUnitDispatchers, nullptr);
  VyxSctWrapperInitialization();  // as a reload would; LeakSanitizer checks the dispatchers went
  EXPECT_EQ(VyxMethodWrappers->Count(), 0);
}

}  // namespace
