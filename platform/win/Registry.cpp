/*
 * Wraps the registry API in an object that holds a root key, one open current key with its path,
 * and an access mask. A key name starting with a backslash is resolved from the root, another from
 * the current key, or from the root while none is open. Value methods work on that same base key,
 * so OpenKey normally comes first. Typed reads check the stored type and size before they fetch
 * data, and writes go through PutData. The ini-style class treats subkeys as sections by making
 * each one the current key for the length of a single operation.
 */
#include "Registry.h"

#include <cstring>
#include <vector>

VYX_IMPLEMENT_CLASS(ERegistryException)
VYX_IMPLEMENT_CLASS(TRegistry)
VYX_IMPLEMENT_CLASS(TRegIniFile)

namespace {

// An empty name counts as relative and so means the current key itself.
bool IsRelative(const String& Key) { return Key.empty() || Key[0] != '\\'; }

[[noreturn]] void ReadError(const String& Name) { throw ERegistryException("Invalid data type for '%s'", {Name}); }

constexpr REGSAM kProbeAccess = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

}  // namespace

// The two conversions are not full inverses. REG_MULTI_SZ, for example, becomes rdUnknown, and
// rdUnknown goes back as REG_NONE, so code that must keep a type has to carry the raw DWORD as
// RenameValue does.
DWORD RegDataToDataType(TRegDataType Value) {
  switch (Value) {
    case rdString: return REG_SZ;
    case rdExpandString: return REG_EXPAND_SZ;
    case rdInteger: return REG_DWORD;
    case rdBinary: return REG_BINARY;
    default: return REG_NONE;
  }
}

