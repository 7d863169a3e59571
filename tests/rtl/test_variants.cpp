// Variants: type codes, conversions with Delphi's rules and errors, operators, comparisons,
// interfaces held in variants, and variant arrays.
#include <gtest/gtest.h>

#include <cstring>

#include "Variants.h"

namespace {

// Runs Fn and turns the outcome into text, so one comparison covers both the exception class and
// its message. The handler for E has to come first, because the Exception handler would otherwise
// take it too. A different class or no exception gives a text that no expected message matches. A
// class derived from E counts as E.
template <class E, class F>
String ErrorOf(F&& Fn) {
  try {
    Fn();
  } catch (const E& e) {
    return e.Message();
  } catch (const Exception& e) {
    return "wrong class " + e.ClassName() + ": " + e.Message();
  }
  return "no error";
}

struct IProbe : IInterface {
  VYX_INTERFACE(IProbe, IInterface, "{5A1D6C3E-0B7F-4E22-8C19-7D4E2A9B3F10}")
};

// Reports its own lifetime through a flag, which lets the tests see when the last variant lets go
// of it.
class TProbe : public TInterfacedObject, public IDispatch {
  VYX_CLASS(TProbe, TInterfacedObject)
  VYX_INTERFACES(IDispatch)
  explicit TProbe(bool* Alive) : FAlive(Alive) { *FAlive = true; }
  ~TProbe() override { *FAlive = false; }
  // The IDispatch methods are bare stubs; the tests only need the object to be held and queried as
  // an IDispatch.
  HRESULT GetTypeInfoCount(Integer& Count) override { Count = 0; return S_OK; }
  HRESULT GetTypeInfo(Integer, Integer, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const TGUID&, const WideChar* const*, Integer, Integer, Integer*) override { return E_NOTIMPL; }
  HRESULT Invoke(Integer, const TGUID&, Integer, Word, void*, void*, void*, Integer*) override { return E_NOTIMPL; }

 private:
  // Not owned. The destructor writes through it, so the bool must outlive the object; the tests
  // declare it outside the block that holds the variants.
  bool* FAlive;
};

}  // namespace

VYX_IMPLEMENT_CLASS(TProbe)

TEST(Variant, KeepsTheVariantLayout) {
  EXPECT_EQ(sizeof(Variant), 16u);
  EXPECT_EQ(sizeof(OleVariant), 16u);
  Variant v(WideString(u"abc"));
  EXPECT_EQ(v.Data().VType, varOleStr);
  // The length counts characters, not bytes: 3 for "abc". The terminating zero at index 3 isn't
  // part of it, and the memory comparison covers 3 * 2 = 6 bytes.
  EXPECT_EQ(SysStringLen(v.Data().VOleStr), 3u);
  EXPECT_EQ(v.Data().VOleStr[3], 0);
  EXPECT_EQ(std::memcmp(v.Data().VOleStr, u"abc", 6), 0);
}

