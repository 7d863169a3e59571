/*
 * Finds the machine's time zone rule, parses it and fills a Windows-style zone record for the
 * current year. The rule text comes from the TZ variable or from the footer of a TZif file;
 * VyxParsePosixTZ turns it into offsets and change dates, and VyxZoneRecordOf works out which half
 * of the year applies now. Offsets keep the POSIX sign throughout, seconds to add to local time to
 * get UTC, so places west of Greenwich are positive. GetTimeZoneInformation asks a replaceable
 * source held in one atomic pointer, with the Linux reader as the default.
 */
#include "TimeZoneSource.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

constexpr Integer kMonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                       {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool Leap(Int64 Y) { return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0; }

// Rounds toward minus infinity where C++ division truncates: one second before 1970 is day -1, not
// day 0.
Int64 FloorDiv(Int64 A, Int64 B) { return A / B - ((A % B != 0) && ((A < 0) != (B < 0))); }

// Civil date of a day count from 1970-01-01.
void CivilOfDays(Int64 Days, Int64& Y, Integer& M, Integer& D) {
  // Moves day 0 to 1 March of year 0, so a leap day falls at the end of a counted year. Eras are
  // 400-year blocks of 146097 days. For Days = 0: era 4, doe 135080, yoe 369, doy 306, mp 10,
  // which gives 1 January, and the year 369 + 1600 + 1 = 1970.
  Days += 719468;
  const Int64 era = FloorDiv(Days, 146097);
  const Int64 doe = Days - era * 146097;
  const Int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const Int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Int64 mp = (5 * doy + 2) / 153;
  D = Integer(doy - (153 * mp + 2) / 5 + 1);
  M = Integer(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, hence the added
  // one.
  Y = yoe + era * 400 + (M <= 2);
}

// Sunday is 0. The remainder can be as low as -6, and adding 11 keeps the sum positive: day 0
// gives 11 % 7 = 4, day -1 gives 3.
Integer WeekDayOfDays(Int64 Days) { return Integer(((Days % 7) + 11) % 7); }  // 1970-01-01 was a Thursday

// A cursor over the rule text. Each reading method consumes what it recognises and returns false
// with Error set when the text does not fit; the position is not rewound after a failure.
class TRuleReader {
 public:
  explicit TRuleReader(const String& S) : FS(S) {}
  bool AtEnd() const { return FPos >= FS.size(); }
  // The '\0' at the end is neither digit nor letter, so the scanning loops stop there without a
  // bounds test of their own.
  char Peek() const { return AtEnd() ? '\0' : FS[FPos]; }
  bool Take(char C) {
    if (Peek() != C) return false;
    ++FPos;
    return true;
  }
  // Unquoted names hold letters only, so "EST5" stops before the 5. Names with digits or signs
  // need angle brackets, which are not stored: "<+03>-3" yields "+03".
  bool Name(String& Out, String& Error) {
    Out.clear();
    if (Take('<')) {
      while (!AtEnd() && Peek() != '>') {
        char c = Peek();
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-') return Fail(Error, "bad character in a quoted zone name");
        Out += c;
        ++FPos;
      }
      if (!Take('>')) return Fail(Error, "unterminated quoted zone name");
    } else {
      while (std::isalpha(static_cast<unsigned char>(Peek()))) Out += FS[FPos++];
    }
    if (Out.size() < 3) return Fail(Error, "a zone name needs at least three characters");
    return true;
  }
  // [+-]hh[:mm[:ss]] as seconds.
  bool Clock(Integer MaxHours, Integer& Seconds, String& Error) {
    Integer sign = 1;
    if (Take('-')) sign = -1;
    else Take('+');
    Integer parts[3] = {0, 0, 0};
    for (Integer i = 0; i < 3; ++i) {
      if (i > 0 && !Take(':')) break;
      Integer v = 0, digits = 0;
      // Three digits are enough for the 167 hours a rule time may have; a fourth stays unread and
      // makes the parse fail later.
      while (std::isdigit(static_cast<unsigned char>(Peek())) && digits < 3) {
        v = v * 10 + (FS[FPos++] - '0');
        ++digits;
      }
      if (digits == 0) return Fail(Error, "a number was expected");
      if (i > 0 && v > 59) return Fail(Error, "minutes or seconds above 59");
      parts[i] = v;
    }
    if (parts[0] > MaxHours) return Fail(Error, "hours out of range");
    // The sign covers the whole value: "-1:30" is -5400, not -3600 + 1800.
    Seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
  }
  bool Number(Integer Lo, Integer Hi, Integer& Out, String& Error) {
    Integer v = 0, digits = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek())) && digits < 4) {
      v = v * 10 + (FS[FPos++] - '0');
      ++digits;
    }
    if (digits == 0) return Fail(Error, "a number was expected");
    if (v < Lo || v > Hi) return Fail(Error, "a number out of range");
    Out = v;
    return true;
  }
  bool Date(TVyxPosixTZDate& D, String& Error) {
    if (Take('M')) {
      D.Kind = TVyxPosixTZDate::kMonthWeekDay;
      if (!Number(1, 12, D.Month, Error) || !Take('.') || !Number(1, 5, D.Week, Error) || !Take('.') ||
          !Number(0, 6, D.Day, Error))
        return Fail(Error, "a date Mm.w.d was expected");
    } else if (Take('J')) {
      D.Kind = TVyxPosixTZDate::kJulianNoLeap;
      if (!Number(1, 365, D.YearDay, Error)) return false;
    } else {
      D.Kind = TVyxPosixTZDate::kJulianZero;
      if (!Number(0, 365, D.YearDay, Error)) return false;
    }
    // Without a "/time" part the change happens at 02:00. A given time may be negative or run past
    // 24 hours, which moves the change to another day.
    D.Time = 7200;
    if (Take('/')) return Clock(167, D.Time, Error);
    return true;
  }

 private:
  // Keeps the first message, so a precise one from Number survives the broader one that Date adds
  // afterwards.
  static bool Fail(String& Error, const char* Why) {
    if (Error.empty()) Error = Why;
    return false;
  }
  // Held by reference: the text must outlive the reader.
  const String& FS;
  size_t FPos = 0;
};

