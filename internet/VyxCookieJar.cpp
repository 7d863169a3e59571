/*
 * Stores cookies from Set-Cookie values and builds the Cookie header text for a request.
 * SetFromHeaders cuts raw headers into lines and hands each cookie to SetCookie, which parses it,
 * checks it against the sending URL and stores, replaces or removes it. FByAge holds the cookies
 * by creation number, while FByKey and FByDomain hold just those numbers, so the three maps must
 * change together under FLock. CookieHeader finds candidates through FByDomain, filters and sorts
 * them, and drops the expired ones it meets.
 */
#include "VyxCookieJar.h"

#include <algorithm>
#include <cctype>

namespace {

// Host and Path have meaning only when Ok is true; Secure may already be set when parsing stops
// early.
struct TOrigin {
  bool Ok = false;
  bool Secure = false;
  String Host;  // lower case
  String Path;  // "/" when empty; no query
};

// Changes ASCII letters only, so the result does not depend on the locale.
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }

String LowerAscii(String S) {
  for (char& C : S) C = Lower(C);
  return S;
}

bool EqualsNoCase(const String& A, const char* B) {
  size_t N = std::char_traits<char>::length(B);
  if (A.size() != N) return false;
  for (size_t I = 0; I < N; ++I)
    if (Lower(A[I]) != Lower(B[I])) return false;
  return true;
}

String TrimBlanks(const String& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t')) --E;
  return S.substr(B, E - B);
}

TOrigin SplitUrl(const String& URL) {
  TOrigin O;
  size_t Sep = URL.find("://");
  if (Sep == String::npos) return O;
  String Scheme = LowerAscii(URL.substr(0, Sep));
  if (Scheme != "http" && Scheme != "https") return O;
  O.Secure = Scheme == "https";
  size_t AuthStart = Sep + 3;
  size_t AuthEnd = URL.find_first_of("/?#", AuthStart);
  if (AuthEnd == String::npos) AuthEnd = URL.size();
  String Auth = URL.substr(AuthStart, AuthEnd - AuthStart);
  size_t At = Auth.rfind('@');
  if (At != String::npos) Auth.erase(0, At + 1);
  if (!Auth.empty() && Auth[0] == '[') {
    size_t Close = Auth.find(']');
    // A bracketed address keeps its brackets, by which IsIpAddress knows it. Without the closing
    // bracket the host becomes empty and the URL is refused.
    Auth = Close == String::npos ? String() : Auth.substr(0, Close + 1);
  } else {
    size_t Colon = Auth.find(':');
    if (Colon != String::npos) Auth.erase(Colon);
  }
  if (!Auth.empty() && Auth.back() == '.') Auth.pop_back();
  if (Auth.empty()) return O;
  O.Host = LowerAscii(Auth);
  size_t PathEnd = URL.find_first_of("?#", AuthEnd);
  if (PathEnd == String::npos) PathEnd = URL.size();
  if (PathEnd > AuthEnd && URL[AuthEnd] == '/')
    O.Path.assign(URL.begin() + AuthEnd, URL.begin() + PathEnd);
  else
    O.Path = "/";
  O.Ok = true;
  return O;
}

bool IsIpAddress(const String& Host) {
  if (!Host.empty() && Host[0] == '[') return true;
  // Digits and dots alone count as an address; the value of each number is not checked.
  return !Host.empty() && Host.find_first_not_of("0123456789.") == String::npos;
}

// RFC 6265 5.1.3.
bool DomainMatch(const String& Host, const String& Domain) {
  if (Host == Domain) return true;
  if (IsIpAddress(Host) || Host.size() <= Domain.size()) return false;
  return Host.compare(Host.size() - Domain.size(), Domain.size(), Domain) == 0 &&
         Host[Host.size() - Domain.size() - 1] == '.';
}

// RFC 6265 5.1.4.
String DefaultPath(const String& Path) {
  if (Path.empty() || Path[0] != '/') return "/";
  size_t Last = Path.rfind('/');
  // "/a/b" gives "/a" and "/a" gives "/".
  return Last == 0 ? String("/") : Path.substr(0, Last);
}

bool PathMatch(const String& RequestPath, const String& CookiePath) {
  if (RequestPath == CookiePath) return true;
  if (RequestPath.compare(0, CookiePath.size(), CookiePath) != 0) return false;
  // "/a" covers "/a/b" but not "/ab". CookiePath must not be empty, which SetCookie ensures;
  // RequestPath is longer than it here, so the index is in range.
  return CookiePath.back() == '/' || RequestPath[CookiePath.size()] == '/';
}

