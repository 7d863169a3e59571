/*
 * Checks the Windows-1252 routines: case mapping, character classes, and conversion between the
 * code page, UTF-8 and UTF-16. The case test feeds in a string in which position and byte value
 * are the same, then compares each position with a hex table read through Expected. The conversion
 * tests join fixed rows, which pin down the awkward inputs, with round trips over all 256 bytes.
 * The tests share constant tables and no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

// Windows-1252 case mapping of every byte, produced independently (Python's cp1252 codec with
// str.upper/str.lower, keeping a byte whose mapping leaves the code page or is more than one byte).
const char* const kUpper[16] = {
    "000102030405060708090A0B0C0D0E0F", "101112131415161718191A1B1C1D1E1F", "202122232425262728292A2B2C2D2E2F",
    "303132333435363738393A3B3C3D3E3F", "404142434445464748494A4B4C4D4E4F", "505152535455565758595A5B5C5D5E5F",
    "604142434445464748494A4B4C4D4E4F", "505152535455565758595A7B7C7D7E7F", "808182838485868788898A8B8C8D8E8F",
    "909192939495969798998A9B8C9D8E9F", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF",
    "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF", "D0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF", "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF",
    "D0D1D2D3D4D5D6F7D8D9DADBDCDDDE9F"};
// Laid out like kUpper: the high half of the byte picks the string, the low half the pair of hex
// digits within it.
const char* const kLower[16] = {
    "000102030405060708090A0B0C0D0E0F", "101112131415161718191A1B1C1D1E1F", "202122232425262728292A2B2C2D2E2F",
    "303132333435363738393A3B3C3D3E3F", "406162636465666768696A6B6C6D6E6F", "707172737475767778797A5B5C5D5E5F",
    "606162636465666768696A6B6C6D6E6F", "707172737475767778797A7B7C7D7E7F", "808182838485868788899A8B9C8D9E8F",
    "909192939495969798999A9B9C9D9EFF", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF",
    "E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF", "F0F1F2F3F4F5F6D7F8F9FAFBFCFDFEDF", "E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF",
    "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"};

// B must be 0..255. For 0xE9 (233) the row is 14 and the offset 9 * 2 = 18, where kUpper has "C9",
// so the result is 0xC9.
int Expected(const char* const* Table, int B) {
  return std::stoi(std::string(Table[B / 16] + (B % 16) * 2, 2), nullptr, 16);
}

// Appends byte by byte because the first one is zero, and a C string literal would end there.
// Position b holds byte b, which the tests rely on when they index the converted strings.
String AllBytes() {
  String s;
  for (int b = 0; b < 256; ++b) s += char(b);
  return s;
}

}  // namespace

TEST(CodePage, UpperAndLowerCaseOfEveryByte) {
  const String all = AllBytes();
  const String up = AnsiUpperCase(all), lo = AnsiLowerCase(all);
  const String asciiUp = UpperCase(all);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // Without the Byte cast a char above 0x7F would be negative where char is signed, and could
    // not equal the expected 128..255.
    EXPECT_EQ(Byte(up[size_t(b)]), Expected(kUpper, b));
    EXPECT_EQ(Byte(lo[size_t(b)]), Expected(kLower, b));
    EXPECT_EQ(Byte(CharUpper1252(char(b))), Expected(kUpper, b));
    // UpperCase touches a..z only.
    EXPECT_EQ(Byte(asciiUp[size_t(b)]), (b >= 'a' && b <= 'z') ? b - 32 : b);
  }
  EXPECT_EQ(Byte(CharUpper1252('\xE9')), 0xC9);
  EXPECT_EQ(Byte(CharUpper1252('\x9A')), 0x8A);
  // Lower and upper case are usually 0x20 apart, but not here: 0xFF - 0x20 is 0xDF, the sharp s,
  // while the capital Y with diaeresis is at 0x9F.
  EXPECT_EQ(Byte(CharUpper1252('\xFF')), 0x9F);
  // The micro sign's capital is a Greek letter outside the code page, and sharp s becomes two
  // letters, so both bytes stay as they are.
  EXPECT_EQ(Byte(CharUpper1252('\xB5')), 0xB5);
  EXPECT_EQ(Byte(CharUpper1252('\xDF')), 0xDF);
}

TEST(CodePage, CharacterClasses) {
  struct Row {
    int Byte_;
    // A letter need not have a case: 0xAA is Alpha but neither Upper nor Lower. 0xB2, the
    // superscript two, counts as punctuation and not as a digit. 0x81 answers false to everything
    // here, which leaves it in the control group of the loop below.
    bool Alpha, Upper, Lower, Digit, Space, Punct;
  } rows[] = {
      {'A', 1, 1, 0, 0, 0, 0},  {'z', 1, 0, 1, 0, 0, 0},  {'5', 0, 0, 0, 1, 0, 0},  {' ', 0, 0, 0, 0, 1, 0},
      {'\t', 0, 0, 0, 0, 1, 0}, {'!', 0, 0, 0, 0, 0, 1},  {'_', 0, 0, 0, 0, 0, 1},  {0xC9, 1, 1, 0, 0, 0, 0},
      {0xE9, 1, 0, 1, 0, 0, 0}, {0x8A, 1, 1, 0, 0, 0, 0}, {0x9F, 1, 1, 0, 0, 0, 0}, {0xDF, 1, 0, 1, 0, 0, 0},
      {0xAA, 1, 0, 0, 0, 0, 0}, {0xA0, 0, 0, 0, 0, 1, 0}, {0xA6, 0, 0, 0, 0, 0, 1}, {0xD7, 0, 0, 0, 0, 0, 1},
      {0xF7, 0, 0, 0, 0, 0, 1}, {0x80, 0, 0, 0, 0, 0, 1}, {0xB2, 0, 0, 0, 0, 0, 1}, {0x81, 0, 0, 0, 0, 0, 0},
      {0x00, 0, 0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Byte_);
    char c = char(r.Byte_);
    EXPECT_EQ(IsCharAlpha(c), r.Alpha);
    EXPECT_EQ(IsCharUpper(c), r.Upper);
    EXPECT_EQ(IsCharLower(c), r.Lower);
    EXPECT_EQ(IsCharDigit(c), r.Digit);
    EXPECT_EQ(IsCharSpace(c), r.Space);
    EXPECT_EQ(IsCharPunct(c), r.Punct);
    EXPECT_EQ(IsCharAlphaNumeric(c), r.Alpha || r.Digit);
  }
  // Every byte is in exactly one of letter/digit, space, punctuation, control.
  for (int b = 0; b < 256; ++b) {
    Byte k = CharClass1252(char(b));
    // Each bool() turns a masked value into 0 or 1, so the sum counts groups whatever the bit
    // values are. Tab is a space in the rows above, so it must not carry ccCntrl as well, or the
    // sum would be 2.
    int groups = bool(k & (ccAlpha | ccDigit)) + bool(k & ccSpace) + bool(k & ccPunct) + bool(k & ccCntrl);
    EXPECT_EQ(groups, 1) << b;
  }
}

TEST(CodePage, Utf8Conversions) {
  struct Row {
    const char* Id;
    // The infinity row splits its literal because b is a hex digit and would otherwise be read as
    // part of the \x9E escape.
    String Utf8, Ansi;
  } rows[] = {
      {"ascii", "abc", "abc"},
      {"latin1", "caf\xC3\xA9", "caf\xE9"},
      {"euro", "\xE2\x82\xAC", "\x80"},
      {"ydiaeresis_cap", "\xC5\xB8", "\x9F"},
      {"no_cp1252_form", "a\xE2\x88\x9E" "b", "a?b"},        // U+221E
      {"astral", "\xF0\x9F\x98\x80", "?"},                   // one character, one '?'
      {"invalid_lone_byte", "caf\xE9", "caf\xE9"},           // Latin-1 text passed as UTF-8
      {"invalid_truncated", "x\xC3", "x\xC3"},
      {"overlong", "\xC0\xAF", "\xC0\xAF"},
      {"surrogate_encoded", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    // Two different fallbacks are covered. A valid character without a code page form becomes one
    // '?', even if it took four bytes, while text that is not valid UTF-8 comes back unchanged, as
    // "caf\xE9" does.
    EXPECT_EQ(Utf8ToAnsi(r.Utf8), r.Ansi);
  }
  // Every byte of the code page survives code page -> UTF-8 -> code page and code page -> UTF-16 -> code page.
  const String all = AllBytes();
  EXPECT_TRUE(IsValidUtf8(AnsiToUtf8(all)));
  // Holds for bytes with no assigned character too, such as 0x81, so the conversions must map
  // those to something that leads back to the same byte.
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
  EXPECT_EQ(AnsiToUtf8("\x80\x9A"), "\xE2\x82\xAC\xC5\xA1");
  // Two bytes for '/', which fits in one; UTF-8 accepts only the shortest form.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
}

TEST(CodePage, WideConversions) {
  WideString w = Utf8ToWide("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Ten bytes become five units. The last character is U+1F600: less 0x10000 that is 0xF600, whose
  // top ten bits give 0xD83D and whose low ten bits give 0xDE00.
  EXPECT_EQ(w, (WideString{u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(WideToUtf8(w), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF8Decode(UTF8Encode(w)), w);
  EXPECT_EQ(WideToUtf8(WideString{0xD800, u'x'}), "\xEF\xBF\xBDx");  // unpaired surrogate
  // The surrogate pair counts as one character and yields a single '?'.
  EXPECT_EQ(WideToAnsi(w), "A\xE9\x80?");
  EXPECT_EQ(AnsiToWide("\x8C"), WideString(1, char16_t(0x152)));
  EXPECT_EQ(WideUpperCase(u"stra\u00DFe \u00E9\u0161\u00FF"), u"STRA\u00DFE \u00C9\u0160\u0178");

  WideChar buf[4];
  // The size includes the terminator, so 4 leaves room for three characters.
  StringToWideChar("abcdef", buf, 4);
  EXPECT_EQ(WideString(buf), u"abc");
  EXPECT_EQ(WideCharToString(u"x\u20ACy"), "x\x80y");
  EXPECT_EQ(WideCharLenToString(u"hello", 2), "he");
}
