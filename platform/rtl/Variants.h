// Variants: Variant and OleVariant with Delphi's type codes, conversions, operators and variant arrays.
//
// A Variant holds a TVarData, laid out as an OLE VARIANT (16 bytes: the type word, three reserved
// words, eight bytes of data), so that the COM layer can treat a VARIANT* as an OleVariant*:
// varOleStr holds a BSTR (SysAllocString), varDispatch and varUnknown a counted interface,
// varArray a TVarArray. varString, which OLE does not know, holds a String* of our own.
//
// Conversions follow Delphi: Empty reads as 0, '' or False; Null raises EVariantTypeCastError when
// read as anything but a Variant (VarToStr gives ''); a float read as an integer is rounded, ties
// to even; a string read as a number goes through StrToFloat; True reads as -1.
#pragma once

#include <initializer_list>
#include <limits>
#include <vector>

#include "Interfaces.h"
#include "SysUtils.h"

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varStrArg = 0x0048;
constexpr TVarType varString = 0x0100;
constexpr TVarType varAny = 0x0101;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// ---- OLE strings ----

// A BSTR points at UTF-16 text preceded by its length in bytes (4 bytes) and followed by a #0.
// nullptr is the empty string.
using BSTR = WideChar*;
BSTR SysAllocString(const WideChar* Psz);
BSTR SysAllocStringLen(const WideChar* Str, uint32_t Len);  // Str may be nullptr: Len #0s
BSTR SysAllocString(const WideString& S);
void SysFreeString(BSTR Str);
uint32_t SysStringLen(BSTR Str);  // in characters; 0 for nullptr

// ---- Variant arrays ----

struct TVarArrayBound {
  Integer ElementCount;
  Integer LowBound;
};
// A SAFEARRAY-shaped array. Bounds[0] is the first dimension; elements are stored with the first
// index running fastest. Data is owned by the array; LockCount counts VarArrayLock calls.
struct TVarArray {
  Word DimCount = 0;
  Word Flags = 0;
  Integer ElementSize = 0;
  Integer LockCount = 0;
  void* Data = nullptr;
  TVarType ElementType = varEmpty;  // our addition: what each element is
  std::vector<TVarArrayBound> Bounds;
};

// ---- TVarData ----

struct TVarData {
  TVarType VType;
  Word Reserved1;
  Word Reserved2;
  Word Reserved3;
  union {
    SmallInt VSmallInt;
    Integer VInteger;
    Single VSingle;
    Double VDouble;
    Int64 VCurrency;  // Currency's raw value (scaled by 10 000)
    Double VDate;
    BSTR VOleStr;
    IDispatch* VDispatch;
    HRESULT VError;
    Word VBoolean;  // VARIANT_BOOL: 0xFFFF true, 0 false
    IUnknown* VUnknown;
    ShortInt VShortInt;
    Byte VByte;
    Word VWord;
    LongWord VLongWord;
    Int64 VInt64;
    String* VString;
    TVarArray* VArray;
    void* VPointer;
  };
};
static_assert(sizeof(TVarData) == 16, "TVarData must keep the VARIANT layout");

// ---- Errors ----

VYX_EXCEPTION(EVariantInvalidOpError, EVariantError)     // "Invalid variant operation"
VYX_EXCEPTION(EVariantTypeCastError, EVariantError)      // "Could not convert variant of type (%s) into type (%s)"
VYX_EXCEPTION(EVariantOverflowError, EVariantError)      // "Overflow while converting variant of type (%s) into type (%s)"
VYX_EXCEPTION(EVariantInvalidArgError, EVariantError)    // "Invalid argument"
VYX_EXCEPTION(EVariantBadVarTypeError, EVariantError)    // "Invalid variant type"
VYX_EXCEPTION(EVariantBadIndexError, EVariantError)      // "Variant or safe array index out of bounds"
VYX_EXCEPTION(EVariantArrayLockedError, EVariantError)   // "Variant or safe array is locked"
VYX_EXCEPTION(EVariantNotAnArrayError, EVariantError)    // "Variant is not an array"
VYX_EXCEPTION(EVariantArrayCreateError, EVariantError)   // "Error creating variant or safe array"

