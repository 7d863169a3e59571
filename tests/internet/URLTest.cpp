// URL splitting, combining and the internet options.
#include <gtest/gtest.h>

#include "VyxInetConst.h"
#include "VyxURLSupp.h"
#include "WinInet.h"

namespace {

String Combine(const String& Base, const String& Rel, DWORD Flags) {
  char Buf[1024];
  DWORD Len = sizeof Buf;
  if (!InternetCombineUrl(Base.c_str(), Rel.c_str(), Buf, &Len, Flags)) return "<fail>";
  return String(Buf, Len);
}

struct TRfcCase {
  const char* Ref;
  const char* Expected;
};

// RFC 3986 section 5.4.1 and 5.4.2, base http://a/b/c/d;p?q (strict parser).
const TRfcCase RfcCases[] = {
    {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
    {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    // Abnormal examples.
    {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
    {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
};

TEST(CombineUrl, Rfc3986Examples) {
  for (const TRfcCase& C : RfcCases) {
    SCOPED_TRACE(C.Ref);
    EXPECT_EQ(Combine("http://a/b/c/d;p?q", C.Ref, 0), C.Expected);
  }
}

// The component's own flags keep dot segments (ICU_NO_META) and leave query text unescaped.
TEST(CombineUrl, ComponentFlagsKeepDotSegments) {
  const TRfcCase Cases[] = {
      {"g", "http://a/b/c/g"},       {"../g", "http://a/b/c/../g"}, {"./g", "http://a/b/c/./g"},
      {"/./g", "http://a/./g"},      {"g?a b", "http://a/b/c/g?a b"}, {"a b/", "http://a/b/c/a%20b"},
      {"//h/x/", "http://h/x"},      {"file.htm", "http://a/b/c/file.htm"},
  };
  for (const TRfcCase& C : Cases) {
    SCOPED_TRACE(C.Ref);
    EXPECT_EQ(CombineURL("http://a/b/c/d;p?q", C.Ref), C.Expected);
  }
}

TEST(CombineUrl, BufferTooSmallGivesTheSize) {
  char Buf[4];
  DWORD Len = sizeof Buf;
  EXPECT_FALSE(InternetCombineUrl("http://a/b", "c", Buf, &Len, 0));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(Len, strlen("http://a/c") + 1);
}

TEST(CanonicalizeUrl, DotsAndEscapes) {
  char Buf[256];
  DWORD Len = sizeof Buf;
  ASSERT_TRUE(InternetCanonicalizeUrl("http://h/a/./b/../c d", Buf, &Len, 0));
  EXPECT_STREQ(Buf, "http://h/a/c%20d");
  Len = sizeof Buf;
  ASSERT_TRUE(InternetCanonicalizeUrl("http://h/a%20b", Buf, &Len, ICU_DECODE));
  EXPECT_STREQ(Buf, "http://h/a b");
  Len = sizeof Buf;
  ASSERT_TRUE(InternetCanonicalizeUrl("http://h", Buf, &Len, 0));
  EXPECT_STREQ(Buf, "http://h/");
}

TEST(CrackUrl, PartsPointersAndBuffers) {
  const char* Url = "https://us%40er:pw@Host.example:8443/p%20a/x.cgi?q=1#frag";
  URL_COMPONENTS C;
  C.dwStructSize = sizeof C;
  C.dwSchemeLength = C.dwHostNameLength = C.dwUserNameLength = C.dwPasswordLength = 1;
  C.dwUrlPathLength = C.dwExtraInfoLength = 1;
  ASSERT_TRUE(InternetCrackUrl(Url, 0, 0, &C));
  EXPECT_EQ(String(C.lpszScheme, C.dwSchemeLength), "https");
  EXPECT_EQ(C.nScheme, INTERNET_SCHEME_HTTPS);
  EXPECT_EQ(String(C.lpszHostName, C.dwHostNameLength), "Host.example");
  EXPECT_EQ(C.nPort, 8443);
  EXPECT_EQ(String(C.lpszUserName, C.dwUserNameLength), "us%40er");
  EXPECT_EQ(String(C.lpszUrlPath, C.dwUrlPathLength), "/p%20a/x.cgi");
  EXPECT_EQ(String(C.lpszExtraInfo, C.dwExtraInfoLength), "?q=1#frag");
  EXPECT_EQ(C.lpszHostName, Url + 19);  // points into the caller's text

  String Scheme, Host, User, Pass, Path, Extra;
  INTERNET_PORT Port = 0;
  ASSERT_TRUE(CallInternetCrackUrl(Url, ICU_DECODE, Scheme, Host, User, Pass, Path, Extra, Port));
  EXPECT_EQ(User, "us@er");
  EXPECT_EQ(Path, "/p a/x.cgi");
  ASSERT_TRUE(CallInternetCrackUrl("ftp://h/f", 0, Scheme, Host, Port));
  EXPECT_EQ(Port, 21);
  // A long path still splits (the buffers grow with the URL).
  String Long = "http://h/" + String(3000, 'a');
  ASSERT_TRUE(CallInternetCrackUrl(Long, 0, Scheme, Host, User, Pass, Path, Extra, Port));
  EXPECT_EQ(Path.size(), 3001u);
}

TEST(CrackUrl, SmallBufferAndBadUrls) {
  char Host[4];
  URL_COMPONENTS C;
  C.lpszHostName = Host;
  C.dwHostNameLength = sizeof Host;
  EXPECT_FALSE(InternetCrackUrl("http://longhost/", 0, 0, &C));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  URL_COMPONENTS D;
  EXPECT_FALSE(InternetCrackUrl("no scheme here", 0, 0, &D));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  EXPECT_FALSE(InternetCrackUrl("http://h:99999/", 0, 0, &D));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
}

TEST(CreateUrl, BuildsAndLeavesDefaultPortOut) {
  URL_COMPONENTS C;
  C.nScheme = INTERNET_SCHEME_HTTP;
  char Host[] = "h", Path[] = "/a b", User[] = "u", Extra[] = "?x=1";
  C.lpszHostName = Host;
  C.lpszUrlPath = Path;
  C.lpszUserName = User;
  C.lpszExtraInfo = Extra;
  C.nPort = 80;
  char Buf[128];
  DWORD Len = sizeof Buf;
  ASSERT_TRUE(InternetCreateUrl(&C, ICU_ESCAPE, Buf, &Len));
  EXPECT_STREQ(Buf, "http://u@h/a%20b?x=1");
  C.nPort = 8080;
  Len = sizeof Buf;
  ASSERT_TRUE(InternetCreateUrl(&C, 0, Buf, &Len));
  EXPECT_STREQ(Buf, "http://u@h:8080/a b?x=1");
}

struct TParseCase {
  const char* Id;
  const char* Uri;
  const char* Protocol;
  const char* Host;
  const char* Port;
  const char* Path;
  const char* Document;
  const char* Parameters;
  const char* Bookmark;
  const char* User;
  const char* Password;
};

class ParseUri : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseUri, Table) {
  const TParseCase& C = GetParam();
  String Protocol, Host, Path, Document, Port, Bookmark, User, Password, Parameters;
  VyxParseURI(C.Uri, Protocol, Host, Path, Document, Port, Bookmark, User, Password, Parameters);
  EXPECT_EQ(Protocol, C.Protocol);
  EXPECT_EQ(Host, C.Host);
  EXPECT_EQ(Port, C.Port);
  EXPECT_EQ(Path, C.Path);
  EXPECT_EQ(Document, C.Document);
  EXPECT_EQ(Parameters, C.Parameters);
  EXPECT_EQ(Bookmark, C.Bookmark);
  EXPECT_EQ(User, C.User);
  EXPECT_EQ(Password, C.Password);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUri,
    testing::Values(
        TParseCase{"Full", "scheme://host:8080/a/b/page.htm?x=1#top", "scheme", "host", "8080", "/a/b/", "page.htm",
                   "?x=1", "top", "", ""},
        TParseCase{"Credentials", "scheme://me:secret@host/a/p.htm", "scheme", "host", "", "/a/", "p.htm", "", "",
                   "me", "secret"},
        TParseCase{"NoPassword", "s://me@host/", "s", "host", "", "/", "", "", "", "me", ""},
        TParseCase{"EmptyUser", "s://:pw@host/", "s", "host", "", "/", "", "", "", "", ""},
        TParseCase{"Relative", "dir\\sub\\file.txt", "", "", "", "dir/sub/", "file.txt", "", "", "", ""},
        TParseCase{"HostOnly", "scheme://host", "scheme", "host", "", "/", "", "", "", "", ""},
        TParseCase{"EqualsSplits", "scheme://h/cgi/run=1", "scheme", "h", "", "/cgi/", "run", "=1", "", "", ""},
        TParseCase{"DocumentBookmark", "s://h/p.htm#sec", "s", "h", "", "/", "p.htm", "", "sec", "", ""},
        TParseCase{"RelativeBookmarkInParameters", "a/b?c#d", "", "", "", "a/", "b", "?c", "d", "", ""}),
    [](const auto& I) { return String(I.param.Id); });

TEST(URLSupp, HostPathAndRelativePaths) {
  EXPECT_EQ(GetHostURL("scheme://host:81/x"), "scheme://host:81");
  EXPECT_EQ(GetHostURL("scheme://host/x"), "scheme://host");
  EXPECT_EQ(GetPath("scheme://host"), "/");
  EXPECT_EQ(GetPath("scheme://host/a/b.htm?q"), "/a/b.htm?q");
  EXPECT_EQ(GetHost("http://Me@Host:1/"), "Host");
  EXPECT_EQ(ExtractURLRelativePath("scheme://h/a/", "scheme://h/a/bcd/x.html"), "bcd/x.html");
  EXPECT_EQ(ExtractURLRelativePath("scheme://h/a/", "scheme://h/z/x.html"), "/z/x.html");
  EXPECT_EQ(ExtractURLRelativePath("scheme://h/a/", "scheme://other/a/x.html"), "scheme://other/a/x.html");
  EXPECT_EQ(ExtractURLFileName("http://h/a/b.htm"), "b.htm");
  EXPECT_EQ(ExtractURLFilePath("http://h/a/b.htm"), "http://h/a/");
  EXPECT_TRUE(InternetCompareURL("HTTP://H/a/B.htm#x", "http://h/A/b.HTM#y"));
  EXPECT_FALSE(InternetCompareURL("http://h:81/a", "http://h/a"));
  EXPECT_TRUE(CheckLocal("dir\\sub\\file.txt"));
  EXPECT_TRUE(CheckLocal("file:///tmp/x"));
  EXPECT_TRUE(CheckLocal("http://LOCALHOST/x"));
  EXPECT_TRUE(CheckLocal("http://127.0.0.1:8080/x"));
  EXPECT_FALSE(CheckLocal("http://example.com/"));
}

TEST(InetConst, Tables) {
  ASSERT_EQ(HTTP_ERROR_CODES().size(), 20u);
  EXPECT_EQ(HTTP_ERROR_CODES().front(), 504);
  EXPECT_EQ(HTTP_ERROR_CODES().back(), 400);
  ASSERT_EQ(INET_ERROR_CODES().size(), 34u);
  EXPECT_EQ(INET_ERROR_CODES().back(), 6);
  EXPECT_EQ(GetHTTPError(404), "File not found");
  EXPECT_EQ(GetHTTPError(411), "Length required");
  EXPECT_EQ(GetHTTPError(302), "HTTP Error: 302");
  EXPECT_EQ(GetInternetError(6), "Stopped");
  EXPECT_EQ(GetInternetError(12007), "Name not resolved");
  EXPECT_EQ(GetInternetError(12033), "Invalid proxy request");
  EXPECT_EQ(GetInternetError(12157), "Internet Error: 12157");
}

TEST(InternetOptions, DefaultsAndPartialAssign) {
  TVyxInternetOptions A, B;
  EXPECT_EQ(A.ConnectRetries, 2);
  EXPECT_EQ(A.ConnectTimeout, 30);
  EXPECT_EQ(A.UserAgent, "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)");
  A.ConnectTimeout = 5;
  A.ProxyName = "p";
  A.SocksProxy = false;
  A.SocksVersion = sv5;
  A.ServerThreads = 9;
  A.GetPathList()->Add("x");
  A.ForceInternetCheck = true;
  B.Assign(&A);
  EXPECT_EQ(B.ConnectTimeout, 5);
  EXPECT_EQ(B.ProxyName, "p");
  EXPECT_TRUE(B.ForceInternetCheck);
  EXPECT_TRUE(B.SocksProxy);
  EXPECT_EQ(B.SocksVersion, sv4);
  EXPECT_EQ(B.ServerThreads, 4);
  EXPECT_EQ(B.GetPathList()->GetCount(), 0);
}

TEST(InternetOptions, ConnectTimeoutIsSecondsAndZeroDataTimeoutIsNoLimit) {
  TVyxInternetOptions O;
  O.ConnectTimeout = 7;
  O.DataTimeout = 0;
  HINTERNET H = InternetOpen("t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  SetConnectionOptions(H, &O);
  DWORD V = 0, L = sizeof V;
  ASSERT_TRUE(InternetQueryOption(H, INTERNET_OPTION_CONNECT_TIMEOUT, &V, &L));
  EXPECT_EQ(V, 7000u);
  L = sizeof V;
  ASSERT_TRUE(InternetQueryOption(H, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &V, &L));
  EXPECT_EQ(V, 0u);
  L = sizeof V;
  ASSERT_TRUE(InternetQueryOption(H, INTERNET_OPTION_CONNECT_RETRIES, &V, &L));
  EXPECT_EQ(V, 2u);
  InternetCloseHandle(H);
}

TEST(InternetOptions, CheckInetAsksBeforeDialing) {
  static int Dialed = 0;
  VyxSetConnectedStateForTests(0);
  VyxRASConnectProc = [](TVyxInternetOptions*) -> Boolean { ++Dialed; return true; };
  TVyxInternetOptions O;
  int Asked = 0;
  O.OnInteractiveEvent = [&](TObject*, TVyxInternetOptionsInteractiveAction) {
    ++Asked;
    return IR_NO;
  };
  EXPECT_FALSE(CheckInet(&O));
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Dialed, 0);
  O.OnInteractiveEvent = [&](TObject*, TVyxInternetOptionsInteractiveAction) { return IR_YES; };
  EXPECT_FALSE(CheckInet(&O));  // dialed, still offline
  EXPECT_EQ(Dialed, 1);
  O.ForceInternetCheck = true;
  EXPECT_TRUE(CheckInet(&O));
  VyxRASConnectProc = nullptr;
  VyxSetConnectedStateForTests(-1);
}

}  // namespace
