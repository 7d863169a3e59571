/*
 * Checks the way from a zone's text to a Windows time zone record. A POSIX rule is parsed, mapped
 * onto TIME_ZONE_INFORMATION for a given instant, and then reached through TZ, a zone folder or a
 * TZif footer. The parser and record tests print their result as one line of text, so a failed
 * case shows every field at once. Tests that depend on TZ change it for the whole process and rely
 * on TZEnv to put it back. The last test turns record dates back into UTC instants and compares
 * them with zdump's, and is skipped where the database or the tool is absent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "SysUtils.h"
#include "TimeZoneSource.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing fixture shows up only in the
// checks on its content.
std::string Slurp(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const fs::path kTzif = fs::path(VYX_TEST_SOURCE_DIR) / "fixtures" / "tzif";

// The time after @ is in seconds from midnight and may be negative or above 86400: "/-1" prints as
// @-3600, "/26" as @93600.
String DateText(const TVyxPosixTZDate& D) {
  char b[48];
  switch (D.Kind) {
    case TVyxPosixTZDate::kMonthWeekDay: snprintf(b, sizeof b, "M%d.%d.%d", D.Month, D.Week, D.Day); break;
    case TVyxPosixTZDate::kJulianNoLeap: snprintf(b, sizeof b, "J%d", D.YearDay); break;
    // The kind left over is a bare day number. It counts from 0 and includes February 29, while J
    // days count from 1 and skip it.
    default: snprintf(b, sizeof b, "%d", D.YearDay); break;
  }
  return String(b) + "@" + IntToStr(D.Time);
}

// Offsets print as parsed: seconds to add to local time to reach UTC, so zones east of Greenwich
// are negative (CET-1 gives -3600). Without daylight time the text ends after the standard offset,
// and the other fields are not looked at.
String RuleText(const TVyxPosixTZ& R) {
  String s = R.StdName + " " + IntToStr(R.StdOffset);
  if (R.HasDst) s += " " + R.DstName + " " + IntToStr(R.DstOffset) + " " + DateText(R.Start) + " " + DateText(R.End);
  return s;
}

struct TRuleCase {
  const char* Id;
  const char* Text;
  const char* Expected;
};

class PosixRule : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(PosixRule, Parses) {
  TVyxPosixTZ r;
  String error;
  ASSERT_TRUE(VyxParsePosixTZ(GetParam().Text, r, error)) << error;
  EXPECT_EQ(RuleText(r), GetParam().Expected);
}

// What the text omits is filled in: daylight time is one hour ahead of standard, a change happens
// at 02:00, and a rule without dates gets M3.2.0 and M11.1.0. For XST+5:30:15XDT the standard
// offset is 18000 + 1800 + 15 = 19815, and the daylight offset 19815 - 3600 = 16215.
INSTANTIATE_TEST_SUITE_P(
    Rules, PosixRule,
    ::testing::Values(
        TRuleCase{"Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "CET -3600 CEST -7200 M3.5.0@7200 M10.5.0@10800"},
        TRuleCase{"NewYork", "EST5EDT,M3.2.0,M11.1.0", "EST 18000 EDT 14400 M3.2.0@7200 M11.1.0@7200"},
        TRuleCase{"Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3", "AEST -36000 AEDT -39600 M10.1.0@7200 M4.1.0@10800"},
        TRuleCase{"TokyoNoRule", "JST-9", "JST -32400"},
        TRuleCase{"QuotedNames", "<-03>3", "-03 10800"},
        TRuleCase{"Santiago24", "<-04>4<-03>,M9.1.6/24,M4.1.6/24", "-04 14400 -03 10800 M9.1.6@86400 M4.1.6@86400"},
        TRuleCase{"NegativeTime", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "-02 7200 -01 3600 M3.5.0@-3600 M10.5.0@0"},
        TRuleCase{"ExplicitDstOffset", "IST-2IDT-3,M3.4.4/26,M10.5.0", "IST -7200 IDT -10800 M3.4.4@93600 M10.5.0@7200"},
        TRuleCase{"MinutesAndSeconds", "XST+5:30:15XDT,J60/1:30,300", "XST 19815 XDT 16215 J60@5400 300@7200"},
        TRuleCase{"DefaultRules", "EST5EDT", "EST 18000 EDT 14400 M3.2.0@7200 M11.1.0@7200"}),
    [](const auto& I) { return std::string(I.param.Id); });

class BadPosixRule : public ::testing::TestWithParam<TRuleCase> {};

// The reason is compared word for word, so changing a parser message means changing the table too.
// Expected holds that message here, not a printed rule.
TEST_P(BadPosixRule, IsRefusedWithAReason) {
  TVyxPosixTZ r;
  String error;
  EXPECT_FALSE(VyxParsePosixTZ(GetParam().Text, r, error));
  EXPECT_EQ(error, GetParam().Expected);
}

// The limits depend on the field: a zone offset stops at 24 hours, but the time of a change may go
// up to 167, so CET-25 fails while /26 in the table above passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, BadPosixRule,
    ::testing::Values(TRuleCase{"Empty", "", "a zone name needs at least three characters"},
                      TRuleCase{"ShortName", "AB0", "a zone name needs at least three characters"},
                      TRuleCase{"NoOffset", "CET", "a number was expected"},
                      TRuleCase{"OffsetAbove24", "CET-25", "hours out of range"},
                      TRuleCase{"Minutes60", "CET-1:60", "minutes or seconds above 59"},
                      TRuleCase{"NoEnd", "CET-1CEST,M3.5.0", "the rule needs an end date"},
                      TRuleCase{"Month13", "CET-1CEST,M13.1.0,M10.5.0", "a number out of range"},
                      TRuleCase{"Week0", "CET-1CEST,M3.0.0,M10.5.0", "a number out of range"},
                      TRuleCase{"Day7", "CET-1CEST,M3.5.7,M10.5.0", "a number out of range"},
                      TRuleCase{"Julian366", "CET-1CEST,J366,J1", "a number out of range"},
                      TRuleCase{"TimeAbove167", "CET-1CEST,M3.5.0/168,M10.5.0", "hours out of range"},
                      TRuleCase{"OpenQuote", "<CET-1", "unterminated quoted zone name"},
                      TRuleCase{"BadQuotedName", "<C T>-1", "bad character in a quoted zone name"},
                      TRuleCase{"Trailing", "CET-1CEST,M3.5.0,M10.5.0 x", "unexpected text after the rule"}),
    [](const auto& I) { return std::string(I.param.Id); });

// The number after w is wDay. With year 0 it is the week of the month, 5 meaning the last; with a
// real year it is the day of the month. So "0000-10 w5 d0" is the last Sunday of October each
// year, and "2024-10 w27 d0" is Sunday, October 27, 2024.
String StText(const SYSTEMTIME& S) {
  char b[64];
  snprintf(b, sizeof b, "%04u-%02u w%u d%u %02u:%02u:%02u.%03u", S.wYear, S.wMonth, S.wDay, S.wDayOfWeek, S.wHour,
           S.wMinute, S.wSecond, S.wMilliseconds);
  return b;
}

// Keeps the low byte of each unit, which is enough for the ASCII names used here. The name must
// end in a zero, as nothing else stops the loop.
String Narrow(const char16_t* W) {
  String s;
  for (; *W; ++W) s += char(*W);
  return s;
}

struct TRecordCase {
  const char* Id;
  const char* Rule;
  // Seconds since 1970 in UTC. It decides the state and, for rules with day numbers, the year
  // written into the dates.
  Int64 Now;
  DWORD State;
  const char* Expected;  // bias, biases, names and both dates
};

class ZoneRecord : public ::testing::TestWithParam<TRecordCase> {};

// The change itself already belongs to the new period: 1711846800 is 2024-03-31 01:00 UTC, 02:00
// in Berlin, and gives daylight, one second less gives standard. Day numbers can't be said as a
// weekday of a month, so they become dates of one year: J60 is March 1, but 59 is February 29 in
// 2024. Times a record can't hold are moved to the edge of the day: 24:00 to 23:59:59.999, -1:00
// to 00:00.
TEST_P(ZoneRecord, MapsTheRuleOntoTheRecord) {
  TVyxPosixTZ r;
  String error;
  ASSERT_TRUE(VyxParsePosixTZ(GetParam().Rule, r, error)) << error;
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(VyxZoneRecordOf(r, GetParam().Now, z), GetParam().State);
  // Biases are in minutes, and the daylight one is added to Bias: Berlin in summer is -60 + -60 =
  // -120.
  String got = IntToStr(z.Bias) + " " + Narrow(z.StandardName) + " " + IntToStr(z.StandardBias) + " " +
               StText(z.StandardDate) + " | " + Narrow(z.DaylightName) + " " + IntToStr(z.DaylightBias) + " " +
               StText(z.DaylightDate);
  EXPECT_EQ(got, GetParam().Expected);
}

// 1719835200 is 2024-07-01 12:00 UTC, 1704110400 is 2024-01-01 12:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    Records, ZoneRecord,
    ::testing::Values(
        TRecordCase{"BerlinSummer", "CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, TIME_ZONE_ID_DAYLIGHT,
                    "-60 CET 0 0000-10 w5 d0 03:00:00.000 | CEST -60 0000-03 w5 d0 02:00:00.000"},
        TRecordCase{"BerlinWinter", "CET-1CEST,M3.5.0,M10.5.0/3", 1704110400, TIME_ZONE_ID_STANDARD,
                    "-60 CET 0 0000-10 w5 d0 03:00:00.000 | CEST -60 0000-03 w5 d0 02:00:00.000"},
        TRecordCase{"BerlinAtTheChange", "CET-1CEST,M3.5.0,M10.5.0/3", 1711846800, TIME_ZONE_ID_DAYLIGHT,
                    "-60 CET 0 0000-10 w5 d0 03:00:00.000 | CEST -60 0000-03 w5 d0 02:00:00.000"},
        TRecordCase{"BerlinASecondBefore", "CET-1CEST,M3.5.0,M10.5.0/3", 1711846799, TIME_ZONE_ID_STANDARD,
                    "-60 CET 0 0000-10 w5 d0 03:00:00.000 | CEST -60 0000-03 w5 d0 02:00:00.000"},
        TRecordCase{"SydneyJanuaryIsDaylight", "AEST-10AEDT,M10.1.0,M4.1.0/3", 1704110400, TIME_ZONE_ID_DAYLIGHT,
                    "-600 AEST 0 0000-04 w1 d0 03:00:00.000 | AEDT -60 0000-10 w1 d0 02:00:00.000"},
        TRecordCase{"SydneyJulyIsStandard", "AEST-10AEDT,M10.1.0,M4.1.0/3", 1719835200, TIME_ZONE_ID_STANDARD,
                    "-600 AEST 0 0000-04 w1 d0 03:00:00.000 | AEDT -60 0000-10 w1 d0 02:00:00.000"},
        TRecordCase{"TokyoIsUnknown", "JST-9", 1719835200, TIME_ZONE_ID_UNKNOWN,
                    "-540 JST 0 0000-00 w0 d0 00:00:00.000 |  0 0000-00 w0 d0 00:00:00.000"},
        TRecordCase{"JulianInALeapYear", "EST5EDT,J60,J300/1", 1719835200, TIME_ZONE_ID_DAYLIGHT,
                    "300 EST 0 2024-10 w27 d0 01:00:00.000 | EDT -60 2024-03 w1 d5 02:00:00.000"},
        TRecordCase{"ZeroBasedCountsFebruary29", "EST5EDT,59,299", 1719835200, TIME_ZONE_ID_DAYLIGHT,
                    "300 EST 0 2024-10 w26 d6 02:00:00.000 | EDT -60 2024-02 w29 d4 02:00:00.000"},
        TRecordCase{"MidnightEndOfDay", "<-04>4<-03>,M9.1.6/24,M4.1.6/24", 1704110400, TIME_ZONE_ID_DAYLIGHT,
                    "240 -04 0 0000-04 w1 d6 23:59:59.999 | -03 -60 0000-09 w1 d6 23:59:59.999"},
        TRecordCase{"TimeBeforeTheDayIsKeptInIt", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 1704110400,
                    TIME_ZONE_ID_STANDARD,
                    "120 -02 0 0000-10 w5 d0 00:00:00.000 | -01 -60 0000-03 w5 d0 00:00:00.000"}),
    [](const auto& I) { return std::string(I.param.Id); });

// ---- TZif files ----

TEST(TZif, FooterOfAVersion2File) {
  String footer, error;
  ASSERT_TRUE(VyxTZifFooter(Slurp(kTzif / "good.tzif"), footer, error)) << error;
  EXPECT_EQ(footer, "CET-1CEST,M3.5.0,M10.5.0/3");
}

// Each file of bad/ holds one fault: the footer is refused with a reason, or the footer read is no rule.
TEST(TZif, EachDamagedFileIsRefused) {
  Integer count = 0;
  for (auto& e : fs::directory_iterator(kTzif / "bad")) {
    ++count;
    String footer, error;
    TVyxPosixTZ rule;
    // The rule is parsed only if a footer was read, so error comes from whichever step failed.
    const bool ok = VyxTZifFooter(Slurp(e.path()), footer, error) && VyxParsePosixTZ(footer, rule, error);
    EXPECT_FALSE(ok) << e.path().filename();
    EXPECT_FALSE(error.empty()) << e.path().filename();
  }
  // Without the count, an empty folder would pass. A new damaged file needs this number raised.
  EXPECT_EQ(count, 9);
}

// ---- The Linux source ----

struct TZEnv {
  // A copy, because setenv may invalidate the pointer that getenv gave.
  std::string Old;
  // Tells an unset TZ from an empty one, which mean different zones: the local file and UTC.
  bool Had;
  TZEnv() : Had(std::getenv("TZ") != nullptr) {
    if (Had) Old = std::getenv("TZ");
  }
  ~TZEnv() {
    if (Had) setenv("TZ", Old.c_str(), 1);
    else unsetenv("TZ");
    // The C library keeps its own zone state, which follows a changed TZ only after tzset.
    tzset();
  }
  void Set(const char* V) const {
    if (V) setenv("TZ", V, 1);
    else unsetenv("TZ");
    tzset();
  }
};

struct TSourceCase {
  const char* Id;
  const char* TZ;  // nullptr: unset
  DWORD State;
  const char* StandardName;
};

class LinuxZone : public ::testing::TestWithParam<TSourceCase> {};

// The clock is fixed at 2024-07-01 12:00 UTC, so the northern zones in the table are in daylight
// time whenever the test runs.
TEST_P(LinuxZone, FindsTheZoneInForce) {
  TZEnv env;
  env.Set(GetParam().TZ);
  // The folder's only zone is Test/Zone; the local zone file is good.tzif too.
  const fs::path dir = fs::temp_directory_path() / ("vyxtz-" + std::to_string(getpid()));
  fs::create_directories(dir / "Test");
  fs::copy_file(kTzif / "good.tzif", dir / "Test" / "Zone", fs::copy_options::overwrite_existing);
  TVyxLinuxTimeZone src(dir.string(), (kTzif / "good.tzif").string(), [] { return Int64(1719835200); });
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(src.ZoneInformation(z), GetParam().State);
  // Failed lookups expect an empty name, so the source must leave a terminated string in the
  // record even then.
  EXPECT_EQ(Narrow(z.StandardName), GetParam().StandardName);
  // The checks above are EXPECTs, which don't return, so the folder is removed after a failed one
  // too.
  fs::remove_all(dir);
}

// Only an unset TZ leads to the local zone file. A name that isn't found or a file that is damaged
// gives TIME_ZONE_ID_INVALID instead of falling back to it.
INSTANTIATE_TEST_SUITE_P(
    Sources, LinuxZone,
    ::testing::Values(TSourceCase{"Unset", nullptr, TIME_ZONE_ID_DAYLIGHT, "CET"},
                      TSourceCase{"ColonName", ":Test/Zone", TIME_ZONE_ID_DAYLIGHT, "CET"},
                      TSourceCase{"Name", "Test/Zone", TIME_ZONE_ID_DAYLIGHT, "CET"},
                      TSourceCase{"AbsolutePath", VYX_TEST_SOURCE_DIR "/fixtures/tzif/good.tzif", TIME_ZONE_ID_DAYLIGHT,
                                  "CET"},
                      TSourceCase{"RuleItself", "EST5EDT,M3.2.0,M11.1.0", TIME_ZONE_ID_DAYLIGHT, "EST"},
                      TSourceCase{"EmptyIsUTC", "", TIME_ZONE_ID_UNKNOWN, "UTC"},
                      TSourceCase{"NoSuchZone", "No/Such/Zone", TIME_ZONE_ID_INVALID, ""},
                      TSourceCase{"NeverLeavesTheFolder", "../Test/Zone", TIME_ZONE_ID_INVALID, ""},
                      TSourceCase{"DamagedFile", VYX_TEST_SOURCE_DIR "/fixtures/tzif/bad/cut-header",
                                  TIME_ZONE_ID_INVALID, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(LinuxZone, GetTimeZoneInformationAsksTheInstalledSource) {
  struct TFixed : TVyxTimeZoneSource {
    DWORD ZoneInformation(TIME_ZONE_INFORMATION& Info) override {
      Info.Bias = 480;
      return TIME_ZONE_ID_STANDARD;
    }
  } fixed;
  TVyxTimeZoneSource* before = VyxSetTimeZone(&fixed);
  TIME_ZONE_INFORMATION z;
  // Any value other than 480 would do: it shows that the source wrote to the caller's record.
  z.Bias = 7;
  EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_STANDARD);
  EXPECT_EQ(z.Bias, 480);
  EXPECT_EQ(GetTimeZoneInformation(nullptr), TIME_ZONE_ID_INVALID);
  // The source lives on this test's stack, so the earlier one must be back before the function
  // returns.
  VyxSetTimeZone(before);
}

// ---- The real database against zdump ----

// The UTC instant of a record date in Year, the local time read in the period before the change.
Int64 InstantOf(const SYSTEMTIME& S, Integer Year, LONG OffsetMinutes) {
  Integer day = S.wDay;
  if (S.wYear == 0) {
    // DayOfWeek counts from 1 for Sunday, record dates from 0.
    Integer first = DayOfWeek(EncodeDate(Word(Year), S.wMonth, 1)) - 1;  // 0 = Sunday
    // Finds the first such weekday, then adds whole weeks; the + 7 keeps the left side of % from
    // going negative. For the last Sunday of October 2024, the 1st is a Tuesday (2), so 1 + 5 + 28
    // = 34.
    day = 1 + (S.wDayOfWeek - first + 7) % 7 + 7 * (S.wDay - 1);
    // Week 5 means the last one, so 34 becomes 27. One step back is enough: the largest result is
    // 35, and every month has a 28th.
    if (day > DaysInAMonth(Word(Year), S.wMonth)) day -= 7;
  }
  // Bias is UTC minus local time, so it is added: 02:00 on March 31, 2024 with -60 is 01:00 UTC.
  return VyxDaysFromCivil(Year, S.wMonth, unsigned(day)) * 86400 + S.wHour * 3600 + S.wMinute * 60 + S.wSecond +
         Int64(OffsetMinutes) * 60;
}

// The instants zdump reports as changes, each the second line of its pair.
std::set<Int64> ZdumpChanges(const std::string& Zone, Integer From, Integer To) {
  std::set<Int64> out;
  // zdump cuts off near the start of the upper year, so one more is asked for to cover To in full.
  std::string cmd = "zdump -v -c " + std::to_string(From) + "," + std::to_string(To + 1) + " " + Zone + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  bool second = false;
  while (fgets(line, sizeof line, p)) {
    std::string l = line;
    if (l.find("isdst=") == std::string::npos) continue;
    // The first double space ends the zone name; the UTC time runs from there to " UT = ".
    size_t at = l.find("  ");
    size_t ut = l.find(" UT = ");
    if (at == std::string::npos || ut == std::string::npos) continue;
    if (second) {
      struct tm tm{};
      strptime(l.substr(at + 2, ut - at - 2).c_str(), "%a %b %d %H:%M:%S %Y", &tm);
      // The text is in UTC, and mktime would read it in the zone that TZ names.
      out.insert(Int64(timegm(&tm)));
    }
    // Flips only for lines that passed the checks above. Counting a skipped line would swap the
    // last second before a change with the change itself.
    second = !second;
  }
  pclose(p);
  return out;
}

class RealZone : public ::testing::TestWithParam<const char*> {};

TEST_P(RealZone, ChangesMatchZdump) {
  if (!fs::exists("/usr/share/zoneinfo/" + std::string(GetParam()))) GTEST_SKIP() << "no tz database";
  if (std::system("zdump --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zdump";
  TZEnv env;
  env.Set(GetParam());
  std::set<Int64> ours;
  for (Integer year = 2024; year <= 2026; ++year) {
    // The middle of the year keeps the clock well inside the year whose changes are wanted,
    // whatever the zone's offset.
    const Int64 mid = VyxDaysFromCivil(year, 7, 1) * 86400;
    TVyxLinuxTimeZone src("/usr/share/zoneinfo", "/etc/localtime", [mid] { return mid; });
    TIME_ZONE_INFORMATION z;
    const DWORD state = src.ZoneInformation(z);
    ASSERT_NE(state, TIME_ZONE_ID_INVALID);
    if (state == TIME_ZONE_ID_UNKNOWN) {
      // Month 0 marks a record without changes. Such a zone adds nothing to the set, so zdump must
      // report none either.
      EXPECT_EQ(z.DaylightDate.wMonth, 0);
      continue;
    }
    // Each change is given in the local time that holds until then: the start of daylight time in
    // standard time, its end in daylight time. Berlin's 03:00 in October with -60 + -60 is 01:00
    // UTC.
    ours.insert(InstantOf(z.DaylightDate, year, z.Bias + z.StandardBias));
    ours.insert(InstantOf(z.StandardDate, year, z.Bias + z.DaylightBias));
  }
  // Sets, because south of the equator standard time begins earlier in the year than daylight
  // time, the reverse of the order of insertion.
  EXPECT_EQ(ours, ZdumpChanges(GetParam(), 2024, 2026));
}

INSTANTIATE_TEST_SUITE_P(Database, RealZone,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Tokyo",
                                           "Pacific/Auckland", "America/Sao_Paulo"),
                         [](const auto& I) {
                           // Test names may hold only letters, digits and underscores, so the
                           // slash has to go.
                           std::string s = I.param;
                           for (char& c : s)
                             if (c == '/') c = '_';
                           return s;
                         });

}  // namespace
