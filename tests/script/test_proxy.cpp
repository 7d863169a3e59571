/*
 * Tests a script proxy over published members: names become numbers, numbers become reads, writes
 * or method calls, and values are converted or refused by the property's kind. ProxyTest fills one
 * TFixture with known values and calls through P, and the tables of cases compare the HRESULT and
 * then the value. Methods run through TFixtureWrapper, which EnsureWrapper registers once for
 * TFixture. The later tests forge numbers and end the object or the host before the proxy, where
 * calls must answer with an error code.
 */
#include <chrono>
#include <cstring>
#include <future>

#include "ExtCtrls.h"
#include "Forms.h"
#include "ScriptTestUtil.h"
#include "StdCtrls.h"

namespace {

// Sum(a, b) and Twice(n), counting their calls; Fail() reports an exception through its result.
class TFixtureWrapper : public TVyxMethodWrapper {
 public:
  TFixtureWrapper() : TVyxMethodWrapper(new TStringList) {
    for (const char* n : {"Sum", "Twice", "Fail"}) FNames->AddObject(n, this);
  }
  bool RunObjectMethod(TObject* Obj, void* Addr, const String& Name, const DISPPARAMS& P,
                       TVyxMethodCall& Call) override {
    if (!TVyxMethodWrapper::RunObjectMethod(Obj, Addr, Name, P, Call)) return false;
    // Arguments arrive last first: for Sum(10, 1) rgvarg is {1, 10}, and arg(0) reads index 2 - 1
    // - 0 = 1, the 10. The index must stay below cArgs.
    auto arg = [&](Integer i) { return Integer(ResolveParam(P.rgvarg[P.cArgs - 1 - i])); };
    if (SameText(Name, "Sum")) {
      ++Sums;
      Call.FResult = OleVariant(arg(0) + arg(1));
    } else if (SameText(Name, "Twice")) {
      ++Twices;
      Call.FResult = OleVariant(arg(0) * 2);
    } else {
      // A failure is a handled call as well, so true is returned; the text in FResult ends up in
      // the host's WrapperError.
      Call.FResultCode = DISP_E_EXCEPTION;
      Call.FResult = OleVariant(String("went wrong"));
    }
    return true;
  }
  // Shared by the whole run and not reset, so a test compares with the counts it took beforehand.
  static inline Integer Sums = 0, Twices = 0;
};

void EnsureWrapper() {
  // The registry outlives a single test, and SetUp comes here before each one; the check keeps a
  // second wrapper from being added.
  if (!VyxMethodWrappers->GetWrappers(TFixture::StaticClass()))
    VyxMethodWrappers->AddWrapper(TFixture::StaticClass(), new TFixtureWrapper);
}

class ProxyTest : public testing::Test {
 protected:
  // The cases below name these values as text, and a refused write must read them back, so a
  // change here needs the tables changed too.
  void SetUp() override {
    EnsureWrapper();
    Fix.FNumber = 12;
    Fix.FLetter = 'A';
    Fix.FShade = fsLight;
    Fix.FFlag = true;
    Fix.FWhen = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    Fix.FRatio = 2.5;
    Fix.FCaption = "Hi";
    Fix.FWide = u"Wide";
    Fix.FShades = TFixtureShades{fsNone, fsDark};
    // The bit number is the value itself, not its distance from 3: bits 4 and 6 read back as
    // "4,6".
    Fix.FRange = (1 << 4) | (1 << 6);
    Fix.FLines->SetText("a=1\nb=2\nc\n");
    static_cast<TFixtureItem*>(Fix.FItems->Add())->FCaption = "first";
    static_cast<TFixtureItem*>(Fix.FItems->Add())->FCaption = "second";
    Fix.FData = Variant(String("kept"));
    Fix.FStrict = "set";
    P = Host.GetProxy(&Fix, nullptr);
  }
  // Releases the proxy while Host and Fix are still there.
  void TearDown() override { P = nullptr; }
  OleVariant Get(const String& Name, std::vector<OleVariant> Args = {}) {
    TScriptCall c;
    Script(P.Get(), Name, kGet, std::move(Args), c);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; after a
    // failure the caller gets whatever c.Value holds.
    EXPECT_EQ(c.Result, S_OK) << Name;
    return c.Value;
  }

