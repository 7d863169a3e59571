/*
 * Reads XML text into a tree of tags and writes such a tree back as text or a file. Parse brings
 * UTF-16 to UTF-8, runs the HTML lexer over the bytes and builds the tree, with Encode turning
 * each piece into code-page text according to Encoding and FReadAsUtf8, so both must be set before
 * content is read. Saving goes from SaveTag through SaveToStrings to SaveToText, which takes the
 * output charset from Header and not from Encoding. Attributes are held as name="value" lines
 * throughout, and the escaping and name-encoding helpers come in pairs that must be changed
 * together.
 */
#include "VyxStorXMLSupport.h"

#include <memory>
#include <vector>

#include "CodePage.h"
#include "VyxStorHTMLLex.h"

VYX_IMPLEMENT_CLASS(TVyxStorXMLTag)
VYX_BEGIN_PUBLISHED(TVyxStorXMLTag)
  VYX_PROP(Name, GetName, SetName),
  VYX_PROP(Text, GetText, SetText),
  VYX_PROP(ExAttributes, GetExAttributes, SetExAttributes),
  VYX_PROP(Attributes, GetAttributes, SetAttributes),
  VYX_PROP(SubTags, GetSubTags, SetSubTags),
VYX_END_PUBLISHED
VYX_IMPLEMENT_CLASS(TVyxStorXMLTags)
VYX_IMPLEMENT_CLASS(TVyxStorXML)

