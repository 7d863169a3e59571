/*
 * Implements Delphi-style text routines over the byte String and the char16_t WideString: slicing,
 * searching, case folding, comparing, replacing, quoting, wrapping and number conversion.
 * Positions passed in and returned count from 1, with 0 for "not found", and are shifted by one
 * around the std::string calls; the AnsiIndex functions instead return zero-based list slots and
 * -1. Public names are largely thin wrappers over shared workers such as PosEx, CompareFolded,
 * StringReplace and ParseInt, so a change in a worker reaches a whole family. Conversions come in
 * three forms over one parser: Try returns false on bad text, the plain form throws EConvertError,
 * and Def returns the given default. The shared mutable state is the pair of boolean word lists,
 * which BoolToStr and TryStrToBool read on each call.
 */
#include "SysUtils_Str.h"

#include <algorithm>
#include <cstring>

#include "SysUtils.h"

// Fixed to CR LF whatever the platform; the short WrapText overload inserts it at each wrap.
const char* const sLineBreak = "\r\n";
// The first entry is what BoolToStr writes, while TryStrToBool accepts every entry. An emptied
// list falls back to the built-in word in both.
std::vector<String> TrueBoolStrs{"True"};
std::vector<String> FalseBoolStrs{"False"};

// ---- System-level routines ----

Integer Length(const String& S) { return Integer(S.size()); }
Integer Length(const WideString& S) { return Integer(S.size()); }
// A negative length is treated as 0. Growing keeps the old text and fills the new tail with zero
// characters.
void SetLength(String& S, Integer NewLength) { S.resize(size_t(std::max(NewLength, 0)), '\0'); }
void SetLength(WideString& S, Integer NewLength) { S.resize(size_t(std::max(NewLength, 0)), u'\0'); }

namespace {
// An Index below 1 is moved to 1 without shortening Count, and a Count past the end is cut to what
// is left. Copy("Hello", 2, 100) has len 5 and i 2, so n = min(100, 4) and the result is "ello";
// Copy("Hello", -1, 2) gives "He".
template <class S>
S CopyT(const S& Str, Integer Index, Integer Count) {
  Int64 len = Int64(Str.size());
  // 64-bit arithmetic keeps the bounds sums from overflowing when callers pass the largest Integer
  // to mean "the rest".
  Int64 i = std::max<Int64>(Index, 1);
  if (Count <= 0 || i > len) return S();
  Int64 n = std::min<Int64>(Count, len - i + 1);
  return Str.substr(size_t(i - 1), size_t(n));
}
// Unlike CopyT, an Index below 1 is not moved to 1: the call leaves the string alone. Only Count
// is cut to fit.
template <class S>
void DeleteT(S& Str, Integer Index, Integer Count) {
  Int64 len = Int64(Str.size());
  if (Index < 1 || Index > len || Count <= 0) return;
  Str.erase(size_t(Index - 1), size_t(std::min<Int64>(Count, len - Index + 1)));
}
// An out-of-range Index is clamped, so 0 inserts at the front and anything past the end appends.
// The upper bound is size + 1 because the slot after the last character is a valid target.
template <class S>
void InsertT(const S& Source, S& Str, Integer Index) {
  Int64 i = std::clamp<Int64>(Index, 1, Int64(Str.size()) + 1);
  Str.insert(size_t(i - 1), Source);
}
}  // namespace

String Copy(const String& S, Integer Index, Integer Count) { return CopyT(S, Index, Count); }
WideString Copy(const WideString& S, Integer Index, Integer Count) { return CopyT(S, Index, Count); }
void Delete(String& S, Integer Index, Integer Count) { DeleteT(S, Index, Count); }
void Delete(WideString& S, Integer Index, Integer Count) { DeleteT(S, Index, Count); }
void Insert(const String& Source, String& S, Integer Index) { InsertT(Source, S, Index); }
void Insert(const WideString& Source, WideString& S, Integer Index) { InsertT(Source, S, Index); }