  // Declared before Fix and so destroyed after it: its destructor checks that no proxy is left.
  TTestHost Host;
  TFixture Fix;
  TInterfacePtr<IDispatch> P;
};

// ---- lookup ----

enum TKind { kFixture, kForm, kStrings, kCounted, kCollection, kFont };
struct LookupCase {
  const char* Id;
  TKind On;
  const char* Name;
  DISPID Expect;  // kVyxFirstMemberDispID: any member number; a built-in's number; -1: DISP_E_UNKNOWNNAME
};

class Lookup : public ProxyTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FollowsPrecedenceAndConditions) {
  const LookupCase& c = GetParam();
  TForm form(nullptr);
  TStringList strings;
  TCountedList counted;
  TFont font;
  // Indexed by TKind, so both orders must agree.
  TPersistent* objs[] = {&Fix, &form, &strings, &counted, Fix.FItems, &font};
  TInterfacePtr<IDispatch> d = Host.GetProxy(objs[c.On], nullptr);
  DISPID id = -99;
  HRESULT hr = LookUp(d.Get(), c.Name, id);
  if (c.Expect == -1) {
    EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
  } else if (c.Expect == kVyxFirstMemberDispID) {
    ASSERT_EQ(hr, S_OK);
    // Member numbers are handed out by the proxy, so the test checks the range and not a fixed
    // value.
    EXPECT_GE(id, kVyxFirstMemberDispID);
  } else {
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(id, c.Expect);
  }
}

// A published Count wins over the built-in one: kCounted gets a member number where plain strings
// get kVyxDispCount. Which built-ins exist depends on the object; the fixture, a plain component,
// has Components but neither Controls nor Count.
INSTANTIATE_TEST_SUITE_P(
    Proxy, Lookup,
    testing::Values(LookupCase{"Property", kFixture, "Number", kVyxFirstMemberDispID},
                    LookupCase{"CaseIgnored", kFixture, "cAPTION", kVyxFirstMemberDispID},
                    LookupCase{"PublishedMethod", kFixture, "PING", kVyxFirstMemberDispID},
                    LookupCase{"WrapperMethod", kFixture, "sum", kVyxFirstMemberDispID},
                    LookupCase{"PublishedCountHidesCount", kCounted, "count", kVyxFirstMemberDispID},
                    LookupCase{"IsClassAlways", kFont, "isclass", kVyxDispIsClass},
                    LookupCase{"ClassNameAlways", kFont, "ClassName", kVyxDispClassName},
                    LookupCase{"HasPropertyAlways", kStrings, "HASPROPERTY", kVyxDispHasProperty},
                    LookupCase{"ComponentsOfComponent", kFixture, "Components", kVyxDispComponents},
                    LookupCase{"NoComponentsOfList", kStrings, "Components", -1},
                    LookupCase{"ControlsOfWinControl", kForm, "controls", kVyxDispControls},
                    LookupCase{"NoControlsOfComponent", kFixture, "Controls", -1},
                    LookupCase{"CountOfForm", kForm, "Count", kVyxDispCount},
                    LookupCase{"CountOfStrings", kStrings, "COUNT", kVyxDispCount},
                    LookupCase{"CountOfCollection", kCollection, "Count", kVyxDispCount},
                    LookupCase{"AddOfCollection", kCollection, "Add", kVyxDispAdd},
                    LookupCase{"NoCountOfComponent", kFixture, "Count", -1},
                    LookupCase{"NoAddOfPlainPersistent", kFont, "Add", -1},
                    LookupCase{"Unknown", kFixture, "NoSuchMember", -1},
                    LookupCase{"Empty", kFixture, "", -1}),
    [](const auto& I) { return std::string(I.param.Id); });

// Sum and Twice belong to one wrapper and still need numbers of their own; a second lookup in
// another case must give the first number again.
TEST_F(ProxyTest, EachMethodNameHasItsOwnNumber) {
  DISPID sum = 0, twice = 0, ping = 0, again = 0;
  ASSERT_EQ(LookUp(P.Get(), "Sum", sum), S_OK);
  ASSERT_EQ(LookUp(P.Get(), "Twice", twice), S_OK);
  ASSERT_EQ(LookUp(P.Get(), "Ping", ping), S_OK);
  ASSERT_EQ(LookUp(P.Get(), "SUM", again), S_OK);
  EXPECT_NE(sum, twice);
  EXPECT_NE(sum, ping);
  EXPECT_EQ(sum, again);
}

