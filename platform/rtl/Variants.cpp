/*
 * Implements a tagged value that owns what it holds: strings, arrays and counted interface
 * references are duplicated or counted on copy and released by Clear. Values that refer to another
 * variable are the exception, and VarToVar resolves them to an owned copy before conversions and
 * operators look at the type. The As methods convert one value, VarAsType picks among them by
 * target type, and BinaryOp and Compare build on them for arithmetic and ordering. Arrays keep
 * their elements in one flat block with a lock count that blocks freeing and resizing.
 */
#include "Variants.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

VYX_IMPLEMENT_CLASS(EVariantInvalidOpError)
VYX_IMPLEMENT_CLASS(EVariantTypeCastError)
VYX_IMPLEMENT_CLASS(EVariantOverflowError)
VYX_IMPLEMENT_CLASS(EVariantInvalidArgError)
VYX_IMPLEMENT_CLASS(EVariantBadVarTypeError)
VYX_IMPLEMENT_CLASS(EVariantBadIndexError)
VYX_IMPLEMENT_CLASS(EVariantArrayLockedError)
VYX_IMPLEMENT_CLASS(EVariantNotAnArrayError)
VYX_IMPLEMENT_CLASS(EVariantArrayCreateError)

namespace {

// The COM code for an optional argument that was left out; VarIsEmptyParam looks for it.
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);

// Being noreturn matters here: callers such as AsWideString end on this call with no return value
// after it.
[[noreturn]] void CastError(TVarType From, TVarType To) {
  throw EVariantTypeCastError("Could not convert variant of type (%s) into type (%s)",
                              {VarTypeAsText(From), VarTypeAsText(To)});
}
[[noreturn]] void OverflowError(TVarType From, TVarType To) {
  throw EVariantOverflowError("Overflow while converting variant of type (%s) into type (%s)",
                              {VarTypeAsText(From), VarTypeAsText(To)});
}
[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError("Invalid variant operation"); }
[[noreturn]] void Locked() { throw EVariantArrayLockedError("Variant or safe array is locked"); }
[[noreturn]] void BadIndex() { throw EVariantBadIndexError("Variant or safe array index out of bounds"); }
[[noreturn]] void NotAnArray() { throw EVariantNotAnArrayError("Variant is not an array"); }
[[noreturn]] void BadVarType() { throw EVariantBadVarTypeError("Invalid variant type"); }

// Boolean is left out on purpose: callers that accept it test for varBoolean separately, because
// its numeric value is -1 and not the stored bits.
bool IsIntType(TVarType T) {
  switch (T) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}
bool IsStrType(TVarType T) { return T == varString || T == varOleStr; }

// The integer value of an integer-typed TVarData.
Int64 IntOf(const TVarData& D) {
  // The default branch reads VInt64, so the caller must have checked the type with IsIntType
  // first.
  switch (D.VType) {
    case varSmallint: return D.VSmallInt;
    case varInteger: return D.VInteger;
    case varShortInt: return D.VShortInt;
    case varByte: return D.VByte;
    case varWord: return D.VWord;
    case varLongWord: return D.VLongWord;
    default: return D.VInt64;
  }
}

// Rounds to the nearest integer, ties to even, as Delphi converts a float to an ordinal.
bool RoundToInt64(long double X, Int64& Out) {
  // The upper limit is 2 to the 63rd, the first value too large for Int64, hence >=; the lower
  // limit itself still fits. NaN must be refused here because casting it to an integer is
  // undefined.
  if (std::isnan(X) || X >= 9223372036854775808.0L || X < -9223372036854775808.0L) return false;
  Out = Int64(std::nearbyintl(X));
  return true;
}

// Currency's raw value divided by 10 000, ties to even.
Int64 CurrencyToInt(Int64 Raw) {
  // Division truncates towards zero, so the remainder carries the sign of Raw and both signs need
  // a branch. 25000 (2.5) gives q=2, r=5000 and stays 2 as q is even; 35000 gives 4 and -35000
  // gives -4.
  Int64 q = Raw / 10000, r = Raw % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  else if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

// Bytes one element takes in an array's block. Zero means the type cannot be an array element,
// which callers turn into an error; varString is among those, so text arrays use varOleStr or
// varVariant.
size_t ElementSize(TVarType T) {
  switch (T) {
    case varShortInt: case varByte: return 1;
    case varSmallint: case varWord: case varBoolean: return 2;
    case varInteger: case varLongWord: case varSingle: case varError: return 4;
    case varDouble: case varCurrency: case varDate: case varInt64: return 8;
    case varOleStr: case varDispatch: case varUnknown: return sizeof(void*);
    case varVariant: return sizeof(TVarData);
    default: return 0;
  }
}

// Product of the dimension sizes. One dimension of size 0 makes the whole array empty.
size_t ElementCount(const TVarArray& A) {
  size_t n = 1;
  for (const auto& b : A.Bounds) n *= size_t(b.ElementCount);
  return n;
}

// Releases what the elements in the half-open range From..To own, without touching the memory
// block. The slots hold stale pointers afterwards, so the caller must overwrite them, cut them off
// or free the block.
void DestroyElements(TVarArray& A, size_t From, size_t To) {
  char* p = static_cast<char*>(A.Data);
  for (size_t i = From; i < To; ++i) {
    void* e = p + i * size_t(A.ElementSize);
    switch (A.ElementType) {
      case varOleStr: SysFreeString(*static_cast<BSTR*>(e)); break;
      case varDispatch:
      case varUnknown:
        if (auto* u = *static_cast<IUnknown**>(e)) u->_Release();
        break;
      case varVariant: static_cast<Variant*>(e)->~Variant(); break;
      default: break;
    }
  }
}

void InitElements(TVarArray& A, size_t From, size_t To) {
  char* p = static_cast<char*>(A.Data);
  // Zeroed slots are valid empty values: a null string or interface pointer is skipped by
  // DestroyElements. Variant elements are then constructed properly on top.
  std::memset(p + From * size_t(A.ElementSize), 0, (To - From) * size_t(A.ElementSize));
  if (A.ElementType == varVariant)
    for (size_t i = From; i < To; ++i) new (p + i * size_t(A.ElementSize)) Variant();
}

// Elements go first, because the block holds the only pointers to their strings and interfaces.
// Lock counts are not looked at here; Clear checks them beforehand.
void FreeArray(TVarArray* A) {
  if (!A) return;
  DestroyElements(*A, 0, ElementCount(*A));
  std::free(A->Data);
  delete A;
}

TVarArray* NewArray(const std::vector<TVarArrayBound>& Bounds, TVarType ElementType) {
  size_t es = ElementSize(ElementType);
  // Checked before anything is allocated, so an unsuitable element type leaves nothing to free.
  if (es == 0) BadVarType();
  auto* a = new TVarArray;
  a->DimCount = Word(Bounds.size());
  a->ElementSize = Integer(es);
  a->ElementType = ElementType;
  a->Bounds = Bounds;
  size_t n = ElementCount(*a);
  // An empty array still asks for one byte, since malloc(0) may return null and that would look
  // like a failed allocation.
  a->Data = std::malloc(n ? n * es : 1);
  if (!a->Data) {
    delete a;
    throw EVariantArrayCreateError("Error creating variant or safe array");
  }
  InitElements(*a, 0, n);
  return a;
}

void CopyElement(const TVarArray& From, size_t I, TVarArray& To, size_t J);

// Deep copy. NewArray has already made valid empty elements, which WriteElement needs because it
// releases the old element before storing. Flags are carried over but LockCount is not, so a lock
// on the source is not passed on.
TVarArray* CopyArray(const TVarArray& A) {
  TVarArray* c = NewArray(A.Bounds, A.ElementType);
  c->Flags = A.Flags;
  size_t n = ElementCount(A);
  for (size_t i = 0; i < n; ++i) CopyElement(A, i, *c, i);
  return c;
}

void* ElementAt(const TVarArray& A, size_t I) { return static_cast<char*>(A.Data) + I * size_t(A.ElementSize); }

// Reads the element as a Variant of the array's element type.
Variant ReadElement(const TVarArray& A, size_t I) {
  void* e = ElementAt(A, I);
  if (A.ElementType == varVariant) return *static_cast<Variant*>(e);
  // Builds a temporary record that merely borrows the element's bits; it has no ownership, and the
  // Variant made from it takes its own copy.
  TVarData d{};
  d.VType = A.ElementType;
  std::memcpy(&d.VInt64, e, size_t(A.ElementSize));
  return Variant(d);  // copies: counts the interface, duplicates the string
}

// Converts Value to the element type and replaces the old element. Variant elements receive the
// value behind a reference, so the array does not keep pointing at someone else's variable.
void WriteElement(TVarArray& A, size_t I, const Variant& Value) {
  void* e = ElementAt(A, I);
  if (A.ElementType == varVariant) {
    *static_cast<Variant*>(e) = VarToVar(Value);
    return;
  }
  // The conversion can throw, so it runs before the old element is released; on failure the array
  // is unchanged.
  Variant v = VarAsType(Value, A.ElementType);
  DestroyElements(A, I, I + 1);
  // Take over v's payload: clear v's type so that its destructor leaves the payload alone.
  std::memcpy(e, &v.Data().VInt64, size_t(A.ElementSize));
  v.Data().VType = varEmpty;
}

void CopyElement(const TVarArray& From, size_t I, TVarArray& To, size_t J) { WriteElement(To, J, ReadElement(From, I)); }

// Turns one index per dimension into a position in the flat block, with the first dimension
// varying fastest. For sizes 3 and 2 with low bounds 0, indices 1,1 give 1 + 1*3 = 4. A wrong
// number of indices is an index error too.
size_t FlatIndex(const TVarArray& A, std::initializer_list<Integer> Indices) {
  if (Indices.size() != A.Bounds.size()) BadIndex();
  size_t flat = 0, stride = 1;
  size_t d = 0;
  for (Integer ix : Indices) {
    const auto& b = A.Bounds[d++];
    // Widened to Int64 because an index minus a negative low bound may not fit an Integer.
    Int64 off = Int64(ix) - b.LowBound;
    if (off < 0 || off >= b.ElementCount) BadIndex();
    flat += size_t(off) * stride;
    stride *= size_t(b.ElementCount);
  }
  return flat;
}

// Returns the array itself and not a copy, following one level of reference when varByRef is set.
// Writers cast the const away and so change the caller's array in place; the result is valid only
// while that array lives.
const TVarArray& ArrayOf(const Variant& V) {
  const TVarData& d = V.Data();
  if (!(d.VType & varArray)) NotAnArray();
  const TVarArray* a = (d.VType & varByRef) ? *static_cast<TVarArray* const*>(d.VPointer) : d.VArray;
  if (!a) NotAnArray();
  return *a;
}

String FloatText(long double X) { return FloatToStr(Extended(X)); }

}  // namespace

