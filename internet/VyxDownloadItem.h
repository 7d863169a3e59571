// One transfer of one URL: an HTTP or HTTPS request, an FTP retrieval or a local file, with its
// state machine, received data, error code and text. Process never raises for a failed transfer.
//
// Threads: Process runs on a worker of the collection (or on the caller's thread); Terminate may be
// called from any thread and only sets an atomic stop flag that the transfer sees. The owner must
// not change request fields while Process runs and sets Ready when it has finished filling an item.
#pragma once

#include <atomic>

#include "Classes.h"
#include "Variants.h"
#include "VyxURLSupp.h"
#include "WinInet.h"

enum TVyxDownloadState { DS_NONE, DS_PROCESSING, DS_PROCESSED, DS_ERROR, DS_PREPARED };
enum TVyxIVerb { IV_GET, IV_POST };

class TVyxDownloads;

// Lines name=value; AddText replaces a line of the same name or appends a new one.
class TVyxCookiesList : public TStringList {
  VYX_CLASS(TVyxCookiesList, TStringList)
  TVyxCookiesList() = default;
  void AddText(const String& Text);
};

class TVyxDownloadItem : public TCollectionItem {
  VYX_CLASS(TVyxDownloadItem, TCollectionItem)
  explicit TVyxDownloadItem(TCollection* Collection);
  ~TVyxDownloadItem() override;
  void Assign(TPersistent* Source) override;

  void Prepare();
  void Process();
  // While processing: asks the transfer to stop; it ends DS_ERROR with code 6 "Stopped".
  void Terminate();
  void ResetData();
  void SetError(Integer Code, const String& Text);
  Boolean BufferStartedWith(const String& S, Boolean CaseSensitive);
  void Log(Integer iEvent, const String& szDescription, const String& szData);
  String GetCaption() const { return Caption.empty() ? URL : Caption; }
  void SetCaption(const String& Value) { Caption = Value; }
  String GetStatusString() const;
  String GetProgressString() const;
  TVyxDownloads* GetDownloads() const;

  // Request.
  String URL;
  String AcceptTypes;  // one media type a line; empty accepts all
  Integer Tag = 0;
  TObject* UserData = nullptr;
  Variant PostData;  // a string or a one-dimensional array of bytes
  String Headers;    // additional request header lines
  TVyxIVerb Verb = IV_GET;
  String UserName, UserPassword;
  Boolean CheckOnly = false;
  std::atomic<bool> Ready{false};
  String Caption;
  Boolean Reload = false;
  String LocalURL;
  String Referer;
  Boolean AutoDelete = false;
  Boolean DeleteExCookies = true;
  Boolean NoRedirect = false;
  TStream* Stream = nullptr;  // not owned; receives the body instead of Data

  // Results.
  Integer ErrorCode = 0;
  std::atomic<Integer> Percent{0};
  String ErrorText;
  std::atomic<TVyxDownloadState> State{DS_NONE};
  std::atomic<Int64> Size{0};  // the total size at the header stage, then the bytes received
  String ContentType;
  TDateTime Date = 0;
  String Location;
  std::atomic<bool> HeaderLoaded{false};
  Integer HTTPStatus = 0;
  std::atomic<bool> Terminated{false};

  TVyxInternetOptions* GetInternetOptions() const { return FInternetOptions; }
  void SetInternetOptions(TVyxInternetOptions* Value) { FInternetOptions->Assign(Value); }
  TStringList* GetExcludedTypes() const { return FExcludedTypes; }
  void SetExcludedTypes(TStrings* Value) { FExcludedTypes->Assign(Value); }
  // Cookies to send, name=value lines: sent to this item's URL as given (attribute and nameless
  // lines left out), before the collection's own cookies for that URL.
  TVyxCookiesList* GetSetCookies() const { return FSetCookies; }
  void SetSetCookies(TStrings* Value) { FSetCookies->Assign(Value); }
  // Cookies received, as text; the collection also keeps them with their domain, path and expiry.
  TVyxCookiesList* GetGetCookies() const { return FGetCookies; }
  void SetGetCookies(TStrings* Value) { FGetCookies->Assign(Value); }
  TMemoryStream* GetData() const { return FData; }
  TObject* GetUserObject() const { return FUserObject; }
  // Owned: the previous object is freed when another is set.
  void SetUserObject(TObject* Value);

 private:
  friend class TVyxDownloads;
  void RecordError(HINTERNET Request);
  void Notify(bool Throttled);
  bool Accepted() const;
  void ReadHttpHeaders(HINTERNET Request, Int64& Total);
  void Transfer(HINTERNET Request, Int64 Total);

  TVyxInternetOptions* FInternetOptions;
  TStringList* FExcludedTypes;
  TVyxCookiesList* FSetCookies;
  TVyxCookiesList* FGetCookies;
  TMemoryStream* FData;
  TObject* FUserObject = nullptr;
  // Hand-out bookkeeping of the collection, changed under its lock.
  bool FTaken = false;
  std::atomic<Integer> FBusy{0};
};
