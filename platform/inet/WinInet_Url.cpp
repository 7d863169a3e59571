// URL splitting, building, combining and canonicalizing.
#include <cstring>

#include "SysUtils.h"
#include "WinInet.h"
#include "WinInetInternal.h"

namespace {

bool IsSchemeChar(char C, bool First) {
  if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) return true;
  if (First) return false;
  return (C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.';
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// A "%" not followed by two hexadecimal digits stays as it is.
String Decode(const String& S) {
  String R;
  R.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '%' && I + 2 < S.size()) {
      int H = HexValue(S[I + 1]), L = HexValue(S[I + 2]);
      if (H >= 0 && L >= 0) {
        R += char(H * 16 + L);
        I += 2;
        continue;
      }
    }
    R += S[I];
  }
  return R;
}

bool IsUnsafe(unsigned char C) {
  return C <= 0x20 || C >= 0x7F || std::strchr("<>\"{}|\\^`", C) != nullptr;
}

String Escape(const String& S, bool BrowserMode, bool SpacesOnly) {
  static const char Hex[] = "0123456789ABCDEF";
  String R;
  bool Tail = false;
  for (unsigned char C : S) {
    if (C == '?' || C == '#') Tail = true;
    bool Esc = SpacesOnly ? C == ' ' : IsUnsafe(C);
    if (Esc && !(BrowserMode && Tail)) {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    } else {
      R += char(C);
    }
  }
  return R;
}

