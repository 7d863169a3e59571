// The .reg text of a root's tree: reading what Windows or a person wrote, and writing it back.
#include <cstring>

#include "CodePage.h"
#include "WinRegInternal.h"

namespace vyx_winreg {

namespace {
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",  "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                  "HKEY_DYN_DATA"};
}  // namespace

bool IsRoot(HKEY K) { return K >= HKEY_CLASSES_ROOT && K <= HKEY_DYN_DATA; }

HKEY RootFromName(const String& N) {
  for (HKEY k = HKEY_CLASSES_ROOT; k <= HKEY_DYN_DATA; ++k)
    if (SameText(N, kRootNames[k - HKEY_CLASSES_ROOT])) return k;
  if (SameText(N, "HKCR")) return HKEY_CLASSES_ROOT;
  if (SameText(N, "HKCU")) return HKEY_CURRENT_USER;
  if (SameText(N, "HKLM")) return HKEY_LOCAL_MACHINE;
  if (SameText(N, "HKU")) return HKEY_USERS;
  if (SameText(N, "HKCC")) return HKEY_CURRENT_CONFIG;
  return 0;
}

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

// ---- The .reg text ----------------------------------------------------------------------------

static int HexDigit(char C) {
  return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
}

static const char kHeader5[] = "Windows Registry Editor Version 5.00";
static const char kHeader4[] = "REGEDIT4";

static String Utf16BytesToAnsi(const std::string& Bytes) {
  WideString w;
  for (size_t i = 0; i + 1 < Bytes.size(); i += 2)
    w += WideChar(Byte(Bytes[i]) | (Byte(Bytes[i + 1]) << 8));
  return WideToAnsi(w);
}

static std::string AnsiToUtf16Bytes(const String& S) {
  WideString w = AnsiToWide(S);
  std::string r;
  r.reserve(w.size() * 2);
  for (WideChar c : w) {
    r += char(c & 0xFF);
    r += char(c >> 8);
  }
  return r;
}

// The file's bytes as code-page text: UTF-16LE with its mark (as Windows writes it), UTF-8 with or
// without a mark, or code-page bytes when they are not UTF-8.
String DecodeFileText(const std::string& Raw) {
  if (Raw.size() >= 2 && Byte(Raw[0]) == 0xFF && Byte(Raw[1]) == 0xFE) return Utf16BytesToAnsi(Raw.substr(2));
  if (Raw.size() >= 3 && Byte(Raw[0]) == 0xEF && Byte(Raw[1]) == 0xBB && Byte(Raw[2]) == 0xBF)
    return Utf8ToAnsi(Raw.substr(3));
  if (IsValidUtf8(Raw)) return Utf8ToAnsi(Raw);
  return Raw;
}

std::string EncodeFileText(const String& Text) {
  std::string r = "\xFF\xFE";
  r += AnsiToUtf16Bytes(Text);
  return r;
}

static bool ParseHexBytes(const String& S, std::string& Out) {
  Out.clear();
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == ',')) ++i;
    if (i >= S.size()) break;
    int hi = HexDigit(S[i]);
    int lo = i + 1 < S.size() ? HexDigit(S[i + 1]) : -1;
    if (hi < 0 || lo < 0) return false;
    Out += char(hi * 16 + lo);
    i += 2;
    if (i < S.size() && S[i] != ',' && S[i] != ' ' && S[i] != '\t') return false;
  }
  return true;
}

// Reads a quoted name or string starting at S[I] == '"'; I ends after the closing quote.
static bool ParseQuoted(const String& S, size_t& I, String& Out) {
  Out.clear();
  if (I >= S.size() || S[I] != '"') return false;
  ++I;
  while (I < S.size()) {
    char c = S[I++];
    if (c == '"') return true;
    if (c == '\\' && I < S.size()) c = S[I++];
    Out += c;
  }
  return false;
}

