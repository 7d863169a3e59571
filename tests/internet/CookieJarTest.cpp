// The collection's cookies: RFC 6265 storage and matching, and what the download engine sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "TestHttpServer.h"
#include "VyxCookieJar.h"
#include "VyxDownloads.h"

namespace {

constexpr int64_t Now2024 = 1704067200;  // 2024-01-01 00:00:00 UTC

// One Set-Cookie value together with the URL of the response that carried it; the URL supplies the
// default host and path and limits which Domain is accepted.
struct TSet {
  const char* Url;
  const char* Header;
};

struct TJarCase {
  const char* Id;
  std::vector<TSet> Sets;  // in order, all at Now2024
  const char* AskUrl;
  // May lie after Now2024, which lets a row watch a cookie expire without waiting.
  int64_t AskAt;
  const char* Expected;  // the Cookie header
};

class CookieJar : public testing::TestWithParam<TJarCase> {};

TEST_P(CookieJar, SendsWhatBelongsToTheRequest) {
  const TJarCase& C = GetParam();
  TVyxCookieJar Jar;
  // The return value is not looked at: a refused cookie shows itself by missing from the header
  // asked for below.
  for (const TSet& S : C.Sets) Jar.SetCookie(S.Header, S.Url, Now2024);
  EXPECT_EQ(Jar.CookieHeader(C.AskUrl, C.AskAt), C.Expected);
}

// A domain matches at a dot only, so example.com covers img.example.com but not badexample.com.
// Paths work alike: /docs covers /docs/a.htm but not /docsx. The default path is the folder of the
// URL without its query, so "/a?b/c" gives "/". Max-Age=100 still counts after 99 seconds and has
// ended at 100. Longer paths go first, then older cookies, and replacing a value keeps the old
// place: a=1, b=2, a=3 gives "a=3; b=2".
const TJarCase JarCases[] = {
    {"HostOnlyStaysOnItsHost", {{"http://a.example/", "x=1"}}, "http://b.a.example/", Now2024, ""},
    {"HostOnlySentToItsHost", {{"http://a.example/", "x=1"}}, "http://A.EXAMPLE:8080/p", Now2024, "x=1"},
    {"DomainReachesSubdomains",
     {{"http://www.example.com/", "x=1; Domain=example.com"}},
     "http://img.example.com/",
     Now2024,
     "x=1"},
    {"DomainLeadingDot",
     {{"http://www.example.com/", "x=1; domain=.Example.COM"}},
     "http://example.com/",
     Now2024,
     "x=1"},
    {"ForeignDomainRefused", {{"http://www.example.com/", "x=1; Domain=evil.com"}}, "http://evil.com/", Now2024, ""},
    {"TopLevelDomainRefused", {{"http://www.example.com/", "x=1; Domain=com"}}, "http://other.com/", Now2024, ""},
    {"SuffixIsNotALabel",
     {{"http://www.example.com/", "x=1; Domain=example.com"}},
     "http://badexample.com/",
     Now2024,
     ""},
    {"AddressHasNoParent", {{"http://127.0.0.1/", "x=1; Domain=0.0.1"}}, "http://127.0.0.1/", Now2024, ""},
    {"PathAttributeMatches", {{"http://h/", "x=1; Path=/docs"}}, "http://h/docs/a.htm", Now2024, "x=1"},
    {"PathIsNoPrefixOfAName", {{"http://h/", "x=1; Path=/docs"}}, "http://h/docsx", Now2024, ""},
    {"PathNotAbove", {{"http://h/", "x=1; Path=/docs"}}, "http://h/", Now2024, ""},
    {"DefaultPathIsTheFolder", {{"http://h/a/b/page.htm", "x=1"}}, "http://h/a/b/c.htm", Now2024, "x=1"},
    {"DefaultPathNotAbove", {{"http://h/a/b/page.htm", "x=1"}}, "http://h/a/other.htm", Now2024, ""},
    {"SecureNotOverHttp", {{"https://h/", "x=1; Secure"}}, "http://h/", Now2024, ""},
    {"SecureOverHttps", {{"https://h/", "x=1; Secure"}}, "https://h/", Now2024, "x=1"},
    {"MaxAgeZeroRemoves", {{"http://h/", "x=1"}, {"http://h/", "x=2; Max-Age=0"}}, "http://h/", Now2024, ""},
    {"NegativeMaxAgeRemoves", {{"http://h/", "x=1"}, {"http://h/", "x=2; Max-Age=-5"}}, "http://h/", Now2024, ""},
    {"MaxAgeRunsOut", {{"http://h/", "x=1; Max-Age=100"}}, "http://h/", Now2024 + 100, ""},
    {"MaxAgeStillRunning", {{"http://h/", "x=1; Max-Age=100"}}, "http://h/", Now2024 + 99, "x=1"},
    {"ExpiredIsNotKept", {{"http://h/", "x=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT"}}, "http://h/", Now2024, ""},
    {"FutureExpiresKept", {{"http://h/", "x=1; Expires=Thu, 01 Jan 2037 00:00:00 GMT"}}, "http://h/", Now2024, "x=1"},
    {"MaxAgeBeatsExpires",
     {{"http://h/", "x=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=60"}},
     "http://h/",
     Now2024,
     "x=1"},
    {"BadMaxAgeIgnored", {{"http://h/", "x=1; Max-Age=soon"}}, "http://h/", Now2024 + 86400 * 365, "x=1"},
    {"OneCookiePerNameDomainPath", {{"http://h/", "x=1"}, {"http://h/", "x=2"}}, "http://h/", Now2024, "x=2"},
    {"SameNameOtherPathLongerFirst",
     {{"http://h/", "x=1; Path=/"}, {"http://h/", "x=2; Path=/a"}},
     "http://h/a/b",
     Now2024,
     "x=2; x=1"},
    {"ReplacedKeepsItsPlace",
     {{"http://h/", "a=1"}, {"http://h/", "b=2"}, {"http://h/", "a=3"}},
     "http://h/",
     Now2024,
     "a=3; b=2"},
    {"NamelessIgnored",
     {{"http://h/", "=1"}, {"http://h/", "noequals"}, {"http://h/", " = 2"}},
     "http://h/",
     Now2024,
     ""},
    {"ControlCharacterRefused", {{"http://h/", "x=1\x01y"}}, "http://h/", Now2024, ""},
    {"QueryIsNoPath", {{"http://h/a?b/c", "x=1"}}, "http://h/x", Now2024, "x=1"},
    {"OtherSchemesHaveNone", {{"ftp://h/", "x=1"}}, "ftp://h/", Now2024, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CookieJar, testing::ValuesIn(JarCases),
                         [](const auto& I) { return std::string(I.param.Id); });

// No row expects a time before 1970, so the sign of Unix can carry the verdict: below zero the
// text must be refused.
struct TDateCase {
  const char* Id;
  const char* Text;
  int64_t Unix;  // -1: not a date
};

class CookieDate : public testing::TestWithParam<TDateCase> {};

TEST_P(CookieDate, ReadsAsRfc6265Says) {
  int64_t T = 0;
  bool Ok = TVyxCookieJar::ParseCookieDate(GetParam().Text, T);
  // The verdict is compared for each row, but the time only after a success, since T has no agreed
  // value when parsing fails.
  EXPECT_EQ(Ok, GetParam().Unix >= 0);
  if (Ok) {
    EXPECT_EQ(T, GetParam().Unix);
  }
}

// Two-digit years from 70 on belong to 19xx and those below to 20xx, so 94 is 1994 and 37 is 2037.
// The day is checked against the real month: 29 Feb passes in 2024 and fails in 2023. Hours end at
// 23, a time of day is required, and years start at 1601.
INSTANTIATE_TEST_SUITE_P(Cases, CookieDate,
                         testing::Values(TDateCase{"Imf", "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                                         TDateCase{"Rfc850TwoDigitYear", "Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
                                         TDateCase{"Asctime", "Sun Nov  6 08:49:37 1994", 784111777},
                                         TDateCase{"YearBelow70Is20xx", "Thu, 01 Jan 37 00:00:00 GMT", 2114380800},
                                         TDateCase{"LeapDay", "29 Feb 2024 12:00:00", 1709208000},
                                         TDateCase{"NoLeapDay", "29 Feb 2023 12:00:00", -1},
                                         TDateCase{"DayOutOfRange", "32 Jan 2024 12:00:00", -1},
                                         TDateCase{"HourOutOfRange", "01 Jan 2024 24:00:00", -1},
                                         TDateCase{"NoTime", "01 Jan 2024", -1},
                                         TDateCase{"YearBefore1601", "01 Jan 1600 00:00:00", -1},
                                         TDateCase{"Empty", "", -1}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(CookieJarLimits, AHostileServerCannotGrowTheJarWithoutBound) {
  TVyxCookieJar Jar;
  // 10000 cookies spread over 200 hosts make 50 for each host, which puts the pressure on the
  // limit for the whole jar.
  for (int I = 0; I < 10000; ++I)
    Jar.SetCookie("c" + std::to_string(I) + "=v", "http://h" + std::to_string(I % 200) + "/", Now2024);
  EXPECT_LE(Jar.Cookies().size(), TVyxCookieJar::MaxCookies);
  // Now 500 cookies for a single host, to reach the limit per domain.
  for (int I = 0; I < 500; ++I) Jar.SetCookie("d" + std::to_string(I) + "=v", "http://one/", Now2024);
  size_t One = 0;
  for (const TVyxCookie& C : Jar.Cookies()) One += C.Domain == "one";
  // Exactly the limit, not just at most: making room must not throw out more than needed.
  EXPECT_EQ(One, TVyxCookieJar::MaxPerDomain);
  // The newest stay.
  EXPECT_NE(Jar.CookieHeader("http://one/", Now2024).find("d499=v"), String::npos);
  // The value alone is as long as a whole cookie may be, so with its name it is too long and
  // SetCookie reports the refusal.
  EXPECT_FALSE(Jar.SetCookie("big=" + std::string(TVyxCookieJar::MaxCookieBytes, 'x'), "http://one/", Now2024));
}

// Headers twice as long take at most three times as long, however full the jar is.
TEST(CookieJarLimits, TimeGrowsLinearlyWithTheHeaders) {
  // Builds a response head with N cookies spread over 997 domains and 13 paths.
  auto Headers = [](int N) {
    std::string H = "HTTP/1.1 200 OK\r\n";
    for (int I = 0; I < N; ++I)
      H += "Set-Cookie: n" + std::to_string(I) + "=v; Domain=d" + std::to_string(I % 997) + ".example; Path=/p" +
           std::to_string(I % 13) + "\r\n";
    return H;
  };
  // Each run starts with an empty jar, so no round profits or suffers from the one before.
  auto Once = [](const std::string& H) {
    TVyxCookieJar Jar;
    auto T0 = std::chrono::steady_clock::now();
    // Six hosts, from d0 to d995. Each may set cookies for its own domain only, so of 6000 lines
    // about six are stored per call and the others have to be parsed and refused.
    for (int I = 0; I < 997; I += 199) Jar.SetFromHeaders(H, "http://www.d" + std::to_string(I) + ".example/", Now2024);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  };
  std::string Small = Headers(6000), Large = Headers(12000);
  // Both sides interleaved, the best of several rounds each, so that a busy machine does not decide.
  double A = 1e9, B = 1e9;
  // The smallest time of seven rounds is the one least disturbed by other work on the machine.
  for (int R = 0; R < 7; ++R) {
    A = std::min(A, Once(Small));
    B = std::min(B, Once(Large));
  }
  // Twice the input should take about twice as long; quadratic work would take four times, so 3
  // tells the two apart and leaves room for noise.
  EXPECT_LT(B / A, 3.0) << A << " s, then " << B << " s";
}

// Against the local server: what one item of a collection received is sent by the next one only
// where it belongs.
class EngineCookies : public testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so the jar starts empty and request numbers start
  // at 0.
  TTestHttpServer Server;
  TVyxDownloads D;

  // Process has to be done when it returns, because the tests read the server's record straight
  // after. Each call adds a new item to the same collection, so the shared jar is the only way a
  // cookie gets from one to the next.
  void Fetch(const std::string& Url) {
    TVyxDownloadItem* I = D.Add();
    I->URL = Url;
    I->Process();
  }
  std::string SentCookie(size_t Request) { return Server.Requests().at(Request).Header("Cookie"); }
};

TEST_F(EngineCookies, FollowPathHostSecureAndExpiry) {
  TTestResponse Set;
  Set.Headers = {{"Set-Cookie", "sid=1; Path=/app"},
                 {"Set-Cookie", "all=2; Path=/"},
                 {"Set-Cookie", "tls=3; Path=/; Secure"},
                 {"Set-Cookie", "old=4; Path=/; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
                 {"Set-Cookie", "gone=5; Path=/; Max-Age=0"},
                 {"Set-Cookie", "=nameless; Path=/"}};
  // The login page alone hands out cookies; the "*" entry answers the other paths without any, so
  // what later requests send stems from the first response.
  Server.On("/app/login", Set);
  Server.On("*", TTestResponse());
  Fetch(Server.Url("/app/login"));
  Fetch(Server.Url("/app/page"));
  Fetch(Server.Url("/other"));
  std::string Localhost = Server.Url("/app/page");
  Localhost.replace(Localhost.find("127.0.0.1"), 9, "localhost");
  Fetch(Localhost);
  // Stops here on a wrong count, as the checks below index the requests.
  ASSERT_EQ(Server.RequestCount(), 4u);
  EXPECT_EQ(SentCookie(0), "");
  // sid goes first for its longer path. tls needs https, old and gone had expired on arrival, and
  // the nameless one was never stored.
  EXPECT_EQ(SentCookie(1), "sid=1; all=2");
  EXPECT_EQ(SentCookie(2), "all=2");
  EXPECT_EQ(SentCookie(3), "");  // another host
}

TEST_F(EngineCookies, ALaterCookieReplacesAndMaxAgeZeroRemoves) {
  int Calls = 0;
  // The first answer sets a and b, the second changes a and removes b, the third sets nothing.
  // Each effect shows in the request after it, so three fetches are needed to see both.
  Server.On("/set", [&Calls](const TTestRequest&) {
    TTestResponse R;
    ++Calls;
    if (Calls == 1) R.Headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=1"}};
    if (Calls == 2) R.Headers = {{"Set-Cookie", "a=2"}, {"Set-Cookie", "b=0; Max-Age=0"}};
    return R;
  });
  Fetch(Server.Url("/set"));
  Fetch(Server.Url("/set"));
  Fetch(Server.Url("/set"));
  ASSERT_EQ(Server.RequestCount(), 3u);
  EXPECT_EQ(SentCookie(1), "a=1; b=1");
  EXPECT_EQ(SentCookie(2), "a=2");
}

TEST_F(EngineCookies, CallerLinesAreCookiePairsOnly) {
  Server.On("*", TTestResponse());
  // The real clock is used here instead of Now2024, as the item sends its request in real time.
  D.GetCookieJar().SetCookie("s=jar", Server.Url("/"), std::time(nullptr));
  D.GetCookieJar().SetCookie("k=jar", Server.Url("/"), std::time(nullptr));
  TVyxDownloadItem* I = D.Add();
  I->URL = Server.Url("/x");
  // The mix has repeated names, attribute names posing as cookies, a line without a name, and one
  // with a line break that would otherwise start a header of its own.
  for (const char* L : {"a=1", "=nameless", "Domain=x.com", "Max-Age=3", "secure", "a=2", "k=mine", "bad=\r\nX: y"})
    I->GetSetCookies()->Add(L);
  I->Process();
  ASSERT_EQ(Server.RequestCount(), 1u);
  // The later a=2 replaces a=1. The caller's k wins over the jar's, and the jar's remaining s
  // follows the caller's pairs.
  EXPECT_EQ(SentCookie(0), "a=2; k=mine; s=jar");
}

}  // namespace
