/*
 * Holds what storage vaults share: the section list with its active entry, the path of the data
 * file, the escaping and encryption of single values, and the encryption and compression of whole
 * streams. GetDataFile joins the folder of the prefix, the application data path and the file
 * name, creating the folder on the way. Save and EncryptString are mirrored by Load and
 * TryDecryptString, which undo the same steps in reverse order, so a change to one side needs the
 * matching change on the other. Events are raised through virtual dispatchers, and the cryptor is
 * borrowed, not owned.
 */
#include "VyxStorBase.h"
#include "WinBase.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "VyxStorConsts.h"

// About is published with Stored(false), so it can be seen as a property but is not written to
// form files.
VYX_IMPLEMENT_CLASS(TVyxStorComponent)
VYX_BEGIN_PUBLISHED(TVyxStorComponent)
  VYX_PROP(About, GetAbout, SetAbout).Stored(false),
VYX_END_PUBLISHED

namespace {
// A variable that is set but empty counts as missing and gives Fallback.
String EnvOr(const char* Name, const String& Fallback) {
  const char* v = std::getenv(Name);
  return v && *v ? String(v) : Fallback;
}
}  // namespace

VYX_IMPLEMENT_CLASS(TVyxAbstractStorageCryptor)
VYX_IMPLEMENT_CLASS(TVyxAbstractStorageVault)
VYX_BEGIN_PUBLISHED(TVyxAbstractStorageVault)
  VYX_PROP(CompressedStream, GetCompressedStream, SetCompressedStream).Default(true),
VYX_END_PUBLISHED


String VyxStorAppPath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the text is built from the returned length alone.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // An unreadable link gives an empty path here, while GetDataFile raises an error in the same
  // case.
  if (n <= 0) return String();
  return ExtractFilePath(String(buf, size_t(n)));
}

// Only spaces count as blank; a string holding a tab is not empty.
bool VyxStorEmpty(const String& S) { return S.find_first_not_of(' ') == String::npos; }

// Adds at most one delimiter: "/a" becomes "/a/" and "/a/" stays. A blank string has the delimiter
// appended too, so "" becomes "/".
String VyxStorSlashAdd(const String& S) {
  if (!VyxStorEmpty(S) && S.back() == PathDelim) return S;
  return S + PathDelim;
}

// Takes off a single delimiter: "/a//" becomes "/a/", and "/" becomes "". The blank test comes
// first because back() must not be called on an empty string.
String VyxStorSlashRemove(const String& S) {
  if (VyxStorEmpty(S) || S.back() != PathDelim) return S;
  return S.substr(0, S.size() - 1);
}

// ---- the vault ---------------------------------------------------------------------------------

TVyxAbstractStorageVault::TVyxAbstractStorageVault(TComponent* AOwner)
    : TVyxStorComponent(AOwner), FSections(new TStringList), FAppDataPath(IDS_STOR_DEFAULTAPPDATAPATH) {}

// The section list is owned; the cryptor is another component and is left alone.
TVyxAbstractStorageVault::~TVyxAbstractStorageVault() { delete FSections; }

void TVyxAbstractStorageVault::Notification(TComponent* AComponent, TOperation Operation) {
  // The cryptor may be freed before the vault. Dropping the pointer here keeps the later cryptor
  // tests from reading a dead object.
  if (Operation == opRemove && AComponent == FStorageCryptor) FStorageCryptor = nullptr;
  TVyxStorComponent::Notification(AComponent, Operation);
}

void TVyxAbstractStorageVault::SetStorageCryptor(TVyxAbstractStorageCryptor* Value) {
  if (Value == FStorageCryptor) return;
  // The old cryptor must stop notifying this vault before it is replaced; the new one is asked to
  // report its destruction, which Notification handles.
  if (FStorageCryptor) FStorageCryptor->RemoveFreeNotification(this);
  FStorageCryptor = Value;
  if (Value) Value->FreeNotification(this);
}

void TVyxAbstractStorageVault::SetFileName(const String& Value) {
  String v = Trim(Value);
  if (v == FFileName) return;
  // While a form loads, FilePrefix may not have been read yet, so the folder is kept for now.
  // GetDataFile drops it later unless the prefix is ppCustom. Otherwise "/tmp/a.xml" is reduced to
  // "a.xml" at once.
  if (FFilePrefix == ppCustom || ComponentState().Contains(csLoading)) FFileName = v;
  else FFileName = ExtractFileName(v);
}

