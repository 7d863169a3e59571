// The .reg text of a root's tree: reading what Windows or a person wrote, and writing it back.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "CodePage.h"
#include "WinRegInternal.h"

namespace vyx_winreg {

namespace {
// Turns .reg text into a tree of TRegNode and the tree back into text. Reading runs in steps:
// DecodeFileText makes UTF-16 of the raw bytes, then ParseRegText checks the header, cuts the text
// into lines and hands each value line to SplitValueLine and TReader::ParseData. Keys are appended
// unsorted through TKeyIndex while the text is read, so SortKeys must run before the halving
// searches of TRegNode can be used on the tree. Writing goes from RegText through PutKey and
// PutValue, whose quoting and hex forms are those the parser accepts, and EncodeFileText makes the
// bytes.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",  "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                  "HKEY_DYN_DATA"};
}  // namespace

// The root handles are consecutive numbers, so a range check is enough, and the distance from
// HKEY_CLASSES_ROOT is the index into kRootNames. That table must stay in the order of the
// constants.
bool IsRoot(HKEY K) { return K >= HKEY_CLASSES_ROOT && K <= HKEY_DYN_DATA; }

HKEY RootFromName(const WideString& W) {
  // Characters outside ASCII are refused before the narrowing below; otherwise U+0148 would be cut
  // to 0x48, an 'H', and a foreign name could pass as a root.
  for (WideChar c : W)
    if (c >= 0x80) return 0;
  String N(W.begin(), W.end());
  for (HKEY k = HKEY_CLASSES_ROOT; k <= HKEY_DYN_DATA; ++k)
    if (SameText(N, kRootNames[k - HKEY_CLASSES_ROOT])) return k;
  if (SameText(N, "HKCR")) return HKEY_CLASSES_ROOT;
  if (SameText(N, "HKCU")) return HKEY_CURRENT_USER;
  if (SameText(N, "HKLM")) return HKEY_LOCAL_MACHINE;
  if (SameText(N, "HKU")) return HKEY_USERS;
  if (SameText(N, "HKCC")) return HKEY_CURRENT_CONFIG;
  return 0;
}

// Empty names are dropped silently here, so "\A\\B\" gives A and B. The parser does not use this
// for key lines, because there an empty name has to be reported.
std::vector<String> SplitPath(const String& S) {
  std::vector<String> r;
  String cur;
  for (char c : S) {
    if (c == '\\') {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

// ---- Data in its two forms ---------------------------------------------------------------------

namespace {

const char kHeader5[] = "Windows Registry Editor Version 5.00";
const char kHeader4[] = "REGEDIT4";

// Gives 0 to 15, or -1 for a character that is no hex digit; callers test the sign before they use
// the result.
int HexDigit(WideChar C) {
  return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
}

bool IsBlank(WideChar C) { return C == ' ' || C == '\t'; }

void Put(WideString& Out, const char* Ascii) {
  while (*Ascii) Out += WideChar(Byte(*Ascii++));
}

WideString Wide(const char* Ascii) {
  WideString r;
  Put(r, Ascii);
  return r;
}

// The low byte goes first, whatever the byte order of the machine: u'A' becomes 41 00.
std::string WideToBytes(const WideString& W) {
  std::string r;
  r.reserve(W.size() * 2);
  for (WideChar c : W) {
    r += char(c & 0xFF);
    r += char(c >> 8);
  }
  return r;
}

// Pairs bytes from From on, low byte first; an odd byte at the end has no partner and is dropped.
// The min in the reserve keeps the unsigned subtraction from wrapping when From lies past the end.
WideString BytesToWide(const std::string& Bytes, size_t From = 0) {
  WideString w;
  w.reserve((Bytes.size() - std::min(From, Bytes.size())) / 2);
  for (size_t i = From; i + 1 < Bytes.size(); i += 2) w += WideChar(Byte(Bytes[i]) | (Byte(Bytes[i + 1]) << 8));
  return w;
}

// True when S from I on starts with the ASCII text P, without regard to case.
bool StartsNoCase(const WideString& S, size_t I, const char* P) {
  // Only S is folded to lower case, so P has to be given in lower case; a capital letter in P
  // would match nothing.
  for (; *P; ++P, ++I) {
    if (I >= S.size()) return false;
    WideChar c = S[I];
    if (c >= 'A' && c <= 'Z') c = WideChar(c + 32);
    if (c != WideChar(Byte(*P))) return false;
  }
  return true;
}

}  // namespace

bool IsTextType(DWORD Type) { return Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ; }

// Types other than text pass through byte for byte. For text types the result can differ in length
// from the stored data, so sizes for the 8-bit functions must be taken from it.
std::string DataToAnsi(DWORD Type, const std::string& Data) {
  return IsTextType(Type) ? WideToAnsi(BytesToWide(Data)) : Data;
}

std::string DataFromAnsi(DWORD Type, const std::string& Data) {
  return IsTextType(Type) ? WideToBytes(AnsiToWide(Data)) : Data;
}

// The order of the tests matters: marks come first, then the UTF-8 check, since the code page is
// the fallback for bytes that fail it. Plain ASCII counts as valid UTF-8 and is read that way.
WideString DecodeFileText(const std::string& Raw) {
  if (Raw.size() >= 2 && Byte(Raw[0]) == 0xFF && Byte(Raw[1]) == 0xFE) return BytesToWide(Raw, 2);
  if (Raw.size() >= 3 && Byte(Raw[0]) == 0xEF && Byte(Raw[1]) == 0xBB && Byte(Raw[2]) == 0xBF)
    return Utf8ToWide(Raw.substr(3));
  if (IsValidUtf8(Raw)) return Utf8ToWide(Raw);
  return AnsiToWide(Raw);
}

std::string EncodeFileText(const WideString& Text) { return "\xFF\xFE" + WideToBytes(Text); }

// Subkeys are held by unique_ptr, so a deep copy has to rebuild each node by recursion. The order
// of keys and values is kept, and a sorted tree gives a sorted copy.
TRegNode Clone(const TRegNode& N) {
  TRegNode r;
  r.Name = N.Name;
  r.Values = N.Values;
  r.Keys.reserve(N.Keys.size());
  for (auto& k : N.Keys) r.Keys.push_back(std::make_unique<TRegNode>(Clone(*k)));
  return r;
}

// Goes through AddKey, which searches by halving, so the tree must already be sorted. Keys that
// exist are reused with the case they have.
TRegNode* WalkCreate(TRegNode& Root, const TWidePath& Path) {
  TRegNode* n = &Root;
  for (auto& p : Path) n = n->AddKey(p);
  return n;
}

// Follows the first Count names, and Count must not exceed Path.size(). With Path.size() - 1 it
// yields the parent of the last key, with 0 the root itself; a missing key on the way gives
// nullptr.
TRegNode* Walk(TRegNode& Root, const TWidePath& Path, size_t Count) {
  TRegNode* n = &Root;
  for (size_t i = 0; i < Count && n; ++i) n = n->FindKey(Path[i]);
  return n;
}

TRegNode* Walk(TRegNode& Root, const TWidePath& Path) { return Walk(Root, Path, Path.size()); }

// ---- Reading the .reg text ---------------------------------------------------------------------

namespace {

// A list of hex bytes ("de,ad, be,ef"); blanks may surround the commas and one comma may end the
// list, but every item is two digits: "01,,02" is damage, not two bytes.
bool ParseHexBytes(const WideString& S, size_t I, std::string& Out) {
  Out.clear();
  size_t n = S.size();
  // An item takes about three characters, two digits and a comma, so a third of the length is a
  // fair guess at the byte count.
  Out.reserve((n - std::min(I, n)) / 3 + 1);
  while (I < n && IsBlank(S[I])) ++I;
  while (I < n) {
    int hi = HexDigit(S[I]);
    int lo = I + 1 < n ? HexDigit(S[I + 1]) : -1;
    if (hi < 0 || lo < 0) return false;
    Out += char(hi * 16 + lo);
    I += 2;
    while (I < n && IsBlank(S[I])) ++I;
    // Leaving here covers a list without a final comma. With one, as in "01,", the loop condition
    // ends it after the comma. An empty list is well formed too and gives no bytes.
    if (I >= n) break;
    if (S[I] != ',') return false;
    ++I;
    while (I < n && IsBlank(S[I])) ++I;
  }
  return true;
}

// A quoted name or string starting at S[I] == '"'; I ends after the closing quote. \\ and \" stand
// for themselves, \r \n \t \0 for their characters, and any other pair is kept as it is.
bool ParseQuoted(const WideString& S, size_t& I, WideString& Out) {
  Out.clear();
  if (I >= S.size() || S[I] != '"') return false;
  ++I;
  while (I < S.size()) {
    WideChar c = S[I++];
    if (c == '"') return true;
    // A backslash that is the very last character has no partner; it is kept as it is and the loop
    // then ends without a closing quote, so the call fails.
    if (c == '\\' && I < S.size()) {
      WideChar e = S[I++];
      switch (e) {
        case '\\':
        case '"': Out += e; break;
        case 'r': Out += u'\r'; break;
        case 'n': Out += u'\n'; break;
        case 't': Out += u'\t'; break;
        case '0': Out += u'\0'; break;
        // Both characters are kept, so a hand-written "C:\dir" still reads as C:\dir.
        default:
          Out += c;
          Out += e;
      }
      continue;
    }
    Out += c;
  }
  return false;
}

// The name of a value line and where its data begins (after '='); "" when it is well formed.
String SplitValueLine(const WideString& S, WideString& Name, size_t& DataAt) {
  size_t i = 0;
  Name.clear();
  // '@' leaves Name empty, which is how the default value is stored; PutValue turns an empty name
  // back into '@'.
  if (!S.empty() && S[0] == '@') {
    i = 1;
  } else if (S.empty() || S[0] != '"') {
    return "not a key, a value or a comment";
  } else if (!ParseQuoted(S, i, Name)) {
    return "value name without its closing quote";
  }
  while (i < S.size() && IsBlank(S[i])) ++i;
  if (i >= S.size() || S[i] != '=') return "no '=' after the value name";
  ++i;
  while (i < S.size() && IsBlank(S[i])) ++i;
  DataAt = i;
  return String();
}

// E is moved back over trailing blanks whether or not a backslash is found, so a caller can use it
// as the trimmed end in both cases.
bool EndsWithBackslash(const WideString& S, size_t B, size_t& E) {
  while (E > B && IsBlank(S[E - 1])) --E;
  return E > B && S[E - 1] == '\\';
}

struct TReader {
  HKEY Root;
  bool Ansi = false;  // REGEDIT4: text data is code-page bytes, not UTF-16
  const String& FileName;
  std::vector<TVyxRegError>& Errors;

  void Report(Integer Line, const String& Message) { Errors.push_back(TVyxRegError{FileName, Line, Message}); }

  // The data after '=': Type and Data, or Delete for "-"; "" when it is well formed.
  String ParseData(const WideString& S, size_t I, DWORD& Type, std::string& Data, bool& Delete) const {
    Delete = false;
    size_t end = S.size();
    while (end > I && IsBlank(S[end - 1])) --end;
    // Only a bare '-' deletes. A quoted "-" begins with a quote and is read as a string.
    if (end == I + 1 && S[I] == '-') {
      Delete = true;
      return String();
    }
    if (I < end && S[I] == '"') {
      WideString v;
      size_t at = I;
      if (!ParseQuoted(S, at, v)) return "string without its closing quote";
      // ParseQuoted leaves at just behind the closing quote, so anything but trailing blanks after
      // it makes the line damaged.
      if (at != end) return "text after the closing quote";
      Type = REG_SZ;
      Data = WideToBytes(v);
      // The stored form includes the terminating zero as one UTF-16 unit: "ab" becomes 61 00 62 00
      // 00 00. QuotableString expects this ending and PutValue takes it off again.
      Data.append(2, '\0');
      return String();
    }
    if (StartsNoCase(S, I, "dword:")) {
      size_t at = I + 6;
      // Eight digits fill 32 bits, so the limit keeps v from overflowing. Shorter forms are
      // accepted: "dword:1f" is 1 * 16 + 15 = 31.
      if (at >= end || end - at > 8) return "dword data must be one to eight hex digits";
      uint32_t v = 0;
      for (; at < end; ++at) {
        int d = HexDigit(S[at]);
        if (d < 0) return "dword data must be one to eight hex digits";
        v = v * 16 + uint32_t(d);
      }
      Type = REG_DWORD;
      Data.assign(reinterpret_cast<const char*>(&v), 4);
      return String();
    }
    DWORD type = REG_BINARY;
    size_t at;
    if (StartsNoCase(S, I, "hex:")) {
      at = I + 4;
    } else if (StartsNoCase(S, I, "hex(")) {
      size_t d = I + 4;
      // The type number is hex, so "hex(b):" means 11. The loop may take a ninth digit just so
      // that the check below can refuse the overlong number.
      type = 0;
      while (d < end && d - (I + 4) < 9 && HexDigit(S[d]) >= 0) type = type * 16 + DWORD(HexDigit(S[d++]));
      if (d == I + 4 || d - (I + 4) > 8 || !StartsNoCase(S, d, "):")) return "bad type in hex(...)";
      at = d + 2;
    } else {
      return "unknown kind of data";
    }
    std::string bytes;
    if (!ParseHexBytes(WideString(S, at, end - at), 0, bytes)) return "bad hex data: each byte is two hex digits, the bytes separated by commas";
    Type = type;
    // Under REGEDIT4 the hex bytes of text types are code-page characters and are widened here, so
    // the tree holds UTF-16 whichever header the file had. Other types keep their bytes.
    Data = Ansi && IsTextType(type) ? WideToBytes(AnsiToWide(bytes)) : std::move(bytes);
    return String();
  }
};

// Folds a name for the index of the values met in one key.
WideString Fold(const WideString& N) { return WideUpperCase(N); }

// Windows refuses keys deeper than this; here it also bounds the recursion over the tree.
constexpr size_t kMaxDepth = 512;

// While a file is read, subkeys are appended in the order met and found through an index, so a
// file of keys in any order reads in linear time; SortKeys puts them in order at the end.
class TKeyIndex {
 public:
  // Works like the free Walk but does not need sorted subkeys. With Create, missing keys are
  // appended with the case of this path; without it, a missing key gives nullptr. The returned
  // pointer stays good while more keys are added, because growing Keys moves the unique_ptrs and
  // not the nodes.
  TRegNode* Walk(TRegNode& Root, const TWidePath& Path, size_t Count, bool Create) {
    TRegNode* n = &Root;
    for (size_t i = 0; i < Count && n; ++i) {
      auto& children = Of(n);
      WideString folded = Fold(Path[i]);
      auto it = children.find(folded);
      if (it != children.end()) {
        n = it->second;
      } else if (Create) {
        n->Keys.push_back(std::make_unique<TRegNode>());
        TRegNode* k = n->Keys.back().get();
        k->Name = Path[i];
        children.emplace(std::move(folded), k);
        n = k;
      } else {
        n = nullptr;
      }
    }
    return n;
  }
  void Remove(TRegNode* Parent, const WideString& Name) {
    auto& children = Of(Parent);
    auto it = children.find(Fold(Name));
    if (it == children.end()) return;
    for (size_t i = 0; i < Parent->Keys.size(); ++i)
      if (Parent->Keys[i].get() == it->second) {
        Parent->Keys.erase(Parent->Keys.begin() + Integer(i));
        break;
      }
    // The removed keys' own entries would outlive them: start again (deletions are rare).
    Clear();
  }
  void Clear() { FIndex.clear(); }

 private:
  // The index of a node is built from its subkeys on first use. That is why Clear may be called at
  // any moment: the entries are made again when they are next needed.
  std::unordered_map<WideString, TRegNode*>& Of(TRegNode* N) {
    auto [it, made] = FIndex.try_emplace(N);
    if (made)
      for (auto& k : N->Keys) it->second.emplace(Fold(k->Name), k.get());
    return it->second;
  }
  std::unordered_map<TRegNode*, std::unordered_map<WideString, TRegNode*>> FIndex;
};

// Establishes the order that KeyBound relies on, at each level of the tree.
void SortKeys(TRegNode& N) {
  std::sort(N.Keys.begin(), N.Keys.end(), [](const std::unique_ptr<TRegNode>& A, const std::unique_ptr<TRegNode>& B) {
    return WideCompareText(A->Name, B->Name) < 0;
  });
  for (auto& k : N.Keys) SortKeys(*k);
}

}  // namespace

// Any earlier content of Tree is dropped first. One loop finds the header and a second handles the
// sections; cur is the key that receives values and index finds them by folded name. A bad line
// adds a report and parsing goes on with the next.
bool ParseRegText(HKEY Root, const WideString& Text, const String& FileName, TRegNode& Tree,
                  std::vector<TVyxRegError>& Errors) {
  Tree = TRegNode();
  size_t before = Errors.size();
  TReader rd{Root, false, FileName, Errors};
  size_t pos = 0, n = Text.size();
  Integer lineNo = 0;
  // The next physical line as [B, E); false at the end of the text.
  auto next = [&](size_t& B, size_t& E) -> bool {
    // A line break at the very end does not start another line. After a last line without a break,
    // pos is set to n + 1 so that the next call stops.
    if (pos > n || (pos == n && lineNo > 0)) return false;
    B = pos;
    E = Text.find_first_of(u"\r\n", pos);
    if (E == WideString::npos) E = n;
    pos = E;
    if (pos < n && Text[pos] == '\r' && pos + 1 < n && Text[pos + 1] == '\n') pos += 2;
    else if (pos < n) pos += 1;
    else pos = n + 1;
    ++lineNo;
    return true;
  };
  // U+FEFF counts as a blank at the start of a line, so a byte-order mark left in the text does
  // not spoil the header comparison.
  auto trim = [&](size_t& B, size_t& E) {
    while (B < E && (IsBlank(Text[B]) || Text[B] == 0xFEFF)) ++B;
    while (E > B && IsBlank(Text[E - 1])) --E;
  };
  size_t b = 0, e = 0;
  bool header = false, sawText = false;
  while (next(b, e)) {
    trim(b, e);
    if (b == e) continue;
    sawText = true;
    WideString head(Text, b, e - b);
    if (head == Wide(kHeader5)) {
      header = true;
    } else if (head == Wide(kHeader4)) {
      header = true;
      rd.Ansi = true;
    }
    break;
  }
  if (!header) {
    // Nothing at all is an empty tree; anything else without the header is not ours to read.
    if (sawText) {
      rd.Report(lineNo, String("not a registry file: the first line must be \"") + kHeader5 + "\" or \"" +
                            kHeader4 + "\"; nothing was read");
      return false;
    }
    return true;
  }
  TKeyIndex keys;
  TRegNode* cur = nullptr;
  bool skipping = false;  // the values of a key line that could not be read
  std::unordered_map<WideString, size_t> index;  // the values of cur by folded name
  WideString line, name;
  while (next(b, e)) {
    trim(b, e);
    if (b == e || Text[b] == ';') continue;
    // Reports name the line where the value starts; lineNo moves on when hex data is gathered from
    // further lines.
    Integer at = lineNo;
    if (Text[b] == '[') {
      // cur is dropped before a delete line can free its node, and skipping starts as true so that
      // each early exit below leaves the section ignored. Only a section that is opened
      // successfully resets it.
      cur = nullptr;
      skipping = true;
      index.clear();
      if (Text[e - 1] != ']' || e - b < 2) {
        rd.Report(at, "key line without its closing ']'; its values are skipped");
        continue;
      }
      size_t ib = b + 1, ie = e - 1;
      bool del = ib < ie && Text[ib] == '-';
      if (del) ++ib;
      TWidePath path;
      bool emptyPart = false;
      // Splits at each backslash up to the closing bracket. The search runs over the whole text,
      // so a hit in a later line is pulled back to ie.
      for (size_t s = ib;;) {
        size_t t = Text.find(u'\\', s);
        if (t == WideString::npos || t > ie) t = ie;
        if (t == s) emptyPart = true;
        path.emplace_back(Text, s, t - s);
        if (t >= ie) break;
        s = t + 1;
      }
      if (emptyPart) {
        rd.Report(at, "key path with an empty name (a '\\' at its start or end, or two together); its values are skipped");
        continue;
      }
      if (RootFromName(path[0]) != Root) {
        rd.Report(at, "key outside " + VyxRegRootName(Root) + "; its values are skipped");
        continue;
      }
      path.erase(path.begin());
      if (path.size() > kMaxDepth) {
        rd.Report(at, "key path deeper than " + IntToStr(Integer(kMaxDepth)) + " levels; its values are skipped");
        continue;
      }
      if (del) {
        // A delete line that names just the root empties the whole tree. In all delete cases
        // skipping stays true, so well-formed value lines below are passed over without a report.
        if (path.empty()) {
          Tree = TRegNode();
          keys.Clear();
        } else if (TRegNode* parent = keys.Walk(Tree, path, path.size() - 1, false)) {
          keys.Remove(parent, path.back());
        }
        continue;
      }
      cur = keys.Walk(Tree, path, path.size(), true);
      skipping = false;
      // A key may appear in several sections; loading the values it already has lets a later
      // section change them instead of adding duplicates.
      for (size_t i = 0; i < cur->Values.size(); ++i) index.emplace(Fold(cur->Values[i].Name), i);
      continue;
    }
    line.assign(Text, b, e - b);
    size_t dataAt = 0;
    String why = SplitValueLine(line, name, dataAt);
    // Hex data may go on over lines that end in '\'; they are gathered into one.
    size_t le = line.size();
    // The test for "hex" keeps other lines from being joined to the next one. A quoted string
    // starts with a quote, so a backslash at its end does not count.
    if (why.empty() && StartsNoCase(line, dataAt, "hex") && EndsWithBackslash(line, 0, le)) {
      line.resize(le - 1);
      bool more = true;
      while (more) {
        if (!next(b, e)) {
          why = "hex data goes on past the end of the file";
          break;
        }
        // Each further line is trimmed and loses its backslash before it is appended, so
        // "hex:01,\" followed by "  02" becomes "hex:01,02".
        trim(b, e);
        size_t ce = e;
        more = EndsWithBackslash(Text, b, ce);
        line.append(Text, b, (more ? ce - 1 : ce) - b);
      }
    }
    if (why.empty() && !cur && !skipping) why = "value outside a key";
    if (!why.empty()) {
      rd.Report(at, why);
      continue;
    }
    // The reason was reported at the key line, or the key was deleted, so the data is not even
    // parsed.
    if (skipping) continue;
    DWORD type = REG_NONE;
    std::string data;
    bool del = false;
    why = rd.ParseData(line, dataAt, type, data, del);
    if (!why.empty()) {
      rd.Report(at, why);
      continue;
    }
    WideString folded = Fold(name);
    auto it = index.find(folded);
    if (del) {
      if (it != index.end()) {
        cur->Values.erase(cur->Values.begin() + Integer(it->second));
        // Erasing moves the later values down by one, which makes their stored positions wrong, so
        // the index is built anew.
        index.clear();
        for (size_t i = 0; i < cur->Values.size(); ++i) index.emplace(Fold(cur->Values[i].Name), i);
      }
      continue;
    }
    // The last line for a name wins, but the value keeps its first position and the case it was
    // first written with.
    if (it != index.end()) {
      cur->Values[it->second].Type = type;
      cur->Values[it->second].Data = std::move(data);
    } else {
      index.emplace(std::move(folded), cur->Values.size());
      cur->Values.push_back(TRegValue{name, type, std::move(data)});
    }
  }
  SortKeys(Tree);
  // Errors may hold reports from before this call; only those added here count.
  return Errors.size() == before;
}

// ---- Writing the .reg text ---------------------------------------------------------------------

namespace {

// The escapes are the ones ParseQuoted undoes. Breaks must not go out raw, since the reader cuts
// lines before it looks at quotes.
void PutQuoted(WideString& Out, const WideString& S) {
  Out += u'"';
  for (WideChar c : S) {
    switch (c) {
      case '\\': Out += u"\\\\"; break;
      case '"': Out += u"\\\""; break;
      case '\r': Out += u"\\r"; break;
      case '\n': Out += u"\\n"; break;
      case 0: Out += u"\\0"; break;
      default: Out += c;
    }
  }
  Out += u'"';
}

// LineStart is where the value line began, so the name and "hex:" count towards the width. After
// an 8-character start such as "a"=hex: 23 bytes bring col to 77; the next would pass 78 and moves
// to a new line, which holds 25 bytes. The i > 0 test keeps the first byte beside its prefix even
// after a long name.
void PutHex(WideString& Out, size_t LineStart, const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  size_t col = Out.size() - LineStart;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    size_t w = i + 1 < Bytes.size() ? 3 : 2;
    // regedit wraps hex lists before column 80, going on with two blanks
    if (col + w > 78 && i > 0) {
      Out += u"\\\r\n  ";
      col = 2;
    }
    Out += WideChar(digits[Byte(Bytes[i]) >> 4]);
    Out += WideChar(digits[Byte(Bytes[i]) & 15]);
    if (i + 1 < Bytes.size()) Out += u',';
    col += w;
  }
  Out += u"\r\n";
}

// A REG_SZ that a quoted string can hold: whole UTF-16 units, one zero at the end and no line break
// or other zero before it (those go as hex(1), which every reader takes).
bool QuotableString(const std::string& D) {
  if (D.size() < 2 || D.size() % 2 || D[D.size() - 1] || D[D.size() - 2]) return false;
  for (size_t i = 0; i + 2 < D.size(); i += 2) {
    // A nonzero high byte means the unit cannot be a zero or a line break, so only units below
    // 0x100 are looked at.
    if (D[i + 1]) continue;
    char c = D[i];
    if (c == '\0' || c == '\r' || c == '\n') return false;
  }
  return true;
}

void PutValue(WideString& Out, const TRegValue& V) {
  size_t start = Out.size();
  if (V.Name.empty()) Out += u'@';
  else PutQuoted(Out, V.Name);
  Out += u'=';
  const std::string& d = V.Data;
  if (V.Type == REG_SZ && QuotableString(d)) {
    PutQuoted(Out, BytesToWide(d.substr(0, d.size() - 2)));
    Out += u"\r\n";
    return;
  }
  // A REG_DWORD of another length cannot be written as dword: without changing it, so it goes out
  // as hex(4): with its real bytes.
  if (V.Type == REG_DWORD && d.size() == 4) {
    uint32_t v;
    std::memcpy(&v, d.data(), 4);
    Put(Out, ("dword:" + LowerCase(IntToHex(v, 8)) + "\r\n").c_str());
    return;
  }
  if (V.Type == REG_BINARY) Put(Out, "hex:");
  else Put(Out, ("hex(" + LowerCase(IntToHex(V.Type, 1)) + "):").c_str());
  PutHex(Out, start, d);
}

// Path is one shared buffer that grows for each child and is cut back afterwards. The root gets a
// section only if it has values, while each subkey gets one even when empty, since an empty key
// would otherwise be lost on the next read.
void PutKey(WideString& Out, WideString& Path, const TRegNode& N, bool IsRootNode) {
  if (!IsRootNode || !N.Values.empty()) {
    Out += u'[';
    Out += Path;
    Out += u"]\r\n";
    for (auto& v : N.Values) PutValue(Out, v);
    Out += u"\r\n";
  }
  for (auto& k : N.Keys) {
    size_t len = Path.size();
    Path += u'\\';
    Path += k->Name;
    PutKey(Out, Path, *k, false);
    Path.resize(len);
  }
}

}  // namespace

// Writes the version 5 header even for a tree read from REGEDIT4 text, which fits because the
// parser has already widened text data. The byte-order mark is left to EncodeFileText.
WideString RegText(HKEY Root, const TRegNode& Tree) {
  WideString out = Wide(kHeader5);
  out += u"\r\n\r\n";
  WideString path = AnsiToWide(VyxRegRootName(Root));
  PutKey(out, path, Tree, true);
  return out;
}

}  // namespace vyx_winreg

String VyxRegRootName(HKEY Root) {
  return vyx_winreg::IsRoot(Root) ? String(vyx_winreg::kRootNames[Root - HKEY_CLASSES_ROOT]) : String();
}