TEST(Variant, TypeCodes) {
  // Pairs a value built from each C++ type with the code it must get. Some types have no code of
  // their own: a long double is stored as varDouble and a single char as varString. An OleVariant
  // turns a String into varOleStr, where a Variant keeps varString.
  struct {
    const char* Id;
    Variant V;
    TVarType Type;
  } cases[] = {
      {"empty", Variant(), varEmpty},
      {"null", Null, varNull},
      {"unassigned", Unassigned, varEmpty},
      {"bool", Variant(true), varBoolean},
      {"shortint", Variant(ShortInt(-1)), varShortInt},
      {"byte", Variant(Byte(1)), varByte},
      {"smallint", Variant(SmallInt(1)), varSmallint},
      {"word", Variant(Word(1)), varWord},
      {"integer", Variant(1), varInteger},
      {"longword", Variant(Cardinal(1)), varLongWord},
      {"int64", Variant(Int64(1)), varInt64},
      {"single", Variant(1.5f), varSingle},
      {"double", Variant(1.5), varDouble},
      {"extended", Variant(1.5L), varDouble},
      {"currency", Variant(Currency(2)), varCurrency},
      {"date", VarFromDateTime(45000.5), varDate},
      {"string", Variant("abc"), varString},
      {"stdstring", Variant(String("abc")), varString},
      {"char", Variant('x'), varString},
      {"widechar", Variant(u'x'), varOleStr},
      {"wide", Variant(WideString(u"x")), varOleStr},
      {"olestring", OleVariant(String("abc")), varOleStr},
      {"error", Variant::FromError(5), varError},
      {"array", VarArrayOf({1, 2}), TVarType(varArray | varVariant)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(VarType(c.V), c.Type);
  }
  EXPECT_EQ(VarTypeAsText(varSmallint), "Smallint");
  EXPECT_EQ(VarTypeAsText(varString), "String");
  // The array and by-reference bits are flags on top of the element type, so they become a prefix
  // to its name.
  EXPECT_EQ(VarTypeAsText(varArray | varInteger), "Array Integer");
  EXPECT_EQ(VarTypeAsText(varByRef | varOleStr), "ByRef OleStr");
  // A code without a name is shown as four hex digits.
  EXPECT_EQ(VarTypeAsText(0x00FF), "$00FF");
}

TEST(Variant, Queries) {
  EXPECT_TRUE(VarIsEmpty(Unassigned));
  // Empty and Null are separate states: neither query answers for the other.
  EXPECT_FALSE(VarIsEmpty(Null));
  EXPECT_TRUE(VarIsNull(Null));
  EXPECT_TRUE(VarIsClear(Variant()));
  // A nil interface counts as clear although its type is varDispatch; Null doesn't.
  EXPECT_TRUE(VarIsClear(Variant(static_cast<IDispatch*>(nullptr))));
  EXPECT_FALSE(VarIsClear(Null));
  EXPECT_TRUE(VarIsType(Variant(1), varInteger));
  // The list form succeeds when one of the types matches, and the match is on the exact type: a
  // Double is neither varSingle nor varInteger.
  EXPECT_TRUE(VarIsType(Variant("a"), {varOleStr, varString}));
  EXPECT_FALSE(VarIsType(Variant(1.0), {varSingle, varInteger}));
  EXPECT_TRUE(VarIsOrdinal(Variant(true)));
  EXPECT_TRUE(VarIsFloat(Variant(Currency(1))));
  // Currency counts as a float but a date doesn't, although a date is stored as a day number with
  // a fraction.
  EXPECT_FALSE(VarIsFloat(VarFromDateTime(1)));
  EXPECT_TRUE(VarIsNumeric(Variant(Byte(1))));
  EXPECT_TRUE(VarIsStr(Variant(WideString(u"a"))));
  EXPECT_TRUE(VarIsEmptyParam(Variant::FromError(HRESULT(0x80020004))));
}

// VarToStr and friends.
TEST(Variant, ToString) {
  // Each row gives a value and its text. A Single is printed at its own precision: 0.1f gives
  // "0.1", not the longer digits it would show as a Double. The date 2.5 is two and a half days
  // after December 30, 1899, hence noon on January 1, 1900.
  struct {
    const char* Id;
    Variant V;
    String Text;
  } cases[] = {
      {"empty", Variant(), ""},
      {"null", Null, ""},
      {"true", Variant(true), "True"},
      {"false", Variant(false), "False"},
      {"integer", Variant(-42), "-42"},
      {"longword", Variant(Cardinal(4000000000u)), "4000000000"},
      {"int64", Variant(Int64(-5000000000)), "-5000000000"},
      {"double", Variant(2.5), "2.5"},
      {"single", Variant(0.1f), "0.1"},
      {"currency", Variant(Currency(1.25)), "1.25"},
      {"date", VarFromDateTime(2.5), "1/1/1900 12:00:00 PM"},
      {"wide", Variant(WideString(u"caf\u00e9")), "caf\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(VarToStr(c.V), c.Text);
  }
  // The default replaces Null only; an empty variant keeps its normal text.
  EXPECT_EQ(VarToStrDef(Null, "none"), "none");
  EXPECT_EQ(VarToStrDef(Variant(), "none"), "");
  EXPECT_EQ(VarToWideStr(Variant("caf\xE9")), u"caf\u00e9");
  // Null read as a string (not through VarToStr) is an error.
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { String s = Null; }),
            "Could not convert variant of type (Null) into type (String)");
}