Integer Pos(const String& Substr, const String& S) { return PosEx(Substr, S, 1); }
Integer Pos(const String& Substr, const String& S, Integer Offset) { return PosEx(Substr, S, Offset); }
// A single character needs no empty-pattern guard, so this overload searches directly instead of
// going through PosEx.
Integer Pos(Char C, const String& S) {
  size_t p = S.find(C);
  return p == String::npos ? 0 : Integer(p + 1);
}
Integer Pos(const WideString& Substr, const WideString& S) {
  // The std find reports a match at the start for an empty pattern, which would come out as 1;
  // here an empty pattern counts as not found.
  if (Substr.empty()) return 0;
  size_t p = S.find(Substr);
  return p == WideString::npos ? 0 : Integer(p + 1);
}
// Offset is where the search starts, but the result still counts from the start of S: PosEx("a",
// "banana", 3) searches from index 2, finds index 3 and returns 4. An empty Substr or an Offset
// outside 1..size gives 0.
Integer PosEx(const String& Substr, const String& S, Integer Offset) {
  if (Substr.empty() || Offset < 1 || size_t(Offset) > S.size()) return 0;
  size_t p = S.find(Substr, size_t(Offset - 1));
  return p == String::npos ? 0 : Integer(p + 1);
}

String StringOfChar(Char Ch, Integer Count) { return Count > 0 ? String(size_t(Count), Ch) : String(); }
// Folds ASCII letters only; other bytes pass through. CompareText, StrLIComp and StrUpper inherit
// that limit, while the Ansi functions use the 1252 mappings.
Char UpCase(Char C) { return (C >= 'a' && C <= 'z') ? Char(C - 32) : C; }

// ---- Trimming, case, comparison ----

String Trim(const String& S) {
  // Strips every byte up to and including the space, so tabs, line breaks and zero bytes go too.
  // The Byte cast matters where char is signed: without it, bytes from 0x80 up would be negative
  // and be trimmed as blanks. The b < e tests make an all-blank string end as empty.
  size_t b = 0, e = S.size();
  while (b < e && Byte(S[b]) <= ' ') ++b;
  while (e > b && Byte(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}
String TrimLeft(const String& S) {
  size_t b = 0;
  while (b < S.size() && Byte(S[b]) <= ' ') ++b;
  return S.substr(b);
}
String TrimRight(const String& S) {
  size_t e = S.size();
  while (e > 0 && Byte(S[e - 1]) <= ' ') --e;
  return S.substr(0, e);
}
WideString Trim(const WideString& S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= u' ') ++b;
  while (e > b && S[e - 1] <= u' ') --e;
  return S.substr(b, e - b);
}

WideString TrimLeft(const WideString& S) {
  size_t b = 0;
  while (b < S.size() && S[b] <= u' ') ++b;
  return S.substr(b);
}
WideString TrimRight(const WideString& S) {
  size_t e = S.size();
  while (e > 0 && S[e - 1] <= u' ') --e;
  return S.substr(0, e);
}

static Char LowCase(Char C) { return (C >= 'A' && C <= 'Z') ? Char(C + 32) : C; }

String UpperCase(const String& S) {
  String R(S);
  for (Char& C : R) C = UpCase(C);
  return R;
}
String LowerCase(const String& S) {
  String R(S);
  for (Char& C : R) C = LowCase(C);
  return R;
}
String AnsiUpperCase(const String& S) {
  String R(S);
  // The mapping runs in place on the copy and keeps its length. StringReplace depends on this,
  // since it uses offsets found in the folded text to cut the original.
  CharUpperBuff1252(R.data(), R.size());
  return R;
}
String AnsiLowerCase(const String& S) {
  String R(S);
  CharLowerBuff1252(R.data(), R.size());
  return R;
}

namespace {
// Simple case mapping for the parts of Unicode the suite meets: Latin-1, Latin Extended-A, Greek, Cyrillic.
char16_t WUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  // These two Latin-1 letters have capitals outside Latin-1, so the offset of 32 used for their
  // neighbours does not apply. 0xF7 below is the division sign, which sits among the letters but
  // has no case.
  if (c == 0xB5) return 0x39C;
  if (c == 0xFF) return 0x178;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  // In this block capitals and small letters alternate, so parity picks the partner. The excluded
  // code points have no neighbour that is their case partner and would be mapped to an unrelated
  // letter.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // True where the capital is even and the small letter odd, as in 0x101 to 0x100. From 0x139 to
    // 0x148 and from 0x179 to 0x17E the parity is reversed, so 0x13A goes to 0x139.
    bool oddLower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (oddLower) return (c & 1) ? char16_t(c - 1) : c;
    if (c == 0x17A || c == 0x17C || c == 0x17E || (c >= 0x139 && c <= 0x148)) return (c & 1) ? c : char16_t(c - 1);
    return c;
  }
  if (c == 0x192) return 0x191;
  // Both 0x3C2 and 0x3C3 become 0x3A3, so the two sigmas compare equal in WideCompareText. WLower
  // turns 0x3A3 back into 0x3C3 only, so a round trip does not restore the final form.
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return char16_t(c - 32);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  // These Cyrillic letters lie 80 above their capitals, not 32: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  return c;
}
// Counterpart of WUpper with the same parity ranges and exclusions; a change to the ranges in one
// has to be made in the other. 0xD7, the multiplication sign, and the unassigned 0x3A2 are skipped
// because they lie among capitals.
char16_t WLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (evenUpper) return (c & 1) ? c : char16_t(c + 1);
    if (c == 0x179 || c == 0x17B || c == 0x17D || (c >= 0x139 && c <= 0x148)) return (c & 1) ? char16_t(c + 1) : c;
    return c;
  }
  if (c == 0x191) return 0x192;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}
}  // namespace

