/*
 * Applies connection settings to WinInet handles, decides whether a connection exists or has to be
 * dialled, and takes URLs apart. The ten-argument VyxParseURI does the splitting; its shorter
 * overloads, ParseURI and the helpers for host, path and comparison all end there, so a change in
 * it reaches all of them. CallInternetCrackUrl leaves the splitting to WinInet instead. Dialling
 * goes through two function pointers that are null until another component sets them, and a null
 * pointer means that nothing is dialled or hung up.
 */
#include "VyxURLSupp.h"

#include "Registry.h"
#include "VyxFSSupport.h"

TVyxDialProc VyxRASConnectProc = nullptr;
TVyxDialProc VyxRASDisconnectProc = nullptr;

// The Default values below repeat the member initialisers in the class; change both together.
VYX_IMPLEMENT_CLASS(TVyxInternetOptions)
VYX_BEGIN_PUBLISHED(TVyxInternetOptions)
  VYX_PROP(ConnectRetries, ConnectRetries, ConnectRetries).Default(2),
  VYX_PROP(ConnectTimeout, ConnectTimeout, ConnectTimeout).Default(30),
  VYX_PROP(DataTimeout, DataTimeout, DataTimeout).Default(0),
  VYX_PROP(UseProxy, UseProxy, UseProxy).Default(false),
  VYX_PROP(SocksProxy, SocksProxy, SocksProxy).Default(true),
  VYX_PROP(SocksVersion, SocksVersion, SocksVersion).Default(sv4),
  VYX_PROP(ProxyName, ProxyName, ProxyName),
  VYX_PROP(ProxyPort, ProxyPort, ProxyPort).Default(0),
  VYX_PROP(UseProxyAuth, UseProxyAuth, UseProxyAuth).Default(true),
  VYX_PROP(ProxyUserName, ProxyUserName, ProxyUserName),
  VYX_PROP(ProxyPassword, ProxyPassword, ProxyPassword).Stored(false),  // never into form files in clear
  VYX_PROP(UserAgent, UserAgent, UserAgent),
  VYX_PROP(UseDefaultOptions, UseDefaultOptions, UseDefaultOptions).Default(false),
  VYX_PROP(ServerThreads, ServerThreads, ServerThreads).Default(4),
  VYX_PROP(ModemConnection, ModemConnection, ModemConnection).Default(true),
  VYX_PROP(UseDefaultBrowser, UseDefaultBrowser, UseDefaultBrowser).Default(true),
  VYX_PROP(AutoDial, AutoDial, AutoDial).Default(true),
  VYX_PROP(AutoClose, AutoClose, AutoClose).Default(true),
  VYX_PROP(ForceInternetCheck, ForceInternetCheck, ForceInternetCheck).Default(false),
  VYX_PROP(UseIEDUNSettings, UseIEDUNSettings, UseIEDUNSettings).Default(true),
  VYX_PROP(DUN, DUN, DUN),
  VYX_PROP(OnInteractiveEvent, OnInteractiveEvent, OnInteractiveEvent),
VYX_END_PUBLISHED

TVyxInternetOptions::TVyxInternetOptions() : FPathList(new TStringList) {}
TVyxInternetOptions::~TVyxInternetOptions() { delete FPathList; }

void TVyxInternetOptions::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVyxInternetOptions*>(Source);
  if (!S) {
    // A null Source also arrives here, because dynamic_cast turns null into null.
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  ConnectRetries = S->ConnectRetries;
  ConnectTimeout = S->ConnectTimeout;
  DataTimeout = S->DataTimeout;
  UseProxy = S->UseProxy;
  ProxyName = S->ProxyName;
  ProxyPort = S->ProxyPort;
  UseProxyAuth = S->UseProxyAuth;
  ProxyUserName = S->ProxyUserName;
  ProxyPassword = S->ProxyPassword;
  UserAgent = S->UserAgent;
  ModemConnection = S->ModemConnection;
  UseDefaultOptions = S->UseDefaultOptions;
  AutoDial = S->AutoDial;
  AutoClose = S->AutoClose;
  UseIEDUNSettings = S->UseIEDUNSettings;
  DUN = S->DUN;
  UseDefaultBrowser = S->UseDefaultBrowser;
  ForceInternetCheck = S->ForceInternetCheck;
  // The handler is copied too, so the copy asks the same code before dialling, but with itself as
  // Sender.
  OnInteractiveEvent = S->OnInteractiveEvent;
}