// ---- Variant ----

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  constexpr Variant() : FData{.VType = varEmpty, .Reserved1 = 0, .Reserved2 = 0, .Reserved3 = 0, .VInt64 = 0} {}
  Variant(const Variant& V);
  Variant(Variant&& V) noexcept;
  Variant(const TVarData& V);  // copies
  ~Variant();  // a locked array is left alive: someone still holds its data
  Variant& operator=(const Variant& V);
  Variant& operator=(Variant&& V);  // raises EVariantArrayLockedError over a locked array

  Variant(bool V);
  Variant(signed char V);     // varShortInt
  Variant(unsigned char V);   // varByte
  Variant(short V);           // varSmallint
  Variant(unsigned short V);  // varWord
  Variant(int V);             // varInteger
  Variant(unsigned int V);    // varLongWord
  Variant(long V);            // varInt64 (varInteger when it is 32 bits)
  Variant(long long V);       // varInt64
  Variant(unsigned long V);   // varInt64; raises EVariantOverflowError above Int64's range
  Variant(unsigned long long V);
  Variant(float V);           // varSingle
  Variant(double V);          // varDouble
  Variant(long double V);     // varDouble
  Variant(Currency V);        // varCurrency
  Variant(char V);            // varString of one character
  Variant(char16_t V);        // varOleStr of one character
  Variant(const char* V);     // varString
  Variant(const String& V);   // varString
  Variant(const WideString& V);  // varOleStr
  Variant(const WideChar* V);    // varOleStr
  Variant(IDispatch* V);         // varDispatch, counted
  Variant(IUnknown* V);          // varUnknown, counted
  template <class I>  // varDispatch when I derives from IDispatch, else varUnknown
  Variant(const TInterfacePtr<I>& V)
      : Variant(static_cast<std::conditional_t<std::is_base_of_v<IDispatch, I>, IDispatch, IUnknown>*>(V.Get())) {}

  static Variant FromDate(TDateTime D);
  static Variant FromError(HRESULT Code);  // varError
  static Variant FromNull();
  // Null as a constant, so that the global Null is ready before any other unit's start-up runs.
  struct TNullTag {};
  constexpr explicit Variant(TNullTag)
      : FData{.VType = varNull, .Reserved1 = 0, .Reserved2 = 0, .Reserved3 = 0, .VInt64 = 0} {}

  // The raw data (for the COM layer and the stream writer).
  const TVarData& Data() const { return FData; }
  TVarData& Data() { return FData; }
  TVarType VType() const { return FData.VType; }
  void Clear();  // back to Unassigned; raises EVariantArrayLockedError for a locked array

  // Conversions, as Delphi's assignment of a Variant to a typed variable. Numbers come through one
  // template, so that `S = V` for a String is not ambiguous with assigning a character; an integer
  // out of the target's range raises EVariantOverflowError.
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, char16_t> &&
             !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t>)
  operator T() const {
    if constexpr (std::is_same_v<T, bool>) return AsBoolean();
    else if constexpr (std::is_floating_point_v<T>) {
      if constexpr (std::is_same_v<T, float>) return AsSingle();
      else return T(AsDouble());
    } else if constexpr (std::is_signed_v<T>) {
      return T(AsInt64(Int64(std::numeric_limits<T>::min()), Int64(std::numeric_limits<T>::max()), VarTypeOfInt<T>()));
    } else if constexpr (sizeof(T) < 8) {
      return T(AsInt64(0, Int64(std::numeric_limits<T>::max()), VarTypeOfInt<T>()));
    } else {
      return T(AsInt64(0, INT64_MAX, varInt64));
    }
  }
  operator Currency() const { return AsCurrency(); }
  operator String() const { return AsString(); }
  operator WideString() const { return AsWideString(); }
  // Interfaces: a varDispatch or varUnknown (queried for IDispatch where needed); Empty gives nil.
  operator TInterfacePtr<IDispatch>() const;
  operator TInterfacePtr<IUnknown>() const;

  Boolean AsBoolean() const;
  // The value as an integer in Min..Max; EVariantOverflowError names Target when it is outside.
  Int64 AsInt64(Int64 Min, Int64 Max, TVarType Target) const;
  Int64 AsInt64() const { return AsInt64(INT64_MIN, INT64_MAX, varInt64); }
  Integer AsInteger() const { return Integer(AsInt64(INT32_MIN, INT32_MAX, varInteger)); }
  Single AsSingle() const;
  Double AsDouble() const;
  Currency AsCurrency() const;
  String AsString() const;
  WideString AsWideString() const;
  TDateTime AsDate() const;

  // Reading an element of a one-dimensional array (V[i] in Delphi); VarArrayPut writes one. The
  // result is const so that `V[i] = X`, which would change nothing, does not compile.
  const Variant operator[](Integer Index) const;

  // Delphi's operators. Null in arithmetic gives Null; see Variants.cpp for the result types.
  friend Variant operator+(const Variant& A, const Variant& B);
  friend Variant operator-(const Variant& A, const Variant& B);
  friend Variant operator*(const Variant& A, const Variant& B);
  friend Variant operator/(const Variant& A, const Variant& B);  // always a float
  friend Variant operator%(const Variant& A, const Variant& B);  // mod
  friend Variant operator&(const Variant& A, const Variant& B);  // and (logical on Booleans)
  friend Variant operator|(const Variant& A, const Variant& B);  // or
  friend Variant operator^(const Variant& A, const Variant& B);  // xor
  friend Variant operator<<(const Variant& A, const Variant& B);  // shl
  friend Variant operator>>(const Variant& A, const Variant& B);  // shr
  friend Variant operator-(const Variant& A);
  friend Variant operator!(const Variant& A);  // not (bitwise on integers)
  Variant& operator+=(const Variant& B) { return *this = *this + B; }
  Variant& operator-=(const Variant& B) { return *this = *this - B; }
  Variant& operator*=(const Variant& B) { return *this = *this * B; }
  Variant& operator/=(const Variant& B) { return *this = *this / B; }

  // Null equals Null only and orders before everything else; Empty reads as 0 or ''.
  friend bool operator==(const Variant& A, const Variant& B);
  friend bool operator<(const Variant& A, const Variant& B);
  friend bool operator<=(const Variant& A, const Variant& B) { return A < B || A == B; }
  friend bool operator>(const Variant& A, const Variant& B) { return B < A; }
  friend bool operator>=(const Variant& A, const Variant& B) { return B < A || A == B; }
  // Comparisons with plain values, so that `V == 1` does not compete with the conversions.
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, WideString> ||
             std::is_same_v<T, Currency>)
  friend bool operator==(const Variant& A, const T& B) { return A == Variant(B); }
  friend bool operator==(const Variant& A, const char* B) { return A == Variant(B); }
  friend Variant operator+(const Variant& A, const char* B) { return A + Variant(B); }
  friend Variant operator+(const char* A, const Variant& B) { return Variant(A) + B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator<(const Variant& A, const T& B) { return A < Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator>(const Variant& A, const T& B) { return Variant(B) < A; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator<=(const Variant& A, const T& B) { return A <= Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator>=(const Variant& A, const T& B) { return A >= Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend Variant operator+(const Variant& A, const T& B) { return A + Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator-(const Variant& A, const T& B) { return A - Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend Variant operator+(const T& A, const Variant& B) { return Variant(A) + B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator-(const T& A, const Variant& B) { return Variant(A) - B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator*(const T& A, const Variant& B) { return Variant(A) * B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator/(const T& A, const Variant& B) { return Variant(A) / B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, WideString> ||
             std::is_same_v<T, Currency>)
  friend bool operator==(const T& A, const Variant& B) { return Variant(A) == B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator<(const T& A, const Variant& B) { return Variant(A) < B; }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, String> || std::is_same_v<T, Currency>)
  friend bool operator>(const T& A, const Variant& B) { return B < Variant(A); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator*(const Variant& A, const T& B) { return A * Variant(B); }
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_same_v<T, Currency>)
  friend Variant operator/(const Variant& A, const T& B) { return A / Variant(B); }

 protected:
  template <class T>
  static constexpr TVarType VarTypeOfInt() {
    if constexpr (sizeof(T) == 1) return std::is_signed_v<T> ? varShortInt : varByte;
    else if constexpr (sizeof(T) == 2) return std::is_signed_v<T> ? varSmallint : varWord;
    else if constexpr (sizeof(T) == 4) return std::is_signed_v<T> ? varInteger : varLongWord;
    else return varInt64;
  }
  void Init() {
    FData.VType = varEmpty;
    FData.Reserved1 = FData.Reserved2 = FData.Reserved3 = 0;
    FData.VInt64 = 0;
  }
  TVarData FData;
};
static_assert(sizeof(Variant) == sizeof(TVarData), "Variant must keep the VARIANT layout");

// An OleVariant holds OLE types only: text is stored as varOleStr.
class OleVariant : public Variant {
 public:
  using Variant::Variant;
  OleVariant() = default;
  OleVariant(const Variant& V);
  OleVariant(const char* V) : Variant(AnsiToWide(V ? String(V) : String())) {}
  OleVariant(const String& V) : Variant(AnsiToWide(V)) {}
  OleVariant(char V) : Variant(AnsiToWide(String(1, V))) {}
  OleVariant& operator=(const Variant& V);
};
static_assert(sizeof(OleVariant) == sizeof(TVarData), "OleVariant must keep the VARIANT layout");

// Integer division of Variants (Delphi's `div`); raises EDivByZero "Division by zero".
Variant VarIntDiv(const Variant& A, const Variant& B);

// The constants: Unassigned is Empty; Null is Null.
extern const Variant Unassigned;
extern const Variant Null;
inline Variant VarEmpty() { return Variant(); }
inline Variant VarNull() { return Variant::FromNull(); }

// ---- Type queries ----

TVarType VarType(const Variant& V);
Boolean VarIsType(const Variant& V, TVarType AVarType);
Boolean VarIsType(const Variant& V, std::initializer_list<TVarType> AVarTypes);
Boolean VarIsNull(const Variant& V);
Boolean VarIsEmpty(const Variant& V);
Boolean VarIsClear(const Variant& V);  // Empty, or an interface holding nil
Boolean VarIsEmptyParam(const Variant& V);  // varError DISP_E_PARAMNOTFOUND
Boolean VarIsOrdinal(const Variant& V);
Boolean VarIsFloat(const Variant& V);
Boolean VarIsNumeric(const Variant& V);
Boolean VarIsStr(const Variant& V);
Boolean VarIsArray(const Variant& V);
// "Smallint", "Integer", "String", "OleStr", "Array Variant", "ByRef Integer"; unknown codes as "$00FF".
String VarTypeAsText(TVarType AType);

// ---- Conversions ----

Variant VarAsType(const Variant& V, TVarType AVarType);  // raises EVariantTypeCastError
void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType);
String VarToStr(const Variant& V);                            // Null gives ''
String VarToStrDef(const Variant& V, const String& ADefault);  // ADefault when Null
WideString VarToWideStr(const Variant& V);
WideString VarToWideStrDef(const Variant& V, const WideString& ADefault);
TDateTime VarToDateTime(const Variant& V);
Variant VarFromDateTime(TDateTime DateTime);
void VarClear(Variant& V);
void VarCopy(Variant& Dest, const Variant& Source);
Variant VarToVar(const Variant& V);  // a by-reference variant's value; any other variant as it is

// ---- Comparison ----

// True when both are the same kind of nothing (Empty or Null), or both are values that compare equal.
Boolean VarSameValue(const Variant& A, const Variant& B);
// vrNotEqual when one side is Empty or Null and the other is not.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);

// ---- Arrays ----

// Bounds are pairs (low, high) for each dimension: VarArrayCreate({0, 9}, varInteger).
// Element types: the numeric types, varDate, varOleStr, varDispatch, varError, varBoolean,
// varVariant, varUnknown; others raise EVariantBadVarTypeError.
Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType);
Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType);
// A one-dimensional varVariant array [0..n-1] of the values.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
Integer VarArrayDimCount(const Variant& A);  // 0 when A is not an array
Integer VarArrayLowBound(const Variant& A, Integer Dim);   // raises EVariantNotAnArrayError / EVariantInvalidArgError
Integer VarArrayHighBound(const Variant& A, Integer Dim);
void* VarArrayLock(const Variant& A);  // the element block; hold it until VarArrayUnlock
void VarArrayUnlock(const Variant& A);
// Changes the high bound of the last dimension, keeping the elements that remain.
void VarArrayRedim(Variant& A, Integer HighBound);
// Element access by one index for each dimension; raises EVariantBadIndexError out of bounds.
Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices);
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices);
TVarArray* VarArrayAsPSafeArray(const Variant& A);
