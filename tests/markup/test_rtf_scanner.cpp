// The RTF tape and scanner: the cells that RTF text gives.
#include <gtest/gtest.h>

#include <chrono>

#include "SysUtils.h"
#include "VyxRTFLookupTable.h"
#include "VyxRTFScanner.h"

namespace {

// Subtracting the first control word code gives the index into the word list. Code must therefore
// belong to a control word, and Render deals with the structural and text codes before it calls
// this.
String WordOf(Integer Code) {
  Integer Count = 0;
  const char* const* Words = VyxRTFControlWords(Count);
  return Words[Code - VyxRTFFirstControlWordCode];
}

// Gives each cell a short notation, so that a whole tape can be compared as one string. The
// structural and text codes are picked out first, which leaves WordOf only codes it can index.
String Render(const TVyxRTFTapeCell* C) {
  switch (C->CellCode()) {
    case rtfEOF: return "EOF";
    case rtfClosing: return "CLOSE";
    case rtfGroupStart: return "{";
    case rtfGroupEnd: return "}";
    case rtfText: return "[" + C->TextData() + "]";
    default: break;
  }
  // The cell's data is a wrapper, and the bytes sit in the memory stream inside it. The string is
  // built with the stream's size, so braces, line breaks and NUL bytes show up as they are.
  if (C->CellType() == ctBDATA) {
    auto* M = static_cast<TVyxRTFTapeCellBDATA*>(C->Data())->Data();
    return WordOf(C->CellCode()) + "<" + String(static_cast<const char*>(M->Memory()), size_t(M->Size())) + ">";
  }
  // A word without a parameter carries 0, so \b and \b0 both come out as b:0.
  return WordOf(C->CellCode()) + ":" + IntToStr(C->IntData());
}

// The cells before the end cell, as the parser's tape holds them (closing cell first and last).
String Scan(const String& Input) {
  TVyxRTFTape Tape;
  // Has to be there before the scan: later cells go in front of the first one, in the order they
  // arrive, so this one stays last. The checks of N - 1 and N - 2 below rest on that.
  Tape.AddCell(rtfClosing);
  TStringStream S(Input);
  TVyxRTFScanner Scanner(&S, &Tape);
  Scanner.Execute();
  EXPECT_TRUE(Scanner.Eof());
  EXPECT_EQ(S.Position(), S.Size());
  const Integer N = Tape.Count();
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile only in
  // functions that return void.
  EXPECT_GE(N, 2);
  EXPECT_EQ(Tape[N - 1]->CellCode(), rtfClosing);
  EXPECT_EQ(Tape[N - 2]->CellCode(), rtfEOF);
  String R;
  for (Integer I = 0; I < N - 2; ++I) {
    EXPECT_TRUE(Tape[I]->Ready());
    if (!R.empty()) R += ' ';
    R += Render(Tape[I]);
  }
  return R;
}

TEST(RTFTape, InsertsBeforeItsFirstCell) {
  TVyxRTFTape T;
  T.AddCell(rtfClosing);
  T.AddICell(83, 7);
  T.AddPCell(rtfText, "x");
  T.AddSCell(rtfText, "y");
  TStringStream Bytes("a{b");
  // From position 2 of "a{b" only one byte is left, so the size of 3 below tells a full copy from
  // a copy of the rest.
  Bytes.SetPosition(2);
  T.AddBCell(693, &Bytes);
  ASSERT_EQ(T.Count(), 5);
  EXPECT_EQ(T[4]->CellCode(), rtfClosing);
  EXPECT_EQ(T[4]->CellType(), ctDATA);
  EXPECT_EQ(T[0]->CellType(), ctIDATA);
  EXPECT_EQ(T[0]->IntData(), 7);
  EXPECT_EQ(T[1]->CellType(), ctPDATA);
  EXPECT_EQ(T[1]->TextData(), "x");
  EXPECT_EQ(T[2]->CellType(), ctSDATA);
  EXPECT_EQ(T[2]->TextData(), "y");
  ASSERT_EQ(T[3]->CellType(), ctBDATA);
  TMemoryStream* M = static_cast<TVyxRTFTapeCellBDATA*>(T[3]->Data())->Data();
  EXPECT_EQ(M->Size(), 3);  // the whole stream, whatever its position
  EXPECT_EQ(M->Position(), 0);
  for (Integer I = 0; I < T.Count(); ++I) EXPECT_TRUE(T[I]->Ready());
}

TEST(RTFTape, NewCellIsNotReady) {
  TVyxRTFTape T;
  // The base class's Add makes a cell without going through the tape's AddCell family. Nothing has
  // filled it or marked it ready, which shows the state a cell starts in.
  auto* C = static_cast<TVyxRTFTapeCell*>(T.TCollection::Add());
  EXPECT_FALSE(C->Ready());
  EXPECT_EQ(C->CellType(), ctDATA);
  EXPECT_EQ(C->CellCode(), 0);
  EXPECT_EQ(C->Data(), nullptr);
}

// Cells is written in Render's notation, with one blank between cells and without the end and
// closing cells.
struct ScanCase {
  const char* Name;
  String Input;
  String Cells;
};

class RTFScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(RTFScan, GivesTheCells) { EXPECT_EQ(Scan(GetParam().Input), GetParam().Cells); }

// One blank after a control word ends it and is dropped, so \fs20 Hello gives fs:20 and [Hello].
// The outcome of a {\* group hangs on its word: fonttbl is known, so the brace and the word
// appear, while unknownword makes the whole group vanish, both braces included. An escaped brace
// or backslash stays inside the running text cell and does not split it.
INSTANTIATE_TEST_SUITE_P(
    Part, RTFScan,
    ::testing::Values(
        ScanCase{"font_table", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}}",
                 "{ rtf:1 ansi:0 { fonttbl:0 { f:0 [Arial;] } } }"},
        ScanCase{"blank_after_parameter", "\\fs20 Hello", "fs:20 [Hello]"},
        ScanCase{"zero_then_word", "\\b0\\i", "b:0 i:0"},
        ScanCase{"negative", "\\li-720", "li:-720"},
        ScanCase{"capital_word", "\\B", "b:0"},
        ScanCase{"unknown_destination", "{\\*\\unknownword text}", ""},
        ScanCase{"known_destination", "{\\*\\fonttbl x}", "{ fonttbl:0 [x] }"},
        ScanCase{"escaped_brace", "a\\{b", "[a{b]"},
        ScanCase{"escaped_backslash", "a\\\\b", "[a\\b]"},
        ScanCase{"empty", "", ""}),
    [](const auto& I) { return std::string(I.param.Name); });