TRegDataType DataTypeToRegData(DWORD Value) {
  switch (Value) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

TRegistry::TRegistry() = default;

TRegistry::TRegistry(REGSAM AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

// The open key belongs to the old root, so it is closed before the switch. Setting the same root
// again leaves it open.
void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  CloseKey();
  FRootKey = Value;
}

// Takes over the handle: CloseKey will later close it, so the caller must not.
void TRegistry::ChangeKey(HKEY Value, const String& Path) {
  CloseKey();
  FCurrentKey = Value;
  FCurrentPath = Path;
}

HKEY TRegistry::GetBaseKey(Boolean Relative) const {
  return (FCurrentKey == 0 || !Relative) ? FRootKey : FCurrentKey;
}

// Opens a separate handle without touching the current key. The caller must close it; 0 means the
// open failed.
HKEY TRegistry::GetKey(const String& Key) {
  String s = Key;
  bool relative = IsRelative(s);
  if (!relative) s.erase(0, 1);
  HKEY r = 0;
  if (RegOpenKeyEx(GetBaseKey(relative), s.c_str(), 0, FAccess, &r) != ERROR_SUCCESS) return 0;
  return r;
}

Boolean TRegistry::OpenKey(const String& Key, Boolean CanCreate) {
  CheckFile();
  String s = Key;
  bool relative = IsRelative(s);
  if (!relative) s.erase(0, 1);
  HKEY temp = 0;
  LONG r;
  if (CanCreate)
    r = RegCreateKeyEx(GetBaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess, nullptr, &temp,
                       nullptr);
  else
    r = RegOpenKeyEx(GetBaseKey(relative), s.c_str(), 0, FAccess, &temp);
  if (r != ERROR_SUCCESS) return false;
  String path = s;
  // The new path extends the old one only for a relative name. With "Software" open, "App\" gives
  // "Software\App" once the trailing backslash is removed, while "\App" gives just "App".
  if (FCurrentKey != 0 && relative) path = s.empty() ? FCurrentPath : FCurrentPath + "\\" + s;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // The old key is closed only now because a relative open needed it as its base. A failed open
  // returns earlier and leaves the current key as it was.
  ChangeKey(temp, path);
  return true;
}

Boolean TRegistry::OpenKeyReadOnly(const String& Key) {
  REGSAM saved = FAccess;
  bool ok = false;
  // Goes from the widest mask to the narrowest, so a key that grants nothing but value queries can
  // still be opened.
  for (REGSAM a : {KEY_READ, REGSAM(READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS), REGSAM(KEY_QUERY_VALUE)}) {
    FAccess = a;
    if (OpenKey(Key, false)) {
      ok = true;
      break;
    }
  }
  // OpenKey takes its mask from FAccess, so each attempt lends it one. The opened handle keeps the
  // rights it was granted, while later GetKey calls ask for the original mask.
  FAccess = saved;
  return ok;
}

void TRegistry::CloseKey() {
  if (FCurrentKey == 0) return;
  // Unless lazy writing is on, closing also flushes, which makes each close wait for the data to
  // be written out.
  if (!FLazyWrite) RegFlushKey(FCurrentKey);
  RegCloseKey(FCurrentKey);
  FCurrentKey = 0;
  FCurrentPath.clear();
}

// Leaves the current key alone and closes the new handle at once. A key that already exists counts
// as success; failure throws, so the result is never false.
Boolean TRegistry::CreateKey(const String& Key) {
  CheckFile();
  String s = Key;
  bool relative = IsRelative(s);
  if (!relative) s.erase(0, 1);
  HKEY temp = 0;
  if (RegCreateKeyEx(GetBaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &temp, nullptr) != ERROR_SUCCESS)
    throw ERegistryException("Failed to create key %s", {Key});
  RegCloseKey(temp);
  return true;
}

// Deletes a whole tree, children first, because the plain delete call does not accept a key that
// still has subkeys.
Boolean TRegistry::DeleteKey(const String& Key) {
  String s = Key;
  bool relative = IsRelative(s);
  if (!relative) s.erase(0, 1);
  // No name means no key to delete (not the open key's subkeys).
  if (ReplaceStr(s, "\\", "").empty()) return false;
  HKEY old = FCurrentKey;
  HKEY del = GetKey(Key);
  if (del != 0) {
    // Makes the doomed key current so that GetKeyInfo describes it and the recursive calls resolve
    // the child names against it.
    FCurrentKey = del;
    try {
      TRegKeyInfo info;
      if (GetKeyInfo(info)) {
        std::vector<char> name(size_t(info.MaxSubKeyLen) + 1);
        // Counts down because deleting an entry shifts those after it. With three subkeys the
        // order is 2, 1, 0; counting up would skip the one that moves into the freed place.
        for (Integer i = info.NumSubKeys - 1; i >= 0; --i) {
          DWORD len = DWORD(name.size());
          if (RegEnumKeyEx(del, DWORD(i), name.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            DeleteKey(String(name.data(), len));
        }
      }
    } catch (...) {
      FCurrentKey = old;
      RegCloseKey(del);
      throw;
    }
    // Must be put back before the final delete, where a relative name has to resolve against the
    // original parent and not the key being removed.
    FCurrentKey = old;
    RegCloseKey(del);
  }
  return RegDeleteKey(GetBaseKey(relative), s.c_str()) == ERROR_SUCCESS;
}

Boolean TRegistry::DeleteValue(const String& Name) {
  return RegDeleteValue(GetBaseKey(true), Name.c_str()) == ERROR_SUCCESS;
}

Boolean TRegistry::KeyExists(const String& Key) {
  REGSAM saved = FAccess;
  // Probes with read rights only, so the answer does not depend on the rights this object was
  // created with.
  FAccess = kProbeAccess;
  HKEY k = GetKey(Key);
  FAccess = saved;
  if (k == 0) {
    // A key that refuses reading still exists.
    FAccess = 0;
    k = GetKey(Key);
    FAccess = saved;
  }
  if (k != 0) RegCloseKey(k);
  return k != 0;
}

Boolean TRegistry::ValueExists(const String& Name) {
  TRegDataInfo info;
  return GetDataInfo(Name, info);
}

// The lengths reported leave out the terminating zero, so callers add 1 when they size a name
// buffer. On failure all fields stay zero.
Boolean TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
  Value = TRegKeyInfo();
  DWORD sub = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  bool ok = RegQueryInfoKey(GetBaseKey(true), nullptr, nullptr, nullptr, &sub, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr) == ERROR_SUCCESS;
  if (ok) {
    Value.NumSubKeys = Integer(sub);
    Value.MaxSubKeyLen = Integer(maxSub);
    Value.NumValues = Integer(values);
    Value.MaxValueLen = Integer(maxName);
    Value.MaxDataLen = Integer(maxData);
  }
  return ok;
}

Boolean TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

// A null list is ignored. The list is emptied before the key is queried, so a failed query leaves
// it empty.
void TRegistry::GetKeyNames(TStrings* Strings) {
  if (!Strings) return;
  Strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  std::vector<char> name(size_t(info.MaxSubKeyLen) + 1);
  for (Integer i = 0; i < info.NumSubKeys; ++i) {
    // The length is both input and output: each call overwrites it with the name's length, so it
    // must be reset to the full capacity every time.
    DWORD len = DWORD(name.size());
    if (RegEnumKeyEx(GetBaseKey(true), DWORD(i), name.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      Strings->Add(String(name.data(), len));
  }
}

void TRegistry::GetValueNames(TStrings* Strings) {
  if (!Strings) return;
  Strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  std::vector<char> name(size_t(info.MaxValueLen) + 1);
  for (Integer i = 0; i < info.NumValues; ++i) {
    DWORD len = DWORD(name.size());
    if (RegEnumValue(GetBaseKey(true), DWORD(i), name.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      Strings->Add(String(name.data(), len));
  }
}

Boolean TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
  CheckFile();
  Value = TRegDataInfo();
  DWORD type = 0, size = 0;
  // A null data pointer asks for the type and size alone, without copying the value.
  if (RegQueryValueEx(GetBaseKey(true), ValueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  Value.RegData = DataTypeToRegData(type);
  Value.DataSize = Integer(size);
  return true;
}

// Returns -1 for a value that is missing and 0 for one that exists but is empty.
Integer TRegistry::GetDataSize(const String& ValueName) {
  TRegDataInfo info;
  return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
  TRegDataInfo info;
  return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

// BufSize is the capacity and the result is the number of bytes stored. A buffer too small for the
// value makes the query fail, which throws here.
Integer TRegistry::GetData(const String& Name, void* Buffer, Integer BufSize, TRegDataType& RegData) {
  DWORD type = 0, size = DWORD(BufSize);
  if (RegQueryValueEx(GetBaseKey(true), Name.c_str(), nullptr, &type, static_cast<Byte*>(Buffer), &size) !=
      ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '%s'", {Name});
  RegData = DataTypeToRegData(type);
  return Integer(size);
}

void TRegistry::PutData(const String& Name, const void* Buffer, Integer BufSize, TRegDataType RegData) {
  CheckFile();
  if (RegSetValueEx(GetBaseKey(true), Name.c_str(), 0, RegDataToDataType(RegData), static_cast<const Byte*>(Buffer),
                    DWORD(BufSize)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '%s'", {Name});
}

String TRegistry::ReadString(const String& Name) {
  Integer len = GetDataSize(Name);
  // A missing or empty value reads as an empty string, unlike the numeric reads, which throw. The
  // type is not looked at in this case.
  if (len <= 0) return String();
  std::string buf(size_t(len), '\0');
  TRegDataType rd;
  len = GetData(Name, buf.data(), len, rd);
  if (rd != rdString && rd != rdExpandString) ReadError(Name);
  buf.resize(size_t(len));
  // The stored data ends with its zero, when the writer gave one.
  size_t z = buf.find('\0');
  // "abc" written by WriteString occupies 4 bytes; the zero is found at 3 and the result is cut to
  // "abc". Data stored without a zero is kept whole.
  if (z != std::string::npos) buf.resize(z);
  return buf;
}

Integer TRegistry::ReadInteger(const String& Name) {
  TRegDataInfo info;
  if (!GetDataInfo(Name, info)) throw ERegistryException("Failed to get data for '%s'", {Name});
  // The size is checked along with the type because the value is read straight into a 4-byte
  // variable.
  if (info.RegData != rdInteger || info.DataSize != 4) ReadError(Name);
  Integer v = 0;
  TRegDataType rd;
  GetData(Name, &v, 4, rd);
  return v;
}

Boolean TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }

Double TRegistry::ReadFloat(const String& Name) {
  TRegDataInfo info;
  if (!GetDataInfo(Name, info)) throw ERegistryException("Failed to get data for '%s'", {Name});
  // Floats have no registry type of their own and are stored as raw binary, so the size is the
  // only sign that the bytes fit a Double.
  if (info.RegData != rdBinary || info.DataSize != Integer(sizeof(Double))) ReadError(Name);
  Double v = 0;
  TRegDataType rd;
  GetData(Name, &v, sizeof v, rd);
  return v;
}

// The three date readers are the same read under different names; none of them strips the date or
// the time part.
TDateTime TRegistry::ReadDateTime(const String& Name) { return ReadFloat(Name); }
TDateTime TRegistry::ReadDate(const String& Name) { return ReadFloat(Name); }
TDateTime TRegistry::ReadTime(const String& Name) { return ReadFloat(Name); }

Currency TRegistry::ReadCurrency(const String& Name) {
  TRegDataInfo info;
  if (!GetDataInfo(Name, info)) throw ERegistryException("Failed to get data for '%s'", {Name});
  if (info.RegData != rdBinary || info.DataSize != 8) ReadError(Name);
  Int64 raw = 0;
  TRegDataType rd;
  GetData(Name, &raw, 8, rd);
  // Moves the raw 64-bit integer across unchanged, so no rounding through floating point takes
  // place.
  return Currency::FromRaw(raw);
}

Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
  TRegDataInfo info;
  if (!GetDataInfo(Name, info)) throw ERegistryException("Failed to get data for '%s'", {Name});
  // rdUnknown is let through as well, which makes types without their own enumerator readable as
  // plain bytes. A value larger than the buffer is refused before the read.
  if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > BufSize) ReadError(Name);
  TRegDataType rd;
  return GetData(Name, Buffer, BufSize, rd);
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  // The extra byte stores the terminating zero: "abc" is written as 4 bytes.
  PutData(Name, Value.c_str(), Integer(Value.size()) + 1, rdString);
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
  PutData(Name, Value.c_str(), Integer(Value.size()) + 1, rdExpandString);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) { PutData(Name, &Value, 4, rdInteger); }
void TRegistry::WriteBool(const String& Name, Boolean Value) { WriteInteger(Name, Value ? 1 : 0); }
void TRegistry::WriteFloat(const String& Name, Double Value) { PutData(Name, &Value, sizeof Value, rdBinary); }
void TRegistry::WriteDateTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteDate(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteCurrency(const String& Name, Currency Value) { PutData(Name, &Value.Raw, 8, rdBinary); }

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
  PutData(Name, Buffer, BufSize, rdBinary);
}

// Only copies; the source tree stays until MoveKey deletes it. FCurrentPath serves just for the
// error text.
void TRegistry::MoveKeyTree(HKEY From, HKEY To) {
  // Copied as stored, so names and text outside the code page survive the move.
  LONG r = VyxRegCopyTree(From, To);
  if (r == ERROR_ACCESS_DENIED) throw ERegistryException("Failed to create key %s", {FCurrentPath});
  if (r != ERROR_SUCCESS) throw ERegistryException("Failed to set data for '%s'", {FCurrentPath});
}

void TRegistry::CheckFile() const {
  // The check is active only when FRaiseOnDamage is set.
  if (!FRaiseOnDamage || !VyxRegFileDamaged(FRootKey)) return;
  std::vector<TVyxRegError> errors = VyxRegFileErrors(FRootKey);
  if (errors.empty()) return;
  // The message shows the first error and counts the rest: three errors add " (and 2 more)".
  String more = errors.size() > 1 ? " (and " + IntToStr(Integer(errors.size() - 1)) + " more)" : String();
  throw ERegistryException("Damaged registry file: %s%s", {VyxRegErrorText(errors[0]), more});
}

void TRegistry::MoveKey(const String& OldName, const String& NewName, Boolean Delete) {
  // Does nothing when the source is missing or the target already exists, so two trees are never
  // merged.
  if (!KeyExists(OldName) || KeyExists(NewName)) return;
  HKEY src = GetKey(OldName);
  if (src == 0) return;
  try {
    // CreateKey keeps no handle, so the target is opened again for the copy. An exception from
    // either step leaves before DeleteKey, and the source remains.
    CreateKey(NewName);
    HKEY dst = GetKey(NewName);
    if (dst != 0) {
      try {
        MoveKeyTree(src, dst);
      } catch (...) {
        RegCloseKey(dst);
        throw;
      }
      RegCloseKey(dst);
    }
  } catch (...) {
    RegCloseKey(src);
    throw;
  }
  RegCloseKey(src);
  if (Delete) DeleteKey(OldName);
}

void TRegistry::RenameValue(const String& OldName, const String& NewName) {
  if (!ValueExists(OldName) || ValueExists(NewName)) return;
  DWORD type = 0, size = 0;
  HKEY k = GetBaseKey(true);
  if (RegQueryValueEx(k, OldName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return;
  // The spare byte keeps the buffer pointer non-null for an empty value; a null pointer would turn
  // the second query into a mere size request.
  std::vector<Byte> data(size + 1);
  if (RegQueryValueEx(k, OldName.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return;
  // Written under the raw type before the old name is deleted, so a failed write leaves the
  // original value in place.
  if (RegSetValueEx(k, NewName.c_str(), 0, type, data.data(), size) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '%s'", {NewName});
  DeleteValue(OldName);
}

// ---- TRegIniFile --------------------------------------------------------------------------------

TRegIniFile::TRegIniFile(const String& FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS) {}

TRegIniFile::TRegIniFile(const String& FileName, REGSAM AAccess) : TRegistry(AAccess), FFileName(FileName) {
  // The file name is used as a key path, created when absent; sections are then looked up beneath
  // it.
  OpenKey(FileName, true);
}

template <class F>
bool TRegIniFile::InSection(const String& Section, bool Create, F Fn) {
  // An empty section name stands for the base key itself, so there is nothing to create.
  if (Create && !Section.empty()) CreateKey(Section);
  HKEY key = GetKey(Section);
  if (key == 0) return false;
  HKEY old = CurrentKey();
  SetCurrentKey(key);
  try {
    Fn();
  } catch (...) {
    SetCurrentKey(old);
    RegCloseKey(key);
    throw;
  }
  SetCurrentKey(old);
  RegCloseKey(key);
  return true;
}

// The default covers a missing section as well as a missing value; a non-empty value that is not
// text throws.
String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  String r = Default;
  InSection(Section, false, [&] {
    if (ValueExists(Ident)) r = TRegistry::ReadString(Ident);
  });
  return r;
}

// Accepts both text, as this class writes it, and a DWORD stored by other means. With a default of
// 5, the text "12" gives 12 and the text "abc" gives 5; other types also give the default.
Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  Integer r = Default;
  InSection(Section, false, [&] {
    if (!ValueExists(Ident)) return;
    TRegDataType t = GetDataType(Ident);
    if (t == rdString || t == rdExpandString)
      r = StrToIntDef(TRegistry::ReadString(Ident), Default);
    else if (t == rdInteger)
      r = TRegistry::ReadInteger(Ident);
  });
  return r;
}

Boolean TRegIniFile::ReadBool(const String& Section, const String& Ident, Boolean Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (!InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); }))
    throw ERegistryException("Failed to set data for '%s'", {Ident});
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  // Numbers are stored as text here, in contrast to the base class, which writes a DWORD.
  WriteString(Section, Ident, IntToStr(Value));
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, Boolean Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  Strings->Clear();
  InSection(Section, false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  Strings->Clear();
  TStringList names;
  InSection(Section, false, [&] {
    GetValueNames(&names);
    for (Integer i = 0; i < names.Count(); ++i) {
      String v;
      if (GetDataType(names[i]) == rdInteger)
        v = IntToStr(TRegistry::ReadInteger(names[i]));
      else if (GetDataType(names[i]) == rdString || GetDataType(names[i]) == rdExpandString)
        v = TRegistry::ReadString(names[i]);
      // A value that is neither an integer nor text is still listed, with nothing after the equals
      // sign.
      Strings->Add(names[i] + "=" + v);
    }
  });
}

// The qualifier is needed because this class's own two-argument DeleteKey hides the inherited one.
// The section goes with all its subkeys.
void TRegIniFile::EraseSection(const String& Section) { TRegistry::DeleteKey(Section); }

// Despite its name this removes a single value, not a key; a missing section or value is passed
// over silently.
void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
  InSection(Section, false, [&] { DeleteValue(Ident); });
}
