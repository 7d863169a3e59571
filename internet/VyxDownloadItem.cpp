/*
 * Runs one download from request to stored body and keeps the outcome in the item. Process claims
 * an idle item, opens the WinInet handles for the URL's scheme, has the headers read, reports the
 * size, then lets Transfer write the body to the caller's stream or the item's own buffer. Cookies
 * flow both ways: the caller's lines and the collection's jar feed the request, and the response
 * feeds the jar and the received list. The atomic state and stop flag are what other threads share
 * with a running transfer. Prepare must return an item to DS_NONE before it can run again.
 */
#include "VyxDownloadItem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "VyxCookieJar.h"
#include "VyxDownloads.h"
#include "VyxHTTPSupp.h"
#include "VyxInetConst.h"
#include "VyxWebConst.h"

VYX_IMPLEMENT_CLASS(TVyxCookiesList)
VYX_IMPLEMENT_CLASS(TVyxDownloadItem)

void TVyxCookiesList::AddText(const String& Text) {
  // Each line replaces its namesake in place, so order is kept: adding "a=3" to "a=1", "b=2" gives
  // "a=3", "b=2". A line without '=' is looked up by its whole text.
  TStringList Lines;
  Lines.SetText(Text);
  for (Integer I = 0; I < Lines.GetCount(); ++I) {
    String Line = Lines.Get(I);
    size_t Eq = Line.find('=');
    Integer At = IndexOfName(Eq == String::npos ? Line : Line.substr(0, Eq));
    if (At >= 0) Put(At, Line);
    else Add(Line);
  }
}