// ---- BSTR ----

BSTR SysAllocStringLen(const WideChar* Str, uint32_t Len) {
  // The layout is a 4-byte length in bytes, the text, then a 2-byte terminator. A length of 3
  // takes 12 bytes and stores 6 in the prefix. The returned pointer is past the prefix, so it must
  // be freed with SysFreeString and not with free.
  auto* block = static_cast<char*>(std::malloc(4 + size_t(Len) * 2 + 2));
  if (!block) throw EOutOfMemory("Out of memory");
  uint32_t bytes = Len * 2;
  std::memcpy(block, &bytes, 4);
  auto* text = reinterpret_cast<WideChar*>(block + 4);
  if (Str) std::memcpy(text, Str, size_t(Len) * 2);
  else std::memset(text, 0, size_t(Len) * 2);
  text[Len] = 0;
  return text;
}

// Measures up to the first zero character, so embedded zeros end the text here; the WideString
// overload passes the size and keeps them.
BSTR SysAllocString(const WideChar* Psz) {
  if (!Psz) return nullptr;
  uint32_t n = 0;
  while (Psz[n]) ++n;
  return SysAllocStringLen(Psz, n);
}

BSTR SysAllocString(const WideString& S) { return SysAllocStringLen(S.data(), uint32_t(S.size())); }

void SysFreeString(BSTR Str) {
  // Steps back over the length prefix to the address malloc returned.
  if (Str) std::free(reinterpret_cast<char*>(Str) - 4);
}

uint32_t SysStringLen(BSTR Str) {
  if (!Str) return 0;
  uint32_t bytes;
  // Read from the prefix and not by scanning, so embedded zero characters count. A null string has
  // length 0.
  std::memcpy(&bytes, reinterpret_cast<char*>(Str) - 4, 4);
  return bytes / 2;
}

// ---- Construction, copy, clear ----

Variant::Variant(const Variant& V) : Variant(V.FData) {}

// The one place where a payload is duplicated; the copy constructor comes here as well. The source
// record keeps its ownership, so passing a temporary record with borrowed bits is fine.
Variant::Variant(const TVarData& V) {
  Init();
  TVarType t = V.VType;
  if (t & varByRef) {
    // Only the address is copied and nothing is owned, so the variable it refers to must outlive
    // this Variant.
    FData = V;  // a reference copies as a reference
    return;
  }
  if (t & varArray) {
    FData.VArray = V.VArray ? CopyArray(*V.VArray) : nullptr;
    FData.VType = t;
    return;
  }
  switch (t) {
    case varOleStr:
      FData.VOleStr = V.VOleStr ? SysAllocStringLen(V.VOleStr, SysStringLen(V.VOleStr)) : nullptr;
      break;
    // A null String pointer becomes a real empty String, so the copy always has an object of its
    // own to delete.
    case varString: FData.VString = new String(V.VString ? *V.VString : String()); break;
    case varDispatch:
    case varUnknown:
      FData.VUnknown = V.VUnknown;
      if (FData.VUnknown) FData.VUnknown->_AddRef();
      break;
    default:
      // Types beyond varInt64 are refused unless listed, since it would be unknown how to copy
      // what they own. The remaining simple types fit in the eight bytes of VInt64, so one
      // assignment copies whichever member is in use.
      if ((t & varTypeMask) > varInt64 && t != varString && t != varAny && t != varStrArg) BadVarType();
      FData.VInt64 = V.VInt64;
      break;
  }
  FData.VType = t;
}

// Takes over the payload bits and resets the source, so that the two destructors do not release
// the same string, array or interface.
Variant::Variant(Variant&& V) noexcept : FData(V.FData) { V.Init(); }

Variant& Variant::operator=(const Variant& V) {
  if (this != &V) {
    // The copy is made before Clear, because V may be an element inside the array this Variant
    // owns. It also means a failed copy leaves the old value in place. Resetting the copy
    // afterwards hands its payload over without a second release.
    Variant copy(V);
    Clear();
    FData = copy.FData;
    copy.Init();
  }
  return *this;
}