WideString WideUpperCase(const WideString& S) {
  WideString R(S);
  for (char16_t& C : R) C = WUpper(C);
  return R;
}
WideString WideLowerCase(const WideString& S) {
  WideString R(S);
  for (char16_t& C : R) C = WLower(C);
  return R;
}

namespace {
// Returns the difference of the first unequal folded bytes, or of the lengths when one text is a
// prefix of the other. Callers may rely on the sign only, not on -1 or 1. A result of 0 implies
// equal lengths, which AnsiCompareStr needs.
template <class Fold>
Integer CompareFolded(const String& A, const String& B, Fold F) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned so that characters from 0x80 up sort after ASCII even where char
    // is signed.
    int d = int(Byte(F(A[i]))) - int(Byte(F(B[i])));
    if (d) return d;
  }
  return Integer(A.size()) - Integer(B.size());
}
}  // namespace

Integer CompareStr(const String& S1, const String& S2) { return CompareFolded(S1, S2, [](Char C) { return C; }); }
Integer CompareText(const String& S1, const String& S2) { return CompareFolded(S1, S2, UpCase); }
Boolean SameStr(const String& S1, const String& S2) { return S1 == S2; }
// Comparing sizes first rejects unequal lengths without scanning; this holds because folding never
// changes the length.
Boolean SameText(const String& S1, const String& S2) { return S1.size() == S2.size() && CompareText(S1, S2) == 0; }

// Like a locale's collation: letters compare without case first; between texts equal but for case,
// the first difference decides with lower case ahead of upper case.
Integer AnsiCompareStr(const String& S1, const String& S2) {
  Integer r = AnsiCompareText(S1, S2);
  if (r) return r;
  // Indexing S2 by the size of S1 is in range because a zero from AnsiCompareText means equal
  // lengths. For "abc" and "ABC" the first difference is at 'a', which is lower case, so the
  // result is -1.
  for (size_t i = 0; i < S1.size(); ++i)
    if (S1[i] != S2[i]) return IsCharLower(S1[i]) ? -1 : 1;
  return 0;
}
Integer AnsiCompareText(const String& S1, const String& S2) { return CompareFolded(S1, S2, CharUpper1252); }
Boolean AnsiSameStr(const String& S1, const String& S2) { return S1 == S2; }
Boolean AnsiSameText(const String& S1, const String& S2) {
  return S1.size() == S2.size() && AnsiCompareText(S1, S2) == 0;
}
Integer AnsiPos(const String& Substr, const String& S) { return Pos(Substr, S); }

// Orders by the folded UTF-16 unit values, not by any locale's collation.
Integer WideCompareText(const WideString& S1, const WideString& S2) {
  size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(WUpper(S1[i])) - int(WUpper(S2[i]));
    if (d) return d;
  }
  return Integer(S1.size()) - Integer(S2.size());
}
Boolean WideSameText(const WideString& S1, const WideString& S2) {
  return S1.size() == S2.size() && WideCompareText(S1, S2) == 0;
}