// Reading a variant as a typed value.
TEST(Variant, Conversions) {
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; text goes the same way,
  // "1.5" giving 2. Failures come in two sorts: a value that can't be read as the target is a cast
  // error, and one that is readable but out of range, such as 256 for a Byte, is an overflow
  // naming both types.
  struct {
    const char* Id;
    Variant V;
    TVarType Target;
    String Result;  // VarToStr of the converted value, or "!" + the error message
  } cases[] = {
      {"roundHalfEven", Variant(2.5), varInteger, "2"},
      {"roundHalfEvenUp", Variant(3.5), varInteger, "4"},
      {"roundNegative", Variant(-2.5), varInteger, "-2"},
      {"stringInt", Variant(" 42"), varInteger, "42"},
      {"stringHex", Variant("$10"), varInteger, "16"},
      {"stringFloatToInt", Variant("1.5"), varInteger, "2"},
      {"stringDouble", Variant("1.25E2"), varDouble, "125"},
      {"boolToInt", Variant(true), varInteger, "-1"},
      {"emptyToInt", Variant(), varInteger, "0"},
      {"emptyToString", Variant(), varString, ""},
      {"intToBool", Variant(7), varBoolean, "True"},
      {"stringToBool", Variant("false"), varBoolean, "False"},
      {"currencyToInt", Variant(Currency(2.5)), varInteger, "2"},
      {"doubleToCurrency", Variant(1.23456), varCurrency, "1.2346"},
      {"stringToCurrency", Variant("12.5"), varCurrency, "12.5"},
      {"stringToDate", Variant("1/2/2000"), varDate, "1/2/2000"},
      {"intToOleStr", Variant(5), varOleStr, "5"},
      {"nullToNull", Null, varNull, ""},
      {"nullToEmpty", Null, varEmpty, ""},
      {"byteRange", Variant(255), varByte, "255"},
      {"badString", Variant("abc"), varInteger,
       "!Could not convert variant of type (String) into type (Integer)"},
      {"badStringDouble", Variant("1,5"), varDouble, "!Could not convert variant of type (String) into type (Double)"},
      {"badBool", Variant("maybe"), varBoolean, "!Could not convert variant of type (String) into type (Boolean)"},
      {"nullToInt", Null, varInteger, "!Could not convert variant of type (Null) into type (Integer)"},
      {"byteOverflow", Variant(256), varByte, "!Overflow while converting variant of type (Integer) into type (Byte)"},
      {"negativeWord", Variant(-1), varWord, "!Overflow while converting variant of type (Integer) into type (Word)"},
      {"doubleOverflow", Variant(1e20), varInteger,
       "!Overflow while converting variant of type (Double) into type (Integer)"},
      {"arrayToInt", VarArrayOf({1}), varInteger,
       "!Could not convert variant of type (Array Variant) into type (Integer)"},
      {"toArray", Variant(1), TVarType(varArray | varInteger),
       "!Could not convert variant of type (Integer) into type (Array Integer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    String got;
    try {
      // Success and failure end up in the same string. A conversion that should have failed gives
      // text without the leading "!", so the row doesn't match.
      Variant r = VarAsType(c.V, c.Target);
      EXPECT_EQ(VarType(r), c.Target);
      got = VarToStr(r);
    } catch (const EVariantError& e) {
      got = "!" + e.Message();
    }
    EXPECT_EQ(got, c.Result);
  }
}

TEST(Variant, ImplicitConversionsToCxxTypes) {
  Variant v = 300;
  // The target's type selects the conversion, so one Integer variant feeds all of these without a
  // cast.
  int i = v;
  double d = v;
  Int64 big = v;
  String s;
  s = v;  // not ambiguous with assigning a character
  WideString w = v;
  Currency c = v;
  EXPECT_EQ(i, 300);
  EXPECT_EQ(d, 300.0);
  EXPECT_EQ(big, 300);
  EXPECT_EQ(s, "300");
  EXPECT_EQ(w, u"300");
  EXPECT_EQ(c, Currency(300));
  // 300 is above the Byte maximum of 255, so the conversion throws instead of keeping the low
  // byte, 44.
  EXPECT_THROW(Byte b = v; (void)b, EVariantOverflowError);
  Variant t = "yes";
  // A string converts to bool only if it reads as one: "yes" doesn't, while "True" does.
  EXPECT_THROW(if (t) {}, EVariantTypeCastError);
  Variant f = "True";
  EXPECT_TRUE(bool(f));
}

TEST(Variant, Arithmetic) {
  // The operators run while this table is built; the loop only looks at the results. Integers
  // widen when needed: 2147483647 + 1 becomes an Int64. Two strings are joined by +, but a string
  // with a number is added as Double. Integer division cuts toward zero, so -7 by 2 gives -3, and
  // -7 mod 3 gives -1.
  struct {
    const char* Id;
    Variant R;
    TVarType Type;
    String Text;
  } cases[] = {
      {"intPlusInt", Variant(1) + Variant(2), varInteger, "3"},
      {"widenToInt64", Variant(2147483647) + 1, varInt64, "2147483648"},
      {"bytesGiveInteger", Variant(Byte(200)) + Variant(Byte(100)), varInteger, "300"},
      {"stringPlusInt", Variant("1") + 2, varDouble, "3"},
      {"intPlusString", 2 + Variant("1.5"), varDouble, "3.5"},
      {"concat", Variant("ab") + Variant("cd"), varString, "abcd"},
      {"concatWide", Variant("ab") + Variant(WideString(u"cd")), varOleStr, "abcd"},
      {"literalFirst", "<" + Variant("x") + ">", varString, "<x>"},
      {"emptyPlusString", Variant() + Variant("x"), varString, "x"},
      {"emptyPlusInt", Variant() + 5, varInteger, "5"},
      {"nullPropagates", Null + 1, varNull, ""},
      {"divide", Variant(7) / 2, varDouble, "3.5"},
      {"intDiv", VarIntDiv(Variant(7), Variant(2)), varInteger, "3"},
      {"intDivNegative", VarIntDiv(Variant(-7), Variant(2)), varInteger, "-3"},
      {"mod", Variant(7) % Variant(3), varInteger, "1"},
      {"modNegative", Variant(-7) % Variant(3), varInteger, "-1"},
      {"doubleTimesInt", Variant(1.5) * 2, varDouble, "3"},
      {"singleStaysSingle", Variant(1.5f) * Variant(2), varSingle, "3"},
      {"currencyTimesInt", Variant(Currency(1.5)) * 3, varCurrency, "4.5"},
      {"currencyTimesCurrency", Variant(Currency(1.5)) * Variant(Currency(1.5)), varCurrency, "2.25"},
      {"currencyPlusDouble", Variant(Currency(1)) + 0.5, varDouble, "1.5"},
      {"datePlusDays", VarFromDateTime(1) + 1, varDate, "1/1/1900"},
      {"dateMinusDate", VarFromDateTime(3) - VarFromDateTime(1), varDouble, "2"},
      {"boolAnd", Variant(true) & Variant(false), varBoolean, "False"},
      {"boolOr", Variant(true) | Variant("False"), varBoolean, "True"},
      {"boolXor", Variant(true) ^ Variant(true), varBoolean, "False"},
      {"bitAnd", Variant(6) & Variant(3), varInteger, "2"},
      {"bitOrDoubleRounds", Variant(4.4) | Variant(1), varInteger, "5"},
      {"shl", Variant(1) << Variant(4), varInteger, "16"},
      {"shr", Variant(-1) >> Variant(28), varInteger, "15"},
      {"neg", -Variant(5), varInteger, "-5"},
      {"negDouble", -Variant(2.5), varDouble, "-2.5"},
      {"notBool", !Variant(true), varBoolean, "False"},
      {"notInt", !Variant(0), varInteger, "-1"},
      {"trueIsMinusOne", Variant(true) + 0, varInteger, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // The type is checked apart from the text because different types can print alike: "3" is the
    // text of an Integer, a Single and a Double in the rows above.
    EXPECT_EQ(VarType(c.R), c.Type);
    // For shr, -1 is taken as 32 unsigned bits, 0xFFFFFFFF, and 28 places leave 15; a signed shift
    // would leave -1. For the Double in an or, 4.4 is rounded to 4 first, and 4 | 1 is 5.
    EXPECT_EQ(VarToStr(c.R), c.Text);
  }
  Variant acc = 1;
  acc += 2;
  acc *= 4;
  acc -= 2;
  // The steps run 1, 3, 12, 10, 2. The last is a true division and gives a Double, which still
  // prints without a fraction.
  acc /= 5;
  EXPECT_EQ(VarToStr(acc), "2");
}

TEST(Variant, ArithmeticErrors) {
  // Integer division and mod raise EDivByZero, while the / operator works in floating point and
  // raises EZeroDivide, even for integer operands.
  EXPECT_EQ(ErrorOf<EDivByZero>([] { VarIntDiv(Variant(1), Variant(0)); }), "Division by zero");
  EXPECT_EQ(ErrorOf<EDivByZero>([] { Variant(1) % Variant(0); }), "Division by zero");
  EXPECT_EQ(ErrorOf<EZeroDivide>([] { Variant(1) / Variant(0); }), "Floating point division by zero");
  // Zero over zero has no defined value, so it is an invalid operation and not a division by zero.
  EXPECT_EQ(ErrorOf<EInvalidOp>([] { Variant(0.0) / Variant(0); }), "Invalid floating point operation");
  // Integer widens to Int64, but beyond Int64 there is no wider integer, so the sum is refused
  // rather than wrapped.
  EXPECT_EQ(ErrorOf<EIntOverflow>([] { Variant(INT64_MAX) + 1; }), "Integer overflow");
  // Minus has no meaning for text, so the string must convert to Double, which "abc" can't.
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant("abc") - 1; }),
            "Could not convert variant of type (String) into type (Double)");
  // Arrays and error codes can't be operands at all, which is a different error from a failed
  // conversion.
  EXPECT_EQ(ErrorOf<EVariantInvalidOpError>([] { VarArrayOf({1}) + 1; }), "Invalid variant operation");
  EXPECT_EQ(ErrorOf<EVariantInvalidOpError>([] { Variant::FromError(1) + 1; }), "Invalid variant operation");
}

