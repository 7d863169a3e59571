/*
 * Lookup tables built at compile time answer questions about the case and class of a byte, and one
 * 32-entry array relates bytes 0x80..0x9F to UTF-16. The conversions go through a few shared
 * steps: AnsiCharToWide and WideCharToAnsiExact translate single characters, while DecodeUtf8 and
 * AppendUtf8 handle single UTF-8 sequences. The string functions loop over these steps and decide
 * what replaces a character that cannot be converted. Nothing here changes shared state, so calls
 * do not depend on their order.
 */
#include "CodePage.h"

#include <algorithm>
#include <array>

namespace {

// UTF-16 of the bytes 0x80..0x9F; the unassigned ones keep their C1 control number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr bool Unassigned(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Indexed by the unsigned byte value. Callers must cast Char to Byte first, because a signed char
// above 0x7F would give a negative index.
struct Tables {
  std::array<Byte, 256> Upper{}, Lower{}, Class{};
  constexpr Tables() {
    for (int b = 0; b < 256; ++b) {
      Upper[b] = Lower[b] = Byte(b);
      // 0xD7 is the multiplication sign, which sits in the middle of the capital letters; 0xF7,
      // the division sign, is left out of the lower-case range for the same reason.
      bool up = (b >= 'A' && b <= 'Z') || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9F ||
                (b >= 0xC0 && b <= 0xDE && b != 0xD7);
      bool lo = (b >= 'a' && b <= 'z') || b == 0x83 || b == 0x9A || b == 0x9C || b == 0x9E || b == 0xB5 ||
                (b >= 0xDF && b != 0xF7);
      Byte c = 0;
      if (up) c |= ccUpper | ccAlpha;
      if (lo) c |= ccLower | ccAlpha;
      if (b == 0x88 || b == 0xAA || b == 0xBA) c |= ccAlpha;  // modifier letter and ordinal indicators
      if (b >= '0' && b <= '9') c |= ccDigit;
      // The tests run as a chain, so a byte gets one of space, control or punctuation. Bytes 9..13
      // are below 32 as well, and count as space because that test comes first.
      if ((b >= 9 && b <= 13) || b == ' ' || b == 0xA0) c |= ccSpace;
      else if (b < 32 || b == 127 || Unassigned(b)) c |= ccCntrl;
      else if (!(c & (ccAlpha | ccDigit))) c |= ccPunct;
      Class[b] = c;
    }
    // Fills both directions from the lower-case member of a pair: 0xE9 gives u = 0xC9, so
    // Upper[0xE9] = 0xC9 and Lower[0xC9] = 0xE9. Lower-case letters with no partner in the code
    // page (0x83, 0xB5, 0xDF) leave u at -1 and keep mapping to themselves.
    for (int b = 0; b < 256; ++b) {
      int u = -1;
      if (b >= 'a' && b <= 'z') u = b - 32;
      else if (b == 0x9A || b == 0x9C || b == 0x9E) u = b - 0x10;
      else if (b == 0xFF) u = 0x9F;
      else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) u = b - 32;
      if (u >= 0) {
        Upper[b] = Byte(u);
        Lower[u] = Byte(b);
      }
    }
  }
};
constexpr Tables kTables;

// Reverse map for U+0080..U+FFFF outside Latin-1: only the 27 characters of 0x80..0x9F.
bool HighToAnsi(char16_t W, Char& C) {
  // U+20AC matches index 0 and gives byte 0x80. The five unassigned slots hold their own number,
  // so U+0081 finds byte 0x81 again, while U+0080 matches nothing.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == W) {
      C = Char(0x80 + i);
      return true;
    }
  return false;
}