namespace {
void SetDword(HINTERNET H, DWORD Option, DWORD Value) { InternetSetOption(H, Option, &Value, sizeof Value); }
// Turns seconds into the milliseconds WinInet expects: 30 gives 30000, while zero and negative
// values give 0.
DWORD Seconds(Integer S) { return S <= 0 ? 0 : DWORD(S) * 1000; }
const char* const InternetSettingsKey = "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\INTERNET SETTINGS\\";
const char* const GlobalOfflineValue = "GlobalUserOffline";
}  // namespace

void SetConnectionOptions(HINTERNET Handle, TVyxInternetOptions* O) {
  if (!O) return;
  // A negative count is raised to 0 first; cast directly, -1 would become 4294967295 retries.
  SetDword(Handle, INTERNET_OPTION_CONNECT_RETRIES, DWORD(std::max(O->ConnectRetries, 0)));
  // A connect time-out of zero or less leaves the handle's own value in place, whereas the data
  // time-outs below are set in every case.
  if (O->ConnectTimeout > 0) SetDword(Handle, INTERNET_OPTION_CONNECT_TIMEOUT, Seconds(O->ConnectTimeout));
  for (DWORD Opt : {INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_CONTROL_SEND_TIMEOUT,
                    INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT})
    SetDword(Handle, Opt, Seconds(O->DataTimeout));
  INTERNET_PROXY_INFO Info;
  // Info keeps only a pointer to this text, so the string has to live until InternetSetOption has
  // been called. The name proxy and port 8080 give "proxy:8080".
  String Proxy = O->ProxyName + ":" + IntToStr(O->ProxyPort);
  if (O->UseProxy) {
    Info.dwAccessType = INTERNET_OPEN_TYPE_PROXY;
    Info.lpszProxy = Proxy.c_str();
  } else {
    // Without UseProxy the handle is switched to direct access explicitly, which replaces a proxy
    // it may have had.
    Info.dwAccessType = INTERNET_OPEN_TYPE_DIRECT;
  }
  InternetSetOption(Handle, INTERNET_OPTION_PROXY, &Info, sizeof Info);
}

void SetProxyAuthOptions(HINTERNET Handle, TVyxInternetOptions* O) {
  // Credentials are set only when both the proxy and its authentication are switched on; otherwise
  // the handle stays as it is.
  if (!O || !O->UseProxy || !O->UseProxyAuth) return;
  InternetSetOption(Handle, INTERNET_OPTION_PROXY_USERNAME, O->ProxyUserName.c_str(), DWORD(O->ProxyUserName.size()));
  InternetSetOption(Handle, INTERNET_OPTION_PROXY_PASSWORD, O->ProxyPassword.c_str(), DWORD(O->ProxyPassword.size()));
}

Boolean CanCheckConnected() { return true; }

// Both arguments are ignored: the answer is the system's general connection state, not that of one
// handle or of a modem.
Boolean CheckConnected(HINTERNET, Boolean) {
  DWORD Flags = 0;
  return InternetGetConnectedState(&Flags, 0) != FALSE;
}

// A failed InternetOpen does not change the result, since CheckConnected does not use the handle.
Boolean CheckInetConnected(Boolean Modem) {
  HINTERNET H = InternetOpen("VyxWebCheck", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  Boolean R = CheckConnected(H, Modem);
  if (H) InternetCloseHandle(H);
  return R;
}

// Null options mean a plain check without dialling. ForceInternetCheck gives true without asking
// the system. Otherwise an offline machine is dialled only if AutoDial is set and the handler,
// where there is one, answers IR_YES; with no handler it dials without a question. The result of
// the dial function is not used, because the connection state is asked for again afterwards.
Boolean CheckInet(TVyxInternetOptions* O) {
  if (!O) return CheckInetConnected(true);
  if (O->ForceInternetCheck || CheckInetConnected(O->ModemConnection)) return true;
  if (!O->AutoDial) return false;
  if (O->OnInteractiveEvent && O->OnInteractiveEvent(O, IA_DIAL_QUERY) != IR_YES) return false;
  if (VyxRASConnectProc) VyxRASConnectProc(O);
  return CheckInetConnected(O->ModemConnection);
}

// Hangs up only if all three options allow it and a disconnect function is installed.
void SetDisconnect(TVyxInternetOptions* O) {
  if (O && O->ModemConnection && O->AutoDial && O->AutoClose && VyxRASDisconnectProc) VyxRASDisconnectProc(O);
}

Boolean GetGlobalOffline() {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CURRENT_USER);
  if (!Reg.OpenKeyReadOnly(InternetSettingsKey)) return false;
  // A missing value or one of another type is as good as "online"; the switch is only a hint.
  TRegDataInfo Info;
  if (!Reg.GetDataInfo(GlobalOfflineValue, Info)) return false;
  try {
    // ReadBool can raise when the value holds another type, which the catch below turns into
    // false.
    return Reg.ReadBool(GlobalOfflineValue);
  } catch (const ERegistryException&) {
    return false;
  }
}

