// The tree of one root key and its .reg text, shared by the registry functions and the file code.
#pragma once

#include <memory>
#include <vector>

#include "WinReg.h"

namespace vyx_winreg {

struct TRegValue {
  String Name;
  DWORD Type = REG_NONE;
  std::string Data;
};

struct TRegNode {
  String Name;
  std::vector<std::unique_ptr<TRegNode>> Keys;
  std::vector<TRegValue> Values;

  TRegNode* FindKey(const String& N) const {
    for (auto& k : Keys)
      if (AnsiSameText(k->Name, N)) return k.get();
    return nullptr;
  }
  Integer KeyIndex(const String& N) const {
    for (size_t i = 0; i < Keys.size(); ++i)
      if (AnsiSameText(Keys[i]->Name, N)) return Integer(i);
    return -1;
  }
  // Subkeys are kept sorted without regard to case, as Windows enumerates them.
  TRegNode* AddKey(const String& N) {
    if (TRegNode* k = FindKey(N)) return k;
    String upper = AnsiUpperCase(N);
    size_t at = 0;
    while (at < Keys.size() && CompareStr(AnsiUpperCase(Keys[at]->Name), upper) < 0) ++at;
    auto k = std::make_unique<TRegNode>();
    k->Name = N;
    TRegNode* r = k.get();
    Keys.insert(Keys.begin() + Integer(at), std::move(k));
    return r;
  }
  TRegValue* FindValue(const String& N) {
    for (auto& v : Values)
      if (AnsiSameText(v.Name, N)) return &v;
    return nullptr;
  }
  bool DeleteValue(const String& N) {
    for (size_t i = 0; i < Values.size(); ++i)
      if (AnsiSameText(Values[i].Name, N)) {
        Values.erase(Values.begin() + Integer(i));
        return true;
      }
    return false;
  }
};

bool IsRoot(HKEY K);
// The root a section names ("HKEY_LOCAL_MACHINE", or its short form "HKLM"); 0 for none.
HKEY RootFromName(const String& N);
// Key names of a path separated by '\\'; empty names are skipped.
std::vector<String> SplitPath(const String& S);
TRegNode Clone(const TRegNode& N);
TRegNode* WalkCreate(TRegNode& Root, const std::vector<String>& Path);
TRegNode* Walk(TRegNode& Root, const std::vector<String>& Path, size_t Count);
TRegNode* Walk(TRegNode& Root, const std::vector<String>& Path);

// The file's bytes as code-page text: UTF-16LE with its mark (as Windows writes it), UTF-8 with or
// without a mark, or code-page bytes when they are not UTF-8; and the text as Windows writes it.
String DecodeFileText(const std::string& Raw);
std::string EncodeFileText(const String& Text);
// Fills Tree from the text; false when a line could not be read (the rest is kept).
bool ParseRegText(HKEY Root, const String& Text, TRegNode& Tree);
// The whole tree as .reg text: every key a section, subkeys after their parent.
String RegText(HKEY Root, const TRegNode& Tree);

}  // namespace vyx_winreg