void TVyxAbstractStorageVault::SetSections(TStrings* Value) {
  // The names are copied into the owned list and the first one becomes active. A null or empty
  // Value leaves no section and index -1.
  FSections->Clear();
  FActiveSectionIndex = -1;
  FActiveSection.clear();
  if (Value) FSections->AddStrings(Value);
  if (FSections->Count() > 0) {
    FActiveSectionIndex = 0;
    FActiveSection = FSections->Get(0);
  }
}

void TVyxAbstractStorageVault::SetActiveSection(const String& Value) {
  if (Value == FActiveSection) return;
  FActiveSection = Value;
  // A name that is not in the list is still kept as the active section, with index -1.
  FActiveSectionIndex = FSections->IndexOf(Value);
}

void TVyxAbstractStorageVault::SetActiveSectionIndex(Integer Value) {
  if (Value == FActiveSectionIndex) return;
  FActiveSection.clear();
  // The upper limit is applied first: with three sections 7 becomes 2, and with none it becomes
  // -1. The next test then raises anything lower, such as -5, to -1, which means no active
  // section.
  if (Value >= FSections->Count()) Value = FSections->Count() - 1;
  if (Value < -1) Value = -1;
  FActiveSectionIndex = Value;
  if (Value >= 0) FActiveSection = FSections->Get(Value);
}

// Without a handler Root keeps the value the caller passed in.
void TVyxAbstractStorageVault::DoCustomRootRead(TComponent* Instance, TComponent*& Root) {
  if (OnCustomRootRead) OnCustomRootRead(this, Instance, Root);
}
void TVyxAbstractStorageVault::DoCustomRootWrite(TComponent* Instance, TComponent*& Root) {
  if (OnCustomRootWrite) OnCustomRootWrite(this, Instance, Root);
}

String TVyxAbstractStorageVault::GetDataFile() {
  String name = FFileName;
  // Without a file name the program's own name is used with the vault's extension: "/opt/demo" and
  // an extension of "xml" give "/opt/demo.xml". Only ppCustom keeps that folder.
  if (name.empty()) {
    String exe;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) throw EReadError("Invalid FileName property.");
    exe.assign(buf, size_t(n));
    name = ChangeFileExt(exe, "." + Extension());
  }
  // An empty path would put the file straight into the shared application data folder, so it is
  // refused.
  if (FFilePrefix == ppDefault && FAppDataPath.empty()) throw EReadError("Invalid AppDataPath property.");
  if (FFilePrefix == ppCustom) return name;
  // The trailing delimiter is needed because FAppDataPath is appended directly: "/data/" and
  // "demo" give "/data/demo".
  String dir = VyxCreatePathPrefix(FFilePrefix, true);
  if (FFilePrefix == ppDefault) dir += FAppDataPath;
  // Asking for the path has a side effect: a missing folder is created, even when the caller only
  // wants to read.
  if (!dir.empty() && !DirectoryExists(dir)) CreateDirs(dir);
  if (!dir.empty() && dir.back() != PathDelim) dir += PathDelim;
  // Any folder still in the name, as from loading or from the program's path, is dropped in favour
  // of dir.
  return dir + ExtractFileName(name);
}

bool TVyxAbstractStorageVault::IsCustomDataPath() const { return FAppDataPath != IDS_STOR_DEFAULTAPPDATAPATH; }

String TVyxAbstractStorageVault::VyxAppData() {
  // The XDG data folders stand for the user's and all users' application data.
  if (FAppDataCommon) return EnvOr("VYX_COMMON_APPDATA", "/var/lib");
  // With neither variable set the result is "/tmp/.local/share".
  return EnvOr("XDG_DATA_HOME", EnvOr("HOME", "/tmp") + "/.local/share");
}

String TVyxAbstractStorageVault::VyxCreatePathPrefix(TVyxStorPathPrefix Prefix, bool AddSlash) {
  String r;
  switch (Prefix) {
    case ppDefault: r = VyxAppData(); break;
    case ppSystem: r = VyxSystemDirectory(); break;
    case ppProgram: r = VyxStorAppPath(); break;
    case ppWindows: r = VyxWindowsDirectory(); break;
    // A custom file name carries its own folder, so no delimiter is added even when AddSlash is
    // true.
    case ppCustom: return String();
  }
  return AddSlash ? VyxStorSlashAdd(r) : VyxStorSlashRemove(r);
}

// ---- stream post-processing --------------------------------------------------------------------

void TVyxAbstractStorageVault::Save(TMemoryStream* Stream) {
  // Encryption comes before compression, and Load relies on this order. The events are raised in
  // text mode too, but the cryptor itself runs on binary streams only.
  if (FStorageCryptor && FEncrypted) {
    DoOnBeforeEncryption(this, Stream);
    if (FBinaryStream) FStorageCryptor->Encrypt(Stream);
    DoOnAfterEncryption(this, Stream);
  }
  if (FBinaryStream && FCompressedStream) {
    // The compressor cannot read and write the same stream, so it reads a copy and writes into the
    // emptied original.
    TMemoryStream copy;
    copy.LoadFromStream(Stream);
    Stream->Clear();
    copy.SetPosition(0);
    VyxStorSaveCompressedStream(&copy, Stream, Integer(copy.Size()));
  }
}