// ---- reads ----

struct ReadCase {
  const char* Id;
  const char* Name;
  std::vector<OleVariant> Args;
  HRESULT Expect;
  TVarType Type;
  const char* Text;  // VarToStr of the value; "" for dispatch and empty results
};

class Reads : public ProxyTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(Reads, ConvertByKind) {
  const ReadCase& c = GetParam();
  TScriptCall call;
  Script(P.Get(), c.Name, kGet, c.Args, call);
  ASSERT_EQ(call.Result, c.Expect);
  if (c.Expect != S_OK) return;
  EXPECT_EQ(call.Value.VType(), c.Type);
  // A proxy has no text to compare, and a date's text follows the format settings;
  // ReadsGiveTheRightObjectsAndDays checks both by value.
  if (c.Type != varDispatch && c.Type != varDate) {
    EXPECT_EQ(VarToStr(call.Value), c.Text);
  }
}

// Letter 'A' comes out as its code 65, and a nil object as varEmpty. Lines has three entries, so
// index 2 is the last and 3 is refused. A missing name gives empty text from Lines, but
// DISP_E_MEMBERNOTFOUND from Items.
INSTANTIATE_TEST_SUITE_P(
    Proxy, Reads,
    testing::Values(
        ReadCase{"Integer", "Number", {}, S_OK, varInteger, "12"},
        ReadCase{"CharAsCode", "Letter", {}, S_OK, varInteger, "65"},
        ReadCase{"EnumAsName", "Shade", {}, S_OK, varOleStr, "fsLight"},
        ReadCase{"Boolean", "Flag", {}, S_OK, varBoolean, "True"},
        ReadCase{"DateAsDate", "When", {}, S_OK, varDate, ""},
        ReadCase{"Float", "Ratio", {}, S_OK, varDouble, "2.5"},
        ReadCase{"Text", "Caption", {}, S_OK, varOleStr, "Hi"},
        ReadCase{"WideText", "Wide", {}, S_OK, varOleStr, "Wide"},
        ReadCase{"SetJoined", "Shades", {}, S_OK, varOleStr, "fsNone,fsDark"},
        ReadCase{"SetNotFromZero", "Range", {}, S_OK, varOleStr, "4,6"},
        ReadCase{"NilObjectIsEmpty", "Buddy", {}, S_OK, varEmpty, ""},
        ReadCase{"ObjectAsProxy", "Font", {}, S_OK, varDispatch, ""},
        ReadCase{"StringsByName", "Lines", {OleVariant("b")}, S_OK, varOleStr, "2"},
        ReadCase{"StringsByMissingName", "Lines", {OleVariant("zz")}, S_OK, varOleStr, ""},
        ReadCase{"StringsByIndex", "Lines", {OleVariant(2)}, S_OK, varOleStr, "c"},
        ReadCase{"StringsPastEnd", "Lines", {OleVariant(3)}, DISP_E_MEMBERNOTFOUND, varEmpty, ""},
        ReadCase{"StringsNegative", "Lines", {OleVariant(-1)}, DISP_E_MEMBERNOTFOUND, varEmpty, ""},
        ReadCase{"StringsWhole", "Lines", {}, S_OK, varDispatch, ""},
        ReadCase{"CollectionByName", "Items", {OleVariant("SECOND")}, S_OK, varDispatch, ""},
        ReadCase{"CollectionByIndex", "Items", {OleVariant(0)}, S_OK, varDispatch, ""},
        ReadCase{"CollectionPastEnd", "Items", {OleVariant(2)}, DISP_E_MEMBERNOTFOUND, varEmpty, ""},
        ReadCase{"CollectionMissingName", "Items", {OleVariant("third")}, DISP_E_MEMBERNOTFOUND, varEmpty, ""},
        ReadCase{"Variant", "Data", {}, S_OK, varOleStr, "kept"},
        ReadCase{"ReadOnly", "Fixed", {}, S_OK, varInteger, "42"}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST_F(ProxyTest, ReadsGiveTheRightObjectsAndDays) {
  OleVariant when = Get("When");
  ASSERT_EQ(when.VType(), varDate);
  EXPECT_DOUBLE_EQ(when.Data().VDate, Fix.FWhen);
  EXPECT_EQ(PersistentOf(Get("Font")), Fix.FFont);
  // SetUp added "first" and "second", so the name must lead to the item at index 1.
  EXPECT_EQ(PersistentOf(Get("Items", {OleVariant("second")})), Fix.FItems->Items(1));
  EXPECT_EQ(PersistentOf(Get("Items", {OleVariant(0)})), Fix.FItems->Items(0));
  // One object, one live proxy.
  EXPECT_EQ(Get("Font").Data().VDispatch, Get("Font").Data().VDispatch);
}

// ---- writes ----

struct WriteCase {
  const char* Id;
  const char* Name;
  OleVariant Arg;
  HRESULT Expect;
  const char* ReadBack;  // VarToStr of the property afterwards
};

class Writes : public ProxyTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(Writes, ConvertOrRefuse) {
  const WriteCase& c = GetParam();
  TScriptCall call;
  Script(P.Get(), c.Name, kPut, {c.Arg}, call);
  EXPECT_EQ(call.Result, c.Expect);
  // Read back even after a refusal, to show that the old value survived; the read itself must
  // succeed.
  EXPECT_EQ(VarToStr(Get(c.Name)), c.ReadBack);
}

// Doubles are rounded for an integer property, 2.6 to 3 and -7.4 to -7. Color and Cursor read "0"
// after a refusal, as SetUp leaves them alone. Range takes 3 and 5 but not 2, which lies outside
// 3..6. The bare VT_VARIANT must be refused without its data being used as an address.
INSTANTIATE_TEST_SUITE_P(
    Proxy, Writes,
    testing::Values(
        WriteCase{"ColorName", "Color", OleVariant("clRed"), S_OK, "255"},
        WriteCase{"ColorNumber", "Color", OleVariant(255), S_OK, "255"},
        WriteCase{"ColorUnknownName", "Color", OleVariant("clNoSuch"), DISP_E_BADVARTYPE, "0"},
        WriteCase{"CursorName", "Cursor", OleVariant("crHandPoint"), S_OK, "-21"},
        WriteCase{"CursorUnknownName", "Cursor", OleVariant("crNoSuch"), DISP_E_BADVARTYPE, "0"},
        WriteCase{"EnumTrimmedCaseIgnored", "Shade", OleVariant("  FSDARK "), S_OK, "fsDark"},
        WriteCase{"EnumUnknown", "Shade", OleVariant("fsPurple"), DISP_E_BADVARTYPE, "fsLight"},
        WriteCase{"EnumFromNumber", "Shade", OleVariant(2), DISP_E_BADVARTYPE, "fsLight"},
        WriteCase{"BooleanFalse", "Flag", OleVariant(false), S_OK, "False"},
        WriteCase{"BooleanFromNumber", "Flag", OleVariant(0), DISP_E_BADVARTYPE, "True"},
        WriteCase{"FloatFromDouble", "Ratio", OleVariant(0.75), S_OK, "0.75"},
        WriteCase{"FloatFromInteger", "Ratio", OleVariant(3), S_OK, "3"},
        WriteCase{"FloatFromSmallint", "Ratio", OleVariant(SmallInt(-4)), S_OK, "-4"},
        WriteCase{"FloatFromCurrency", "Ratio", OleVariant(Currency(1.25)), S_OK, "1.25"},
        WriteCase{"FloatFromText", "Ratio", OleVariant("2"), DISP_E_BADVARTYPE, "2.5"},
        WriteCase{"IntegerFromDoubleRounds", "Number", OleVariant(2.6), S_OK, "3"},
        WriteCase{"IntegerFromNegativeDouble", "Number", OleVariant(-7.4), S_OK, "-7"},
        WriteCase{"IntegerFromByte", "Number", OleVariant(Byte(200)), S_OK, "200"},
        WriteCase{"IntegerFromNonsense", "Number", OleVariant("twelve"), DISP_E_BADVARTYPE, "12"},
        WriteCase{"Text", "Caption", OleVariant("new"), S_OK, "new"},
        WriteCase{"TextFromNumber", "Caption", OleVariant(5), DISP_E_BADVARTYPE, "Hi"},
        WriteCase{"WideText", "Wide", OleVariant("w2"), S_OK, "w2"},
        WriteCase{"Char", "Letter", OleVariant("Z"), S_OK, "90"},
        WriteCase{"CharTooLong", "Letter", OleVariant("ZZ"), DISP_E_BADVARTYPE, "65"},
        WriteCase{"SetSpacedTrailingComma", "Shades", OleVariant("  fsLight , fsDark ,"), S_OK, "fsLight,fsDark"},
        WriteCase{"SetInBrackets", "Shades", OleVariant("[fsLight]"), DISP_E_BADVARTYPE, "fsNone,fsDark"},
        WriteCase{"SetEmpty", "Shades", OleVariant(""), S_OK, ""},
        WriteCase{"SetNotFromZeroRoundTrip", "Range", OleVariant("3, 5"), S_OK, "3,5"},
        WriteCase{"SetOutOfRange", "Range", OleVariant("2"), DISP_E_BADVARTYPE, "4,6"},
        WriteCase{"ReadOnlyRefused", "Fixed", OleVariant(5), DISP_E_MEMBERNOTFOUND, "42"},
        WriteCase{"VariantByValue", "Data", OleVariant(7), S_OK, "7"},
        WriteCase{"BareVariantIsNoAddress", "Data", RawVariant(VT_VARIANT, 0x1234), DISP_E_BADVARTYPE, "kept"},
        WriteCase{"NilObject", "Buddy", OleVariant(static_cast<IDispatch*>(nullptr)), S_OK, ""},
        WriteCase{"ObjectFromText", "Buddy", OleVariant("x"), DISP_E_BADVARTYPE, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST_F(ProxyTest, DatesAsTextKeepTheirTimeAndAsDate) {
  TDateTime when = EncodeDate(2023, 11, 20) + EncodeTime(8, 15, 0, 0);
  TScriptCall c;
  Script(P.Get(), "When", kPut, {OleVariant(DateTimeToStr(when))}, c);
  ASSERT_EQ(c.Result, S_OK);
  // Allows for a second, 1/86400 of a day, as the text form may drop what is smaller.
  EXPECT_NEAR(Fix.FWhen, when, 1.0 / 86400);
  Script(P.Get(), "When", kPut, {OleVariant(VarFromDateTime(when + 1))}, c);
  ASSERT_EQ(c.Result, S_OK);
  EXPECT_DOUBLE_EQ(Fix.FWhen, when + 1);
  // RawVariant takes raw bits, so the double is copied into an Int64 byte for byte; a cast would
  // give the integer 1000000000, a different bit pattern.
  Script(P.Get(), "When", kPut, {RawVariant(VT_DATE, [] { double d = 1e9; Int64 b; std::memcpy(&b, &d, 8); return b; }())}, c);
  EXPECT_EQ(c.Result, DISP_E_BADVARTYPE);  // no such day
  EXPECT_DOUBLE_EQ(Fix.FWhen, when + 1);
  Script(P.Get(), "When", kPut, {OleVariant("not a date")}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);  // the conversion's own error
  Script(P.Get(), "When", kPut, {OleVariant(3)}, c);
  EXPECT_EQ(c.Result, DISP_E_BADVARTYPE);
}

TEST_F(ProxyTest, ObjectWritesCheckTheClass) {
  TFixture other;
  TStringList list;
  TFont font;
  font.SetSize(31);
  TScriptCall c;
  // The variant holds the proxy's reference for the length of the call; Buddy itself stores the
  // bare object pointer.
  Script(P.Get(), "Buddy", kPut, {OleVariant(Host.GetProxy(&other, nullptr))}, c);
  ASSERT_EQ(c.Result, S_OK);
  EXPECT_EQ(Fix.FBuddy, &other);
  EXPECT_EQ(PersistentOf(Get("Buddy")), &other);
  Script(P.Get(), "Font", kPut, {OleVariant(Host.GetProxy(&list, nullptr))}, c);
  EXPECT_EQ(c.Result, DISP_E_BADVARTYPE);  // a string list is no font
  Script(P.Get(), "Font", kPut, {OleVariant(Host.GetProxy(&font, nullptr))}, c);
  ASSERT_EQ(c.Result, S_OK);
  // SetFont assigns the contents, so FFont remains the fixture's own object and is not the local
  // font.
  EXPECT_EQ(Fix.FFont->GetSize(), 31);

  // A dispatch object from elsewhere: it answers for IUnknown and IDispatch alone, so the proxy
  // cannot get at a TPersistent through it.
  struct TForeign : IDispatch {
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
      *Obj = IID == IUnknown::IID || IID == IDispatch::IID ? this : nullptr;
      return *Obj ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts, since the object lives on the stack and must not delete itself.
    Integer _AddRef() override { return 2; }
    Integer _Release() override { return 1; }
    HRESULT GetTypeInfoCount(Integer& N) override { N = 0; return E_NOTIMPL; }
    HRESULT GetTypeInfo(Integer, Integer, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const TGUID&, const WideChar* const*, Integer, Integer, Integer*) override { return E_NOTIMPL; }
    HRESULT Invoke(Integer, const TGUID&, Integer, Word, void*, void*, void*, Integer*) override { return E_NOTIMPL; }
  } foreign;
  Script(P.Get(), "Buddy", kPut, {OleVariant(static_cast<IDispatch*>(&foreign))}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);
  EXPECT_EQ(BSTRToString(c.Info.bstrDescription), "Interface not supported");
  EXPECT_EQ(Fix.FBuddy, &other);
  // other is about to go out of scope while Fix lives on, so the bare pointer is dropped first.
  Fix.FBuddy = nullptr;
}

TEST_F(ProxyTest, WriteTakesExactlyOneArgument) {
  TScriptCall c;
  Script(P.Get(), "Number", kPut, {OleVariant(1), OleVariant(2)}, c);
  EXPECT_EQ(c.Result, DISP_E_BADPARAMCOUNT);
  Script(P.Get(), "Number", kPut, {}, c);
  EXPECT_EQ(c.Result, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Fix.FNumber, 12);
}

TEST_F(ProxyTest, SetterExceptionReachesExcepInfo) {
  TScriptCall c;
  // SetStrict throws on an empty text; the proxy has to turn that into an HRESULT and fill the
  // EXCEPINFO, since exceptions must not cross a COM call.
  Script(P.Get(), "Strict", kPut, {OleVariant("")}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);
  EXPECT_EQ(c.Info.wCode, 1001);
  EXPECT_EQ(BSTRToString(c.Info.bstrSource), "TVyxScriptProxy");
  EXPECT_EQ(BSTRToString(c.Info.bstrDescription), "Strict may not be empty");
  EXPECT_EQ(Fix.FStrict, "set");
  // Without an EXCEPINFO the code alone comes back.
  DISPID id = 0;
  ASSERT_EQ(LookUp(P.Get(), "Strict", id), S_OK);
  OleVariant empty("");
  // Built by hand because InvokeId passes a result and an EXCEPINFO each time; here both are null.
  // params borrows empty, which must outlive the call.
  DISPPARAMS params{&empty.Data(), nullptr, 1, 0};
  EXPECT_EQ(P->Invoke(id, GUID_NULL, 0, kPut, &params, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

// ---- methods ----

TEST_F(ProxyTest, NestedCallsEachRunOnceWithTheirOwnArguments) {
  Integer sums = TFixtureWrapper::Sums, twices = TFixtureWrapper::Twices;
  // obj.Sum(obj.Twice(5), 1): the engine looks both names up, then calls the inner one first.
  DISPID sum = 0, twice = 0;
  ASSERT_EQ(LookUp(P.Get(), "Sum", sum), S_OK);
  ASSERT_EQ(LookUp(P.Get(), "Twice", twice), S_OK);
  TScriptCall inner, outer;
  InvokeId(P.Get(), twice, DISPATCH_METHOD, {OleVariant(5)}, inner);
  ASSERT_EQ(inner.Result, S_OK);
  EXPECT_EQ(Integer(inner.Value), 10);
  // The inner result goes in as the first argument: Twice(5) is 10, and 10 + 1 is 11. A proxy that
  // kept one pending method between lookup and call would mix the two up.
  InvokeId(P.Get(), sum, DISPATCH_METHOD, {inner.Value, OleVariant(1)}, outer);
  ASSERT_EQ(outer.Result, S_OK);
  EXPECT_EQ(Integer(outer.Value), 11);
  EXPECT_EQ(TFixtureWrapper::Sums, sums + 1);
  EXPECT_EQ(TFixtureWrapper::Twices, twices + 1);
}

TEST_F(ProxyTest, MethodNamesAreNoProperties) {
  DISPID sum = 0;
  ASSERT_EQ(LookUp(P.Get(), "Sum", sum), S_OK);
  TScriptCall c;
  // The flag is DISPATCH_PROPERTYGET alone, not kGet, which carries the method bit as well.
  InvokeId(P.Get(), sum, DISPATCH_PROPERTYGET, {}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
  InvokeId(P.Get(), sum, DISPATCH_PROPERTYPUTREF, {OleVariant(1)}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
  InvokeId(P.Get(), sum, kPut, {OleVariant(1)}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
}

TEST_F(ProxyTest, WrapperFailureIsKeptAsTheLastError) {
  TScriptCall c;
  Script(P.Get(), "Fail", DISPATCH_METHOD, {}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);
  EXPECT_EQ(Host.WrapperError, "went wrong");
  Script(P.Get(), "Twice", DISPATCH_METHOD, {OleVariant(1)}, c);
  EXPECT_EQ(c.Result, S_OK);
  EXPECT_EQ(Host.WrapperError, "");  // cleared by the next call
}

TEST_F(ProxyTest, PublishedMethodWithoutWrapperIsNotFound) {
  TCountedList counted;
  TInterfacePtr<IDispatch> d = Host.GetProxy(&counted, nullptr);
  TScriptCall c;
  // EnsureWrapper serves TFixture, not TCountedList. Ping is published, so the lookup succeeds and
  // the call gives DISP_E_MEMBERNOTFOUND; a failed lookup would have given DISP_E_UNKNOWNNAME.
  Script(d.Get(), "Ping", DISPATCH_METHOD, {}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
}

TEST_F(ProxyTest, ALookupWithoutACallHoldsNothing) {
  DISPID sum = 0;
  ASSERT_EQ(LookUp(P.Get(), "Sum", sum), S_OK);  // never followed by a call
  // Another thread looks up and calls a method of the same object; it must not wait on this one.
  auto other = std::async(std::launch::async, [&] {
    TScriptCall c;
    Script(P.Get(), "Twice", DISPATCH_METHOD, {OleVariant(21)}, c);
    return c.Result == S_OK ? Integer(c.Value) : -1;
  });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(other.get(), 42);
}

// ---- numbers that were never given out ----

TEST_F(ProxyTest, ForgedNumbersAreRefused) {
  // The values reach to both ends of the integer type. Each goes through a read and a write, since
  // a number has to be checked on both paths.
  for (DISPID id : {8, 9, 10, 999, kVyxFirstMemberDispID + 100000, INT32_MAX, -5, INT32_MIN}) {
    TScriptCall c;
    InvokeId(P.Get(), id, kGet, {}, c);
    EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND) << id;
    InvokeId(P.Get(), id, kPut, {OleVariant(1)}, c);
    EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND) << id;
  }
  // The address of a property record is no number either.
  TScriptCall c;
  // DISPID has 32 bits, so on a 64-bit platform the cast keeps the low half of the address.
  InvokeId(P.Get(), DISPID(reinterpret_cast<intptr_t>(GetPropInfo(&Fix, "Number"))), kGet, {}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
  // DISPID_VALUE can be read, where it gives the object's own proxy, but not written.
  InvokeId(P.Get(), DISPID_VALUE, kPut, {OleVariant(1)}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
  // A built-in's number on an object without that built-in.
  InvokeId(P.Get(), kVyxDispCount, kGet, {}, c);
  EXPECT_EQ(c.Result, DISP_E_MEMBERNOTFOUND);
  InvokeId(P.Get(), DISPID_VALUE, kGet, {}, c);
  ASSERT_EQ(c.Result, S_OK);
  EXPECT_EQ(PersistentOf(c.Value), &Fix);
}

// ---- the object dies first ----

TEST(ProxyLifetime, CallsAfterTheObjectDiedAnswerAnError) {
  TTestHost host;
  // On the heap, so that it can be deleted while its proxies are still referenced.
  auto* fix = new TFixture;
  TInterfacePtr<IDispatch> d = host.GetProxy(fix, nullptr);
  static_cast<TFixtureItem*>(fix->FItems->Add())->FCaption = "only";
  // These hold proxies of the font, the lines and the item, taken before the delete to be tried
  // after it.
  TScriptCall font, lines, item;
  Script(d.Get(), "Font", kGet, {}, font);
  Script(d.Get(), "Lines", kGet, {}, lines);
  Script(d.Get(), "Items", kGet, {OleVariant(0)}, item);
  ASSERT_EQ(item.Result, S_OK);
  TScriptCall e;
  InvokeId(d.Get(), DISPID_NEWENUM, kGet, {}, e);
  ASSERT_EQ(e.Result, S_OK);
  DISPID number = 0;
  // Looked up before the delete, because a later lookup fails; the calls below show what an old
  // number does.
  ASSERT_EQ(LookUp(d.Get(), "Number", number), S_OK);
  delete fix;

  TScriptCall c;
  InvokeId(d.Get(), number, kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  InvokeId(d.Get(), number, kPut, {OleVariant(1)}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  EXPECT_EQ(LookUp(d.Get(), "Number", number), RPC_E_DISCONNECTED);
  // The font and the string list died with their component.
  Script(font.Value.Data().VDispatch, "Size", kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  Script(lines.Value.Data().VDispatch, "Count", kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  Script(item.Value.Data().VDispatch, "Caption", kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);  // an item dies with its collection's component
  EXPECT_EQ(PersistentOf(font.Value), nullptr);
  TInterfacePtr<IEnumVARIANT> en;
  ASSERT_EQ(e.Value.Data().VUnknown->QueryInterface(IEnumVARIANT::IID, en.Out()), S_OK);
  VARIANT v;
  // Starts at 9 so that the 0 below proves that Next wrote it.
  LongWord got = 9;
  EXPECT_EQ(en->Next(1, &v, &got), RPC_E_DISCONNECTED);
  EXPECT_EQ(got, 0u);
}

}  // namespace

namespace {

TEST(ProxyLifetime, AHostThatGoesFirstIsNeverCalledAgain) {
  // The object stays alive throughout, so the errors below come from the host's end.
  TFixture fix;
  fix.FLines->SetText("one\n");
  TInterfacePtr<IDispatch> d;
  TScriptCall e;
  TVyxScriptProxy* proxy = nullptr;
  {
    auto* host = new TTestHost;
    d = host->GetProxy(&fix, nullptr);
    TScriptCall lines;
    Script(d.Get(), "Lines", kGet, {}, lines);
    ASSERT_EQ(lines.Result, S_OK);
    // The enumerator is kept outside the block, to be used when the host is gone. lines is
    // released at the end of the block, after the delete, when its proxy must not call the host.
    InvokeId(lines.Value.Data().VDispatch, DISPID_NEWENUM, kGet, {}, e);
    ASSERT_EQ(e.Result, S_OK);
    // What the script component does when it is freed: detach every proxy it made.
    for (auto& [obj, p] : host->Proxies) p->DetachControl();
    // Has to be read before the map is cleared, since the index would then insert a null entry.
    proxy = host->Proxies[&fix];
    // The host's destructor expects an empty map, and detached proxies do not report back to take
    // themselves out.
    host->Proxies.clear();
    delete host;
  }
  EXPECT_EQ(proxy->Control(), nullptr);
  TScriptCall c;
  Script(d.Get(), "Number", kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  TInterfacePtr<IEnumVARIANT> it;
  ASSERT_EQ(e.Value.Data().VUnknown->QueryInterface(IEnumVARIANT::IID, it.Out()), S_OK);
  VARIANT v;
  // The count pointer may be null when one element is asked for, and the call must still answer
  // with the error.
  EXPECT_EQ(it->Next(1, &v, nullptr), RPC_E_DISCONNECTED);
  EXPECT_EQ(it->Skip(1), RPC_E_DISCONNECTED);
  d = nullptr;  // the last release tells no one
}

}  // namespace