Variant& Variant::operator=(Variant&& V) {
  if (this != &V) {
    // Clear throws for a locked array before anything is changed, so both Variants then keep their
    // values.
    Clear();
    FData = V.FData;
    V.Init();
  }
  return *this;
}

Variant::~Variant() {
  // Clear throws on a locked array, and an exception leaving a destructor ends the program. The
  // array is therefore left as it is, which also keeps the pointer given out by VarArrayLock
  // valid.
  if ((FData.VType & varArray) && !(FData.VType & varByRef) && FData.VArray && FData.VArray->LockCount > 0) return;
  Clear();
}

// Releases the owned payload and returns to Empty. A reference releases nothing, as its target
// belongs to someone else.
void Variant::Clear() {
  TVarType t = FData.VType;
  if (!(t & varByRef)) {
    if (t & varArray) {
      // Checked before freeing, so a locked array survives the exception intact.
      if (FData.VArray && FData.VArray->LockCount > 0) Locked();
      FreeArray(FData.VArray);
    } else {
      switch (t) {
        case varOleStr: SysFreeString(FData.VOleStr); break;
        case varString: delete FData.VString; break;
        case varDispatch:
        case varUnknown:
          if (FData.VUnknown) FData.VUnknown->_Release();
          break;
        default: break;
      }
    }
  }
  Init();
}

// True is stored with all 16 bits set, the COM form, which reads as -1 when signed.
Variant::Variant(bool V) { Init(); FData.VType = varBoolean; FData.VBoolean = V ? 0xFFFF : 0; }
Variant::Variant(signed char V) { Init(); FData.VType = varShortInt; FData.VShortInt = V; }
Variant::Variant(unsigned char V) { Init(); FData.VType = varByte; FData.VByte = V; }
Variant::Variant(short V) { Init(); FData.VType = varSmallint; FData.VSmallInt = V; }
Variant::Variant(unsigned short V) { Init(); FData.VType = varWord; FData.VWord = V; }
Variant::Variant(int V) { Init(); FData.VType = varInteger; FData.VInteger = V; }
Variant::Variant(unsigned int V) { Init(); FData.VType = varLongWord; FData.VLongWord = V; }
Variant::Variant(long V) {
  Init();
  // The size of long differs between platforms, so the Variant type follows it: varInteger at 4
  // bytes, varInt64 otherwise.
  if constexpr (sizeof(long) == 4) { FData.VType = varInteger; FData.VInteger = Integer(V); }
  else { FData.VType = varInt64; FData.VInt64 = V; }
}
Variant::Variant(long long V) { Init(); FData.VType = varInt64; FData.VInt64 = V; }
Variant::Variant(unsigned long V) : Variant((unsigned long long)V) {}
Variant::Variant(unsigned long long V) {
  Init();
  // There is no unsigned 64-bit type here, so values above INT64_MAX are refused instead of
  // turning negative.
  if (V > (unsigned long long)INT64_MAX) throw EVariantOverflowError("Variant overflow");
  FData.VType = varInt64;
  FData.VInt64 = Int64(V);
}
Variant::Variant(float V) { Init(); FData.VType = varSingle; FData.VSingle = V; }
Variant::Variant(double V) { Init(); FData.VType = varDouble; FData.VDouble = V; }
// Stored as a Double, so extra long double precision is lost.
Variant::Variant(long double V) { Init(); FData.VType = varDouble; FData.VDouble = double(V); }
Variant::Variant(Currency V) { Init(); FData.VType = varCurrency; FData.VCurrency = V.Raw; }
Variant::Variant(char V) : Variant(String(1, V)) {}
Variant::Variant(char16_t V) : Variant(WideString(1, V)) {}
Variant::Variant(const char* V) : Variant(V ? String(V) : String()) {}
Variant::Variant(const String& V) { Init(); FData.VString = new String(V); FData.VType = varString; }
Variant::Variant(const WideString& V) { Init(); FData.VOleStr = SysAllocString(V); FData.VType = varOleStr; }
Variant::Variant(const WideChar* V) { Init(); FData.VOleStr = SysAllocString(V ? V : u""); FData.VType = varOleStr; }
// Adds a reference of its own, which Clear gives back; the caller still has to release the one it
// holds. A null pointer is kept as a varDispatch with nothing in it, which VarIsClear reports as
// clear.
Variant::Variant(IDispatch* V) {
  Init();
  FData.VType = varDispatch;
  FData.VDispatch = V;
  if (V) V->_AddRef();
}
Variant::Variant(IUnknown* V) {
  Init();
  FData.VType = varUnknown;
  FData.VUnknown = V;
  if (V) V->_AddRef();
}

// A factory is used because a date cannot be told from a plain floating-point number by its
// constructor argument.
Variant Variant::FromDate(TDateTime D) {
  Variant v;
  v.FData.VType = varDate;
  v.FData.VDate = D;
  return v;
}
Variant Variant::FromError(HRESULT Code) {
  Variant v;
  v.FData.VType = varError;
  v.FData.VError = Code;
  return v;
}
Variant Variant::FromNull() {
  Variant v;
  v.FData.VType = varNull;
  return v;
}

// A String is stored as varOleStr instead, the text type COM knows; other types are copied as they
// are. Assignment goes through this constructor so that the same rule holds there.
OleVariant::OleVariant(const Variant& V) : Variant(V.VType() == varString ? Variant(V.AsWideString()) : V) {}
OleVariant& OleVariant::operator=(const Variant& V) {
  Variant::operator=(OleVariant(V));
  return *this;
}

// constinit guarantees that both constants are set at compile time, so start-up code in other
// units can use them whatever the initialisation order.
constinit const Variant Unassigned;
constinit const Variant Null{Variant::TNullTag{}};

// ---- By reference ----

Variant VarToVar(const Variant& V) {
  const TVarData& d = V.Data();
  if (!(d.VType & varByRef)) return V;
  TVarData v{};
  // Builds a borrowed record of what VPointer refers to, with the reference flag removed. The
  // Variant constructed from it at the end makes an independent copy, so later changes to the
  // target do not show.
  v.VType = TVarType(d.VType & ~varByRef);
  // A reference to nowhere reads as Empty.
  if (!d.VPointer) return Variant();
  if (v.VType & varArray) v.VArray = *static_cast<TVarArray* const*>(d.VPointer);
  else if (v.VType == varVariant) return VarToVar(*static_cast<const Variant*>(d.VPointer));
  else {
    // VPointer addresses the variable, so for text it points to a pointer. ElementSize has no
    // entry for varString, hence the separate size.
    size_t n = v.VType == varString ? sizeof(String*) : ElementSize(v.VType);
    if (n == 0) BadVarType();
    std::memcpy(&v.VInt64, d.VPointer, n);
  }
  return Variant(v);
}

// ---- Conversions ----

