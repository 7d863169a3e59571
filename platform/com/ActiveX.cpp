/*
 * Implements the automation VARIANT and SAFEARRAY calls on top of the run-time library's Variant.
 * Ownership moves by copying the raw TVarData and then blanking the source with VariantInit, so
 * that one holder remains to free it. VariantChangeType dereferences and copies its source through
 * VariantCopyInd, turns it into a Variant with AsRtlVariant and lets that do the conversion. The
 * array calls work on arrays made by VarArrayCreate, and their elements are copied with
 * VariantCopy.
 */
#include "ActiveX.h"

#include <cmath>
#include <cstring>

// SysFreeString accepts null, and the reset below clears the pointers, so a second call frees
// nothing twice.
void ClearExcepInfo(EXCEPINFO& E) {
  SysFreeString(E.bstrSource);
  SysFreeString(E.bstrDescription);
  SysFreeString(E.bstrHelpFile);
  E = EXCEPINFO{};
}

// Overwrites without releasing anything. Use it on fresh memory or after ownership has moved
// elsewhere; on a VARIANT that still owns a string it would leak.
void VariantInit(VARIANT& V) {
  std::memset(&V, 0, sizeof V);
  V.VType = VT_EMPTY;
}

bool IsValidVarType(VARTYPE VT) {
  VARTYPE base = VT & VT_TYPEMASK;
  if (VT & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  // 15 is the gap between VT_DECIMAL and VT_I1, and VT_UINT is the highest known type.
  if (base == 15 || base > VT_UINT) return false;
  // Arrays held by value are limited to element types below VT_I8, so VT_ARRAY with VT_I4 passes
  // and with VT_I8 fails. Behind VT_BYREF this limit does not apply.
  if ((VT & VT_ARRAY) && base != VT_VARIANT && !(VT & VT_BYREF)) {
    // Arrays of plain values come from the run-time library's VarArrayCreate.
    return base != VT_EMPTY && base != VT_NULL && base != VT_DECIMAL && base < VT_I8;
  }
  if (base == VT_VARIANT && !(VT & (VT_BYREF | VT_ARRAY))) return false;  // only behind a reference
  return true;
}

HRESULT VariantClear(VARIANT& V) {
  VARTYPE t = V.VType;
  if (!(t & VT_BYREF)) {
    if ((t & VT_ARRAY) || t == VT_BSTR || t == VT_DISPATCH || t == VT_UNKNOWN) {
      // The run-time library's Variant frees these kinds as an OLE VARIANT does.
      Variant owner;
      // The local takes over the raw contents and V is blanked, so the release happens once, when
      // owner goes out of scope.
      owner.Data() = V;
      VariantInit(V);
      return S_OK;
    }
    // An unknown type word is reported and V is left as it was.
    if (!IsValidVarType(t)) return DISP_E_BADVARTYPE;
  }
  VariantInit(V);
  return S_OK;
}

HRESULT VariantCopy(VARIANT& Dest, const VARIANT& Source) {
  if (&Dest == &Source) return S_OK;
  VARTYPE t = Source.VType;
  if (!IsValidVarType(t)) return DISP_E_BADVARTYPE;
  // The copy is completed before Dest is cleared. Source may therefore live inside something Dest
  // owns, such as an element of its array, and a bad type leaves Dest unchanged.
  VARIANT copy;
  VariantInit(copy);
  if (!(t & VT_BYREF) && ((t & VT_ARRAY) || t == VT_BSTR || t == VT_DISPATCH || t == VT_UNKNOWN)) {
    Variant v(Source);
    copy = v.Data();
    VariantInit(v.Data());  // the copy now owns what v made
  } else {
    copy = Source;  // plain values and references
  }
  VariantClear(Dest);
  Dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT& Dest, const VARIANT& Source) {
  VARTYPE t = Source.VType;
  if (!(t & VT_BYREF)) return VariantCopy(Dest, Source);
  if (!IsValidVarType(t) || !Source.VPointer) return DISP_E_BADVARTYPE;
  VARTYPE base = t & ~VT_BYREF;
  // A reference to a VARIANT may lead to another reference, so the recursion follows the chain to
  // a value.
  if (base == VT_VARIANT) return VariantCopyInd(Dest, *static_cast<const VARIANT*>(Source.VPointer));
  VARIANT v;
  VariantInit(v);
  v.VType = base;
  if (base & VT_ARRAY) {
    // The reference points at the variable holding the array pointer, hence one extra dereference.
    v.VArray = *static_cast<TVarArray* const*>(Source.VPointer);
  } else if (base == VT_DECIMAL) {
    // A DECIMAL fills the whole VARIANT, type word included, so the type must be set again after
    // the copy.
    std::memcpy(&v, Source.VPointer, sizeof v);
    v.VType = VT_DECIMAL;
  } else {
    // Just the bytes of the referenced type may be read: a VT_I2 target has 2, and copying 8 would
    // run past it. The rest of v stays zero from VariantInit.
    size_t size = 0;
    switch (base) {
      case VT_I1: case VT_UI1: size = 1; break;
      case VT_I2: case VT_UI2: case VT_BOOL: size = 2; break;
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: size = 4; break;
      case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: size = 8; break;
      case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: size = sizeof(void*); break;
      default: return DISP_E_BADVARTYPE;
    }
    std::memcpy(&v.VInt64, Source.VPointer, size);
  }
  // v borrows what the reference points at; VariantCopy makes the owned copy.
  return VariantCopy(Dest, v);
}

namespace {

// The value of a by-value VARIANT as a run-time library Variant of the same meaning; false when
// the type has none.
bool AsRtlVariant(const VARIANT& S, Variant& Out) {
  switch (S.VType) {
    case VT_INT: Out = Variant(S.VInteger); return true;
    case VT_UINT: Out = Variant(static_cast<unsigned int>(S.VLongWord)); return true;
    case VT_UI8: Out = Variant(static_cast<unsigned long long>(S.VInt64)); return true;
    case VT_DECIMAL: {
      DECIMAL d;
      std::memcpy(&d, &S, sizeof d);
      // The 96-bit integer is Hi32 * 2^64 + Lo64, then divided by ten scale times: Lo64 = 12345
      // with scale 2 gives 123.45. The result is narrowed to double, so long decimals lose digits.
      long double v = static_cast<long double>(d.Lo64) + std::ldexp(static_cast<long double>(d.Hi32), 64);
      for (int i = 0; i < d.scale; ++i) v /= 10;
      Out = Variant(double(d.sign & 0x80 ? -v : v));
      return true;
    }
    case VT_ERROR: Out = Variant(S.VError); return true;
    default:
      if (S.VType & (VT_ARRAY | VT_BYREF)) return false;
      Out = Variant(S);
      return true;
  }
}

}  // namespace

// Converts through a local result and touches Dest only after success, so a failure leaves Dest
// intact and Dest may be the same VARIANT as Source.
HRESULT VariantChangeType(VARIANT& Dest, const VARIANT& Source, Word /*Flags*/, VARTYPE VT) {
  VARIANT src;
  VariantInit(src);
  HRESULT hr = VariantCopyInd(src, Source);
  if (Failed(hr)) return hr;
  Variant value;
  bool known = AsRtlVariant(src, value);
  VariantClear(src);
  if (!known) return DISP_E_TYPEMISMATCH;
  // Null converts to nothing but VT_EMPTY.
  if (value.VType() == varNull && VT != VT_EMPTY) return DISP_E_TYPEMISMATCH;
  Variant result;
  try {
    switch (VT) {
      case VT_EMPTY: break;
      case VT_I4: result = Variant(value.AsInteger()); break;
      case VT_I8: result = Variant(static_cast<long long>(value.AsInt64())); break;
      case VT_R8: result = Variant(value.AsDouble()); break;
      case VT_BOOL: result = Variant(value.AsBoolean()); break;
      case VT_DATE: result = Variant::FromDate(value.AsDate()); break;
      case VT_BSTR: result = Variant(value.AsWideString()); break;
      default: return DISP_E_BADVARTYPE;
    }
  } catch (const EVariantOverflowError&) {
    return DISP_E_OVERFLOW;
  } catch (const Exception&) {
    return DISP_E_TYPEMISMATCH;
  }
  VariantClear(Dest);
  Dest = result.Data();
  // Dest now holds the contents, so result is blanked to keep its destructor from freeing them.
  VariantInit(result.Data());
  return S_OK;
}

// ---- SAFEARRAY ----

SAFEARRAY* SafeArrayCreateVector(VARTYPE VT, Integer LowBound, LongWord Elements) {
  // The size limit keeps the upper bound within Integer; 3 elements give bounds 0 to 2.
  if (VT != VT_VARIANT || LowBound != 0 || Elements > LongWord(INT32_MAX)) return nullptr;
  Variant a = VarArrayCreate({0, Integer(Elements) - 1}, varVariant);
  SAFEARRAY* psa = a.Data().VArray;
  VariantInit(a.Data());  // the caller owns the array now
  return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* PSA) {
  if (!PSA) return S_OK;
  // A locked array is refused before anything is freed.
  if (PSA->LockCount > 0) return HRESULT(0x8002000D);  // DISP_E_ARRAYISLOCKED
  Variant owner;
  // Rebuilding the array type word lets the temporary's destructor release the array.
  owner.Data().VType = varArray | PSA->ElementType;
  owner.Data().VArray = PSA;
  return S_OK;
}

LongWord SafeArrayGetDim(SAFEARRAY* PSA) { return PSA ? PSA->DimCount : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* PSA, LongWord Dim, Integer& LBound) {
  if (!PSA) return E_INVALIDARG;
  // Dimensions count from 1, while Bounds is indexed from 0.
  if (Dim < 1 || Dim > PSA->DimCount) return DISP_E_BADINDEX;
  LBound = PSA->Bounds[Dim - 1].LowBound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* PSA, LongWord Dim, Integer& UBound) {
  if (!PSA) return E_INVALIDARG;
  if (Dim < 1 || Dim > PSA->DimCount) return DISP_E_BADINDEX;
  // Five elements from 0 give 4; an empty array gives -1, one below its lower bound.
  UBound = PSA->Bounds[Dim - 1].LowBound + PSA->Bounds[Dim - 1].ElementCount - 1;
  return S_OK;
}

namespace {
// Returns a pointer into the array's own storage, not a copy, or null for a bad index, several
// dimensions or elements that are not Variants.
Variant* ElementOf(SAFEARRAY* PSA, const Integer* Indices) {
  if (!PSA || !Indices || PSA->DimCount != 1 || PSA->ElementType != varVariant) return nullptr;
  // Widened to 64 bits so that subtracting the lower bound from an extreme index cannot overflow.
  Int64 i = Int64(Indices[0]) - PSA->Bounds[0].LowBound;
  if (i < 0 || i >= PSA->Bounds[0].ElementCount) return nullptr;
  return static_cast<Variant*>(PSA->Data) + i;
}
}  // namespace

HRESULT SafeArrayGetElement(SAFEARRAY* PSA, const Integer* Indices, VARIANT& V) {
  if (!PSA || !Indices) return E_INVALIDARG;
  Variant* e = ElementOf(PSA, Indices);
  if (!e) return DISP_E_BADINDEX;
  // V is initialised rather than cleared, so it may be raw memory, but a value it already owns is
  // not released.
  VariantInit(V);
  return VariantCopy(V, e->Data());
}

HRESULT SafeArrayPutElement(SAFEARRAY* PSA, const Integer* Indices, const VARIANT& V) {
  if (!PSA || !Indices) return E_INVALIDARG;
  Variant* e = ElementOf(PSA, Indices);
  if (!e) return DISP_E_BADINDEX;
  // VariantCopy clears the element first, which frees the value it held.
  return VariantCopy(e->Data(), V);
}
