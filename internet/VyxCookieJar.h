// The cookies a download collection has received, kept and sent back as RFC 6265 says: each
// cookie belongs to a domain (the host itself unless the server named a parent domain) and a path,
// may be for secure connections only, and ends at its Max-Age or Expires time. A name, domain and
// path hold one cookie; a later one replaces it, and an expired one (Max-Age=0 included) removes it.
//
// Set-Cookie headers are outside input: a header is read in time linear in its length, and the jar
// holds at most MaxCookies cookies (MaxPerDomain a domain), dropping the oldest, each at most
// MaxCookieBytes long. Safe to use from several worker threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "SysUtils.h"

struct TVyxCookie {
  String Name, Value;
  String Domain;  // lower case, without a leading dot
  String Path;
  bool HostOnly = true;
  bool Secure = false;
  bool HttpOnly = false;
  int64_t Expires = INT64_MAX;  // Unix seconds; INT64_MAX for a cookie of the session
  uint64_t Created = 0;         // order of creation, kept when a cookie is replaced
};

class TVyxCookieJar {
 public:
  static constexpr size_t MaxCookies = 3000;
  static constexpr size_t MaxPerDomain = 50;
  static constexpr size_t MaxCookieBytes = 4096;

  // Takes every Set-Cookie line of a response's headers (lines split at CR LF, LF or NUL, as
  // WinInet's raw headers come) for a request to URL. Now is in Unix seconds.
  void SetFromHeaders(const String& RawHeaders, const String& URL, int64_t Now);
  // One Set-Cookie value ("a=1; Path=/; Secure"); false when it was ignored.
  bool SetCookie(const String& SetCookieValue, const String& URL, int64_t Now);
  // "name=value; name=value" for a request to URL: longer paths first, then older cookies first.
  // Empty when none matches. Expired cookies are dropped on the way.
  String CookieHeader(const String& URL, int64_t Now);
  // Oldest first.
  std::vector<TVyxCookie> Cookies() const;
  void Clear();

  // RFC 6265 5.1.1: a cookie date to Unix seconds; false when it is not one.
  static bool ParseCookieDate(const String& Text, int64_t& Unix);

 private:
  void Remove(uint64_t Created);

  mutable std::mutex FLock;
  // Every lookup is by key: a server's cookies cost the same however many the jar holds.
  std::map<uint64_t, TVyxCookie> FByAge;                     // by creation
  std::unordered_map<String, uint64_t> FByKey;               // name, domain and path -> creation
  std::unordered_map<String, std::set<uint64_t>> FByDomain;  // domain -> creations
  uint64_t FNextCreated = 0;
};