namespace {

// The most bytes one InternetReadFile call may return, and so the longest stretch of body between
// two looks at the stop flag in Transfer.
constexpr DWORD kReadSize = 16384;
// Transfer reports progress only when more than this many milliseconds have passed since its last
// report.
constexpr DWORD kThrottleMs = 500;

// The match ignores case, so a caller's line such as "Path=/" is taken for an attribute and not
// sent as a cookie.
bool IsCookieAttribute(const String& Name) {
  for (const char* A : {"expires", "path", "domain", "max-age", "secure", "httponly", "samesite", "version", "comment"})
    if (SameText(Name, A)) return true;
  return false;
}

// The Cookie header of a request: the caller's name=value lines (attribute lines, lines without a
// name and lines that would break the header left out; a name given twice is sent once, with its
// last value), then the collection's cookies for URL whose names the caller did not give.
String CookiesToSend(TStrings* Lines, TVyxCookieJar* Jar, const String& URL) {
  // A vector rather than a map, so that cookies go out in the order the caller gave them.
  std::vector<std::pair<String, String>> Pairs;
  for (Integer I = 0; I < Lines->GetCount(); ++I) {
    String Line = Lines->Get(I);
    size_t Eq = Line.find('=');
    if (Eq == String::npos) continue;
    String Name = Trim(Line.substr(0, Eq));
    if (Name.empty() || IsCookieAttribute(Name)) continue;
    // A CR or LF would end the Cookie header and start another. The cast matters where char is
    // signed: without it bytes from 0x80 up would be negative, count as below 0x20 and drop lines
    // with UTF-8 text.
    if (std::any_of(Line.begin(), Line.end(), [](char C) { return (unsigned char)C < 0x20 || C == 0x7F; })) continue;
    String Value = Trim(Line.substr(Eq + 1));
    // Names are compared with case here. "a=1", "b=2", "a=3" becomes "a=3; b=2": the last value in
    // the first one's place.
    auto Same = std::find_if(Pairs.begin(), Pairs.end(), [&](const auto& P) { return P.first == Name; });
    if (Same != Pairs.end()) Same->second = Value;
    else Pairs.emplace_back(Name, Value);
  }
  String R;
  for (const auto& P : Pairs) R += (R.empty() ? "" : "; ") + P.first + "=" + P.second;
  if (Jar) {
    String Stored = Jar->CookieHeader(URL, std::time(nullptr));
    // For "x=1; y=2" the first round takes 0 to 3 and moves Pos to 5; the second finds no
    // separator, takes the rest and moves Pos to 10, past the size of 8, which ends the loop.
    for (size_t Pos = 0; !Stored.empty() && Pos <= Stored.size();) {
      size_t End = Stored.find("; ", Pos);
      if (End == String::npos) End = Stored.size();
      String One = Stored.substr(Pos, End - Pos);
      String Name = One.substr(0, One.find('='));
      // Only the caller's names are checked, so two stored cookies of one name, kept for different
      // paths, are both sent in the jar's order.
      if (std::none_of(Pairs.begin(), Pairs.end(), [&](const auto& P) { return P.first == Name; }))
        R += (R.empty() ? "" : "; ") + One;
      Pos = End + 2;
    }
  }
  return R;
}

// Cuts parameters off so that types can be compared: "text/html; charset=utf-8" gives "text/html".
String MediaType(const String& S) {
  size_t Semi = S.find(';');
  return Trim(Semi == String::npos ? S : S.substr(0, Semi));
}

// 100 ns intervals since 1601 (UTC) to a TDateTime; 0 when there is none.
TDateTime FileTimeToDateTime(const FILETIME& F) {
  // The two halves form one 64-bit count. Dividing by 10000000 gives whole seconds, and
  // 11644473600 is the number of seconds from 1601 to 1970, so a count of 116444736000000000
  // becomes Unix time 0.
  UInt64 T = (UInt64(F.dwHighDateTime) << 32) | F.dwLowDateTime;
  if (T == 0) return 0;
  Int64 Unix = Int64(T / 10000000ull) - 11644473600ll;
  return UnixToDateTime(Unix);
}

// Returns an empty string both for an absent header and for a failed query; callers treat the two
// alike. When the buffer is too small, HttpQueryInfo puts the size it needs in Len, which sizes
// the second attempt.
String QueryText(HINTERNET Request, DWORD Level) {
  char Buffer[1024];
  DWORD Len = sizeof Buffer;
  if (HttpQueryInfo(Request, Level, Buffer, &Len, nullptr)) return String(Buffer, Len);
  // A longer value (a redirect target with tokens) is read whole rather than lost.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || Len <= sizeof Buffer) return String();
  std::vector<char> Big(Len);
  if (!HttpQueryInfo(Request, Level, Big.data(), &Len, nullptr)) return String();
  return String(Big.data(), Len);
}

// Closes children before their parents, on a normal exit and on an exception alike. Code that
// closes a handle earlier must set its field to null, or it would be closed twice.
struct THandles {
  HINTERNET Root = nullptr, Connect = nullptr, Request = nullptr;
  ~THandles() {
    if (Request) InternetCloseHandle(Request);
    if (Connect) InternetCloseHandle(Connect);
    if (Root) InternetCloseHandle(Root);
  }
};

}  // namespace

TVyxDownloadItem::TVyxDownloadItem(TCollection* Collection)
    : TCollectionItem(Collection),
      FInternetOptions(new TVyxInternetOptions),
      FExcludedTypes(new TStringList),
      FSetCookies(new TVyxCookiesList),
      FGetCookies(new TVyxCookiesList),
      FData(new TMemoryStream) {
  // The collection's Reload is only a starting value; later changes to it do not reach items that
  // already exist.
  if (auto* D = dynamic_cast<TVyxDownloads*>(Collection)) Reload = D->Reload;
}

// Stream and UserData are left alone: the item only borrows them.
TVyxDownloadItem::~TVyxDownloadItem() {
  delete FGetCookies;
  delete FSetCookies;
  delete FUserObject;
  delete FExcludedTypes;
  delete FInternetOptions;
  delete FData;
}

// Null when the item has no collection or one of another class, so every caller tests the result.
TVyxDownloads* TVyxDownloadItem::GetDownloads() const { return dynamic_cast<TVyxDownloads*>(GetCollection()); }