// ---- StrUtils-style helpers ----

String LeftStr(const String& S, Integer Count) { return Copy(S, 1, Count); }
String RightStr(const String& S, Integer Count) {
  if (Count <= 0) return String();
  // Count is known to be positive here, so the cast to size_t cannot wrap; a Count beyond the
  // length returns the whole string.
  size_t n = std::min(S.size(), size_t(Count));
  return S.substr(S.size() - n);
}
String MidStr(const String& S, Integer Start, Integer Count) { return Copy(S, Start, Count); }
String DupeString(const String& S, Integer Count) {
  String R;
  if (Count > 0) R.reserve(S.size() * size_t(Count));
  for (Integer i = 0; i < Count; ++i) R += S;
  return R;
}
String ReverseString(const String& S) { return String(S.rbegin(), S.rend()); }

// The Starts and Ends functions take SubText first, while the Contains functions take Text first.
// An empty SubText matches in all of them, unlike Pos, which returns 0 for it.
Boolean StartsStr(const String& SubText, const String& Text) {
  return Text.size() >= SubText.size() && Text.compare(0, SubText.size(), SubText) == 0;
}
Boolean EndsStr(const String& SubText, const String& Text) {
  return Text.size() >= SubText.size() && Text.compare(Text.size() - SubText.size(), SubText.size(), SubText) == 0;
}
Boolean StartsText(const String& SubText, const String& Text) {
  // The size test must come before the cut, and taking exactly SubText.size() bytes lets
  // AnsiSameText decide on content alone.
  return Text.size() >= SubText.size() && AnsiSameText(Text.substr(0, SubText.size()), SubText);
}
Boolean EndsText(const String& SubText, const String& Text) {
  return Text.size() >= SubText.size() && AnsiSameText(Text.substr(Text.size() - SubText.size()), SubText);
}
Boolean ContainsStr(const String& Text, const String& SubText) { return Text.find(SubText) != String::npos; }
Boolean ContainsText(const String& Text, const String& SubText) {
  return AnsiUpperCase(Text).find(AnsiUpperCase(SubText)) != String::npos;
}
Boolean AnsiStartsStr(const String& SubText, const String& Text) { return StartsStr(SubText, Text); }
Boolean AnsiStartsText(const String& SubText, const String& Text) { return StartsText(SubText, Text); }
Boolean AnsiEndsStr(const String& SubText, const String& Text) { return EndsStr(SubText, Text); }
Boolean AnsiEndsText(const String& SubText, const String& Text) { return EndsText(SubText, Text); }
Boolean AnsiContainsStr(const String& Text, const String& SubText) { return ContainsStr(Text, SubText); }
Boolean AnsiContainsText(const String& Text, const String& SubText) { return ContainsText(Text, SubText); }
String AnsiReplaceStr(const String& Text, const String& FromText, const String& ToText) {
  return StringReplace(Text, FromText, ToText, rfReplaceAll);
}
String AnsiReplaceText(const String& Text, const String& FromText, const String& ToText) {
  return StringReplace(Text, FromText, ToText, rfReplaceAll | rfIgnoreCase);
}
String ReplaceStr(const String& Text, const String& FromText, const String& ToText) {
  return AnsiReplaceStr(Text, FromText, ToText);
}
String ReplaceText(const String& Text, const String& FromText, const String& ToText) {
  return AnsiReplaceText(Text, FromText, ToText);
}
// Gives the zero-based place of the first match, so with duplicates the earliest wins, and -1 when
// there is none. AnsiMatchStr therefore tests for >= 0, not for non-zero.
Integer AnsiIndexStr(const String& Text, std::initializer_list<String> Values) {
  Integer i = 0;
  for (const String& V : Values) {
    if (V == Text) return i;
    ++i;
  }
  return -1;
}
Integer AnsiIndexText(const String& Text, std::initializer_list<String> Values) {
  Integer i = 0;
  for (const String& V : Values) {
    if (AnsiSameText(V, Text)) return i;
    ++i;
  }
  return -1;
}
Boolean AnsiMatchStr(const String& Text, std::initializer_list<String> Values) {
  return AnsiIndexStr(Text, Values) >= 0;
}
Boolean AnsiMatchText(const String& Text, std::initializer_list<String> Values) {
  return AnsiIndexText(Text, Values) >= 0;
}