namespace {
// The quoting rule: a value that is not empty gets a double quote at each end that lacks one.
String QuoteValue(const String& V) {
  // 5 becomes "5" with its quotes, and a value already quoted is unchanged, so the rule can be
  // applied repeatedly. A lone quote mark is both front and back; the size test gives it a
  // partner.
  if (V.empty()) return V;
  String r = V;
  if (r.front() != '"') r.insert(r.begin(), '"');
  if (r.size() < 2 || r.back() != '"') r += '"';
  return r;
}

String QuoteLine(const String& Line) {
  // The first '=' splits the line, so the value may contain more of them. A line without one has
  // no value and stays as it is.
  size_t eq = Line.find('=');
  if (eq == String::npos) return Line;
  return Line.substr(0, eq + 1) + QuoteValue(Line.substr(eq + 1));
}

String Unquote(const String& V) {
  // Takes off one pair only, and only when both ends have it; a lone quote mark is too short and
  // is kept.
  if (V.size() >= 2 && V.front() == '"' && V.back() == '"') return V.substr(1, V.size() - 2);
  return V;
}

const char Hex[] = "0123456789ABCDEF";

String CharRef(unsigned CodePoint) {
  String r = "&#x";
  bool started = false;
  // Goes through six hex digits from the top and drops leading zeros: 0x20AC gives "&#x20AC;". The
  // shift == 0 case makes sure that zero still yields one digit.
  for (int shift = 20; shift >= 0; shift -= 4) {
    unsigned d = (CodePoint >> shift) & 15;
    if (d || started || shift == 0) {
      r += Hex[d];
      started = true;
    }
  }
  return r + ";";
}

int HexDigit(Char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Control characters other than tab and line breaks cannot stand in XML 1.0, not even as
// references; they travel as private-use characters, which the code page never holds.
constexpr unsigned ControlBase = 0xE000;

Char FromCodePoint(unsigned Cp) {
  // Undoes what VyxStorXMLEscape does to control characters: 0xE001 comes back as character 1.
  // This must be tested before the code-page conversion, which has no such characters.
  if (Cp >= ControlBase && Cp < ControlBase + 0x20) return Char(Cp - ControlBase);
  if (Cp > 0xFFFF) return '?';
  return WideCharToAnsi(WideChar(Cp));
}

bool IsNameStart(Char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(Char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool IsEncodedAt(const String& S, size_t i) {
  // The form is seven characters, "_x", four hex digits and "_". The length is tested first so
  // that the indexes after it stay within the string.
  if (i + 7 > S.size() || S[i] != '_' || S[i + 1] != 'x' || S[i + 6] != '_') return false;
  for (size_t k = 2; k < 6; ++k)
    if (HexDigit(S[i + k]) < 0) return false;
  return true;
}

// An XML name cannot be empty; this stands for the empty name, and NUL in a name is written
// through the private-use range instead, so the two never meet.
const char EmptyName[] = "_x0000_";

// Decides whether a character can be written directly or needs a reference. C is its code-page
// byte and Cp its Unicode value; ASCII and unknown charsets take only values below 0x80, which
// leaves the rest to references.
bool Holds(TVyxStorXMLCharset Charset, Char C, unsigned Cp) {
  switch (Charset) {
    case TVyxStorXMLCharset::Utf8:
    case TVyxStorXMLCharset::Utf16:
    case TVyxStorXMLCharset::Utf16LE:
    case TVyxStorXMLCharset::Utf16BE: return true;
    case TVyxStorXMLCharset::Windows1252: return (CharClass1252(C) & ccCntrl) == 0 || Byte(C) < 0x80;
    case TVyxStorXMLCharset::Latin1: return Cp < 0x100;
    default: return Cp < 0x80;
  }
}

// The UTF-16 bytes of a source from From on, as UTF-8; a last odd byte is no character and goes.
UTF8String Utf16ToUtf8(const String& Text, size_t From, bool BigEndian) {
  WideString w;
  w.reserve((Text.size() - From) / 2);
  for (size_t i = From; i + 1 < Text.size(); i += 2) {
    Byte a = Byte(Text[i]), b = Byte(Text[i + 1]);
    // In little-endian order the bytes 3C 00 give 0x003C, which is '<'; in big-endian order the
    // same character is 00 3C.
    w += WideChar(BigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return WideToUtf8(w);
}
}  // namespace

TVyxStorXMLCharset VyxStorXMLCharsetOf(const String& Declared) {
  String e = UpperCase(Trim(Declared));
  String k;  // without hyphens and underscores: UTF8, ISO88591, USASCII, WINDOWS1252 ...
  // Dropping the separators lets one comparison cover the spellings: "iso-8859-1" and "ISO_8859-1"
  // both become ISO88591.
  for (Char c : e)
    if (c != '-' && c != '_') k += c;
  // A declaration that names no encoding means UTF-8, the default of XML.
  if (k.empty() || k == "UTF8") return TVyxStorXMLCharset::Utf8;
  if (k == "UTF16") return TVyxStorXMLCharset::Utf16;
  if (k == "UTF16LE") return TVyxStorXMLCharset::Utf16LE;
  if (k == "UTF16BE") return TVyxStorXMLCharset::Utf16BE;
  if (k == "WINDOWS1252" || k == "CP1252") return TVyxStorXMLCharset::Windows1252;
  if (k == "ISO88591" || k == "LATIN1" || k == "L1" || k == "ISOLATIN1") return TVyxStorXMLCharset::Latin1;
  if (k == "USASCII" || k == "ASCII") return TVyxStorXMLCharset::Ascii;
  return TVyxStorXMLCharset::Other;
}

String VyxStorXMLDeclaredEncoding(const String& Header) {
  String h = UpperCase(Header);
  size_t p = h.find("ENCODING");
  if (p == String::npos) return "";
  // The upper-case copy serves only to find the word; the value is cut from the original at the
  // same offset. It ends at the same kind of quote that opened it, or at the end of the text if
  // that is missing.
  size_t q = Header.find_first_of("\"'", p);
  if (q == String::npos) return "";
  size_t e = Header.find(Header[q], q + 1);
  return Header.substr(q + 1, e == String::npos ? String::npos : e - q - 1);
}

// Expects text that has already been escaped: the references added here contain '&' and must not
// be escaped again.
String VyxStorXMLToCharset(const String& Text, TVyxStorXMLCharset Charset) {
  bool wide = Charset == TVyxStorXMLCharset::Utf16 || Charset == TVyxStorXMLCharset::Utf16LE ||
              Charset == TVyxStorXMLCharset::Utf16BE;
  if (Charset == TVyxStorXMLCharset::Utf8) return AnsiToUtf8(Text);
  String r;
  r.reserve(Text.size() * (wide ? 2 : 1));
  // Writes one unit in the target's byte order, low byte first for plain Utf16, which agrees with
  // the mark SaveToText puts in front.
  auto put = [&](unsigned Unit) {
    if (Charset == TVyxStorXMLCharset::Utf16 || Charset == TVyxStorXMLCharset::Utf16LE) {
      r += Char(Unit & 0xFF);
      r += Char(Unit >> 8);
    } else if (Charset == TVyxStorXMLCharset::Utf16BE) {
      r += Char(Unit >> 8);
      r += Char(Unit & 0xFF);
    } else {
      r += Char(Unit);
    }
  };
  for (Char c : Text) {
    unsigned cp = AnsiCharToWide(c);
    if (Holds(Charset, c, cp)) {
      // Windows-1252 needs the byte and not the Unicode value: the euro sign is byte 0x80 there
      // but code point 0x20AC, which would not fit in one byte.
      put(Charset == TVyxStorXMLCharset::Windows1252 ? Byte(c) : cp);
      continue;
    }
    // The reference is plain ASCII but still goes through put, so that in UTF-16 each of its
    // characters takes two bytes.
    for (Char k : CharRef(cp)) put(Byte(k));
  }
  return r;
}

String VyxStorXMLEscape(const String& S, bool InAttribute) {
  String r;
  r.reserve(S.size());
  // Tabs and line breaks become references because the lexer would fold them into blanks. In text
  // "a  b" both blanks have a blank neighbour, so the result is "a&#32;&#32;b"; in an attribute
  // they stay.
  for (size_t i = 0; i < S.size(); ++i) {
    Char c = S[i];
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\t': r += "&#9;"; break;
      case '\n': r += "&#10;"; break;
      case '\r': r += "&#13;"; break;
      case ' ': {
        // The lexer folds each run of white space into one blank: in text, only a single blank
        // between two other characters survives as it stands.
        bool single = i > 0 && i + 1 < S.size() && S[i - 1] != ' ' && S[i + 1] != ' ';
        r += (InAttribute || single) ? " " : "&#32;";
        break;
      }
      default:
        // Tab and line breaks were dealt with above, so this meets only the other control
        // characters: 1 becomes "&#xE001;", which FromCodePoint turns back.
        if (Byte(c) < 0x20) r += CharRef(ControlBase + Byte(c));
        else r += c;
    }
  }
  return r;
}

String VyxStorXMLUnescape(const String& S) {
  if (S.find('&') == String::npos) return S;
  String r;
  r.reserve(S.size());
  // A single pass that does not look at its own output: "&amp;lt;" gives "&lt;" and not "<".
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '&') {
      r += S[i];
      continue;
    }
    size_t semi = S.find(';', i);
    // An ampersand with no semicolon within ten characters is ordinary text. The longest valid
    // reference, "&#x10FFFF;", has its semicolon nine characters on.
    if (semi == String::npos || semi - i > 10) {
      r += S[i];
      continue;
    }
    String ent = S.substr(i + 1, semi - i - 1);
    bool ok = true;
    Char c = 0;
    if (ent == "amp") c = '&';
    else if (ent == "lt") c = '<';
    else if (ent == "gt") c = '>';
    else if (ent == "quot") c = '"';
    else if (ent == "apos") c = '\'';
    else if (ent.size() >= 2 && ent[0] == '#') {
      unsigned cp = 0;
      bool hex = ent[1] == 'x' || ent[1] == 'X';
      size_t k = hex ? 2 : 1;
      // "&#x;" has no digits and is kept as text.
      if (k >= ent.size()) ok = false;
      for (; ok && k < ent.size(); ++k) {
        int d = hex ? HexDigit(ent[k]) : (ent[k] >= '0' && ent[k] <= '9' ? ent[k] - '0' : -1);
        // The limit is tested before each multiplication, so cp stays far below 32-bit overflow
        // however many digits follow. A value that passes it with the last digit reaches
        // FromCodePoint, which returns '?'.
        if (d < 0 || cp > 0x10FFFF) ok = false;
        else cp = cp * (hex ? 16 : 10) + unsigned(d);
      }
      if (ok) c = FromCodePoint(cp);
    } else {
      ok = false;
    }
    if (!ok) {
      r += S[i];  // not a reference we know: kept as text
      continue;
    }
    r += c;
    i = semi;
  }
  return r;
}

String VyxStorXMLEncodeName(const String& Name) {
  if (Name.empty()) return EmptyName;
  String r;
  for (size_t i = 0; i < Name.size(); ++i) {
    Char c = Name[i];
    // Digits, '-' and '.' are allowed after the first character only: "2x" becomes "_x0032_x".
    bool ok = i == 0 ? IsNameStart(c) : IsNameChar(c);
    // An underscore that would itself look like an encoded character is encoded too: the name
    // "_x0041_" is written "_x005F_x0041_", so decoding gives back the same name and not "A".
    if (ok && !IsEncodedAt(Name, i)) {
      r += c;
      continue;
    }
    unsigned cp = c == '\0' ? ControlBase : AnsiCharToWide(c);
    r += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) r += Hex[(cp >> shift) & 15];
    r += '_';
  }
  return r;
}

String VyxStorXMLDecodeName(const String& Name) {
  if (Name.find("_x") == String::npos) return Name;
  // Has to come before the loop, which would decode this form as a NUL character.
  if (Name == EmptyName) return "";
  String r;
  for (size_t i = 0; i < Name.size(); ++i) {
    if (IsEncodedAt(Name, i)) {
      unsigned cp = 0;
      for (size_t k = 2; k < 6; ++k) cp = cp * 16 + unsigned(HexDigit(Name[i + k]));
      r += FromCodePoint(cp);
      // Six here and one from the loop step past the seven characters of the form.
      i += 6;
    } else {
      r += Name[i];
    }
  }
  return r;
}

// ---- tags ---------------------------------------------------------------------------------------

TVyxStorXMLTag::TVyxStorXMLTag(TCollection* Collection)
    : TCollectionItem(Collection),
      FExAttributes(new TStringList),
      FAttributes(new TStringList),
      FSubTags(new TVyxStorXMLTags) {}

// The tag owns all three lists, and callers of the getters receive pointers into them that end
// with the tag.
TVyxStorXMLTag::~TVyxStorXMLTag() {
  delete FSubTags;
  delete FAttributes;
  delete FExAttributes;
}

void TVyxStorXMLTag::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TVyxStorXMLTag*>(Source)) {
    FName = t->FName;
    FText = t->FText;
    // The setters copy content into this tag's own lists, so the copy shares no list with the
    // source; sub tags are copied level by level.
    SetExAttributes(t->FExAttributes);
    SetAttributes(t->FAttributes);
    SetSubTags(t->FSubTags);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TVyxStorXMLTag::SetAttributes(TStringList* List) {
  if (List != FAttributes) FAttributes->Assign(List);
  // Also runs when the list is the tag's own, so lines edited in place through GetAttributes get
  // their quotes.
  SetQuotes();
}

void TVyxStorXMLTag::SetExAttributes(TStringList* List) {
  if (List != FExAttributes) FExAttributes->Assign(List);
}

void TVyxStorXMLTag::SetSubTags(TVyxStorXMLTags* Tags) {
  if (Tags != FSubTags) FSubTags->Assign(Tags);
}

void TVyxStorXMLTag::SetQuotes() {
  for (Integer i = 0; i < FAttributes->Count(); ++i) {
    String q = QuoteLine(FAttributes->Get(i));
    // Only lines that change are put back, so repeated calls on quoted lines write nothing.
    if (q != FAttributes->Get(i)) FAttributes->Put(i, q);
  }
}

// The value comes back as the list holds it, quotes included: the line A="5" gives "5" with its
// quotes.
String TVyxStorXMLTag::GetAttribute(const String& Name) const { return FAttributes->Values(Name); }

void TVyxStorXMLTag::SetAttribute(const String& Name, const String& Value) {
  FAttributes->SetValue(Name, QuoteValue(Value));
}

TVyxStorXMLTags::TVyxStorXMLTags() : TCollection(TVyxStorXMLTag::StaticClass()) {}

TVyxStorXMLTag* TVyxStorXMLTags::FindByName(const String& Name, bool CaseSensitive, bool Recursive) const {
  // The whole level is searched before any sub tags, so a near match wins over a deeper one. After
  // that each branch is searched to its end in turn: an X at A/B/X is found before one at C/X.
  for (Integer i = 0; i < Count(); ++i) {
    TVyxStorXMLTag* t = GetItems(i);
    if (CaseSensitive ? t->GetName() == Name : AnsiUpperCase(t->GetName()) == AnsiUpperCase(Name)) return t;
  }
  if (!Recursive) return nullptr;
  for (Integer i = 0; i < Count(); ++i)
    if (TVyxStorXMLTag* t = GetItems(i)->GetSubTags()->FindByName(Name, CaseSensitive, true)) return t;
  return nullptr;
}

// ---- the document -------------------------------------------------------------------------------

TVyxStorXML::TVyxStorXML() : XMLStorTags(new TVyxStorXMLTags) {}
TVyxStorXML::~TVyxStorXML() { delete XMLStorTags; }

void TVyxStorXML::Clear() { XMLStorTags->Clear(); }

// Turns source bytes into code-page text. FReadAsUtf8 overrides the declared encoding, because
// converted UTF-16 is UTF-8 by now while its declaration still says otherwise.
String TVyxStorXML::Encode(const String& S) {
  TVyxStorXMLCharset cs = FReadAsUtf8 ? TVyxStorXMLCharset::Utf8 : VyxStorXMLCharsetOf(Encoding);
  switch (cs) {
    case TVyxStorXMLCharset::Utf8:
    // Declared UTF-16 but not found so by Parse: the bytes are read as XML's default, UTF-8, which
    // keeps any byte that is not UTF-8 as a code-page byte.
    case TVyxStorXMLCharset::Utf16:
    case TVyxStorXMLCharset::Utf16LE:
    case TVyxStorXMLCharset::Utf16BE: return Utf8ToAnsi(S);
    case TVyxStorXMLCharset::Latin1: {
      String r = S;
      // In Latin-1 the byte value is the Unicode value, so each byte is widened as it is and then
      // mapped to the code page.
      for (Char& c : r) c = WideCharToAnsi(WideChar(Byte(c)));
      return r;
    }
    default: return S;  // the code page itself, ASCII, and names not known here: byte for byte
  }
}

void TVyxStorXML::Parse(const String& Text) {
  Encoding.clear();
  Clear();
  // UTF-16 is told by its byte-order mark or by the zero byte beside the first '<'; the lexer
  // reads bytes, so such a source is read as the same text in UTF-8.
  auto at = [&](size_t i) { return i < Text.size() ? int(Byte(Text[i])) : -1; };
  String converted;
  bool useConverted = true;
  // Reading past the end gives -1, so short or empty text matches no test. Conversion starts at 2
  // to drop a mark, or at 0 to keep the '<'.
  if (at(0) == 0xFF && at(1) == 0xFE) converted = Utf16ToUtf8(Text, 2, false);
  else if (at(0) == '<' && at(1) == 0) converted = Utf16ToUtf8(Text, 0, false);
  else if (at(0) == 0xFE && at(1) == 0xFF) converted = Utf16ToUtf8(Text, 2, true);
  else if (at(0) == 0 && at(1) == '<') converted = Utf16ToUtf8(Text, 0, true);
  else useConverted = false;
  FReadAsUtf8 = useConverted;
  if (!useConverted && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    converted = Text.substr(3);  // the UTF-8 mark, which would read as text outside the tags
    useConverted = true;
  }
  TStringStream stream(useConverted ? converted : Text);
  TVyxStorHTMLLex lex;
  // current is the open tag, stack holds its ancestors from the outermost inwards, and collection
  // is where the next tag is added. For <a><b>, a becomes current with an empty stack, then b
  // becomes current with a on the stack.
  TVyxStorXMLTag* current = nullptr;
  TVyxStorXMLTags* collection = XMLStorTags;
  std::vector<TVyxStorXMLTag*> stack;
  for (;;) {
    std::unique_ptr<TVyxStorToken> tok(lex.GetToken(&stream));
    if (tok->TokenType == ttEOF) break;
    if (tok->TokenType == ttTEXT) {
      // Text is appended because child tags split it into several tokens. References are resolved
      // after Encode, since they yield code-page characters that must not be decoded a second
      // time. Text outside all tags is dropped.
      if (current) current->SetText(current->GetText() + VyxStorXMLUnescape(Encode(static_cast<TVyxStorTextToken*>(tok.get())->Text)));
      continue;
    }
    if (tok->TokenType != ttTAG) continue;
    auto* tag = static_cast<TVyxWebTagToken*>(tok.get());
    const String& name = tag->Text;
    if (name.empty()) continue;
    if (name[0] == '!') {
      // Comments are discarded; other markup of this kind is kept on the tag that is open, and
      // ignored when none is.
      if (name.compare(0, 3, "!--") != 0 && current) current->GetExAttributes()->Add(name);
      continue;
    }
    if (name[0] == '/') {
      // A closing tag ends the innermost open tag without its name being compared, and one with
      // nothing open is ignored.
      if (!current) continue;
      if (stack.empty()) {
        current = nullptr;
        collection = XMLStorTags;
      } else {
        current = stack.back();
        stack.pop_back();
        collection = static_cast<TVyxStorXMLTags*>(current->GetCollection());
        current->SetQuotes();
      }
      continue;
    }
    if (name[0] == '?') {
      if (UpperCase(name) == "?XML") {
        Integer i = tag->Attributes->IndexOfName("ENCODING");
        // Encode uses this for every token that follows, so a declaration has no effect on content
        // before it.
        if (i >= 0) Encoding = tag->Attributes->GetValueFromIndex(i);
      }
      continue;
    }
    if (current) {
      // Writing and copying a tree walk it recursively: a depth no vault writes is refused.
      if (stack.size() >= VyxStorXMLMaxDepth) throw EReadError("XML document nested too deeply");
      // Opening a tag inside another makes the open one a parent and sends the new tag to its sub
      // tags; a tag opened when none is open goes to the top level.
      stack.push_back(current);
      collection = current->GetSubTags();
    }
    current = collection->Add();
    current->SetName(VyxStorXMLDecodeName(Encode(name)));
    TStringList attrs;
    for (Integer i = 0; i < tag->Attributes->Count(); ++i)
      attrs.Add(tag->Attributes->GetName(i) + "=" + VyxStorXMLUnescape(Encode(tag->Attributes->GetValueFromIndex(i))));
    // The lines are copied and given their quotes, so the local list can end with this round of
    // the loop.
    current->SetAttributes(&attrs);
  }
}

void TVyxStorXML::SaveTag(TVyxStorXMLTag* Tag, TStrings* Strings, Integer Level) {
  // Returning here leaves out the sub tags as well, not only the blank tag itself.
  if (Trim(Tag->GetName()).empty() && !WriteBlankNames) return;
  String indent(size_t(Level) * 8, ' ');
  String name = VyxStorXMLEncodeName(Tag->GetName());
  String attrs = " ";
  TStringList* a = Tag->GetAttributes();
  for (Integer i = 0; i < a->Count(); ++i) {
    // Quoting and then unquoting brings all lines to one form, so that only the inner value is
    // escaped: A=x"y ends up as A="x&quot;y".
    String line = QuoteLine(a->Get(i));
    size_t eq = line.find('=');
    if (eq != String::npos)
      line = line.substr(0, eq) + "=\"" + VyxStorXMLEscape(Unquote(line.substr(eq + 1)), true) + "\"";
    attrs += line + " ";
  }
  attrs = Trim(attrs);
  if (!attrs.empty()) attrs = " " + attrs;
  TVyxStorXMLTags* subs = Tag->GetSubTags();
  // A tag without children is written on one line, since a line break or indent around its text
  // would be read back as part of it.
  if (subs->Count() == 0) {
    Strings->Add(indent + "<" + name + attrs + ">" + VyxStorXMLEscape(Tag->GetText(), false) + "</" + name + ">");
    return;
  }
  // Around children the text holds the layout's blanks, which parsing brings back by itself.
  Strings->Add(indent + "<" + name + attrs + ">" + VyxStorXMLEscape(Trim(Tag->GetText()), false));
  for (Integer i = 0; i < subs->Count(); ++i) SaveTag(subs->GetItems(i), Strings, Level + 1);
  Strings->Add(indent + "</" + name + ">");
}

void TVyxStorXML::SaveToStrings(TStrings* Strings) {
  if (!Strings) return;
  Strings->BeginUpdate();
  // The old content of the list is replaced. Header and Footer are added as they stand, without
  // escaping.
  Strings->Clear();
  if (!Trim(Header).empty()) {
    Strings->Add(Header);
    Strings->Add("");
  }
  for (Integer i = 0; i < XMLStorTags->Count(); ++i) SaveTag(XMLStorTags->GetItems(i), Strings, 0);
  if (!Trim(Footer).empty()) {
    Strings->Add("");
    Strings->Add(Footer);
  }
  Strings->EndUpdate();
}

TVyxStorXMLCharset TVyxStorXML::HeaderCharset() const {
  // Depends on Header alone, so the charset of a parsed source does not decide how the tree is
  // written.
  return VyxStorXMLCharsetOf(VyxStorXMLDeclaredEncoding(Header));
}

bool TVyxStorXML::HeaderIsUtf8() const { return HeaderCharset() == TVyxStorXMLCharset::Utf8; }

String TVyxStorXML::SaveToText() {
  TStringList lines;
  SaveToStrings(&lines);
  String text;
  for (Integer i = 0; i < lines.Count(); ++i) text += lines.Get(i) + "\r\n";
  TVyxStorXMLCharset cs = HeaderCharset();
  // Conversion comes after all lines are joined, so the line breaks are converted too, and before
  // the mark is added, so the mark's bytes are not.
  String bytes = VyxStorXMLToCharset(text, cs);
  // UTF-16 without an order in its name needs the mark for readers to tell the byte order.
  if (cs == TVyxStorXMLCharset::Utf16) bytes.insert(0, "\xFF\xFE");
  return bytes;
}

void TVyxStorXML::SaveToFile(const String& FileName) {
  // The text is finished before the file is touched, so an exception while building it leaves the
  // existing file as it was.
  String text = SaveToText();
  VyxWriteFileAtomically(FileName, [&](TStream* S) { S->WriteString(text); });
}
