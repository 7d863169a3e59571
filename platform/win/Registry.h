// Registry: TRegistry and TRegIniFile on the registry functions (WinReg.h).
#pragma once

#include "Classes.h"
#include "SysUtils.h"
#include "WinReg.h"

VYX_EXCEPTION(ERegistryException, Exception)

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;
};

class TRegistry : public TObject {
  VYX_CLASS(TRegistry, TObject)
  // RootKey HKEY_CURRENT_USER, LazyWrite True; Access KEY_ALL_ACCESS unless given.
  TRegistry();
  explicit TRegistry(REGSAM AAccess);
  ~TRegistry() override;

  HKEY GetRootKey() const { return FRootKey; }
  HKEY RootKey() const { return FRootKey; }
  // A different root closes the current key.
  void SetRootKey(HKEY Value);
  HKEY CurrentKey() const { return FCurrentKey; }
  // Relative to the root, without a leading '\'; "" when no key is open.
  const String& CurrentPath() const { return FCurrentPath; }
  REGSAM Access() const { return FAccess; }
  void SetAccess(REGSAM Value) { FAccess = Value; }
  Boolean LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(Boolean Value) { FLazyWrite = Value; }
  // Off by default: a damaged root file is read as far as it can be, and FileErrors tells what was
  // skipped. When on, opening a key and reading or writing a value raise ERegistryException naming
  // the file and line while the root's file is damaged.
  Boolean RaiseOnDamage() const { return FRaiseOnDamage; }
  void SetRaiseOnDamage(Boolean Value) { FRaiseOnDamage = Value; }
  // What reading the root's file met (VyxRegFileErrors).
  std::vector<TVyxRegError> FileErrors() const { return VyxRegFileErrors(FRootKey); }

  // A Key beginning with '\' is taken from the root; any other from the open key (or the root when
  // none is open). On failure the current key stays as it was.
  Boolean OpenKey(const String& Key, Boolean CanCreate);
  // Opens with KEY_READ (then with fewer rights), whatever Access says.
  Boolean OpenKeyReadOnly(const String& Key);
  void CloseKey();
  // Raises ERegistryException "Failed to create key %s" when the key cannot be made.
  Boolean CreateKey(const String& Key);
  // Deletes Key with every key below it.
  Boolean DeleteKey(const String& Key);
  Boolean DeleteValue(const String& Name);
  Boolean KeyExists(const String& Key);
  Boolean ValueExists(const String& Name);
  Boolean HasSubKeys();
  Boolean GetKeyInfo(TRegKeyInfo& Value);
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);
  Boolean GetDataInfo(const String& ValueName, TRegDataInfo& Value);
  Integer GetDataSize(const String& ValueName);  // -1 when missing
  TRegDataType GetDataType(const String& ValueName);  // rdUnknown when missing
  // Copies the key OldName (relative, as OpenKey) with its values and subkeys to NewName, which must
  // not exist yet, and deletes the old one when Delete is set.
  void MoveKey(const String& OldName, const String& NewName, Boolean Delete);
  void RenameValue(const String& OldName, const String& NewName);

  // "" for a missing value; ERegistryException "Invalid data type for '%s'" for another type.
  String ReadString(const String& Name);
  // Missing: ERegistryException "Failed to get data for '%s'"; another type: "Invalid data type ...".
  Integer ReadInteger(const String& Name);
  Boolean ReadBool(const String& Name);
  Double ReadFloat(const String& Name);  // 8 binary bytes
  TDateTime ReadDateTime(const String& Name);
  TDateTime ReadDate(const String& Name);
  TDateTime ReadTime(const String& Name);
  Currency ReadCurrency(const String& Name);
  // The data size; raises for a missing value, a buffer too small or a type other than binary.
  Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);

  // Raise ERegistryException "Failed to set data for '%s'" when the write is refused.
  void WriteString(const String& Name, const String& Value);
  void WriteExpandString(const String& Name, const String& Value);
  void WriteInteger(const String& Name, Integer Value);
  void WriteBool(const String& Name, Boolean Value);
  void WriteFloat(const String& Name, Double Value);
  void WriteDateTime(const String& Name, TDateTime Value);
  void WriteDate(const String& Name, TDateTime Value);
  void WriteTime(const String& Name, TDateTime Value);
  void WriteCurrency(const String& Name, Currency Value);
  void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);

 protected:
  void ChangeKey(HKEY Value, const String& Path);
  HKEY GetBaseKey(Boolean Relative) const;
  HKEY GetKey(const String& Key);
  Integer GetData(const String& Name, void* Buffer, Integer BufSize, TRegDataType& RegData);
  void PutData(const String& Name, const void* Buffer, Integer BufSize, TRegDataType RegData);
  void SetCurrentKey(HKEY Value) { FCurrentKey = Value; }

 private:
  void MoveKeyTree(HKEY From, HKEY To);
  void CheckFile() const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  HKEY FCurrentKey = 0;
  String FCurrentPath;
  REGSAM FAccess = KEY_ALL_ACCESS;
  Boolean FLazyWrite = true;
  Boolean FRaiseOnDamage = false;
};

DWORD RegDataToDataType(TRegDataType Value);
TRegDataType DataTypeToRegData(DWORD Value);

// An INI-style view of a key: sections are its subkeys, idents their values. Integers and Booleans
// are written as strings, and read from strings or DWORDs.
class TRegIniFile : public TRegistry {
  VYX_CLASS(TRegIniFile, TRegistry)
  // Opens (creating it) FileName as a key under HKEY_CURRENT_USER.
  explicit TRegIniFile(const String& FileName);
  TRegIniFile(const String& FileName, REGSAM AAccess);

  const String& FileName() const { return FFileName; }
  using TRegistry::ReadString;
  using TRegistry::WriteString;
  using TRegistry::ReadInteger;
  using TRegistry::WriteInteger;
  using TRegistry::ReadBool;
  using TRegistry::WriteBool;
  using TRegistry::DeleteKey;
  String ReadString(const String& Section, const String& Ident, const String& Default);
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  Boolean ReadBool(const String& Section, const String& Ident, Boolean Default);
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, Integer Value);
  void WriteBool(const String& Section, const String& Ident, Boolean Value);
  void ReadSection(const String& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(const String& Section, TStrings* Strings);
  void EraseSection(const String& Section);
  void DeleteKey(const String& Section, const String& Ident);

 private:
  // Runs Fn with the section's key as current key (the file's key for ""); false when it cannot open.
  template <class F>
  bool InSection(const String& Section, bool Create, F Fn);
  String FFileName;
};
