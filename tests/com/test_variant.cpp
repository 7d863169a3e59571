/*
 * Checks how VARIANT values are converted, copied, cleared and bridged to OleVariant, and how safe
 * arrays, EXCEPINFO records and OleCheck behave. Small builders set a type tag and payload; a
 * table of conversions feeds one parameterized test, and the other tests follow the ownership of
 * strings, interfaces and arrays step by step. A destination is initialized before its first use,
 * because copying or converting into it may free what it already holds. What owns text or a
 * reference is given back with VariantClear or SafeArrayDestroy.
 */
#include <gtest/gtest.h>

#include "ComObj.h"

namespace {

// An interface whose reference count the tests can read.
struct TCounted : IUnknown {
  // Starts at 1, the reference the test itself holds, so a copy shows up as 2.
  Integer Refs = 1;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    if (IID == IUnknown::IID) { *Obj = this; ++Refs; return S_OK; }
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  Integer _AddRef() override { return ++Refs; }
  // Does not delete at zero, so the object can live on the stack and its count stays readable.
  Integer _Release() override { return --Refs; }
};

// Sets only the tag; a caller that asks for a string, interface, array or by-reference type must
// fill in the pointer before using the result.
VARIANT Make(VARTYPE VT) {
  VARIANT v;
  VariantInit(v);
  v.VType = VT;
  return v;
}

// To decides whether Int or Text is compared; neither is read when Expected is a failure.
struct ChangeCase {
  const char* Id;
  VARIANT Source;
  VARTYPE To;
  HRESULT Expected;
  Int64 Int;      // for VT_I4 / VT_I8 / VT_BOOL
  const char* Text;  // for VT_BSTR
};

VARIANT R8(double D) { VARIANT v = Make(VT_R8); v.VDouble = D; return v; }
VARIANT I4(Integer I) { VARIANT v = Make(VT_I4); v.VInteger = I; return v; }
VARIANT UI1(Byte B) { VARIANT v = Make(VT_UI1); v.VByte = B; return v; }
VARIANT Int(Integer I) { VARIANT v = Make(VT_INT); v.VInteger = I; return v; }
// True is all sixteen bits set, which reads as -1 when signed.
VARIANT Bool(bool B) { VARIANT v = Make(VT_BOOL); v.VBoolean = B ? 0xFFFF : 0; return v; }
VARIANT Null() { return Make(VT_NULL); }

class ChangeType : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeType, ConvertsOrRefuses) {
  const ChangeCase& c = GetParam();
  VARIANT d;
  VariantInit(d);
  ASSERT_EQ(VariantChangeType(d, c.Source, 0, c.To), c.Expected);
  if (c.Expected != S_OK) {
    // A refused conversion must leave d empty, so there is no value to compare or clear.
    EXPECT_EQ(d.VType, VT_EMPTY);
    return;
  }
  ASSERT_EQ(d.VType, c.To);
  switch (c.To) {
    case VT_I4: EXPECT_EQ(d.VInteger, c.Int); break;
    case VT_I8: EXPECT_EQ(d.VInt64, c.Int); break;
    // The cast turns 0xFFFF into -1, the value the table gives for true.
    case VT_BOOL: EXPECT_EQ(SmallInt(d.VBoolean), c.Int); break;
    case VT_BSTR: EXPECT_EQ(BSTRToString(d.VOleStr), c.Text); break;
  }
  VariantClear(d);
}