Int64 Variant::AsInt64(Int64 Min, Int64 Max, TVarType Target) const {
  if (FData.VType & varByRef) return VarToVar(*this).AsInt64(Min, Max, Target);
  Int64 r = 0;
  TVarType t = FData.VType;
  switch (t) {
    case varEmpty: return 0;
    // True is -1 as a number, so converting it to an unsigned type such as varByte overflows.
    case varBoolean: r = FData.VBoolean ? -1 : 0; break;
    case varSingle:
      if (!RoundToInt64(FData.VSingle, r)) OverflowError(t, Target);
      break;
    case varDouble:
    case varDate:
      if (!RoundToInt64(FData.VDouble, r)) OverflowError(t, Target);
      break;
    case varCurrency: r = CurrencyToInt(FData.VCurrency); break;
    case varString:
    case varOleStr: {
      String s = AsString();
      // Integer parsing goes first to keep large values exact. Text that fails it is tried as a
      // real number and rounded, so "2.5" gives 2 and "3.5" gives 4.
      if (!TryStrToInt64(s, r)) {
        Extended x = 0;
        if (!TryStrToFloat(s, x)) CastError(t, Target);
        if (!RoundToInt64(x, r)) OverflowError(t, Target);
      }
      break;
    }
    default:
      if (!IsIntType(t)) CastError(t, Target);
      r = IntOf(FData);
      break;
  }
  if (r < Min || r > Max) OverflowError(t, Target);
  return r;
}

Double Variant::AsDouble() const {
  if (FData.VType & varByRef) return VarToVar(*this).AsDouble();
  TVarType t = FData.VType;
  switch (t) {
    case varEmpty: return 0;
    case varBoolean: return FData.VBoolean ? -1 : 0;
    case varSingle: return FData.VSingle;
    case varDouble:
    case varDate: return FData.VDouble;
    case varCurrency: return double(FData.VCurrency) / 10000.0;
    case varString:
    case varOleStr: {
      Extended x = 0;
      if (!TryStrToFloat(AsString(), x)) CastError(t, varDouble);
      // Extended can hold finite values that a Double cannot. Infinity is let through, because it
      // exists in both types.
      if (std::isfinite(x) && std::fabs(x) > DBL_MAX) OverflowError(t, varDouble);
      return double(x);
    }
    default:
      if (!IsIntType(t)) CastError(t, varDouble);
      return double(IntOf(FData));
  }
}

Single Variant::AsSingle() const {
  if (FData.VType == varSingle) return FData.VSingle;
  double d = AsDouble();
  // The same rule as in AsDouble: 1e39 is finite but too large for a Single and throws, while
  // infinity and NaN pass.
  if (std::isfinite(d) && std::fabs(d) > FLT_MAX) OverflowError(FData.VType, varSingle);
  return float(d);
}

// Avoids floating point wherever the source is exact: Currency is taken raw, integers are scaled
// by 10 000, and text has its own parser.
Currency Variant::AsCurrency() const {
  if (FData.VType & varByRef) return VarToVar(*this).AsCurrency();
  TVarType t = FData.VType;
  switch (t) {
    case varEmpty: return Currency();
    case varCurrency: return Currency::FromRaw(FData.VCurrency);
    case varBoolean: return Currency(FData.VBoolean ? -1 : 0);
    case varString:
    case varOleStr: {
      Currency c;
      if (!TryStrToCurr(AsString(), c)) CastError(t, varCurrency);
      return c;
    }
    case varSingle:
    case varDouble:
    case varDate: {
      double d = t == varSingle ? double(FData.VSingle) : FData.VDouble;
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused as well. The limit is the largest Currency value.
      if (!(std::fabs(d) < 922337203685477.5807)) OverflowError(t, varCurrency);
      return Currency(d);
    }
    default: {
      if (!IsIntType(t)) CastError(t, varCurrency);
      Int64 v = IntOf(FData);
      // Tested before multiplying, because signed overflow is undefined. The largest whole number
      // accepted is 922337203685477.
      if (v > INT64_MAX / 10000 || v < INT64_MIN / 10000) OverflowError(t, varCurrency);
      return Currency::FromRaw(v * 10000);
    }
  }
}

Boolean Variant::AsBoolean() const {
  if (FData.VType & varByRef) return VarToVar(*this).AsBoolean();
  TVarType t = FData.VType;
  switch (t) {
    case varEmpty: return false;
    case varBoolean: return FData.VBoolean != 0;
    case varSingle: return FData.VSingle != 0;
    case varDouble:
    case varDate: return FData.VDouble != 0;
    case varCurrency: return FData.VCurrency != 0;
    case varString:
    case varOleStr: {
      Boolean b = false;
      // Text is read by the Boolean parser; what it does not accept is a cast error and not False.
      if (!TryStrToBool(AsString(), b)) CastError(t, varBoolean);
      return b;
    }
    default:
      if (!IsIntType(t)) CastError(t, varBoolean);
      return IntOf(FData) != 0;
  }
}

String Variant::AsString() const {
  if (FData.VType & varByRef) return VarToVar(*this).AsString();
  TVarType t = FData.VType;
  switch (t) {
    case varEmpty: return String();
    case varString: return FData.VString ? *FData.VString : String();
    case varOleStr: return WideToAnsi(WideString(FData.VOleStr ? FData.VOleStr : u"", SysStringLen(FData.VOleStr)));
    case varBoolean: return FData.VBoolean ? "True" : "False";
    // A Single carries about seven significant digits. Formatting it like a Double would show its
    // rounding noise, for example 0.100000001490116 for 0.1.
    case varSingle: return FloatToStrF(FData.VSingle, ffGeneral, 7, 0);
    case varDouble: return FloatText(FData.VDouble);
    case varDate: return DateTimeToStr(FData.VDate);
    case varCurrency: return CurrToStr(Currency::FromRaw(FData.VCurrency));
    default:
      if (!IsIntType(t)) CastError(t, varString);
      if (t == varLongWord) return IntToStr(Cardinal(FData.VLongWord));
      return IntToStr(IntOf(FData));
  }
}

WideString Variant::AsWideString() const {
  // Wide text is returned directly, because the way through AsString would lose characters the
  // Ansi code page lacks.
  if (FData.VType == varOleStr) return WideString(FData.VOleStr ? FData.VOleStr : u"", SysStringLen(FData.VOleStr));
  if (FData.VType == (varOleStr | varByRef)) return VarToVar(*this).AsWideString();
  try {
    return AnsiToWide(AsString());
  } catch (const EVariantTypeCastError&) {
    // AsString names String as the target in its error; it is raised again here so that the
    // message names OleStr, the type asked for.
    CastError(FData.VType, varOleStr);
  }
}

TDateTime Variant::AsDate() const {
  if (FData.VType & varByRef) return VarToVar(*this).AsDate();
  TVarType t = FData.VType;
  // Text is parsed as a date. Other types count as a day number through AsDouble, so the integer 2
  // becomes day 2, and a refusal is raised again with Date as the target.
  if (t == varDate) return FData.VDate;
  if (IsStrType(t)) {
    TDateTime d = 0;
    if (!TryStrToDateTime(AsString(), d)) CastError(t, varDate);
    return d;
  }
  try {
    return AsDouble();
  } catch (const EVariantTypeCastError&) {
    CastError(t, varDate);
  }
}

// Empty converts to a null interface, whereas Null and ordinary values are cast errors.
Variant::operator TInterfacePtr<IUnknown>() const {
  Variant v = VarToVar(*this);
  TVarType t = v.VType();
  if (t == varEmpty) return nullptr;
  if (t != varUnknown && t != varDispatch) CastError(t, varUnknown);
  return TInterfacePtr<IUnknown>(v.FData.VUnknown);
}

Variant::operator TInterfacePtr<IDispatch>() const {
  Variant v = VarToVar(*this);
  TVarType t = v.VType();
  if (t == varEmpty) return nullptr;
  if (t == varDispatch) return TInterfacePtr<IDispatch>(v.FData.VDispatch);
  if (t != varUnknown) CastError(t, varDispatch);
  TInterfacePtr<IDispatch> d;
  // An IUnknown is asked whether it offers IDispatch. A null one needs no question and gives a
  // null result.
  if (v.FData.VUnknown && !Supports(v.FData.VUnknown, IDispatch::IID, d.Out())) CastError(t, varDispatch);
  return d;
}