void TVyxDownloadItem::SetUserObject(TObject* Value) {
  // Without this test, setting the same object again would free it and then keep the dangling
  // pointer.
  if (Value == FUserObject) return;
  delete FUserObject;
  FUserObject = Value;
}

void TVyxDownloadItem::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVyxDownloadItem*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (S == this) return;
  // UserObject is owned by one item only and is not copied.
  Caption = S->GetCaption();
  AcceptTypes = S->AcceptTypes;
  ContentType = S->ContentType;
  URL = S->URL;
  LocalURL = S->LocalURL;
  Tag = S->Tag;
  // Only the pointer is copied: both items then refer to one object, and neither frees it.
  UserData = S->UserData;
  PostData = S->PostData;
  Headers = S->Headers;
  FSetCookies->Assign(S->FSetCookies);
  FGetCookies->Assign(S->FGetCookies);
  Referer = S->Referer;
  Verb = S->Verb;
  UserName = S->UserName;
  UserPassword = S->UserPassword;
  CheckOnly = S->CheckOnly;
  Reload = S->Reload;
  NoRedirect = S->NoRedirect;
  FInternetOptions->Assign(S->FInternetOptions);
  FExcludedTypes->Assign(S->FExcludedTypes);
  AutoDelete = S->AutoDelete;
}

void TVyxDownloadItem::Prepare() {
  FData->Clear();
  Size = 0;
  Terminated = false;
  Percent = 0;
  ErrorCode = 0;
  ErrorText.clear();
  ContentType.clear();
  // Set last, because DS_NONE is what lets Process claim the item; the old results must be gone by
  // then.
  State = DS_NONE;
}

void TVyxDownloadItem::Terminate() {
  // A stop outside DS_PROCESSING is ignored, so a finished item keeps its result.
  if (State.load() == DS_PROCESSING) Terminated = true;
}

void TVyxDownloadItem::ResetData() {
  FData->Clear();
  Size = 0;
}

// The state changes after the text and code, so a thread that sees DS_ERROR finds both filled in.
// An earlier error is overwritten, unlike in RecordError.
void TVyxDownloadItem::SetError(Integer Code, const String& Text) {
  ErrorText = Text;
  ErrorCode = Code;
  State = DS_ERROR;
}

Boolean TVyxDownloadItem::BufferStartedWith(const String& S, Boolean CaseSensitive) {
  TStream* Src = Stream ? Stream : FData;
  if (!Src || Src->GetSize() < Int64(S.size())) return false;
  // The position is put back afterwards, so that a look at the first bytes does not disturb
  // whoever else is using the stream.
  Int64 Keep = Src->GetPosition();
  String Head(S.size(), '\0');
  Src->SetPosition(0);
  if (!S.empty()) Src->Read(&Head[0], Integer(S.size()));
  Src->SetPosition(Keep);
  return CaseSensitive ? Head == S : AnsiSameText(Head, S);
}

void TVyxDownloadItem::Log(Integer iEvent, const String& szDescription, const String& szData) {
  TVyxDownloads* D = GetDownloads();
  if (D && D->GetOnLog()) D->GetOnLog()(D, this, iEvent, szDescription, szData);
}

String TVyxDownloadItem::GetStatusString() const {
  switch (State.load()) {
    case DS_NONE: return _strIdle;
    case DS_PROCESSING: return _strProcessing;
    case DS_PROCESSED: return _strCompleted;
    case DS_ERROR: return _strError;
    default: return String();
  }
}

String TVyxDownloadItem::GetProgressString() const {
  switch (State.load()) {
    case DS_NONE: return _strIdle;
    case DS_PROCESSING: return IntToStr(Percent.load()) + "%";
    case DS_PROCESSED: return _strCompleted;
    case DS_ERROR: return ErrorText;
    default: return String();
  }
}

void TVyxDownloadItem::Notify(bool Throttled) {
  if (TVyxDownloads* D = GetDownloads()) D->SendProgress(this, Throttled);
}

