// The base of every storage component, the cryptor interface and the abstract vault: sections,
// the data file, value escaping and encryption, and the post-processing of stored streams.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "Types.h"
#include "VyxStorCommon.h"

using TVyxStorAboutVar = String;

// Common ancestor of cryptors and vaults; all it adds to a component is the About text.
class TVyxStorComponent : public TComponent {
  VYX_CLASS(TVyxStorComponent, TComponent)
  VYX_PUBLISHED(TVyxStorComponent)
  using TComponent::TComponent;
  const TVyxStorAboutVar& GetAbout() const { return FAbout; }
  void SetAbout(const TVyxStorAboutVar& Value) { FAbout = Value; }

 private:
  TVyxStorAboutVar FAbout;
};

// Chooses the folder of the data file. ppDefault is the application data folder plus AppDataPath;
// ppProgram, ppSystem and ppWindows are the folders of the program and the platform. With ppCustom
// the file name is used as it stands, folder included.
enum TVyxStorPathPrefix { ppDefault, ppSystem, ppProgram, ppWindows, ppCustom };
// Repeats the values in the order of the enum; a new prefix belongs here and in
// VyxCreatePathPrefix.
VYX_ENUM_INFO(TVyxStorPathPrefix, ppDefault, ppSystem, ppProgram, ppWindows, ppCustom)

using TVyxStorSectionAddEvent = TEvent<void(TObject* Sender, const String& Section)>;
using TVyxStorSectionDeleteEvent = TEvent<void(TObject* Sender, const String& Section)>;
// A handler may hand back another stream through the reference (see each caller).
using TVyxStorStreamEvent = TEvent<void(TObject* Sender, TMemoryStream*& Stream)>;
using TVyxStorLoadStreamEvent = TVyxStorStreamEvent;
using TVyxStorSaveStreamEvent = TVyxStorStreamEvent;
using TVyxStorStringCryptEvent = TEvent<void(TObject* Sender, String& Value)>;
using TVyxStorStringCryptProcessEvent = TEvent<void(TObject* Sender, String& Value, Boolean& CanProcess)>;
using TVyxStorIntegerCryptEvent = TEvent<void(TObject* Sender, Integer& Value)>;
using TVyxStorIntegerCryptProcessEvent = TEvent<void(TObject* Sender, Integer& Value, Boolean& CanProcess)>;
using TVyxStorCustomRootEvent = TEvent<void(TObject* Sender, TComponent* Instance, TComponent*& Root)>;
// The names follow the parameter order of each signature. The load, save and section delete events
// are aliases of types listed here, so they have no entries of their own.
VYX_EVENT_INFO(TVyxStorStreamEvent, "Sender", "Stream")
VYX_EVENT_INFO(TVyxStorSectionAddEvent, "Sender", "Section")
VYX_EVENT_INFO(TVyxStorStringCryptEvent, "Sender", "Value")
VYX_EVENT_INFO(TVyxStorStringCryptProcessEvent, "Sender", "Value", "CanProcess")
VYX_EVENT_INFO(TVyxStorIntegerCryptEvent, "Sender", "Value")
VYX_EVENT_INFO(TVyxStorIntegerCryptProcessEvent, "Sender", "Value", "CanProcess")
VYX_EVENT_INFO(TVyxStorCustomRootEvent, "Sender", "Instance", "Root")

enum TVyxStorCryptType { ctString, ctInteger };
// These kinds concern single values; the encryption of a whole stream does not look at them.
VYX_ENUM_INFO(TVyxStorCryptType, ctString, ctInteger)
using TVyxStorCryptTypes = TSet<TVyxStorCryptType>;
VYX_SET_INFO(TVyxStorCryptTypes, TVyxStorCryptType)

class TVyxAbstractStorageCryptor : public TVyxStorComponent {
  // What a vault needs from a cipher. Each Decrypt method has to undo its Encrypt partner exactly,
  // because the vault stores only the encrypted form and keeps no check value beside it.
  VYX_CLASS(TVyxAbstractStorageCryptor, TVyxStorComponent)
  using TVyxStorComponent::TVyxStorComponent;
  // Works in place: nothing is returned, so the encrypted bytes must be left in Stream, where the
  // vault goes on to compress them.
  virtual void Encrypt(TMemoryStream* Stream) = 0;
  virtual void Decrypt(TMemoryStream* Stream) = 0;
  // The result may hold control characters, quotes or #0, since the vault escapes them afterwards.
  virtual String EncryptString(const String& Value) = 0;
  virtual String DecryptString(const String& Value) = 0;
  // The result has to fit 32 bits, which also lets the vault use this method for small 64-bit
  // values.
  virtual Integer EncryptInteger(Integer Value) = 0;
  virtual Integer DecryptInteger(Integer Value) = 0;
  // A kind missing from this set is stored unencrypted even while the vault's Encrypted is true.
  TVyxStorCryptTypes CryptTypes;
};