// Local date of a rule date in year Y, as days from 1970-01-01.
Int64 RuleDay(const TVyxPosixTZDate& D, Int64 Y) {
  const bool leap = Leap(Y);
  const Int64 jan1 = VyxDaysFromCivil(Y, 1, 1);
  switch (D.Kind) {
    case TVyxPosixTZDate::kJulianNoLeap:
      // Day 60 in this form is 1 March in every year, so leap years add one from there on; 29
      // February cannot be named. The zero-based form below counts it instead.
      return jan1 + D.YearDay - 1 + (leap && D.YearDay >= 60 ? 1 : 0);
    case TVyxPosixTZDate::kJulianZero:
      return jan1 + D.YearDay;
    case TVyxPosixTZDate::kMonthWeekDay:
    default: {
      const Int64 first = VyxDaysFromCivil(Y, unsigned(D.Month), 1);
      // Goes to the first wanted weekday of the month, then adds whole weeks. March 2024 starts on
      // a Friday, so M3.2.0 gives 1 + 2 + 7 = 10.
      Integer day = 1 + (D.Day - WeekDayOfDays(first) + 7) % 7 + 7 * (D.Week - 1);
      while (day > kMonthDays[leap][D.Month]) day -= 7;
      return first + day - 1;
    }
  }
}

void PutName(char16_t (&Dst)[32], const String& Name) {
  size_t i = 0;
  // Stops at 31 characters to leave room for the terminator; longer names are cut.
  for (; i < Name.size() && i < 31; ++i) Dst[i] = char16_t(static_cast<unsigned char>(Name[i]));
  Dst[i] = 0;
}

// The record's clock form: 24:00 is the last millisecond of the day; times that leave the day, which
// the record cannot hold, are kept within it.
void PutTime(SYSTEMTIME& St, Integer Seconds) {
  if (Seconds >= 86400) {
    St.wHour = 23;
    St.wMinute = 59;
    St.wSecond = 59;
    St.wMilliseconds = 999;
    return;
  }
  if (Seconds < 0) Seconds = 0;
  St.wHour = Word(Seconds / 3600);
  St.wMinute = Word(Seconds / 60 % 60);
  St.wSecond = Word(Seconds % 60);
  St.wMilliseconds = 0;
}

void PutDate(SYSTEMTIME& St, const TVyxPosixTZDate& D, Int64 Year) {
  St = SYSTEMTIME();
  if (D.Kind == TVyxPosixTZDate::kMonthWeekDay) {
    // wYear stays 0, which marks a yearly date where wDay is the week number, 5 being the last.
    // The day-of-year forms have no such notation, so they are written as a fixed date valid for
    // Year only.
    St.wMonth = Word(D.Month);
    St.wDay = Word(D.Week);
    St.wDayOfWeek = Word(D.Day);
  } else {
    const Int64 days = RuleDay(D, Year);
    Int64 y;
    Integer m, d;
    CivilOfDays(days, y, m, d);
    St.wYear = Word(y);
    St.wMonth = Word(m);
    St.wDay = Word(d);
    St.wDayOfWeek = Word(WeekDayOfDays(days));
  }
  PutTime(St, D.Time);
}

