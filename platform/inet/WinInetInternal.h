// Shared between the parts of the WinInet layer; not for callers.
#pragma once

#include "System.h"
#include "WinInet.h"

// Where each part of an URL lies in its text (Start, Length); Port -1 when none was written.
struct TVyxUrlParts {
  struct TSpan {
    size_t Start = 0;
    size_t Length = 0;
  };
  TSpan Scheme, User, Password, Host, Path, Extra;
  Integer Port = -1;
  bool HasAuthority = false, HasUser = false, HasPassword = false;
  static String Part(const String& Url, const TSpan& S) { return Url.substr(S.Start, S.Length); }
};

bool VyxSplitUrl(const String& Url, TVyxUrlParts& Parts);
INTERNET_SCHEME VyxSchemeNumber(const String& Scheme);
INTERNET_PORT VyxDefaultPort(INTERNET_SCHEME Scheme);
String VyxRemoveDotSegments(const String& Path);
String VyxCombineUrl(const String& BaseUrl, const String& RelativeUrl, DWORD Flags);
// Escapes blanks, control characters, bytes above 0x7E and <>"{}|\^` as %XX.
String VyxEscapeUnsafe(const String& S);