void SetGlobalOffline(Boolean Value) {
  TRegistry Reg(KEY_WRITE);
  Reg.SetRootKey(HKEY_CURRENT_USER);
  if (Reg.OpenKey(InternetSettingsKey, false)) Reg.WriteBool(GlobalOfflineValue, Value);
}
// Reports every URL as not cached.
Boolean CheckInCache(const String&) { return false; }

Boolean CheckLocal(const String& URL) {
  String Protocol, Host, Path, Doc, Port, Bookmark;
  ParseURI(URL, Protocol, Host, Path, Doc, Port, Bookmark);
  return Protocol.empty() || SameText(Protocol, "FILE") || SameText(Host, "localhost") || SameText(Host, "127.0.0.1");
}

// Example: if u:p@h:81/a/b.htm?c=1#d follows the "://", the results are user u, password p, host
// h, port 81, path /a/, document b.htm, parameters ?c=1 and bookmark d. Parts that are not found
// come back empty. URI must not be the same string as one of the outputs, because these are
// cleared before it is read.
void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& Document, String& Port,
                 String& Bookmark, String& UserName, String& Password, String& Parameters) {
  Protocol = Host = Path = Document = Port = Bookmark = UserName = Password = Parameters = "";
  String S = URI;
  for (char& C : S)
    if (C == '\\') C = '/';
  String R;
  size_t B = S.find("://");
  bool HasProtocol = B != String::npos;
  if (HasProtocol) {
    Protocol = S.substr(0, B);
    S.erase(0, B + 3);
    size_t Slash = S.find('/');
    String Authority = S.substr(0, Slash);
    // The slash that ends the authority is dropped here and put back in front of Path further
    // down.
    R = Slash == String::npos ? String() : S.substr(Slash + 1);
    size_t At = Authority.find('@');
    if (At != String::npos) {
      String UserInfo = Authority.substr(0, At);
      // The user information goes first, so that the colon in u:p is not taken for the one before
      // the port.
      Authority.erase(0, At + 1);
      size_t Colon = UserInfo.find(':');
      UserName = UserInfo.substr(0, Colon);
      if (Colon != String::npos) Password = UserInfo.substr(Colon + 1);
      if (UserName.empty()) Password = "";
    }
    size_t Colon = Authority.find(':');
    Host = Authority.substr(0, Colon);
    if (Colon != String::npos) Port = Authority.substr(Colon + 1);
  } else {
    R = S;
  }
  size_t Split = R.find('?');
  // Without a question mark the parameters begin at the first equals sign: a/b=c/d gives the
  // document b and the parameters =c/d.
  if (Split == String::npos) Split = R.find('=');
  // Only slashes before the parameters can end the path, so one inside a query does not count. A
  // split at 0 is handled apart, because Split - 1 would wrap around and search the whole text.
  size_t Last = Split == String::npos ? R.rfind('/') : (Split == 0 ? String::npos : R.rfind('/', Split - 1));
  size_t P = Last == String::npos ? 0 : Last + 1;
  Path = R.substr(0, P);
  if (HasProtocol) Path = "/" + Path;
  if (Split != String::npos) {
    Document = R.substr(0, Split);
    Parameters = R.substr(Split);
  } else {
    Document = R;
  }
  // P was measured in R, before the slash was added to Path, and Document still starts like R, so
  // this removes exactly the folder part.
  Document.erase(0, std::min(P, Document.size()));
  // Without a protocol a # stays in the document, so a#b.htm remains one name.
  if (HasProtocol) {
    size_t Hash = Document.find('#');
    if (Hash != String::npos) {
      Bookmark = Document.substr(Hash + 1);
      Document.erase(Hash);
    }
  }
  // A # behind the parameters is cut off with or without a protocol, but only if the document has
  // not already supplied a bookmark.
  if (Bookmark.empty()) {
    size_t Hash = Parameters.find('#');
    if (Hash != String::npos) {
      Bookmark = Parameters.substr(Hash + 1);
      Parameters.erase(Hash);
    }
  }
}

