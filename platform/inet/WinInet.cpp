// Handles, HTTP, FTP and file transfers on libcurl's multi interface: a request is driven on the
// calling thread until its headers are in (HttpSendRequest) or until data is buffered (InternetReadFile).
#include <curl/curl.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "SysUtils.h"
#include "WinInet.h"
#include "WinInetInternal.h"

namespace {

// The check in WriteCallback runs before a chunk is appended, so unread data can pass this mark by
// one chunk. With exactly 262144 unread bytes a 16384-byte chunk is still taken, and the next one
// pauses the transfer.
constexpr size_t kPauseAbove = 256 * 1024;  // body bytes buffered before the transfer is paused
// Shared by SetUpHttp, which gives it to curl, and HeaderCallback, which counts redirects itself;
// the two must agree on which response is the last.
constexpr long kMaxRedirects = 10;

// Options that a handle passes on by value: NewChild copies the whole struct, so a later change on
// the parent does not reach children that already exist.
struct TSettings {
  String Agent;
  DWORD AccessType = INTERNET_OPEN_TYPE_PRECONFIG;
  String Proxy, ProxyUser, ProxyPassword;
  DWORD ConnectTimeoutMs = 60000;
  // Zero means no limit; Drive does the timing itself.
  DWORD ReceiveTimeoutMs = 0;
  // Extra attempts after a failed connect, so 2 allows three tries in SendHttp.
  DWORD Retries = 0;
  // The caller's flag, not owned. Children copy the pointer, so the flag must outlive the handle
  // it was set on and the handles made from it.
  std::atomic<bool>* Stop = nullptr;
  bool InsecureTls = false;
  String CAFile;
};

// One struct serves each handle kind, with Type telling which fields matter. Connection handles
// hold just names and settings; request and FTP handles also own a curl easy handle, whose
// callbacks write into this object by address, so it must stay at one place in memory while a
// transfer exists.
struct TInetHandle {
  DWORD Type = 0;
  TSettings S;
  // Connection.
  String Host, User, Password;
  INTERNET_PORT Port = 0;
  // Request.
  String Scheme, Verb = "GET", Object, Referrer, Url;
  DWORD Flags = 0;
  std::vector<String> RequestHeaders;
  // curl keeps a pointer into this string instead of a copy, so it must not change while the
  // transfer is sending.
  String Body;
  CURL* Easy = nullptr;
  // Borrowed from the thread through ThreadMulti and not freed here.
  CURLM* Multi = nullptr;
  curl_slist* HeaderList = nullptr;
  std::vector<String> ResponseLines;  // status line first, of the latest response
  Integer Status = 0;
  Integer Redirects = 0;
  // HeadersDone lets SendHttp return, Done ends Drive, and Paused records that WriteCallback
  // refused data. Stopped marks an end asked for by the caller, which FailWith reports ahead of
  // curl's own result.
  bool HeadersDone = false, Done = false, Paused = false, Started = false, Stopped = false;
  std::chrono::steady_clock::time_point LastActivity;  // last bytes from the server
  CURLcode Result = CURLE_OK;
  // The unread bytes are those from ReadPos to the end of ReadBuffer, and ReadPos does not go
  // beyond the size.
  String ReadBuffer;
  size_t ReadPos = 0;
  String LastResponse;  // last server line, for FTP errors
  // File request.
  std::ifstream File;
  // FTP find.
  WIN32_FIND_DATA Found;
  bool FindReturned = false;

