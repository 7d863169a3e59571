// The HTTP header, cookie and date parsers, and the download engine's cookie jar. The input is the
// headers, a NUL, then a date text and (after a second NUL) a date format.
#include "FuzzSupport.h"
#include "VyxCookieJar.h"
#include "VyxHTTPSupp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String Headers, Rest, Date, DateFormat;
  vyxfuzz::Split(vyxfuzz::Bytes(Data, Size), Headers, Rest);
  vyxfuzz::Split(Rest, Date, DateFormat);
  try {
    HTTPGetHeader(Headers, "Set-Cookie");
    HTTPGetHeader(Headers, "Content-Type");
    HTTPGetHeader(Headers.c_str(), "Location");
    TStringList Cookies, Fields;
    ExtractSetCookies(Headers, &Cookies, Size & 1);
    BuildCookies(&Cookies);
    BuildCookies(Headers);
    ExtractHeaderFields(TSysCharSet{';', ','}, TSysCharSet{' ', '\t'}, Headers, &Fields, true, true);
    ExtractHTTPFields(TSysCharSet{'&'}, TSysCharSet{' '}, Headers, &Fields);
    HTTPDecode(Headers);
    HTTPEncode(Headers);
  } catch (Exception&) {
  }
  try {
    // The jar takes what a server sends and gives back what belongs to each request.
    TVyxCookieJar Jar;
    const int64_t Now = 1718000000;
    Jar.SetFromHeaders(Headers, "http://www.example.com/a/b", Now);
    Jar.SetFromHeaders(Headers, "https://example.com/", Now);
    Jar.CookieHeader("http://www.example.com/a/b/c", Now);
    Jar.CookieHeader("https://sub.www.example.com/", Now + 86400);
    int64_t Unix = 0;
    TVyxCookieJar::ParseCookieDate(Date, Unix);
  } catch (Exception&) {
  }
  try {
    ParseDate(Date);
  } catch (Exception&) {
  }
  try {
    ParseDateEx(Date, DateFormat);
  } catch (Exception&) {
  }
  return 0;
}