TEST(Variant, Comparisons) {
  // Null equals itself, differs from 0 and sorts below numbers, even -1000, so comparing with it
  // gives an answer and no error.
  EXPECT_TRUE(Null == Null);
  EXPECT_FALSE(Null == Variant(0));
  EXPECT_TRUE(Null < Variant(-1000));
  EXPECT_FALSE(Variant(-1000) < Null);
  EXPECT_TRUE(Unassigned == 0);
  EXPECT_TRUE(Unassigned == String(""));
  // A string against a number is compared as a number, so "10.0" equals 10. Two strings are
  // compared as text, with case.
  EXPECT_TRUE(Variant("10") == 10);
  EXPECT_TRUE(10 == Variant("10.0"));
  EXPECT_TRUE(Variant("abc") < Variant("abd"));
  EXPECT_FALSE(Variant("a") == Variant("A"));
  EXPECT_TRUE(Variant("a") == Variant(WideString(u"a")));
  EXPECT_TRUE(Variant(1) < 1.5);
  // These are 2^53 + 1 and 2^53. As Doubles they would be equal, so Int64 values must be compared
  // as integers.
  EXPECT_TRUE(Variant(Int64(9007199254740993)) > Variant(Int64(9007199254740992)));
  EXPECT_TRUE(Variant(INT64_MAX) > Variant(1e18));
  EXPECT_TRUE(Variant(Currency(1.5)) == 1.5);
  // Booleans are ordered as booleans. By their numeric values True is -1 and would come before
  // False.
  EXPECT_TRUE(Variant(false) < Variant(true));
  EXPECT_TRUE(Variant(2) >= 2);
  EXPECT_TRUE(Variant(2) != 3);
  // Text that is no number makes the comparison throw; it doesn't count as unequal.
  EXPECT_THROW((void)(Variant("abc") == 1), EVariantTypeCastError);
}