// Data text after '=': fills Type and Data; Delete for "-".
static bool ParseData(const String& S, DWORD& Type, std::string& Data, bool& Delete) {
  Delete = false;
  String t = Trim(S);
  if (t == "-") {
    Delete = true;
    return true;
  }
  if (!t.empty() && t[0] == '"') {
    size_t i = 0;
    String v;
    if (!ParseQuoted(t, i, v) || !Trim(t.substr(i)).empty()) return false;
    Type = REG_SZ;
    Data = v + '\0';
    return true;
  }
  String lower = LowerCase(t);
  if (lower.rfind("dword:", 0) == 0) {
    String h = Trim(t.substr(6));
    if (h.empty() || h.size() > 8) return false;
    uint32_t v = 0;
    for (char c : h) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + uint32_t(d);
    }
    Type = REG_DWORD;
    Data.assign(reinterpret_cast<const char*>(&v), 4);
    return true;
  }
  DWORD type = REG_BINARY;
  size_t at = 0;
  if (lower.rfind("hex:", 0) == 0) {
    at = 4;
  } else if (lower.rfind("hex(", 0) == 0) {
    size_t close = lower.find("):", 4);
    if (close == String::npos) return false;
    String h = lower.substr(4, close - 4);
    if (h.empty() || h.size() > 8) return false;
    type = 0;
    for (char c : h) {
      int d = HexDigit(c);
      if (d < 0) return false;
      type = type * 16 + DWORD(d);
    }
    at = close + 2;
  } else {
    return false;
  }
  std::string bytes;
  if (!ParseHexBytes(t.substr(at), bytes)) return false;
  Type = type;
  // Text types are UTF-16 in the file and code-page bytes in memory.
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)
    Data = Utf16BytesToAnsi(bytes);
  else
    Data = bytes;
  return true;
}

TRegNode Clone(const TRegNode& N) {
  TRegNode r;
  r.Name = N.Name;
  r.Values = N.Values;
  for (auto& k : N.Keys) r.Keys.push_back(std::make_unique<TRegNode>(Clone(*k)));
  return r;
}

TRegNode* WalkCreate(TRegNode& Root, const std::vector<String>& Path) {
  TRegNode* n = &Root;
  for (auto& p : Path) n = n->AddKey(p);
  return n;
}

TRegNode* Walk(TRegNode& Root, const std::vector<String>& Path, size_t Count) {
  TRegNode* n = &Root;
  for (size_t i = 0; i < Count && n; ++i) n = n->FindKey(Path[i]);
  return n;
}

TRegNode* Walk(TRegNode& Root, const std::vector<String>& Path) { return Walk(Root, Path, Path.size()); }

// Parses the text into Tree; returns false when a line could not be read (the rest is kept).
bool ParseRegText(HKEY Root, const String& Text, TRegNode& Tree) {
  Tree = TRegNode();
  bool ok = true;
  // Logical lines: hex data may continue over lines that end in '\'.
  std::vector<String> lines;
  {
    String cur;
    bool continuing = false;
    size_t i = 0;
    while (i <= Text.size()) {
      size_t e = Text.find_first_of("\r\n", i);
      if (e == String::npos) e = Text.size();
      String line = Text.substr(i, e - i);
      if (e < Text.size() && Text[e] == '\r' && e + 1 < Text.size() && Text[e + 1] == '\n') ++e;
      i = e + 1;
      if (continuing) {
        cur += TrimLeft(line);
      } else {
        cur = line;
      }
      String tr = TrimRight(cur);
      bool isHexValue = !tr.empty() && tr[0] != '[' && tr[0] != ';' && LowerCase(tr).find("=hex") != String::npos;
      if (isHexValue && !tr.empty() && tr.back() == '\\') {
        cur = tr.substr(0, tr.size() - 1);
        continuing = true;
        continue;
      }
      continuing = false;
      lines.push_back(cur);
      if (e >= Text.size()) break;
    }
    if (continuing) lines.push_back(cur);
  }
  size_t first = 0;
  while (first < lines.size() && Trim(lines[first]).empty()) ++first;
  if (first >= lines.size()) return true;
  String head = Trim(lines[first]);
  if (head != kHeader5 && head != kHeader4) ok = false;
  else ++first;
  TRegNode* cur = nullptr;
  for (size_t li = first; li < lines.size(); ++li) {
    String line = Trim(lines[li]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      cur = nullptr;
      if (line.back() != ']') {
        ok = false;
        continue;
      }
      String inner = line.substr(1, line.size() - 2);
      bool del = !inner.empty() && inner[0] == '-';
      if (del) inner.erase(0, 1);
      std::vector<String> path = SplitPath(inner);
      if (path.empty() || RootFromName(path[0]) != Root) {
        ok = false;
        continue;
      }
      path.erase(path.begin());
      if (del) {
        if (path.empty()) {
          Tree = TRegNode();
        } else if (TRegNode* parent = Walk(Tree, path, path.size() - 1)) {
          Integer k = parent->KeyIndex(path.back());
          if (k >= 0) parent->Keys.erase(parent->Keys.begin() + k);
        }
        continue;
      }
      cur = WalkCreate(Tree, path);
      continue;
    }
    if (!cur) {
      ok = false;
      continue;
    }
    String name;
    size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (!ParseQuoted(line, i, name)) {
      ok = false;
      continue;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') {
      ok = false;
      continue;
    }
    DWORD type = REG_NONE;
    std::string data;
    bool del = false;
    if (!ParseData(line.substr(i + 1), type, data, del)) {
      ok = false;
      continue;
    }
    if (del) {
      cur->DeleteValue(name);
      continue;
    }
    if (TRegValue* v = cur->FindValue(name)) {
      v->Type = type;
      v->Data = std::move(data);
    } else {
      cur->Values.push_back(TRegValue{name, type, std::move(data)});
    }
  }
  return ok;
}

