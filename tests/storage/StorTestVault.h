// A vault that stores nothing, for the base class's own behaviour, and a cryptor with visible
// effects: strings shift each byte by one, integers xor 0x55, streams add one to each byte.
#pragma once

#include <climits>
#include <unistd.h>

#include "VyxStorBase.h"

// Each method is undone by its opposite, so encrypting and then decrypting gives back the input,
// while the encrypted form differs from any non-empty input and a test can predict it by hand.
class TStorTestCryptor : public TVyxAbstractStorageCryptor {
 public:
  using TVyxAbstractStorageCryptor::TVyxAbstractStorageCryptor;
  // Works on the stream's own buffer, so the caller's stream is changed and keeps its size. Shift
  // does not touch the stream position.
  void Encrypt(TMemoryStream* S) override { Shift(S, 1); }
  void Decrypt(TMemoryStream* S) override { Shift(S, -1); }
  String EncryptString(const String& V) override { return ShiftText(V, 1); }
  String DecryptString(const String& V) override { return ShiftText(V, -1); }
  // XOR with the same value is its own inverse, so both directions share one expression: 3 becomes
  // 0x56, and 0x56 becomes 3 again.
  Integer EncryptInteger(Integer V) override { return V ^ 0x55; }
  Integer DecryptInteger(Integer V) override { return V ^ 0x55; }

 private:
  static String ShiftText(String V, int D) {
    // V is a copy, so the caller's string stays as it was. The sum is cut back to one byte and
    // wraps: 'a' becomes 'b', 0xFF becomes 0, and shifting 0 by -1 gives 0xFF again. The length
    // never changes.
    for (char& c : V) c = Char(Byte(c) + D);
    return V;
  }
  static void Shift(TMemoryStream* S, int D) {
    auto* p = static_cast<Byte*>(S->Memory());
    // An empty stream skips the loop, so its buffer pointer is not dereferenced. Bytes wrap as in
    // ShiftText.
    for (Int64 i = 0; i < S->Size(); ++i) p[i] = Byte(p[i] + D);
  }
};

// Writes are dropped and value reads hand back the caller's default, so reading a key just after
// writing it still gives the default. Queries report that nothing exists, and section changes
// report failure.
class TStorTestVault : public TVyxAbstractStorageVault {
 public:
  using TVyxAbstractStorageVault::TVyxAbstractStorageVault;
  String Extension() override { return "tst"; }
  void Open() override {}
  void Close() override {}
  void Update() override {}
  bool KeyExists(const String&, const String&) override { return false; }
  // The list is left as the caller passed it, not cleared; ReadStrings, ReadSection and
  // ReadSections do the same.
  void ReadKeys(TStrings*, const String&) override {}
  Integer KeyCount(const String&) override { return 0; }
  bool SectionExists(const String&) override { return false; }
  void AddSection(const String&) override {}
  bool RenameSection(const String&, const String&) override { return false; }
  bool RemoveSection(const String&) override { return false; }
  bool DeleteSection(const String&) override { return false; }
  bool ClearSection(const String&) override { return false; }
  void DeleteKey(const String&, const String&) override {}
  void WriteBool(const String&, const String&, Boolean) override {}
  Boolean ReadBool(const String&, const String&, Boolean D) override { return D; }
  void WriteColor(const String&, const String&, TColor) override {}
  TColor ReadColor(const String&, const String&, TColor D) override { return D; }
  void WriteComponent(TComponent*, const String&) override {}
  // Gives null whatever component is passed in, unlike ReadObject and ReadFont, which return the
  // caller's own object untouched.
  TComponent* ReadComponent(const String&, TComponent*) override { return nullptr; }
  void WriteDate(const String&, const String&, TDateTime) override {}
  TDateTime ReadDate(const String&, const String&, TDateTime D) override { return D; }
  void WriteDateTime(const String&, const String&, TDateTime) override {}
  TDateTime ReadDateTime(const String&, const String&, TDateTime D) override { return D; }
  void WriteFloat(const String&, const String&, Double) override {}
  Double ReadFloat(const String&, const String&, Double D) override { return D; }
  void WriteObject(const String&, const String&, TPersistent*) override {}
  TPersistent* ReadObject(const String&, const String&, TPersistent* V) override { return V; }
  void WriteFont(const String&, const String&, TFont*) override {}
  TFont* ReadFont(const String&, const String&, TFont* V) override { return V; }
  void WriteInteger(const String&, const String&, Integer) override {}
  Integer ReadInteger(const String&, const String&, Integer D) override { return D; }
  void WriteInt64(const String&, const String&, Int64) override {}
  Int64 ReadInt64(const String&, const String&, Int64 D) override { return D; }
  void WritePoint(const String&, const String&, const TPoint&) override {}
  TPoint ReadPoint(const String&, const String&, const TPoint& D) override { return D; }
  void WriteRect(const String&, const String&, const TRect&) override {}
  TRect ReadRect(const String&, const String&, const TRect& D) override { return D; }
  void WriteString(const String&, const String&, const String&) override {}
  String ReadString(const String&, const String&, const String& D) override { return D; }
  void WriteStrings(const String&, const String&, TStrings*) override {}
  void ReadStrings(const String&, const String&, TStrings*) override {}
  void WriteTime(const String&, const String&, TDateTime) override {}
  TDateTime ReadTime(const String&, const String&, TDateTime D) override { return D; }
  void ReadSection(const String&, TStrings*) override {}
  void ReadSections(TStrings*) override {}
};

inline String ParamStrSelf() {
  char buf[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned count. It returns
  // -1 on failure, which ends up as an empty string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? String(buf, size_t(n)) : String();
}