TEST(Variant, SameValueAndCompareValue) {
  // These functions are stricter than ==: Unassigned == 0 is true above, yet empty and 0 aren't
  // the same value here. Empty and Null match only their own kind, and a mismatch is reported as
  // vrNotEqual, without an order. Other values follow the usual rules, so 1 equals 1.0 and 1 is
  // less than "2".
  struct {
    const char* Id;
    Variant A, B;
    bool Same;
    TVariantRelationship Rel;
  } cases[] = {
      {"emptyEmpty", Variant(), Variant(), true, vrEqual},
      {"nullNull", Null, Null, true, vrEqual},
      {"emptyNull", Variant(), Null, false, vrNotEqual},
      {"emptyZero", Variant(), Variant(0), false, vrNotEqual},
      {"nullZero", Null, Variant(0), false, vrNotEqual},
      {"equalMixed", Variant(1), Variant(1.0), true, vrEqual},
      {"less", Variant(1), Variant("2"), false, vrLessThan},
      {"greater", Variant("b"), Variant("a"), false, vrGreaterThan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(VarSameValue(c.A, c.B), c.Same);
    EXPECT_EQ(VarCompareValue(c.A, c.B), c.Rel);
  }
}

TEST(Variant, CopiesAreIndependent) {
  Variant a = String("text");
  Variant b = a;
  b = b + "!";
  EXPECT_EQ(VarToStr(a), "text");
  Variant arr = VarArrayOf({1, "two"});
  Variant copy = arr;
  // Assigning an array variant copies its elements, so this write must not reach arr.
  VarArrayPut(copy, 9, {0});
  EXPECT_EQ(VarToStr(arr[0]), "1");
  EXPECT_EQ(VarToStr(copy[0]), "9");
  Variant moved = std::move(copy);
  // A move leaves its source Empty, not merely unspecified, so the elements have one owner.
  EXPECT_TRUE(VarIsEmpty(copy));
  EXPECT_EQ(VarToStr(moved[1]), "two");
  moved = moved;  // self-assignment keeps the value
  EXPECT_EQ(VarToStr(moved[1]), "two");
}

TEST(Variant, HoldsCountedInterfaces) {
  bool alive = false;
  {
    // The constructor sets alive, and from here the variant's reference keeps the object going.
    Variant v = static_cast<IDispatch*>(new TProbe(&alive));
    EXPECT_EQ(VarType(v), varDispatch);
    Variant w = v;
    v.Clear();
    // Clearing v drops one reference; w still has its own, so the object must survive.
    EXPECT_TRUE(alive);
    TInterfacePtr<IDispatch> d = w;
    EXPECT_TRUE(d);
    TInterfacePtr<IUnknown> u = w;
    EXPECT_TRUE(u);
    Variant asUnknown = VarAsType(w, varUnknown);
    EXPECT_EQ(VarType(asUnknown), varUnknown);
    // Going from Dispatch to Unknown and back must arrive at the same pointer.
    TInterfacePtr<IDispatch> back = VarAsType(asUnknown, varDispatch);
    EXPECT_EQ(back.Get(), d.Get());
    EXPECT_TRUE(Variant(d) == w);
    // An interface has no text form, so reading it as a String is a cast error.
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { String s = w; }),
              "Could not convert variant of type (Dispatch) into type (String)");
  }
  // Every variant and interface pointer from the block is gone now. A single reference too many
  // would leave alive true.
  EXPECT_FALSE(alive);
}

