/*
 * Copies a value into a local VARIANT or OleVariant first and then hands its contents over by
 * plain struct assignment, so a BSTR, array or interface ends up with one owner and a failed
 * conversion leaves the target untouched.
 */
#include "ComObj.h"

#include <cstring>

VYX_IMPLEMENT_CLASS(EOleError)
VYX_IMPLEMENT_CLASS(EOleSysError)

OleVariant VariantToVar(const VARIANT& V) {
  VARIANT value;
  VariantInit(value);
  HRESULT hr = VariantCopyInd(value, V);
  if (Failed(hr)) throw EVariantBadVarTypeError("Invalid variant type");
  OleVariant r;
  switch (value.VType) {
    case VT_INT: r = Variant(value.VInteger); break;
    case VT_UINT: r = Variant(static_cast<unsigned int>(value.VLongWord)); break;
    case VT_UI8: r = Variant(static_cast<unsigned long long>(value.VInt64)); break;
    case VT_DECIMAL: {
      VARIANT d;
      VariantInit(d);
      if (Failed(VariantChangeType(d, value, 0, VT_R8))) throw EVariantBadVarTypeError("Invalid variant type");
      r = Variant(d.VDouble);
      break;
    }
    default:
      // value owns what it holds: hand it over without another copy.
      r.Data() = value;
      return r;
  }
  VariantClear(value);
  return r;
}

void VarToVariant(const Variant& V, VARIANT& Out) {
  OleVariant o(V);  // varString becomes a BSTR
  VariantClear(Out);
  Out = o.Data();
  // Out owns the contents now; emptying o keeps its destructor from releasing them a second time.
  VariantInit(o.Data());
}

BSTR StringToBSTR(const String& S) { return SysAllocString(AnsiToWide(S)); }

String BSTRToString(BSTR S) {
  if (!S) return String();
  return WideToAnsi(WideString(S, SysStringLen(S)));
}

void OleCheck(HRESULT Result) {
  // 0x80004005 reads as "OLE error 80004005"; success codes other than S_OK, such as S_FALSE,
  // pass.
  if (Failed(Result)) throw EOleSysError(Format("OLE error %.8X", {LongWord(Result)}), Result);
}
