// ActiveX: the in-process automation types: VARIANT, DISPPARAMS, EXCEPINFO, one-dimensional
// SAFEARRAYs of VARIANT, IEnumVARIANT, the dispatch flags and the HRESULTs of automation.
//
// A VARIANT is the run-time library's TVarData (the OLE layout), so a VARIANT* may be read as an
// OleVariant* and back; the Variant bridge in ComObj.h relies on it. IUnknown and IDispatch are
// declared in Interfaces.h; Invoke takes its DISPPARAMS, result and EXCEPINFO as void* there and
// as the types below here.
#pragma once

#include "Interfaces.h"
#include "Variants.h"

using VARTYPE = Word;
using VARIANT = TVarData;
using VARIANTARG = TVarData;
using PVariantArg = VARIANTARG*;
using DISPID = Integer;
using VARIANT_BOOL = SmallInt;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARTYPE VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
                  VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
                  VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
                  VT_INT = 22, VT_UINT = 23, VT_TYPEMASK = 0x0FFF, VT_ARRAY = 0x2000, VT_BYREF = 0x4000;

// Invoke's flags.
constexpr Word DISPATCH_METHOD = 1;
constexpr Word DISPATCH_PROPERTYGET = 2;
constexpr Word DISPATCH_PROPERTYPUT = 4;
constexpr Word DISPATCH_PROPERTYPUTREF = 8;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);
constexpr HRESULT E_DISPID_INVALID = E_INVALIDARG;

// The arguments of one Invoke: rgvarg holds them last first (the caller's first argument is
// rgvarg[cArgs - 1]). Named arguments are not served by this suite's dispatch objects.
struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  Integer cArgs = 0;
  Integer cNamedArgs = 0;
};

// What an Invoke that answers DISP_E_EXCEPTION describes; the callee allocates both strings and
// the caller frees them (ClearExcepInfo).
struct EXCEPINFO {
  Word wCode = 0;
  Word wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  LongWord dwHelpContext = 0;
  void* pvReserved = nullptr;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
  HRESULT scode = 0;
};
void ClearExcepInfo(EXCEPINFO& E);  // frees the strings and zeroes the structure

// The 16-byte DECIMAL, laid over a VARIANT (its first word is the type word).
struct DECIMAL {
  Word wReserved;
  Byte scale;
  Byte sign;  // 0x80 for negative
  LongWord Hi32;
  uint64_t Lo64;
};
static_assert(sizeof(DECIMAL) == sizeof(VARIANT), "DECIMAL must overlay a VARIANT");

// ---- VARIANT ----

void VariantInit(VARIANT& V);
// Frees what V owns (BSTR, interface, array) and leaves VT_EMPTY; a by-reference VARIANT owns nothing.
HRESULT VariantClear(VARIANT& V);
// Dest := a copy of Source (Dest cleared first); BSTRs and arrays are duplicated, interfaces
// counted, references copied as references. DISP_E_BADVARTYPE for a type word it does not know.
HRESULT VariantCopy(VARIANT& Dest, const VARIANT& Source);
// Like VariantCopy, but a by-reference Source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT& Dest, const VARIANT& Source);
// Converts into VT_I4, VT_I8, VT_R8, VT_BOOL, VT_DATE or VT_BSTR (rounding floats to the nearest,
// ties to even); DISP_E_TYPEMISMATCH when the value has no such form, DISP_E_OVERFLOW out of range.
HRESULT VariantChangeType(VARIANT& Dest, const VARIANT& Source, Word Flags, VARTYPE VT);
bool IsValidVarType(VARTYPE VT);

// ---- SAFEARRAY: one dimension of VARIANTs, lower bound 0 ----

using SAFEARRAY = TVarArray;
SAFEARRAY* SafeArrayCreateVector(VARTYPE VT, Integer LowBound, LongWord Elements);  // VT_VARIANT only, LowBound 0
HRESULT SafeArrayDestroy(SAFEARRAY* PSA);
HRESULT SafeArrayGetLBound(SAFEARRAY* PSA, LongWord Dim, Integer& LBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* PSA, LongWord Dim, Integer& UBound);
LongWord SafeArrayGetDim(SAFEARRAY* PSA);
// Copies of the element: Get fills V (which the caller clears), Put copies V into the array.
HRESULT SafeArrayGetElement(SAFEARRAY* PSA, const Integer* Indices, VARIANT& V);
HRESULT SafeArrayPutElement(SAFEARRAY* PSA, const Integer* Indices, const VARIANT& V);

// ---- IEnumVARIANT ----

struct IEnumVARIANT : IUnknown {
  VYX_INTERFACE(IEnumVARIANT, IUnknown, "{00020404-0000-0000-C000-000000000046}")
  // Fills up to Count elements into Values[0..]; S_OK when all Count were filled, else S_FALSE.
  virtual HRESULT Next(LongWord Count, VARIANT* Values, LongWord* Fetched) = 0;
  virtual HRESULT Skip(LongWord Count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** Enum) = 0;

 protected:
  ~IEnumVARIANT() = default;
};
using IEnumVariant = IEnumVARIANT;