TEST(Variant, FormatTakesVariants) {
  // Null prints as nothing between its bars. 2.25 is exact in binary, so the 2.3 shows that
  // formatting rounds a half away from zero, unlike the conversion to Integer.
  EXPECT_EQ(Format("%d|%s|%s|%.1f", {Variant(5), Variant("x"), Null, Variant(2.25)}), "5|x||2.3");
}

TEST(VariantArray, CreateBoundsAndElements) {
  // Bounds come as pairs of low and high, both inclusive: {1, 3} is one dimension with three
  // elements.
  Variant a = VarArrayCreate({1, 3}, varInteger);
  EXPECT_TRUE(VarIsArray(a));
  EXPECT_EQ(VarType(a), varArray | varInteger);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  // New elements start at zero rather than undefined.
  EXPECT_EQ(VarToStr(a[2]), "0");
  // The value is converted to the element type on the way in, so the text "7" is stored as an
  // Integer.
  VarArrayPut(a, "7", {2});
  EXPECT_EQ(VarType(a[2]), varInteger);
  EXPECT_EQ(VarToStr(a[2]), "7");
  // Both ends are checked: 4 lies past the high bound, and 0 is below the low bound of 1.
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)a[4]; }), "Variant or safe array index out of bounds");
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)a[0]; }), "Variant or safe array index out of bounds");
  // Giving two indices to a one-dimensional array is reported as a bad index too.
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { VarArrayGet(a, {1, 1}); }),
            "Variant or safe array index out of bounds");
  EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { VarArrayPut(a, "x", {1}); }),
            "Could not convert variant of type (String) into type (Integer)");
  // Dimensions are numbered from 1, and one the array lacks is a bad argument, not a bad index.
  EXPECT_EQ(ErrorOf<EVariantInvalidArgError>([&] { VarArrayHighBound(a, 2); }), "Invalid argument");
  // Counting dimensions is allowed on a plain value and gives 0, whereas asking it for a bound
  // throws.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  EXPECT_EQ(ErrorOf<EVariantNotAnArrayError>([] { VarArrayLowBound(Variant(1), 1); }), "Variant is not an array");
}

