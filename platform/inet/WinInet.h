// WinInet: the Internet functions of Win32 on libcurl, for http, https, ftp and file: URLs.
//
// Differences from Windows worth knowing:
//  - no cache and no implicit cookie store: cookies travel only in the headers the caller adds;
//  - a transfer is stopped through a stop flag given to the root handle (VYX_INTERNET_OPTION_STOP_FLAG)
//    and seen by the transfer callback, never by closing a handle from another thread; a stopped call
//    fails with ERROR_INVALID_HANDLE, as a call on a closed handle does;
//  - HttpSendRequest returns once the headers of the final response have arrived; InternetReadFile
//    then pulls the body;
//  - INTERNET_OPTION_CONNECT_TIMEOUT and the receive time-outs are in milliseconds, 0 = no limit;
//  - redirects go to http and https only, and credentials are not sent to another host;
//  - file: URLs are read by InternetOpenUrl directly (handle type INTERNET_HANDLE_TYPE_FILE_REQUEST).
// Handles are thread-safe to use from one thread at a time; only the stop flag crosses threads.
// Failures set GetLastError to the ERROR_INTERNET_... numbers.
#pragma once

#include <atomic>

#include "System.h"
#include "Windows.h"

using HINTERNET = void*;
using DWORD_PTR = uintptr_t;
using INTERNET_PORT = Word;
using INTERNET_SCHEME = Integer;

constexpr INTERNET_SCHEME INTERNET_SCHEME_PARTIAL = -2;
constexpr INTERNET_SCHEME INTERNET_SCHEME_UNKNOWN = -1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_DEFAULT = 0;
constexpr INTERNET_SCHEME INTERNET_SCHEME_FTP = 1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_GOPHER = 2;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 3;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 4;
constexpr INTERNET_SCHEME INTERNET_SCHEME_FILE = 5;
constexpr INTERNET_SCHEME INTERNET_SCHEME_NEWS = 6;
constexpr INTERNET_SCHEME INTERNET_SCHEME_MAILTO = 7;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_MAX_SCHEME_LENGTH = 32;
constexpr DWORD INTERNET_MAX_HOST_NAME_LENGTH = 256;
constexpr DWORD INTERNET_MAX_PATH_LENGTH = 2048;
constexpr DWORD INTERNET_MAX_URL_LENGTH = 2084;

// InternetOpen access types.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// InternetConnect services.
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_GOPHER = 2;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Request and open flags.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_RAW_DATA = 0x40000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_MAKE_PERSISTENT = 0x02000000;
constexpr DWORD INTERNET_FLAG_FROM_CACHE = 0x01000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_READ_PREFETCH = 0x00100000;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
constexpr DWORD INTERNET_FLAG_HYPERLINK = 0x00000400;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;
constexpr DWORD INTERNET_FLAG_TRANSFER_ASCII = 0x00000001;
constexpr DWORD INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x00000001;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

// HttpAddRequestHeaders modifiers.
constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// HttpQueryInfo levels and modifiers.
constexpr DWORD HTTP_QUERY_MIME_VERSION = 0;
constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_DATE = 9;
constexpr DWORD HTTP_QUERY_EXPIRES = 10;
constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
constexpr DWORD HTTP_QUERY_VERSION = 18;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS = 21;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_LOCATION = 33;
constexpr DWORD HTTP_QUERY_SET_COOKIE = 43;
constexpr DWORD HTTP_QUERY_COOKIE = 44;
constexpr DWORD HTTP_QUERY_REQUEST_METHOD = 45;
constexpr DWORD HTTP_QUERY_CUSTOM = 65535;
constexpr DWORD HTTP_QUERY_FLAG_REQUEST_HEADERS = 0x80000000;
constexpr DWORD HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Options.
constexpr DWORD INTERNET_OPTION_CALLBACK = 1;
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_CONNECT_RETRIES = 3;
constexpr DWORD INTERNET_OPTION_CONNECT_BACKOFF = 4;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_CONTROL_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
constexpr DWORD INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8;
constexpr DWORD INTERNET_OPTION_HANDLE_TYPE = 9;
constexpr DWORD INTERNET_OPTION_READ_BUFFER_SIZE = 12;
constexpr DWORD INTERNET_OPTION_URL = 34;
constexpr DWORD INTERNET_OPTION_PROXY = 38;
constexpr DWORD INTERNET_OPTION_USER_AGENT = 41;
constexpr DWORD INTERNET_OPTION_USERNAME = 28;
constexpr DWORD INTERNET_OPTION_PASSWORD = 29;
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;
constexpr DWORD INTERNET_OPTION_CONNECTED_STATE = 50;
constexpr DWORD INTERNET_OPTION_CONNECT_TIME = 55;
// Ours: a std::atomic<bool>* (pointer-sized buffer) watched by every transfer under the handle.
constexpr DWORD VYX_INTERNET_OPTION_STOP_FLAG = 0x7F000001;
// Ours: a BOOL; true accepts certificates that do not verify (test servers with a self-made one).
constexpr DWORD VYX_INTERNET_OPTION_INSECURE_TLS = 0x7F000002;
// Ours: a NUL-terminated file name of the CA certificates to trust besides the system's.
constexpr DWORD VYX_INTERNET_OPTION_CA_FILE = 0x7F000003;

