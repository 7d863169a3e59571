/*
 * Defines the exception classes' out-of-line parts and the functions that raise EAbort and
 * EOSError. Both forms of RaiseLastOSError end in the overload that takes a code, which builds the
 * message, stores the code and throws.
 */
#include "SysUtils.h"

#include <cerrno>
#include <cstring>

// The classes declared in SysUtils.h each have one line here, in the same order; a new exception
// class needs an entry in both places.
VYX_IMPLEMENT_CLASS(Exception)
VYX_IMPLEMENT_CLASS(EAbort)
VYX_IMPLEMENT_CLASS(EOutOfMemory)
VYX_IMPLEMENT_CLASS(EInvalidPointer)
VYX_IMPLEMENT_CLASS(EInvalidCast)
VYX_IMPLEMENT_CLASS(EConvertError)
VYX_IMPLEMENT_CLASS(EAbstractError)
VYX_IMPLEMENT_CLASS(EAssertionFailed)
VYX_IMPLEMENT_CLASS(EExternal)
VYX_IMPLEMENT_CLASS(EAccessViolation)
VYX_IMPLEMENT_CLASS(EIntError)
VYX_IMPLEMENT_CLASS(EDivByZero)
VYX_IMPLEMENT_CLASS(ERangeError)
VYX_IMPLEMENT_CLASS(EIntOverflow)
VYX_IMPLEMENT_CLASS(EMathError)
VYX_IMPLEMENT_CLASS(EInvalidOp)
VYX_IMPLEMENT_CLASS(EZeroDivide)
VYX_IMPLEMENT_CLASS(EOverflow)
VYX_IMPLEMENT_CLASS(EUnderflow)
VYX_IMPLEMENT_CLASS(EInOutError)
VYX_IMPLEMENT_CLASS(EPropertyError)
VYX_IMPLEMENT_CLASS(EPropReadOnly)
VYX_IMPLEMENT_CLASS(EPropWriteOnly)
VYX_IMPLEMENT_CLASS(EVariantError)
VYX_IMPLEMENT_CLASS(EIntfCastError)
VYX_IMPLEMENT_CLASS(ENotImplemented)
VYX_IMPLEMENT_CLASS(EOSError)
VYX_IMPLEMENT_CLASS(EListError)
VYX_IMPLEMENT_CLASS(EStringListError)
VYX_IMPLEMENT_CLASS(EStreamError)
VYX_IMPLEMENT_CLASS(EFCreateError)
VYX_IMPLEMENT_CLASS(EFOpenError)
VYX_IMPLEMENT_CLASS(EFilerError)
VYX_IMPLEMENT_CLASS(EReadError)
VYX_IMPLEMENT_CLASS(EWriteError)
VYX_IMPLEMENT_CLASS(EClassNotFound)
VYX_IMPLEMENT_CLASS(EMethodNotFound)
VYX_IMPLEMENT_CLASS(EInvalidImage)
VYX_IMPLEMENT_CLASS(EResNotFound)
VYX_IMPLEMENT_CLASS(EComponentError)
VYX_IMPLEMENT_CLASS(EBitsError)
VYX_IMPLEMENT_CLASS(EParserError)
VYX_IMPLEMENT_CLASS(EOutOfResources)
VYX_IMPLEMENT_CLASS(EInvalidOperation)
VYX_IMPLEMENT_CLASS(EThread)

Exception::Exception(const String& Fmt, TVarRecs Args) : FMessage(Format(Fmt, Args)) {}

void Abort() { throw EAbort("Operation aborted"); }

// errno is read at this point, so call this straight after the failure, before another library
// call can overwrite it.
void RaiseLastOSError() { RaiseLastOSError(errno); }

void RaiseLastOSError(int ErrorCode) {
  // Code 0 carries no system message, so a general text replaces it.
  EOSError e(ErrorCode ? "System Error.  Code: " + std::to_string(ErrorCode) + ".\r\n" + std::strerror(ErrorCode)
                       : String("A call to an OS function failed"));
  // Handlers can test the number without parsing the message.
  e.ErrorCode = DWORD(ErrorCode);
  throw e;
}