// Handles one-dimensional arrays only, since FlatIndex requires as many indices as dimensions. The
// result is a copy, so an element is changed through VarArrayPut.
const Variant Variant::operator[](Integer Index) const {
  const TVarArray& a = ArrayOf(*this);
  return ReadElement(a, FlatIndex(a, {Index}));
}

// ---- Type queries ----

TVarType VarType(const Variant& V) { return V.VType(); }
// Compares the full type including the array and reference flags, so an array of integers is not
// varInteger.
Boolean VarIsType(const Variant& V, TVarType AVarType) { return V.VType() == AVarType; }
Boolean VarIsType(const Variant& V, std::initializer_list<TVarType> AVarTypes) {
  for (TVarType t : AVarTypes)
    if (V.VType() == t) return true;
  return false;
}
Boolean VarIsNull(const Variant& V) { return V.VType() == varNull; }
Boolean VarIsEmpty(const Variant& V) { return V.VType() == varEmpty; }
// Besides Empty, an interface Variant whose pointer is null counts as clear. Null does not.
Boolean VarIsClear(const Variant& V) {
  TVarType t = V.VType();
  return t == varEmpty || ((t == varDispatch || t == varUnknown) && !V.Data().VUnknown);
}
Boolean VarIsEmptyParam(const Variant& V) { return V.VType() == varError && V.Data().VError == DISP_E_PARAMNOTFOUND; }
// The reference flag is masked off, so a reference to an integer counts as ordinal too; the array
// flag stays and makes the test fail.
Boolean VarIsOrdinal(const Variant& V) {
  TVarType t = TVarType(V.VType() & ~varByRef);
  return IsIntType(t) || t == varBoolean;
}
Boolean VarIsFloat(const Variant& V) {
  TVarType t = TVarType(V.VType() & ~varByRef);
  return t == varSingle || t == varDouble || t == varCurrency;
}
Boolean VarIsNumeric(const Variant& V) { return VarIsOrdinal(V) || VarIsFloat(V); }
Boolean VarIsStr(const Variant& V) { return IsStrType(TVarType(V.VType() & ~varByRef)); }
Boolean VarIsArray(const Variant& V) { return (V.VType() & varArray) != 0; }

String VarTypeAsText(TVarType AType) {
  // Indexed by the base type code, so the order is fixed and the unused code 15 needs its filler
  // entry.
  static const char* const Names[] = {"Empty",   "Null",    "Smallint", "Integer", "Single",   "Double",
                                      "Currency", "Date",   "OleStr",   "Dispatch", "Error",   "Boolean",
                                      "Variant", "Unknown", "Decimal",  "$000F",    "ShortInt", "Byte",
                                      "Word",    "LongWord", "Int64"};
  TVarType base = AType & varTypeMask;
  String s;
  if (base < sizeof(Names) / sizeof(Names[0])) s = Names[base];
  else if (base == varString) s = "String";
  else if (base == varAny) s = "Any";
  else s = "$" + IntToHex(Integer(base), 4);
  // Array is put in front before ByRef, so a reference to an integer array reads "ByRef Array
  // Integer".
  if (AType & varArray) s = "Array " + s;
  if (AType & varByRef) s = "ByRef " + s;
  return s;
}

// ---- VarAsType and friends ----

Variant VarAsType(const Variant& Source, TVarType AVarType) {
  Variant v = VarToVar(Source);
  TVarType t = v.VType();
  if (t == AVarType) return v;
  if (AVarType & (varArray | varByRef)) CastError(t, AVarType);
  // Null is refused before the switch, apart from the target varEmpty, so it does not silently
  // become 0 or ''.
  if (t == varNull) {
    if (AVarType == varEmpty) return Variant();
    CastError(t, AVarType);
  }
  if (t & varArray) CastError(t, AVarType);
  switch (AVarType) {
    case varEmpty: return Variant();
    case varNull: return Null;
    // The limits of the target type go into AsInt64, which makes the narrowing cast lossless.
    case varSmallint: return Variant(SmallInt(v.AsInt64(INT16_MIN, INT16_MAX, AVarType)));
    case varInteger: return Variant(Integer(v.AsInt64(INT32_MIN, INT32_MAX, AVarType)));
    case varShortInt: return Variant((signed char)v.AsInt64(INT8_MIN, INT8_MAX, AVarType));
    case varByte: return Variant((unsigned char)v.AsInt64(0, UINT8_MAX, AVarType));
    case varWord: return Variant((unsigned short)v.AsInt64(0, UINT16_MAX, AVarType));
    case varLongWord: return Variant((unsigned int)v.AsInt64(0, UINT32_MAX, AVarType));
    case varInt64: return Variant((long long)v.AsInt64());
    case varSingle: return Variant(v.AsSingle());
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDate(v.AsDate());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: return Variant(v.AsString());
    case varOleStr: return Variant(v.AsWideString());
    case varVariant: return v;
    case varUnknown: {
      TInterfacePtr<IUnknown> u = v;
      // The Variant adds its own reference before u goes out of scope and drops its one.
      return Variant(u.Get());
    }
    case varDispatch: {
      TInterfacePtr<IDispatch> d = v;
      return Variant(d.Get());
    }
    case varError:
      if (t == varEmpty) return Variant::FromError(0);
      CastError(t, AVarType);
    default: BadVarType();
  }
}

// The conversion is finished before Dest is assigned, so Dest and Source may be the same object,
// and a failed conversion leaves Dest unchanged.
void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType) { Dest = VarAsType(Source, AVarType); }

// Null becomes an empty string here, whereas AsString alone would throw a cast error for it.
String VarToStr(const Variant& V) { return VarIsNull(V) ? String() : VarToVar(V).AsString(); }
String VarToStrDef(const Variant& V, const String& ADefault) { return VarIsNull(V) ? ADefault : VarToVar(V).AsString(); }
WideString VarToWideStr(const Variant& V) { return VarIsNull(V) ? WideString() : V.AsWideString(); }
WideString VarToWideStrDef(const Variant& V, const WideString& ADefault) {
  return VarIsNull(V) ? ADefault : V.AsWideString();
}
TDateTime VarToDateTime(const Variant& V) { return VarAsType(V, varDate).AsDate(); }
Variant VarFromDateTime(TDateTime DateTime) { return Variant::FromDate(DateTime); }
void VarClear(Variant& V) { V.Clear(); }
void VarCopy(Variant& Dest, const Variant& Source) { Dest = Source; }

// ---- Operators ----

