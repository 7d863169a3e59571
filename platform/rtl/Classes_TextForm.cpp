/*
 * Converts component data between the binary filer format and its text form, in both directions,
 * with or without a resource header. Going to text, a buffered reader feeds a recursive writer
 * that turns type bytes into text; going to binary, a tokenizer with one token of lookahead feeds
 * a recursive parser that appends bytes. Both sides collect their result in memory and hand it to
 * the output stream after the conversion has succeeded, so malformed input raises before anything
 * is written. The two directions must agree on the order of fields, the end markers and the number
 * suffixes.
 */
#include "Classes_TextForm.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr int LineLength = 64;     // characters of a string on one line of text
constexpr int MaxNesting = 256;    // objects, lists and collections inside each other
constexpr const char* EndOfLine = "\r\n";

// Numbers in form files never follow the user's locale.
locale_t CLocale() {
  // Created on first use and kept for the rest of the process, so callers never free it.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

bool ParseFloatC(const String& Text, long double& Value) {
  // Needed because strtold_l consumes nothing from an empty string and leaves end at the
  // terminating NUL, which the test below would accept as a complete number.
  if (Text.empty()) return false;
  char* end = nullptr;
  Value = strtold_l(Text.c_str(), &end, CLocale());
  // The number must use up the whole text, so "1.5x" is refused.
  return end && *end == 0;
}

String FormatFloatC(const char* Fmt, int Digits, long double Value) {
  // snprintf takes no locale argument, so the calling thread's locale is switched for this one
  // call and then restored.
  locale_t old = uselocale(CLocale());
  char buf[128];
  std::snprintf(buf, sizeof buf, Fmt, Digits, Value);
  uselocale(old);
  return buf;
}

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit; ScanBinary relies on the
// -1.
int HexValue(char C) {
  return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
}

const TFormatSettings& Invariant() {
  static const TFormatSettings fs = [] {
    TFormatSettings f;
    f.DecimalSeparator = '.';
    f.ThousandSeparator = ',';
    return f;
  }();
  return fs;
}

bool ReadsBackAs(const String& Text, long double Value) {
  long double back = 0;
  // The sign bits are compared separately because -0.0 equals 0.0. A NaN equals nothing, so it
  // fails this test.
  return ParseFloatC(Text, back) && back == Value && std::signbit(back) == std::signbit(Value);
}

// The shortest "%.NLg" text (N >= MinDigits) that reads back as exactly Value; it always has a
// '.' or an 'E', so that it cannot be taken for an integer.
String ExactFloatText(long double Value, int MinDigits) {
  String s;
  // Nine significant digits identify a float, 17 a double and 21 an 80-bit extended value, so the
  // upper limit covers the three types used here.
  for (int d = MinDigits; d <= 21; ++d) {
    s = FormatFloatC("%.*LG", d, Value);
    if (ReadsBackAs(s, Value)) break;
  }
  if (s.find_first_of(".E") == String::npos) s += ".0";
  return s;
}


// ---------------------------------------------------------------------------------------------
// Binary to text

class TBinaryInput {
 public:
  explicit TBinaryInput(TStream* S) : FStream(S) {}
  // Gives back what was read ahead, so that the stream ends up right after the object.
  void Finish() {
    // The buffer may hold bytes belonging to whatever follows the object. With 4096 bytes read and
    // 100 used, the stream steps back 3996.
    if (FPos < FLen) FStream->Seek(-Int64(FLen - FPos), soCurrent);
    FPos = FLen = 0;
  }
  Byte Peek() {
    // Fill(1) raises at the end of the data, so the byte returned below exists.
    if (FPos == FLen) Fill(1);
    return FBuf[FPos];
  }
  Byte ReadByte() {
    Byte b = Peek();
    ++FPos;
    return b;
  }
  // Copies what the buffer holds and refills as often as needed, so a value may lie across a
  // buffer boundary.
  void Read(void* Out, size_t N) {
    auto* p = static_cast<Byte*>(Out);
    while (N) {
      if (FPos == FLen) Fill(1);
      size_t k = std::min(N, FLen - FPos);
      std::memcpy(p, FBuf + FPos, k);
      FPos += k;
      p += k;
      N -= k;
    }
  }
  // N bytes, read in chunks so that a false length meets the end of the data before memory runs out.
  String ReadBytes(size_t N) {
    String s;
    while (N) {
      size_t k = std::min<size_t>(N, 65536);
      size_t at = s.size();
      s.resize(at + k);
      Read(&s[at], k);
      N -= k;
    }
    return s;
  }
  template <class T>
  T ReadLE() {
    Byte b[sizeof(T)];
    Read(b, sizeof(T));
    uint64_t v = 0;
    // The first byte is the lowest. FE FF read as int16_t gives 0xFFFE, whose bits are then copied
    // unchanged into the signed type as -2.
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(b[i]) << (8 * i);
    T r;
    // Eight-byte types, both integer and double, take the bits directly. Smaller ones go through
    // an unsigned integer of their own size, which is uint32_t for float.
    if constexpr (sizeof(T) == 8) std::memcpy(&r, &v, 8);
    else {
      auto u = static_cast<std::make_unsigned_t<std::conditional_t<std::is_integral_v<T>, T, uint32_t>>>(v);
      std::memcpy(&r, &u, sizeof(T));
    }
    return r;
  }
  // One length byte and that many bytes, so at most 255.
  String ReadStr() { return ReadBytes(ReadByte()); }

 private:
  void Fill(size_t Need) {
    // Reset before reading, so that after a failed read Finish finds nothing to give back.
    FPos = FLen = 0;
    Int64 n = FStream->Read(FBuf, sizeof FBuf);
    if (n < Int64(Need)) throw EReadError("Stream read error");
    FLen = size_t(n);
  }
  TStream* FStream;
  Byte FBuf[4096];
  size_t FPos = 0, FLen = 0;
};

// Walks the binary data once from front to back. A method reads exactly the bytes of its element,
// so the next call finds the following one at the read position.
class TTextWriter {
 public:
  explicit TTextWriter(TBinaryInput& In) : FIn(In) {}

  String Text;

  // The binary order is an optional flags byte with an optional position, class name, object name,
  // properties, end marker, children, end marker. The text puts the object name first, as in
  // "object Button1: TButton [2]".
  void ConvertObject() {
    Nest();
    TFilerFlags flags = 0;
    Int64 position = 0;
    // The same place holds either the flags byte or the length byte of the class name. The two can
    // be told apart because ConvertObject in TBinaryWriter refuses class names long enough to look
    // like flags.
    if (IsFilerFlagsPrefix(FIn.Peek())) {
      flags = FilerFlagsOf(FIn.ReadByte());
      if (HasFilerFlag(flags, ffChildPos)) position = ReadInteger();
    }
    String className = FIn.ReadStr();
    String objectName = FIn.ReadStr();
    WriteIndent();
    if (HasFilerFlag(flags, ffInherited)) Text += "inherited ";
    else if (HasFilerFlag(flags, ffInline)) Text += "inline ";
    else Text += "object ";
    // An object without a name is written with its class alone, without the colon.
    if (!objectName.empty()) Text += objectName + ": ";
    Text += className;
    if (HasFilerFlag(flags, ffChildPos)) Text += " [" + IntToStr(position) + "]";
    Text += EndOfLine;
    ++FIndent;
    while (FIn.Peek() != vaNull) ConvertProperty();
    // Takes the marker that ends the properties; the children follow directly and have a marker of
    // their own.
    FIn.ReadByte();
    while (FIn.Peek() != vaNull) ConvertObject();
    FIn.ReadByte();
    --FIndent;
    WriteIndent();
    Text += "end";
    Text += EndOfLine;
    --FDepth;
  }

 private:
  void Nest() {
    // Objects, lists and collections share this counter. Level 256 is accepted and level 257
    // raises, which bounds the recursion on the stack.
    if (++FDepth > MaxNesting) throw EReadError("Stream nesting too deep");
  }
  void WriteIndent() { Text.append(size_t(FIndent) * 2, ' '); }
  void NewLine() {
    Text += EndOfLine;
    WriteIndent();
  }

  // The type byte tells how many bytes follow. It serves the child position and the order number
  // of a collection item.
  Int64 ReadInteger() {
    Byte t = FIn.ReadByte();
    switch (t) {
      case vaInt8: return FIn.ReadLE<int8_t>();
      case vaInt16: return FIn.ReadLE<int16_t>();
      case vaInt32: return FIn.ReadLE<int32_t>();
      case vaInt64: return FIn.ReadLE<int64_t>();
      default: throw EReadError("Invalid property value");
    }
  }

  void ConvertProperty() {
    String name = FIn.ReadStr();
    WriteIndent();
    Text += name + " = ";
    ConvertValue();
    Text += EndOfLine;
  }

  // Writes one string in chunks of at most LineLength characters; printable characters go in
  // quotes, the others (and the quote itself) as #n. Ch(i) gives character i, Printable decides.
  template <class GetCh>
  void WriteStringChunks(size_t L, GetCh Ch, bool Wide) {
    // Without this case nothing would be written for an empty string and the property would have
    // no value.
    if (L == 0) {
      Text += "''";
      return;
    }
    ++FIndent;
    if (L > size_t(LineLength)) NewLine();
    // k is the character that starts the current line, so i - k counts source characters, not the
    // width written: a code such as #10 counts as one.
    size_t i = 0, k = 0;
    while (i < L) {
      bool lineBreak = false;
      auto printable = [&](size_t j) {
        uint32_t c = Ch(j);
        // Narrow strings keep bytes above 127 as they are inside the quotes, while wide ones write
        // everything outside plain ASCII as codes. It's comes out as 'It'#39's'.
        return c >= ' ' && c != '\'' && (!Wide || c < 127);
      };
      if (printable(i)) {
        size_t j = i;
        // The first character is known to be printable, so the run has at least one. For 100
        // printable characters it stops at 64, and the second line takes the other 36.
        do ++i;
        while (i < L && printable(i) && i - k < size_t(LineLength));
        if (i - k >= size_t(LineLength)) lineBreak = true;
        Text += '\'';
        for (size_t m = j; m < i; ++m) Text += char(Ch(m));
        Text += '\'';
      } else {
        Text += '#';
        Text += IntToStr(Integer(Ch(i)));
        ++i;
        if (i - k >= size_t(LineLength)) lineBreak = true;
      }
      // No plus sign follows the last piece. For 128 characters the second line is also full, but
      // i has reached L.
      if (lineBreak && i < L) {
        Text += " +";
        NewLine();
        k = i;
      }
    }
    --FIndent;
  }

  void WriteNarrow(const String& S) {
    // The cast to Byte gives codes from 128 to 255 for the upper half of the code page instead of
    // negative numbers.
    WriteStringChunks(S.size(), [&](size_t i) { return uint32_t(Byte(S[i])); }, false);
  }
  void WriteWide(const WideString& W) {
    WriteStringChunks(W.size(), [&](size_t i) { return uint32_t(W[i]); }, true);
  }

  // Reads the type byte and then the body that belongs to it. Lists and collections come back here
  // for their contents.
  void ConvertValue() {
    Byte t = FIn.ReadByte();
    switch (t) {
      case vaList:
        Nest();
        Text += '(';
        ++FIndent;
        while (FIn.Peek() != vaNull) {
          NewLine();
          ConvertValue();
        }
        FIn.ReadByte();
        --FIndent;
        Text += ')';
        --FDepth;
        break;
      case vaInt8: Text += IntToStr(Integer(FIn.ReadLE<int8_t>())); break;
      case vaInt16: Text += IntToStr(Integer(FIn.ReadLE<int16_t>())); break;
      case vaInt32: Text += IntToStr(Integer(FIn.ReadLE<int32_t>())); break;
      case vaInt64: Text += IntToStr(Int64(FIn.ReadLE<int64_t>())); break;
      case vaExtended: {
        Byte b[ExtendedValueSize];
        FIn.Read(b, sizeof b);
        Text += ExtendedText(BytesToExtended(b));
        break;
      }
      case vaSingle: {
        float f = FIn.ReadLE<float>();
        String s = FloatToStr(Extended(f), Invariant());
        long double back = 0;
        // The short text is kept if it gives the same float again; otherwise at least nine digits
        // are written.
        if (!ParseFloatC(s, back) || float(back) != f) s = ExactFloatText(f, 9);
        // The suffix carries the type. Without it the parser would store the number as an extended
        // value and not as a single.
        Text += s + "s";
        break;
      }
      case vaCurrency: {
        // The value times 10 000. Written as an integer, so that no digit is lost.
        Int64 raw = FIn.ReadLE<int64_t>();
        // The amount 12.34 is stored as 123400 and appears as 123400c.
        Text += IntToStr(raw) + "c";
        break;
      }
      case vaDate: {
        double d = FIn.ReadLE<double>();
        String s = FloatToStr(Extended(d), Invariant());
        long double back = 0;
        // A date is a double, so the fallback starts at 17 digits.
        if (!ParseFloatC(s, back) || double(back) != d) s = ExactFloatText(d, 17);
        Text += s + "d";
        break;
      }
      case vaString: WriteNarrow(FIn.ReadStr()); break;
      case vaLString: WriteNarrow(FIn.ReadBytes(FIn.ReadLE<uint32_t>())); break;
      case vaWString: {
        uint32_t n = FIn.ReadLE<uint32_t>();
        // The length counts 16-bit units, so twice as many bytes follow. Widening to size_t first
        // keeps the product from wrapping at 32 bits.
        String raw = FIn.ReadBytes(size_t(n) * 2);
        WideString w(n, u'\0');
        // Low byte first: AC 20 becomes 0x20AC.
        for (uint32_t i = 0; i < n; ++i) w[i] = char16_t(Byte(raw[2 * i]) | (Byte(raw[2 * i + 1]) << 8));
        WriteWide(w);
        break;
      }
      // Shares the text form of wide strings, so the way back to binary picks a narrow or UTF-16
      // string from the characters and does not restore the UTF-8 type.
      case vaUTF8String: WriteWide(Utf8ToWide(FIn.ReadBytes(FIn.ReadLE<uint32_t>()))); break;
      case vaIdent: Text += FIn.ReadStr(); break;
      case vaFalse: Text += "False"; break;
      case vaTrue: Text += "True"; break;
      case vaNil: Text += "nil"; break;
      case vaNull: Text += "Null"; break;
      case vaBinary: {
        uint32_t n = FIn.ReadLE<uint32_t>();
        Text += '{';
        ++FIndent;
        static const char Hex[] = "0123456789ABCDEF";
        while (n > 0) {
          NewLine();
          // A line holds 32 bytes as 64 digits; 70 bytes give lines of 32, 32 and 6.
          uint32_t k = std::min<uint32_t>(n, 32);
          Byte buf[32];
          FIn.Read(buf, k);
          for (uint32_t i = 0; i < k; ++i) {
            Text += Hex[buf[i] >> 4];
            Text += Hex[buf[i] & 15];
          }
          n -= k;
        }
        --FIndent;
        Text += '}';
        break;
      }
      case vaSet: {
        Text += '[';
        for (int i = 0;; ++i) {
          String s = FIn.ReadStr();
          // An empty name ends the set, so an empty set consists of that single zero length and
          // prints as [].
          if (s.empty()) break;
          if (i > 0) Text += ", ";
          Text += s;
        }
        Text += ']';
        break;
      }
      case vaCollection:
        Nest();
        Text += '<';
        ++FIndent;
        while (FIn.Peek() != vaNull) {
          NewLine();
          Text += "item";
          // The order number is optional and recognised by its type byte. A 64-bit integer is not
          // taken as one, so it reaches the check for vaList below and raises.
          if (IsIntegerValueType(TValueType(FIn.Peek())) && FIn.Peek() != vaInt64)
            Text += " [" + IntToStr(ReadInteger()) + "]";
          Text += EndOfLine;
          if (FIn.ReadByte() != vaList) throw EReadError("Invalid property value");
          ++FIndent;
          while (FIn.Peek() != vaNull) ConvertProperty();
          // This marker ends the item; the one read after the loop ends the collection.
          FIn.ReadByte();
          --FIndent;
          WriteIndent();
          Text += "end";
        }
        FIn.ReadByte();
        --FIndent;
        Text += '>';
        --FDepth;
        break;
      default: throw EReadError("Invalid property value");
    }
  }

  // As the VCL writes it (16 significant digits, 18 decimals), unless that text would not read
  // back as the same value: then with the digits it needs.
  static String ExtendedText(long double X) {
    // Infinities and NaN have no digits to check by reading back, so they go straight to
    // FloatToStr.
    if (std::isfinite(X)) {
      String s = FloatToStrF(Extended(X), ffFixed, 16, 18, Invariant());
      if (ReadsBackAs(s, X)) return s;
      return ExactFloatText(X, 17);
    }
    return FloatToStr(Extended(X), Invariant());
  }

  TBinaryInput& FIn;
  // Counts steps of two blanks. It is kept apart from FDepth because long strings and collection
  // items indent further without being a nesting level.
  int FIndent = 0;
  int FDepth = 0;
};

// ---------------------------------------------------------------------------------------------
// Text to binary

enum TTokenKind { tkEOF, tkSymbol, tkString, tkInteger, tkFloat, tkBinary, tkChar };

// Kind decides which fields carry meaning. For a string, Text and Wide are filled side by side,
// one entry per character code, so the choice between narrow and wide can wait until joined pieces
// have been seen.
struct TToken {
  TTokenKind Kind = tkEOF;
  String Text;        // the symbol, the number's text, the narrow string, the binary bytes
  WideString Wide;    // the string as UTF-16
  bool IsWide = false;  // the string holds a character above #255
  Int64 Int = 0;
  long double Float = 0;
  char Suffix = 0;    // 's', 'c', 'd' or 0 for a float
  char Ch = 0;
  int Line = 1;
  size_t Start = 0;  // offset of the token in the text
};

// Keeps the whole source in memory and holds one current token, plus one more when Peek has been
// called.
class TTextParser {
 public:
  explicit TTextParser(String Source) : FSrc(std::move(Source)) {
    // A text with the UTF-8 mark holds its quoted strings in UTF-8 rather than in the code page.
    if (FSrc.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      FPos = 3;
      FUtf8 = true;
    }
    // Loads the first token, so Tok is valid as soon as the parser exists.
    Next();
  }

  const TToken& Tok() const { return FTok; }
  int Line() const { return FTok.Line; }

  [[noreturn]] void Error(const String& Msg) const {
    // Reports the line of the current token, which may lie before the scan position once Peek has
    // read ahead.
    throw EParserError("%s on line %d", {Msg, FTok.Line});
  }

  void Next() {
    // A token scanned by Peek must be handed out before scanning goes on, or it would be lost.
    if (FHavePeek) {
      FTok = FPeek;
      FHavePeek = false;
      return;
    }
    FTok = Scan();
  }
  const TToken& Peek() {
    if (!FHavePeek) {
      FPeek = Scan();
      FHavePeek = true;
    }
    return FPeek;
  }

  bool IsChar(char C) const { return FTok.Kind == tkChar && FTok.Ch == C; }
  bool IsSymbol(const char* S) const { return FTok.Kind == tkSymbol && SameText(FTok.Text, S); }
  void CheckChar(char C) const {
    if (!IsChar(C)) Error(Format("'%s' expected", {String(1, C)}));
  }
  String CheckSymbol() const {
    if (FTok.Kind != tkSymbol) Error("Identifier expected");
    // Returned as a copy, so the name survives the call to Next that usually follows.
    return FTok.Text;
  }
  // Where the current token starts: after a whole object, where the text after it begins.
  size_t Offset() const { return FTok.Kind == tkEOF ? FSrc.size() : FTok.Start; }

 private:
  TToken Scan() {
    TToken t;
    while (FPos < FSrc.size()) {
      char c = FSrc[FPos];
      // Lines are counted at LF, so CR LF counts once.
      if (c == '\n') {
        ++FLine;
        ++FPos;
      } else if (Byte(c) <= ' ') {
        ++FPos;
      } else {
        break;
      }
    }
    t.Start = FPos;
    t.Line = FLine;
    // At the end the token keeps its default kind, tkEOF.
    if (FPos >= FSrc.size()) return t;
    char c = FSrc[FPos];
    if (std::isalpha(Byte(c)) || c == '_') {
      size_t b = FPos;
      while (FPos < FSrc.size() && (std::isalnum(Byte(FSrc[FPos])) || FSrc[FPos] == '_')) ++FPos;
      t.Kind = tkSymbol;
      t.Text = FSrc.substr(b, FPos - b);
    } else if (c == '\'' || c == '#') {
      ScanString(t);
    } else if (std::isdigit(Byte(c)) || c == '$' ||
               ((c == '-' || c == '+') && FPos + 1 < FSrc.size() &&
                (std::isdigit(Byte(FSrc[FPos + 1])) || FSrc[FPos + 1] == '$'))) {
      // A sign reaches this branch when a digit or $ follows directly. A plus sign between two
      // strings therefore remains a character token, which ConvertValue uses to join them.
      ScanNumber(t);
    } else if (c == '{') {
      ScanBinary(t);
    } else {
      t.Kind = tkChar;
      t.Ch = c;
      ++FPos;
    }
    return t;
  }

  // Used while a token is still being scanned and FTok holds an earlier one, so the line comes
  // from the scan position.
  [[noreturn]] void ErrorAt(const String& Msg) const { throw EParserError("%s on line %d", {Msg, FLine}); }

  // Quoted parts and # codes that touch form one token: 'It'#39's' gives It's. A blank or a plus
  // sign ends it.
  void ScanString(TToken& t) {
    t.Kind = tkString;
    while (FPos < FSrc.size()) {
      char c = FSrc[FPos];
      if (c == '\'') {
        ++FPos;
        for (;;) {
          // A quoted part may not cross a line end, so a forgotten quote is reported on its own
          // line.
          if (FPos >= FSrc.size() || FSrc[FPos] == '\n' || FSrc[FPos] == '\r') ErrorAt("Unterminated string");
          char d = FSrc[FPos++];
          if (d == '\'') {
            // The second quote of a pair is skipped and the first, still in d, is added as a
            // character.
            if (FPos < FSrc.size() && FSrc[FPos] == '\'') ++FPos;
            else break;
          }
          if (FUtf8 && Byte(d) >= 0x80) {
            AddUtf8(t);
            continue;
          }
          t.Text += d;
          t.Wide += AnsiCharToWide(d);
        }
      } else if (c == '#') {
        ++FPos;
        // Digits are taken until the value passes 0xFFFF. Stopping there keeps long digit runs
        // from overflowing v, and the check below then raises.
        uint32_t v = 0;
        size_t b = FPos;
        if (FPos < FSrc.size() && FSrc[FPos] == '$') {
          ++FPos;
          b = FPos;
          while (FPos < FSrc.size() && std::isxdigit(Byte(FSrc[FPos])) && v <= 0xFFFF)
            v = v * 16 + uint32_t(HexValue(FSrc[FPos++]));
        } else {
          while (FPos < FSrc.size() && std::isdigit(Byte(FSrc[FPos])) && v <= 0xFFFF)
            v = v * 10 + uint32_t(FSrc[FPos++] - '0');
        }
        if (FPos == b || v > 0xFFFF) ErrorAt("Invalid string constant");
        // #8364 does not fit a byte, so the string becomes wide. Text receives just the low byte,
        // which goes unused because the writer then takes Wide.
        if (v > 255) t.IsWide = true;
        t.Text += char(Byte(v & 0xFF));
        t.Wide += char16_t(v);
      } else {
        break;
      }
    }
  }

  // One UTF-8 sequence starting with Lead; a character the code page lacks makes the string wide.
  void AddUtf8(TToken& t) {
    // The lead byte has already been consumed, so the sequence starts one position back.
    // Continuation bytes are taken up to a total of four.
    size_t b = FPos - 1, e = FPos;
    while (e < FSrc.size() && (Byte(FSrc[e]) & 0xC0) == 0x80 && e - b < 4) ++e;
    WideString w = Utf8ToWide(FSrc.substr(b, e - b));
    FPos = e;
    for (char16_t c : w) {
      Char a = 0;
      // Wide keeps the true character in either case; the flag makes the writer prefer it over the
      // code page text.
      if (!WideCharToAnsiExact(c, a)) t.IsWide = true;
      t.Text += a;
      t.Wide += c;
    }
  }

  void ScanNumber(TToken& t) {
    size_t b = FPos;
    bool neg = false;
    if (FSrc[FPos] == '-' || FSrc[FPos] == '+') neg = FSrc[FPos++] == '-';
    if (FSrc[FPos] == '$') {
      ++FPos;
      size_t h = FPos;
      uint64_t v = 0;
      while (FPos < FSrc.size() && std::isxdigit(Byte(FSrc[FPos]))) {
        // If one of the top four bits is set, another digit would push it out. Sixteen digits fit,
        // and $FFFFFFFFFFFFFFFF is accepted and becomes -1.
        if (v >> 60) ErrorAt("Integer overflow");
        v = v * 16 + uint64_t(HexValue(FSrc[FPos++]));
      }
      if (FPos == h) ErrorAt("Number expected");
      t.Kind = tkInteger;
      t.Int = neg ? -Int64(v) : Int64(v);
      t.Text = FSrc.substr(b, FPos - b);
      return;
    }
    bool isFloat = false;
    while (FPos < FSrc.size() && std::isdigit(Byte(FSrc[FPos]))) ++FPos;
    // The point belongs to the number when a digit follows it; in "1." it stays behind as a
    // separate token.
    if (FPos < FSrc.size() && FSrc[FPos] == '.' && FPos + 1 < FSrc.size() && std::isdigit(Byte(FSrc[FPos + 1]))) {
      isFloat = true;
      ++FPos;
      while (FPos < FSrc.size() && std::isdigit(Byte(FSrc[FPos]))) ++FPos;
    }
    if (FPos < FSrc.size() && (FSrc[FPos] == 'e' || FSrc[FPos] == 'E')) {
      size_t e = FPos + 1;
      if (e < FSrc.size() && (FSrc[e] == '+' || FSrc[e] == '-')) ++e;
      // An exponent needs at least one digit. Otherwise FPos has not moved, and the letter is left
      // for what comes next.
      if (e < FSrc.size() && std::isdigit(Byte(FSrc[e]))) {
        isFloat = true;
        FPos = e;
        while (FPos < FSrc.size() && std::isdigit(Byte(FSrc[FPos]))) ++FPos;
      }
    }
    // Taken before the suffix is examined, so the text passed to ParseFloatC holds digits, sign,
    // point and exponent alone.
    t.Text = FSrc.substr(b, FPos - b);
    if (FPos < FSrc.size()) {
      char s = char(std::tolower(Byte(FSrc[FPos])));
      // The letter is a suffix if no letter, digit or underscore follows. "5s" is a single, while
      // "5sec" is the integer 5 and then the symbol sec.
      if ((s == 's' || s == 'c' || s == 'd') &&
          !(FPos + 1 < FSrc.size() && (std::isalnum(Byte(FSrc[FPos + 1])) || FSrc[FPos + 1] == '_'))) {
        t.Suffix = s;
        // A suffix makes the number a float even without a point, as in 123400c.
        isFloat = true;
        ++FPos;
      }
    }
    if (!isFloat) {
      t.Kind = tkInteger;
      errno = 0;
      char* end = nullptr;
      long long v = std::strtoll(t.Text.c_str(), &end, 10);
      // strtoll clamps a value outside 64 bits and reports it through errno, which is why errno is
      // cleared beforehand.
      if (errno == ERANGE) ErrorAt("Integer overflow");
      t.Int = v;
      return;
    }
    t.Kind = tkFloat;
    if (!ParseFloatC(t.Text, t.Float)) ErrorAt("Invalid floating point value");
  }

  void ScanBinary(TToken& t) {
    ++FPos;
    t.Kind = tkBinary;
    // Holds the first digit of a pair, or -1 between pairs. Blanks and line ends may fall inside a
    // pair: "4 1" is the byte 0x41.
    int half = -1;
    for (;;) {
      if (FPos >= FSrc.size()) ErrorAt("Invalid binary value");
      char c = FSrc[FPos++];
      if (c == '}') break;
      if (c == '\n') {
        // Lines inside the braces are counted too, or later messages would name the wrong line.
        ++FLine;
        continue;
      }
      if (Byte(c) <= ' ') continue;
      int d = HexValue(c);
      if (d < 0) ErrorAt("Invalid binary value");
      if (half < 0) half = d;
      else {
        t.Text += char(Byte(half * 16 + d));
        half = -1;
      }
    }
    // An odd number of digits leaves half a byte over.
    if (half >= 0) ErrorAt("Invalid binary value");
  }

  String FSrc;
  size_t FPos = 0;
  int FLine = 1;
  // FPeek is meaningful while FHavePeek is set.
  TToken FTok, FPeek;
  bool FHavePeek = false;
  bool FUtf8 = false;
};

class TBinaryOutput {
 public:
  String Bytes;
  void Byte1(Byte B) { Bytes += char(B); }
  template <class T>
  void LE(T V) {
    uint64_t u = 0;
    std::memcpy(&u, &V, sizeof(T));
    // Lowest byte first, the order ReadLE expects: int16_t -2 is written as FE FF.
    for (size_t i = 0; i < sizeof(T); ++i) Bytes += char(Byte(u >> (8 * i)));
  }
  void Str(const String& S) {  // a short string: length byte and bytes
    // The length has to fit one byte. ShortName and the size test in String8 see to that before
    // the call.
    Byte1(Byte(S.size()));
    Bytes += S;
  }
  void Int(Int64 V) {
    // The chosen type is written ahead of the number and fixes its width, so a reader knows how
    // many bytes to take.
    TValueType t = IntegerValueType(V);
    Byte1(t);
    switch (t) {
      case vaInt8: LE(int8_t(V)); break;
      case vaInt16: LE(int16_t(V)); break;
      case vaInt32: LE(int32_t(V)); break;
      default: LE(int64_t(V)); break;
    }
  }
  void String8(const String& S) {
    if (S.size() <= MaxShortStringValue) {
      Byte1(vaString);
      Str(S);
    } else {
      Byte1(vaLString);
      LE(uint32_t(S.size()));
      Bytes += S;
    }
  }
  void String16(const WideString& W) {
    Byte1(vaWString);
    // The length is in 16-bit units, not bytes, matching the doubling when TTextWriter reads it.
    LE(uint32_t(W.size()));
    for (char16_t c : W) LE(uint16_t(c));
  }
};

// Recursive descent over the tokens. A Convert method for an element starts with the element's
// first token current and leaves the token after it current; ConvertFloat is the exception and
// leaves the advance to its caller.
class TBinaryWriter {
 public:
  explicit TBinaryWriter(TTextParser& P) : FP(P) {}
  TBinaryOutput Out;

  bool IsObjectStart() {
    if (!(FP.IsSymbol("object") || FP.IsSymbol("inherited") || FP.IsSymbol("inline"))) return false;
    const TToken& n = FP.Peek();
    return n.Kind == tkSymbol;  // a property of that name is followed by '=' or '.'
  }

  void ConvertObject() {
    Nest();
    TFilerFlags flags = 0;
    if (FP.IsSymbol("inherited")) flags |= FilerFlagBit(ffInherited);
    else if (FP.IsSymbol("inline")) flags |= FilerFlagBit(ffInline);
    else if (!FP.IsSymbol("object")) FP.Error("'object' expected");
    FP.Next();
    String objectName;
    // The first name counts as the class until a colon shows that it was the object's name, so
    // "object TPanel" is a nameless object.
    String className = ShortName(FP.CheckSymbol());
    FP.Next();
    if (FP.IsChar(':')) {
      FP.Next();
      objectName = className;
      className = ShortName(FP.CheckSymbol());
      FP.Next();
    }
    Int64 position = 0;
    if (FP.IsChar('[')) {
      FP.Next();
      if (FP.Tok().Kind != tkInteger) FP.Error("Number expected");
      position = FP.Tok().Int;
      flags |= FilerFlagBit(ffChildPos);
      FP.Next();
      FP.CheckChar(']');
      FP.Next();
    }
    // The flags and the position stand before the names in binary but are complete only after the
    // names have been parsed, so output waits until here.
    if (flags) {
      Out.Byte1(Byte(FilerFlagsPrefix | flags));
      if (HasFilerFlag(flags, ffChildPos)) Out.Int(position);
    }
    // A class name's length byte of $F0 or more would read back as the filer flags.
    if (className.size() >= FilerFlagsPrefix) FP.Error("Identifier too long");
    Out.Str(className);
    Out.Str(objectName);
    // Properties have to come before child objects. One that follows a child is not accepted and
    // leads to the error about 'end' below.
    while (!FP.IsSymbol("end") && !IsObjectStart()) {
      if (FP.Tok().Kind == tkEOF) FP.Error("'end' expected");
      ConvertProperty();
    }
    Out.Byte1(vaNull);
    while (IsObjectStart()) ConvertObject();
    if (!FP.IsSymbol("end")) FP.Error("'end' expected");
    FP.Next();
    Out.Byte1(vaNull);
    --FDepth;
  }

 private:
  void Nest() {
    if (++FDepth > MaxNesting) FP.Error("Nesting too deep");
  }
  String ShortName(const String& S) {
    if (S.size() > MaxShortStringValue) FP.Error("Identifier too long");
    return S;
  }

  void ConvertProperty() {
    String name = FP.CheckSymbol();
    FP.Next();
    while (FP.IsChar('.')) {
      FP.Next();
      name += "." + FP.CheckSymbol();
      FP.Next();
    }
    FP.CheckChar('=');
    FP.Next();
    // The length is checked after joining, so a dotted name such as Font.Name must fit the limit
    // as a whole.
    Out.Str(ShortName(name));
    ConvertValue();
  }

  void ConvertValue() {
    // This refers to the parser's current token, which Next overwrites. Whatever is needed later
    // has to be copied out first, as the string and symbol cases do.
    const TToken& t = FP.Tok();
    switch (t.Kind) {
      case tkInteger:
        Out.Int(t.Int);
        FP.Next();
        break;
      case tkFloat:
        ConvertFloat(t);
        FP.Next();
        break;
      case tkString: {
        String narrow = t.Text;
        WideString wide = t.Wide;
        bool isWide = t.IsWide;
        FP.Next();
        while (FP.IsChar('+')) {
          FP.Next();
          if (FP.Tok().Kind != tkString) FP.Error("String expected");
          narrow += FP.Tok().Text;
          wide += FP.Tok().Wide;
          isWide = isWide || FP.Tok().IsWide;
          FP.Next();
        }
        // The width is settled after the last piece, so one wide piece makes the whole string
        // wide: 'a' + #8364 becomes two UTF-16 units.
        if (isWide) Out.String16(wide);
        else Out.String8(narrow);
        break;
      }
      case tkSymbol: {
        String s = ShortName(t.Text);
        // Compared without regard to case, so "true" and "TRUE" are the same value.
        if (SameText(s, "False")) Out.Byte1(vaFalse);
        else if (SameText(s, "True")) Out.Byte1(vaTrue);
        else if (SameText(s, "nil")) Out.Byte1(vaNil);
        else if (SameText(s, "Null")) Out.Byte1(vaNull);
        else {
          // A dotted identifier names a component of another form or module ("Form2.Button1").
          FP.Next();
          while (FP.IsChar('.')) {
            FP.Next();
            s += "." + FP.CheckSymbol();
            FP.Next();
          }
          Out.Byte1(vaIdent);
          Out.Str(ShortName(s));
          // The loop has already moved past the identifier, so the Next below must not run.
          return;
        }
        FP.Next();
        break;
      }
      case tkBinary:
        Out.Byte1(vaBinary);
        Out.LE(uint32_t(t.Text.size()));
        Out.Bytes += t.Text;
        FP.Next();
        break;
      case tkChar:
        switch (t.Ch) {
          case '[': ConvertSet(); return;
          case '(': ConvertList(); return;
          case '<': ConvertCollection(); return;
          default: break;
        }
        [[fallthrough]];
      default: FP.Error("Invalid property value");
    }
  }

  void ConvertFloat(const TToken& t) {
    switch (t.Suffix) {
      case 's': {
        long double v = t.Float;
        // A larger finite value raises here instead of being narrowed to float.
        if (std::isfinite(v) && std::fabs(v) > 3.402823466e38L) FP.Error("Invalid floating point value");
        Out.Byte1(vaSingle);
        Out.LE(float(v));
        break;
      }
      case 'c': {
        Out.Byte1(vaCurrency);
        Int64 raw = 0;
        errno = 0;
        char* end = nullptr;
        // Plain digits are the stored amount itself and keep their full 64 bits, which a detour
        // through floating point might not.
        long long exact = std::strtoll(t.Text.c_str(), &end, 10);
        // Text with a point or exponent, or digits beyond 64 bits, fails this test. What is in
        // range is then rounded to a whole number, so 123400.6c is stored as 123401.
        if (end && *end == 0 && errno == 0) raw = exact;
        else if (!(std::fabs(t.Float) < 9.2233720368547758e18L)) FP.Error("Invalid floating point value");
        else raw = Int64(std::nearbyintl(t.Float));
        Out.LE(raw);
        break;
      }
      case 'd':
        Out.Byte1(vaDate);
        Out.LE(double(t.Float));
        break;
      default: {
        Out.Byte1(vaExtended);
        Byte b[ExtendedValueSize];
        ExtendedToBytes(Extended(t.Float), b);
        Out.Bytes.append(reinterpret_cast<const char*>(b), sizeof b);
        break;
      }
    }
  }

  void ConvertSet() {
    FP.Next();
    Out.Byte1(vaSet);
    // An empty set skips the loop, since the loop expects a name before it looks for the bracket.
    if (!FP.IsChar(']')) {
      for (;;) {
        const TToken& t = FP.Tok();
        // Sets of small integers are written with the numbers as names.
        if (t.Kind == tkInteger) Out.Str(IntToStr(t.Int));
        else Out.Str(ShortName(FP.CheckSymbol()));
        FP.Next();
        if (FP.IsChar(']')) break;
        FP.CheckChar(',');
        FP.Next();
      }
    }
    FP.Next();
    Out.Byte1(0);  // the empty name that ends the set
  }

  void ConvertList() {
    Nest();
    FP.Next();
    Out.Byte1(vaList);
    while (!FP.IsChar(')')) {
      if (FP.Tok().Kind == tkEOF) FP.Error("')' expected");
      // Elements follow one another without commas; a comma would be rejected as an invalid value.
      ConvertValue();
    }
    FP.Next();
    Out.Byte1(vaNull);
    --FDepth;
  }

  void ConvertCollection() {
    Nest();
    FP.Next();
    Out.Byte1(vaCollection);
    while (!FP.IsChar('>')) {
      if (!FP.IsSymbol("item")) FP.Error("'item' expected");
      FP.Next();
      if (FP.IsChar('[')) {
        FP.Next();
        if (FP.Tok().Kind != tkInteger) FP.Error("Number expected");
        // The order number is written before vaList, where the reader looks for it.
        Out.Int(FP.Tok().Int);
        FP.Next();
        FP.CheckChar(']');
        FP.Next();
      }
      Out.Byte1(vaList);
      while (!FP.IsSymbol("end")) {
        if (FP.Tok().Kind == tkEOF) FP.Error("'end' expected");
        ConvertProperty();
      }
      FP.Next();
      Out.Byte1(vaNull);
    }
    FP.Next();
    Out.Byte1(vaNull);
    --FDepth;
  }

  TTextParser& FP;
  int FDepth = 0;
};

// Reads until the stream delivers nothing more and does not ask for its size.
String ReadRest(TStream* S) {
  String s;
  char buf[8192];
  for (;;) {
    Int64 n = S->Read(buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, size_t(n));
  }
  return s;
}

void WriteAll(TStream* S, const String& Data) { S->WriteBuffer(Data.data(), Int64(Data.size())); }

constexpr Word ResourceFlags = 0x1030;  // moveable, pure, discardable

void SkipResourceHeader(TStream* Input) {
  Byte b = 0;
  Input->ReadBuffer(&b, 1);
  Word type = 0;
  Input->ReadBuffer(&type, 2);
  // The value 0xFF announces a numeric resource type, and 10 is the type for raw data.
  if (b != 0xFF || type != 10) throw EInvalidImage("Invalid stream format");
  for (int i = 0;; ++i) {
    char c = 0;
    Input->ReadBuffer(&c, 1);
    if (c == 0) break;
    // A name may have 256 characters before its NUL; a longer one raises, so the loop ends on data
    // without a NUL.
    if (i > 255) throw EInvalidImage("Invalid stream format");
  }
  Word flags = 0;
  uint32_t size = 0;
  // Flags and size are read just to reach the object data, whose end follows from its own markers.
  Input->ReadBuffer(&flags, 2);
  Input->ReadBuffer(&size, 4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void ObjectBinaryToText(TStream* Input, TStream* Output) {
  TBinaryInput in(Input);
  char sig[FilerSignatureSize];
  in.Read(sig, sizeof sig);
  if (!IsFilerSignature(sig)) throw EReadError("Invalid stream format");
  TTextWriter w(in);
  w.ConvertObject();
  // Input is put right behind the object before anything is written, so a following object can be
  // read from there.
  in.Finish();
  WriteAll(Output, w.Text);
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  // ReadRest leaves the input at its end, and Offset counts from where reading began, so the start
  // is needed to find the way back.
  Int64 start = Input->Position();
  TTextParser p(ReadRest(Input));
  TBinaryWriter w(p);
  w.Out.Bytes.assign(FilerSignature, FilerSignatureSize);
  w.ConvertObject();
  // Leave the input right after the object's 'end', as a reader of several objects expects.
  Input->Seek(start + Int64(p.Offset()), soBeginning);
  WriteAll(Output, w.Out.Bytes);
}

void ObjectResourceToText(TStream* Input, TStream* Output) {
  SkipResourceHeader(Input);
  ObjectBinaryToText(Input, Output);
}

void ObjectTextToResource(TStream* Input, TStream* Output) {
  // Held in memory because the header needs the size and the class name, both known after the
  // conversion, and stands before the data.
  TMemoryStream bin;
  ObjectTextToBinary(Input, &bin);
  // The resource is named after the root's class, upper-cased.
  const char* data = static_cast<const char*>(bin.Memory());
  size_t n = size_t(bin.Size());
  String className;
  size_t at = FilerSignatureSize;
  if (at < n && IsFilerFlagsPrefix(Byte(data[at]))) {
    TFilerFlags flags = FilerFlagsOf(Byte(data[at++]));
    // Steps over the type byte and the number of the child position to reach the length byte of
    // the class name.
    if (HasFilerFlag(flags, ffChildPos) && at < n) at += 1 + size_t(IntegerValueSize(TValueType(data[at])));
  }
  // For a root of class TForm the length byte is 5, and the resource is named TFORM.
  if (at < n) className = String(data + at + 1, std::min<size_t>(Byte(data[at]), n - at - 1));
  String header;
  // Same layout as SkipResourceHeader reads: FF, the type 10 in two bytes, the name with its NUL,
  // two bytes of flags and four of size, low byte first. A size of 300 is written as 2C 01 00 00.
  header += char(0xFF);
  header += char(10);
  header += char(0);
  header += UpperCase(className);
  header += char(0);
  header += char(ResourceFlags & 0xFF);
  header += char(ResourceFlags >> 8);
  for (int i = 0; i < 4; ++i) header += char(Byte(uint32_t(n) >> (8 * i)));
  WriteAll(Output, header);
  Output->WriteBuffer(data, Int64(n));
}

TStreamOriginalFormat TestStreamFormat(TStream* Stream) {
  Int64 pos = Stream->Position();
  char buf[16] = {};
  Int64 n = Stream->Read(buf, sizeof buf);
  // The stream goes back to where it was, so the caller can pass it straight to the matching
  // conversion.
  Stream->Seek(pos, soBeginning);
  if (n >= 4 && IsFilerSignature(buf)) return sofBinary;
  // The opening bytes of a resource header: FF and the type 10.
  if (n >= 3 && Byte(buf[0]) == 0xFF && buf[1] == 10 && buf[2] == 0) return sofBinary;
  size_t i = 0;
  if (n >= 3 && Byte(buf[0]) == 0xEF && Byte(buf[1]) == 0xBB && Byte(buf[2]) == 0xBF) i = 3;  // UTF-8 mark
  while (i < size_t(n) && Byte(buf[i]) <= ' ') ++i;
  // Case is ignored and just the start is compared. As 16 bytes were read, a keyword pushed beyond
  // them by leading blanks is not recognised.
  String head = LowerCase(String(buf + i, size_t(n) - i));
  for (const char* kw : {"object", "inherited", "inline"})
    if (head.compare(0, std::strlen(kw), kw) == 0) return sofText;
  return sofUnknown;
}

String ObjectBinaryToTextString(const String& Binary) {
  // The conversion starts at the beginning of Binary, and its exceptions pass through to the
  // caller.
  TStringStream in(Binary), out("");
  ObjectBinaryToText(&in, &out);
  return out.DataString();
}

String ObjectTextToBinaryString(const String& Text) {
  TStringStream in(Text), out("");
  ObjectTextToBinary(&in, &out);
  return out.DataString();
}