constexpr DWORD INTERNET_HANDLE_TYPE_INTERNET = 1;
constexpr DWORD INTERNET_HANDLE_TYPE_CONNECT_FTP = 2;
constexpr DWORD INTERNET_HANDLE_TYPE_CONNECT_GOPHER = 3;
constexpr DWORD INTERNET_HANDLE_TYPE_CONNECT_HTTP = 4;
constexpr DWORD INTERNET_HANDLE_TYPE_FTP_FIND = 5;
constexpr DWORD INTERNET_HANDLE_TYPE_FTP_FILE = 7;
constexpr DWORD INTERNET_HANDLE_TYPE_HTTP_REQUEST = 13;
constexpr DWORD INTERNET_HANDLE_TYPE_FILE_REQUEST = 14;

struct INTERNET_PROXY_INFO {
  DWORD dwAccessType = INTERNET_OPEN_TYPE_DIRECT;
  const char* lpszProxy = nullptr;
  const char* lpszProxyBypass = nullptr;
};

// InternetGetConnectedState flags.
constexpr DWORD INTERNET_CONNECTION_MODEM = 0x01;
constexpr DWORD INTERNET_CONNECTION_LAN = 0x02;
constexpr DWORD INTERNET_CONNECTION_PROXY = 0x04;
constexpr DWORD INTERNET_CONNECTION_OFFLINE = 0x20;
constexpr DWORD INTERNET_CONNECTION_CONFIGURED = 0x40;

// URL functions' flags.
constexpr DWORD ICU_ESCAPE = 0x80000000;
constexpr DWORD ICU_USERNAME = 0x40000000;
constexpr DWORD ICU_NO_ENCODE = 0x20000000;
constexpr DWORD ICU_DECODE = 0x10000000;
constexpr DWORD ICU_NO_META = 0x08000000;
constexpr DWORD ICU_ENCODE_SPACES_ONLY = 0x04000000;
constexpr DWORD ICU_BROWSER_MODE = 0x02000000;
constexpr DWORD ICU_ENCODE_PERCENT = 0x00001000;

struct URL_COMPONENTS {
  DWORD dwStructSize = 0;
  char* lpszScheme = nullptr;
  DWORD dwSchemeLength = 0;
  INTERNET_SCHEME nScheme = INTERNET_SCHEME_UNKNOWN;
  char* lpszHostName = nullptr;
  DWORD dwHostNameLength = 0;
  INTERNET_PORT nPort = 0;
  char* lpszUserName = nullptr;
  DWORD dwUserNameLength = 0;
  char* lpszPassword = nullptr;
  DWORD dwPasswordLength = 0;
  char* lpszUrlPath = nullptr;
  DWORD dwUrlPathLength = 0;
  char* lpszExtraInfo = nullptr;
  DWORD dwExtraInfoLength = 0;
};
using TURLComponents = URL_COMPONENTS;
// The size Windows' 32-bit record has; kept for callers that set dwStructSize from it.
constexpr DWORD URL_COMPONENTS_SIZE = 60;

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};
struct WIN32_FIND_DATA {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  char cFileName[260] = {};
  char cAlternateFileName[14] = {};
};
using TWin32FindData = WIN32_FIND_DATA;

// ---- Error numbers ----
constexpr DWORD INTERNET_ERROR_BASE = 12000;
constexpr DWORD ERROR_INTERNET_OUT_OF_HANDLES = 12001;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
constexpr DWORD ERROR_INTERNET_SHUTDOWN = 12012;
constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_INVALID_OPERATION = 12016;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_NOT_PROXY_REQUEST = 12020;
constexpr DWORD ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND = 12021;
constexpr DWORD ERROR_INTERNET_BAD_REGISTRY_PARAMETER = 12022;
constexpr DWORD ERROR_INTERNET_NO_DIRECT_ACCESS = 12023;
constexpr DWORD ERROR_INTERNET_NO_CONTEXT = 12024;
constexpr DWORD ERROR_INTERNET_NO_CALLBACK = 12025;
constexpr DWORD ERROR_INTERNET_REQUEST_PENDING = 12026;
constexpr DWORD ERROR_INTERNET_INCORRECT_FORMAT = 12027;
constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_FORCE_RETRY = 12032;
constexpr DWORD ERROR_INTERNET_INVALID_PROXY_REQUEST = 12033;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_INTERNET_TOO_MANY_REDIRECTS = 12156;  // ours: Windows reports 12156 as well
constexpr DWORD ERROR_FTP_TRANSFER_IN_PROGRESS = 12110;
constexpr DWORD ERROR_FTP_DROPPED = 12111;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

// ---- Handles ----
HINTERNET InternetOpen(const char* Agent, DWORD AccessType, const char* Proxy, const char* ProxyBypass,
                       DWORD Flags);
HINTERNET InternetConnect(HINTERNET Internet, const char* ServerName, INTERNET_PORT ServerPort,
                          const char* UserName, const char* Password, DWORD Service, DWORD Flags,
                          DWORD_PTR Context);
