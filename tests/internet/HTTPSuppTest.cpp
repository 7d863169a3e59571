// Cookie, header, encoding and date functions.
#include <gtest/gtest.h>

#include "VyxHTTPSupp.h"

namespace {

// Runs tables of inputs and expected outputs through the encoding, decoding and date functions,
// and single tests through the header and cookie functions. A table row travels as the test
// parameter, and its Id becomes the name of the test case, so Ids must be unique within a table
// and hold only letters, digits or underscores. The date rows share one test body, which picks the
// parser and the kind of check from the row itself.
struct TCodeCase {
  const char* Id;
  String In;
  String Out;
};

class Encode : public testing::TestWithParam<TCodeCase> {};
TEST_P(Encode, Table) { EXPECT_EQ(HTTPEncode(GetParam().In, "+"), GetParam().Out); }
// Encoding works byte by byte: the single byte E9 becomes "%E9". The marks in KeptMarks pass
// unchanged, while "~" is escaped, and so are "=", "&" and "/", which would otherwise read as
// separators in a query.
INSTANTIATE_TEST_SUITE_P(Cases, Encode,
                         testing::Values(TCodeCase{"Blank", "a b", "a+b"}, TCodeCase{"Tilde", "~", "%7E"},
                                         TCodeCase{"KeptMarks", "@'*!$().-_", "@'*!$().-_"},
                                         TCodeCase{"Reserved", "a=b&c/d", "a%3Db%26c%2Fd"},
                                         TCodeCase{"HighByte", "\xE9", "%E9"}),
                         [](const auto& I) { return String(I.param.Id); });

class Decode : public testing::TestWithParam<TCodeCase> {};
// A doubled percent sign gives one, so "100%%" is "100%", and a lone one at the very end gives a
// blank. An escape without two hex digits stays as written. A NUL ends the result, which is why
// that row gives its length, 5.
TEST_P(Decode, Table) { EXPECT_EQ(HTTPDecode(GetParam().In), GetParam().Out); }
INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    testing::Values(TCodeCase{"Plus", "a+b", "a b"}, TCodeCase{"DoublePercent", "100%%", "100%"},
                    TCodeCase{"Hex", "%41%62", "Ab"}, TCodeCase{"TrailingPercent", "ab%", "ab "},
                    TCodeCase{"StopsAtNul", String("ab\0cd", 5), "ab"},
                    TCodeCase{"BadEscapeKept", "%zz1", "%zz1"}, TCodeCase{"OneCharAtEnd", "a%4", "a%4"}),
    [](const auto& I) { return String(I.param.Id); });

TEST(HTTPSupp, GetHeaderInRawAndCrLfHeaders) {
  // The length is spelled out because the text holds NULs, and a plain literal would end at the
  // first. Raw headers end each line with a NUL and the whole with a second one, which makes 55
  // bytes.
  String Raw = String("HTTP/1.1 200 OK\0Content-Type: text/html\0X-A: 1\0x-a: 2\0\0", 55);
  EXPECT_EQ(HTTPGetHeader(Raw, "Content-Type: "), "text/html");
  // Names match in either case, and repeated headers are joined with "; " in their order: "X-A: 1"
  // and "x-a: 2" give "1; 2".
  EXPECT_EQ(HTTPGetHeader(Raw, "X-A: "), "1; 2");
  // The last line without a line break keeps its value whole.
  EXPECT_EQ(HTTPGetHeader("A: 1\r\n  Server: vyx/1.0", "Server: "), "vyx/1.0");
  EXPECT_EQ(HTTPGetHeader("A: 1\r\nB: 2", "C: "), "");
  // The name is also found behind other text in its line, so "xx Name: v" adds "v" to the result.
  EXPECT_EQ(HTTPGetHeader("xx Name: v\r\nName: w", "Name: "), "v; w");
}