void TVyxDownloadItem::RecordError(HINTERNET) {
  // The first error wins. Callers therefore set DS_ERROR after this call, not before it; set
  // first, the code and text would never be recorded.
  if (State.load() == DS_ERROR) return;
  ErrorCode = Integer(GetLastError());
  // A stop shows as ERROR_INVALID_HANDLE, as a closed handle would.
  if (Terminated.load() && (ErrorCode == 0 || ErrorCode == Integer(ERROR_INVALID_HANDLE))) ErrorCode = 6;
  ErrorText = GetInternetError(ErrorCode);
  // With this code the reason lies in the server's own reply, so its text and number replace the
  // general ones. If there is no reply text, the general ones stay.
  if (ErrorCode == Integer(ERROR_INTERNET_EXTENDED_ERROR)) {
    DWORD Extended = 0;
    char Buffer[257];
    DWORD Len = 256;
    if (InternetGetLastResponseInfo(&Extended, Buffer, &Len) && Len > 0) {
      ErrorText = String(Buffer, Len);
      ErrorCode = Integer(Extended);
    }
  }
}

// A response without a content type passes. Otherwise the type must be in AcceptTypes, if that is
// not empty, and must not be in the excluded list, which wins when a type is in both.
bool TVyxDownloadItem::Accepted() const {
  if (ContentType.empty()) return true;
  String Type = MediaType(ContentType);
  bool Ok = true;
  if (!AcceptTypes.empty()) {
    TStringList Lines;
    Lines.SetText(AcceptTypes);
    Ok = false;
    for (Integer I = 0; I < Lines.GetCount() && !Ok; ++I) Ok = SameText(MediaType(Lines.Get(I)), Type);
  }
  for (Integer I = 0; Ok && I < FExcludedTypes->GetCount(); ++I)
    if (SameText(MediaType(FExcludedTypes->Get(I)), Type)) Ok = false;
  return Ok;
}

// An error does not end the reading: cookies, length and date are taken from a 404 or a refused
// type as well. Process checks the state afterwards and skips the transfer.
void TVyxDownloadItem::ReadHttpHeaders(HINTERNET Request, Int64& Total) {
  String Status = QueryText(Request, HTTP_QUERY_STATUS_CODE);
  HTTPStatus = StrToIntDef(Status, 0);
  // Every 2xx is success; 302 too, so that an owner that follows redirects itself sees it.
  if (!Status.empty() && !(HTTPStatus >= 200 && HTTPStatus < 300) && HTTPStatus != 302)
    SetError(2, GetHTTPError(HTTPStatus));
  String Loc = QueryText(Request, HTTP_QUERY_LOCATION);
  Location = Loc.empty() ? URL : Loc;
  ContentType = Trim(QueryText(Request, HTTP_QUERY_CONTENT_TYPE));
  // Runs after the status check and replaces its error, so a 404 page of a refused type ends with
  // code 412 rather than 2.
  if (!Accepted()) SetError(412, GetHTTPError(412));
  char Raw[65536];
  DWORD RawLen = sizeof Raw;
  if (HttpQueryInfo(Request, HTTP_QUERY_RAW_HEADERS, Raw, &RawLen, nullptr)) {
    String RawText(Raw, RawLen);
    ExtractSetCookies(RawText, FGetCookies, DeleteExCookies);
    if (TVyxDownloads* D = GetDownloads()) D->GetCookieJar().SetFromHeaders(RawText, URL, std::time(nullptr));
  }
  Int64 Length = 0;
  // Total keeps its value when the length is missing, malformed or negative; 0 means unknown to
  // Transfer.
  if (TryStrToInt64(Trim(QueryText(Request, HTTP_QUERY_CONTENT_LENGTH)), Length) && Length >= 0) Total = Length;
  String Modified = QueryText(Request, HTTP_QUERY_LAST_MODIFIED);
  if (!Modified.empty()) {
    // A date that cannot be parsed must not fail the download; Date then stays at the 0 Process
    // gave it.
    try {
      TDateTime D = ParseDate(Modified);
      if (D != 0) Date = D;
    } catch (const Exception&) {
    }
  }
}

