/*
 * Tests date and time encoding, formatting, parsing, the clock, time zones, packed DOS dates and
 * the DateUtils helpers. A TDateTime is a double that counts days from 1899-12-30, with the time
 * of day as its fraction; before that day the fraction still runs forward from midnight, so many
 * cases lie around zero. DT builds values and Iso turns them into text that shows every field.
 * TZone and TFixedClock change state of the whole process and restore it in their destructors, so
 * a test holds one as a local for as long as it needs it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "SysUtils.h"

namespace {

// Passes fresh default settings, so the result doesn't depend on any settings a test has changed.
// The minutes are written nn, which can't be taken for the month.
String Iso(TDateTime D) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", D, TFormatSettings{}); }

TDateTime DT(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word S = 0, Word MS = 0) {
  return EncodeDateTime(Y, M, D, H, N, S, MS);
}

// Sets TZ for one test and puts the old value back.
class TZone {
 public:
  explicit TZone(const char* Zone) {
    // The text is copied into a std::string because the pointer from getenv may no longer be valid
    // after setenv.
    if (const char* old = std::getenv("TZ")) {
      FHad = true;
      FOld = old;
    }
    setenv("TZ", Zone, 1);
    // The C library keeps the zone rules it has read; tzset makes it look at TZ again.
    tzset();
  }
  ~TZone() {
    if (FHad) setenv("TZ", FOld.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool FHad = false;
  std::string FOld;
};

// FixedNow is a plain function without arguments, so the moment it returns has to be kept in a
// global. One fixed moment can be in force at a time.
TDateTime gFixedNow = 0;
TDateTime FixedNow() { return gFixedNow; }

// Fixes "now" for one test.
class TFixedClock {
 public:
  explicit TFixedClock(TDateTime At) {
    // Set before the function is installed, so FixedNow can't return an older moment.
    gFixedNow = At;
    FOld = SetNowFunction(&FixedNow);
  }
  ~TFixedClock() { SetNowFunction(FOld); }

 private:
  TNowFunction FOld;
};

}  // namespace

// ---- Encoding and decoding ----

TEST(DateEncode, KnownSerials) {
  struct Case {
    Word Y, M, D;
    // Whole days from 1899-12-30, negative before it. 1900-02-28 is 60 and 1900-03-01 is 61,
    // because 1900 had no leap day.
    double Serial;
    // Sunday is 1 and Saturday 7. Day 0 was a Saturday, so the serial modulo 7 gives the number,
    // with 0 read as 7: 25569 leaves 5, a Thursday.
    Integer DOW;
  };
  const Case cases[] = {
      {1899, 12, 30, 0, 7},       {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},     {1900, 2, 28, 60, 4},
      {1900, 3, 1, 61, 5},        {2000, 2, 29, 36585, 3},   {1970, 1, 1, 25569, 5}, {1899, 12, 29, -1, 6},
      {1, 1, 1, -693593, 2},      {9999, 12, 31, 2958465, 6}, {1600, 2, 29, -109512, 3},
      {2024, 2, 29, 45351, 5},    {1800, 1, 1, -36522, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.M) + "-" + std::to_string(c.D));
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Serial);
    Word y, m, d;
    DecodeDate(c.Serial, y, m, d);
    EXPECT_EQ(y, c.Y);
    EXPECT_EQ(m, c.M);
    EXPECT_EQ(d, c.D);
    EXPECT_EQ(DayOfWeek(c.Serial), c.DOW);
  }
}

TEST(DateEncode, RoundTripOverTheWholeRange) {
  // Every day around 1900 and 2000, and a stride over 0001..9999.
  auto check = [](Int64 n) {
    Word y, m, d;
    DecodeDate(double(n), y, m, d);
    // A failed ASSERT leaves the lambda and not the test, so the loops below go on and report
    // further days.
    ASSERT_EQ(EncodeDate(y, m, d), double(n)) << n;
  };
  for (Int64 n = -2000; n <= 2000; ++n) check(n);
  for (Int64 n = 35000; n <= 38000; ++n) check(n);
  for (Int64 n = -693593; n <= 2958465; n += 97) check(n);
  // The stride of 97 ends at 2958457, eight days short of 9999-12-31, so the last day gets its own
  // check.
  check(2958465);
  // Consecutive days follow each other.
  Word py, pm, pd;
  DecodeDate(-1000, py, pm, pd);
  for (Int64 n = -999; n < 1000; ++n) {
    Word y, m, d;
    DecodeDate(double(n), y, m, d);
    // Three steps are allowed: the next day of the same month, the first of the next month after
    // at least 28 days, and New Year after 31 December.
    const bool next = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1 && pd >= 28) ||
                      (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
    ASSERT_TRUE(next) << n;
    py = y, pm = m, pd = d;
  }
}

TEST(DateEncode, ImpossibleValuesRaise) {
  struct Case {
    Word Y, M, D;
  };
  // Leap days in years that have none, months and days just outside their range, and the years 0
  // and 10000 on either side of 1..9999.
  const Case dates[] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                        {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {2024, 4, 31}};
  for (const Case& c : dates) {
    SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.M) + "-" + std::to_string(c.D));
    try {
      EncodeDate(c.Y, c.M, c.D);
      // ADD_FAILURE, unlike FAIL, doesn't end the test, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
    // A marker value: when the Try form returns false it must leave the output as it was.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(c.Y, c.M, c.D, out));
    EXPECT_EQ(out, 123);
  }
  // Each row puts one field at its first invalid value. Second 60 is refused, so a leap second
  // can't be encoded.
  const Word times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& t : times) {
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
  EXPECT_THROW(EncodeDateTime(2024, 2, 30, 0, 0, 0, 0), EConvertError);
}

TEST(DateEncode, TimeOfDayAndNegativeDates) {
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // The last millisecond of the day, number 86399999 of 86400000 counted from zero.
  EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  // Before 1899-12-30 the time still counts forward from midnight.
  EXPECT_DOUBLE_EQ(DT(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(Iso(-1.25), "1899-12-29 06:00:00.000");
  // The day part is zero, so the sign has no effect: -0.25 and 0.25 are the same moment.
  EXPECT_EQ(Iso(-0.25), "1899-12-30 06:00:00.000");
  EXPECT_EQ(Iso(DT(1800, 1, 1, 10, 30, 15, 250)), "1800-01-01 10:30:15.250");
  // Rounding to the millisecond happens once for the whole value.
  EXPECT_EQ(Iso(45356.0 + 86399999.6 / 86400000.0), "2024-03-06 00:00:00.000");
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(DT(2024, 3, 5, 14, 7, 9, 45), y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::vector<Word>{y, mo, d, h, mi, s, ms}), (std::vector<Word>{2024, 3, 5, 14, 7, 9, 45}));
}

TEST(DateEncode, LeapYearsAndMonthLengths) {
  const std::pair<Word, bool> years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false},
                                         {1600, true},  {4, true},    {1, false}};
  // A century is a leap year only if 400 divides it: 1600 and 2000 are, 1900 and 2100 are not.
  for (auto [y, leap] : years) EXPECT_EQ(IsLeapYear(y), leap) << y;
  // The first index is the leap flag, the second the month counted from 1.
  EXPECT_EQ(MonthDays[true][2], 29);
  EXPECT_EQ(MonthDays[false][2], 28);
  EXPECT_EQ(MonthDays[false][12], 31);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(DT(2000, 2, 10)), 29);
}

TEST(DateEncode, IncMonthClampsTheDay) {
  struct Case {
    TDateTime From;
    Integer Months;
    const char* Expected;
  };
  // A day the target month lacks becomes its last day, and the time is kept. Thirteen months back
  // from January 2024 passes two year ends and gives December 2022. The last row goes from -1.25
  // to 30.25: the stored fraction changes sign as the date passes day zero, yet the time stays
  // 06:00.
  const Case cases[] = {
      {DT(2024, 1, 31, 8, 30), 1, "2024-02-29 08:30:00.000"}, {DT(2023, 1, 31), 1, "2023-02-28 00:00:00.000"},
      {DT(2024, 3, 31), -1, "2024-02-29 00:00:00.000"},       {DT(2024, 12, 15), 1, "2025-01-15 00:00:00.000"},
      {DT(2024, 1, 15), -13, "2022-12-15 00:00:00.000"},      {DT(2024, 2, 29), 12, "2025-02-28 00:00:00.000"},
      {DT(1899, 12, 29, 6), 1, "1900-01-29 06:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Iso(c.From) + " + " + std::to_string(c.Months));
    EXPECT_EQ(Iso(IncMonth(c.From, c.Months)), c.Expected);
  }
  EXPECT_EQ(Iso(IncYear(DT(2024, 2, 29), 1)), "2025-02-28 00:00:00.000");
}

// ---- Formatting ----

TEST(DateFormat, Specifiers) {
  const TFormatSettings us;
  const TDateTime at = DT(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday afternoon
  struct Case {
    const char* Format;
    TDateTime Value;
    const char* Expected;
  };
  // An am/pm marker puts every hour in the format on the 12-hour clock, even one written before
  // it: "h:nn:ss h:nn am/pm" gives 2 both times. An empty format works as "c". In "mm:ss" no hour
  // comes first, so mm is the month and the result is 03:09. Letters without a meaning are copied,
  // and an open quote runs to the end of the text.
  const Case cases[] = {
      {"c", at, "3/5/2024 2:07:09 PM"},
      {"", at, "3/5/2024 2:07:09 PM"},
      {"d dd ddd dddd", at, "5 05 Tue Tuesday"},
      {"ddddd", at, "3/5/2024"},
      {"dddddd", at, "Tuesday, March 5, 2024"},
      {"m mm mmm mmmm", at, "3 03 Mar March"},
      {"yy yyyy e", at, "24 2024 2024"},
      {"h hh n nn s ss z zz zzz", at, "14 14 7 07 9 09 45 045 045"},
      {"h:nn:ss h:nn am/pm", at, "2:07:09 2:07 pm"},
      {"hh:mm", at, "14:07"},
      {"h:m", at, "14:7"},
      {"mm:ss", at, "03:09"},
      {"h:mm am/pm", at, "2:07 pm"},
      {"h:mm AM/PM", at, "2:07 PM"},
      {"h a/p", at, "2 p"},
      {"h A/P", DT(2024, 3, 5, 9), "9 A"},
      {"hh ampm", at, "02 PM"},
      {"h:nn am/pm", DT(2024, 3, 5, 0, 30), "12:30 am"},
      {"h AMPM", DT(2024, 3, 5, 12), "12 PM"},
      {"t", at, "2:07 PM"},
      {"tt", at, "2:07:09 PM"},
      {"yyyy-mm-dd'T'hh:nn:ss", at, "2024-03-05T14:07:09"},
      {"\"day\" d 'of' mmmm", at, "day 5 of March"},
      {"YYYY-MM-DD HH:NN", at, "2024-03-05 14:07"},
      {"dd/mm/yy", at, "05/03/24"},
      {"yyyy", DT(99, 1, 1), "0099"},
      {"x [q]", at, "x [q]"},
      {"'unterminated", at, "unterminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatDateTime(c.Format, c.Value, us), c.Expected);
  }
  TFormatSettings de = us;
  // '/' and ':' in a format stand for the separators in the settings, so the same format now gives
  // dots and a dash.
  de.DateSeparator = '.';
  de.TimeSeparator = '-';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", at, de), "05.03.2024 14-07");
  // A setting that names itself does not loop.
  de.ShortDateFormat = "c ddddd";
  EXPECT_NO_THROW(FormatDateTime("c", at, de));
}

// A run of one letter is one specifier, however long; rows are 2024-03-05 14:07:09.045 (a Tuesday)
// unless they name another moment.
struct RunCase {
  // Becomes part of the test's name, so it must be unique and consist of letters, digits and
  // underscores.
  const char* Id;
  const char* Format;
  const char* Expected;
  // Most rows leave this out and get the afternoon; the rows on morning, noon and midnight set it.
  Word Hour = 14;
};

// GoogleTest finds this by the argument's type and shows the format in its messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const RunCase& C, std::ostream* Os) { *Os << C.Format; }

class DateFormatRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(DateFormatRuns, OneRunOneSpecifier) {
  const RunCase& c = GetParam();
  const TDateTime at = DT(2024, 3, 5, c.Hour, 7, 9, 45);
  EXPECT_EQ(FormatDateTime(c.Format, at, TFormatSettings{}), c.Expected) << c.Format;
}

// Runs longer than the longest known form act like that form: "hhhhh" is "hh" and "mmmmm" is
// "mmmm". For the year, one or two letters give two digits and three or more give four. An m is
// the minute if the last specifier was an hour, and quoted text or stray letters in between don't
// change that; any other specifier does, so "h:n m" ends with the month. The function at the end
// names each test by its Id.
INSTANTIATE_TEST_SUITE_P(
    Letters, DateFormatRuns,
    ::testing::Values(
        RunCase{"d1", "d", "5"}, RunCase{"d2", "dd", "05"}, RunCase{"d3", "ddd", "Tue"},
        RunCase{"d4", "dddd", "Tuesday"}, RunCase{"d5", "ddddd", "3/5/2024"},
        RunCase{"d6", "dddddd", "Tuesday, March 5, 2024"}, RunCase{"d7", "ddddddd", "Tuesday, March 5, 2024"},
        RunCase{"d9", "ddddddddd", "Tuesday, March 5, 2024"}, RunCase{"m1", "m", "3"}, RunCase{"m2", "mm", "03"},
        RunCase{"m3", "mmm", "Mar"}, RunCase{"m4", "mmmm", "March"}, RunCase{"m5", "mmmmm", "March"},
        RunCase{"m8", "mmmmmmmm", "March"}, RunCase{"y1", "y", "24"}, RunCase{"y2", "yy", "24"},
        RunCase{"y3", "yyy", "2024"}, RunCase{"y4", "yyyy", "2024"}, RunCase{"y5", "yyyyy", "2024"},
        RunCase{"y8", "yyyyyyyy", "2024"}, RunCase{"h1", "h", "14"}, RunCase{"h2", "hh", "14"},
        RunCase{"h3", "hhh", "14"}, RunCase{"h5", "hhhhh", "14"}, RunCase{"h1_morning", "h", "9", 9},
        RunCase{"h3_morning", "hhh", "09", 9}, RunCase{"n1", "n", "7"}, RunCase{"n2", "nn", "07"},
        RunCase{"n3", "nnn", "07"}, RunCase{"n4", "nnnn", "07"}, RunCase{"s1", "s", "9"}, RunCase{"s2", "ss", "09"},
        RunCase{"s3", "sss", "09"}, RunCase{"s4", "ssss", "09"}, RunCase{"z1", "z", "45"}, RunCase{"z2", "zz", "045"},
        RunCase{"z3", "zzz", "045"}, RunCase{"z4", "zzzz", "045"}, RunCase{"t1", "t", "2:07 PM"},
        RunCase{"t3", "ttt", "2:07:09 PM"}, RunCase{"upper_runs", "DDDD MMMMM YYYYY", "Tuesday March 2024"},
        RunCase{"mixed_case_run", "mMmMm", "March"},
        // m after the hour is the minute, with literals between; after anything else it is the month.
        RunCase{"m_after_h", "h m", "14 7"}, RunCase{"mm_after_hh", "hh:mm", "14:07"},
        RunCase{"mmm_after_h", "h:mmm", "14:07"}, RunCase{"m_after_quoted", "h'h'm", "14h7"},
        RunCase{"m_after_stray_letter", "hxm", "14x7"}, RunCase{"m_after_am_pm", "h am/pm m", "2 pm 3"},
        RunCase{"m_after_ampm", "h ampm mm", "2 PM 03"}, RunCase{"m_after_a_p", "h a/p m", "2 p 3"},
        RunCase{"m_after_minute", "h:n m", "14:7 3"}, RunCase{"m_after_day", "h d m", "14 5 3"},
        RunCase{"m_after_seconds", "h:nn:ss m", "14:07:09 3"}, RunCase{"m_first", "m h", "3 14"},
        // The markers keep the case they are written in; ampm takes the settings' strings.
        RunCase{"am_pm_lower", "h am/pm", "2 pm"}, RunCase{"am_pm_upper", "h AM/PM", "2 PM"},
        RunCase{"am_pm_mixed", "h Am/Pm", "2 Pm"}, RunCase{"am_pm_morning", "h am/pm", "9 am", 9},
        RunCase{"am_pm_upper_morning", "h AM/PM", "9 AM", 9}, RunCase{"a_p_lower", "h a/p", "2 p"},
        RunCase{"a_p_upper", "h A/P", "2 P"}, RunCase{"a_p_morning", "h a/p", "9 a", 9},
        RunCase{"a_p_upper_morning", "h A/P", "9 A", 9}, RunCase{"ampm_lower", "h ampm", "2 PM"},
        RunCase{"ampm_upper", "h AMPM", "2 PM"}, RunCase{"ampm_morning", "h ampm", "9 AM", 9},
        RunCase{"noon", "h am/pm", "12 pm", 12}, RunCase{"midnight", "hh a/p", "12 a", 0},
        RunCase{"hh_twelve_hours", "hh am/pm", "02 pm"}, RunCase{"lone_a", "a h", "a 14"}),
    [](const ::testing::TestParamInfo<RunCase>& I) { return String(I.param.Id); });

TEST(DateFormat, DateTimeToStrLeavesOutMidnight) {
  const TFormatSettings us;
  EXPECT_EQ(DateTimeToStr(DT(2024, 3, 5), us), "3/5/2024");
  // One millisecond past midnight is enough to print the time, although the text itself shows no
  // milliseconds.
  EXPECT_EQ(DateTimeToStr(DT(2024, 3, 5, 0, 0, 0, 1), us), "3/5/2024 12:00:00 AM");
  EXPECT_EQ(DateTimeToStr(DT(2024, 3, 5, 23, 59, 59), us), "3/5/2024 11:59:59 PM");
  // Zero is midnight on day zero, so the date is printed and not the time.
  EXPECT_EQ(DateTimeToStr(0, us), "12/30/1899");
  EXPECT_EQ(DateToStr(DT(2024, 3, 5, 14), us), "3/5/2024");
  EXPECT_EQ(TimeToStr(0, us), "12:00:00 AM");
  EXPECT_EQ(TimeToStr(0.5, us), "12:00:00 PM");
}

// ---- Parsing ----

TEST(DateParse, StrToDateWithTheUSFormat) {
  // "3/5" takes its year from the clock, and the century of a two-digit year depends on it too.
  // With 2026 as the current year the window starts 50 years earlier, in 1976: 76 becomes 1976 and
  // 99 becomes 1999, while 75 becomes 2075. Without the fixed clock these rows would change their
  // results with the years.
  TFixedClock clock(DT(2026, 6, 15, 12));
  const TFormatSettings us;
  struct Case {
    const char* Text;
    const char* Expected;
  };
  const Case good[] = {
      {"3/5/2024", "2024-03-05"}, {" 3 / 5 / 2024 ", "2024-03-05"}, {"12/31/1899", "1899-12-31"},
      {"3/5", "2026-03-05"},      {"12/31/99", "1999-12-31"},       {"1/1/75", "2075-01-01"},
      {"1/1/76", "1976-01-01"},   {"2/29/2000", "2000-02-29"},      {"1/1/0001", "0001-01-01"},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDate(c.Text, us), us), c.Expected);
  }
  // Covers days and months out of range, text left over at the end, the wrong separator, and a
  // single number, which is too little for a date.
  const char* bad[] = {"2/30/2024", "13/1/2024", "", "abc", "3/5/2024x", "3-5-2024", "3", "2/29/1900", "1/1/10000"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    try {
      StrToDate(b, us);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + b + "' is not a valid date");
    }
  }
  TFormatSettings window0 = us;
  // A window of zero turns the sliding start off, so the current century is used: 99 is now 2099,
  // not 1999.
  window0.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(FormatDateTime("yyyy", StrToDate("1/1/75", window0), us), "2075");
  EXPECT_EQ(FormatDateTime("yyyy", StrToDate("1/1/99", window0), us), "2099");
}

TEST(DateParse, OtherDateOrders) {
  TFormatSettings dmy;
  // The order of day, month and year is taken from this format, and the separator from its own
  // field; both have to be set to match.
  dmy.ShortDateFormat = "dd.mm.yyyy";
  dmy.DateSeparator = '.';
  EXPECT_EQ(StrToDate("05.03.2024", dmy), DT(2024, 3, 5));
  TFormatSettings ymd;
  ymd.ShortDateFormat = "yyyy-mm-dd";
  ymd.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2024-03-05", ymd), DT(2024, 3, 5));
  // The round trip holds for each setting.
  for (const TFormatSettings* fs : {&dmy, &ymd}) {
    // Day 30 can't be a month, so a reader that swapped the two would fail here.
    const TDateTime d = DT(1999, 11, 30);
    EXPECT_EQ(StrToDate(DateToStr(d, *fs), *fs), d);
  }
}

TEST(DateParse, StrToTime) {
  const TFormatSettings us;
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // Minutes and seconds may be left out, the marker may stand before the time, and ".5" is half a
  // second, 500 ms. Twelve is the odd hour: 12 AM is 0 and 12 PM stays 12.
  const Case good[] = {
      {"2:07:09 PM", "14:07:09.000"}, {"12:00 AM", "00:00:00.000"}, {"12:30 PM", "12:30:00.000"},
      {"14:07", "14:07:00.000"},      {"14:07:09.5", "14:07:09.500"}, {"PM 2:07", "14:07:00.000"},
      {" 9:05 am ", "09:05:00.000"},  {"11 PM", "23:00:00.000"},  {"10", "10:00:00.000"},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", StrToTime(c.Text, us), us), c.Expected);
  }
  // With a marker the hour must fit the 12-hour clock, so "13:00 PM" is refused. A colon must be
  // followed by a number, and 24 is not an hour.
  const char* bad[] = {"25:00", "13:00 PM", "1:60", "", "1:00:00 XM", "1:00:", "24"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    try {
      StrToTime(b, us);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + b + "' is not a valid time");
    }
  }
}

TEST(DateParse, StrToDateTimeAndRoundTrips) {
  const TFormatSettings us;
  EXPECT_EQ(Iso(StrToDateTime("3/5/2024 2:07:09 PM", us)), "2024-03-05 14:07:09.000");
  EXPECT_EQ(Iso(StrToDateTime("3/5/2024", us)), "2024-03-05 00:00:00.000");
  // Without a date the day part is zero, which is 1899-12-30.
  EXPECT_EQ(Iso(StrToDateTime("2:07 PM", us)), "1899-12-30 14:07:00.000");
  try {
    StrToDateTime("3/5/2024 25:00", us);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // The message quotes the whole text, although just the time in it is wrong.
    EXPECT_EQ(e.Message(), "'3/5/2024 25:00' is not a valid date and time");
  }
  // Whole seconds, because the default text form has no milliseconds and would lose them. The
  // value from 1800 is negative, with a time that is not midnight.
  const TDateTime values[] = {DT(2024, 3, 5, 14, 7, 9), DT(2024, 3, 5), DT(1800, 1, 1, 10), DT(2000, 2, 29, 23, 59, 59),
                              DT(2024, 7, 1, 0, 0, 1)};
  for (TDateTime v : values) {
    SCOPED_TRACE(Iso(v));
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v, us), us), v);
    EXPECT_EQ(StrToDate(DateToStr(v, us), us), DateOf(v));
  }
  EXPECT_EQ(StrToDateDef("nope", 5, us), 5);
  EXPECT_EQ(StrToTimeDef("nope", 0.5, us), 0.5);
  EXPECT_EQ(StrToDateTimeDef("3/5/2024", 1, us), DT(2024, 3, 5));
  // Must still be 7 after the failed call.
  TDateTime out = 7;
  EXPECT_FALSE(TryStrToDateTime("x", out, us));
  EXPECT_EQ(out, 7);
}

// ---- The clock and time zones ----

TEST(DateClock, ReplaceableNow) {
  {
    // The block ends the life of the fixed clock, so the checks after it see the system clock
    // again.
    TFixedClock clock(DT(2024, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(Now(), DT(2024, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(Date(), DT(2024, 3, 5));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(14, 7, 9, 45));
    EXPECT_EQ(CurrentYear(), 2024);
    EXPECT_TRUE(IsToday(DT(2024, 3, 5, 1)));
    EXPECT_FALSE(IsToday(DT(2024, 3, 6)));
  }
  // The system clock is back: Now agrees with time(2) through the local zone.
  const TDateTime now = Now();
  const TDateTime expected = UnixToDateTime(Int64(std::time(nullptr)), false);
  // The clock is read twice at slightly different moments and time() drops the part of a second,
  // so some slack is needed.
  EXPECT_LE(SecondsBetween(now, expected), 5);
  EXPECT_LE(SecondsBetween(NowUTC(), UnixToDateTime(Int64(std::time(nullptr)))), 5);
}

TEST(DateClock, UnixTime) {
  EXPECT_EQ(DateTimeToUnix(25569), 0);
  EXPECT_EQ(UnixToDateTime(0), 25569);
  EXPECT_EQ(UnixToDateTime(86400), 25570);
  EXPECT_EQ(UnixToDateTime(-86400), 25568);
  EXPECT_EQ(DateTimeToUnix(DT(2024, 3, 5, 14, 7, 9)), 1709647629);
  // A negative value with a time of day must pass through the linear seconds and come back in the
  // folded form.
  EXPECT_EQ(UnixToDateTime(DateTimeToUnix(-1.25)), -1.25);
  // -2209161600 is 25569 days of 86400 seconds before 1970, which is 1899-12-30. One day less and
  // six hours more is 06:00 on the 29th.
  EXPECT_EQ(Iso(UnixToDateTime(-2209161600 - 86400 + 21600)), "1899-12-29 06:00:00.000");
}

TEST(DateClock, LocalTimeUsesTheRulesOfThatInstant) {
  TZone zone("Europe/Berlin");
  EXPECT_EQ(Iso(UnixToDateTime(0, false)), "1970-01-01 01:00:00.000");
  // Summer and winter keep their own offsets, whatever today's is.
  EXPECT_EQ(Iso(UniversalTimeToLocal(DT(2024, 7, 1))), "2024-07-01 02:00:00.000");
  // One hour ahead of UTC in January, against two in July.
  EXPECT_EQ(Iso(UniversalTimeToLocal(DT(2024, 1, 1))), "2024-01-01 01:00:00.000");
  EXPECT_EQ(Iso(LocalTimeToUniversal(DT(2024, 7, 1, 2))), "2024-07-01 00:00:00.000");
  // 02:30 happens twice on 2024-10-27: the earlier reading is 00:30 UTC.
  EXPECT_EQ(Iso(LocalTimeToUniversal(DT(2024, 10, 27, 2, 30))), "2024-10-27 00:30:00.000");
  // The later reading, 01:30 UTC, has the same local time as 00:30 UTC. It can't be recovered from
  // the local time, which leads back to the earlier one.
  EXPECT_EQ(Iso(UniversalTimeToLocal(DT(2024, 10, 27, 1, 30))), "2024-10-27 02:30:00.000");
  // Milliseconds survive the trip.
  const TDateTime t = DT(2024, 1, 15, 10, 20, 30, 456);
  EXPECT_EQ(Iso(UniversalTimeToLocal(LocalTimeToUniversal(t))), Iso(t));
  // 02:00 local summer time and midnight UTC are one instant, so the Unix times agree.
  EXPECT_EQ(DateTimeToUnix(DT(2024, 7, 1, 2), false), DateTimeToUnix(DT(2024, 7, 1)));
  EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(DT(2024, 7, 1, 2, 3, 4))), DT(2024, 7, 1, 2, 3, 4));
}

TEST(DateClock, UtcZoneIsIdentity) {
  TZone zone("UTC");
  EXPECT_EQ(UnixToDateTime(0, false), 25569);
  EXPECT_EQ(LocalTimeToUniversal(DT(2024, 7, 1, 2)), DT(2024, 7, 1, 2));
}

TEST(DateClock, DosDateTime) {
  const LongWord packed = DateTimeToDosDateTime(DT(2024, 3, 5, 14, 7, 9));
  // From the top: years since 1980 (44), month, day, hour, minute, and seconds halved, so 9 is
  // stored as 4 and comes back as 8.
  EXPECT_EQ(packed, (LongWord(44) << 25) | (3u << 21) | (5u << 16) | (14u << 11) | (7u << 5) | 4u);
  EXPECT_EQ(Iso(DosDateTimeToDateTime(packed)), "2024-03-05 14:07:08.000");  // two-second steps
  // The year has seven bits, which cover 1980 to 2107. Dates on either side give 0, while the last
  // day inside gives a value.
  EXPECT_EQ(DateTimeToDosDateTime(DT(1979, 12, 31)), 0u);
  EXPECT_EQ(DateTimeToDosDateTime(DT(2108, 1, 1)), 0u);
  EXPECT_NE(DateTimeToDosDateTime(DT(2107, 12, 31)), 0u);
  EXPECT_EQ(DosDateTimeToDateTime(0), 0);                // month 0
  // 0x00210000 is a valid 1 January 1980, so the hour alone makes the value invalid.
  EXPECT_EQ(DosDateTimeToDateTime(0x00210000u | (24u << 11)), 0);  // hour 24
}

// ---- DateUtils ----

TEST(DateUtils, PartsSpansAndSteps) {
  const TDateTime at = DT(2024, 3, 5, 14, 7, 9, 45);
  EXPECT_EQ(YearOf(at), 2024);
  EXPECT_EQ(MonthOf(at), 3);
  EXPECT_EQ(DayOf(at), 5);
  EXPECT_EQ(HourOf(at), 14);
  EXPECT_EQ(MinuteOf(at), 7);
  EXPECT_EQ(SecondOf(at), 9);
  EXPECT_EQ(MilliSecondOf(at), 45);
  // Monday is 1 and Sunday 7 here, while DayOfWeek starts with Sunday as 1.
  EXPECT_EQ(DayOfTheWeek(at), 2);             // ISO Tuesday
  EXPECT_EQ(DayOfTheWeek(DT(2024, 3, 3)), 7);  // Sunday
  EXPECT_EQ(Iso(EndOfTheDay(at)), "2024-03-05 23:59:59.999");
  EXPECT_EQ(StartOfTheDay(at), DT(2024, 3, 5));
  EXPECT_EQ(Iso(EndOfTheMonth(DT(2024, 2, 3))), "2024-02-29 23:59:59.999");
  EXPECT_EQ(StartOfTheYear(at), DT(2024, 1, 1));

  // Three days and 23 hours: just full units count, and the order of the arguments doesn't matter.
  EXPECT_EQ(DaysBetween(DT(2024, 3, 5, 12), DT(2024, 3, 1, 13)), 3);
  EXPECT_EQ(DaysBetween(DT(2024, 3, 1, 13), DT(2024, 3, 5, 12)), 3);
  EXPECT_EQ(MinutesBetween(DT(2024, 3, 5, 10, 0, 59), DT(2024, 3, 5, 10, 2)), 1);
  EXPECT_EQ(HoursBetween(DT(2024, 3, 5), DT(2024, 3, 4)), 24);
  // Across 1899-12-30, where the encoding folds: 1899-12-29 06:00 to 1899-12-30 06:00 is one day.
  EXPECT_EQ(MilliSecondsBetween(-1.25, 0.25), 86400000);
  EXPECT_EQ(SecondsBetween(DT(2024, 3, 5), DT(2024, 3, 5, 0, 0, 0, 999)), 0);

  // Steps must be made on linear time: adding two hours to the double itself gives -1.875, which
  // reads as 21:00 on the 29th.
  EXPECT_EQ(IncHour(DT(1899, 12, 29, 23), 2), DT(1899, 12, 30, 1));
  EXPECT_EQ(IncDay(DT(1899, 12, 31, 6), -2), DT(1899, 12, 29, 6));
  // 366 days from 5 March 2024 end on the 6th, since the leap day lies before the start.
  EXPECT_EQ(Iso(IncMinute(at, 60 * 24 * 366)), "2025-03-06 14:07:09.045");
  EXPECT_EQ(Iso(IncSecond(at, -10)), "2024-03-05 14:06:59.045");
  EXPECT_EQ(Iso(IncMilliSecond(at, 955)), "2024-03-05 14:07:10.000");
  EXPECT_EQ(IncWeek(DT(2024, 3, 5), 1), DT(2024, 3, 12));

  EXPECT_EQ(CompareDateTime(DT(2024, 3, 5), DT(2024, 3, 6)), -1);
  // As plain numbers -1.25 is the greater, so a comparison of the doubles would give the opposite
  // answer.
  EXPECT_EQ(CompareDateTime(-1.25, -1.75), -1);  // 06:00 before 18:00 on the same day
  EXPECT_TRUE(SameDate(DT(2024, 3, 5, 1), DT(2024, 3, 5, 23)));
  EXPECT_FALSE(SameDateTime(DT(2024, 3, 5, 1), DT(2024, 3, 5, 1, 0, 0, 1)));
  TDateTime v = DT(2024, 3, 5, 14);
  // The 08:00 of the second value is ignored; v keeps its own 14:00.
  ReplaceDate(v, DT(2000, 1, 2, 8));
  EXPECT_EQ(v, DT(2000, 1, 2, 14));
  ReplaceTime(v, EncodeTime(6, 0, 0, 0));
  EXPECT_EQ(v, DT(2000, 1, 2, 6));
}

TEST(DateUtils, ComposeDateTime) {
  struct Case {
    const char* Id;
    // Expected takes the day from Date and the time of day from Time. For a negative day the time
    // is subtracted: day -2 with 0.25 gives -2.25, and -2.5 gives the same since its own half day
    // is dropped first. A Time of -1.25 counts as 0.25, that is 06:00.
    TDateTime Date, Time, Expected;
  } cases[] = {
      {"day and time", DT(2024, 3, 5), EncodeTime(14, 7, 9, 45), DT(2024, 3, 5, 14, 7, 9, 45)},
      {"time of the date is dropped", DT(2024, 3, 5, 23), EncodeTime(6, 0, 0, 0), DT(2024, 3, 5, 6)},
      {"day of the time is dropped", DT(2024, 3, 5), DT(2000, 1, 2, 18), DT(2024, 3, 5, 18)},
      {"midnight", DT(2024, 3, 5, 12), 0, DT(2024, 3, 5)},
      {"day zero", 0, 0.75, 0.75},
      {"before day zero", -2, 0.25, -2.25},  // 1899-12-28 06:00
      {"before day zero with its own time", -2.5, 0.25, -2.25},
      {"negative time counts as its time of day", DT(2024, 3, 5), -1.25, DT(2024, 3, 5, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_DOUBLE_EQ(ComposeDateTime(c.Date, c.Time), c.Expected);
  }
  EXPECT_EQ(Iso(ComposeDateTime(DT(1899, 12, 28), EncodeTime(6, 0, 0, 0))), "1899-12-28 06:00:00.000");
}
