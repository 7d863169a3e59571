// HTTPS takes the same road as HTTP, against a server with a certificate made for the test.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "TestHttpServer.h"
#include "VyxDownloadItem.h"
#include "VyxDownloads.h"

namespace {

// Runs download items against a Python TLS server that is started once for the suite and answers
// with an echo of the request. The setup makes a self-signed certificate, starts the server as a
// child process, reads its port from a pipe and registers the certificate as the CA file. Port is
// the shared sign of success: it stays 0 when a step fails, and the tests are then skipped. The CA
// file is a process-wide setting, so a test that changes it has to put it back.
class Https : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char Templ[] = "/tmp/vyxtlsXXXXXX";
    Dir = mkdtemp(Templ);
    // The client connects by address, so the certificate must name the IP in subjectAltName. Being
    // self-signed, it can also serve as its own CA.
    String Cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                 "-addext subjectAltName=IP:127.0.0.1 -keyout " + Dir + "/key.pem -out " + Dir +
                 "/cert.pem >/dev/null 2>&1";
    if (std::system(Cmd.c_str()) != 0) return;
    int Out[2];
    if (pipe(Out) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      // The child's standard output becomes the pipe, so the port the script prints arrives in the
      // parent.
      dup2(Out[1], 1);
      close(Out[0]);
      String Script = String(VYX_TEST_SOURCE_DIR) + "/https_echo.py";
      execlp("python3", "python3", Script.c_str(), (Dir + "/cert.pem").c_str(), (Dir + "/key.pem").c_str(), nullptr);
      // Reached only if python3 could not be started. _exit leaves without running the exit
      // handlers and buffered output inherited from the test program.
      _exit(127);
    }
    // The parent must drop its own write end; otherwise a child that dies without printing would
    // leave the pipe open and fscanf waiting forever.
    close(Out[1]);
    FILE* F = fdopen(Out[0], "r");
    if (F && std::fscanf(F, "%d", &Port) != 1) Port = 0;
    if (F) std::fclose(F);
    VyxSetDefaultCAFile(Dir + "/cert.pem");
  }
  static void TearDownTestSuite() {
    VyxSetDefaultCAFile("");
    // Pid is -1 when no server was started, and kill with -1 would signal every process the user
    // may signal. waitpid then collects the child.
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
    }
    std::filesystem::remove_all(Dir);
  }
  void SetUp() override {
    if (Port == 0) GTEST_SKIP() << "no TLS test server (openssl or python3 missing)";
  }
  static String Url(const String& Path) { return "https://127.0.0.1:" + std::to_string(Port) + Path; }
  static String Dir;
  static pid_t Pid;
  static int Port;
};
String Https::Dir;
pid_t Https::Pid = -1;
int Https::Port = 0;

String Body(TVyxDownloadItem& I) {
  // The length comes from the stream, as its memory is not ended by a NUL.
  return String(static_cast<const char*>(I.GetData()->GetMemory()), size_t(I.GetData()->GetSize()));
}

TEST_F(Https, PostWithHeadersCookiesAndReferer) {
  TVyxDownloadItem Item(nullptr);
  Item.URL = Url("/form?a=1#frag");
  Item.Verb = IV_POST;
  Item.PostData = Variant(String("x=1&y=2"));
  Item.Headers = "X-Extra: on\r\n";
  Item.GetSetCookies()->Add("s=9");
  Item.Referer = "https://ref/";
  Item.Process();
  ASSERT_EQ(Item.State.load(), DS_PROCESSED) << Item.ErrorText;
  EXPECT_EQ(Item.HTTPStatus, 200);
  // The echo lists method, path with query, body, cookies, referer, X-Extra and content type. The
  // fragment "#frag" is not sent, and the form content type appears without being set.
  EXPECT_EQ(Body(Item), "POST|/form?a=1|x=1&y=2|s=9|https://ref/|on|application/x-www-form-urlencoded");
  ASSERT_EQ(Item.GetGetCookies()->GetCount(), 1);
  EXPECT_EQ(Item.GetGetCookies()->Get(0), "tls=1");
}

TEST_F(Https, GetWithTheDefaultReferer) {
  TVyxDownloadItem Item(nullptr);
  Item.URL = Url("/page");
  Item.Process();
  ASSERT_EQ(Item.State.load(), DS_PROCESSED) << Item.ErrorText;
  // With no Referer set, the item sends the path of its own URL.
  EXPECT_EQ(Body(Item), "GET|/page|||/page||");
}

// The server's Secure cookie comes back over HTTPS only, although plain HTTP reaches the same host.
TEST_F(Https, SecureCookieStaysOnSecureConnections) {
  TTestHttpServer Plain;
  Plain.On("*", TTestResponse());
  TVyxDownloads D;
  // The order matters: the first answer brings the cookie, the second request has to send it, and
  // the plain one must leave it out. All three items belong to one TVyxDownloads.
  for (const String& U : {Url("/first"), Url("/second"), String(Plain.Url("/plain"))}) {
    TVyxDownloadItem* I = D.Add();
    I->URL = U;
    I->Process();
    ASSERT_EQ(I->State.load(), DS_PROCESSED) << I->ErrorText;
  }
  EXPECT_EQ(Body(*D.Items(0)), "GET|/first|||/first||");
  EXPECT_EQ(Body(*D.Items(1)), "GET|/second||tls=1|/second||");
  ASSERT_EQ(Plain.RequestCount(), 1u);
  EXPECT_EQ(Plain.Requests()[0].Header("Cookie"), "");
}

TEST_F(Https, UntrustedCertificateFails) {
  VyxSetDefaultCAFile("");
  TVyxDownloadItem Item(nullptr);
  Item.URL = Url("/page");
  Item.Process();
  // Restored before the checks, so the other tests of the suite find the certificate again.
  VyxSetDefaultCAFile(Dir + "/cert.pem");
  // The failure shows in the state and error code, not as an exception, and no body is kept.
  EXPECT_EQ(Item.State.load(), DS_ERROR);
  EXPECT_EQ(Item.ErrorCode, 12169);
  EXPECT_EQ(Body(Item), "");
}

}  // namespace