void TVyxDownloadItem::Transfer(HINTERNET Request, Int64 Total) {
  std::vector<char> Buffer(kReadSize);
  DWORD LastTick = GetTickCount();
  DWORD Throttle = 0;
  TStream* Out = Stream ? Stream : FData;
  // A caller's stream is filled from where it stands, so data before that point survives. With
  // Start 100 and 16384 bytes received, the next block goes to 16484.
  Int64 Start = Stream ? Stream->GetPosition() : 0;
  // Room for the announced length up front (bounded: the length is the server's word).
  if (!Stream && Total > 0) FData->SetCapacity(std::min<Int64>(Total, Int64(64) << 20));
  for (;;) {
    DWORD N = 0;
    if (!InternetReadFile(Request, Buffer.data(), kReadSize, &N)) {
      RecordError(Request);
      if (ErrorCode != 0) State = DS_ERROR;
      return;
    }
    // A successful read of zero bytes marks the end of the body.
    if (N == 0) break;
    DWORD Now = GetTickCount();
    // Passes on the bytes and the milliseconds since the previous read. Unsigned subtraction stays
    // right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    if (TVyxDownloads* D = GetDownloads()) D->SizeChanged(N, Now - LastTick);
    LastTick = Now;
    // The position is set before each write because a progress handler may have moved it. Size
    // doubles as the write offset, which is why Process zeroes it before the transfer.
    Out->SetPosition(Start + Size.load());
    Out->WriteBuffer(Buffer.data(), Integer(N));
    Size += N;
    // 50 of 200 bytes gives 25. The cap covers a server that sends more than it announced; with an
    // unknown total Percent is left alone.
    if (Total > 0) Percent = Integer(std::min<Int64>(100, std::llround(double(Size.load()) * 100.0 / double(Total))));
    if (!Terminated.load() && Now - Throttle > kThrottleMs) {
      Notify(true);
      Throttle = Now;
    }
    if (Terminated.load()) break;
  }
  if (Terminated.load() && ErrorCode == 0) {
    // Clears any stale system error, so that RecordError sees 0 together with the stop flag and
    // reports code 6.
    SetLastError(0);
    RecordError(Request);
    State = DS_ERROR;
  }
}

