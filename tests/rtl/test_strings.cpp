/*
 * Checks the string, number and math routines reached through Math.h and SysUtils.h, largely by
 * running tables of inputs against expected results. The row loops open a SCOPED_TRACE, so a
 * failure names its row, and non-fatal EXPECT checks let the remaining rows run. String positions
 * count from 1, while PChar results are pointers that the tests turn into offsets from 0. Two
 * globals matter: the conversions that pass no settings expect the dot as decimal separator, and
 * the random test sets RandSeed before each expected sequence.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Math.h"
#include "SysUtils.h"

TEST(Strings, OneBasedRoutines) {
  EXPECT_EQ(Pos("lo", "hello lo"), 4);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("x", ""), 0);
  // The offset says where the search starts, but the result still counts from the start of the
  // string: searching from 5 skips the match at 4 and reports 7. From 8 just the final "o" is
  // left, so "lo" no longer fits.
  EXPECT_EQ(PosEx("lo", "hello lo", 5), 7);
  EXPECT_EQ(PosEx("lo", "hello lo", 8), 0);
  EXPECT_EQ(PosEx("o", "hello", 6), 0);
  EXPECT_EQ(PosEx("h", "hello", 0), 0);

  // An Index below 1 is raised to 1 without shortening Count, so {-5, 2} still yields two
  // characters. A Count past the end is cut to what remains, and a start past the end or a Count
  // of zero or less yields an empty string.
  struct CopyRow {
    Integer Index, Count;
    const char* Expected;
  } copies[] = {{1, 3, "hel"}, {0, 2, "he"}, {-5, 2, "he"}, {4, 100, "lo"}, {6, 1, ""}, {2, 0, ""}, {2, -1, ""}};
  for (const CopyRow& r : copies) {
    SCOPED_TRACE(std::to_string(r.Index) + "," + std::to_string(r.Count));
    EXPECT_EQ(Copy("hello", r.Index, r.Count), r.Expected);
  }
  EXPECT_EQ(Copy("hello", 3), "llo");

  // The edits below build on one another, so changing one step changes the expectations after it.
  // Delete ignores an index of 0, whereas Insert clamps: 99 appends and -3 prepends.
  String s = "hello";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "hlo");
  Delete(s, 0, 5);  // outside: nothing
  EXPECT_EQ(s, "hlo");
  Delete(s, 3, 99);
  EXPECT_EQ(s, "hl");
  Insert("XY", s, 2);
  EXPECT_EQ(s, "hXYl");
  Insert("!", s, 99);
  EXPECT_EQ(s, "hXYl!");
  Insert("<", s, -3);
  EXPECT_EQ(s, "<hXYl!");
  SetLength(s, 2);
  EXPECT_EQ(s, "<h");
  SetLength(s, 3);
  // Growing pads with a zero character. The explicit length 3 keeps that zero in the expected
  // value, since a plain literal would be read only up to it.
  EXPECT_EQ(s, String("<h\0", 3));
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(Strings, TrimStripsEveryControlCharacter) {
  // The length of 7 is needed because the first character is zero and would otherwise end the
  // string at once.
  const String ctl = String("\0\x01\t\n\r\x1F ", 7);
  EXPECT_EQ(Trim(ctl + "a b" + ctl), "a b");
  EXPECT_EQ(TrimLeft(ctl + "a "), "a ");
  EXPECT_EQ(TrimRight(" a" + ctl), " a");
  EXPECT_EQ(Trim(ctl), "");
  // Bytes above 127, the no-break space included, are text.
  EXPECT_EQ(Trim("\xA0x\xE9"), "\xA0x\xE9");
  EXPECT_EQ(Trim(WideString(u"\t w \u00A0")), u"w \u00A0");
}

TEST(Strings, Comparisons) {
  EXPECT_LT(CompareStr("ABC", "abc"), 0);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_GT(CompareText("abd", "ABC"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  // The two bytes are the lower and upper case of one accented letter in code page 1252. SameText
  // must keep them apart, while AnsiSameText on the next line folds them.
  EXPECT_FALSE(SameText("\xE9", "\xC9"));      // ASCII folding only
  EXPECT_TRUE(AnsiSameText("\xE9t\xE9", "\xC9T\xC9"));
  EXPECT_TRUE(AnsiSameText("\x9A\xFF", "\x8A\x9F"));
  // The literals are split after \xDF because a following "e" or "E" would be read as another hex
  // digit of the escape.
  EXPECT_EQ(AnsiCompareText("stra\xDF" "e", "STRA\xDF" "E"), 0);
  // Plain byte order would put "B" (66) before "a" (97), so this fails if AnsiCompareStr falls
  // back to comparing bytes.
  EXPECT_LT(AnsiCompareStr("a", "B"), 0);      // letters before case
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);      // then lower case first
  EXPECT_GT(AnsiCompareStr("Ab", "ab"), 0);
  EXPECT_EQ(AnsiCompareStr("x", "x"), 0);
  EXPECT_TRUE(StartsText("HEL", "hello"));
  EXPECT_TRUE(EndsStr("lo", "hello"));
  EXPECT_FALSE(EndsStr("hello!", "hello"));
  EXPECT_TRUE(ContainsText("Caf\xC9", "\xE9"));
  // List indexes count from 0 and a miss gives -1, unlike Pos, which counts from 1 and gives 0.
  EXPECT_EQ(AnsiIndexText("B", {"a", "b", "c"}), 1);
  EXPECT_EQ(AnsiIndexStr("B", {"a", "b", "c"}), -1);
}

TEST(Strings, StringReplace) {
  // The search resumes after each match and never looks at inserted text: "aaaa" with "aa" gives
  // two replacements, and replacing "a" by "aa" ends after one. An empty pattern leaves the input
  // unchanged.
  struct Row {
    const char* Id;
    String S, Old, New;
    TReplaceFlags Flags;
    String Expected;
  } rows[] = {
      {"first_only", "a.b.c", ".", "/", {}, "a/b.c"},
      {"all", "a.b.c", ".", "/", rfReplaceAll, "a/b/c"},
      {"case_sensitive_miss", "Abc abc", "ABC", "x", rfReplaceAll, "Abc abc"},
      {"ignore_case", "Abc abc", "ABC", "x", rfReplaceAll | rfIgnoreCase, "x x"},
      {"ignore_case_braces", "Abc abc", "ABC", "x", {rfReplaceAll, rfIgnoreCase}, "x x"},
      {"ignore_case_cp1252", "\xE9t\xC9", "\xC9", "e", rfReplaceAll | rfIgnoreCase, "ete"},
      {"no_overlap", "aaaa", "aa", "b", rfReplaceAll, "bb"},
      {"grows", "a", "a", "aa", rfReplaceAll, "aa"},
      {"empty_pattern", "abc", "", "x", rfReplaceAll, "abc"},
      {"keeps_case_of_rest", "Hello World", "o", "0", rfReplaceAll | rfIgnoreCase, "Hell0 W0rld"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    EXPECT_EQ(StringReplace(r.S, r.Old, r.New, r.Flags), r.Expected);
  }
}

TEST(Strings, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  // AnsiExtractQuotedStr moves the caller's pointer. It ends just past the closing quote, or on
  // the terminating zero if the quote is never closed, and stays put when the text does not begin
  // with a quote.
  const char* src = "'it''s' rest";
  EXPECT_EQ(AnsiExtractQuotedStr(src, '\''), "it's");
  EXPECT_STREQ(src, " rest");
  const char* open = "'unterminated";
  EXPECT_EQ(AnsiExtractQuotedStr(open, '\''), "unterminated");
  EXPECT_EQ(*open, '\0');
  const char* none = "plain";
  EXPECT_EQ(AnsiExtractQuotedStr(none, '\''), "");
  EXPECT_STREQ(none, "plain");
}

TEST(Strings, AnsiDequotedStrTakesWhatIsExtracted) {
  // When extraction yields nothing, the input comes back as it was. That covers unquoted text, but
  // also "''" and a lone quote, which therefore keep their quotes.
  struct Case {
    const char* Id;
    const char* S;
    const char* Expected;
  } cases[] = {
      {"quoted", "'a''b'", "a'b"},
      {"text after the closing quote", "'a' 'b'", "a"},
      {"letter after the closing quote", "'a'b", "a"},
      {"unterminated", "'abc", "abc"},
      {"not quoted", "x", "x"},
      {"quote inside only", "a'b'", "a'b'"},
      {"empty quotes give S", "''", "''"},
      {"a lone quote gives S", "'", "'"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(AnsiDequotedStr(c.S, '\''), c.Expected);
  }
  EXPECT_EQ(AnsiDequotedStr("\"a\"b", '"'), "a");
}

TEST(Strings, LineBreaksAndDelimiters) {
  // Both "\r\n" and "\n\r" count as one break, so "d\n\re" gets a single break between d and e.
  EXPECT_EQ(AdjustLineBreaks("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\n\r\nb", tlbsLF), "a\n\nb");
  // "The quick" takes 9 columns and " brown" would pass 10, so the line breaks there and the blank
  // at the break is dropped.
  EXPECT_EQ(WrapText("The quick brown fox jumps", 10), "The quick\r\nbrown fox\r\njumps");
  EXPECT_EQ(WrapText("short", 10), "short");
  EXPECT_EQ(WrapText("abcdefghijkl mn", 5), "abcdefghijkl\r\nmn");  // no break inside a word
  // The limit is 3, yet the quoted part stays whole because blanks inside quotes are not break
  // points.
  EXPECT_EQ(WrapText("a 'b c d e' f", "\n", TSysCharSet{' '}, 3), "a\n'b c d e'\nf");
  EXPECT_EQ(LastDelimiter("/\\", "a/b\\c.txt"), 4);
  EXPECT_EQ(LastDelimiter(".", "abc"), 0);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
}

TEST(Strings, IsValidIdent) {
  // With Dots set, each part between dots must itself be an identifier, so "a..b" and "a." fail on
  // their empty parts. Accented letters are refused.
  struct Row {
    const char* S;
    bool Dots, Expected;
  } rows[] = {{"Foo", false, true}, {"_a1", false, true},  {"1a", false, false}, {"", false, false},
              {"a.b", false, false}, {"a.b", true, true}, {"a..b", true, false}, {"a.", true, false},
              {"\xE9t\xE9", false, false}, {"a b", false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.S);
    EXPECT_EQ(IsValidIdent(r.S, r.Dots), r.Expected);
  }
}

TEST(Strings, PCharRoutines) {
  char buf[16];
  // The limit of 5 excludes the terminating zero, so the buffer needs at least 6 bytes. The later
  // checks on buf search this shortened "hello".
  StrPLCopy(buf, "hello world", 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(StrLen(buf), 5u);
  EXPECT_EQ(StrPas(nullptr), "");
  EXPECT_EQ(StrIComp("ABC", "abc"), 0);
  EXPECT_LT(StrComp("ABC", "abc"), 0);
  EXPECT_EQ(StrLComp("abcX", "abcY", 3), 0);
  EXPECT_EQ(StrPos(buf, "ll") - buf, 2);
  EXPECT_EQ(StrRScan(buf, 'l') - buf, 3);
  EXPECT_TRUE(CompareMem("abc", "abd", 2));
  EXPECT_FALSE(CompareMem("abc", "abd", 3));
}

TEST(Numbers, IntToStrAndHex) {
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type and could select another overload.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64(-9223372036854775807LL - 1)), "-9223372036854775808");
  EXPECT_EQ(IntToStr(Cardinal(4294967295u)), "4294967295");
  // The second argument is a minimum width: longer values are not cut. A negative number shows the
  // full width of its type, 8 digits for Integer and 16 for Int64.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0x1F, 8), "0000001F");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(Numbers, StrToIntAcceptsDelphiForms) {
  // Hex digits fill the 32-bit pattern, so "$FFFFFFFF" is -1 rather than an overflow. Leading
  // blanks are accepted, but the next test shows that trailing ones are not.
  struct Row {
    const char* S;
    Integer Expected;
  } rows[] = {{"0", 0},          {"42", 42},       {"-42", -42},         {"+7", 7},
              {"  12", 12},      {"$FF", 255},     {"$ff", 255},         {"0x1A", 26},
              {"0X1a", 26},      {"-$10", -16},    {"$FFFFFFFF", -1},    {"2147483647", 2147483647},
              {"-2147483648", -2147483647 - 1},    {"007", 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.S);
    EXPECT_EQ(StrToInt(r.S), r.Expected);
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
}

TEST(Numbers, ConversionErrorsCarryTheText) {
  // Each text must fail in three ways: StrToInt throws and quotes the text unchanged, TryStrToInt
  // leaves its output at 99, and StrToIntDef returns the default. "2147483648" is one past the
  // largest Integer.
  const char* badInts[] = {"", " ", "12 ", "1.5", "abc", "$", "0x", "$G1", "2147483648", "-2147483649",
                           "$100000000", "+-1", "1e3"};
  for (const char* s : badInts) {
    SCOPED_TRACE(s);
    try {
      StrToInt(s);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + String(s) + "' is not a valid integer value");
    }
    Integer v = 99;
    EXPECT_FALSE(TryStrToInt(s, v));
    EXPECT_EQ(v, 99);
    EXPECT_EQ(StrToIntDef(s, -5), -5);
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  // Overflow such as "1e99999" is an error, whereas the next test accepts "1e-99999" as zero. The
  // "0x" form is valid for integers but not here.
  const char* badFloats[] = {"", "abc", "1.2.3", "1e", "1e+", "--1", "1,5", "0x10", "1e99999"};
  for (const char* s : badFloats) {
    SCOPED_TRACE(s);
    try {
      StrToFloat(s);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + String(s) + "' is not a valid floating point value");
    }
    EXPECT_EQ(StrToFloatDef(s, 2.5), 2.5);
  }
}

TEST(Numbers, StrToFloat) {
  struct Row {
    const char* S;
    Extended Expected;
  } rows[] = {{"1.5", 1.5L},  {" -2.25 ", -2.25L}, {"1E3", 1000},   {"1.5e-3", 0.0015L}, {".5", 0.5L},
              {"5.", 5},      {"+3", 3},           {"0", 0},        {"1e-99999", 0},     {"123456789012345678", 123456789012345678.0L}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.S);
    EXPECT_EQ(StrToFloat(r.S), r.Expected);
  }
  EXPECT_EQ(StrToFloat("0.1"), 0.1L);  // correctly rounded, not 0.1 computed as 1/10 in steps
  // Zero keeps the sign it was written with, in each spelling and through each overload.
  for (const char* z : {"-0", "-0.0", " -0 ", "-0e5", "-.0", "-1e-99999"}) {
    SCOPED_TRACE(z);
    EXPECT_EQ(StrToFloat(z), 0);
    // The sign needs its own check because -0 compares equal to 0. The outputs below start at 1 so
    // that an untouched variable cannot pass.
    EXPECT_TRUE(std::signbit(StrToFloat(z)));
    Double dz = 1;
    ASSERT_TRUE(TryStrToFloat(z, dz));
    EXPECT_TRUE(std::signbit(dz));
    Single sz = 1;
    ASSERT_TRUE(TryStrToFloat(z, sz));
    EXPECT_TRUE(std::signbit(sz));
  }
  EXPECT_FALSE(std::signbit(StrToFloat("0")));
  EXPECT_FALSE(std::signbit(StrToFloat("+0")));
  Double d = 0;
  EXPECT_FALSE(TryStrToFloat("1e400", d));  // fits Extended, not Double
  EXPECT_TRUE(TryStrToFloat("1e300", d));
  EXPECT_TRUE(std::isinf(StrToFloat("-INF")));
  EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
  TFormatSettings de = FormatSettings;
  de.DecimalSeparator = ',';
  // The chosen separator replaces the dot instead of adding to it, so "1.5" is now rejected.
  EXPECT_EQ(StrToFloat("1,5", de), 1.5L);
  EXPECT_THROW(StrToFloat("1.5", de), EConvertError);
}

TEST(Numbers, Currency) {
  // Raw is the amount times 10000, so 1.5 is 15000. Digits beyond the fourth decimal are rounded
  // with ties to even: 0.00005 is half a unit and gives 0, 0.00015 is one and a half and gives 2.
  // The largest rows are the Int64 limits.
  struct Row {
    const char* S;
    Int64 Raw;
  } rows[] = {{"1.5", 15000},      {"-12", -120000},    {"0.0001", 1},      {"0.00005", 0},  // tie to even
              {"0.00015", 2},      {"0.000151", 2},     {"922337203685477.5807", 9223372036854775807LL},
              {"-922337203685477.5808", -9223372036854775807LL - 1}, {"1e2", 1000000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.S);
    EXPECT_EQ(StrToCurr(r.S).Raw, r.Raw);
  }
  EXPECT_THROW(StrToCurr("922337203685477.5808"), EConvertError);
  EXPECT_THROW(StrToCurr("x"), EConvertError);
  EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), "1.5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-120000)), "-12");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(12345678)), "1234.5678");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(0)), "0");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(9223372036854775807LL)), "922337203685477.5807");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffNumber, 2), "1,234.57");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-12345000), ffCurrency, 2), "($1,234.50)");
  EXPECT_EQ(FloatToCurr(1.23456).Raw, 12346);
  EXPECT_THROW(FloatToCurr(1e30), EConvertError);
}

TEST(Numbers, Booleans) {
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  // Words are matched without regard to case; other text is read as a number, where non-zero means
  // true. Value is compared only when the conversion succeeds.
  struct Row {
    const char* S;
    bool Ok, Value;
  } rows[] = {{"True", 1, 1}, {"false", 1, 0}, {"-1", 1, 1}, {"0", 1, 0}, {"2", 1, 1},
              {"0.0", 1, 0},  {"yes", 0, 0},   {"", 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.S);
    Boolean v = false;
    EXPECT_EQ(TryStrToBool(r.S, v), r.Ok);
    if (r.Ok) {
      EXPECT_EQ(v, r.Value);
    }
  }
  try {
    StrToBool("yes");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'yes' is not a valid boolean value");
  }
}

TEST(Numbers, RoundIsTiesToEven) {
  // Round sends a tie to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while Trunc drops the
  // fraction towards zero. NaN and results outside Int64 raise EInvalidOp.
  struct Row {
    Extended X;
    Int64 Round, Trunc;
  } rows[] = {{0.5L, 0, 0},   {1.5L, 2, 1},   {2.5L, 2, 2},     {3.5L, 4, 3},   {-0.5L, 0, 0},
              {-1.5L, -2, -1}, {-2.5L, -2, -2}, {2.4999L, 2, 2}, {2.5001L, 3, 2}, {-2.6L, -3, -2},
              {1e15L + 0.5L, 1000000000000000LL, 1000000000000000LL}};
  for (const Row& r : rows) {
    SCOPED_TRACE(double(r.X));
    EXPECT_EQ(Round(r.X), r.Round);
    EXPECT_EQ(Trunc(r.X), r.Trunc);
  }
  EXPECT_EQ(Int(-2.75L), -2.0L);
  EXPECT_EQ(Frac(-2.75L), -0.75L);
  EXPECT_THROW(Round(1e30L), EInvalidOp);
  EXPECT_THROW(Trunc(std::nanl("")), EInvalidOp);
}

TEST(Numbers, RandomFollowsTheLinearCongruentialGenerator) {
  // Each call advances RandSeed, so the values depend on the seed and on the number and order of
  // calls. From seed 0 the first Random() is 1/2^32, which scaled to 100 stays below 1 and agrees
  // with the leading 0.
  RandSeed = 0;
  const Integer expected[] = {0, 3, 86, 20, 27, 67, 31, 16, 37, 42};
  for (Integer e : expected) EXPECT_EQ(Random(100), e);
  RandSeed = 12345;
  const Integer expected2[] = {385, 289, 79, 553, 633};
  for (Integer e : expected2) EXPECT_EQ(Random(1000), e);
  EXPECT_EQ(RandSeed, -1573353766);
  RandSeed = 0;
  EXPECT_EQ(Random(), 1.0L / 4294967296.0L);
  for (int i = 0; i < 1000; ++i) {
    Integer r = Random(7);
    ASSERT_TRUE(r >= 0 && r < 7);
    Extended f = Random();
    ASSERT_TRUE(f >= 0 && f < 1);
  }
  EXPECT_EQ(Random(0), 0);
  Randomize();
  Integer a = RandSeed;
  Randomize();
  Integer b = RandSeed;
  EXPECT_NE(a, b);  // the clock moved
}

TEST(MathUnit, Helpers) {
  EXPECT_EQ(Min(3, 5), 3);
  EXPECT_EQ(Max(3, 5.5), 5.5);
  EXPECT_EQ(Min(Int64(-1), 2), -1);
  EXPECT_TRUE(InRange(5, 1, 5));
  EXPECT_FALSE(InRange(0.5, 1, 5));
  EXPECT_EQ(EnsureRange(9, 0, 5), 5);
  EXPECT_EQ(EnsureRange(-1, 0, 5), 0);
  EXPECT_EQ(EnsureRange(3, 5, 0), 5);  // empty range: AMin
  EXPECT_EQ(Ceil(1.2L), 2);
  EXPECT_EQ(Ceil(-1.2L), -1);
  EXPECT_EQ(Floor(-1.2L), -2);
  EXPECT_THROW(Floor(1e20L), EInvalidOp);
  EXPECT_EQ(Power(2, 10), 1024);
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_NEAR(double(Power(2, 0.5L)), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(IntPower(2, -2), 0.25L);
  // In binary floating point 0.1 + 0.2 is not exactly 0.3, so SameValue and IsZero have to allow a
  // small tolerance.
  EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
  EXPECT_FALSE(SameValue(1.0, 1.0001));
  EXPECT_TRUE(IsZero(1e-13));
  EXPECT_EQ(Sign(-3), -1);
  EXPECT_EQ(Sign(0.0L), 0);
  // The second argument is a power of ten, so 2 rounds to hundreds. 250 is a tie and goes to the
  // even 200; SimpleRoundTo below takes the tie 2.5 up to 3.
  EXPECT_EQ(RoundTo(250, 2), 200);  // ties to even
  EXPECT_EQ(RoundTo(350, 2), 400);
  EXPECT_NEAR(double(RoundTo(2.5L, 0)), 2.0, 0);
  EXPECT_NEAR(double(SimpleRoundTo(2.5L, 0)), 3.0, 0);
}