namespace {

enum class TOp { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr };

// The kind of arithmetic an operand takes part in.
enum TNum { nInt, nInt64, nSingle, nDouble, nCurrency, nDate, nBool, nStr };

// Groups types by how they calculate. LongWord counts as nInt64 because its upper half does not
// fit a 32-bit integer. Types without a numeric meaning throw.
TNum NumKind(const Variant& V) {
  TVarType t = V.VType();
  switch (t) {
    case varEmpty: return nInt;
    case varBoolean: return nBool;
    case varSingle: return nSingle;
    case varDouble: return nDouble;
    case varCurrency: return nCurrency;
    case varDate: return nDate;
    case varString:
    case varOleStr: return nStr;
    case varInt64:
    case varLongWord: return nInt64;
    default:
      if (IsIntType(t)) return nInt;
      InvalidOp();
  }
}

Variant IntResult(Int64 R, bool Wide) {
  // Narrow operands give an Integer while the result fits and an Int64 otherwise: 2147483647 + 1
  // gives the Int64 2147483648. Wide operands stay Int64 even for small results.
  if (!Wide && R >= INT32_MIN && R <= INT32_MAX) return Variant(Integer(R));
  return Variant((long long)R);
}

// Calculates in 64 bits whatever the operand types. The checked builtins report overflow, where
// plain signed arithmetic would be undefined.
Variant IntegerOp(TOp Op, Int64 A, Int64 B, bool Wide) {
  Int64 r = 0;
  switch (Op) {
    case TOp::Add:
      if (__builtin_add_overflow(A, B, &r)) throw EIntOverflow("Integer overflow");
      break;
    case TOp::Sub:
      if (__builtin_sub_overflow(A, B, &r)) throw EIntOverflow("Integer overflow");
      break;
    case TOp::Mul:
      if (__builtin_mul_overflow(A, B, &r)) throw EIntOverflow("Integer overflow");
      break;
    case TOp::IntDiv:
    case TOp::Mod:
      if (B == 0) throw EDivByZero("Division by zero");
      // This quotient is one above INT64_MAX and the division would trap on x86, even for the
      // remainder, which is simply 0.
      if (A == INT64_MIN && B == -1) {
        if (Op == TOp::Mod) return IntResult(0, Wide);
        throw EIntOverflow("Integer overflow");
      }
      r = Op == TOp::IntDiv ? A / B : A % B;
      break;
    case TOp::And: r = A & B; break;
    case TOp::Or: r = A | B; break;
    case TOp::Xor: r = A ^ B; break;
    // Shift counts outside 0..63 are undefined in C++, so they give 0. The shift is done unsigned
    // to avoid trouble with negative values.
    case TOp::Shl: r = (B < 0 || B > 63) ? 0 : Int64(uint64_t(A) << B); break;
    case TOp::Shr:
      // Shifts in zeros instead of the sign bit, so the width matters: a narrow -8 shifted by 1 is
      // treated as 32 bits and gives 2147483644. Shifting it as 64 bits would give a huge number.
      if (Wide) r = (B < 0 || B > 63) ? 0 : Int64(uint64_t(A) >> B);
      else r = (B < 0 || B > 31) ? 0 : Int64(uint32_t(A) >> B);
      break;
    case TOp::Div: break;
  }
  return IntResult(r, Wide);
}

// The order of the tests sets the rules: arrays are refused, then Null makes the result Null, then
// interfaces and error codes are refused. So Null with an interface is Null, but Null with an
// array throws. Next come text joining and Boolean logic, and only what remains is calculated as
// numbers.
Variant BinaryOp(TOp Op, const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  if (VarIsArray(A) || VarIsArray(B)) InvalidOp();
  if (VarIsNull(A) || VarIsNull(B)) return Null;
  TVarType ta = A.VType(), tb = B.VType();
  if (ta == varDispatch || ta == varUnknown || tb == varDispatch || tb == varUnknown || ta == varError ||
      tb == varError)
    InvalidOp();

  // Text joins text; Empty joins as ''.
  if (Op == TOp::Add && (IsStrType(ta) || ta == varEmpty) && (IsStrType(tb) || tb == varEmpty) &&
      (IsStrType(ta) || IsStrType(tb))) {
    // One wide operand makes the result wide, so its characters are not squeezed into Ansi.
    if (ta == varOleStr || tb == varOleStr) return Variant(A.AsWideString() + B.AsWideString());
    return Variant(A.AsString() + B.AsString());
  }

  TNum ka = NumKind(A), kb = NumKind(B);
  bool logical = Op == TOp::And || Op == TOp::Or || Op == TOp::Xor;
  // Boolean logic needs a Boolean on one side and a Boolean or text on the other. With a number
  // the operation works on bits instead: True is -1, so True And 6 gives 6.
  if (logical && (ka == nBool || kb == nBool) && (ka == nBool || ka == nStr) && (kb == nBool || kb == nStr)) {
    bool a = A.AsBoolean(), b = B.AsBoolean();
    return Variant(Op == TOp::And ? (a && b) : Op == TOp::Or ? (a || b) : (a != b));
  }
  // A string in arithmetic is read as a number.
  if (ka == nStr) ka = Op == TOp::Div || !logical ? nDouble : nInt64;
  if (kb == nStr) kb = Op == TOp::Div || !logical ? nDouble : nInt64;
  // Booleans calculate as integers with True as -1, so True + 1 is 0.
  if (ka == nBool) ka = nInt;
  if (kb == nBool) kb = nInt;

  bool integral = Op == TOp::IntDiv || Op == TOp::Mod || logical || Op == TOp::Shl || Op == TOp::Shr;
  bool isInt = (ka == nInt || ka == nInt64) && (kb == nInt || kb == nInt64);
  // The integer-only operators round real operands first: 7.5 IntDiv 2 becomes 8 / 2 = 4. Plain
  // division is kept out, so that 7 / 2 gives 3.5.
  if (integral || (isInt && Op != TOp::Div))
    return IntegerOp(Op, A.AsInt64(), B.AsInt64(), ka == nInt64 || kb == nInt64 || ta == varLongWord || tb == varLongWord);

  if (Op == TOp::Div) {
    double b = B.AsDouble();
    if (b == 0) {
      double a = A.AsDouble();
      // Zero or NaN over zero has no meaningful value and counts as an invalid operation; any
      // other dividend is a division by zero.
      if (a == 0 || std::isnan(a)) throw EInvalidOp("Invalid floating point operation");
      throw EZeroDivide("Floating point division by zero");
    }
    return Variant(A.AsDouble() / b);
  }

  // Currency keeps its exactness with integers and with itself.
  if ((ka == nCurrency || kb == nCurrency) && (ka == nCurrency || ka == nInt || ka == nInt64) &&
      (kb == nCurrency || kb == nInt || kb == nInt64)) {
    Int64 a = A.AsCurrency().Raw, b = B.AsCurrency().Raw, r = 0;
    bool ovf = false;
    if (Op == TOp::Add) ovf = __builtin_add_overflow(a, b, &r);
    else if (Op == TOp::Sub) ovf = __builtin_sub_overflow(a, b, &r);
    else {
      // Multiplying two raw values scales by 10 000 twice, so one factor is divided out again; 128
      // bits hold the product before that. 1.5 * 1.5 is 15000 * 15000 / 10000 = 22500, which is
      // 2.25. Ties go to the even digit: 0.0003 * 0.5 gives 15000, so q=1 with rem 5000 becomes 2.
      __int128 p = (__int128)a * b;
      __int128 q = p / 10000, rem = p % 10000;
      if (rem > 5000 || (rem == 5000 && (q & 1))) ++q;
      else if (rem < -5000 || (rem == -5000 && (q & 1))) --q;
      ovf = q > INT64_MAX || q < INT64_MIN;
      r = Int64(q);
    }
    if (ovf) throw EVariantOverflowError("Variant overflow");
    return Variant(Currency::FromRaw(r));
  }

  // Only Add, Sub and Mul get this far; the other operators have returned above.
  double a = A.AsDouble(), b = B.AsDouble();
  double r = Op == TOp::Add ? a + b : Op == TOp::Sub ? a - b : a * b;
  if (ka == nDate || kb == nDate) {
    // A date moved by a number is a date; the distance between two dates is a number.
    if (Op == TOp::Add && !(ka == nDate && kb == nDate)) return Variant::FromDate(r);
    // A number minus a date, or a date times something, falls through to a plain Double.
    if (Op == TOp::Sub && ka == nDate && kb != nDate) return Variant::FromDate(r);
    return Variant(r);
  }
  // Stays Single only while nothing wider takes part; a Double or Currency operand makes the
  // result a Double.
  if ((ka == nSingle || kb == nSingle) && ka != nDouble && kb != nDouble && ka != nCurrency && kb != nCurrency)
    return Variant(float(r));
  return Variant(r);
}

// <0, 0, >0; Null and Empty are handled by the callers.
int Compare(const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  TVarType ta = A.VType(), tb = B.VType();
  if (VarIsArray(A) || VarIsArray(B)) InvalidOp();
  // Interfaces compare by address with one another, which tells whether they are the same pointer;
  // against anything else they are refused.
  if (ta == varDispatch || ta == varUnknown || tb == varDispatch || tb == varUnknown) {
    if ((ta == varDispatch || ta == varUnknown) && (tb == varDispatch || tb == varUnknown)) {
      auto a = A.Data().VUnknown, b = B.Data().VUnknown;
      return a == b ? 0 : (a < b ? -1 : 1);
    }
    InvalidOp();
  }
  if (ta == varError || tb == varError) {
    if (ta == tb) return A.Data().VError == B.Data().VError ? 0 : (A.Data().VError < B.Data().VError ? -1 : 1);
    InvalidOp();
  }
  // Empty counts as '' beside text, and further down as 0 beside a number.
  bool sa = IsStrType(ta) || ta == varEmpty, sb = IsStrType(tb) || tb == varEmpty;
  if (sa && sb) {
    if (ta == varOleStr || tb == varOleStr) {
      WideString a = A.AsWideString(), b = B.AsWideString();
      return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    }
    return AnsiCompareStr(A.AsString(), B.AsString());
  }
  // Uses 1 and 0 so that False sorts before True; the numeric value -1 of True would turn the
  // order round.
  if (ta == varBoolean && tb == varBoolean) return int(A.AsBoolean()) - int(B.AsBoolean());
  if (ta == varCurrency && tb == varCurrency) {
    // Raw values are compared directly, which is exact.
    Int64 a = A.Data().VCurrency, b = B.Data().VCurrency;
    return a < b ? -1 : a > b;
  }
  bool ia = IsIntType(ta) || ta == varBoolean || ta == varEmpty, ib = IsIntType(tb) || tb == varBoolean || tb == varEmpty;
  if (ia && ib) {
    Int64 a = A.AsInt64(), b = B.AsInt64();
    return a < b ? -1 : a > b;
  }
  // Integers go straight to long double, because AsDouble would round those beyond 2 to the 53rd.
  // Currency is replaced below for the same reason, from its raw value.
  long double a = IsIntType(ta) ? (long double)A.AsInt64() : (long double)A.AsDouble();
  long double b = IsIntType(tb) ? (long double)B.AsInt64() : (long double)B.AsDouble();
  if (ta == varCurrency) a = (long double)A.Data().VCurrency / 10000.0L;
  if (tb == varCurrency) b = (long double)B.Data().VCurrency / 10000.0L;
  return a < b ? -1 : a > b;
}

}  // namespace