bool IsDelimiter(unsigned char C) {
  // The colon, 0x3A, is left out so that a time such as 10:18:14 stays one token.
  return C == 0x09 || (C >= 0x20 && C <= 0x2F) || (C >= 0x3B && C <= 0x40) || (C >= 0x5B && C <= 0x60) ||
         (C >= 0x7B && C <= 0x7E);
}

bool LeadingDigits(const String& T, size_t Min, size_t Max, int& Value, size_t& Used) {
  Used = 0;
  Value = 0;
  while (Used < T.size() && Used < Max && std::isdigit((unsigned char)T[Used])) Value = Value * 10 + (T[Used++] - '0');
  if (Used < Min) return false;
  // A longer run of digits is refused, not cut: with Max 2, "2021" fails and so cannot be taken
  // for a day.
  return Used == T.size() || !std::isdigit((unsigned char)T[Used]);
}

}  // namespace

// Each token fills the first part still open that it fits, tried as time, day, month, year. In
// "Wed, 09 Jun 2021 10:18:14 GMT", "Wed" and "GMT" fit none and are passed over. Unix is written
// only on success.
bool TVyxCookieJar::ParseCookieDate(const String& Text, int64_t& Unix) {
  bool FoundTime = false, FoundDay = false, FoundMonth = false, FoundYear = false;
  int Hour = 0, Minute = 0, Second = 0, Day = 0, Month = 0, Year = 0;
  static const char* const Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  size_t P = 0;
  while (P < Text.size()) {
    while (P < Text.size() && IsDelimiter((unsigned char)Text[P])) ++P;
    size_t E = P;
    while (E < Text.size() && !IsDelimiter((unsigned char)Text[E])) ++E;
    if (E == P) break;
    String Tok = Text.substr(P, E - P);
    P = E;
    int V = 0;
    size_t Used = 0;
    if (!FoundTime) {
      // hms-time: 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT, then anything that is not a digit.
      int H = 0, M = 0, S = 0;
      size_t A = 0, B = 0, C = 0;
      if (LeadingDigits(Tok, 1, 2, H, A) && A < Tok.size() && Tok[A] == ':') {
        String R1 = Tok.substr(A + 1);
        if (LeadingDigits(R1, 1, 2, M, B) && B < R1.size() && R1[B] == ':') {
          String R2 = R1.substr(B + 1);
          if (LeadingDigits(R2, 1, 2, S, C)) {
            FoundTime = true;
            Hour = H;
            Minute = M;
            Second = S;
            continue;
          }
        }
      }
    }
    if (!FoundDay && LeadingDigits(Tok, 1, 2, V, Used)) {
      FoundDay = true;
      Day = V;
      continue;
    }
    if (!FoundMonth && Tok.size() >= 3) {
      String Head = LowerAscii(Tok.substr(0, 3));
      bool Hit = false;
      for (int I = 0; I < 12 && !Hit; ++I)
        if (Head == Months[I]) {
          Month = I + 1;
          Hit = true;
        }
      if (Hit) {
        FoundMonth = true;
        continue;
      }
    }
    if (!FoundYear && LeadingDigits(Tok, 2, 4, V, Used)) {
      FoundYear = true;
      Year = V;
      continue;
    }
  }
  // Two-digit years are widened: 94 becomes 1994 and 21 becomes 2021. Years from 100 to 1600 fail
  // the range check below.
  if (FoundYear && Year >= 70 && Year <= 99) Year += 1900;
  if (FoundYear && Year >= 0 && Year <= 69) Year += 2000;
  if (!FoundTime || !FoundDay || !FoundMonth || !FoundYear) return false;
  if (Day < 1 || Day > 31 || Year < 1601 || Hour > 23 || Minute > 59 || Second > 59) return false;
  static const int MonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  // Month is at least 1 here because FoundMonth was checked first. The table allows 29 days in
  // February, so other years need the extra test.
  if (Day > MonthDays[Month - 1] || (Month == 2 && Day == 29 && !Leap)) return false;
  Unix = VyxDaysFromCivil(Year, unsigned(Month), unsigned(Day)) * 86400 + Hour * 3600 + Minute * 60 + Second;
  return true;
}