// ---- StringReplace ----

String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags) {
  // An empty pattern would match at every position without moving from forward, so the loop would
  // never end.
  if (OldPattern.empty()) return S;
  const bool all = Flags.Contains(rfReplaceAll);
  String hay, pat;
  // The search runs on H and P, which point at the arguments themselves unless case is ignored;
  // only then are folded copies made.
  const String* H = &S;
  const String* P = &OldPattern;
  if (Flags.Contains(rfIgnoreCase)) {
    hay = AnsiUpperCase(S);
    pat = AnsiUpperCase(OldPattern);
    H = &hay;
    P = &pat;
  }
  String R;
  size_t from = 0;
  for (;;) {
    size_t p = H->find(*P, from);
    if (p == String::npos) break;
    // Text is copied from S, not from the folded copy, so the parts that are kept retain their
    // case.
    R.append(S, from, p - from);
    R += NewPattern;
    from = p + P->size();
    if (!all) break;
  }
  R.append(S, from, String::npos);
  return R;
}

// ---- Quoting, line breaks, delimiters ----

String AnsiQuotedStr(const String& S, Char Quote) {
  String R(1, Quote);
  for (Char C : S) {
    R += C;
    if (C == Quote) R += C;
  }
  R += Quote;
  return R;
}
String QuotedStr(const String& S) { return AnsiQuotedStr(S, '\''); }

// Src is an in-out cursor. It stays put, with an empty result, if the text does not begin with
// Quote; otherwise it ends just after the closing quote, or on the terminator if none is found, in
// which case the text read so far is returned. From 'a''b',x it yields a'b and leaves Src at the
// comma.
String AnsiExtractQuotedStr(const char*& Src, Char Quote) {
  if (!Src || *Src != Quote) return String();
  String R;
  const char* p = Src + 1;
  while (*p) {
    if (*p == Quote) {
      if (p[1] == Quote) {
        R += Quote;
        p += 2;
        continue;
      }
      ++p;  // closing quote
      break;
    }
    R += *p++;
  }
  Src = p;
  return R;
}

String AnsiDequotedStr(const String& S, Char Quote) {
  // What AnsiExtractQuotedStr takes from the start; S itself when that is nothing.
  const char* p = S.c_str();
  String R = AnsiExtractQuotedStr(p, Quote);
  return R.empty() ? S : R;
}

String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style) {
  const char* br = Style == tlbsCRLF ? "\r\n" : "\n";
  String R;
  R.reserve(S.size() + S.size() / 8);
  for (size_t i = 0; i < S.size(); ++i) {
    Char C = S[i];
    if (C == '\r' || C == '\n') {
      Char other = C == '\r' ? '\n' : '\r';
      // CR LF and LF CR each count as one break, so the second half is skipped. Two equal
      // characters in a row are two breaks, which keeps blank lines.
      if (i + 1 < S.size() && S[i + 1] == other) ++i;
      R += br;
    } else {
      R += C;
    }
  }
  return R;
}

// Copies Line in pieces, cutting after the last break character once a line grows past MaxCol.
// With "aaa bbb ccc" and MaxCol 5, the sixth character triggers a cut after the first space, and
// the same happens for "bbb", giving three lines. A stretch with no break character is left longer
// than MaxCol, and break characters inside quotes are not recorded as the scan passes them.
String WrapText(const String& Line, const String& BreakStr, const TSysCharSet& BreakChars, Integer MaxCol) {
  const size_t maxCol = size_t(std::max(MaxCol, 1));
  String R;
  size_t lineStart = 0, i = 0;
  size_t lastBreak = String::npos;  // just after the last break character of the current line
  Char quote = 0;
  while (i < Line.size()) {
    // A break already in the text starts a new line.
    if (!quote && !BreakStr.empty() && Line.compare(i, BreakStr.size(), BreakStr) == 0) {
      i += BreakStr.size();
      // An existing break is copied with its line, and the column count restarts after it.
      R.append(Line, lineStart, i - lineStart);
      lineStart = i;
      lastBreak = String::npos;
      continue;
    }
    Char C = Line[i++];
    if (quote) {
      if (C == quote) quote = 0;
    } else if (C == '\'' || C == '"') {
      quote = C;
    } else if (BreakChars.Contains(C)) {
      lastBreak = i;
    }
    if (i - lineStart > maxCol && lastBreak != String::npos && lastBreak > lineStart) {
      R += TrimRight(Line.substr(lineStart, lastBreak - lineStart));
      R += BreakStr;
      lineStart = lastBreak;
      while (lineStart < Line.size() && Line[lineStart] == ' ') ++lineStart;
      // Skipping spaces can move lineStart past the scan position. Pulling i along keeps the
      // unsigned i - lineStart from wrapping to a huge length.
      if (i < lineStart) i = lineStart;
      lastBreak = String::npos;
      // The characters from lineStart to i were scanned already and now belong to the new line, so
      // its last break position is worked out again from them.
      for (size_t k = lineStart; k < i; ++k)
        if (BreakChars.Contains(Line[k])) lastBreak = k + 1;
    }
  }
  if (lineStart < Line.size()) R.append(Line, lineStart, String::npos);
  return R;
}