Variant operator+(const Variant& A, const Variant& B) { return BinaryOp(TOp::Add, A, B); }
Variant operator-(const Variant& A, const Variant& B) { return BinaryOp(TOp::Sub, A, B); }
Variant operator*(const Variant& A, const Variant& B) { return BinaryOp(TOp::Mul, A, B); }
Variant operator/(const Variant& A, const Variant& B) { return BinaryOp(TOp::Div, A, B); }
Variant operator%(const Variant& A, const Variant& B) { return BinaryOp(TOp::Mod, A, B); }
Variant operator&(const Variant& A, const Variant& B) { return BinaryOp(TOp::And, A, B); }
Variant operator|(const Variant& A, const Variant& B) { return BinaryOp(TOp::Or, A, B); }
Variant operator^(const Variant& A, const Variant& B) { return BinaryOp(TOp::Xor, A, B); }
Variant operator<<(const Variant& A, const Variant& B) { return BinaryOp(TOp::Shl, A, B); }
Variant operator>>(const Variant& A, const Variant& B) { return BinaryOp(TOp::Shr, A, B); }
Variant VarIntDiv(const Variant& A, const Variant& B) { return BinaryOp(TOp::IntDiv, A, B); }

Variant operator-(const Variant& XA) {
  Variant A = VarToVar(XA);
  // Negates in the operand's own type so that dates, Singles and Currency keep theirs. Integers go
  // through 0 - A, which brings the overflow check and widening; True, being -1, gives 1.
  switch (A.VType()) {
    case varNull: return Null;
    case varEmpty: return Variant(0);
    case varSingle: return Variant(-A.Data().VSingle);
    case varDouble: return Variant(-A.Data().VDouble);
    case varDate: return Variant::FromDate(-A.Data().VDate);
    case varCurrency: return Variant(-A.AsCurrency());
    case varString:
    case varOleStr: return Variant(-A.AsDouble());
    default: return BinaryOp(TOp::Sub, Variant(0), A);
  }
}

Variant operator!(const Variant& XA) {
  Variant A = VarToVar(XA);
  switch (A.VType()) {
    case varNull: return Null;
    case varBoolean: return Variant(!A.AsBoolean());
    // Empty counts as 0, and 0 with its bits inverted is -1.
    case varEmpty: return Variant(Integer(-1));
    default: {
      NumKind(A);  // refuses what has no number
      Int64 v = A.AsInt64();
      bool wide = A.VType() == varInt64 || A.VType() == varLongWord || v < INT32_MIN || v > INT32_MAX;
      // For numbers this inverts bits and is not a logical test: 5 gives -6, and 2.5 is first
      // rounded to 2 and gives -3.
      return IntResult(~v, wide);
    }
  }
}

bool operator==(const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  // Null equals only Null and must be settled before Compare, which does not handle it.
  if (VarIsNull(A) || VarIsNull(B)) return VarIsNull(A) && VarIsNull(B);
  if (VarIsEmpty(A) && VarIsEmpty(B)) return true;
  return Compare(A, B) == 0;
}

bool operator<(const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  // Null sorts before everything else, including Empty, and is not less than itself.
  if (VarIsNull(A) || VarIsNull(B)) return VarIsNull(A) && !VarIsNull(B);
  if (VarIsEmpty(A) && VarIsEmpty(B)) return false;
  return Compare(A, B) < 0;
}

// Stricter than ==: Empty matches only Empty, whereas == also takes it as equal to 0 and ''.
Boolean VarSameValue(const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  if (VarIsEmpty(A)) return VarIsEmpty(B);
  if (VarIsNull(A)) return VarIsNull(B);
  if (VarIsEmpty(B) || VarIsNull(B)) return false;
  return A == B;
}

TVariantRelationship VarCompareValue(const Variant& XA, const Variant& XB) {
  Variant A = VarToVar(XA), B = VarToVar(XB);
  bool na = VarIsEmpty(A) || VarIsNull(A), nb = VarIsEmpty(B) || VarIsNull(B);
  // Null and Empty have no order, so the answer is only equal or not equal; Null against Empty is
  // not equal.
  if (na || nb) return na && nb && A.VType() == B.VType() ? vrEqual : vrNotEqual;
  int c = Compare(A, B);
  return c == 0 ? vrEqual : c < 0 ? vrLessThan : vrGreaterThan;
}