// A derived vault supplies the storage format through the pure virtual methods and gets the path,
// section, encryption and event handling from here. It is expected to pass values through the
// Encrypt and Decrypt methods, and its streams through Save and Load.
class TVyxAbstractStorageVault : public TVyxStorComponent {
  VYX_CLASS(TVyxAbstractStorageVault, TVyxStorComponent)
  VYX_PUBLISHED(TVyxAbstractStorageVault)
  explicit TVyxAbstractStorageVault(TComponent* AOwner);
  // Frees the section list but not the cryptor.
  ~TVyxAbstractStorageVault() override;

  // Forgets the cryptor when that component is removed.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Copies the names, so the caller keeps its list, and makes the first section active.
  virtual void SetSections(TStrings* Value);
  // Accepts a name that is not in the list; the index is then -1.
  virtual void SetActiveSection(const String& Value);
  // An index outside the list is moved to the nearest valid one, with -1 for no section.
  virtual void SetActiveSectionIndex(Integer Value);
  // Lets a handler choose another root for Instance through the reference; without a handler Root
  // is unchanged.
  virtual void DoCustomRootRead(TComponent* Instance, TComponent*& Root);
  virtual void DoCustomRootWrite(TComponent* Instance, TComponent*& Root);
  // Stream post-processing: Save runs first in a vault's Save, Load last in its Load.
  virtual void Save(TMemoryStream* Stream);
  // Decompresses and then decrypts, the reverse of Save. Both must see the same BinaryStream,
  // CompressedStream and Encrypted settings, since nothing in the stream is examined to find them
  // out.
  virtual void Load(TMemoryStream* Stream);

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Update() = 0;
  // Key comes before Section here, while DeleteKey and the value methods take Section first. Both
  // are strings, so the compiler does not notice a swap.
  virtual bool KeyExists(const String& Key, const String& Section) = 0;
  virtual void ReadKeys(TStrings* Strings, const String& Section) = 0;
  virtual Integer KeyCount(const String& Section) = 0;
  virtual bool SectionExists(const String& Section) = 0;
  virtual void AddSection(const String& Section) = 0;
  virtual bool RenameSection(const String& OldName, const String& NewName) = 0;
  virtual bool RemoveSection(const String& Section) = 0;
  virtual bool DeleteSection(const String& Section) = 0;
  virtual bool ClearSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Key) = 0;
  virtual void WriteBool(const String& Section, const String& Ident, Boolean Value) = 0;
  // Default is the answer for a missing value, here and in the other Read methods that have such a
  // parameter.
  virtual Boolean ReadBool(const String& Section, const String& Ident, Boolean Default) = 0;
  virtual void WriteColor(const String& Section, const String& Ident, TColor Value) = 0;
  virtual TColor ReadColor(const String& Section, const String& Ident, TColor Default) = 0;
  // The component comes first here, but ReadComponent takes the section first.
  virtual void WriteComponent(TComponent* Component, const String& Section) = 0;
  virtual TComponent* ReadComponent(const String& Section, TComponent* Component) = 0;
  virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value) = 0;
  virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) = 0;
  virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) = 0;
  virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) = 0;
  virtual void WriteFloat(const String& Section, const String& Ident, Double Value) = 0;
  virtual Double ReadFloat(const String& Section, const String& Ident, Double Default) = 0;
  virtual void WriteObject(const String& Section, const String& Ident, TPersistent* Value) = 0;
  virtual TPersistent* ReadObject(const String& Section, const String& Ident, TPersistent* Value) = 0;
  virtual void WriteFont(const String& Section, const String& Ident, TFont* Value) = 0;
  virtual TFont* ReadFont(const String& Section, const String& Ident, TFont* Value) = 0;
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value) = 0;
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default) = 0;
  virtual void WriteInt64(const String& Section, const String& Ident, Int64 Value) = 0;
  virtual Int64 ReadInt64(const String& Section, const String& Ident, Int64 Default) = 0;
  virtual void WritePoint(const String& Section, const String& Ident, const TPoint& Value) = 0;
  virtual TPoint ReadPoint(const String& Section, const String& Ident, const TPoint& Default) = 0;
  virtual void WriteRect(const String& Section, const String& Ident, const TRect& Value) = 0;
  virtual TRect ReadRect(const String& Section, const String& Ident, const TRect& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteStrings(const String& Section, const String& Ident, TStrings* Value) = 0;
  virtual void ReadStrings(const String& Section, const String& Ident, TStrings* Value) = 0;
  virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value) = 0;
  virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) = 0;
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;

  // The dispatchers: each raises the event of its name when assigned.
  virtual String Extension() = 0;
  // The stream events are raised whenever a cryptor is set and Encrypted is true, even if the
  // stream is text and the cryptor does not touch it.
  virtual void DoOnBeforeEncryption(TObject* Sender, TMemoryStream*& Stream);
  virtual void DoOnAfterEncryption(TObject* Sender, TMemoryStream*& Stream);
  virtual void DoOnBeforeDecryption(TObject* Sender, TMemoryStream*& Stream);
  virtual void DoOnAfterDecryption(TObject* Sender, TMemoryStream*& Stream);
  // Setting CanProcess to false skips the cryptor for this value only. The matching decryption
  // handler has to decide the same way, or plain text would be decrypted.
  virtual void DoOnBeforeStringEncryption(TObject* Sender, String& Value, Boolean& CanProcess);
  virtual void DoOnAfterStringEncryption(TObject* Sender, String& Value);
  virtual void DoOnBeforeStringDecryption(TObject* Sender, String& Value, Boolean& CanProcess);
  virtual void DoOnAfterStringDecryption(TObject* Sender, String& Value);
  // Follows the same rule as the string events: Value may be changed, and CanProcess decides
  // whether the cryptor sees it.
  virtual void DoOnBeforeIntegerEncryption(TObject* Sender, Integer& Value, Boolean& CanProcess);
  virtual void DoOnAfterIntegerEncryption(TObject* Sender, Integer& Value);
  virtual void DoOnBeforeIntegerDecryption(TObject* Sender, Integer& Value, Boolean& CanProcess);
  virtual void DoOnAfterIntegerDecryption(TObject* Sender, Integer& Value);
  virtual void DoOnBeforeOpen(TObject* Sender);
  virtual void DoOnAfterOpen(TObject* Sender);
  virtual void DoOnBeforeClose(TObject* Sender);
  virtual void DoOnAfterClose(TObject* Sender);
  virtual void DoOnSectionAdd(TObject* Sender, const String& Section);
  virtual void DoOnSectionDelete(TObject* Sender, const String& Section);
  virtual void DoOnLoadStream(TObject* Sender, TMemoryStream*& Stream);
  virtual void DoOnSaveStream(TObject* Sender, TMemoryStream*& Stream);

  // Gives the full path and creates its folder if needed, except with ppCustom. Raises EReadError
  // when the program's name is needed but cannot be read, or when AppDataPath is empty with
  // ppDefault.
  String GetDataFile();
  // Compares with the default only, so setting the default text by hand does not count as custom.
  bool IsCustomDataPath() const;
  // The base folder for ppDefault, for all users or for the current one, without AppDataPath.
  String VyxAppData();
  // Ends with a delimiter or without one as AddSlash says; ppCustom gives an empty string in both
  // cases.
  String VyxCreatePathPrefix(TVyxStorPathPrefix Prefix, bool AddSlash);

  // Encryption through the cryptor (when Encrypted and the cryptor handles strings), then the
  // %xx escape of control characters, '"' and '%'.
  String EncryptString(const String& Value);
  // The reverse; raises EConvertError for a bad escape.
  String DecryptString(const String& Value);
  // As DecryptString, false for a bad escape: stored values that do not decode read as missing.
  bool TryDecryptString(const String& Value, String& Result);
  // Returns Value unchanged, and raises no event, unless a cryptor that handles integers is set
  // and Encrypted is true.
  Integer EncryptInteger(Integer Value);
  Integer DecryptInteger(Integer Value);
  // 64-bit values inside the 32-bit range go through the integer encryption; others are kept.
  Int64 EncryptInt64(Int64 Value);
  // Values outside the 32-bit range were stored as they are and come back the same way.
  Int64 DecryptInt64(Int64 Value);

  // This is the vault's own list, not a copy. Changes made through it do not move the active
  // section or its index; SetSections does.
  TStrings* GetSections() const { return FSections; }
  const String& GetActiveSection() const { return FActiveSection; }
  Integer GetActiveSectionIndex() const { return FActiveSectionIndex; }
  Boolean GetBinaryStream() const { return FBinaryStream; }
  // Turns on the cryptor and the compression for whole streams; when false, both leave the data as
  // it is.
  void SetBinaryStream(Boolean Value) { FBinaryStream = Value; }
  Boolean GetCompressedStream() const { return FCompressedStream; }
  // Has no effect while BinaryStream is false.
  void SetCompressedStream(Boolean Value) { FCompressedStream = Value; }
  Boolean GetEncrypted() const { return FEncrypted; }
  // Has no effect until a cryptor is set as well.
  void SetEncrypted(Boolean Value) { FEncrypted = Value; }
  Boolean GetAutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(Boolean Value) { FAutoUpdate = Value; }
  const String& GetFileName() const { return FFileName; }
  void SetFileName(const String& Value);
  TVyxStorPathPrefix GetFilePrefix() const { return FFilePrefix; }
  // Leaves the stored file name alone. A folder kept under ppCustom is ignored by GetDataFile
  // after a change to another prefix, but one already cut off does not return.
  void SetFilePrefix(TVyxStorPathPrefix Value) { FFilePrefix = Value; }
  const String& GetAppDataPath() const { return FAppDataPath; }
  // Not checked here; an empty path is refused later by GetDataFile. It is joined behind the base
  // folder, so it is meant to be relative, like "demo/data".
  void SetAppDataPath(const String& Value) { FAppDataPath = Value; }
  Boolean GetAppDataCommon() const { return FAppDataCommon; }
  void SetAppDataCommon(Boolean Value) { FAppDataCommon = Value; }
  TVyxAbstractStorageCryptor* GetStorageCryptor() const { return FStorageCryptor; }
  // The cryptor is not owned; the vault asks to be told when it is freed.
  void SetStorageCryptor(TVyxAbstractStorageCryptor* Value);

  // The handlers get the stream itself and may change its contents or hand back another one.
  TVyxStorStreamEvent OnBeforeEncryption, OnAfterEncryption, OnBeforeDecryption, OnAfterDecryption;
  TVyxStorStringCryptProcessEvent OnBeforeStringEncryption;
  TVyxStorStringCryptEvent OnAfterStringEncryption;
  TVyxStorStringCryptProcessEvent OnBeforeStringDecryption;
  TVyxStorStringCryptEvent OnAfterStringDecryption;
  // The handlers before processing may change the number or refuse the cryptor; those after it
  // see, and may still change, the final result.
  TVyxStorIntegerCryptProcessEvent OnBeforeIntegerEncryption, OnBeforeIntegerDecryption;
  TVyxStorIntegerCryptEvent OnAfterIntegerEncryption, OnAfterIntegerDecryption;
  TNotifyEvent OnBeforeOpen, OnAfterOpen, OnBeforeClose, OnAfterClose;
  TVyxStorSectionAddEvent OnSectionAdd;
  TVyxStorSectionDeleteEvent OnSectionDelete;
  TVyxStorLoadStreamEvent OnLoadStream;
  TVyxStorSaveStreamEvent OnSaveStream;
  // Root arrives holding the caller's choice, and a handler overwrites it to use another.
  TVyxStorCustomRootEvent OnCustomRootRead, OnCustomRootWrite;

 protected:
  // True when a cryptor is set, its CryptTypes hold the kind and Encrypted is on; all three are
  // needed.
  bool CryptsStrings() const;
  bool CryptsIntegers() const;

  Boolean FBinaryStream = false;
  // Must agree with the Default(true) of the published property: a form file leaves out a value
  // equal to the default, and loading then relies on this one.
  Boolean FCompressedStream = true;
  TStringList* FSections;
  // Kept beside the index because the name may be one that FSections does not hold; the setters
  // update both.
  String FActiveSection;
  Integer FActiveSectionIndex = -1;
  String FFileName;
  // Decides how SetFileName stores a name as well as which folder GetDataFile uses.
  TVyxStorPathPrefix FFilePrefix = ppProgram;
  String FAppDataPath;
  Boolean FAppDataCommon = false;
  Boolean FEncrypted = false;
  Boolean FAutoUpdate = false;
  // Null means no encryption; Notification resets it when the component goes away.
  TVyxAbstractStorageCryptor* FStorageCryptor = nullptr;
};

// Folders. The Windows and system folders are the platform's (VyxWindowsDirectory and
// VyxSystemDirectory in WinBase.h).
String VyxStorAppPath();  // the running program's folder, with a trailing delimiter
// True for an empty string or one made of spaces only.
bool VyxStorEmpty(const String& S);
// Gives S with a trailing delimiter, adding one only if it is missing; blank text gets one too.
String VyxStorSlashAdd(const String& S);
// Removes one trailing delimiter at most, so the root folder "/" becomes an empty string.
String VyxStorSlashRemove(const String& S);
