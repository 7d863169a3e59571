// WinVer: the version-resource functions of version.dll, reading the VS_VERSIONINFO resource of a
// PE file (32-bit PE32 and 64-bit PE32+ programs and libraries).
//
// The file is outside input: every offset and length in it is checked against the file and the
// resource before it is used, and a file that is not a well-formed PE image (an ELF program, a
// text, a truncated or damaged image) fails cleanly with an error number, never a crash.
//
// These are the ANSI forms. GetFileVersionInfo copies the resource as the file holds it (UTF-16
// texts); VerQueryValue gives texts as code-page bytes, converted into the spare half of the
// buffer, which is why GetFileVersionInfoSize asks for twice the resource's size.
#pragma once

#include "SysUtils.h"
#include "Windows.h"

// The fixed part of a version resource, as the file holds it.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// Every file that has no readable version resource: not a PE image (an ELF program, a text), a
// damaged or truncated one, one without resources or without a version among them.
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;

// The size of the buffer GetFileVersionInfo needs (twice the resource's and four bytes), or 0 with
// the reason in GetLastError: ERROR_FILE_NOT_FOUND (or another file error; ERROR_ACCESS_DENIED for
// a folder) when the file cannot be read, else ERROR_RESOURCE_DATA_NOT_FOUND. *Handle (when given)
// is set to 0.
DWORD GetFileVersionInfoSize(const char* FileName, DWORD* Handle);
// Copies the version resource into Data (the rest of the buffer is VerQueryValue's scratch space).
// Handle is ignored. FALSE with GetLastError as above, or ERROR_INSUFFICIENT_BUFFER when Len cannot
// hold the resource: a cut copy would let later lookups read past the buffer, so it is not made.
BOOL GetFileVersionInfo(const char* FileName, DWORD Handle, DWORD Len, void* Data);
// Looks up SubBlock in a buffer that GetFileVersionInfo filled:
//   "\"                                   the VS_FIXEDFILEINFO (Len = its size in bytes)
//   "\VarFileInfo\Translation"            the language and code-page pairs (Len in bytes)
//   "\StringFileInfo\040904b0\FileVersion" a text, as code-page bytes with a NUL (Len in characters
//                                          with the NUL); characters without a code-page form are '?'
// Names compare without regard to case. FALSE when the block is missing or damaged; *Buffer points
// into Block, which must stay alive (and writable: texts are converted into its spare half).
BOOL VerQueryValue(const void* Block, const char* SubBlock, void** Buffer, UINT* Len);
