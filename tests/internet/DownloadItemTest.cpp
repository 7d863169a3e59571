// One download item against a scripted server on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestHttpServer.h"
#include "VyxDownloadItem.h"

namespace {

// Takes the length from the stream, so zero bytes inside the body survive; one of the POST tests
// depends on this.
String Body(TVyxDownloadItem& I) {
  TMemoryStream* D = I.GetData();
  return String(static_cast<const char*>(D->GetMemory()), size_t(D->GetSize()));
}

// Sets only status, reason, body and headers; tests that need a missing length, a cut or a delay
// change the returned object before registering it.
TTestResponse Resp(int Status, const std::string& Reason, const std::string& Body,
                   std::vector<std::pair<std::string, std::string>> Headers = {}) {
  TTestResponse R;
  R.Status = Status;
  R.Reason = Reason;
  R.Body = Body;
  R.Headers = std::move(Headers);
  return R;
}

struct TItemCase {
  const char* Id;
  const char* Path;
  // Runs after the URL has been set and before Process, so it may replace the URL too; nullptr
  // leaves the item at its defaults.
  std::function<void(TVyxDownloadItem&)> Setup;
  TVyxDownloadState State;
  Integer ErrorCode;
  const char* ErrorText;
  Integer HTTPStatus;
  const char* Body;  // nullptr: not checked
};

class DownloadItem : public testing::TestWithParam<TItemCase> {
 protected:
  // One server answers all rows, since they only read from it; it is started once and not for each
  // row.
  static void SetUpTestSuite() {
    Server = new TTestHttpServer;
    Server->On("/ok", Resp(200, "OK", "hello", {{"Content-Type", "text/html; charset=utf-8"},
                                                 {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}));
    TTestResponse NoLen = Resp(200, "OK", std::string(50000, 'z'));
    // Without a length the client cannot know beforehand how much will come, and the item must
    // still end as processed.
    NoLen.SendLength = false;
    Server->On("/nolength", NoLen);
    Server->On("/created", Resp(201, "Created", "made"));
    Server->On("/gone", Resp(404, "Not Found", "nothing here"));
    Server->On("/moved", Resp(301, "Moved Permanently", "", {{"Location", "/ok"}}));
    Server->On("/found", Resp(302, "Found", "", {{"Location", "/ok"}}));
    Server->On("/same", Resp(304, "Not Modified", ""));
    // A web server must not be able to point the item at a local file; the row expects the
    // redirect to be refused.
    Server->On("/tofile", Resp(302, "Found", "", {{"Location", "file:///etc/hostname"}}));
    Server->On("/loop", Resp(302, "Found", "", {{"Location", "/loop"}}));
    TTestResponse Cut = Resp(200, "OK", std::string(100000, 'c'));
    // The full 100000 bytes are announced but only 1000 sent, so the item can tell a broken
    // transfer from a finished one.
    Cut.CutAfter = 1000;
    Cut.SendLength = true;
    Server->On("/cut", Cut);
    TTestResponse Stall = Resp(200, "OK", std::string(2000, 's'));
    Stall.ChunkSize = 1000;
    // The body comes in two pieces with 2.5 seconds of delay, longer than the DataTimeout of 1
    // that the matching row sets.
    Stall.ChunkDelayMs = 2500;
    Server->On("/stall", Stall);
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  // Static because gtest makes a new fixture object for each row, while the server has to outlive
  // them all.
  static TTestHttpServer* Server;
};
TTestHttpServer* DownloadItem::Server = nullptr;

TEST_P(DownloadItem, EndsInItsStateAndCode) {
  const TItemCase& C = GetParam();
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server->Url(C.Path);
  if (C.Setup) C.Setup(Item);
  Item.Process();
  // Takes back the offline state that the NotConnected row forces; it is global, so rows run later
  // would otherwise fail as not connected.
  VyxSetConnectedStateForTests(-1);
  EXPECT_EQ(Item.State.load(), C.State);
  EXPECT_EQ(Item.ErrorCode, C.ErrorCode);
  EXPECT_EQ(Item.ErrorText, C.ErrorText);
  EXPECT_EQ(Item.HTTPStatus, C.HTTPStatus);
  if (C.Body) {
    EXPECT_EQ(Body(Item), C.Body);
  }
  // Holds for failures as well: whatever the outcome, a finished item stands at 100.
  EXPECT_EQ(Item.Percent.load(), 100);
}

auto NoRedirect = [](TVyxDownloadItem& I) { I.NoRedirect = true; };

// With NoRedirect a 302 counts as success with an empty body, while a 301 is an error. AcceptTypes
// holds one type per line, is compared without regard to case and ignores parameters, so TEXT/HTML
// accepts "text/html; charset=utf-8". A type refused by AcceptTypes or the excluded list gives
// code 412 although the HTTP status stays 200. The endless redirect keeps status 302 and ends with
// 12156.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadItem,
    testing::Values(
        TItemCase{"Ok", "/ok", nullptr, DS_PROCESSED, 0, "", 200, "hello"},
        TItemCase{"NoLength", "/nolength", nullptr, DS_PROCESSED, 0, "", 200, nullptr},
        TItemCase{"Created", "/created", nullptr, DS_PROCESSED, 0, "", 201, "made"},
        TItemCase{"NotFound", "/gone", nullptr, DS_ERROR, 2, "File not found", 404, nullptr},
        TItemCase{"Moved", "/moved", NoRedirect, DS_ERROR, 2, "HTTP Error: 301", 301, nullptr},
        TItemCase{"NotModified", "/same", nullptr, DS_ERROR, 2, "HTTP Error: 304", 304, nullptr},
        TItemCase{"FoundNotFollowed", "/found", NoRedirect, DS_PROCESSED, 0, "", 302, ""},
        TItemCase{"RedirectFollowed", "/found", nullptr, DS_PROCESSED, 0, "", 200, "hello"},
        TItemCase{"RedirectToFileRefused", "/tofile", nullptr, DS_ERROR, 12006, "Unrecognized scheme", 0, ""},
        TItemCase{"RedirectLoop", "/loop", nullptr, DS_ERROR, 12156, "Internet Error: 12156", 302, ""},
        TItemCase{"AcceptWithCharset", "/ok", [](TVyxDownloadItem& I) { I.AcceptTypes = "TEXT/HTML"; },
                  DS_PROCESSED, 0, "", 200, "hello"},
        TItemCase{"AcceptRefused", "/ok", [](TVyxDownloadItem& I) { I.AcceptTypes = "image/png\r\ntext/plain"; },
                  DS_ERROR, 412, "Precond failed", 200, ""},
        TItemCase{"Excluded", "/ok", [](TVyxDownloadItem& I) { I.GetExcludedTypes()->Add("text/html"); }, DS_ERROR,
                  412, "Precond failed", 200, ""},
        TItemCase{"CutOff", "/cut", nullptr, DS_ERROR, 12030, "Connection aborted", 200, nullptr},
        TItemCase{"DataTimeout", "/stall", [](TVyxDownloadItem& I) { I.GetInternetOptions()->DataTimeout = 1; },
                  DS_ERROR, 12002, "Timeout", 200, nullptr},
        TItemCase{"NotConnected", "/ok",
                  [](TVyxDownloadItem& I) {
                    I.URL = "http://example.invalid/";  // never reached: the machine looks offline
                    VyxSetConnectedStateForTests(0);
                  },
                  DS_ERROR, 2, "Not connected", 0, ""}),
    [](const auto& I) { return String(I.param.Id); });

class DownloadItemTransfer : public testing::Test {
 protected:
  // A server for each test, so request counts and indexes start from zero.
  TTestHttpServer Server;
};

TEST_F(DownloadItemTransfer, LongLocationKeptWhole) {
  // Redirect targets with long tokens are common; the header must not be dropped for its length.
  for (size_t Len : {size_t(10), size_t(1023), size_t(1024), size_t(5000)}) {
    SCOPED_TRACE(Len);
    std::string Target = "http://127.0.0.1/next?t=" + std::string(Len, 'q');
    // Registering the path again replaces the answer of the round before. The target itself is
    // never requested, as NoRedirect is set below.
    Server.On("/long", Resp(302, "Found", "", {{"Location", Target}}));
    TVyxDownloadItem Item(nullptr);
    Item.URL = Server.Url("/long");
    Item.NoRedirect = true;
    Item.Process();
    EXPECT_EQ(Item.State.load(), DS_PROCESSED);
    EXPECT_EQ(Item.Location, Target);
  }
}

TEST_F(DownloadItemTransfer, HeadersDateSizeAndLocation) {
  // The blanks around the type are there on purpose: ContentType must come out trimmed.
  Server.On("/p", Resp(200, "OK", "abcdef", {{"Content-Type", " text/plain "},
                                             {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"},
                                             {"Set-Cookie", "sid=42; path=/; expires=Wed, 09 Jun 2021 10:18:14 GMT"},
                                             {"Set-Cookie", "lang=en; HttpOnly"}}));
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/p");
  Item.Process();
  EXPECT_EQ(Item.State.load(), DS_PROCESSED);
  EXPECT_EQ(Item.ContentType, "text/plain");
  EXPECT_EQ(Item.Size.load(), 6);
  // Without a redirect, Location is simply the address asked for.
  EXPECT_EQ(Item.Location, Item.URL);
  // Dates count in days, so 1e-9 is less than a tenth of a millisecond. The expected time is the
  // header's GMT time, not shifted to local time.
  EXPECT_NEAR(Item.Date, EncodeDate(1994, 11, 6) + EncodeTime(8, 49, 37, 0), 1e-9);
  ASSERT_EQ(Item.GetGetCookies()->GetCount(), 2);
  // Only the name=value pair is listed, without attributes. The past expiry date does not matter
  // here: the list tells what the server sent, not what is still valid.
  EXPECT_EQ(Item.GetGetCookies()->Get(0), "sid=42");
  EXPECT_EQ(Item.GetGetCookies()->Get(1), "lang=en");
  EXPECT_EQ(Item.GetStatusString(), "Completed");
  EXPECT_EQ(Item.GetProgressString(), "Completed");
  // The second argument asks for an exact match of case, so "ABC" fits the body "abcdef" only with
  // false.
  EXPECT_TRUE(Item.BufferStartedWith("ABC", false));
  EXPECT_FALSE(Item.BufferStartedWith("ABC", true));
}

TEST_F(DownloadItemTransfer, RequestCarriesCookiesRefererAndNoFragment) {
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/page.htm?x=1#frag");
  Item.GetSetCookies()->Add("a=1");
  // This line and the next look like cookies but are attribute names, so they must not appear in
  // the Cookie header.
  Item.GetSetCookies()->Add("path=/");
  Item.GetSetCookies()->Add("expires=never");
  Item.GetSetCookies()->Add("b=2");
  Item.Headers = "X-Extra: yes\r\n";
  Item.Reload = true;
  Item.Process();
  auto R = Server.Requests();
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0].Method, "GET");
  EXPECT_EQ(R[0].Path, "/page.htm?x=1");
  EXPECT_EQ(R[0].Header("Cookie"), "a=1; b=2");
  // With no Referer set, the item sends its own path, query and fragment, although the request
  // line has lost the fragment.
  EXPECT_EQ(R[0].Header("Referer"), "/page.htm?x=1#frag");
  EXPECT_EQ(R[0].Header("X-Extra"), "yes");
  // This header comes from Reload, which asks caches on the way for a fresh copy.
  EXPECT_EQ(R[0].Header("Pragma"), "no-cache");
  EXPECT_EQ(R[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)");
  EXPECT_EQ(Item.State.load(), DS_ERROR);  // the server had no such page
  EXPECT_EQ(Item.ErrorText, "File not found");
}

TEST_F(DownloadItemTransfer, PostSendsItsBodyOnce) {
  // The server echoes method and body, so the response shows exactly what arrived.
  Server.On("/form", [](const TTestRequest& R) { return Resp(200, "OK", R.Method + ":" + R.Body); });
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/form");
  Item.Verb = IV_POST;
  // The text is sent as it stands: the %20 must not be encoded a second time, and the empty value
  // at the end is kept.
  Item.PostData = Variant(String("a=b%20c&flag="));
  Item.Referer = "http://ref/";
  Item.Process();
  EXPECT_EQ(Body(Item), "POST:a=b%20c&flag=");
  auto R = Server.Requests();
  // One request only, so the form was not submitted twice.
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(R[0].Header("Referer"), "http://ref/");

  // Bytes, and a content type of the caller's own that is not doubled.
  TVyxDownloadItem Bytes(nullptr);
  Bytes.URL = Server.Url("/form");
  Bytes.Verb = IV_POST;
  Bytes.Headers = "Content-Type: text/plain\r\n";
  // An array with bounds 0 to 2, three bytes, the middle one zero, to prove that binary data is
  // not cut off at a terminator.
  Variant A = VarArrayCreate({0, 2}, varByte);
  VarArrayPut(A, Variant(Byte('x')), {0});
  VarArrayPut(A, Variant(Byte(0)), {1});
  VarArrayPut(A, Variant(Byte('y')), {2});
  Bytes.PostData = A;
  Bytes.Process();
  // The length 8 is given, 5 for "POST:" and 3 for the bytes; without it the expected string would
  // end at the zero.
  EXPECT_EQ(Body(Bytes), String("POST:x\0y", 8));
  // R is a copy from before the second request, so it has to be fetched again.
  R = Server.Requests();
  ASSERT_EQ(R.size(), 2u);
  EXPECT_EQ(R[1].Header("Content-Type"), "text/plain");
}

TEST_F(DownloadItemTransfer, CheckOnlyKeepsTheTotalAndReadsNoBody) {
  Server.On("/big", Resp(200, "OK", std::string(300000, 'b')));
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/big");
  Item.CheckOnly = true;
  Item.Process();
  EXPECT_EQ(Item.State.load(), DS_PROCESSED);
  // The size comes from the announced length, since the empty data below shows that no body was
  // kept.
  EXPECT_EQ(Item.Size.load(), 300000);
  EXPECT_EQ(Item.GetData()->GetSize(), 0);
}

TEST_F(DownloadItemTransfer, IntoACallersStream) {
  Server.On("/s", Resp(200, "OK", "streamed"));
  TVyxDownloadItem Item(nullptr);
  TMemoryStream Out;
  // Written first, so the result shows that the body is added at the stream's current position and
  // replaces nothing.
  Out.WriteString(">>");
  // Out lives on the test's stack and stays the caller's; the item only writes to it, and its own
  // data remains empty.
  Item.Stream = &Out;
  Item.URL = Server.Url("/s");
  Item.Process();
  EXPECT_EQ(String(static_cast<const char*>(Out.GetMemory()), size_t(Out.GetSize())), ">>streamed");
  EXPECT_EQ(Item.GetData()->GetSize(), 0);
}

TEST_F(DownloadItemTransfer, TerminateStopsWithThePartialBody) {
  // 100 pieces with 20 ms of delay each take about two seconds, which leaves the other thread time
  // to stop the transfer midway.
  TTestResponse Slow = Resp(200, "OK", std::string(100 * 1000, 'q'));
  Slow.ChunkSize = 1000;
  Slow.ChunkDelayMs = 20;
  Server.On("/slow", Slow);
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/slow");
  // Process blocks until the end, so Terminate has to come from another thread. That thread waits
  // until 3000 bytes are in and the item is processing, so the stop hits a running transfer.
  std::thread Stopper([&] {
    while (Item.Size.load() < 3000 || Item.State.load() != DS_PROCESSING) Sleep(5);
    Item.Terminate();
  });
  Item.Process();
  // Joined before the checks, so nothing else touches the item while they read it.
  Stopper.join();
  EXPECT_EQ(Item.State.load(), DS_ERROR);
  EXPECT_EQ(Item.ErrorCode, 6);
  EXPECT_EQ(Item.ErrorText, "Stopped");
  // What arrived before the stop is kept: at least the 3000 bytes waited for, but not the whole
  // body.
  EXPECT_GE(Item.GetData()->GetSize(), 3000);
  EXPECT_LT(Item.GetData()->GetSize(), 100000);
}

TEST_F(DownloadItemTransfer, OnlyANewItemProcesses) {
  Server.On("/ok", Resp(200, "OK", "x"));
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/ok");
  // An error set beforehand takes the item out of its new state, so Process must return without a
  // request and leave code 99 alone.
  Item.SetError(99, "refused");
  Item.Process();
  EXPECT_EQ(Server.RequestCount(), 0u);
  EXPECT_EQ(Item.ErrorCode, 99);
  // Makes the item new again, after which the same object can be processed.
  Item.Prepare();
  Item.Process();
  EXPECT_EQ(Item.State.load(), DS_PROCESSED);
}

TEST_F(DownloadItemTransfer, CannotConnect) {
  int Port;
  {
    TTestHttpServer Closed;
    // The port is noted and the server destroyed at the end of the block, so with high likelihood
    // nothing listens there any more.
    Port = Closed.Port();
  }
  TVyxDownloadItem Item(nullptr);
  Item.URL = "http://127.0.0.1:" + std::to_string(Port) + "/";
  // No retries, so the failure is reported after the first attempt.
  Item.GetInternetOptions()->ConnectRetries = 0;
  Item.Process();
  EXPECT_EQ(Item.State.load(), DS_ERROR);
  EXPECT_EQ(Item.ErrorCode, 12029);
  EXPECT_EQ(Item.ErrorText, "Cannot connect");
}

TEST(DownloadItemFile, LengthDateAndMissingFile) {
  // The process id keeps test runs at the same time from sharing a file. The unnamed stream on the
  // next line closes at the end of its statement, so the text is on disk before the item reads it.
  auto Path = std::filesystem::temp_directory_path() / ("vyxnet_file_" + std::to_string(getpid()) + ".txt");
  { std::ofstream(Path) << "local content"; }
  TVyxDownloadItem Item(nullptr);
  Item.URL = "file://" + Path.string();
  Item.Process();
  EXPECT_EQ(Item.State.load(), DS_PROCESSED);
  EXPECT_EQ(Body(Item), "local content");
  TDateTime Age;
  ASSERT_TRUE(FileAge(Path.string(), Age));
  // A tolerance of 1e-6 days is about 0.09 seconds.
  EXPECT_NEAR(Item.Date, Age, 1e-6);
  // Removed here so that the second item asks for the same path and finds nothing.
  std::filesystem::remove(Path);
  TVyxDownloadItem Missing(nullptr);
  Missing.URL = "file://" + Path.string();
  Missing.Process();
  EXPECT_EQ(Missing.State.load(), DS_ERROR);
  EXPECT_EQ(Missing.ErrorCode, 2);
  // Code 2 is the same as for an HTTP 404, but only that one gets the text "File not found".
  EXPECT_EQ(Missing.ErrorText, "Internet Error: 2");
}

TEST(DownloadItemAssign, CopiesTheRequestButNotTheOwnedObject) {
  TVyxDownloadItem A(nullptr), B(nullptr);
  A.URL = "http://h/";
  A.UserName = "u";
  A.Verb = IV_POST;
  A.GetSetCookies()->Add("c=1");
  // The object stays with A. Copying the pointer would leave two items holding one object, so B
  // must end up with none.
  A.SetUserObject(new TObject);
  A.GetInternetOptions()->ConnectTimeout = 3;
  B.Assign(&A);
  EXPECT_EQ(B.URL, "http://h/");
  // The caption was never set and falls back to the URL.
  EXPECT_EQ(B.GetCaption(), "http://h/");
  EXPECT_EQ(B.Verb, IV_POST);
  EXPECT_EQ(B.GetSetCookies()->Get(0), "c=1");
  EXPECT_EQ(B.GetInternetOptions()->ConnectTimeout, 3);
  EXPECT_EQ(B.GetUserObject(), nullptr);
  TVyxCookiesList L;
  // Text is split at line breaks, and a name already present is replaced where it stands: a=3
  // takes the place of a=1 ahead of b=2. GetText ends each line with a break, the last one too.
  L.AddText("a=1\r\nb=2");
  L.AddText("a=3");
  EXPECT_EQ(L.GetText(), "a=3\r\nb=2\r\n");
}

}  // namespace