void TVyxDownloadItem::Process() {
  TVyxDownloadState Expected = DS_NONE;
  // The exchange lets exactly one thread take an idle item; any other caller, or an item in
  // another state, leaves here with nothing changed.
  if (!State.compare_exchange_strong(Expected, DS_PROCESSING)) return;
  HeaderLoaded = false;
  Terminated = false;
  TVyxInternetOptions* O = FInternetOptions;
  // Used twice: before any handle exists, and again with the root handle once its options are set.
  // ForceInternetCheck or a local URL makes it true without a test.
  auto Connected = [&](bool Fresh, HINTERNET Root) {
    return O->ForceInternetCheck || CheckLocal(URL) ||
           (Fresh ? CheckInetConnected(O->ModemConnection) : CheckConnected(Root, O->ModemConnection));
  };
  if (!Connected(true, nullptr)) {
    SetError(2, _strNotConnected);
  } else {
    try {
      Notify(false);
      // Declared inside the try block, so all handles are closed before the last notification and
      // before AutoDelete.
      THandles H;
      Int64 Total = 0;
      String Agent = O->UserAgent.empty() ? String("VyxWeb") : O->UserAgent;
      H.Root = InternetOpen(Agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_MAKE_PERSISTENT);
      Date = 0;
      if (!H.Root) {
        RecordError(nullptr);
        State = DS_ERROR;
      }
      if (State.load() != DS_ERROR) {
        // The option receives the address of the flag itself, not a copy of its value, so the root
        // handle must not outlive this item.
        std::atomic<bool>* Stop = &Terminated;
        InternetSetOption(H.Root, VYX_INTERNET_OPTION_STOP_FLAG, &Stop, sizeof Stop);
        if (!O->UseDefaultOptions) SetConnectionOptions(H.Root, O);
        if (!Connected(false, H.Root)) SetError(2, _strNotConnected);
      }
      if (State.load() != DS_ERROR) {
        FGetCookies->Clear();
        String Scheme, Host, User, Pass, Path, Extra;
        INTERNET_PORT Port = 0;
        CallInternetCrackUrl(URL, 0, Scheme, Host, User, Pass, Path, Extra, Port);
        String Object = Path + Extra;
        bool Secure = SameText(Scheme, "HTTPS");
        if (SameText(Scheme, "HTTP") || Secure) {
          // HTTPS takes the same road: verb, body, headers, cookies, referrer, credentials, flags.
          const char* VerbText = Verb == IV_POST ? "POST" : "GET";
          if (!Terminated.load()) {
            H.Connect = InternetConnect(H.Root, Host.c_str(), Port, UserName.c_str(), UserPassword.c_str(),
                                        INTERNET_SERVICE_HTTP, 0, 0);
            if (H.Connect) SetProxyAuthOptions(H.Connect, O);
          }
          DWORD Flags = INTERNET_FLAG_KEEP_CONNECTION;
          if (Secure) Flags |= INTERNET_FLAG_SECURE;
          if (Reload) Flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE;
          if (NoRedirect) Flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
          String Ref = Referer.empty() ? Object : Referer;
          // The fragment is for the client only: "/a?b=1#top" is requested as "/a?b=1". Without a
          // '#', the whole string is kept.
          String Name = Object.substr(0, Object.find('#'));
          if (H.Connect && !Terminated.load())
            H.Request = HttpOpenRequest(H.Connect, VerbText, Name.c_str(), nullptr, Ref.c_str(), nullptr, Flags, 0);
          String Body;
          if (VarIsStr(PostData)) {
            Body = VarToStr(PostData);
          } else if (VarIsArray(PostData) && VarArrayDimCount(PostData) == 1) {
            Integer Lo = VarArrayLowBound(PostData, 1), Hi = VarArrayHighBound(PostData, 1);
            // Bounds 0 to 9 give 10 bytes; an empty array has Hi below Lo and leaves the body
            // empty. The bytes are copied before the unlock, after which the pointer is no longer
            // valid.
            if (Hi >= Lo) {
              auto* P = static_cast<const char*>(VarArrayLock(PostData));
              Body.assign(P, size_t(Hi - Lo + 1));
              VarArrayUnlock(PostData);
            }
          }
          if (H.Request) {
            TVyxDownloads* Owner = GetDownloads();
            String Cookie = CookiesToSend(FSetCookies, Owner ? &Owner->GetCookieJar() : nullptr, URL);
            if (!Cookie.empty()) {
              String Header = "Cookie: " + Cookie;
              HttpAddRequestHeaders(H.Request, Header.c_str(), DWORD(Header.size()), HTTP_ADDREQ_FLAG_ADD);
            }
            // The form type is only a default: a Content-Type in the caller's Headers, in any
            // case, prevents a second one.
            if (!Body.empty() && !Terminated.load() && !ContainsText(Headers, "content-type:")) {
              const char* CT = "CONTENT-TYPE:application/x-www-form-urlencoded";
              HttpAddRequestHeaders(H.Request, CT, DWORD(std::strlen(CT)), HTTP_ADDREQ_FLAG_ADD);
            }
            bool Sent = !Terminated.load() &&
                        HttpSendRequest(H.Request, Headers.c_str(), DWORD(Headers.size()), Body.data(), DWORD(Body.size()));
            if (!Sent) {
              // Recorded before the handle is closed, since closing may change the last error.
              RecordError(H.Request);
              InternetCloseHandle(H.Request);
              H.Request = nullptr;
              State = DS_ERROR;
            }
          }
        } else if (SameText(Scheme, "FTP")) {
          if (!Terminated.load())
            H.Connect = InternetConnect(H.Root, Host.c_str(), Port, UserName.empty() ? nullptr : UserName.c_str(),
                                        UserPassword.empty() ? nullptr : UserPassword.c_str(), INTERNET_SERVICE_FTP, 0, 0);
          if (H.Connect) {
            WIN32_FIND_DATA Found;
            HINTERNET Find = FtpFindFirstFile(H.Connect, Object.c_str(), &Found, INTERNET_FLAG_RELOAD, 0);
            if (Find) {
              Date = FileTimeToDateTime(Found.ftLastWriteTime);
              Total = (Int64(Found.nFileSizeHigh) << 32) | Found.nFileSizeLow;
              // Closed before the file is opened: a WinInet FTP session cannot start a transfer
              // while a search is still open.
              InternetCloseHandle(Find);
            } else if (CheckOnly) {
              // A failed listing is an error only when the listing is all that was asked for.
              // Otherwise the size stays unknown and opening the file decides.
              RecordError(nullptr);
              State = DS_ERROR;
            }
            if (State.load() != DS_ERROR)
              H.Request = FtpOpenFile(H.Connect, Object.c_str(), GENERIC_READ,
                                      INTERNET_FLAG_RELOAD | FTP_TRANSFER_TYPE_BINARY, 0);
          }
        } else if (!Terminated.load()) {
          H.Request = InternetOpenUrl(H.Root, URL.c_str(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        }
        // All schemes meet here, including a stop that left the handle null. If sending failed,
        // the error is already recorded and RecordError keeps it.
        if (!H.Request) {
          RecordError(nullptr);
          State = DS_ERROR;
        } else if (State.load() != DS_ERROR) {
          DWORD Type = 0, Len = sizeof Type;
          if (InternetQueryOption(H.Request, INTERNET_OPTION_HANDLE_TYPE, &Type, &Len)) {
            if (Type == INTERNET_HANDLE_TYPE_HTTP_REQUEST) {
              ReadHttpHeaders(H.Request, Total);
            } else if (Type == INTERNET_HANDLE_TYPE_FILE_REQUEST && SameText(Scheme, "FILE")) {
              String FileName = HTTPDecode(Path);
              if (FileName.compare(0, 2, "\\\\") == 0) FileName.erase(0, 2);
              // A drive path arrives with a leading slash: "/C:/a.txt" becomes "C:/a.txt".
              if (FileName.find(':') != String::npos && !FileName.empty() && (FileName[0] == '/' || FileName[0] == '\\'))
                FileName.erase(0, 1);
              struct stat St;
              if (stat(FileNameToOS(ExpandFileName(FileName)).c_str(), &St) == 0) {
                Total = St.st_size;
                FileAge(ExpandFileName(FileName), Date);
              }
            }
          }
        }
        if (State.load() != DS_ERROR) {
          // During this one notification Size holds the announced total and HeaderLoaded is true.
          // The handler may call Terminate, so the flag is tested again afterwards. With
          // CheckOnly, Size keeps the total.
          Size = Total;
          HeaderLoaded = true;
          Notify(false);
          HeaderLoaded = false;
          if (!CheckOnly) {
            Size = 0;
            if (!Terminated.load()) Transfer(H.Request, Total);
            else {
              SetLastError(0);
              RecordError(H.Request);
              State = DS_ERROR;
            }
          } else if (Terminated.load()) {
            SetLastError(0);
            RecordError(H.Request);
            State = DS_ERROR;
          }
        }
      }
    } catch (const Exception& E) {
      // An error recorded before the exception is more exact and is kept.
      if (State.load() != DS_ERROR) SetError(1, E.Message());
    }
  }
  if (State.load() != DS_ERROR) State = DS_PROCESSED;
  // Set for failed items as well, so 100 means finished, not successful; State tells which.
  Percent = 100;
  if (!Terminated.load()) Notify(false);
  // Must stay last: the item may no longer exist once DeleteItem returns.
  if (AutoDelete)
    if (TVyxDownloads* D = GetDownloads()) D->DeleteItem(this);
}
