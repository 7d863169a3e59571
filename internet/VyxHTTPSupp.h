// HTTP text functions: cookies of a response, cookie headers, URL encoding, header fields and dates.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

// Keeps ! $ ' ( ) * - . 0-9 @ A-Z _ a-z, turns a blank into SpaceReplacement and every other byte
// into %XX.
String HTTPEncode(const String& Text, const String& SpaceReplacement = "+");
// "+" is a blank, "%%" a percent sign, "%XX" the byte XX; reading stops at a NUL. A "%" that ends
// the text becomes a blank; any other "%" not followed by two hexadecimal digits is kept as it is
// (outside text never makes decoding fail).
String HTTPDecode(const String& Text);
// Appends the fields of Content (as ExtractStrings splits them), decoded and stripped of quote
// characters on request.
void ExtractHeaderFields(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                         TStrings* Strings, Boolean Decode, Boolean StripQuotes = false);
void ExtractHTTPFields(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                       TStrings* Strings, Boolean StripQuotes = false);
// The values of every line that begins with Name (case-insensitive), joined by "; ". Lines end at a
// NUL or a CR LF.
String HTTPGetHeader(const String& Headers, const String& Name);
// The same over a NUL-terminated text whose lines end at CR LF; a line matches when it contains Name.
String HTTPGetHeader(const char* Headers, const String& Name);
// Appends the name=value fields of the Set-Cookie headers to Strings. With DeleteEx, the cookie
// attributes (expires, domain, path, max-age, secure, httponly, samesite) are removed from the
// whole list, so that only cookie pairs stay.
void ExtractSetCookies(const String& Headers, TStrings* Strings, Boolean DeleteEx);
String ExtractSetCookies(const String& Headers, Boolean DeleteEx);
// "a=1; b=2" from the lines that are not named expires or path.
String BuildCookies(TStrings* Strings);
String BuildCookies(const String& Text);
// "Sun, 06 Nov 1994 08:49:37 GMT" and "Sunday, 06-Nov-94 08:49:37 GMT"; 0 when the month or day is
// out of range. Raises EConvertError where a number is expected and none stands, or for a date or
// time that does not exist. The zone is ignored.
TDateTime ParseDate(const String& Text);
// Letters of Format: D day, M month, J month name, Y year, H hour, N minute, S second, L AM/PM,
// "-" any token; other characters must match a one-character token. 0 on any failure.
TDateTime ParseDateEx(const String& Text, const String& Format);