// Decodes one well-formed UTF-8 sequence at S[i]; returns its length, or 0 when the bytes there are not one.
size_t DecodeUtf8(const std::string& S, size_t i, char32_t& CP) {
  const auto b = [&](size_t k) { return Byte(S[k]); };
  Byte c = b(i);
  if (c < 0x80) {
    CP = c;
    return 1;
  }
  size_t n;
  char32_t min;
  // Leads 0xC0 and 0xC1 could start only overlong forms, and leads above 0xF4 only values past
  // U+10FFFF, so they are refused here. The bytes E2 82 AC build 0x2, 0x82, then 0x20AC.
  if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, CP = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, CP = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, CP = c & 0x07;
  else return 0;
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (i + n > S.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    CP = (CP << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not exclude every bad form: E0 80 80 has the right shape but decodes
  // to 0, below the minimum 0x800 for three bytes.
  if (CP < min || CP > 0x10FFFF || (CP >= 0xD800 && CP <= 0xDFFF)) return 0;
  return n;
}

// Does no checking of its own, so callers must pass a valid code point; WideToUtf8 replaces lone
// surrogates before calling.
void AppendUtf8(std::string& Out, char32_t CP) {
  if (CP < 0x80) {
    Out += char(CP);
  } else if (CP < 0x800) {
    Out += char(0xC0 | (CP >> 6));
    Out += char(0x80 | (CP & 0x3F));
  } else if (CP < 0x10000) {
    Out += char(0xE0 | (CP >> 12));
    Out += char(0x80 | ((CP >> 6) & 0x3F));
    Out += char(0x80 | (CP & 0x3F));
  } else {
    Out += char(0xF0 | (CP >> 18));
    Out += char(0x80 | ((CP >> 12) & 0x3F));
    Out += char(0x80 | ((CP >> 6) & 0x3F));
    Out += char(0x80 | (CP & 0x3F));
  }
}

}  // namespace

Byte CharClass1252(Char C) { return kTables.Class[Byte(C)]; }
Char CharUpper1252(Char C) { return Char(kTables.Upper[Byte(C)]); }
Char CharLower1252(Char C) { return Char(kTables.Lower[Byte(C)]); }
bool IsCharAlpha(Char C) { return CharClass1252(C) & ccAlpha; }
bool IsCharAlphaNumeric(Char C) { return CharClass1252(C) & (ccAlpha | ccDigit); }
bool IsCharUpper(Char C) { return CharClass1252(C) & ccUpper; }
bool IsCharLower(Char C) { return CharClass1252(C) & ccLower; }
bool IsCharDigit(Char C) { return CharClass1252(C) & ccDigit; }
bool IsCharSpace(Char C) { return CharClass1252(C) & ccSpace; }
bool IsCharPunct(Char C) { return CharClass1252(C) & ccPunct; }

void CharUpperBuff1252(char* Buf, size_t Len) {
  for (size_t i = 0; i < Len; ++i) Buf[i] = CharUpper1252(Buf[i]);
}
void CharLowerBuff1252(char* Buf, size_t Len) {
  for (size_t i = 0; i < Len; ++i) Buf[i] = CharLower1252(Buf[i]);
}

WideChar AnsiCharToWide(Char C) {
  Byte b = Byte(C);
  return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : WideChar(b);
}

bool WideCharToAnsiExact(WideChar W, Char& C) {
  // Outside 0x80..0x9F the code page agrees with the first 256 Unicode values, so the number is
  // the byte. The gap has to go through the table.
  if (W < 0x80 || (W >= 0xA0 && W <= 0xFF)) {
    C = Char(W);
    return true;
  }
  return HighToAnsi(W, C);
}

Char WideCharToAnsi(WideChar W) {
  Char C;
  return WideCharToAnsiExact(W, C) ? C : '?';
}

WideString AnsiToWide(const String& S) {
  WideString R;
  R.reserve(S.size());
  for (Char C : S) R += AnsiCharToWide(C);
  return R;
}

String WideToAnsi(const WideString& S) {
  String R;
  R.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    WideChar W = S[i];
    // A surrogate pair is one character, so one '?'.
    if (W >= 0xD800 && W <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) ++i;
    // For a pair, W is still the high surrogate, which has no code-page form and therefore yields
    // the '?'.
    R += WideCharToAnsi(W);
  }
  return R;
}

WideString Utf8ToWide(const UTF8String& S) {
  WideString R;
  R.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    char32_t CP;
    size_t n = DecodeUtf8(S, i, CP);
    if (n == 0) {
      // Consumes a single byte and tries again at the next one, so a valid sequence right after a
      // bad byte is still decoded.
      R += AnsiCharToWide(S[i]);
      ++i;
      continue;
    }
    i += n;
    if (CP >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten bits
      // 0x200 give 0xDE00.
      CP -= 0x10000;
      R += char16_t(0xD800 + (CP >> 10));
      R += char16_t(0xDC00 + (CP & 0x3FF));
    } else {
      R += char16_t(CP);
    }
  }
  return R;
}

UTF8String WideToUtf8(const WideString& S) {
  UTF8String R;
  R.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    char32_t W = S[i];
    if (W >= 0xD800 && W <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      W = 0x10000 + ((W - 0xD800) << 10) + (S[i + 1] - 0xDC00);
      ++i;
    } else if (W >= 0xD800 && W <= 0xDFFF) {
      // Reached by a low surrogate with no high one before it, or a high one with no low one after
      // it.
      W = 0xFFFD;
    }
    AppendUtf8(R, W);
  }
  return R;
}

WideString UTF8Decode(const UTF8String& S) { return Utf8ToWide(S); }
UTF8String UTF8Encode(const WideString& S) { return WideToUtf8(S); }
UTF8String UTF8Encode(const String& S) { return AnsiToUtf8(S); }

String Utf8ToAnsi(const UTF8String& S) {
  String R;
  R.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    char32_t CP;
    size_t n = DecodeUtf8(S, i, CP);
    if (n == 0) {
      R += S[i];  // not UTF-8: the byte stands for itself
      ++i;
      continue;
    }
    i += n;
    Char C;
    // The range test must come before the narrowing cast: U+10041 cut to 16 bits would be 0x41 and
    // come out as 'A'.
    R += (CP <= 0xFFFF && WideCharToAnsiExact(WideChar(CP), C)) ? C : '?';
  }
  return R;
}

UTF8String AnsiToUtf8(const String& S) {
  UTF8String R;
  // A guess at the size, not a limit: one byte of input can become up to three of UTF-8, as 0x80
  // does.
  R.reserve(S.size() + S.size() / 2);
  for (Char C : S) AppendUtf8(R, AnsiCharToWide(C));
  return R;
}

bool IsValidUtf8(const UTF8String& S) {
  for (size_t i = 0; i < S.size();) {
    char32_t CP;
    size_t n = DecodeUtf8(S, i, CP);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

WideChar* StringToWideChar(const String& Source, WideChar* Dest, Integer DestSize) {
  if (!Dest || DestSize <= 0) return Dest;
  // DestSize counts the terminator: with 5 units and 10 source characters, four are copied and
  // Dest[4] becomes 0.
  size_t n = std::min(Source.size(), size_t(DestSize - 1));
  for (size_t i = 0; i < n; ++i) Dest[i] = AnsiCharToWide(Source[i]);
  Dest[n] = 0;
  return Dest;
}

Integer WStrLen(const WideChar* Str) {
  Integer n = 0;
  if (Str)
    while (Str[n]) ++n;
  return n;
}

// A null Source has length 0 and gives an empty string.
String WideCharToString(const WideChar* Source) { return WideCharLenToString(Source, WStrLen(Source)); }

String WideCharLenToString(const WideChar* Source, Integer SourceLen) {
  if (!Source || SourceLen <= 0) return String();
  return WideToAnsi(WideString(Source, size_t(SourceLen)));
}