void TVyxAbstractStorageVault::Load(TMemoryStream* Stream) {
  // Decompression must come first, since Save compressed the already encrypted bytes.
  if (FBinaryStream && FCompressedStream) {
    TMemoryStream copy;
    copy.LoadFromStream(Stream);
    Stream->Clear();
    copy.SetPosition(0);
    VyxStorLoadCompressedStream(&copy, Stream);
  }
  // An empty stream is never handed to the cryptor, and the decryption events are not raised for
  // it.
  if (FStorageCryptor && Stream->Size() > 0 && FEncrypted) {
    DoOnBeforeDecryption(this, Stream);
    if (FBinaryStream) FStorageCryptor->Decrypt(Stream);
    DoOnAfterDecryption(this, Stream);
  }
}

// ---- value encryption ---------------------------------------------------------------------------

bool TVyxAbstractStorageVault::CryptsStrings() const {
  // The pointer is tested first, so CryptTypes is not read without a cryptor.
  return FStorageCryptor && FStorageCryptor->CryptTypes.Contains(ctString) && FEncrypted;
}
bool TVyxAbstractStorageVault::CryptsIntegers() const {
  return FStorageCryptor && FStorageCryptor->CryptTypes.Contains(ctInteger) && FEncrypted;
}

String TVyxAbstractStorageVault::EncryptString(const String& Value) {
  String v = Value;
  if (CryptsStrings()) {
    // A handler can clear can to keep the text as it is; the event after encryption is raised
    // either way.
    Boolean can = true;
    DoOnBeforeStringEncryption(this, v, can);
    if (can) v = FStorageCryptor->EncryptString(v);
    DoOnAfterStringEncryption(this, v);
  }
  static const char H[] = "0123456789abcdef";
  String r;
  r.reserve(v.size());
  for (Char c : v) {
    Byte b = Byte(c);
    // Escaping follows encryption, so control bytes made by the cryptor are covered too. A tab
    // becomes "%09" and a quote "%22"; "%" itself becomes "%25", or the reader would take it for
    // an escape. The unsigned byte keeps values from 0x80 up out of the control range.
    if (b < 0x20 || c == '"' || c == '%') {
      r += '%';
      r += H[b >> 4];
      r += H[b & 15];
    } else {
      r += c;
    }
  }
  return r;
}