TEST(HTTPSupp, SetCookiesKeepOnlyPairs) {
  // The two cookies spell path and expires in different case, and their dates contain a comma,
  // which must not split a cookie in two.
  String Raw = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/; expires=Wed, 09 Jun 2021 10:18:14 GMT\r\n"
               "Set-Cookie: b=2; Path=/x; Expires=Thu, 01 Jan 2037 00:00:00 GMT; HttpOnly; Secure\r\n\r\n";
  TStringList L;
  ExtractSetCookies(Raw, &L, true);
  ASSERT_EQ(L.GetCount(), 2);
  EXPECT_EQ(L.Get(0), "a=1");
  EXPECT_EQ(L.Get(1), "b=2");
  TStringList Kept;
  // Without the filter the attributes are listed too, hence more than the two pairs.
  ExtractSetCookies(Raw, &Kept, false);
  EXPECT_GT(Kept.GetCount(), 2);
  EXPECT_EQ(ExtractSetCookies(Raw, true), "a=1\r\nb=2\r\n");
  EXPECT_EQ(ExtractSetCookies("HTTP/1.1 200 OK\r\n\r\n", true), "");
}

TEST(HTTPSupp, BuildCookiesSkipsPathAndExpires) {
  EXPECT_EQ(BuildCookies("a=1\r\npath=/\r\nExpires=x\r\nb=2"), "a=1; b=2");
  // The cast picks the overload that takes a list; a missing list gives an empty string.
  EXPECT_EQ(BuildCookies(static_cast<TStrings*>(nullptr)), "");
}

TEST(HTTPSupp, HeaderFieldsDecodeAndStripQuotes) {
  TStringList L;
  // The first set holds the separators and the second the blanks to pass over. The comma inside
  // "c,d" is protected by its quotes, so there are three fields and not four.
  ExtractHeaderFields(TSysCharSet{','}, TSysCharSet{' '}, "a%20b, \"c,d\", 'e'", &L, true, true);
  ASSERT_EQ(L.GetCount(), 3);
  EXPECT_EQ(L.Get(0), "a b");
  EXPECT_EQ(L.Get(1), "c,d");
  EXPECT_EQ(L.Get(2), "e");
}

struct TDateCase {
  const char* Id;
  const char* Text;
  const char* Format;  // nullptr: ParseDate
  Integer Y, M, D, H, N, S;  // Y 0: the result is 0; Y -1: today at H:N:S
};

class Dates : public testing::TestWithParam<TDateCase> {};

TEST_P(Dates, Table) {
  const TDateCase& C = GetParam();
  TDateTime R = C.Format ? ParseDateEx(C.Text, C.Format) : ParseDate(C.Text);
  // These rows carry zeros for the date, which EncodeDate would refuse with an exception, so the
  // check ends here.
  if (C.Y == 0) {
    EXPECT_EQ(R, 0);
    return;
  }
  TDateTime Day = C.Y < 0 ? TDateTime(Int64(Date())) : EncodeDate(Word(C.Y), Word(C.M), Word(C.D));
  // A TDateTime counts days, so 1e-9 is about 0.09 milliseconds: rounding passes, and a time wrong
  // by one second does not.
  EXPECT_NEAR(R, Day + EncodeTime(Word(C.H), Word(C.N), Word(C.S), 0), 1e-9);
}