String WrapText(const String& Line, Integer MaxCol) {
  return WrapText(Line, sLineBreak, TSysCharSet{' ', '-', '\t'}, MaxCol);
}

Integer LastDelimiter(const String& Delimiters, const String& S) {
  size_t p = S.find_last_of(Delimiters);
  return p == String::npos ? 0 : Integer(p + 1);
}

Boolean IsDelimiter(const String& Delimiters, const String& S, Integer Index) {
  if (Index < 1 || size_t(Index) > S.size()) return false;
  return Delimiters.find(S[size_t(Index - 1)]) != String::npos;
}

// atStart marks that an identifier part is about to begin, so a digit is refused there and a dot
// there means an empty part. With AllowDots, "a.b1" passes, while ".a", "a..b" and "a." fail, the
// last because the loop ends with atStart still set.
Boolean IsValidIdent(const String& Ident, Boolean AllowDots) {
  auto first = [](Char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
  auto next = [&](Char C) { return first(C) || (C >= '0' && C <= '9'); };
  if (Ident.empty()) return false;
  bool atStart = true;
  for (Char C : Ident) {
    if (AllowDots && C == '.') {
      if (atStart) return false;  // empty part
      atStart = true;
      continue;
    }
    if (atStart ? !first(C) : !next(C)) return false;
    atStart = false;
  }
  return !atStart;
}

Boolean CompareMem(const void* P1, const void* P2, Integer Length) {
  // A length of zero or less counts as equal and leaves both pointers unread.
  if (Length <= 0) return true;
  return std::memcmp(P1, P2, size_t(Length)) == 0;
}

// ---- PChar routines ----

String StrPas(const char* Str) { return Str ? String(Str) : String(); }
Cardinal StrLen(const char* Str) { return Str ? Cardinal(std::strlen(Str)) : 0; }
char* StrEnd(const char* Str) { return const_cast<char*>(Str + std::strlen(Str)); }
// The largest Cardinal acts as "no limit"; the terminator ends the comparison.
Integer StrComp(const char* Str1, const char* Str2) { return StrLComp(Str1, Str2, Cardinal(-1)); }
Integer StrIComp(const char* Str1, const char* Str2) { return StrLIComp(Str1, Str2, Cardinal(-1)); }
Integer StrLComp(const char* Str1, const char* Str2, Cardinal MaxLen) {
  for (Cardinal i = 0; i < MaxLen; ++i) {
    int d = int(Byte(Str1[i])) - int(Byte(Str2[i]));
    // With d equal to 0 a zero in Str1 means Str2 ends here too, so one test covers both ends and
    // neither string is read past its terminator.
    if (d || !Str1[i]) return d;
  }
  return 0;
}
Integer StrLIComp(const char* Str1, const char* Str2, Cardinal MaxLen) {
  for (Cardinal i = 0; i < MaxLen; ++i) {
    int d = int(Byte(UpCase(Str1[i]))) - int(Byte(UpCase(Str2[i])));
    if (d || !Str1[i]) return d;
  }
  return 0;
}
char* StrCopy(char* Dest, const char* Source) { return std::strcpy(Dest, Source); }
// MaxLen does not count the terminator, so Dest must have room for MaxLen + 1 characters.
char* StrLCopy(char* Dest, const char* Source, Cardinal MaxLen) {
  Cardinal i = 0;
  for (; i < MaxLen && Source[i]; ++i) Dest[i] = Source[i];
  Dest[i] = 0;
  return Dest;
}
char* StrPCopy(char* Dest, const String& Source) {
  // Copies by size, so zero bytes inside Source are carried over as well; the + 1 takes the
  // terminator, and Dest must hold it.
  std::memcpy(Dest, Source.c_str(), Source.size() + 1);
  return Dest;
}
char* StrPLCopy(char* Dest, const String& Source, Cardinal MaxLen) { return StrLCopy(Dest, Source.c_str(), MaxLen); }
char* StrCat(char* Dest, const char* Source) { return std::strcat(Dest, Source); }
char* StrScan(const char* Str, Char C) {
  // Like Delphi's, finding #0 gives the terminator.
  return const_cast<char*>(std::strchr(Str, C));
}
char* StrRScan(const char* Str, Char C) { return const_cast<char*>(std::strrchr(Str, C)); }
char* StrPos(const char* Str1, const char* Str2) {
  // An empty Str2 gives null, where strstr would return Str1; this matches Pos, which finds no
  // empty pattern.
  if (!Str1 || !Str2 || !*Str2) return nullptr;
  return const_cast<char*>(std::strstr(Str1, Str2));
}
char* StrUpper(char* Str) {
  for (char* p = Str; *p; ++p) *p = UpCase(*p);
  return Str;
}
char* StrLower(char* Str) {
  for (char* p = Str; *p; ++p) *p = LowCase(*p);
  return Str;
}

// ---- Integers ----

String IntToStr(Integer Value) { return std::to_string(Value); }
String IntToStr(Cardinal Value) { return std::to_string(Value); }
String IntToStr(Int64 Value) { return std::to_string(Value); }
String IntToStr(UInt64 Value) { return std::to_string(Value); }
String UIntToStr(UInt64 Value) { return std::to_string(Value); }

// Digits is a minimum width, never a cut: 255 with 4 Digits gives "00FF", and with 1 gives "FF".
// Padding stops at a total of 64 characters.
String IntToHex(UInt64 Value, Integer Digits) {
  static const char kHex[] = "0123456789ABCDEF";
  char buf[16];
  int n = 0;
  // Digits come out lowest first and are read back in reverse below. The do loop yields one "0"
  // for a zero Value, and 16 slots hold all of a 64-bit number.
  do {
    buf[n++] = kHex[Value & 15];
    Value >>= 4;
  } while (Value);
  String R;
  if (Digits > n) R.assign(size_t(std::min(Digits, 64) - n), '0');
  while (n) R += buf[--n];
  return R;
}
// Going through Cardinal keeps a negative number at 8 digits: -1 gives "FFFFFFFF" rather than 16
// F's.
String IntToHex(Integer Value, Integer Digits) { return IntToHex(UInt64(Cardinal(Value)), Digits); }
String IntToHex(Cardinal Value, Integer Digits) { return IntToHex(UInt64(Value), Digits); }
String IntToHex(Int64 Value, Integer Digits) { return IntToHex(UInt64(Value), Digits); }

namespace {
// Delphi's Val for integers: leading blanks, a sign, then decimal digits or "$"/"0x"/"0X" and hex digits,
// nothing after. A hex number may use all Bits bits (so "$FFFFFFFF" is -1 as an Integer).
bool ParseInt(const String& S, int Bits, Int64& Out) {
  size_t i = 0, n = S.size();
  while (i < n && S[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
  bool hex = false;
  if (i < n && S[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Rejects empty text, a lone sign and a bare hex prefix.
  if (i >= n) return false;
  UInt64 v = 0;
  if (hex) {
    const UInt64 limit = Bits == 64 ? ~UInt64(0) : (UInt64(1) << Bits) - 1;
    for (; i < n; ++i) {
      Char c = S[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      // Tested before the shift: if v exceeds limit >> 4, another digit would push bits beyond the
      // allowed width. Leading zeros do no harm.
      if (d < 0 || v > (limit >> 4)) return false;
      v = (v << 4) | UInt64(d);
    }
    // The bit pattern is the value: sign-extend from Bits.
    Int64 r = Bits == 64 ? Int64(v) : (v >> (Bits - 1)) ? Int64(v) - (Int64(1) << Bits) : Int64(v);
    // Negating as unsigned avoids signed overflow for the lowest value.
    Out = neg ? Int64(UInt64(0) - UInt64(r)) : r;
    // Brings a negated 32-bit result back into Integer range: "-$80000000" is 2147483648 after the
    // negation and wraps to -2147483648.
    if (Bits == 32) Out = Int64(Integer(UInt64(Out) & 0xFFFFFFFFu));
    return true;
  }
  // The negative range reaches one further than the positive, so the limit depends on the sign and
  // "-2147483648" is accepted while "2147483648" is not.
  const UInt64 maxMag = Bits == 64 ? (neg ? UInt64(1) << 63 : (UInt64(1) << 63) - 1)
                                   : (neg ? UInt64(1) << 31 : (UInt64(1) << 31) - 1);
  for (; i < n; ++i) {
    Char c = S[i];
    if (c < '0' || c > '9') return false;
    UInt64 d = UInt64(c - '0');
    // Rearranged form of v * 10 + d > maxMag that cannot overflow. For 32 bits with v = 214748364,
    // a 7 gives a bound of 214748364 and passes; an 8 gives 214748363 and fails.
    if (v > (maxMag - d) / 10) return false;
    v = v * 10 + d;
  }
  Out = neg ? Int64(UInt64(0) - v) : Int64(v);
  return true;
}
[[noreturn]] void RaiseInvalidInteger(const String& S) { throw EConvertError("'%s' is not a valid integer value", {S}); }
}  // namespace

Boolean TryStrToInt(const String& S, Integer& Value) {
  Int64 v;
  if (!ParseInt(S, 32, v)) return false;
  // ParseInt with 32 bits has already kept the number in Integer range, so the narrowing loses
  // nothing.
  Value = Integer(v);
  return true;
}
Integer StrToInt(const String& S) {
  Integer v;
  if (!TryStrToInt(S, v)) RaiseInvalidInteger(S);
  return v;
}
Integer StrToIntDef(const String& S, Integer Default) {
  Integer v;
  return TryStrToInt(S, v) ? v : Default;
}
Boolean TryStrToInt64(const String& S, Int64& Value) { return ParseInt(S, 64, Value); }
Int64 StrToInt64(const String& S) {
  Int64 v;
  if (!ParseInt(S, 64, v)) RaiseInvalidInteger(S);
  return v;
}
Int64 StrToInt64Def(const String& S, Int64 Default) {
  Int64 v;
  return ParseInt(S, 64, v) ? v : Default;
}

// ---- Booleans ----

String BoolToStr(Boolean B, Boolean UseBoolStrs) {
  // Without word lists, true is "-1"; TryStrToBool reads both "-1" and "0" back through its
  // numeric step.
  if (!UseBoolStrs) return B ? "-1" : "0";
  const auto& list = B ? TrueBoolStrs : FalseBoolStrs;
  return list.empty() ? String(B ? "True" : "False") : list.front();
}

// Tries the true words, then the false words, then a number where anything but 0 is true. A word
// in both lists therefore counts as true, and Value stays untouched when all three fail.
Boolean TryStrToBool(const String& S, Boolean& Value) {
  auto in = [&](const std::vector<String>& L, const char* Fallback) {
    if (L.empty()) return SameText(S, Fallback);
    for (const String& T : L)
      if (AnsiSameText(S, T)) return true;
    return false;
  };
  if (in(TrueBoolStrs, "True")) {
    Value = true;
    return true;
  }
  if (in(FalseBoolStrs, "False")) {
    Value = false;
    return true;
  }
  Extended f;
  if (TryStrToFloat(S, f)) {
    Value = f != 0;
    return true;
  }
  return false;
}
Boolean StrToBool(const String& S) {
  Boolean v;
  if (!TryStrToBool(S, v)) throw EConvertError("'%s' is not a valid boolean value", {S});
  return v;
}
Boolean StrToBoolDef(const String& S, Boolean Default) {
  Boolean v;
  return TryStrToBool(S, v) ? v : Default;
}