bool TVyxAbstractStorageVault::TryDecryptString(const String& Value, String& Result) {
  auto nib = [](Char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  String v;
  // Text from the first raw #0 on is ignored. EncryptString writes a #0 as "%00", so none of its
  // output is cut.
  size_t end = Value.find('\0');
  if (end == String::npos) end = Value.size();
  for (size_t i = 0; i < end; ++i) {
    if (Value[i] != '%') {
      v += Value[i];
      continue;
    }
    if (i + 2 >= end) return false;  // a "%" needs two digits inside the text
    int h = nib(Value[i + 1]), l = nib(Value[i + 2]);
    if (h < 0 || l < 0) return false;
    v += Char((h << 4) | l);
    // Skips the two digits; the loop steps over the third character. In "a%22" the escape starts
    // at index 1 and the next index read is 4.
    i += 2;
  }
  if (CryptsStrings()) {
    Boolean can = true;
    DoOnBeforeStringDecryption(this, v, can);
    if (can) v = FStorageCryptor->DecryptString(v);
    DoOnAfterStringDecryption(this, v);
  }
  // Result is written only on success, so after a false return it still holds the caller's value.
  Result = std::move(v);
  return true;
}

String TVyxAbstractStorageVault::DecryptString(const String& Value) {
  String r;
  if (!TryDecryptString(Value, r)) throw EConvertError("'%s' is not a valid escaped value", {Value});
  return r;
}

Integer TVyxAbstractStorageVault::EncryptInteger(Integer Value) {
  if (!CryptsIntegers()) return Value;
  Boolean can = true;
  // The handler gets the local copy by reference, so a number it changes is the one encrypted.
  DoOnBeforeIntegerEncryption(this, Value, can);
  Integer r = can ? FStorageCryptor->EncryptInteger(Value) : Value;
  DoOnAfterIntegerEncryption(this, r);
  return r;
}

Integer TVyxAbstractStorageVault::DecryptInteger(Integer Value) {
  if (!CryptsIntegers()) return Value;
  Boolean can = true;
  DoOnBeforeIntegerDecryption(this, Value, can);
  Integer r = can ? FStorageCryptor->DecryptInteger(Value) : Value;
  DoOnAfterIntegerDecryption(this, r);
  return r;
}

Int64 TVyxAbstractStorageVault::EncryptInt64(Int64 Value) {
  // The encrypted number is again 32 bits wide, so DecryptInt64 makes the same choice for it.
  // 5000000000 is outside the range and is stored unencrypted.
  if (Value < INT32_MIN || Value > INT32_MAX) return Value;
  return EncryptInteger(Integer(Value));
}

Int64 TVyxAbstractStorageVault::DecryptInt64(Int64 Value) {
  if (Value < INT32_MIN || Value > INT32_MAX) return Value;
  return DecryptInteger(Integer(Value));
}

// ---- dispatchers ----------------------------------------------------------------------------------

#define VYX_STREAM_DISPATCH(N) \
  void TVyxAbstractStorageVault::Do##N(TObject* Sender, TMemoryStream*& Stream) { if (N) N(Sender, Stream); }
// Each line defines one dispatcher. The stream pointer goes by reference, so Save and Load
// continue with whatever stream a handler hands back.
VYX_STREAM_DISPATCH(OnBeforeEncryption)
VYX_STREAM_DISPATCH(OnAfterEncryption)
VYX_STREAM_DISPATCH(OnBeforeDecryption)
VYX_STREAM_DISPATCH(OnAfterDecryption)
VYX_STREAM_DISPATCH(OnLoadStream)
VYX_STREAM_DISPATCH(OnSaveStream)
#undef VYX_STREAM_DISPATCH

void TVyxAbstractStorageVault::DoOnBeforeStringEncryption(TObject* Sender, String& Value, Boolean& CanProcess) {
  // With no handler CanProcess stays true as the caller set it, and the cryptor runs.
  if (OnBeforeStringEncryption) OnBeforeStringEncryption(Sender, Value, CanProcess);
}
void TVyxAbstractStorageVault::DoOnAfterStringEncryption(TObject* Sender, String& Value) {
  if (OnAfterStringEncryption) OnAfterStringEncryption(Sender, Value);
}
void TVyxAbstractStorageVault::DoOnBeforeStringDecryption(TObject* Sender, String& Value, Boolean& CanProcess) {
  if (OnBeforeStringDecryption) OnBeforeStringDecryption(Sender, Value, CanProcess);
}
void TVyxAbstractStorageVault::DoOnAfterStringDecryption(TObject* Sender, String& Value) {
  if (OnAfterStringDecryption) OnAfterStringDecryption(Sender, Value);
}
void TVyxAbstractStorageVault::DoOnBeforeIntegerEncryption(TObject* Sender, Integer& Value, Boolean& CanProcess) {
  if (OnBeforeIntegerEncryption) OnBeforeIntegerEncryption(Sender, Value, CanProcess);
}
void TVyxAbstractStorageVault::DoOnAfterIntegerEncryption(TObject* Sender, Integer& Value) {
  if (OnAfterIntegerEncryption) OnAfterIntegerEncryption(Sender, Value);
}
void TVyxAbstractStorageVault::DoOnBeforeIntegerDecryption(TObject* Sender, Integer& Value, Boolean& CanProcess) {
  if (OnBeforeIntegerDecryption) OnBeforeIntegerDecryption(Sender, Value, CanProcess);
}
void TVyxAbstractStorageVault::DoOnAfterIntegerDecryption(TObject* Sender, Integer& Value) {
  if (OnAfterIntegerDecryption) OnAfterIntegerDecryption(Sender, Value);
}
void TVyxAbstractStorageVault::DoOnBeforeOpen(TObject* Sender) { if (OnBeforeOpen) OnBeforeOpen(Sender); }
void TVyxAbstractStorageVault::DoOnAfterOpen(TObject* Sender) { if (OnAfterOpen) OnAfterOpen(Sender); }
void TVyxAbstractStorageVault::DoOnBeforeClose(TObject* Sender) { if (OnBeforeClose) OnBeforeClose(Sender); }
void TVyxAbstractStorageVault::DoOnAfterClose(TObject* Sender) { if (OnAfterClose) OnAfterClose(Sender); }
void TVyxAbstractStorageVault::DoOnSectionAdd(TObject* Sender, const String& Section) {
  if (OnSectionAdd) OnSectionAdd(Sender, Section);
}
void TVyxAbstractStorageVault::DoOnSectionDelete(TObject* Sender, const String& Section) {
  if (OnSectionDelete) OnSectionDelete(Sender, Section);
}
