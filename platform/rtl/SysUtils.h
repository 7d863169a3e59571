// SysUtils: the exception classes, and (through the headers included at the end) strings, numbers,
// Format, the code page, dates and files with the meaning Delphi gives them.
#pragma once

#include <exception>

#include "System.h"

class Exception : public TObject, public std::exception {
  VYX_CLASS(Exception, TObject)
  Exception() = default;
  explicit Exception(const String& Msg) : FMessage(Msg) {}
  explicit Exception(const char* Msg) : FMessage(Msg ? Msg : "") {}
  // CreateFmt: the message is Format(Fmt, Args).
  Exception(const String& Fmt, TVarRecs Args);
  Exception(const Exception& E) : TObject(), std::exception(), FMessage(E.FMessage), HelpContext(E.HelpContext) {}
  Exception& operator=(const Exception& E) { FMessage = E.FMessage; HelpContext = E.HelpContext; return *this; }

  const String& Message() const { return FMessage; }
  const String& GetMessage() const { return FMessage; }
  void SetMessage(const String& Value) { FMessage = Value; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 protected:
  String FMessage;

 public:
  Integer HelpContext = 0;
};

// Declares an exception class E derived from P with P's constructors.
#define VYX_EXCEPTION(E, P) \
  class E : public P {      \
    VYX_CLASS(E, P)         \
    using P::P;             \
  };

VYX_EXCEPTION(EAbort, Exception)
VYX_EXCEPTION(EOutOfMemory, Exception)
VYX_EXCEPTION(EInvalidPointer, Exception)
VYX_EXCEPTION(EInvalidCast, Exception)
VYX_EXCEPTION(EConvertError, Exception)
VYX_EXCEPTION(EAbstractError, Exception)
VYX_EXCEPTION(EAssertionFailed, Exception)
VYX_EXCEPTION(EExternal, Exception)
VYX_EXCEPTION(EAccessViolation, EExternal)
VYX_EXCEPTION(EIntError, EExternal)
VYX_EXCEPTION(EDivByZero, EIntError)
VYX_EXCEPTION(ERangeError, EIntError)
VYX_EXCEPTION(EIntOverflow, EIntError)
VYX_EXCEPTION(EMathError, EExternal)
VYX_EXCEPTION(EInvalidOp, EMathError)
VYX_EXCEPTION(EZeroDivide, EMathError)
VYX_EXCEPTION(EOverflow, EMathError)
VYX_EXCEPTION(EUnderflow, EMathError)
VYX_EXCEPTION(EInOutError, Exception)
VYX_EXCEPTION(EPropertyError, Exception)
VYX_EXCEPTION(EPropReadOnly, EPropertyError)
VYX_EXCEPTION(EPropWriteOnly, EPropertyError)
VYX_EXCEPTION(EVariantError, Exception)
VYX_EXCEPTION(EIntfCastError, Exception)
VYX_EXCEPTION(ENotImplemented, Exception)

// EOSError carries the error code of the failed system call.
class EOSError : public Exception {
  VYX_CLASS(EOSError, Exception)
  using Exception::Exception;
  DWORD ErrorCode = 0;
};

// Classes' exceptions, declared here so that every unit sees one hierarchy.
VYX_EXCEPTION(EListError, Exception)
VYX_EXCEPTION(EStringListError, EListError)
VYX_EXCEPTION(EStreamError, Exception)
VYX_EXCEPTION(EFCreateError, EStreamError)
VYX_EXCEPTION(EFOpenError, EStreamError)
VYX_EXCEPTION(EFilerError, EStreamError)
VYX_EXCEPTION(EReadError, EFilerError)
VYX_EXCEPTION(EWriteError, EFilerError)
VYX_EXCEPTION(EClassNotFound, EFilerError)
VYX_EXCEPTION(EMethodNotFound, EFilerError)
VYX_EXCEPTION(EInvalidImage, EFilerError)
VYX_EXCEPTION(EResNotFound, Exception)
VYX_EXCEPTION(EComponentError, Exception)
VYX_EXCEPTION(EBitsError, Exception)
VYX_EXCEPTION(EParserError, Exception)
VYX_EXCEPTION(EOutOfResources, EOutOfMemory)
VYX_EXCEPTION(EInvalidOperation, Exception)
VYX_EXCEPTION(EThread, Exception)

// Raises the silent exception EAbort ("Operation aborted").
[[noreturn]] void Abort();
// Raises EOSError for errno (or the given code) with its system message.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int ErrorCode);

#include "SysUtils_Str.h"
#include "SysUtils_Date.h"
#include "SysUtils_File.h"