// Closing a handle frees it; handles opened under it stay valid until they are closed themselves.
BOOL InternetCloseHandle(HINTERNET Internet);
BOOL InternetQueryOption(HINTERNET Internet, DWORD Option, void* Buffer, DWORD* BufferLength);
BOOL InternetSetOption(HINTERNET Internet, DWORD Option, const void* Buffer, DWORD BufferLength);

// ---- HTTP ----
HINTERNET HttpOpenRequest(HINTERNET Connect, const char* Verb, const char* ObjectName, const char* Version,
                          const char* Referrer, const char** AcceptTypes, DWORD Flags, DWORD_PTR Context);
// Headers is one or more "Name: value" lines separated by CR LF; Length -1 reads it to its NUL.
BOOL HttpAddRequestHeaders(HINTERNET Request, const char* Headers, DWORD HeadersLength, DWORD Modifiers);
BOOL HttpSendRequest(HINTERNET Request, const char* Headers, DWORD HeadersLength, const void* Optional,
                     DWORD OptionalLength);
// Text values NUL-terminated, *BufferLength without the NUL on success; ERROR_INSUFFICIENT_BUFFER
// with the size needed (NUL included). RAW_HEADERS separates lines by NUL and ends with two.
BOOL HttpQueryInfo(HINTERNET Request, DWORD InfoLevel, void* Buffer, DWORD* BufferLength, DWORD* Index);

// ---- By URL, reading ----
// http, https, ftp and file URLs. Headers (CR LF separated) are sent with http and https.
HINTERNET InternetOpenUrl(HINTERNET Internet, const char* Url, const char* Headers, DWORD HeadersLength,
                          DWORD Flags, DWORD_PTR Context);
// *BytesRead 0 with TRUE at the end of the data.
BOOL InternetReadFile(HINTERNET File, void* Buffer, DWORD NumberOfBytesToRead, DWORD* NumberOfBytesRead);
BOOL InternetQueryDataAvailable(HINTERNET File, DWORD* NumberOfBytesAvailable, DWORD Flags, DWORD_PTR Context);
// The last text a server sent the calling thread after a failure (an FTP reply line), with its
// reply code as the error number.
BOOL InternetGetLastResponseInfo(DWORD* Error, char* Buffer, DWORD* BufferLength);

// ---- FTP ----
// Finds the one file named SearchFile (no wild cards): size and last-write time (UTC FILETIME).
HINTERNET FtpFindFirstFile(HINTERNET Connect, const char* SearchFile, WIN32_FIND_DATA* FindFileData,
                           DWORD Flags, DWORD_PTR Context);
BOOL InternetFindNextFile(HINTERNET Find, void* FindData);
HINTERNET FtpOpenFile(HINTERNET Connect, const char* FileName, DWORD Access, DWORD Flags, DWORD_PTR Context);

// CA certificates (a PEM file) that new root handles trust besides the system's; "" for none.
void VyxSetDefaultCAFile(const String& FileName);

// ---- State ----
// This machine has no dial-up: connected whenever an interface other than loopback is up, or always
// when that cannot be read; Flags gets INTERNET_CONNECTION_LAN. Tests may replace the answer.
BOOL InternetGetConnectedState(DWORD* Flags, DWORD Reserved);
void VyxSetConnectedStateForTests(Integer State);  // -1 real, 0 offline, 1 online
DWORD InternetAttemptConnect(DWORD Reserved);

// ---- URLs ----
// Splits Url. A component with a null pointer and a non-zero length points into Url; with a buffer,
// the part is copied and NUL-terminated, and a part longer than the buffer fails the call with
// ERROR_INSUFFICIENT_BUFFER. ICU_DECODE decodes %xx in the parts; ICU_ESCAPE is the same here.
// The extra information is "?query#fragment"; an URL without a path has an empty one.
BOOL InternetCrackUrl(const char* Url, DWORD UrlLength, DWORD Flags, URL_COMPONENTS* UrlComponents);
// Builds scheme://user:password@host:port/path?extra; the port is left out when it is the scheme's
// default. ICU_ESCAPE escapes unsafe characters of path and extra information.
BOOL InternetCreateUrl(const URL_COMPONENTS* UrlComponents, DWORD Flags, char* Url, DWORD* UrlLength);
// Resolves Relative against Base (RFC 3986 section 5.2). ICU_NO_META keeps "." and ".." segments;
// unsafe characters are escaped unless ICU_NO_ENCODE, and with ICU_BROWSER_MODE not after "?" or "#";
// ICU_DECODE decodes the result. ERROR_INSUFFICIENT_BUFFER gives the size needed.
BOOL InternetCombineUrl(const char* BaseUrl, const char* RelativeUrl, char* Buffer, DWORD* BufferLength,
                        DWORD Flags);
// Removes dot segments (unless ICU_NO_META) and escapes or decodes as InternetCombineUrl does.
BOOL InternetCanonicalizeUrl(const char* Url, char* Buffer, DWORD* BufferLength, DWORD Flags);