uint32_t BigEndian32(const String& S, size_t At) {
  return (uint32_t(static_cast<unsigned char>(S[At])) << 24) | (uint32_t(static_cast<unsigned char>(S[At + 1])) << 16) |
         (uint32_t(static_cast<unsigned char>(S[At + 2])) << 8) | uint32_t(static_cast<unsigned char>(S[At + 3]));
}

// Size of the data block after a 44-byte header at At; 0 when the header is no TZif header.
bool TZifBlock(const String& File, size_t At, UInt64 TimeSize, UInt64& Size) {
  if (File.size() < At + 44 || File.compare(At, 4, "TZif") != 0) return false;
  const UInt64 isut = BigEndian32(File, At + 20), isstd = BigEndian32(File, At + 24),
               leap = BigEndian32(File, At + 28), times = BigEndian32(File, At + 32),
               types = BigEndian32(File, At + 36), chars = BigEndian32(File, At + 40);
  // Summed in 64 bits, so 32-bit counts from a damaged file cannot wrap to a small size. TimeSize
  // is 4 in the first block and 8 in the second, and applies to transition times and leap-second
  // entries alike.
  Size = times * TimeSize + times + types * 6 + chars + leap * (TimeSize + 4) + isstd + isut;
  return true;
}

bool ReadFile(const String& Path, String& Out) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) return false;
  constexpr std::streamsize kMax = 4 << 20;  // zone files are a few kilobytes
  Out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad() && std::streamsize(Out.size()) <= kMax;
}

std::atomic<TVyxTimeZoneSource*> gSource{nullptr};

}  // namespace

// Reads "CET-1CEST,M3.5.0,M10.5.0/3" as standard -3600, daylight -7200, a start at 02:00 and an
// end at 03:00. On failure Out may be partly filled, so use it only when the result is true.
bool VyxParsePosixTZ(const String& Text, TVyxPosixTZ& Out, String& Error) {
  Out = TVyxPosixTZ();
  Error.clear();
  TRuleReader r(Text);
  if (!r.Name(Out.StdName, Error) || !r.Clock(24, Out.StdOffset, Error)) return false;
  if (!r.AtEnd()) {
    if (!r.Name(Out.DstName, Error)) return false;
    Out.HasDst = true;
    // Daylight time is one hour ahead unless the text gives its own offset; ahead means a smaller
    // number under this sign.
    Out.DstOffset = Out.StdOffset - 3600;
    if (!r.AtEnd() && r.Peek() != ',' && !r.Clock(24, Out.DstOffset, Error)) return false;
    if (r.Take(',')) {
      if (!r.Date(Out.Start, Error)) return false;
      if (!r.Take(',')) {
        Error = "the rule needs an end date";
        return false;
      }
      if (!r.Date(Out.End, Error)) return false;
    } else {
      // With no dates given, the second Sunday of March to the first Sunday of November applies.
      Out.Start = TVyxPosixTZDate{TVyxPosixTZDate::kMonthWeekDay, 3, 2, 0, 0, 7200};
      Out.End = TVyxPosixTZDate{TVyxPosixTZDate::kMonthWeekDay, 11, 1, 0, 0, 7200};
    }
  }
  if (!r.AtEnd()) {
    Error = "unexpected text after the rule";
    return false;
  }
  return true;
}

bool VyxTZifFooter(const String& File, String& Footer, String& Error) {
  Footer.clear();
  UInt64 v1 = 0, v2 = 0;
  if (!TZifBlock(File, 0, 4, v1)) {
    Error = "not a TZif file";
    return false;
  }
  if (File[4] == '\0') {
    Error = "a version 1 TZif file has no rule";
    return false;
  }
  // The first block is only skipped; the second header follows it. The size test comes first so
  // that 44 + v1 stays within the file.
  if (v1 > File.size() - 44 || !TZifBlock(File, size_t(44 + v1), 8, v2)) {
    Error = "the TZif file is cut short";
    return false;
  }
  const UInt64 at = 44 + v1 + 44;
  // The subtractions cannot wrap, since both headers were found inside the file. Two bytes are the
  // least a footer needs: the newline before the rule and the one after it.
  if (v2 > File.size() - at || File.size() - at - v2 < 2 || File[size_t(at + v2)] != '\n') {
    Error = "the TZif file is cut short";
    return false;
  }
  const size_t start = size_t(at + v2 + 1);
  const size_t end = File.find('\n', start);
  if (end == String::npos) {
    Error = "the TZif footer is not terminated";
    return false;
  }
  Footer = File.substr(start, end - start);
  if (Footer.empty()) {
    Error = "the TZif file has no rule";
    return false;
  }
  return true;
}

