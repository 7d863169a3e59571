// Internet options, applying them to WinInet handles, connection checks and the URI functions.
#pragma once

#include "Classes.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "WinInet.h"

enum TVyxSocksVersion { sv4, sv4A, sv5 };
VYX_ENUM_INFO(TVyxSocksVersion, sv4, sv4A, sv5)
enum TVyxInternetOptionsInteractiveAction { IA_DIAL_QUERY };
enum TVyxInternetOptionsInteractiveResult { IR_YES, IR_NO };
using TVyxInternetOptionsInteractiveEvent =
    TEvent<TVyxInternetOptionsInteractiveResult(TObject* Sender, TVyxInternetOptionsInteractiveAction Action)>;
VYX_ENUM_INFO(TVyxInternetOptionsInteractiveAction, IA_DIAL_QUERY)
VYX_ENUM_INFO(TVyxInternetOptionsInteractiveResult, IR_YES, IR_NO)
VYX_EVENT_INFO(TVyxInternetOptionsInteractiveEvent, "Sender", "Action")

class TVyxInternetOptions : public TPersistent {
  VYX_CLASS(TVyxInternetOptions, TPersistent)
  VYX_PUBLISHED(TVyxInternetOptions)
  TVyxInternetOptions();
  ~TVyxInternetOptions() override;
  // Copies the connection settings (not SocksProxy, SocksVersion, ServerThreads, PathList).
  void Assign(TPersistent* Source) override;

  Integer ConnectRetries = 2;
  Integer ConnectTimeout = 30;  // seconds
  Integer DataTimeout = 0;      // seconds without data before a transfer fails; 0 = no limit
  Boolean UseProxy = false;
  Boolean SocksProxy = true;
  TVyxSocksVersion SocksVersion = sv4;
  String ProxyName;
  Integer ProxyPort = 0;
  Boolean UseProxyAuth = true;
  String ProxyUserName, ProxyPassword;
  String UserAgent = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";
  Boolean UseDefaultOptions = false;
  Integer ServerThreads = 4;
  Boolean ModemConnection = true;
  Boolean UseDefaultBrowser = true;
  Boolean AutoDial = true;
  Boolean AutoClose = true;
  Boolean ForceInternetCheck = false;
  Boolean UseIEDUNSettings = true;
  String DUN;
  TVyxInternetOptionsInteractiveEvent OnInteractiveEvent;

  TStringList* GetPathList() const { return FPathList; }
  void SetPathList(TStringList* Value) { FPathList->Assign(Value); }

 private:
  TStringList* FPathList;
};

// Dialing belongs to the dial-up component; it installs these when it is there.
using TVyxDialProc = Boolean (*)(TVyxInternetOptions* Options);
extern TVyxDialProc VyxRASConnectProc;
extern TVyxDialProc VyxRASDisconnectProc;

// Retries, the connect time-out (seconds, as the connect time-out), the data time-outs (seconds,
// 0 = none) and the proxy.
void SetConnectionOptions(HINTERNET Handle, TVyxInternetOptions* Options);
void SetProxyAuthOptions(HINTERNET Handle, TVyxInternetOptions* Options);
Boolean CanCheckConnected();
Boolean CheckConnected(HINTERNET Handle, Boolean Modem);
Boolean CheckInetConnected(Boolean Modem);
Boolean CheckInet(TVyxInternetOptions* Options);
void SetDisconnect(TVyxInternetOptions* Options);
// The user's offline switch: the Boolean "GlobalUserOffline" under HKEY_CURRENT_USER's
// "SOFTWARE\MICROSOFT\WINDOWS\CURRENTVERSION\INTERNET SETTINGS". Reading gives false when the key or
// the value is missing; writing never creates the key.
Boolean GetGlobalOffline();
void SetGlobalOffline(Boolean Value);
Boolean CheckInCache(const String& URL);
// No protocol, "file", or the host localhost or 127.0.0.1.
Boolean CheckLocal(const String& URL);

void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& Document, String& Port,
                 String& Bookmark, String& UserName, String& Password, String& Parameters);
void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& Document,
                 String& Parameters, String& Port, String& Bookmark);
void VyxParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
                 String& Port, String& Bookmark);
void ParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
              String& Port, String& Bookmark);
void ParseURI(const String& URI, String& Protocol, String& Host, String& Path, String& DocumentAndParameters,
              String& Port, String& Bookmark, String& Extra1, String& Extra2);
String GetHost(const String& URL);
String GetHostURL(const String& URL);
String GetPath(const String& URL);
Boolean InternetCompareURL(const String& URL1, const String& URL2);
// InternetCombineUrl with ICU_NO_META | ICU_BROWSER_MODE; Relative on failure.
String CombineURL(const String& Base, const String& Relative);
String ExtractURLFileName(const String& URL);
String ExtractURLFilePath(const String& URL);
String ExtractURLRelativePath(const String& Base, const String& Target);
// The parts of URL; the buffers grow with the URL, so long URLs split as well.
Boolean CallInternetCrackUrl(const String& URL, DWORD Flags, String& Scheme, String& Host, String& UserName,
                             String& Password, String& UrlPath, String& ExtraInfo, INTERNET_PORT& Port);
Boolean CallInternetCrackUrl(const String& URL, DWORD Flags, String& Scheme, String& Host, INTERNET_PORT& Port);
void VyxWebAllocTURLComponents(URL_COMPONENTS& Components, DWORD Flags);
void VyxWebFreeTURLComponents(URL_COMPONENTS& Components, DWORD Flags);

void VyxURLSuppInitialize();
void VyxURLSuppFinalize();
