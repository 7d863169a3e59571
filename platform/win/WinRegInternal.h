// The tree of one root key and its .reg text, shared by the registry functions and the file code.
//
// The tree keeps names as UTF-16 and data as the bytes the file gives (text types as UTF-16LE), so a
// value nobody changed goes back to disk exactly as it came; only the 8-bit functions convert.
#pragma once

#include <memory>
#include <vector>

#include "CodePage.h"
#include "WinReg.h"

namespace vyx_winreg {

struct TRegValue {
  WideString Name;
  DWORD Type = REG_NONE;
  std::string Data;
};

// How a code-page name found its entry: the same name, or the only entry that reads as it.
enum class TNameMatch { None, Exact, Converted, Ambiguous };

// Finds the entry a code-page name means among Items (each with a Name). An entry whose name has a
// code-page form equal to it matches exactly; otherwise a single entry whose name reads as it
// after conversion (one with characters outside the code page) matches as Converted, and more than
// one is Ambiguous.
template <class T, class Name>
TNameMatch MatchAnsi(const std::vector<T>& Items, const String& N, Name NameOf, size_t& At) {
  WideString w = AnsiToWide(N);
  for (size_t i = 0; i < Items.size(); ++i)
    if (WideSameText(NameOf(Items[i]), w)) {
      At = i;
      return TNameMatch::Exact;
    }
  TNameMatch m = TNameMatch::None;
  for (size_t i = 0; i < Items.size(); ++i)
    if (AnsiSameText(WideToAnsi(NameOf(Items[i])), N)) {
      if (m == TNameMatch::Converted) return TNameMatch::Ambiguous;
      m = TNameMatch::Converted;
      At = i;
    }
  return m;
}

struct TRegNode {
  WideString Name;
  std::vector<std::unique_ptr<TRegNode>> Keys;
  std::vector<TRegValue> Values;

  // Subkeys are kept sorted without regard to case, as Windows enumerates them, so they are found
  // by halving.
  size_t KeyBound(const WideString& N) const {
    size_t lo = 0, hi = Keys.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (WideCompareText(Keys[mid]->Name, N) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  Integer KeyIndex(const WideString& N) const {
    size_t at = KeyBound(N);
    return at < Keys.size() && WideCompareText(Keys[at]->Name, N) == 0 ? Integer(at) : -1;
  }
  TRegNode* FindKey(const WideString& N) const {
    Integer at = KeyIndex(N);
    return at < 0 ? nullptr : Keys[size_t(at)].get();
  }
  TNameMatch MatchKey(const String& N, size_t& At) const {
    return MatchAnsi(Keys, N, [](const std::unique_ptr<TRegNode>& K) -> const WideString& { return K->Name; }, At);
  }
  TNameMatch MatchValue(const String& N, size_t& At) const {
    return MatchAnsi(Values, N, [](const TRegValue& V) -> const WideString& { return V.Name; }, At);
  }
  TRegNode* AddKey(const WideString& N) {
    size_t at = Keys.empty() || WideCompareText(Keys.back()->Name, N) < 0 ? Keys.size() : KeyBound(N);
    if (at < Keys.size() && WideCompareText(Keys[at]->Name, N) == 0) return Keys[at].get();
    auto k = std::make_unique<TRegNode>();
    k->Name = N;
    TRegNode* r = k.get();
    Keys.insert(Keys.begin() + Integer(at), std::move(k));
    return r;
  }
  TRegValue* FindValue(const WideString& N) {
    for (auto& v : Values)
      if (WideSameText(v.Name, N)) return &v;
    return nullptr;
  }
  bool DeleteValue(const WideString& N) {
    for (size_t i = 0; i < Values.size(); ++i)
      if (WideSameText(Values[i].Name, N)) {
        Values.erase(Values.begin() + Integer(i));
        return true;
      }
    return false;
  }
};

using TWidePath = std::vector<WideString>;

bool IsRoot(HKEY K);
// The root a section names ("HKEY_LOCAL_MACHINE", or its short form "HKLM"); 0 for none.
HKEY RootFromName(const WideString& N);
// Key names of a path separated by '\\'; empty names are skipped.
std::vector<String> SplitPath(const String& S);
TRegNode Clone(const TRegNode& N);
TRegNode* WalkCreate(TRegNode& Root, const TWidePath& Path);
TRegNode* Walk(TRegNode& Root, const TWidePath& Path, size_t Count);
TRegNode* Walk(TRegNode& Root, const TWidePath& Path);

// The 8-bit form of a value's data (text types converted to the code page) and back.
bool IsTextType(DWORD Type);
std::string DataToAnsi(DWORD Type, const std::string& Data);
std::string DataFromAnsi(DWORD Type, const std::string& Data);

// The file's bytes as UTF-16: UTF-16LE with its mark (as Windows writes it), UTF-8 with or without a
// mark, or code-page bytes when they are not UTF-8; and the text as Windows writes it.
WideString DecodeFileText(const std::string& Raw);
std::string EncodeFileText(const WideString& Text);
// Fills Tree from the text. A file without a known header line is refused whole (nothing is read);
// any other line that cannot be read is skipped and reported, and the rest is kept. FileName goes
// into the reports. True when nothing was reported.
bool ParseRegText(HKEY Root, const WideString& Text, const String& FileName, TRegNode& Tree,
                  std::vector<TVyxRegError>& Errors);
// The whole tree as .reg text: every key a section, subkeys after their parent.
WideString RegText(HKEY Root, const TRegNode& Tree);

}  // namespace vyx_winreg