TEST(VariantArray, TwoDimensionsRunFirstIndexFastest) {
  // The first dimension runs over 0..1 and the second over 10..12, so element {i, j} lies at i + 2
  // * (j - 10). That puts {1, 10} at 1 and {0, 11} at 2.
  Variant a = VarArrayCreate({0, 1, 10, 12}, varSmallint);
  EXPECT_EQ(VarArrayDimCount(a), 2);
  EXPECT_EQ(VarArrayLowBound(a, 2), 10);
  EXPECT_EQ(VarArrayHighBound(a, 2), 12);
  VarArrayPut(a, 5, {1, 10});
  VarArrayPut(a, 6, {0, 11});
  // The lock exposes the raw storage, so the pointer type must match the element type,
  // varSmallint. Each lock needs its own unlock.
  auto* data = static_cast<SmallInt*>(VarArrayLock(a));
  EXPECT_EQ(data[1], 5);
  EXPECT_EQ(data[2], 6);
  VarArrayUnlock(a);
}

TEST(VariantArray, ElementTypes) {
  // varString isn't allowed as an element type; text arrays use varOleStr, as below.
  EXPECT_EQ(ErrorOf<EVariantBadVarTypeError>([] { VarArrayCreate({0, 1}, varString); }), "Invalid variant type");
  EXPECT_EQ(ErrorOf<EVariantBadVarTypeError>([] { VarArrayCreate({0, 1}, varNull); }), "Invalid variant type");
  // A single number is no pair of bounds, so the array can't be created.
  EXPECT_EQ(ErrorOf<EVariantArrayCreateError>([] { VarArrayCreate({0}, varInteger); }),
            "Error creating variant or safe array");
  EXPECT_EQ(ErrorOf<EVariantArrayCreateError>([] { VarArrayCreate({5, 3}, varInteger); }),
            "Error creating variant or safe array");
  // A high bound one below the low bound is a valid array without elements, whereas 5 to 3 above
  // is refused.
  Variant empty = VarArrayCreate({0, -1}, varVariant);
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);

  Variant s = VarArrayCreate({0, 1}, varOleStr);
  VarArrayPut(s, "caf\xE9", {0});
  EXPECT_EQ(VarType(s[0]), varOleStr);
  EXPECT_EQ(VarToWideStr(s[0]), u"caf\u00e9");
  VarArrayPut(s, WideString(u"other"), {0});  // the old string is freed
  EXPECT_EQ(VarToStr(s[0]), "other");
  EXPECT_EQ(VarToStr(s[1]), "");

  bool alive = false;
  {
    Variant u = VarArrayCreate({0, 0}, varDispatch);
    VarArrayPut(u, Variant(static_cast<IDispatch*>(new TProbe(&alive))), {0});
    EXPECT_TRUE(alive);
    // Copying the array takes a reference of its own for each interface element, so clearing u
    // leaves the object alive until copy goes.
    Variant copy = u;
    u.Clear();
    EXPECT_TRUE(alive);
  }
  EXPECT_FALSE(alive);
}