// Halves go to the even neighbour, so 2.5 gives 2 while 3.7 gives 4. 1e12 is above 2147483647 and
// overflows VT_I4 but fits VT_I8. Each Id becomes part of a test name, so it must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Variants, ChangeType,
    testing::Values(ChangeCase{"R8HalfRoundsToEven", R8(2.5), VT_I4, S_OK, 2, ""},
                    ChangeCase{"R8RoundsUp", R8(3.7), VT_I4, S_OK, 4, ""},
                    ChangeCase{"R8Negative", R8(-1.6), VT_I4, S_OK, -2, ""},
                    ChangeCase{"R8TooLarge", R8(1e12), VT_I4, DISP_E_OVERFLOW, 0, ""},
                    ChangeCase{"R8ToI8", R8(1e12), VT_I8, S_OK, 1000000000000, ""},
                    ChangeCase{"TrueIsMinusOne", Bool(true), VT_I4, S_OK, -1, ""},
                    ChangeCase{"I4ToBool", I4(7), VT_BOOL, S_OK, -1, ""},
                    ChangeCase{"ZeroToBool", I4(0), VT_BOOL, S_OK, 0, ""},
                    ChangeCase{"IntToText", Int(-42), VT_BSTR, S_OK, 0, "-42"},
                    ChangeCase{"ByteToText", UI1(200), VT_BSTR, S_OK, 0, "200"},
                    ChangeCase{"NullToI4", Null(), VT_I4, DISP_E_TYPEMISMATCH, 0, ""},
                    ChangeCase{"UnknownTarget", I4(1), VT_DISPATCH, DISP_E_BADVARTYPE, 0, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(Variants, TextConvertsToNumberAndBack) {
  VARIANT s = Make(VT_BSTR);
  s.VOleStr = StringToBSTR("123");
  VARIANT d;
  VariantInit(d);
  ASSERT_EQ(VariantChangeType(d, s, 0, VT_I4), S_OK);
  EXPECT_EQ(d.VInteger, 123);
  // s owns its text and must free it before the tag and pointer are overwritten; d holds a plain
  // integer.
  VariantClear(s);
  s = Make(VT_BSTR);
  s.VOleStr = StringToBSTR("abc");
  EXPECT_EQ(VariantChangeType(d, s, 0, VT_I4), DISP_E_TYPEMISMATCH);
  VariantClear(s);
}

TEST(Variants, CopyDuplicatesTextAndCountsInterfaces) {
  VARIANT s = Make(VT_BSTR);
  s.VOleStr = StringToBSTR("hello");
  VARIANT d;
  VariantInit(d);
  ASSERT_EQ(VariantCopy(d, s), S_OK);
  // Different pointers show that the text was duplicated, so clearing s below cannot take d's text
  // away.
  EXPECT_NE(d.VOleStr, s.VOleStr);
  EXPECT_EQ(BSTRToString(d.VOleStr), "hello");
  VariantClear(s);
  EXPECT_EQ(BSTRToString(d.VOleStr), "hello");  // the copy outlives its source

  TCounted obj;
  VARIANT u = Make(VT_UNKNOWN);
  u.VUnknown = &obj;  // borrowed: no reference of its own
  ASSERT_EQ(VariantCopy(d, u), S_OK);  // d's text is freed, the interface counted
  EXPECT_EQ(obj.Refs, 2);
  EXPECT_EQ(VariantClear(d), S_OK);
  // u is not cleared, since that would drop a reference it never took.
  EXPECT_EQ(obj.Refs, 1);
  EXPECT_EQ(d.VType, VT_EMPTY);
}

TEST(Variants, CopyRefusesUnknownTypeWords) {
  VARIANT s = Make(0x00FF);
  VARIANT d = I4(5);
  // An unknown tag must be refused before d is touched.
  EXPECT_EQ(VariantCopy(d, s), DISP_E_BADVARTYPE);
  EXPECT_EQ(d.VType, VT_I4);  // left as it was
  EXPECT_EQ(VariantClear(s), DISP_E_BADVARTYPE);
}

TEST(Variants, ByReferenceIsReadThrough) {
  SmallInt i2 = -5;
  VARIANT r = Make(VT_BYREF | VT_I2);
  // r only points at i2, which must outlive it; the copy follows the pointer and comes out as a
  // plain VT_I2.
  r.VPointer = &i2;
  VARIANT d;
  VariantInit(d);
  ASSERT_EQ(VariantCopyInd(d, r), S_OK);
  EXPECT_EQ(d.VType, VT_I2);
  EXPECT_EQ(d.VSmallInt, -5);

  VARIANT inner = Make(VT_BSTR);
  inner.VOleStr = StringToBSTR("deep");
  VARIANT rv = Make(VT_BYREF | VT_VARIANT);
  rv.VPointer = &inner;
  // o must hold its own text, as it is read again after inner has been cleared.
  OleVariant o = VariantToVar(rv);
  EXPECT_EQ(o.VType(), varOleStr);
  EXPECT_EQ(String(o), "deep");
  VariantClear(inner);
  EXPECT_EQ(String(o), "deep");
}

TEST(Variants, DateIsTDateTimeDays) {
  // The date is the whole days and the time the fraction: 18:30 is 18.5 / 24, about 0.7708.
  TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(18, 30, 0, 0);
  OleVariant v = VarFromDateTime(when);
  const VARIANT& raw = v.Data();
  EXPECT_EQ(raw.VType, VT_DATE);
  EXPECT_DOUBLE_EQ(raw.VDate, when);
  VARIANT t;
  VariantInit(t);
  ASSERT_EQ(VariantChangeType(t, raw, 0, VT_BSTR), S_OK);
  VARIANT back;
  VariantInit(back);
  ASSERT_EQ(VariantChangeType(back, t, 0, VT_DATE), S_OK) << BSTRToString(t.VOleStr);
  // A day has 86400 seconds, so the tolerance is one second.
  EXPECT_NEAR(back.VDate, when, 1.0 / 86400);  // the time survives the text form
  VariantClear(t);
}

TEST(Variants, BridgeKeepsValuesAndTypes) {
  OleVariant i = VariantToVar(Int(77));
  EXPECT_EQ(i.VType(), varInteger);
  EXPECT_EQ(Integer(i), 77);
  // Starts with a value, so the bridge has to replace a destination already in use.
  VARIANT out = I4(1);
  VarToVariant(Variant(String("text")), out);
  EXPECT_EQ(out.VType, VT_BSTR);  // OLE form: never the library's own string type
  EXPECT_EQ(BSTRToString(out.VOleStr), "text");
  VariantClear(out);
  VARIANT bad = Make(0x0FFE);
  EXPECT_THROW(VariantToVar(bad), EVariantBadVarTypeError);
}

TEST(SafeArrays, OneDimensionOfVariantsFromZero) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a), 1u);
  Integer lo = -1, hi = -1;
  ASSERT_EQ(SafeArrayGetLBound(a, 1, lo), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a, 1, hi), S_OK);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 2);
  // Dimensions count from 1, so asking for a second one is a bad index.
  EXPECT_EQ(SafeArrayGetLBound(a, 2, lo), DISP_E_BADINDEX);

  VARIANT s = Make(VT_BSTR);
  s.VOleStr = StringToBSTR("two");
  Integer at = 2;
  // The array stores its own copy, so s can be cleared at once; reading an element likewise gives
  // g a copy to free.
  ASSERT_EQ(SafeArrayPutElement(a, &at, s), S_OK);
  VariantClear(s);
  VARIANT g;
  VariantInit(g);
  ASSERT_EQ(SafeArrayGetElement(a, &at, g), S_OK);
  EXPECT_EQ(BSTRToString(g.VOleStr), "two");
  VariantClear(g);
  // The indexes just outside the bounds 0 to 2.
  for (Integer bad : {-1, 3}) EXPECT_EQ(SafeArrayGetElement(a, &bad, g), DISP_E_BADINDEX) << bad;

  // An array inside a VARIANT copies deeply and frees with it.
  VARIANT holder = Make(VT_ARRAY | VT_VARIANT);
  // holder borrows a and is not cleared, because a is destroyed by hand below.
  holder.VArray = a;
  VARIANT copy;
  VariantInit(copy);
  ASSERT_EQ(VariantCopy(copy, holder), S_OK);
  EXPECT_NE(copy.VArray, a);
  ASSERT_EQ(SafeArrayGetElement(copy.VArray, &at, g), S_OK);
  EXPECT_EQ(BSTRToString(g.VOleStr), "two");
  VariantClear(g);
  // Frees the copied array and its strings, and must leave a intact for SafeArrayDestroy.
  VariantClear(copy);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);

  // Each call differs from the good one in one argument, the element type or the lower bound, and
  // gets null.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 3), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 1, 3), nullptr);
}

TEST(ExcepInfos, ClearFreesStringsAndZeroes) {
  EXCEPINFO e;
  e.wCode = 1001;
  // ClearExcepInfo frees these strings, so they have to be real BSTRs and not literals.
  e.bstrSource = StringToBSTR("src");
  e.bstrDescription = StringToBSTR("text");
  ClearExcepInfo(e);
  EXPECT_EQ(e.wCode, 0);
  EXPECT_EQ(e.bstrSource, nullptr);
  EXPECT_EQ(e.bstrDescription, nullptr);
}

TEST(OleErrors, OleCheckRaisesWithTheCode) {
  // S_FALSE is a success code, though not S_OK, so it must not raise.
  EXPECT_NO_THROW(OleCheck(S_FALSE));
  try {
    OleCheck(DISP_E_UNKNOWNNAME);
    // Reached only when nothing was thrown; without it a silent OleCheck would pass the test.
    FAIL();
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.ErrorCode(), DISP_E_UNKNOWNNAME);
  }
}

}  // namespace