// ---- Arrays ----

Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType) {
  // Bounds come as pairs of low and high, one pair per dimension, so an odd number is refused. {1,
  // 3, 0, 1} makes sizes 3 and 2, six elements in all.
  if (Bounds.empty() || Bounds.size() % 2 != 0) throw EVariantArrayCreateError("Error creating variant or safe array");
  std::vector<TVarArrayBound> b;
  size_t total = 1;
  for (size_t i = 0; i < Bounds.size(); i += 2) {
    // Calculated in Int64, since the span between two Integers can exceed an Integer. A high bound
    // one below the low bound is allowed and gives an empty dimension.
    Int64 count = Int64(Bounds[i + 1]) - Bounds[i] + 1;
    if (count < 0 || count > INT32_MAX) throw EVariantArrayCreateError("Error creating variant or safe array");
    // Divides instead of multiplying, so the check itself cannot overflow; count is tested first
    // to avoid dividing by zero.
    if (count && total > size_t(INT32_MAX) / size_t(count))
      throw EVariantArrayCreateError("Error creating variant or safe array");
    total *= size_t(count);
    b.push_back({Integer(count), Bounds[i]});
  }
  if (ElementSize(AVarType) == 0) BadVarType();
  Variant v;
  // The array is stored before the type is set, so if NewArray throws, v is still Empty when it is
  // destroyed.
  v.Data().VArray = NewArray(b, AVarType);
  v.Data().VType = TVarType(varArray | AVarType);
  return v;
}

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType) {
  return VarArrayCreate(std::vector<Integer>(Bounds), AVarType);
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
  // An empty list gives bounds 0..-1, a valid array with no elements.
  Variant v = VarArrayCreate({0, Integer(Values.size()) - 1}, varVariant);
  TVarArray& a = *v.Data().VArray;
  for (size_t i = 0; i < Values.size(); ++i) WriteElement(a, i, Values[i]);
  return v;
}

Variant VarArrayOf(std::initializer_list<Variant> Values) { return VarArrayOf(std::vector<Variant>(Values)); }

Integer VarArrayDimCount(const Variant& A) { return VarIsArray(A) ? Integer(ArrayOf(A).DimCount) : 0; }

Integer VarArrayLowBound(const Variant& A, Integer Dim) {
  const TVarArray& a = ArrayOf(A);
  // Dimensions are numbered from 1 for callers, whereas Bounds starts at 0.
  if (Dim < 1 || Dim > a.DimCount) throw EVariantInvalidArgError("Invalid argument");
  return a.Bounds[size_t(Dim - 1)].LowBound;
}

Integer VarArrayHighBound(const Variant& A, Integer Dim) {
  const TVarArray& a = ArrayOf(A);
  if (Dim < 1 || Dim > a.DimCount) throw EVariantInvalidArgError("Invalid argument");
  const auto& b = a.Bounds[size_t(Dim - 1)];
  // An empty dimension gives one below its low bound, so a loop from low to high runs zero times.
  return b.LowBound + b.ElementCount - 1;
}

// Hands out the element block itself. While the count is above zero, Clear and VarArrayRedim
// refuse to work, so the pointer stays valid. Locks nest, and each needs its own VarArrayUnlock.
void* VarArrayLock(const Variant& A) {
  auto& a = const_cast<TVarArray&>(ArrayOf(A));
  ++a.LockCount;
  return a.Data;
}

void VarArrayUnlock(const Variant& A) {
  auto& a = const_cast<TVarArray&>(ArrayOf(A));
  if (a.LockCount <= 0) throw EVariantInvalidArgError("Invalid argument");
  --a.LockCount;
}

// Changes only the last dimension; its low bound stays. With sizes 3 and 2 and a new high bound of
// 3 from low bound 0, inner is 3 and the array grows from 6 to 12 elements.
void VarArrayRedim(Variant& A, Integer HighBound) {
  auto& a = const_cast<TVarArray&>(ArrayOf(A));
  if (a.LockCount > 0) Locked();
  auto& last = a.Bounds.back();
  Int64 count = Int64(HighBound) - last.LowBound + 1;
  if (count < 0 || count > INT32_MAX) throw EVariantInvalidArgError("Invalid argument");
  size_t inner = ElementCount(a) / (last.ElementCount ? size_t(last.ElementCount) : 1);
  // With an empty last dimension the total is 0 and tells nothing about the others, so their
  // product is taken directly.
  if (last.ElementCount == 0) {
    inner = 1;
    for (size_t i = 0; i + 1 < a.Bounds.size(); ++i) inner *= size_t(a.Bounds[i].ElementCount);
  }
  size_t oldN = inner * size_t(last.ElementCount), newN = inner * size_t(count);
  // Elements that fall away must release what they own before realloc cuts their memory off.
  if (newN < oldN) DestroyElements(a, newN, oldN);
  // The last dimension runs slowest, so its elements are a prefix: resizing keeps them in place.
  void* p = std::realloc(a.Data, newN ? newN * size_t(a.ElementSize) : 1);
  if (!p) throw EVariantArrayCreateError("Error creating variant or safe array");
  a.Data = p;
  // The added memory is uninitialised; it has to hold valid empty elements before anything reads
  // or replaces them.
  if (newN > oldN) InitElements(a, oldN, newN);
  last.ElementCount = Integer(count);
}

Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices) {
  const TVarArray& a = ArrayOf(A);
  return ReadElement(a, FlatIndex(a, Indices));
}

// Changes the array in place, also through a reference. Value is converted to the element type,
// and a failed index or conversion leaves the array unchanged.
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices) {
  auto& a = const_cast<TVarArray&>(ArrayOf(A));
  WriteElement(a, FlatIndex(a, Indices), Value);
}

// Gives the array the Variant itself holds, not a copy. Ownership does not move, so the caller
// must not free it.
TVarArray* VarArrayAsPSafeArray(const Variant& A) { return const_cast<TVarArray*>(&ArrayOf(A)); }

// ---- Format's %s/%d of a Variant ----

namespace {
bool FormatVariantArg(const Variant& XV, TVyxFormatVariantArg& Out) {
  Variant V = VarToVar(XV);
  TVarType t = V.VType();
  if (IsIntType(t)) {
    Out.Kind = TVarRec::vtInt64;
    Out.Int = V.AsInt64();
  } else if (t == varSingle || t == varDouble || t == varCurrency) {
    Out.Kind = TVarRec::vtExtended;
    // Currency is divided in Extended from its raw value, which avoids the rounding of a detour
    // through Double.
    Out.Ext = t == varCurrency ? Extended(V.Data().VCurrency) / 10000 : Extended(V.AsDouble());
  } else if (t == varBoolean) {
    Out.Kind = TVarRec::vtBoolean;
    Out.Int = V.AsBoolean();
  } else {
    Out.Kind = TVarRec::vtAnsiString;
    // What is left is formatted as text. Null becomes an empty string, while an array or interface
    // throws a cast error.
    Out.Str = VarToStr(V);
  }
  return true;
}
// Format reaches Variants through this pointer; setting it needs no other unit to be ready.
const bool FormatHookSet = (VyxFormatVariantArg = &FormatVariantArg, true);
}  // namespace