TEST(VariantArray, VarArrayOfHoldsAnyValues) {
  // Elements of type Variant keep the type they were given, including Null and another array.
  Variant a = VarArrayOf({1, "two", 3.5, Null, VarArrayOf({4})});
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 4);
  EXPECT_EQ(VarType(a[1]), varString);
  EXPECT_TRUE(VarIsNull(a[3]));
  // The first index yields the inner array, which the second then indexes.
  EXPECT_EQ(VarToStr(a[4][0]), "4");
}

TEST(VariantArray, RedimKeepsElementsAndLockingGuards) {
  Variant a = VarArrayOf({"a", "b", "c"});
  // The second argument is the new high bound, not a count: 4 means five elements, 0 to 4.
  VarArrayRedim(a, 4);
  EXPECT_EQ(VarArrayHighBound(a, 1), 4);
  EXPECT_EQ(VarToStr(a[2]), "c");
  // Slots gained by growing a Variant array are Empty, not Null.
  EXPECT_TRUE(VarIsEmpty(a[4]));
  // Shrinking drops the elements past the new bound, leaving only index 0.
  VarArrayRedim(a, 0);
  EXPECT_EQ(VarToStr(a[0]), "a");
  EXPECT_EQ(ErrorOf<EVariantBadIndexError>([&] { (void)a[1]; }), "Variant or safe array index out of bounds");

  // While locked, the storage may neither move nor go away, so resizing, clearing and assigning
  // all fail.
  VarArrayLock(a);
  EXPECT_EQ(ErrorOf<EVariantArrayLockedError>([&] { VarArrayRedim(a, 3); }), "Variant or safe array is locked");
  EXPECT_EQ(ErrorOf<EVariantArrayLockedError>([&] { a.Clear(); }), "Variant or safe array is locked");
  EXPECT_EQ(ErrorOf<EVariantArrayLockedError>([&] { a = 1; }), "Variant or safe array is locked");
  VarArrayUnlock(a);
  // Unlocking without a matching lock is an error of its own, so the lock count can't drop below
  // zero.
  EXPECT_EQ(ErrorOf<EVariantInvalidArgError>([&] { VarArrayUnlock(a); }), "Invalid argument");
  VarArrayRedim(a, 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 1);
  a = 1;
  EXPECT_EQ(VarType(a), varInteger);

  Variant grid = VarArrayCreate({0, 1, 0, 1}, varInteger);
  VarArrayPut(grid, 3, {1, 1});
  VarArrayRedim(grid, 2);  // the last dimension grows
  // The first index runs fastest, so {1, 1} sits at 1 + 2 * 1 = 3 before and after. Growing the
  // last dimension only appends elements.
  EXPECT_EQ(VarToStr(VarArrayGet(grid, {1, 1})), "3");
  EXPECT_EQ(VarArrayHighBound(grid, 2), 2);
}

TEST(VariantArray, ByReferenceReadsThrough) {
  Integer target = 41;
  TVarData ref{};
  ref.VType = varInteger | varByRef;
  // The variant stores this address and no copy, so target must outlive v.
  ref.VPointer = &target;
  Variant v(ref);
  EXPECT_EQ(VarToStr(v), "41");
  // VarToVar follows the reference and returns a plain Integer without the by-reference flag.
  EXPECT_EQ(VarType(VarToVar(v)), varInteger);
  EXPECT_TRUE(v + 1 == 42);
  target = 7;
  // The value is fetched at each read, so the later change of target to 7 shows through the same
  // variant.
  EXPECT_EQ(int(v), 7);
}