bool CopyOut(const String& S, char* Buffer, DWORD* Length) {
  if (!Length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!Buffer || *Length < S.size() + 1) {
    *Length = DWORD(S.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memcpy(Buffer, S.data(), S.size());
  Buffer[S.size()] = 0;
  *Length = DWORD(S.size());
  return true;
}

// One component of URL_COMPONENTS: pointed into the URL, or copied into the caller's buffer.
bool SetPart(char*& Ptr, DWORD& Len, const char* Url, const TVyxUrlParts::TSpan& Span, bool DecodeIt) {
  if (Len == 0 && Ptr == nullptr) return true;  // not asked for
  String Text(Url + Span.Start, Span.Length);
  if (Ptr == nullptr) {
    Ptr = const_cast<char*>(Url + Span.Start);
    Len = DWORD(Span.Length);
    return true;
  }
  if (DecodeIt) Text = Decode(Text);
  if (Text.size() + 1 > Len) {
    Len = DWORD(Text.size() + 1);
    return false;
  }
  std::memcpy(Ptr, Text.data(), Text.size());
  Ptr[Text.size()] = 0;
  Len = DWORD(Text.size());
  return true;
}

}  // namespace

INTERNET_SCHEME VyxSchemeNumber(const String& Scheme) {
  if (SameText(Scheme, "http")) return INTERNET_SCHEME_HTTP;
  if (SameText(Scheme, "https")) return INTERNET_SCHEME_HTTPS;
  if (SameText(Scheme, "ftp")) return INTERNET_SCHEME_FTP;
  if (SameText(Scheme, "file")) return INTERNET_SCHEME_FILE;
  if (SameText(Scheme, "gopher")) return INTERNET_SCHEME_GOPHER;
  if (SameText(Scheme, "news")) return INTERNET_SCHEME_NEWS;
  if (SameText(Scheme, "mailto")) return INTERNET_SCHEME_MAILTO;
  return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT VyxDefaultPort(INTERNET_SCHEME Scheme) {
  switch (Scheme) {
    case INTERNET_SCHEME_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    case INTERNET_SCHEME_FTP: return INTERNET_DEFAULT_FTP_PORT;
    case INTERNET_SCHEME_GOPHER: return 70;
    default: return INTERNET_INVALID_PORT_NUMBER;
  }
}

bool VyxSplitUrl(const String& Url, TVyxUrlParts& P) {
  P = TVyxUrlParts();
  size_t N = Url.size(), I = 0;
  while (I < N && IsSchemeChar(Url[I], I == 0)) ++I;
  if (I == 0 || I >= N || Url[I] != ':') return false;
  P.Scheme = {0, I};
  size_t Pos = I + 1;
  if (Url.compare(Pos, 2, "//") == 0) {
    P.HasAuthority = true;
    Pos += 2;
    size_t End = Pos;
    while (End < N && Url[End] != '/' && Url[End] != '?' && Url[End] != '#' && Url[End] != '\\') ++End;
    size_t At = Url.rfind('@', End == 0 ? 0 : End - 1);
    size_t HostStart = Pos;
    if (At != String::npos && At >= Pos && At < End) {
      size_t Colon = Url.find(':', Pos);
      if (Colon != String::npos && Colon < At) {
        P.User = {Pos, Colon - Pos};
        P.Password = {Colon + 1, At - Colon - 1};
        P.HasPassword = true;
      } else {
        P.User = {Pos, At - Pos};
      }
      P.HasUser = true;
      HostStart = At + 1;
    }
    size_t HostEnd = End;
    if (HostStart < End && Url[HostStart] == '[') {  // IPv6 literal
      size_t Close = Url.find(']', HostStart);
      if (Close == String::npos || Close >= End) return false;
      HostEnd = Close + 1;
    } else {
      size_t Colon = Url.find(':', HostStart);
      if (Colon != String::npos && Colon < End) HostEnd = Colon;
    }
    P.Host = {HostStart, HostEnd - HostStart};
    if (HostEnd < End) {
      if (Url[HostEnd] != ':') return false;
      String PortText = Url.substr(HostEnd + 1, End - HostEnd - 1);
      if (!PortText.empty()) {
        for (char C : PortText)
          if (C < '0' || C > '9') return false;
        if (PortText.size() > 5 || std::stoi(PortText) > 65535) return false;
        P.Port = Integer(std::stoi(PortText));
      }
    }
    Pos = End;
  }
  size_t Extra = Url.find_first_of("?#", Pos);
  if (Extra == String::npos) Extra = N;
  P.Path = {Pos, Extra - Pos};
  P.Extra = {Extra, N - Extra};
  return true;
}

BOOL InternetCrackUrl(const char* Url, DWORD UrlLength, DWORD Flags, URL_COMPONENTS* UC) {
  if (!Url || !UC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  String Text = UrlLength == 0 ? String(Url) : String(Url, UrlLength);
  TVyxUrlParts P;
  if (!VyxSplitUrl(Text, P)) {
    SetLastError(Text.find(':') == String::npos ? ERROR_INTERNET_UNRECOGNIZED_SCHEME : ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  // Parts that point into the URL must point into the caller's text, not into our copy.
  const char* Base = Url;
  bool DecodeIt = (Flags & (ICU_DECODE | ICU_ESCAPE)) != 0;
  String Scheme = P.Part(Text, P.Scheme);
  UC->nScheme = VyxSchemeNumber(Scheme);
  UC->nPort = P.Port >= 0 ? INTERNET_PORT(P.Port) : VyxDefaultPort(UC->nScheme);
  bool Ok = SetPart(UC->lpszScheme, UC->dwSchemeLength, Base, P.Scheme, false);
  Ok = SetPart(UC->lpszHostName, UC->dwHostNameLength, Base, P.Host, DecodeIt) && Ok;
  Ok = SetPart(UC->lpszUserName, UC->dwUserNameLength, Base, P.User, DecodeIt) && Ok;
  Ok = SetPart(UC->lpszPassword, UC->dwPasswordLength, Base, P.Password, DecodeIt) && Ok;
  Ok = SetPart(UC->lpszUrlPath, UC->dwUrlPathLength, Base, P.Path, DecodeIt) && Ok;
  Ok = SetPart(UC->lpszExtraInfo, UC->dwExtraInfoLength, Base, P.Extra, DecodeIt) && Ok;
  if (!Ok) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

BOOL InternetCreateUrl(const URL_COMPONENTS* UC, DWORD Flags, char* Url, DWORD* UrlLength) {
  if (!UC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto Part = [](const char* P, DWORD L) { return P ? (L ? String(P, L) : String(P)) : String(); };
  String Scheme = Part(UC->lpszScheme, UC->dwSchemeLength);
  INTERNET_SCHEME N = UC->nScheme;
  if (Scheme.empty()) {
    switch (N) {
      case INTERNET_SCHEME_HTTP: Scheme = "http"; break;
      case INTERNET_SCHEME_HTTPS: Scheme = "https"; break;
      case INTERNET_SCHEME_FTP: Scheme = "ftp"; break;
      case INTERNET_SCHEME_FILE: Scheme = "file"; break;
      default: SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME); return FALSE;
    }
  } else if (N == INTERNET_SCHEME_DEFAULT || N == INTERNET_SCHEME_UNKNOWN) {
    N = VyxSchemeNumber(Scheme);
  }
  String Host = Part(UC->lpszHostName, UC->dwHostNameLength);
  String User = Part(UC->lpszUserName, UC->dwUserNameLength);
  String Pass = Part(UC->lpszPassword, UC->dwPasswordLength);
  String Path = Part(UC->lpszUrlPath, UC->dwUrlPathLength);
  String Extra = Part(UC->lpszExtraInfo, UC->dwExtraInfoLength);
  String R = Scheme + ":";
  if (!Host.empty() || N == INTERNET_SCHEME_FILE || N == INTERNET_SCHEME_HTTP || N == INTERNET_SCHEME_HTTPS ||
      N == INTERNET_SCHEME_FTP) {
    R += "//";
    if (!User.empty()) {
      R += User;
      if (!Pass.empty()) R += ":" + Pass;
      R += "@";
    }
    R += Host;
    if (UC->nPort != 0 && UC->nPort != VyxDefaultPort(N)) R += ":" + IntToStr(Integer(UC->nPort));
    if (!Path.empty() && Path[0] != '/' && !Host.empty()) R += "/";
  }
  String Tail = Path + Extra;
  if (Flags & ICU_ESCAPE) Tail = Escape(Tail, false, false);
  R += Tail;
  return CopyOut(R, Url, UrlLength);
}

String VyxRemoveDotSegments(const String& Path) {
  // RFC 3986 section 5.2.4.
  String In = Path, Out;
  while (!In.empty()) {
    if (In.compare(0, 3, "../") == 0) In.erase(0, 3);
    else if (In.compare(0, 2, "./") == 0) In.erase(0, 2);
    else if (In.compare(0, 3, "/./") == 0) In.erase(0, 2);
    else if (In == "/.") In = "/";
    else if (In.compare(0, 4, "/../") == 0 || In == "/..") {
      In = In.size() == 3 ? String("/") : In.substr(3);
      size_t L = Out.rfind('/');
      Out.erase(L == String::npos ? 0 : L);
    } else if (In == "." || In == "..") In.clear();
    else {
      size_t Start = In[0] == '/' ? 1 : 0;
      size_t Next = In.find('/', Start);
      if (Next == String::npos) Next = In.size();
      Out += In.substr(0, Next);
      In.erase(0, Next);
    }
  }
  return Out;
}

namespace {

struct TRef {
  String Scheme, Authority, Path, Query, Fragment;
  bool HasScheme = false, HasAuthority = false, HasQuery = false, HasFragment = false;
};

// RFC 3986 appendix B, without requiring a known scheme.
TRef ParseRef(const String& S) {
  TRef R;
  size_t I = 0;
  while (I < S.size() && IsSchemeChar(S[I], I == 0)) ++I;
  size_t Pos = 0;
  if (I > 0 && I < S.size() && S[I] == ':') {
    R.HasScheme = true;
    R.Scheme = S.substr(0, I);
    Pos = I + 1;
  }
  if (S.compare(Pos, 2, "//") == 0) {
    R.HasAuthority = true;
    size_t End = S.find_first_of("/?#", Pos + 2);
    if (End == String::npos) End = S.size();
    R.Authority = S.substr(Pos + 2, End - Pos - 2);
    Pos = End;
  }
  size_t End = S.find_first_of("?#", Pos);
  if (End == String::npos) End = S.size();
  R.Path = S.substr(Pos, End - Pos);
  Pos = End;
  if (Pos < S.size() && S[Pos] == '?') {
    R.HasQuery = true;
    End = S.find('#', Pos);
    if (End == String::npos) End = S.size();
    R.Query = S.substr(Pos + 1, End - Pos - 1);
    Pos = End;
  }
  if (Pos < S.size() && S[Pos] == '#') {
    R.HasFragment = true;
    R.Fragment = S.substr(Pos + 1);
  }
  return R;
}

String Recompose(const TRef& R) {
  String S;
  if (R.HasScheme) S += R.Scheme + ":";
  if (R.HasAuthority) S += "//" + R.Authority;
  S += R.Path;
  if (R.HasQuery) S += "?" + R.Query;
  if (R.HasFragment) S += "#" + R.Fragment;
  return S;
}

String Finish(String S, DWORD Flags) {
  if (Flags & ICU_DECODE) return Decode(S);
  if (Flags & ICU_NO_ENCODE) return S;
  return Escape(S, (Flags & ICU_BROWSER_MODE) != 0, (Flags & ICU_ENCODE_SPACES_ONLY) != 0);
}

}  // namespace

String VyxCombineUrl(const String& BaseUrl, const String& RelativeUrl, DWORD Flags) {
  bool Meta = (Flags & ICU_NO_META) == 0;
  auto Dots = [Meta](const String& P) { return Meta ? VyxRemoveDotSegments(P) : P; };
  TRef B = ParseRef(BaseUrl), R = ParseRef(RelativeUrl), T;
  if (R.HasScheme) {
    T = R;
    T.Path = Dots(R.Path);
  } else {
    if (R.HasAuthority) {
      T = R;
      T.Path = Dots(R.Path);
    } else {
      if (R.Path.empty()) {
        T.Path = B.Path;
        T.HasQuery = R.HasQuery ? true : B.HasQuery;
        T.Query = R.HasQuery ? R.Query : B.Query;
      } else {
        if (R.Path[0] == '/') {
          T.Path = Dots(R.Path);
        } else {
          String Merged;
          if (B.HasAuthority && B.Path.empty()) Merged = "/" + R.Path;
          else {
            size_t L = B.Path.rfind('/');
            Merged = (L == String::npos ? String() : B.Path.substr(0, L + 1)) + R.Path;
          }
          T.Path = Dots(Merged);
        }
        T.HasQuery = R.HasQuery;
        T.Query = R.Query;
      }
      T.HasAuthority = B.HasAuthority;
      T.Authority = B.Authority;
    }
    T.HasScheme = B.HasScheme;
    T.Scheme = B.Scheme;
  }
  T.HasFragment = R.HasFragment;
  T.Fragment = R.Fragment;
  return Finish(Recompose(T), Flags);
}

BOOL InternetCombineUrl(const char* BaseUrl, const char* RelativeUrl, char* Buffer, DWORD* BufferLength,
                        DWORD Flags) {
  if (!BaseUrl || !RelativeUrl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TVyxUrlParts P;
  if (!VyxSplitUrl(BaseUrl, P) && !VyxSplitUrl(RelativeUrl, P)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  return CopyOut(VyxCombineUrl(BaseUrl, RelativeUrl, Flags), Buffer, BufferLength);
}

BOOL InternetCanonicalizeUrl(const char* Url, char* Buffer, DWORD* BufferLength, DWORD Flags) {
  if (!Url) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TVyxUrlParts P;
  if (!VyxSplitUrl(Url, P)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  TRef R = ParseRef(Url);
  if ((Flags & ICU_NO_META) == 0) R.Path = VyxRemoveDotSegments(R.Path);
  if (R.HasAuthority && R.Path.empty()) R.Path = "/";
  return CopyOut(Finish(Recompose(R), Flags), Buffer, BufferLength);
}

String VyxEscapeUnsafe(const String& S) { return Escape(S, false, false); }