// Line breaks are skipped even inside a word and its number: \f, CR LF, s2, LF, 0 reads as fs:20.
// A backslash before a line break ends the text run but starts no word, so the par after it is
// plain text. An unknown word takes its number with it, and \foo12 x leaves only [x]. Skipping
// counts nested braces, so {a}{b{c}} inside an unknown group does not end it early.
INSTANTIATE_TEST_SUITE_P(
    More, RTFScan,
    ::testing::Values(
        ScanCase{"line_breaks_in_word", "\\f\r\ns2\n0 x\r\ny", "fs:20 [xy]"},
        ScanCase{"backslash_line_break_in_text", "ab\\\npar", "[ab] [par]"},
        ScanCase{"unknown_word_no_cell", "\\foo12 x", "[x]"},
        ScanCase{"control_symbols_dropped", "a\\*\\-\\_b", "[a] [b]"},
        ScanCase{"word_ends_at_other_char", "\\par;x", "par:0 [;x]"},
        ScanCase{"minus_without_digits", "\\li-x", "li:0 [x]"},
        ScanCase{"leading_escapes", "{\\\\x\\}}", "{ [\\x}] }"},
        ScanCase{"high_bytes_and_tabs", "\tA\xE9\x80", "[\tA\xE9\x80]"},
        ScanCase{"word_at_end", "\\par", "par:0"},
        ScanCase{"lone_backslash_at_end", "x\\", "[x]"},
        ScanCase{"lone_brace_at_end", "{", "{"},
        ScanCase{"unknown_destination_without_letters", "{\\*\\ x}y", "[y]"},
        ScanCase{"unknown_destination_brace_after_word", "{\\*\\zzz}y", "[y]"},
        ScanCase{"nested_skip", "{\\*\\zzz{a}{b{c}}}\\par", "par:0"},
        ScanCase{"skip_unclosed", "{\\*\\zzz{a", ""},
        ScanCase{"most_negative", "\\li-2147483648", "li:-2147483648"}),
    [](const auto& I) { return std::string(I.param.Name); });