// Parameters stands before Port here but last in the ten-argument form. All arguments are of type
// String, so the compiler does not notice a swap.
void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& Document,
                 String& Parameters, String& Port, String& Bookmark) {
  String User, Pass;
  VyxParseURI(URI, Protocol, Host, Path, Document, Port, Bookmark, User, Pass, Parameters);
}

void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
                 String& Port, String& Bookmark) {
  String Params;
  VyxParseURI(URI, Protocol, Host, Path, DocumentAndParameters, Params, Port, Bookmark);
  // Params still carries its leading ? or =, so b.htm and ?c=1 join to b.htm?c=1 without a
  // separator.
  DocumentAndParameters += Params;
}

void ParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
              String& Port, String& Bookmark) {
  VyxParseURI(URI, Protocol, Host, Path, DocumentAndParameters, Port, Bookmark);
}

void ParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
              String& Port, String& Bookmark, String& Extra1, String& Extra2) {
  VyxParseURI(URI, Protocol, Host, Path, DocumentAndParameters, Port, Bookmark);
  // The two extra results are always empty.
  Extra1 = Extra2 = "";
}

String GetHost(const String& URL) {
  String Protocol, Host, Path, Doc, Port, Bookmark;
  ParseURI(URL, Protocol, Host, Path, Doc, Port, Bookmark);
  return Host;
}

// A user name and password in the URL are left out of the result; the port appears only if the URL
// names one.
String GetHostURL(const String& URL) {
  String Protocol, Host, Path, Doc, Port, Bookmark;
  ParseURI(URL, Protocol, Host, Path, Doc, Port, Bookmark);
  return Protocol + "://" + Host + (Port.empty() ? String() : ":" + Port);
}

// The result includes the parameters but not the bookmark.
String GetPath(const String& URL) {
  String Protocol, Host, Path, Doc, Port, Bookmark;
  ParseURI(URL, Protocol, Host, Path, Doc, Port, Bookmark);
  String R = Path + Doc;
  return R.empty() ? String("/") : R;
}

// Upper-casing the whole URL makes the comparison ignore case in paths and parameters too.
// Bookmarks, user names and passwords do not count, but a port that is written out differs from
// one left out.
Boolean InternetCompareURL(const String& URL1, const String& URL2) {
  auto Key = [](const String& U) {
    String Protocol, Host, Path, Doc, Port, Bookmark;
    ParseURI(AnsiUpperCase(U), Protocol, Host, Path, Doc, Port, Bookmark);
    return Protocol + Host + Path + Doc + Port;
  };
  return Key(URL1) == Key(URL2);
}

String CombineURL(const String& Base, const String& Relative) {
  // A combined URL that does not fit into this buffer makes the call fail, and Relative is
  // returned instead.
  char Buffer[1024];
  DWORD Len = sizeof Buffer;
  String R;
  if (InternetCombineUrl(Base.c_str(), Relative.c_str(), Buffer, &Len, ICU_NO_META | ICU_BROWSER_MODE))
    R.assign(Buffer, Len);
  else
    R = Relative;
  if (UpperCase(R.substr(0, 9)) == "FILE://\\\\") R = "file://" + R.substr(9);
  return VyxWebDeleteBackSlash(R);
}

// The colon counts as a separator, so c:a.htm gives a.htm. Parameters are not split off. Joined to
// the result of ExtractURLFilePath, the name gives the URL again.
String ExtractURLFileName(const String& URL) {
  size_t P = URL.find_last_of("/\\:");
  return P == String::npos ? URL : URL.substr(P + 1);
}

String ExtractURLFilePath(const String& URL) {
  size_t P = URL.find_last_of("/\\:");
  return P == String::npos ? String() : URL.substr(0, P + 1);
}

namespace {
// Returns the folders only, as the text behind the last slash is dropped: /a/b/c.htm gives an
// empty string, a and b.
std::vector<String> Segments(const String& Path) {
  std::vector<String> S;
  size_t Start = 0;
  for (size_t I = 0; I < Path.size(); ++I)
    if (Path[I] == '/' || Path[I] == '\\') {
      S.push_back(Path.substr(Start, I - Start));
      Start = I + 1;
    }
  return S;
}
}  // namespace