// In the Ex rows two-digit years turn at 80: "80" is 1980 and "79" is 2079. With "L" in the
// format, 1 PM is hour 13, 12 PM stays 12 and 12 AM is 0. A "/" in the format also accepts the
// dots of "31.12.99", a leading "-" passes over "Mon", and the hour follows the year directly in
// the format, since a blank there makes the result 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dates,
    testing::Values(TDateCase{"Imf", "Sun, 06 Nov 1994 08:49:37 GMT", nullptr, 1994, 11, 6, 8, 49, 37},
                    TDateCase{"Rfc850", "Sunday, 06-Nov-94 08:49:37 GMT", nullptr, 1994, 11, 6, 8, 49, 37},
                    TDateCase{"Day32", "Sun, 32 Nov 1994 08:49:37 GMT", nullptr, 0, 0, 0, 0, 0, 0},
                    TDateCase{"BadMonth", "Sun, 06 Foo 1994 08:49:37 GMT", nullptr, 0, 0, 0, 0, 0, 0},
                    // The second token is skipped whatever it is, and one more after a ":".
                    TDateCase{"NoCommaLosesTheDay", "Sun 06 Nov 1994 08:49:37 GMT", nullptr, 0, 0, 0, 0, 0, 0},
                    TDateCase{"WordAfterWeekday", "Sun x 06 Nov 1994 08:49:37 GMT", nullptr, 1994, 11, 6, 8, 49, 37},
                    TDateCase{"ColonSkipsTwo", "Sun : x , 06 Nov 1994 08:49:37", nullptr, 1994, 11, 6, 8, 49, 37},
                    TDateCase{"ColonThenDay", "Sun : 05 06 Nov 1994 08:49:37", nullptr, 1994, 11, 6, 8, 49, 37},
                    TDateCase{"ExDots", "31.12.99 23:59:58", "D/M/YH:N:S", 1999, 12, 31, 23, 59, 58},
                    TDateCase{"ExMonthName", "5-Mar-2004 7:08:09", "D-J-YH:N:S", 2004, 3, 5, 7, 8, 9},
                    TDateCase{"ExBlankInFormat", "31.12.99 23:59:58", "D/M/Y H:N:S", 0, 0, 0, 0, 0, 0},
                    TDateCase{"ExTodayTime", "12:34", "H:N", -1, 0, 0, 12, 34, 0},
                    TDateCase{"ExPm", "1:05 PM", "H:NL", -1, 0, 0, 13, 5, 0},
                    TDateCase{"ExNoon", "12:05 PM", "H:NL", -1, 0, 0, 12, 5, 0},
                    TDateCase{"ExMidnight", "12:05 AM", "H:NL", -1, 0, 0, 0, 5, 0},
                    TDateCase{"ExAnyToken", "Mon 02/03/2010", "-D/M/Y", 2010, 3, 2, 0, 0, 0},
                    TDateCase{"ExYear80", "1/1/80", "D/M/Y", 1980, 1, 1, 0, 0, 0},
                    TDateCase{"ExYear79", "1/1/79", "D/M/Y", 2079, 1, 1, 0, 0, 0},
                    TDateCase{"ExMissingToken", "1/1", "D/M/Y", 0, 0, 0, 0, 0, 0},
                    TDateCase{"ExBadDate", "31/2/2001", "D/M/Y", 0, 0, 0, 0, 0, 0}),
    [](const auto& I) { return String(I.param.Id); });

TEST(HTTPSupp, ParseDateRaisesWhereANumberIsMissing) {
  EXPECT_THROW(ParseDate("Sun, 06 Nov xx 08:49:37"), EConvertError);
  // An impossible day of the month raises here, while ParseDateEx answers 0 for 31 February.
  EXPECT_THROW(ParseDate("Sun, 30 Feb 1994 08:49:37 GMT"), EConvertError);
  // asctime's layout: the month goes with the weekday's neighbour, "6" is the day, and the year
  // meets the ":" of the time.
  EXPECT_THROW(ParseDate("Sun Nov  6 08:49:37 1994"), EConvertError);
  // Out-of-range fields must not wrap into a valid date or time.
  for (const char* Text : {"Sun, 06 Nov 67530 08:49:37 GMT", "Sun, 06 Nov 1994 65544:49:37 GMT",
                           "Sun, 06 Nov 1994 08:65585:37 GMT", "Sun, 06 Nov 1994 08:49:65573 GMT"}) {
    // Each bad field is a good one plus 65536: 67530 is 1994, 65544 is 8, 65585 is 49 and 65573 is
    // 37. Cut to 16 bits they would all pass as the valid date.
    SCOPED_TRACE(Text);
    EXPECT_THROW(ParseDate(Text), EConvertError);
  }
}

}  // namespace