// Returns false when the cookie is refused; true also covers a removal. Parsing uses local data
// only, so the lock is taken just before the maps are touched.
bool TVyxCookieJar::SetCookie(const String& SetCookieValue, const String& URL, int64_t Now) {
  TOrigin O = SplitUrl(URL);
  if (!O.Ok || SetCookieValue.size() > MaxCookieBytes) return false;
  size_t Semi = SetCookieValue.find(';');
  String Pair = SetCookieValue.substr(0, Semi);
  size_t Eq = Pair.find('=');
  if (Eq == String::npos) return false;  // no name=value: not a cookie
  TVyxCookie C;
  C.Name = TrimBlanks(Pair.substr(0, Eq));
  C.Value = TrimBlanks(Pair.substr(Eq + 1));
  if (C.Name.empty()) return false;
  // A name or value that could end the Cookie header early or start another header is refused.
  for (char Ch : C.Name + C.Value)
    if ((unsigned char)Ch < 0x20 || Ch == 0x7F || Ch == ';') return false;
  bool HaveMaxAge = false, HaveExpires = false;
  int64_t MaxAgeAt = 0, ExpiresAt = 0;
  String DomainAttr, PathAttr;
  while (Semi != String::npos) {
    size_t Next = SetCookieValue.find(';', Semi + 1);
    String Av = SetCookieValue.substr(Semi + 1, (Next == String::npos ? SetCookieValue.size() : Next) - Semi - 1);
    // Moves on before the attribute is handled; npos ends the loop after the last one. A repeated
    // Domain or Path replaces the earlier value.
    Semi = Next;
    size_t AEq = Av.find('=');
    String Name = TrimBlanks(Av.substr(0, AEq));
    String Value = AEq == String::npos ? String() : TrimBlanks(Av.substr(AEq + 1));
    if (EqualsNoCase(Name, "expires")) {
      int64_t T = 0;
      if (ParseCookieDate(Value, T)) {
        HaveExpires = true;
        ExpiresAt = T;
      }
    } else if (EqualsNoCase(Name, "max-age")) {
      // A first character of "-" or a digit, the rest digits; otherwise the attribute is ignored.
      size_t Start = (!Value.empty() && Value[0] == '-') ? 1 : 0;
      if (Value.size() > Start && Value.find_first_not_of("0123456789", Start) == String::npos) {
        HaveMaxAge = true;
        if (Start == 1) {
          MaxAgeAt = INT64_MIN;  // at once
        } else {
          // Long runs of digits saturate instead of overflowing.
          int64_t Secs = 0;
          for (size_t I = 0; I < Value.size() && Secs < int64_t(1) << 40; ++I) Secs = Secs * 10 + (Value[I] - '0');
          // "3600" at Now 1718000000 gives 1718003600. Zero expires at once, and 2^40 seconds or
          // more counts as no expiry; stopping there also keeps the multiplication in range.
          MaxAgeAt = Secs == 0 ? INT64_MIN : (Secs >= (int64_t(1) << 40) ? INT64_MAX : Now + Secs);
        }
      }
    } else if (EqualsNoCase(Name, "domain")) {
      String D = Value;
      if (!D.empty() && D[0] == '.') D.erase(0, 1);
      DomainAttr = LowerAscii(D);
    } else if (EqualsNoCase(Name, "path")) {
      PathAttr = Value;
    } else if (EqualsNoCase(Name, "secure")) {
      C.Secure = true;
    } else if (EqualsNoCase(Name, "httponly")) {
      C.HttpOnly = true;
    }
  }
  // Max-Age wins over Expires, whichever comes first in the text.
  if (HaveMaxAge) {
    C.Expires = MaxAgeAt;
  } else if (HaveExpires) {
    C.Expires = ExpiresAt;
  }
  if (!DomainAttr.empty()) {
    // The server may widen a cookie to a parent domain of its own host, never to another host, an
    // address or a top-level name.
    if (!DomainMatch(O.Host, DomainAttr)) return false;
    if (DomainAttr != O.Host && DomainAttr.find('.') == String::npos) return false;
    C.Domain = DomainAttr;
    C.HostOnly = false;
  } else {
    C.Domain = O.Host;
    C.HostOnly = true;
  }
  C.Path = (PathAttr.empty() || PathAttr[0] != '/') ? DefaultPath(O.Path) : PathAttr;

  std::lock_guard<std::mutex> G(FLock);
  // Name, domain and path together identify a cookie. The NUL between them keeps "ab" + "c" apart
  // from "a" + "bc".
  String Key = C.Name + '\0' + C.Domain + '\0' + C.Path;
  auto Same = FByKey.find(Key);
  bool Expired = C.Expires != INT64_MAX && C.Expires <= Now;
  if (Same != FByKey.end()) {
    uint64_t Created = Same->second;
    if (Expired) {
      Remove(Created);
    } else {
      // A replaced cookie keeps its creation number, and with it its place in the age order. Its
      // key and domain are the same, so the other two maps need no change.
      C.Created = Created;
      FByAge[Created] = C;
    }
    return true;
  }
  if (Expired) return true;  // a removal of a cookie that was not there
  C.Created = FNextCreated++;
  FByKey.emplace(Key, C.Created);
  std::set<uint64_t>& InDomain = FByDomain[C.Domain];
  InDomain.insert(C.Created);
  // Comes after both index updates because it moves C away.
  FByAge.emplace(C.Created, std::move(C));
  // Over a limit, the oldest cookie of the domain (or of the jar) goes.
  if (InDomain.size() > MaxPerDomain) Remove(*InDomain.begin());
  if (FByAge.size() > MaxCookies) Remove(FByAge.begin()->first);
  return true;
}

