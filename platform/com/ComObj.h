// ComObj: the bridge between the run-time library's Variant and an OLE VARIANT, and the OLE errors.
#pragma once

#include "ActiveX.h"

// A self-contained Variant of the same value: BSTRs and arrays are copied, interfaces counted,
// a by-reference VARIANT is read through (a VT_VARIANT reference as the VARIANT it points to),
// VT_INT and VT_UINT become 32-bit integers, VT_DECIMAL a double. Raises EVariantBadVarTypeError
// for a type word that is no VARIANT type.
OleVariant VariantToVar(const VARIANT& V);
// Out := V in OLE form (a varString becomes a BSTR); Out is cleared first.
void VarToVariant(const Variant& V, VARIANT& Out);
// Makes a BSTR of 8-bit text (the caller frees it with SysFreeString).
BSTR StringToBSTR(const String& S);
String BSTRToString(BSTR S);

VYX_EXCEPTION(EOleError, Exception)
// An HRESULT that failed, as EOleSysError with the code; OleCheck raises it.
class EOleSysError : public EOleError {
  VYX_CLASS(EOleSysError, EOleError)

 public:
  EOleSysError(const String& Message, HRESULT ErrorCode) : EOleError(Message), FErrorCode(ErrorCode) {}
  HRESULT ErrorCode() const { return FErrorCode; }

 private:
  HRESULT FErrorCode;
};
void OleCheck(HRESULT Result);