static String QuoteRegString(const String& S) {
  String r = "\"";
  for (char c : S) {
    if (c == '\\' || c == '"') r += '\\';
    r += c;
  }
  r += '"';
  return r;
}

static void AppendHex(String& Out, const String& Prefix, const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  String line = Prefix;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    String b;
    b += digits[Byte(Bytes[i]) >> 4];
    b += digits[Byte(Bytes[i]) & 15];
    if (i + 1 < Bytes.size()) b += ',';
    // regedit wraps hex lists before column 80, continuing with two blanks
    if (line.size() + b.size() > 78 && i > 0) {
      Out += line + "\\\r\n";
      line = "  ";
    }
    line += b;
  }
  Out += line + "\r\n";
}

static void AppendValue(String& Out, const TRegValue& V) {
  String name = V.Name.empty() ? String("@") : QuoteRegString(V.Name);
  const std::string& d = V.Data;
  if (V.Type == REG_SZ && !d.empty() && d.back() == '\0' &&
      d.find_first_of(String("\r\n\0", 3)) == d.size() - 1) {
    Out += name + "=" + QuoteRegString(d.substr(0, d.size() - 1)) + "\r\n";
    return;
  }
  if (V.Type == REG_DWORD && d.size() == 4) {
    uint32_t v;
    std::memcpy(&v, d.data(), 4);
    Out += name + "=dword:" + LowerCase(IntToHex(v, 8)) + "\r\n";
    return;
  }
  std::string bytes = (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ || V.Type == REG_MULTI_SZ) ? AnsiToUtf16Bytes(d) : d;
  String prefix = V.Type == REG_BINARY ? name + "=hex:" : name + "=hex(" + LowerCase(IntToHex(V.Type, 1)) + "):";
  AppendHex(Out, prefix, bytes);
}

static void AppendKey(String& Out, const String& Path, const TRegNode& N, bool IsRootNode) {
  if (!IsRootNode || !N.Values.empty()) {
    Out += "[" + Path + "]\r\n";
    for (auto& v : N.Values) AppendValue(Out, v);
    Out += "\r\n";
  }
  for (auto& k : N.Keys) AppendKey(Out, Path + "\\" + k->Name, *k, false);
}

String RegText(HKEY Root, const TRegNode& Tree) {
  String out = String(kHeader5) + "\r\n\r\n";
  AppendKey(out, VyxRegRootName(Root), Tree, true);
  return out;
}

}  // namespace vyx_winreg

String VyxRegRootName(HKEY Root) {
  return vyx_winreg::IsRoot(Root) ? String(vyx_winreg::kRootNames[Root - HKEY_CLASSES_ROOT]) : String();
}