// Each of these once ended a text run early, looped on the same backslash, or lost a byte.
INSTANTIATE_TEST_SUITE_P(
    Mended, RTFScan,
    ::testing::Values(
        ScanCase{"backslash_blank", "a\\ b", "[a b]"},
        ScanCase{"backslash_blank_first", "\\ b", "[ b]"},
        ScanCase{"backslash_digit", "\\1x\\2", "[1x2]"},
        ScanCase{"hex_byte", "{\\f1 Caf\\'e9;}", "{ f:1 [Caf\xE9;] }"},
        ScanCase{"hex_byte_first", "\\'41\\'4a", "[AJ]"},
        ScanCase{"bad_hex_dropped", "a\\'zz", "[azz]"},
        ScanCase{"hex_at_end", "a\\'4", "[a4]"},
        ScanCase{"nbsp", "a\\~b", "[a\xA0" "b]"},
        ScanCase{"bin_raw_bytes", "{\\pict\\bin4 {\\ }\\par}", "{ pict:0 bin<{\\ }> par:0 }"},
        ScanCase{"bin_keeps_line_breaks", "\\bin3 \r\n{x", "bin<\r\n{> [x]"},
        ScanCase{"bin_truncated", "\\bin10 ab", "bin<ab>"},
        ScanCase{"bin_zero", "\\bin0 ab", "bin:0 [ab]"},
        ScanCase{"skip_honours_escapes", "{\\*\\zzz a\\}b\\{c\\\\}x", "[x]"},
        ScanCase{"skip_honours_bin", "{\\*\\zzz\\bin3 }}}}x", "[x]"}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST(RTFScanner, ParameterOverflowRaises) {
  // The first two values lie one step outside the 32-bit range at either end, next to the
  // -2147483648 that the cases above accept. The third is too big for a signed 64-bit number as
  // well, so a wider accumulator alone would not catch it.
  for (const char* In : {"\\fs2147483648 x", "\\li-2147483649", "\\f99999999999999999999"}) {
    TVyxRTFTape Tape;
    TStringStream S(In);
    TVyxRTFScanner Scanner(&S, &Tape);
    EXPECT_THROW(Scanner.Execute(), EConvertError) << In;
  }
}

TEST(RTFScanner, StartsAtTheStreamPosition) {
  TVyxRTFTape Tape;
  Tape.AddCell(rtfClosing);
  TStringStream S("junk{\\par}");
  S.SetPosition(4);
  TVyxRTFScanner Scanner(&S, &Tape);
  Scanner.Execute();
  // Reading starts at offset 4, just past "junk", so the five cells are the open brace, par, the
  // close brace, the end cell and the closing cell. Had the scanner rewound the stream, a text
  // cell would come first and make six.
  ASSERT_EQ(Tape.Count(), 5);
  EXPECT_EQ(Tape[1]->CellCode(), RTFLookup("par"));
}

TEST(RTFScanner, EveryBackslashPairEnds) {
  // Every byte after a backslash, in text and at the start, must let the scan go on.
  for (int B = 0; B < 256; ++B) {
    // Tries each byte twice, once between text and once as the very last byte of the input. Adding
    // it as a single character keeps B = 0 in the string, where a C string would end.
    String In = String("a\\") + static_cast<Char>(B) + "z\\" + static_cast<Char>(B);
    TVyxRTFTape Tape;
    Tape.AddCell(rtfClosing);
    TStringStream S(In);
    TVyxRTFScanner Scanner(&S, &Tape);
    Scanner.Execute();
    ASSERT_TRUE(Scanner.Eof()) << B;
    EXPECT_EQ(Tape[Tape.Count() - 2]->CellCode(), rtfEOF) << B;
  }
}

// Deep groups and long runs are one pass: doubling the input at most about doubles the time.
TEST(RTFScanner, GrowsLinearly) {
  auto Time = [](Integer N) {
    String In;
    // The groups are opened N times before the first one closes, so the nesting is N deep as well
    // as the input long.
    for (Integer I = 0; I < N; ++I) In += "{\\b text\\'e9 ";
    for (Integer I = 0; I < N; ++I) In += "}";
    auto Best = std::chrono::nanoseconds::max();
    // Other load on the machine can only make a run slower, so the fastest of five is the
    // steadiest figure. Tape and stream are new for each run, and only Execute lies between the
    // two clock readings.
    for (int R = 0; R < 5; ++R) {
      TVyxRTFTape Tape;
      TStringStream S(In);
      TVyxRTFScanner Scanner(&S, &Tape);
      const auto T0 = std::chrono::steady_clock::now();
      Scanner.Execute();
      Best = std::min(Best, std::chrono::steady_clock::now() - T0);
    }
    return double(Best.count());
  };
  const double Small = Time(20000);
  const double Large = Time(40000);
  // Linear work gives a ratio near 2 and quadratic work one near 4. The limit of 3 lies between
  // them and leaves room for noise.
  EXPECT_LT(Large / Small, 3.0);
}

}  // namespace
