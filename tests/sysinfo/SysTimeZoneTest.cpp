/*
 * Checks how the time zone object turns a Windows zone record into rows, dates and offsets. A fake
 * zone supplies the record and the daylight state, and a fixed "now" supplies the year, because a
 * yearly rule such as the last Sunday of October only becomes a date within a given year. Both are
 * installed on construction and undone on destruction, so they have to be in place before Refresh
 * or a date calculation. The rule functions are also tested directly, without the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "TypInfo.h"
#include "VyxSysBaseComponent.h"
#include "VyxSysTimeZoneObject.h"

namespace {

// A zone record and state handed out as the machine's, installed while it lives.
struct TFakeZone : TVyxTimeZoneSource {
  TIME_ZONE_INFORMATION Record;
  // Returned as the result of the query; it decides which of the two extra biases applies.
  DWORD State = TIME_ZONE_ID_UNKNOWN;
  TVyxTimeZoneSource* Before;
  TFakeZone() { Before = VyxSetTimeZone(this); }
  ~TFakeZone() override { VyxSetTimeZone(Before); }
  DWORD ZoneInformation(TIME_ZONE_INFORMATION& Info) override {
    Info = Record;
    return State;
  }
};

// Widens each character as it stands, which suits plain ASCII names. The name may have at most 31
// characters, because the terminator takes a slot of the 32.
void PutName(char16_t (&Dst)[32], const char* Name) {
  Integer i = 0;
  for (; Name[i]; ++i) Dst[i] = char16_t(Name[i]);
  Dst[i] = 0;
}

// Year 0 makes a yearly rule, in which Day is the week of the month and 5 means the last one. Any
// other year makes a fixed date, in which Day is the day of the month. The hour defaults to 2, so
// most expected dates carry 2.0 / 24.
SYSTEMTIME St(Word Year, Word Month, Word Day, Word DayOfWeek, Word Hour = 2, Word Minute = 0, Word Second = 0) {
  SYSTEMTIME s;
  s.wYear = Year;
  s.wMonth = Month;
  s.wDay = Day;
  s.wDayOfWeek = DayOfWeek;
  s.wHour = Hour;
  s.wMinute = Minute;
  s.wSecond = Second;
  return s;
}

// "Now" fixed in a year, restored after.
TDateTime gFixedNow = 0;
// The value goes through a global because the function takes no arguments, so only one fixed year
// can be in force at a time.
TDateTime FixedNow() { return gFixedNow; }
struct TFixedYear {
  TNowFunction Before;
  explicit TFixedYear(Word Year) {
    // Noon on 15 June, far from either end of the year.
    gFixedNow = EncodeDate(Year, 6, 15) + 0.5;
    Before = SetNowFunction(&FixedNow);
  }
  ~TFixedYear() { SetNowFunction(Before); }
};

// Keeps a missing row and a row without a value apart, so a failed comparison tells which of the
// two it was.
String Row(TVyxSysObject& O, Integer ID) {
  TVyxSysPropertyDesc* r = O.Properties()->PropertyByID(ID);
  if (!r) return "<no row>";
  return r->Available ? r->Text() : String("<unavailable>");
}

// ---- Registration ----

TEST(TimeZoneObject, RegistersARowForEachDisplayedItem) {
  TVyxSysTimeZoneObject z;
  std::vector<String> titles;
  for (Integer i = 0; i < z.GetPropertiesCount(); ++i) titles.push_back(z.GetPropTitle(i));
  // The date row and the text row of each transition share a title, so titles can't identify a
  // row; the ID has to.
  EXPECT_EQ(titles, (std::vector<String>{"Bias", "Timezone ID", "DayLightName", "DayLightBias", "DayLightStartDate",
                                         "DayLightStartDate", "StandardName", "StandardBias", "StandardStartDate",
                                         "StandardStartDate"}));
  EXPECT_EQ(z.GetElementTitle(), "Time Zone");
  EXPECT_EQ(z.GetElementDescription(), "");
  EXPECT_EQ(z.GetElementType(), itTimeZone);

  z.SetDisplayInfo(TVyxSysTimeZoneDisplayInfos{tpidBias, tpidStandardDateString});
  ASSERT_EQ(z.GetPropertiesCount(), 2);
  // IDs are the enumeration values and stay the same in a smaller set, while GetPropAvailability
  // takes a position.
  EXPECT_NE(z.Properties()->PropertyByID(tpidBias), nullptr);
  EXPECT_NE(z.Properties()->PropertyByID(tpidStandardDateString), nullptr);
  EXPECT_EQ(z.Properties()->PropertyByID(tpidStandardDate), nullptr);
  EXPECT_FALSE(z.GetPropAvailability(0));
}

// ---- The day of a rule ----

struct TDayCase {
  const char* Id;
  // Week runs from 1 to 5 with 5 for the last, DayOfWeek from 0 for Sunday to 6, Month from 1 to
  // 12.
  Word Year, Week, DayOfWeek, Month;
  TDateTime Time;
  // Zero where an argument is out of range.
  TDateTime Expected;
};

class DateTimeExt : public ::testing::TestWithParam<TDayCase> {};

TEST_P(DateTimeExt, FindsTheDayInTheCurrentYear) {
  const TDayCase& c = GetParam();
  TFixedYear year(c.Year);
  EXPECT_EQ(VyxSysGetDateTimeExt(c.Week, c.DayOfWeek, c.Month, c.Time), c.Expected)
      << DateTimeToStr(VyxSysGetDateTimeExt(c.Week, c.DayOfWeek, c.Month, c.Time));
}

// Week 5 falls back to the fourth when a month has no fifth: the Sundays of October 2026 are the
// 4th, 11th, 18th and 25th, so the answer is the 25th, whereas March 2024 has a fifth on the 31st.
// The first of the month counts too, as 1 March 2024 is a Friday. The leap day matters as well: 29
// February 2024 is a fifth Thursday, and in 2023 the last one is the 23rd.
INSTANTIATE_TEST_SUITE_P(
    Days, DateTimeExt,
    ::testing::Values(
        TDayCase{"LastSundayOfOctober2024", 2024, 5, 0, 10, 0, EncodeDate(2024, 10, 27)},
        TDayCase{"FourSundaysGiveTheFourth", 2026, 5, 0, 10, 0, EncodeDate(2026, 10, 25)},
        TDayCase{"FiveSundaysGiveTheFifth", 2024, 5, 0, 3, 0, EncodeDate(2024, 3, 31)},
        TDayCase{"FirstIsAlreadyTheDay", 2024, 1, 5, 3, 0, EncodeDate(2024, 3, 1)},
        TDayCase{"LeapFebruaryHasAFifthThursday", 2024, 5, 4, 2, 0, EncodeDate(2024, 2, 29)},
        TDayCase{"PlainFebruaryHasNot", 2023, 5, 4, 2, 0, EncodeDate(2023, 2, 23)},
        TDayCase{"TimeIsAdded", 2024, 2, 0, 3, 2.0 / 24, EncodeDate(2024, 3, 10) + 2.0 / 24},
        TDayCase{"LastSaturdayOfDecember", 2025, 5, 6, 12, 0, EncodeDate(2025, 12, 27)},
        TDayCase{"Week0", 2024, 0, 0, 3, 0, 0}, TDayCase{"Week6", 2024, 6, 0, 3, 0, 0},
        TDayCase{"Day7", 2024, 1, 7, 3, 0, 0}, TDayCase{"Month0", 2024, 1, 0, 0, 0, 0},
        TDayCase{"Month13", 2024, 1, 0, 13, 0, 0}),
    [](const auto& I) { return std::string(I.param.Id); });

// ---- Transitions as text and date ----

struct TTransitionCase {
  const char* Id;
  SYSTEMTIME Record;
  const char* Text;
  TDateTime Date;
};

class Transition : public ::testing::TestWithParam<TTransitionCase> {};

TEST_P(Transition, TextAndDate) {
  // Affects the yearly rules only; a record with its own year, such as 2004, keeps it.
  TFixedYear year(2024);
  EXPECT_EQ(VyxSysTransitionText(GetParam().Record), GetParam().Text);
  EXPECT_EQ(VyxSysTransitionDate(GetParam().Record), GetParam().Date);
}

// Month 0 means no transition and gives an empty text and date 0, whatever the year. Other
// impossible fields, such as week 6, hour 24 or 30 February, give "Unknown" and also date 0, so
// the date alone can't tell the two apart. A fixed date ends in a blank, which callers comparing
// the text have to expect.
INSTANTIATE_TEST_SUITE_P(
    Transitions, Transition,
    ::testing::Values(
        TTransitionCase{"SecondSundayOfMarch", St(0, 3, 2, 0), "2nd Sunday of March", EncodeDate(2024, 3, 10) + 2.0 / 24},
        TTransitionCase{"FirstSundayOfApril", St(0, 4, 1, 0, 3), "1st Sunday of April", EncodeDate(2024, 4, 7) + 3.0 / 24},
        TTransitionCase{"LastSundayOfOctober", St(0, 10, 5, 0, 3), "Last Sunday of October",
                        EncodeDate(2024, 10, 27) + 3.0 / 24},
        TTransitionCase{"ThirdAndFourth", St(0, 11, 4, 4, 1, 30, 15), "4th Thursday of November",
                        EncodeDateTime(2024, 11, 28, 1, 30, 15, 0)},
        TTransitionCase{"AbsoluteDateKeepsItsBlank", St(2004, 10, 31, 0), "10/31/2004 02:00:00 ",
                        EncodeDate(2004, 10, 31) + 2.0 / 24},
        TTransitionCase{"NoDaylightTime", St(0, 0, 0, 0, 0), "", 0},
        TTransitionCase{"Week0", St(0, 3, 0, 0), "Unknown", 0}, TTransitionCase{"Week6", St(0, 3, 6, 0), "Unknown", 0},
        TTransitionCase{"Month13", St(0, 13, 1, 0), "Unknown", 0},
        TTransitionCase{"Day7", St(0, 3, 1, 7), "Unknown", 0},
        TTransitionCase{"Hour24", St(0, 3, 1, 0, 24), "Unknown", 0},
        TTransitionCase{"February30", St(2024, 2, 30, 0), "Unknown", 0},
        TTransitionCase{"AbsoluteMonth0", St(2024, 0, 3, 0), "", 0}),
    [](const auto& I) { return std::string(I.param.Id); });

// ---- Offsets ----

struct TOffsetCase {
  const char* Id;
  DWORD State;
  // In minutes, with positive values west of Greenwich, as in the Windows record.
  LONG Bias, DaylightBias, StandardBias;
  Integer Minutes;
};

class Offset : public ::testing::TestWithParam<TOffsetCase> {};

TEST_P(Offset, AddsTheBiasOfThePeriodInForce) {
  TFakeZone zone;
  zone.State = GetParam().State;
  zone.Record.Bias = GetParam().Bias;
  zone.Record.DaylightBias = GetParam().DaylightBias;
  zone.Record.StandardBias = GetParam().StandardBias;
  TVyxSysTimeZoneObject z;
  z.Refresh();
  EXPECT_EQ(z.GetLocalTimeOffsetMinutes(), GetParam().Minutes);
  // The second form is in days, the unit of TDateTime, and a day has 1440 minutes.
  EXPECT_DOUBLE_EQ(z.GetLocalTimeOffset(), GetParam().Minutes / 1440.0);
}

// In daylight time 480 + -60 gives 420, and in standard time 480 + 10 gives 490. With an unknown
// or invalid state both extra biases are left out and 480 or 0 remains. East of Greenwich the
// result is negative: -60 + -60 is -120.
INSTANTIATE_TEST_SUITE_P(Offsets, Offset,
                         ::testing::Values(TOffsetCase{"Daylight", TIME_ZONE_ID_DAYLIGHT, 480, -60, 0, 420},
                                           TOffsetCase{"Standard", TIME_ZONE_ID_STANDARD, 480, -60, 10, 490},
                                           TOffsetCase{"UnknownIsBiasAlone", TIME_ZONE_ID_UNKNOWN, 480, -60, 10, 480},
                                           TOffsetCase{"InvalidIsBiasAlone", TIME_ZONE_ID_INVALID, 0, -60, 10, 0},
                                           TOffsetCase{"EastOfGreenwich", TIME_ZONE_ID_DAYLIGHT, -60, -60, 0, -120}),
                         [](const auto& I) { return std::string(I.param.Id); });

// ---- Refresh ----

TEST(TimeZoneObject, RefreshShowsTheRecord) {
  TFixedYear year(2024);
  TFakeZone zone;
  zone.State = TIME_ZONE_ID_DAYLIGHT;
  zone.Record.Bias = -60;
  zone.Record.DaylightBias = -60;
  PutName(zone.Record.DaylightName, "CEST");
  PutName(zone.Record.StandardName, "CET");
  zone.Record.DaylightDate = St(0, 3, 5, 0);
  zone.Record.StandardDate = St(0, 10, 5, 0, 3);
  TVyxSysTimeZoneObject z;
  z.Refresh();
  // In 2024 the last Sunday of March is the 31st and the last of October the 27th; the record sets
  // the hours to 2 and 3.
  const TDateTime dst = EncodeDate(2024, 3, 31) + 2.0 / 24, std = EncodeDate(2024, 10, 27) + 3.0 / 24;
  const std::vector<String> expected{"-60", "Daylight", "CEST", "-60", DateTimeToStr(dst), "Last Sunday of March",
                                     "CET", "0", DateTimeToStr(std), "Last Sunday of October"};
  // The position in the expected list is the row ID.
  for (Integer id = 0; id < 10; ++id) EXPECT_EQ(Row(z, id), expected[id]) << id;
  // Index 0 is the start of daylight time, index 1 the start of standard time.
  EXPECT_EQ(z.GetDate(0), dst);
  EXPECT_EQ(z.GetDate(1), std);
  EXPECT_EQ(GetStrProp(&z, "StandardDateExt"), "Last Sunday of October");
  EXPECT_EQ(GetOrdProp(&z, "Bias"), -60);
  EXPECT_EQ(z.GetTimeZoneID(), stzDayLight);
}

TEST(TimeZoneObject, AbsoluteStandardDateFollowsTheName) {
  TFakeZone zone;
  zone.State = TIME_ZONE_ID_STANDARD;
  zone.Record.Bias = 480;
  PutName(zone.Record.StandardName, "Pacific Standard Time");
  PutName(zone.Record.DaylightName, "Pacific Daylight Time");
  zone.Record.StandardDate = St(2004, 10, 31, 0);
  zone.Record.DaylightDate = St(2004, 4, 4, 0);
  TVyxSysTimeZoneObject z;
  z.Refresh();
  // For a fixed date the standard row puts the zone name directly in front of the text, with no
  // blank between them. The daylight row has no such prefix, and a yearly rule gets none in either
  // row.
  EXPECT_EQ(Row(z, tpidStandardDateString), "Pacific Standard Time10/31/2004 02:00:00 ");
  EXPECT_EQ(Row(z, tpidDayLightDateString), "04/04/2004 02:00:00 ");
  EXPECT_EQ(Row(z, tpidTimezoneID), "Standard");
  EXPECT_EQ(z.GetDate(1), EncodeDate(2004, 10, 31) + 2.0 / 24);
}

TEST(TimeZoneObject, ImpossibleFieldsGiveNoTransitionAndNeverRaise) {
  TFakeZone zone;
  zone.State = TIME_ZONE_ID_DAYLIGHT;
  zone.Record.DaylightDate = St(0, 3, 0, 0);     // week 0
  // 2023 is not a leap year, so the date can't be encoded; Refresh has to turn that into date 0
  // and not an exception.
  zone.Record.StandardDate = St(2023, 2, 29, 0);  // no such day
  TVyxSysTimeZoneObject z;
  ASSERT_NO_THROW(z.Refresh());
  EXPECT_EQ(z.GetDate(0), 0);
  EXPECT_EQ(z.GetDate(1), 0);
  EXPECT_EQ(Row(z, tpidDayLightDateString), "Unknown");
  EXPECT_EQ(Row(z, tpidStandardDateString), "Unknown");
}

TEST(TimeZoneObject, UnreadableZoneIsUnknown) {
  TFakeZone zone;
  zone.State = TIME_ZONE_ID_INVALID;
  TVyxSysTimeZoneObject z;
  z.Refresh();
  EXPECT_EQ(Row(z, tpidTimezoneID), "Unknown");
  EXPECT_EQ(Row(z, tpidBias), "0");
  // The dates in the record were left unset, and month 0 reads as no transition, not as "Unknown".
  EXPECT_EQ(Row(z, tpidDayLightDateString), "");
}

// Owner component for the progress test, since reports go only to a component; SetSysObject has to
// come before InitSysObject.
class TZoneHolder : public TVyxSysBaseComponent {
  VYX_CLASS(TZoneHolder, TVyxSysBaseComponent)
  TZoneHolder(TComponent* AOwner, TVyxSysObject* O) : TVyxSysBaseComponent(AOwner) {
    SetSysObject(O);
    InitSysObject();
  }
};

TEST(TimeZoneObject, ProgressRunsFromZeroToAHundred) {
  TFakeZone zone;
  TZoneHolder h(nullptr, new TVyxSysTimeZoneObject());
  std::vector<String> seen;
  h.OnProgress = [&](TObject*, const String& Caption, Integer Max, Integer Position) {
    seen.push_back(Caption + ":" + IntToStr(Max) + ":" + IntToStr(Position));
  };
  h.Refresh();
  // One halfway step, then 100, then the closing report with an empty caption.
  EXPECT_EQ(seen, (std::vector<String>{"Time Zone:100:0", "Time Zone:100:50", "Time Zone:100:100", ":100:0"}));
}

// The offset of the last Refresh may be stale (a daylight change since): UTC comes from the clock.
TEST(TimeZoneObject, UniversalTimeComesFromTheSystemClock) {
  TFakeZone zone;
  zone.State = TIME_ZONE_ID_STANDARD;
  // Ten hours. A result built from local time and this offset would be hours off, unless the
  // machine itself runs ten hours behind UTC.
  zone.Record.Bias = 600;
  TVyxSysTimeZoneObject z;
  z.Refresh();
  // The difference from the Unix epoch is in days; 86400 turns it into seconds, comparable with
  // time().
  const double got = (z.GetCoordinatedUniversalTime() - UnixToDateTime(0)) * 86400.0;
  // Leaves room for the whole-second step of time() and for the moment between the two readings.
  EXPECT_LE(std::fabs(got - double(std::time(nullptr))), 2.0);
}

}  // namespace

// Stands at file scope, where the class from the unnamed namespace above is still visible.
VYX_IMPLEMENT_CLASS(TZoneHolder)