  // The order matters: the easy handle must leave the multi handle before it is cleaned up, and
  // the header list goes last because curl refers to it without copying. As Multi belongs to the
  // starting thread, the handle has to be closed on that thread and before the thread ends.
  ~TInetHandle() {
    if (Multi && Easy) curl_multi_remove_handle(Multi, Easy);
    if (Easy) curl_easy_cleanup(Easy);
    if (HeaderList) curl_slist_free_all(HeaderList);
  }
  // Without a flag there is nothing to stop. The load is atomic, so another thread may set the
  // flag during a transfer.
  bool StopRequested() const { return S.Stop && S.Stop->load(); }
};

// Function-local statics are built on first use, so the lock and the table exist even if another
// static object opens a handle during start-up.
std::mutex& TableLock() {
  static std::mutex M;
  return M;
}
// Holds the live handles. A pointer from a caller is looked up here before it is dereferenced, so
// a closed or foreign value gives an error instead of a bad access.
std::unordered_set<TInetHandle*>& Table() {
  static std::unordered_set<TInetHandle*> T;
  return T;
}

// Written by MapError and read by InternetGetLastResponseInfo, so the details of an FTP failure
// are visible just on the thread where it happened. A later success does not clear them.
thread_local DWORD tLastResponseError = 0;
thread_local String tLastResponse;

// InternetOpen calls this before it creates a root handle, and the other handles descend from a
// root, so curl is initialised before they use it.
void EnsureCurl() {
  static std::once_flag Once;
  std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// From here on the table owns the handle and InternetCloseHandle frees it. Until this call the
// creating function must delete the object itself on failure.
HINTERNET Register(TInetHandle* H) {
  std::lock_guard<std::mutex> L(TableLock());
  Table().insert(H);
  return H;
}

// The lock covers the lookup but not the later use of the result, so callers must not close a
// handle on one thread while another is working with it.
TInetHandle* Find(HINTERNET P) {
  std::lock_guard<std::mutex> L(TableLock());
  auto* H = static_cast<TInetHandle*>(P);
  if (!P || !Table().count(H)) return nullptr;
  return H;
}

TInetHandle* FindOrFail(HINTERNET P) {
  TInetHandle* H = Find(P);
  if (!H) SetLastError(ERROR_INVALID_HANDLE);
  return H;
}

// Turns a curl result into a WinInet error code. For the FTP group it also stores the last server
// line for the thread, so a call has a side effect beyond its return value. H may be null, in
// which case that group gives the item-not-found code.
DWORD MapError(CURLcode C, const TInetHandle* H) {
  switch (C) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_LOGIN_DENIED: return ERROR_INTERNET_LOGIN_FAILURE;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INVALID_HANDLE;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_INTERNET_TOO_MANY_REDIRECTS;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_SEC_INVALID_CERT;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_USE_REST:
      if (H && !H->LastResponse.empty()) {
        tLastResponse = H->LastResponse;
        // The extended error of an FTP failure is the server's reply code.
        tLastResponseError = DWORD(std::atoi(H->LastResponse.c_str()));
        // A line that does not begin with a number gives 0 from atoi, which would look like no
        // error. A line such as "550 No such file" gives 550.
        if (tLastResponseError == 0) tLastResponseError = ERROR_INTERNET_EXTENDED_ERROR;
        return ERROR_INTERNET_EXTENDED_ERROR;
      }
      return ERROR_INTERNET_ITEM_NOT_FOUND;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

// curl passes one header line at a time. The return value must equal the bytes received, since any
// other count makes curl abort the transfer.
size_t HeaderCallback(char* Data, size_t Size, size_t N, void* User) {
  auto* H = static_cast<TInetHandle*>(User);
  size_t Len = Size * N;
  H->LastActivity = std::chrono::steady_clock::now();
  String Line(Data, Len);
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n')) Line.pop_back();
  // For FTP the header lines are the server's replies; keeping the latest non-empty one gives
  // MapError its text. SetUpFtp has to set Scheme before the transfer for this branch to be taken.
  if (H->Scheme == "ftp") {
    if (!Line.empty()) H->LastResponse = Line;
    return Len;
  }
  if (Line.compare(0, 5, "HTTP/") == 0) {
    // A new status line starts a new response, so headers of an interim reply or a followed
    // redirect are dropped and HttpQueryInfo sees just the latest set.
    H->ResponseLines.clear();
    H->ResponseLines.push_back(Line);
    size_t Sp = Line.find(' ');
    // In "HTTP/1.1 404 Not Found" the space is at 8, and atoi reads 404 from position 9 and stops
    // at the next space.
    H->Status = Sp == String::npos ? 0 : std::atoi(Line.c_str() + Sp + 1);
    return Len;
  }
  if (!Line.empty()) {
    H->ResponseLines.push_back(Line);
    return Len;
  }
  // The blank line ends one response; it is the final one unless it is interim or followed.
  if (H->Status >= 100 && H->Status < 200) return Len;
  // Mirrors the condition SetUpHttp uses for CURLOPT_FOLLOWLOCATION. If the two differed, SendHttp
  // would return on a redirect that curl goes on to follow, or wait past the real final headers.
  bool Follow = (H->Flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  bool Redirect = H->Status == 301 || H->Status == 302 || H->Status == 303 || H->Status == 307 || H->Status == 308;
  bool HasLocation = false;
  for (const String& L : H->ResponseLines)
    if (StartsText("location:", L)) HasLocation = true;
  // A redirect without a Location header cannot be followed, so it counts as the final response.
  // So does an eleventh redirect, because the counter has then reached 10.
  if (Follow && Redirect && HasLocation && H->Redirects < kMaxRedirects) {
    ++H->Redirects;
    return Len;
  }
  H->HeadersDone = true;
  return Len;
}

// Appends body bytes for InternetReadFile. It can run while another handle of the same thread is
// being driven, so a handle nobody reads from still fills up, and the pause keeps its buffer
// bounded.
size_t WriteCallback(char* Data, size_t Size, size_t N, void* User) {
  auto* H = static_cast<TInetHandle*>(User);
  // Body data proves that the headers are over, which also covers a reply whose end of headers was
  // not recognised.
  H->HeadersDone = true;
  H->LastActivity = std::chrono::steady_clock::now();
  if (H->ReadBuffer.size() - H->ReadPos > kPauseAbove) {
    H->Paused = true;
    // The chunk is not consumed: curl keeps it and delivers it again after Drive lifts the pause,
    // so it must not be appended here.
    return CURL_WRITEFUNC_PAUSE;
  }
  // When the reader has caught up, the buffer restarts from the front so that it does not grow
  // with bytes already read.
  if (H->ReadPos > 0 && H->ReadPos == H->ReadBuffer.size()) {
    H->ReadBuffer.clear();
    H->ReadPos = 0;
  }
  H->ReadBuffer.append(Data, Size * N);
  return Size * N;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. This lets the stop
// flag work for a transfer that is moved along by another handle's Drive.
int ProgressCallback(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TInetHandle*>(User)->StopRequested() ? 1 : 0;
}

// Sets the options HTTP and FTP share. They are copied from the handle's settings at this moment,
// so option changes made later need a new transfer, apart from the stop flag and the receive
// time-out, which are read from the handle while it runs.
void ApplyCommon(TInetHandle* H, CURL* E) {
  // Drive uses this pointer to find the handle that a completion message belongs to.
  curl_easy_setopt(E, CURLOPT_PRIVATE, H);
  // Keeps curl from using signals for time-outs, which would not work with transfers on several
  // threads.
  curl_easy_setopt(E, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(E, CURLOPT_HEADERFUNCTION, HeaderCallback);
  curl_easy_setopt(E, CURLOPT_HEADERDATA, H);
  curl_easy_setopt(E, CURLOPT_WRITEFUNCTION, WriteCallback);
  curl_easy_setopt(E, CURLOPT_WRITEDATA, H);
  // curl leaves the progress callback off by default, and without it ProgressCallback would not be
  // called.
  curl_easy_setopt(E, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(E, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
  curl_easy_setopt(E, CURLOPT_XFERINFODATA, H);
  curl_easy_setopt(E, CURLOPT_BUFFERSIZE, 16384L);
  curl_easy_setopt(E, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // A redirect may move between http and https but not to ftp, so HeaderCallback can rely on
  // Scheme for the whole transfer.
  curl_easy_setopt(E, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (!H->S.Agent.empty()) curl_easy_setopt(E, CURLOPT_USERAGENT, H->S.Agent.c_str());
  curl_easy_setopt(E, CURLOPT_CONNECTTIMEOUT_MS, long(H->S.ConnectTimeoutMs));
  // Access types other than direct and proxy set nothing here, which leaves curl to its usual
  // proxy environment variables.
  if (H->S.AccessType == INTERNET_OPEN_TYPE_DIRECT) {
    curl_easy_setopt(E, CURLOPT_PROXY, "");
  } else if (H->S.AccessType == INTERNET_OPEN_TYPE_PROXY) {
    curl_easy_setopt(E, CURLOPT_PROXY, H->S.Proxy.c_str());
    if (!H->S.ProxyUser.empty()) {
      curl_easy_setopt(E, CURLOPT_PROXYUSERNAME, H->S.ProxyUser.c_str());
      curl_easy_setopt(E, CURLOPT_PROXYPASSWORD, H->S.ProxyPassword.c_str());
    }
  }
  // The certificate flag of a request drops just the host name check; InsecureTls drops that and,
  // below, the check of the certificate chain.
  if (H->S.InsecureTls || (H->Flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID)) {
    curl_easy_setopt(E, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (H->S.InsecureTls) curl_easy_setopt(E, CURLOPT_SSL_VERIFYPEER, 0L);
  if (!H->S.CAFile.empty()) curl_easy_setopt(E, CURLOPT_CAINFO, H->S.CAFile.c_str());
  if (!H->User.empty()) {
    curl_easy_setopt(E, CURLOPT_USERNAME, H->User.c_str());
    curl_easy_setopt(E, CURLOPT_PASSWORD, H->Password.c_str());
  }
}

// An IPv6 address needs brackets so that its colons are not read as a port separator: "::1"
// becomes "[::1]", while "[::1]" and plain host names pass unchanged.
String HostForUrl(const String& Host) {
  return Host.find(':') != String::npos && (Host.empty() || Host[0] != '[') ? "[" + Host + "]" : Host;
}

// One multi handle a thread: transfers of a thread share its connection cache, so that kept-alive
// connections are used again (INTERNET_FLAG_KEEP_CONNECTION). A handle's transfer therefore runs on
// the thread that started it.
struct TThreadMulti {
  CURLM* Multi = curl_multi_init();
  // Runs at thread exit. Easy handles must have been removed by then, which closing the thread's
  // handles does.
  ~TThreadMulti() { curl_multi_cleanup(Multi); }
};

CURLM* ThreadMulti() {
  thread_local TThreadMulti M;
  return M.Multi;
}

// Drives the transfer until Until() holds or it ends.
template <class F>
void Drive(TInetHandle* H, F Until) {
  // Time spent by the caller between reads does not count against the receive time-out.
  H->LastActivity = std::chrono::steady_clock::now();
  while (!H->Done && !Until()) {
    // Checked before curl is called, so a flag that is already set ends the transfer without
    // further network work.
    if (H->StopRequested()) {
      H->Stopped = true;
      H->Done = true;
      H->Result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (H->Paused) {
      // Cleared before the call because curl_easy_pause may deliver the held data at once, and
      // WriteCallback may then set Paused again.
      H->Paused = false;
      H->LastActivity = std::chrono::steady_clock::now();
      curl_easy_pause(H->Easy, CURLPAUSE_CONT);
    }
    int Running = 0;
    // Advances the transfers of the whole thread, not just H, so callbacks of other handles can
    // run in here.
    curl_multi_perform(H->Multi, &Running);
    int Left = 0;
    // curl hands out each completion message once. The result must be stored on its owner now, or
    // the owner's next Drive would wait for an end that has already been reported.
    while (CURLMsg* M = curl_multi_info_read(H->Multi, &Left)) {
      if (M->msg != CURLMSG_DONE) continue;
      // The multi handle is the thread's: the message may be another transfer's.
      TInetHandle* Owner = nullptr;
      curl_easy_getinfo(M->easy_handle, CURLINFO_PRIVATE, &Owner);
      if (!Owner) continue;
      Owner->Done = true;
      Owner->Result = M->data.result;
      if (Owner->Result == CURLE_ABORTED_BY_CALLBACK) Owner->Stopped = true;
    }
    // Tested again before the poll so that data which has just arrived is not held back by the
    // wait.
    if (H->Done || Until()) break;
    // The receive time-out: no bytes from the server for that long (curl's speed limit averages).
    if (H->S.ReceiveTimeoutMs > 0 && !H->Paused &&
        std::chrono::steady_clock::now() - H->LastActivity > std::chrono::milliseconds(H->S.ReceiveTimeoutMs)) {
      // LastActivity moves just when bytes arrive, so this limit also covers connecting and
      // sending. With a receive time-out of 10000 and a connect time-out of 60000, a silent server
      // ends the transfer after about 10 seconds.
      H->Done = true;
      H->Result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    // Sleeps until a socket is ready or 50 ms have passed. Setting the stop flag does not wake the
    // poll, so this bounds how long a stop or time-out goes unnoticed.
    curl_multi_poll(H->Multi, nullptr, 0, 50, nullptr);
  }
}

// Needs an easy handle that is fully set up. Nothing is sent yet; the network work begins with the
// first curl_multi_perform in Drive.
void StartTransfer(TInetHandle* H) {
  H->Multi = ThreadMulti();
  curl_multi_add_handle(H->Multi, H->Easy);
  H->Started = true;
  H->LastActivity = std::chrono::steady_clock::now();
}

// Brings a request back to its unsent state so that it can be sent again or retried. Request
// headers, body and settings stay. Open connections live in the thread's multi handle, so they
// outlast the easy handle and can be used again.
void ResetTransfer(TInetHandle* H) {
  if (H->Multi && H->Easy) curl_multi_remove_handle(H->Multi, H->Easy);
  if (H->Easy) curl_easy_cleanup(H->Easy);
  H->Easy = nullptr;
  H->Multi = nullptr;
  H->ResponseLines.clear();
  H->Status = 0;
  H->Redirects = 0;
  H->HeadersDone = H->Done = H->Paused = H->Started = false;
  H->Result = CURLE_OK;
  H->ReadBuffer.clear();
  H->ReadPos = 0;
}

// Prepares the easy handle of an HTTP request; Extra are the headers of HttpSendRequest.
void SetUpHttp(TInetHandle* H, const String& Extra) {
  // Expects ResetTransfer to have released the previous easy handle, as the pointer is overwritten
  // here.
  H->Easy = curl_easy_init();
  CURL* E = H->Easy;
  ApplyCommon(H, E);
  // The object becomes an absolute path: an empty one gives "/", and "index.html" gives
  // "/index.html".
  String Obj = H->Object.empty() ? String("/") : H->Object;
  if (Obj[0] != '/') Obj = "/" + Obj;
  String Url = H->Scheme + "://" + HostForUrl(H->Host);
  // A port of 0 or the scheme's default is left out of the URL; another one is appended, as in
  // ":8080".
  if (H->Port != VyxDefaultPort(VyxSchemeNumber(H->Scheme)) && H->Port != 0) Url += ":" + IntToStr(Integer(H->Port));
  // Kept on the handle for INTERNET_OPTION_URL. It stays the address first asked for, even after
  // redirects.
  H->Url = Url + VyxEscapeUnsafe(Obj);
  curl_easy_setopt(E, CURLOPT_URL, H->Url.c_str());
  curl_easy_setopt(E, CURLOPT_FOLLOWLOCATION, (H->Flags & INTERNET_FLAG_NO_AUTO_REDIRECT) ? 0L : 1L);
  curl_easy_setopt(E, CURLOPT_MAXREDIRS, kMaxRedirects);
  if (!H->User.empty()) curl_easy_setopt(E, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
  if (!H->Referrer.empty()) curl_easy_setopt(E, CURLOPT_REFERER, H->Referrer.c_str());
  String Verb = UpperCase(H->Verb);
  // A body makes use of curl's POST handling whatever the verb is, and for a verb such as PUT the
  // custom request then replaces just the method word.
  if (Verb == "POST" || !H->Body.empty()) {
    curl_easy_setopt(E, CURLOPT_POST, 1L);
    // The explicit size lets the body hold NUL bytes and lets an empty POST be sent with length 0.
    curl_easy_setopt(E, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(H->Body.size()));
    curl_easy_setopt(E, CURLOPT_POSTFIELDS, H->Body.data());
    if (Verb != "POST") curl_easy_setopt(E, CURLOPT_CUSTOMREQUEST, Verb.c_str());
  } else if (Verb == "HEAD") {
    // Tells curl not to expect a body. With just a custom verb it would wait for the bytes
    // announced in Content-Length, which a HEAD reply does not carry.
    curl_easy_setopt(E, CURLOPT_NOBODY, 1L);
  } else if (Verb != "GET") {
    curl_easy_setopt(E, CURLOPT_CUSTOMREQUEST, Verb.c_str());
  }
  // The old list can be freed because the easy handle that used it is already gone.
  if (H->HeaderList) curl_slist_free_all(H->HeaderList);
  H->HeaderList = nullptr;
  bool HasContentType = false;
  // Splits a header block at CR or LF. In "Accept: a\r\nX-Id: 7" the first line ends at 9, the LF
  // at 10 gives an empty piece that is skipped, and "X-Id: 7" starts at 11. Pieces without a colon
  // are dropped.
  auto AddLines = [&](const String& Text) {
    size_t Pos = 0;
    while (Pos < Text.size()) {
      size_t End = Text.find_first_of("\r\n", Pos);
      if (End == String::npos) End = Text.size();
      String Line = Trim(Text.substr(Pos, End - Pos));
      if (!Line.empty() && Line.find(':') != String::npos) {
        if (StartsText("content-type:", Line)) HasContentType = true;
        H->HeaderList = curl_slist_append(H->HeaderList, Line.c_str());
      }
      Pos = End + 1;
    }
  };
  for (const String& L : H->RequestHeaders) AddLines(L);
  AddLines(Extra);
  if (!HasContentType && (Verb == "POST" || !H->Body.empty()))
    H->HeaderList = curl_slist_append(H->HeaderList, "Content-Type:");  // curl would add its own
  if (H->Flags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE))
    H->HeaderList = curl_slist_append(H->HeaderList, "Pragma: no-cache");
  // A name without a value removes the header. curl then sends a large body at once instead of
  // first waiting for a "100 Continue" reply.
  H->HeaderList = curl_slist_append(H->HeaderList, "Expect:");
  curl_easy_setopt(E, CURLOPT_HTTPHEADER, H->HeaderList);
}

// Sets the last error from the handle's state and returns false so that callers can return it
// directly. A stop by the caller takes precedence, and a result that maps to 0 becomes the
// internal error, so a failure does not leave an error code of 0.
bool FailWith(TInetHandle* H) {
  DWORD Err = H->Stopped ? ERROR_INVALID_HANDLE : MapError(H->Result, H);
  SetLastError(Err ? Err : ERROR_INTERNET_INTERNAL_ERROR);
  return false;
}

// Returns as soon as the final headers are in; the body is fetched later by InternetReadFile. A
// status such as 404 counts as success here, and callers read it with HttpQueryInfo.
bool SendHttp(TInetHandle* H, const String& Extra) {
  for (DWORD Attempt = 0;; ++Attempt) {
    ResetTransfer(H);
    SetUpHttp(H, Extra);
    StartTransfer(H);
    Drive(H, [H] { return H->HeadersDone; });
    // Headers are tested first, so a transfer that breaks after them still succeeds here and its
    // error appears once the reader has used up the buffer.
    if (H->HeadersDone || (H->Done && H->Result == CURLE_OK)) return true;
    // Just a failed connect is tried again, since the server cannot have seen the request then;
    // repeating after a later error could carry out a POST twice.
    if (H->Stopped || H->Result != CURLE_COULDNT_CONNECT || Attempt >= H->S.Retries) return FailWith(H);
  }
}

// Path must be unescaped, because it is escaped here. "pub/a.txt" on port 2121 gives a URL ending
// in ":2121/pub/a.txt".
String FtpUrl(TInetHandle* H, const String& Path) {
  String Url = "ftp://" + HostForUrl(H->Host);
  if (H->Port != 0 && H->Port != INTERNET_DEFAULT_FTP_PORT) Url += ":" + IntToStr(Integer(H->Port));
  String P = Path;
  if (P.empty() || P[0] != '/') P = "/" + P;
  return Url + VyxEscapeUnsafe(P);
}

// Host, port and credentials must already be on the handle. Scheme is set before the transfer
// starts because HeaderCallback depends on it.
void SetUpFtp(TInetHandle* H, const String& Url, bool NoBody) {
  H->Scheme = "ftp";
  H->Easy = curl_easy_init();
  ApplyCommon(H, H->Easy);
  H->Url = Url;
  curl_easy_setopt(H->Easy, CURLOPT_URL, H->Url.c_str());
  // ApplyCommon has set the credentials if there is a user name; without one the usual anonymous
  // login is used.
  if (H->User.empty()) {
    curl_easy_setopt(H->Easy, CURLOPT_USERNAME, "anonymous");
    curl_easy_setopt(H->Easy, CURLOPT_PASSWORD, "guest@");
  }
  // Without a body curl asks the server just for facts about the file, and the file time has to be
  // requested separately. FtpFindFirstFile reads both results.
  if (NoBody) {
    curl_easy_setopt(H->Easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(H->Easy, CURLOPT_FILETIME, 1L);
  }
}

// The child shares no storage with the parent apart from the stop flag it points to, so the parent
// can be closed first. The caller owns the result until Register.
TInetHandle* NewChild(TInetHandle* Parent, DWORD Type) {
  auto* C = new TInetHandle;
  C->Type = Type;
  C->S = Parent->S;
  C->Host = Parent->Host;
  C->Port = Parent->Port;
  C->User = Parent->User;
  C->Password = Parent->Password;
  return C;
}

// 100 ns intervals since 1601, from Unix seconds.
FILETIME UnixToFileTime(Int64 Seconds) {
  // Seconds are shifted to the 1601 epoch and then scaled. Unix time 0 gives 116444736000000000,
  // stored as high part 0x019DB1DE and low part 0xD53E8000.
  UInt64 T = (UInt64(Seconds) + 11644473600ull) * 10000000ull;
  FILETIME F;
  F.dwLowDateTime = DWORD(T);
  F.dwHighDateTime = DWORD(T >> 32);
  return F;
}

// A negative value means no override, 0 reports offline, and a positive value reports online.
Integer gConnectedOverride = -1;
// Guards gDefaultCAFile, which one thread may set while another opens a root handle.
std::mutex gCALock;
String gDefaultCAFile;

}  // namespace

// Creates the root handle whose settings later handles copy. No connection is made, and the
// unnamed parameters have no effect.
HINTERNET InternetOpen(const char* Agent, DWORD AccessType, const char* Proxy, const char*, DWORD) {
  EnsureCurl();
  auto* H = new TInetHandle;
  H->Type = INTERNET_HANDLE_TYPE_INTERNET;
  H->S.Agent = Agent ? Agent : "";
  {
    std::lock_guard<std::mutex> L(gCALock);
    // Taken as a copy, so a later VyxSetDefaultCAFile affects just roots opened after it.
    H->S.CAFile = gDefaultCAFile;
  }
  H->S.AccessType = AccessType;
  if (Proxy) H->S.Proxy = Proxy;
  return Register(H);
}

// Records where to connect without contacting the server, so a wrong host name shows up at the
// first request. Port 0 is accepted and leads to the protocol's default.
HINTERNET InternetConnect(HINTERNET Internet, const char* ServerName, INTERNET_PORT ServerPort, const char* UserName,
                          const char* Password, DWORD Service, DWORD, DWORD_PTR) {
  TInetHandle* R = FindOrFail(Internet);
  if (!R) return nullptr;
  if (R->Type != INTERNET_HANDLE_TYPE_INTERNET) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  if (!ServerName || !*ServerName) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  if (Service != INTERNET_SERVICE_HTTP && Service != INTERNET_SERVICE_FTP) {
    SetLastError(ERROR_INTERNET_INVALID_OPERATION);
    return nullptr;
  }
  TInetHandle* C = NewChild(R, Service == INTERNET_SERVICE_FTP ? INTERNET_HANDLE_TYPE_CONNECT_FTP
                                                           : INTERNET_HANDLE_TYPE_CONNECT_HTTP);
  C->Host = ServerName;
  C->Port = ServerPort;
  // Replaces the credentials copied from the root; a null user name therefore clears those set
  // there with InternetSetOption.
  C->User = UserName ? UserName : "";
  C->Password = Password ? Password : "";
  return Register(C);
}

BOOL InternetCloseHandle(HINTERNET Internet) {
  TInetHandle* H;
  {
    std::lock_guard<std::mutex> L(TableLock());
    H = static_cast<TInetHandle*>(Internet);
    // Lookup and removal happen under one lock, so of two calls closing the same handle just one
    // goes on to delete it.
    if (!Internet || !Table().erase(H)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Done outside the lock, so that curl's clean-up does not hold up other threads. A transfer
  // still running is dropped, while handles made from this one stay open.
  delete H;
  return TRUE;
}

// Answers through two helpers that share a size rule: a missing or short buffer fails and
// BufferLength receives the size needed.
BOOL InternetQueryOption(HINTERNET Internet, DWORD Option, void* Buffer, DWORD* BufferLength) {
  if (!BufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto Dword = [&](DWORD V) -> BOOL {
    if (!Buffer || *BufferLength < sizeof(DWORD)) {
      *BufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(Buffer, &V, sizeof V);
    *BufferLength = sizeof V;
    return TRUE;
  };
  // The size needed includes the NUL, but the length returned on success does not. For "abc", a
  // length of 3 fails and reports 4, while a length of 4 copies four bytes and reports 3.
  auto Text = [&](const String& S) -> BOOL {
    if (!Buffer || *BufferLength < S.size() + 1) {
      *BufferLength = DWORD(S.size() + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(Buffer, S.c_str(), S.size() + 1);
    *BufferLength = DWORD(S.size());
    return TRUE;
  };
  // Must come before the handle check, which would reject the null handle this query is allowed to
  // use.
  if (Option == INTERNET_OPTION_CONNECTED_STATE && !Internet) return Dword(1);
  TInetHandle* H = FindOrFail(Internet);
  if (!H) return FALSE;
  switch (Option) {
    case INTERNET_OPTION_HANDLE_TYPE: return Dword(H->Type);
    case INTERNET_OPTION_CONNECT_TIMEOUT: return Dword(H->S.ConnectTimeoutMs);
    case INTERNET_OPTION_CONNECT_RETRIES: return Dword(H->S.Retries);
    // The handle keeps a single activity limit, so the send and receive queries return the same
    // number.
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: return Dword(H->S.ReceiveTimeoutMs);
    case INTERNET_OPTION_USER_AGENT: return Text(H->S.Agent);
    case INTERNET_OPTION_URL: return Text(H->Url);
    case INTERNET_OPTION_PROXY_USERNAME: return Text(H->S.ProxyUser);
    case INTERNET_OPTION_PROXY_PASSWORD: return Text(H->S.ProxyPassword);
    case INTERNET_OPTION_USERNAME: return Text(H->User);
    case INTERNET_OPTION_PASSWORD: return Text(H->Password);
    default: SetLastError(ERROR_INTERNET_INVALID_OPTION); return FALSE;
  }
}

// Changes this handle and those created from it afterwards. On a request most options take effect
// at the next send, when ApplyCommon builds a new easy handle.
BOOL InternetSetOption(HINTERNET Internet, DWORD Option, const void* Buffer, DWORD BufferLength) {
  TInetHandle* H = FindOrFail(Internet);
  if (!H) return FALSE;
  auto Dword = [&](DWORD& Out) -> BOOL {
    if (!Buffer || BufferLength < sizeof(DWORD)) {
      SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
      return FALSE;
    }
    // Copied as bytes because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&Out, Buffer, sizeof Out);
    return TRUE;
  };
  auto Text = [&](String& Out) -> BOOL {
    if (!Buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const char* P = static_cast<const char*>(Buffer);
    // A length of 0 means the text ends at its NUL. Otherwise the text ends at the first NUL or at
    // the given length, whichever comes first.
    Out = BufferLength ? String(P, strnlen(P, BufferLength)) : String(P);
    return TRUE;
  };
  DWORD Ignored = 0;
  switch (Option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return Dword(H->S.ConnectTimeoutMs);
    case INTERNET_OPTION_CONNECT_RETRIES: return Dword(H->S.Retries);
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: return Dword(H->S.ReceiveTimeoutMs);
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
    case INTERNET_OPTION_CONNECT_TIME: return Dword(Ignored);  // sending is bounded by the receive limit
    case INTERNET_OPTION_USER_AGENT: return Text(H->S.Agent);
    case INTERNET_OPTION_PROXY_USERNAME: return Text(H->S.ProxyUser);
    case INTERNET_OPTION_PROXY_PASSWORD: return Text(H->S.ProxyPassword);
    case INTERNET_OPTION_USERNAME: return Text(H->User);
    case INTERNET_OPTION_PASSWORD: return Text(H->Password);
    case INTERNET_OPTION_PROXY: {
      if (!Buffer || BufferLength < sizeof(INTERNET_PROXY_INFO)) {
        SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
        return FALSE;
      }
      auto* Info = static_cast<const INTERNET_PROXY_INFO*>(Buffer);
      H->S.AccessType = Info->dwAccessType;
      H->S.Proxy = Info->lpszProxy ? Info->lpszProxy : "";
      return TRUE;
    }
    case VYX_INTERNET_OPTION_STOP_FLAG: {
      if (!Buffer || BufferLength < sizeof(void*)) {
        SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
        return FALSE;
      }
      // The buffer holds a pointer to the flag, not the flag itself. Storing a null pointer turns
      // the stop check off.
      std::memcpy(&H->S.Stop, Buffer, sizeof(void*));
      return TRUE;
    }
    case VYX_INTERNET_OPTION_INSECURE_TLS: {
      DWORD V = 0;
      // Read into a local first, so a buffer that is too short leaves the setting as it was.
      if (!Dword(V)) return FALSE;
      H->S.InsecureTls = V != 0;
      return TRUE;
    }
    case VYX_INTERNET_OPTION_CA_FILE: return Text(H->S.CAFile);
    default: SetLastError(ERROR_INTERNET_INVALID_OPTION); return FALSE;
  }
}

// Builds a request without sending it. The secure flag selects just the scheme; the port stays the
// one given to InternetConnect, so the two have to match.
HINTERNET HttpOpenRequest(HINTERNET Connect, const char* Verb, const char* ObjectName, const char*,
                          const char* Referrer, const char**, DWORD Flags, DWORD_PTR) {
  TInetHandle* C = FindOrFail(Connect);
  if (!C) return nullptr;
  if (C->Type != INTERNET_HANDLE_TYPE_CONNECT_HTTP) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  TInetHandle* R = NewChild(C, INTERNET_HANDLE_TYPE_HTTP_REQUEST);
  R->Verb = Verb && *Verb ? Verb : "GET";
  R->Object = ObjectName ? ObjectName : "";
  R->Referrer = Referrer ? Referrer : "";
  R->Flags = Flags;
  R->Scheme = (Flags & INTERNET_FLAG_SECURE) ? "https" : "http";
  return Register(R);
}

BOOL HttpAddRequestHeaders(HINTERNET Request, const char* Headers, DWORD HeadersLength, DWORD) {
  TInetHandle* R = FindOrFail(Request);
  if (!R) return FALSE;
  if (R->Type != INTERNET_HANDLE_TYPE_HTTP_REQUEST || !Headers) {
    SetLastError(R->Type != INTERNET_HANDLE_TYPE_HTTP_REQUEST ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE
                                                              : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Blocks are kept as given and split at the next send. They are added without replacing earlier
  // ones, so a name added twice is sent twice.
  R->RequestHeaders.push_back(HeadersLength == DWORD(-1) ? String(Headers) : String(Headers, HeadersLength));
  return TRUE;
}

// Sends the request and waits for the final headers. Using the handle again is allowed: SendHttp
// drops what is left of the earlier response and starts anew with the stored headers plus Headers.
BOOL HttpSendRequest(HINTERNET Request, const char* Headers, DWORD HeadersLength, const void* Optional,
                     DWORD OptionalLength) {
  TInetHandle* R = FindOrFail(Request);
  if (!R) return FALSE;
  if (R->Type != INTERNET_HANDLE_TYPE_HTTP_REQUEST) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  String Extra;
  if (Headers) Extra = HeadersLength == DWORD(-1) || HeadersLength == 0 ? String(Headers) : String(Headers, HeadersLength);
  // Copied because curl reads the body after this assignment, directly from the handle's string.
  R->Body = Optional && OptionalLength ? String(static_cast<const char*>(Optional), OptionalLength) : String();
  return SendHttp(R, Extra) ? TRUE : FALSE;
}

// Picks a value from the stored header lines and then writes it out either as a number or as text,
// with the same size rule as InternetQueryOption.
BOOL HttpQueryInfo(HINTERNET Request, DWORD InfoLevel, void* Buffer, DWORD* BufferLength, DWORD* Index) {
  TInetHandle* R = FindOrFail(Request);
  if (!R) return FALSE;
  if (!BufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (R->Type != INTERNET_HANDLE_TYPE_HTTP_REQUEST) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  // The low 16 bits select the item and the bits above them carry the flags.
  DWORD Level = InfoLevel & 0xFFFF;
  bool AsNumber = (InfoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
  bool FromRequest = (InfoLevel & HTTP_QUERY_FLAG_REQUEST_HEADERS) != 0;
  std::vector<String> Lines;
  if (FromRequest) {
    // These are the lines handed to curl, so they include the name-only entries SetUpHttp adds to
    // suppress a header, and not the headers curl writes itself.
    for (curl_slist* L = R->HeaderList; L; L = L->next) Lines.push_back(L->data);
  } else {
    Lines = R->ResponseLines;
  }
  if (!FromRequest && Lines.empty()) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  String Value;
  bool Found = false;
  // Index counts matches to skip and receives the position for the next call. With two Set-Cookie
  // lines, 0 gives the first and becomes 1, 1 gives the second and becomes 2, and 2 finds nothing.
  // Names are compared without regard to case.
  auto Header = [&](const String& Name) {
    DWORD Skip = Index ? *Index : 0, Seen = 0;
    // The first response line is the status line, which is no header; the request list has no such
    // line.
    for (size_t I = FromRequest ? 0 : 1; I < Lines.size(); ++I) {
      size_t Colon = Lines[I].find(':');
      if (Colon == String::npos || !SameText(Trim(Lines[I].substr(0, Colon)), Name)) continue;
      if (Seen++ < Skip) continue;
      Value = Trim(Lines[I].substr(Colon + 1));
      Found = true;
      if (Index) *Index = Seen;
      return;
    }
  };
  switch (Level) {
    case HTTP_QUERY_STATUS_CODE: Value = IntToStr(R->Status); Found = R->Status != 0; break;
    case HTTP_QUERY_STATUS_TEXT:
    case HTTP_QUERY_VERSION: {
      const String& S = Lines.empty() ? String() : Lines[0];
      // For "HTTP/1.1 404 Not Found" A is 8 and B is 12, giving the version "HTTP/1.1" and the
      // text "Not Found". A status line without a reason gives an empty text, which still counts
      // as found.
      size_t A = S.find(' ');
      size_t B = A == String::npos ? String::npos : S.find(' ', A + 1);
      if (Level == HTTP_QUERY_VERSION) Value = S.substr(0, A);
      else Value = B == String::npos ? String() : S.substr(B + 1);
      Found = true;
      break;
    }
    case HTTP_QUERY_RAW_HEADERS:
    case HTTP_QUERY_RAW_HEADERS_CRLF: {
      String SepS = Level == HTTP_QUERY_RAW_HEADERS ? String(1, '\0') : String("\r\n");
      // Each line is followed by the separator and one more closes the block, so the text form
      // ends with an empty line as on the wire.
      for (const String& L : Lines) Value += L + SepS;
      Value += SepS;
      Found = true;
      if (Level == HTTP_QUERY_RAW_HEADERS) {
        // The raw block holds NULs: copy it by length.
        if (!Buffer || *BufferLength < Value.size()) {
          *BufferLength = DWORD(Value.size());
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return FALSE;
        }
        std::memcpy(Buffer, Value.data(), Value.size());
        *BufferLength = DWORD(Value.size());
        return TRUE;
      }
      break;
    }
    case HTTP_QUERY_CONTENT_TYPE: Header("Content-Type"); break;
    case HTTP_QUERY_CONTENT_LENGTH: Header("Content-Length"); break;
    case HTTP_QUERY_DATE: Header("Date"); break;
    case HTTP_QUERY_EXPIRES: Header("Expires"); break;
    case HTTP_QUERY_LAST_MODIFIED: Header("Last-Modified"); break;
    case HTTP_QUERY_LOCATION: Header("Location"); break;
    case HTTP_QUERY_SET_COOKIE: Header("Set-Cookie"); break;
    case HTTP_QUERY_COOKIE: Header("Cookie"); break;
    case HTTP_QUERY_CUSTOM:
      if (!Buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // The buffer is both input and output: the header name is read from it here, before the
      // value overwrites it below.
      Header(String(static_cast<const char*>(Buffer), strnlen(static_cast<const char*>(Buffer), *BufferLength)));
      break;
    default: SetLastError(ERROR_INTERNET_INVALID_OPTION); return FALSE;
  }
  if (!Found) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  if (AsNumber) {
    Int64 N = 0;
    if (!TryStrToInt64(Value, N)) {
      SetLastError(ERROR_HTTP_INVALID_HEADER);
      return FALSE;
    }
    if (!Buffer || *BufferLength < sizeof(DWORD)) {
      *BufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // Just the low 32 bits are kept: 5000000000 becomes 705032704. Larger values can be read in
    // full through the text form.
    DWORD D = DWORD(N);
    std::memcpy(Buffer, &D, sizeof D);
    *BufferLength = sizeof D;
    return TRUE;
  }
  if (!Buffer || *BufferLength < Value.size() + 1) {
    *BufferLength = DWORD(Value.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(Buffer, Value.c_str(), Value.size() + 1);
  *BufferLength = DWORD(Value.size());
  return TRUE;
}

// Combines connecting, opening and sending in one call for file, FTP and HTTP URLs. A handle is
// registered just after its start succeeded, so the failure paths delete an object no caller has
// seen.
HINTERNET InternetOpenUrl(HINTERNET Internet, const char* Url, const char* Headers, DWORD HeadersLength, DWORD Flags,
                          DWORD_PTR) {
  TInetHandle* Root = FindOrFail(Internet);
  if (!Root) return nullptr;
  if (!Url) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  String Text = Url;
  TVyxUrlParts P;
  if (!VyxSplitUrl(Text, P)) {
    SetLastError(Text.find(':') == String::npos ? ERROR_INTERNET_UNRECOGNIZED_SCHEME : ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  String Scheme = LowerCase(P.Part(Text, P.Scheme));
  INTERNET_SCHEME N = VyxSchemeNumber(Scheme);
  auto Dec = [](const String& S) {
    String R;
    for (size_t I = 0; I < S.size(); ++I) {
      auto Hex = [](char C) {
        return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
      };
      if (S[I] == '%' && I + 2 < S.size() && Hex(S[I + 1]) >= 0 && Hex(S[I + 2]) >= 0) {
        R += char(Hex(S[I + 1]) * 16 + Hex(S[I + 2]));
        I += 2;
      } else {
        R += S[I];
      }
    }
    return R;
  };
  if (N == INTERNET_SCHEME_FILE) {
    String Path = Dec(P.Part(Text, P.Path));
    auto* F = NewChild(Root, INTERNET_HANDLE_TYPE_FILE_REQUEST);
    F->Url = Text;
    F->Scheme = "file";
    struct stat St;
    // Directories are ruled out here because opening one as a stream can succeed on Linux and fail
    // later at the read.
    if (Path.empty() || stat(Path.c_str(), &St) != 0 || S_ISDIR(St.st_mode)) {
      delete F;
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    F->File.open(Path, std::ios::binary);
    if (!F->File) {
      delete F;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    return Register(F);
  }
  if (N != INTERNET_SCHEME_HTTP && N != INTERNET_SCHEME_HTTPS && N != INTERNET_SCHEME_FTP) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  TInetHandle* R = NewChild(Root, N == INTERNET_SCHEME_FTP ? INTERNET_HANDLE_TYPE_FTP_FILE : INTERNET_HANDLE_TYPE_HTTP_REQUEST);
  R->Host = Dec(P.Part(Text, P.Host));
  // A negative port means that the URL names none.
  R->Port = P.Port >= 0 ? INTERNET_PORT(P.Port) : VyxDefaultPort(N);
  R->User = Dec(P.Part(Text, P.User));
  R->Password = Dec(P.Part(Text, P.Password));
  R->Flags = Flags;
  if (N == INTERNET_SCHEME_FTP) {
    // The path is decoded first because FtpUrl escapes it again; otherwise "%20" could be escaped
    // a second time.
    SetUpFtp(R, FtpUrl(R, Dec(P.Part(Text, P.Path))), false);
    StartTransfer(R);
    // Waits for the first bytes so that a refused login or a missing file is reported by this
    // call. An empty file ends without data and still gives a valid handle.
    Drive(R, [R] { return !R->ReadBuffer.empty(); });
    if (R->Done && R->Result != CURLE_OK) {
      FailWith(R);
      // Saved across the delete, so that nothing run during clean-up can replace the error the
      // caller will read.
      DWORD E = GetLastError();
      delete R;
      SetLastError(E);
      return nullptr;
    }
    return Register(R);
  }
  R->Scheme = Scheme;
  R->Object = P.Part(Text, P.Path);
  String Extra = P.Part(Text, P.Extra);
  size_t Hash = Extra.find('#');
  // The fragment is meant for the client and is not sent: "?a=1#top" becomes "?a=1".
  if (Hash != String::npos) Extra.erase(Hash);
  R->Object += Extra;
  String H = Headers ? (HeadersLength == DWORD(-1) || HeadersLength == 0 ? String(Headers) : String(Headers, HeadersLength)) : String();
  if (!SendHttp(R, H)) {
    DWORD E = GetLastError();
    delete R;
    SetLastError(E);
    return nullptr;
  }
  return Register(R);
}

// Returns as soon as something is buffered, so a read may be short: with 100 bytes waiting, a
// request for 4096 gives 100. TRUE with 0 bytes marks the end of the data, so callers must loop
// until then.
BOOL InternetReadFile(HINTERNET File, void* Buffer, DWORD NumberOfBytesToRead, DWORD* NumberOfBytesRead) {
  TInetHandle* H = FindOrFail(File);
  if (!H) return FALSE;
  if (!NumberOfBytesRead || (!Buffer && NumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *NumberOfBytesRead = 0;
  // Checked ahead of the buffer, so after a stop even data already received is not handed out.
  if (H->StopRequested()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (H->Type == INTERNET_HANDLE_TYPE_FILE_REQUEST) {
    H->File.read(static_cast<char*>(Buffer), NumberOfBytesToRead);
    *NumberOfBytesRead = DWORD(H->File.gcount());
    // Reaching the end sets the stream's fail bit but not its bad bit, so a short last read is
    // still a success.
    if (H->File.bad()) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    return TRUE;
  }
  if (!H->Started) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  Drive(H, [H] { return H->ReadPos < H->ReadBuffer.size(); });
  size_t Avail = H->ReadBuffer.size() - H->ReadPos;
  // Drive came back without data, so the transfer is over. An error is reported just now, after
  // the bytes that arrived before it have been read.
  if (Avail == 0) {
    if (H->Stopped || H->Result != CURLE_OK) return FailWith(H) ? TRUE : FALSE;
    return TRUE;
  }
  size_t N = std::min<size_t>(Avail, NumberOfBytesToRead);
  std::memcpy(Buffer, H->ReadBuffer.data() + H->ReadPos, N);
  H->ReadPos += N;
  // Dropping the read part only once it is at least half keeps the copying linear.
  if (H->ReadPos == H->ReadBuffer.size()) {
    H->ReadBuffer.clear();
    H->ReadPos = 0;
  } else if (H->ReadPos >= 65536 && H->ReadPos * 2 >= H->ReadBuffer.size()) {
    // With 70000 of 130000 bytes read, the 60000 unread ones move to the front; with 70000 of
    // 200000 read, nothing moves yet.
    H->ReadBuffer.erase(0, H->ReadPos);
    H->ReadPos = 0;
  }
  *NumberOfBytesRead = DWORD(N);
  return TRUE;
}

// Despite being a query it blocks for a transfer until data arrives or the transfer ends; a result
// of 0 with TRUE means the end.
BOOL InternetQueryDataAvailable(HINTERNET File, DWORD* NumberOfBytesAvailable, DWORD, DWORD_PTR) {
  TInetHandle* H = FindOrFail(File);
  if (!H) return FALSE;
  if (!NumberOfBytesAvailable) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (H->Type == INTERNET_HANDLE_TYPE_FILE_REQUEST) {
    std::streampos Cur = H->File.tellg();
    H->File.seekg(0, std::ios::end);
    std::streampos End = H->File.tellg();
    // The reading position is put back, since measuring the size moved it to the end.
    H->File.seekg(Cur);
    *NumberOfBytesAvailable = DWORD(End - Cur);
    return TRUE;
  }
  Drive(H, [H] { return H->ReadPos < H->ReadBuffer.size(); });
  if (H->ReadPos == H->ReadBuffer.size() && (H->Stopped || H->Result != CURLE_OK)) return FailWith(H) ? TRUE : FALSE;
  *NumberOfBytesAvailable = DWORD(H->ReadBuffer.size() - H->ReadPos);
  return TRUE;
}

// Must be called on the thread whose FTP call failed. Error is filled in even if the buffer is too
// short, so a first call can fetch the code and the size together.
BOOL InternetGetLastResponseInfo(DWORD* Error, char* Buffer, DWORD* BufferLength) {
  if (Error) *Error = tLastResponseError;
  if (!BufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Buffer || *BufferLength < tLastResponse.size() + 1) {
    *BufferLength = DWORD(tLastResponse.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(Buffer, tLastResponse.c_str(), tLastResponse.size() + 1);
  *BufferLength = DWORD(tLastResponse.size());
  return TRUE;
}

// Looks up one path and fills in its size and time; it does not list a directory or expand
// wildcards.
HINTERNET FtpFindFirstFile(HINTERNET Connect, const char* SearchFile, WIN32_FIND_DATA* FindFileData, DWORD, DWORD_PTR) {
  TInetHandle* C = FindOrFail(Connect);
  if (!C) return nullptr;
  if (C->Type != INTERNET_HANDLE_TYPE_CONNECT_FTP) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  TInetHandle* F = NewChild(C, INTERNET_HANDLE_TYPE_FTP_FIND);
  String Path = SearchFile ? SearchFile : "";
  SetUpFtp(F, FtpUrl(F, Path), true);
  StartTransfer(F);
  // The condition is never true, so this runs to the end of the transfer; size and time are read
  // after that.
  Drive(F, [] { return false; });
  if (F->Result != CURLE_OK || F->Stopped) {
    FailWith(F);
    DWORD E = GetLastError();
    if (E == ERROR_INTERNET_ITEM_NOT_FOUND || E == ERROR_INTERNET_EXTENDED_ERROR) E = ERROR_INTERNET_EXTENDED_ERROR;
    delete F;
    SetLastError(E);
    return nullptr;
  }
  // The value -1 stands for unknown; size and time are then left out of the result.
  curl_off_t Size = -1, Time = -1;
  curl_easy_getinfo(F->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Size);
  curl_easy_getinfo(F->Easy, CURLINFO_FILETIME_T, &Time);
  WIN32_FIND_DATA D;
  if (Size > 0) {
    // The size is split into two 32-bit halves: 5000000000 gives high 1 and low 705032704.
    D.nFileSizeLow = DWORD(UInt64(Size));
    D.nFileSizeHigh = DWORD(UInt64(Size) >> 32);
  }
  // The server gives one time, so it stands for creation and access as well.
  if (Time >= 0) D.ftLastWriteTime = D.ftCreationTime = D.ftLastAccessTime = UnixToFileTime(Time);
  size_t Slash = Path.find_last_of('/');
  // The result carries the bare name, so "/pub/a.txt" gives "a.txt".
  String Name = Slash == String::npos ? Path : Path.substr(Slash + 1);
  std::strncpy(D.cFileName, Name.c_str(), sizeof(D.cFileName) - 1);
  F->Found = D;
  if (FindFileData) *FindFileData = D;
  return Register(F);
}

// A search yields one entry, which FtpFindFirstFile has already returned, so a valid handle has
// nothing more to give.
BOOL InternetFindNextFile(HINTERNET Find, void*) {
  if (!FindOrFail(Find)) return FALSE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

// Opens a file for reading and waits for its first bytes, so a server refusal is reported here and
// not at the first read.
HINTERNET FtpOpenFile(HINTERNET Connect, const char* FileName, DWORD Access, DWORD, DWORD_PTR) {
  TInetHandle* C = FindOrFail(Connect);
  if (!C) return nullptr;
  if (C->Type != INTERNET_HANDLE_TYPE_CONNECT_FTP) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  if (Access != GENERIC_READ) {
    SetLastError(ERROR_INTERNET_INVALID_OPERATION);  // uploads are not needed here
    return nullptr;
  }
  TInetHandle* F = NewChild(C, INTERNET_HANDLE_TYPE_FTP_FILE);
  SetUpFtp(F, FtpUrl(F, FileName ? FileName : ""), false);
  StartTransfer(F);
  Drive(F, [F] { return !F->ReadBuffer.empty(); });
  if (F->Done && (F->Result != CURLE_OK || F->Stopped)) {
    FailWith(F);
    DWORD E = GetLastError();
    delete F;
    SetLastError(E);
    return nullptr;
  }
  return Register(F);
}

void VyxSetDefaultCAFile(const String& FileName) {
  std::lock_guard<std::mutex> L(gCALock);
  gDefaultCAFile = FileName;
}

void VyxSetConnectedStateForTests(Integer State) { gConnectedOverride = State; }

// Judges by the state of the network interfaces and contacts no host, so TRUE does not promise
// that a server can be reached.
BOOL InternetGetConnectedState(DWORD* Flags, DWORD) {
  if (Flags) *Flags = INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED;
  if (gConnectedOverride >= 0) {
    if (!gConnectedOverride && Flags) *Flags = INTERNET_CONNECTION_OFFLINE;
    return gConnectedOverride ? TRUE : FALSE;
  }
  DIR* D = opendir("/sys/class/net");
  // If the directory cannot be read the state is unknown, and the machine is taken to be online so
  // that requests are still tried.
  if (!D) return TRUE;
  bool Up = false;
  while (dirent* E = readdir(D)) {
    String Name = E->d_name;
    // The loopback interface exists without a network and would make the answer meaningless.
    if (Name == "." || Name == ".." || Name == "lo") continue;
    std::ifstream F("/sys/class/net/" + Name + "/operstate");
    String State;
    F >> State;
    // Some drivers, such as those of virtual interfaces, do not report a state and show "unknown"
    // while working, so that counts as up.
    if (State == "up" || State == "unknown") Up = true;
  }
  closedir(D);
  if (!Up && Flags) *Flags = INTERNET_CONNECTION_OFFLINE;
  return Up ? TRUE : FALSE;
}

DWORD InternetAttemptConnect(DWORD) {
  // Returns an error code and not a BOOL, so success is ERROR_SUCCESS, which is zero.
  return InternetGetConnectedState(nullptr, 0) ? ERROR_SUCCESS : ERROR_INTERNET_CANNOT_CONNECT;
}