// From the folder /a/ to /a/b/c.htm on the same host, two segments match and the result is
// b/c.htm. Another host returns Target whole.
String ExtractURLRelativePath(const String& Base, const String& Target) {
  if (!SameText(GetHost(Base), GetHost(Target))) return Target;
  std::vector<String> B = Segments(GetPath(Base)), T = Segments(GetPath(Target));
  size_t N = 0;
  while (N < B.size() && N < T.size() && SameText(B[N], T[N])) ++N;
  // A target outside the base folder gets its full path; no ".." steps are built.
  if (N < B.size()) return GetPath(Target);
  String R;
  for (size_t I = N; I < T.size(); ++I) R += T[I] + "/";
  return R + ExtractURLFileName(Target);
}

// The caller fills in the length fields first, since they size the buffers. Each buffer gets one
// extra zeroed character for the terminator, and a length of 0 gives a null pointer. With Flags 0
// only the structure size is set.
void VyxWebAllocTURLComponents(URL_COMPONENTS& C, DWORD Flags) {
  C.dwStructSize = URL_COMPONENTS_SIZE;
  if (!Flags) return;
  auto Alloc = [](char*& P, DWORD Len) { P = Len ? new char[Len + 1]() : nullptr; };
  Alloc(C.lpszScheme, C.dwSchemeLength);
  Alloc(C.lpszHostName, C.dwHostNameLength);
  Alloc(C.lpszUserName, C.dwUserNameLength);
  Alloc(C.lpszPassword, C.dwPasswordLength);
  Alloc(C.lpszUrlPath, C.dwUrlPathLength);
  Alloc(C.lpszExtraInfo, C.dwExtraInfoLength);
}

// Pass the same Flags as for the allocation. The pointers are reset, so a repeated call deletes
// only nulls.
void VyxWebFreeTURLComponents(URL_COMPONENTS& C, DWORD Flags) {
  if (!Flags) return;
  for (char** P : {&C.lpszScheme, &C.lpszHostName, &C.lpszUserName, &C.lpszPassword, &C.lpszUrlPath, &C.lpszExtraInfo}) {
    delete[] *P;
    *P = nullptr;
  }
}

Boolean CallInternetCrackUrl(const String& URL, DWORD Flags, String& Scheme, String& Host, String& UserName,
                             String& Password, String& UrlPath, String& ExtraInfo, INTERNET_PORT& Port) {
  // Sizing each buffer by the whole URL leaves room for a part as long as the URL itself: 1000
  // characters give lengths of 1001, while short URLs get the minimum sizes below.
  DWORD Grow = DWORD(URL.size()) + 1;
  URL_COMPONENTS C;
  C.dwSchemeLength = std::max<DWORD>(20, Grow);
  C.dwHostNameLength = std::max<DWORD>(100, Grow);
  C.dwUserNameLength = std::max<DWORD>(32, Grow);
  C.dwPasswordLength = std::max<DWORD>(32, Grow);
  C.dwUrlPathLength = std::max<DWORD>(400, Grow);
  C.dwExtraInfoLength = std::max<DWORD>(400, Grow);
  VyxWebAllocTURLComponents(C, 1);
  BOOL R = InternetCrackUrl(URL.c_str(), DWORD(URL.size()), Flags, &C);
  // The parts are copied before the buffers are freed, also when the call failed; a buffer left
  // unwritten is zeroed and reads as an empty string.
  Scheme = C.lpszScheme;
  Host = C.lpszHostName;
  UserName = C.lpszUserName;
  Password = C.lpszPassword;
  UrlPath = C.lpszUrlPath;
  ExtraInfo = C.lpszExtraInfo;
  Port = C.nPort;
  VyxWebFreeTURLComponents(C, 1);
  return R != FALSE;
}

Boolean CallInternetCrackUrl(const String& URL, DWORD Flags, String& Scheme, String& Host, INTERNET_PORT& Port) {
  String U, P, Path, Extra;
  return CallInternetCrackUrl(URL, Flags, Scheme, Host, U, P, Path, Extra, Port);
}

void VyxURLSuppInitialize() {}
// With the pointers cleared, CheckInet and SetDisconnect no longer call into the dialling
// component.
void VyxURLSuppFinalize() {
  VyxRASConnectProc = nullptr;
  VyxRASDisconnectProc = nullptr;
}