DWORD VyxZoneRecordOf(const TVyxPosixTZ& Rule, Int64 UnixNow, TIME_ZONE_INFORMATION& Info) {
  Info = TIME_ZONE_INFORMATION();
  // Bias is in minutes with the same sign as the rule, so EST5EDT gives 300, and a DaylightBias of
  // (14400 - 18000) / 60 = -60.
  Info.Bias = Rule.StdOffset / 60;
  PutName(Info.StandardName, Rule.StdName);
  if (!Rule.HasDst) return TIME_ZONE_ID_UNKNOWN;
  PutName(Info.DaylightName, Rule.DstName);
  Info.DaylightBias = (Rule.DstOffset - Rule.StdOffset) / 60;
  Int64 year;
  Integer m, d;
  // The year is taken from local standard time, since near New Year it can differ from the UTC
  // year.
  CivilOfDays(FloorDiv(UnixNow - Rule.StdOffset, 86400), year, m, d);
  PutDate(Info.DaylightDate, Rule.Start, year);
  PutDate(Info.StandardDate, Rule.End, year);
  // Each change is written in the clock in force just before it, so the start uses the standard
  // offset and the end the daylight one. For EST5EDT in 2024 that is 07:00 UTC on 10 March and
  // 06:00 UTC on 3 November.
  const Int64 start = RuleDay(Rule.Start, year) * 86400 + Rule.Start.Time + Rule.StdOffset;
  const Int64 end = RuleDay(Rule.End, year) * 86400 + Rule.End.Time + Rule.DstOffset;
  // Where daylight time spans New Year, as in the south, the start lies after the end, and the two
  // outer parts of the year count as daylight.
  const bool dst = start < end ? (UnixNow >= start && UnixNow < end) : (UnixNow >= start || UnixNow < end);
  return dst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

TVyxLinuxTimeZone::TVyxLinuxTimeZone(const String& ZoneInfoDir, const String& LocalTime, TClock Clock)
    : FZoneInfoDir(ZoneInfoDir), FLocalTime(LocalTime), FClock(std::move(Clock)) {}

// The environment and file are read again on each call, so a changed zone is noticed. An unset TZ
// means the local time file, while an empty one or a lone ":" means UTC.
bool TVyxLinuxTimeZone::CurrentRule(TVyxPosixTZ& Rule, String& Error) {
  const char* tz = std::getenv("TZ");
  String file, text;
  if (!tz) {
    file = FLocalTime;
  } else {
    String name = tz;
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    if (name.empty()) return VyxParsePosixTZ("UTC0", Rule, Error);
    // A zone name never leaves the database folder.
    const bool up = name == ".." || name.rfind("../", 0) == 0 || name.find("/../") != String::npos ||
                    (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0);
    if (name[0] == '/') file = name;
    else if (!up) file = FZoneInfoDir + "/" + name;
    // A readable file wins over reading the name as a rule; text such as "EST5" is parsed only
    // when no such file can be read.
    if (file.empty() || !ReadFile(file, text)) return VyxParsePosixTZ(name, Rule, Error);
    // The contents are already in text; clearing the name keeps the read below from running again.
    file.clear();
  }
  if (!file.empty() && !ReadFile(file, text)) {
    Error = "cannot read " + file;
    return false;
  }
  String footer;
  return VyxTZifFooter(text, footer, Error) && VyxParsePosixTZ(footer, Rule, Error);
}

DWORD TVyxLinuxTimeZone::ZoneInformation(TIME_ZONE_INFORMATION& Info) {
  TVyxPosixTZ rule;
  String error;
  if (!CurrentRule(rule, error)) {
    Info = TIME_ZONE_INFORMATION();
    return TIME_ZONE_ID_INVALID;
  }
  return VyxZoneRecordOf(rule, FClock ? FClock() : Int64(std::time(nullptr)), Info);
}

// The default source is built on first use and serves whenever no other is set.
TVyxTimeZoneSource& VyxTimeZone() {
  static TVyxLinuxTimeZone machine;
  TVyxTimeZoneSource* s = gSource.load();
  return s ? *s : machine;
}

// Returns the previous source, null for the default, so a caller can put it back. Ownership is not
// taken: Source must stay alive while it is set.
TVyxTimeZoneSource* VyxSetTimeZone(TVyxTimeZoneSource* Source) { return gSource.exchange(Source); }

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* Info) {
  if (!Info) return TIME_ZONE_ID_INVALID;
  *Info = TIME_ZONE_INFORMATION();
  return VyxTimeZone().ZoneInformation(*Info);
}