// The caller must hold FLock; taking it here would lock the same mutex twice. An unknown number is
// ignored.
void TVyxCookieJar::Remove(uint64_t Created) {
  auto It = FByAge.find(Created);
  if (It == FByAge.end()) return;
  const TVyxCookie& C = It->second;
  FByKey.erase(C.Name + '\0' + C.Domain + '\0' + C.Path);
  auto D = FByDomain.find(C.Domain);
  if (D != FByDomain.end()) {
    D->second.erase(Created);
    if (D->second.empty()) FByDomain.erase(D);
  }
  // Must be last: C refers into this entry and the lines above still read it.
  FByAge.erase(It);
}

void TVyxCookieJar::SetFromHeaders(const String& RawHeaders, const String& URL, int64_t Now) {
  size_t P = 0;
  while (P < RawHeaders.size()) {
    // The explicit length 3 is needed to make NUL one of the line ends; without it the string
    // would stop before the NUL.
    size_t E = RawHeaders.find_first_of(String("\r\n\0", 3), P);
    if (E == String::npos) E = RawHeaders.size();
    // "set-cookie:" has 11 characters, so at least one more must follow. The empty piece between
    // CR and LF fails this test too.
    if (E - P > 11 && EqualsNoCase(RawHeaders.substr(P, 11), "set-cookie:"))
      SetCookie(TrimBlanks(RawHeaders.substr(P + 11, E - P - 11)), URL, Now);
    P = E + 1;
  }
}

String TVyxCookieJar::CookieHeader(const String& URL, int64_t Now) {
  TOrigin O = SplitUrl(URL);
  if (!O.Ok) return String();
  std::lock_guard<std::mutex> G(FLock);
  // Only the host and its parent domains can hold cookies for it.
  std::vector<uint64_t> Candidates, Stale;
  for (size_t From = 0; From != String::npos;) {
    auto D = FByDomain.find(O.Host.substr(From));
    if (D != FByDomain.end()) Candidates.insert(Candidates.end(), D->second.begin(), D->second.end());
    if (IsIpAddress(O.Host)) break;
    size_t Dot = O.Host.find('.', From);
    From = Dot == String::npos ? Dot : Dot + 1;
  }
  std::vector<const TVyxCookie*> Hits;
  for (uint64_t Id : Candidates) {
    const TVyxCookie& K = FByAge.at(Id);
    if (K.Expires != INT64_MAX && K.Expires <= Now) {
      Stale.push_back(Id);
      continue;
    }
    if (K.HostOnly ? O.Host != K.Domain : !DomainMatch(O.Host, K.Domain)) continue;
    if (!PathMatch(O.Path, K.Path)) continue;
    if (K.Secure && !O.Secure) continue;
    Hits.push_back(&K);
  }
  std::stable_sort(Hits.begin(), Hits.end(), [](const TVyxCookie* A, const TVyxCookie* B) {
    // Longer paths come first, so "/a/b" goes before "/a"; equal lengths go oldest first.
    if (A->Path.size() != B->Path.size()) return A->Path.size() > B->Path.size();
    return A->Created < B->Created;
  });
  String R;
  for (const TVyxCookie* K : Hits) {
    if (!R.empty()) R += "; ";
    R += K->Name + "=" + K->Value;
  }
  // Only expired cookies among the candidates are dropped; those of unrelated domains stay stored.
  for (uint64_t Id : Stale) Remove(Id);
  return R;
}

// Returns copies, oldest first, so the caller can use them without the lock. Expired cookies still
// stored are included.
std::vector<TVyxCookie> TVyxCookieJar::Cookies() const {
  std::lock_guard<std::mutex> G(FLock);
  std::vector<TVyxCookie> R;
  R.reserve(FByAge.size());
  for (const auto& P : FByAge) R.push_back(P.second);
  return R;
}

// FNextCreated is not reset, so later cookies keep getting higher numbers.
void TVyxCookieJar::Clear() {
  std::lock_guard<std::mutex> G(FLock);
  FByAge.clear();
  FByKey.clear();
  FByDomain.clear();
}
