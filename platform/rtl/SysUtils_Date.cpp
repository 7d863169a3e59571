/*
 * Converts TDateTime values to and from calendar fields, Unix time, packed DOS dates and text.
 * Decoding passes through ToStamp, which rounds to the millisecond once, so the date and time
 * taken from one value agree. Before day 0 (1899-12-30) the time of day is subtracted from the
 * negative day, so differences and comparisons use a linear millisecond count instead of the raw
 * number. The clock can be replaced by a function, and zone rules come from the C library.
 * Formatting walks a pattern recursively, while parsing moves a scanner over the input.
 */
#include "SysUtils_Date.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "SysUtils.h"

// Row 1 is for leap years. Column 0 is a filler that lets months index from 1.
const Word MonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

namespace {

// Held as Int64 so that products with a day count are computed in 64 bits; 25 days of milliseconds
// already exceed a signed 32-bit integer.
constexpr Int64 kMSecsPerDay = MSecsPerDay;
// Days from 0001-01-01 to 1970-01-01, and the TDateTime range in days.
constexpr Int64 kMinDay = -693593;  // 0001-01-01
constexpr Int64 kMaxDay = 2958465;  // 9999-12-31

// Turns days since 1970-01-01 into a Gregorian date, the inverse of VyxDaysFromCivil. Years are
// counted from 1 March, which puts the leap day at the end of its year. Day 0 gives era 4, doe
// 135080, yoe 369 and doy 306, hence month index 10, day 1: 1970-01-01.
void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) {
  // Moves the zero point to 0000-03-01, the start of a 400-year era of 146097 days.
  z += 719468;
  // The offset makes the division round down for negative days: z = -1 gives era -1 and doe
  // 146096, not era 0 with a negative rest.
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes out the leap days before dividing by 365. For doe 1460, the leap day closing the fourth
  // year, (1460 - 1) / 365 gives 3; without the correction it would be 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = Int64(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index from March, using the 153 days of each five-month group. For doy 31 this is 157 /
  // 153 = 1, April, and the next line gives day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the civil year is one higher.
  y += m <= 2;
}

// A TDateTime split as Delphi's time stamp: the day (signed, as the whole part) and the milliseconds
// since that day's midnight, after rounding the whole value to the millisecond once.
struct TStamp {
  // For -1.25 Day is -1 and MSec is 21600000: 06:00 on 1899-12-29.
  Int64 Day = 0;
  Int64 MSec = 0;
  bool Valid = false;
};

// Splits a value into day and time. Valid stays false for NaN, infinities and dates outside years
// 1 to 9999, and callers that need a real date must test it.
TStamp ToStamp(TDateTime DT) {
  TStamp r;
  // This test comes before the cast because converting NaN or a huge double to Int64 is undefined.
  // The extra day below the minimum is needed since times on 0001-01-01 lie under kMinDay: 18:00
  // is -693593.75.
  if (!std::isfinite(DT) || DT < double(kMinDay) - 1.0 || DT >= double(kMaxDay) + 1.0) return r;
  // Rounding before the split carries into the day: 0.9999999999 becomes day 1 at 00:00, not 24:00
  // on day 0.
  const Int64 ms = Int64(std::nearbyint(DT * double(kMSecsPerDay)));
  // Integer division truncates toward zero, which matches the format: -1.25 gives day -1, and the
  // magnitude of the rest is the time.
  r.Day = ms / kMSecsPerDay;
  r.MSec = (ms < 0 ? -ms : ms) % kMSecsPerDay;
  // The range is tested again because rounding may have carried the value past the last day.
  r.Valid = r.Day >= kMinDay && r.Day <= kMaxDay;
  return r;
}

// The inverse of ToStamp. MSec is a magnitude from midnight, so it moves a negative day further
// from zero: day -1 with six hours gives -1.25.
TDateTime FromStamp(Int64 Day, Int64 MSec) {
  const double t = double(MSec) / double(kMSecsPerDay);
  return Day >= 0 ? double(Day) + t : double(Day) - t;
}

// Milliseconds on a straight time line (0 at 0001-01-01 00:00), for arithmetic across 1899-12-30.
Int64 ToLinear(TDateTime DT) {
  // Raw values before day 0 run backwards within a day: -1.25 (06:00) is greater than -1.75
  // (18:00). The linear count restores the true order.
  const TStamp s = ToStamp(DT);
  return (s.Day - kMinDay) * kMSecsPerDay + s.MSec;
}

TDateTime FromLinear(Int64 L) {
  Int64 day = L / kMSecsPerDay, ms = L % kMSecsPerDay;
  // A negative remainder borrows a day: L = -1 becomes day -1 with 86399999 ms, as FromStamp
  // expects a time from midnight.
  if (ms < 0) {
    ms += kMSecsPerDay;
    --day;
  }
  return FromStamp(day + kMinDay, ms);
}

// Division rounded toward minus infinity, where C++ truncates: FloorDiv(-1, 1000) is -1, not 0. b
// must not be zero.
Int64 FloorDiv(Int64 a, Int64 b) {
  Int64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Unix milliseconds (UTC) <-> a TDateTime taken as UTC.
constexpr Int64 kUnixEpochLinear = (Int64(UnixDateDelta) - kMinDay) * kMSecsPerDay;

TDateTime UnixMSecToDateTime(Int64 ms) { return FromLinear(ms + kUnixEpochLinear); }
Int64 DateTimeToUnixMSec(TDateTime DT) { return ToLinear(DT) - kUnixEpochLinear; }

TDateTime TmToDateTime(const std::tm& tm, Int64 ms) {
  // std::tm counts years from 1900 and months from 0. The day count starts at 1970, so
  // UnixDateDelta moves it to the TDateTime origin.
  const Int64 day = VyxDaysFromCivil(Int64(tm.tm_year) + 1900, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)) +
                    UnixDateDelta;
  return FromStamp(day, ((Int64(tm.tm_hour) * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + ms);
}

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UniversalTimeToLocal(UnixMSecToDateTime(Int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000));
}

// Null selects the system clock. The atomic lets one thread swap the function while others read
// it.
std::atomic<TNowFunction> gNowFunction{nullptr};

[[noreturn]] void RaiseNotValid(const String& S, const char* What) {
  throw EConvertError(String("'") + S + "' is not a valid " + What);
}

}  // namespace

// Days from 1970-01-01 to a Gregorian date, negative before it. Nothing is validated here; callers
// with unchecked input go through IsValidDate first.
Int64 VyxDaysFromCivil(Int64 y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // year's end.
  y -= m <= 2;
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // The month index runs from March = 0, and (153 * index + 2) / 5 is the number of days before
  // that month: April has index 1, giving 155 / 5 = 31. The -3 wraps in unsigned arithmetic and
  // still yields the right index.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + Int64(doe) - 719468;
}

// ---- Encoding and decoding ----

Boolean IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

Boolean IsValidDate(Word AYear, Word AMonth, Word ADay) {
  // The month is tested before the table is indexed, which keeps the lookup within columns 1 to
  // 12.
  return AYear >= 1 && AYear <= 9999 && AMonth >= 1 && AMonth <= 12 && ADay >= 1 &&
         ADay <= MonthDays[IsLeapYear(AYear)][AMonth];
}

Boolean IsValidTime(Word AHour, Word AMinute, Word ASecond, Word AMilliSecond) {
  return AHour < HoursPerDay && AMinute < MinsPerHour && ASecond < SecsPerMin && AMilliSecond < MSecsPerSec;
}

Boolean TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
  if (!IsValidDate(Year, Month, Day)) return false;
  Date = double(VyxDaysFromCivil(Year, Month, Day) + UnixDateDelta);
  return true;
}

Boolean TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
  if (!IsValidTime(Hour, Min, Sec, MSec)) return false;
  // The fraction of a day since midnight: 18:00 is 64800000 / 86400000 = 0.75.
  Time = double(((Int64(Hour) * 60 + Min) * 60 + Sec) * 1000 + MSec) / double(kMSecsPerDay);
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime r;
  if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime r;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

Boolean TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                          TDateTime& Value) {
  TDateTime d, t;
  // Both parts go into locals first, so a failure leaves Value untouched.
  if (!TryEncodeDate(Year, Month, Day, d) || !TryEncodeTime(Hour, Minute, Second, MilliSecond, t)) return false;
  // Before day 0 the time is subtracted: 06:00 on 1899-12-29 is -1 - 0.25 = -1.25.
  Value = d >= 0 ? d + t : d - t;
  return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond) {
  TDateTime r;
  if (!TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond, r)) {
    // The date is tested again to choose the message; when both parts are bad, the date is the one
    // reported.
    if (!IsValidDate(Year, Month, Day)) throw EConvertError("Invalid argument to date encode");
    throw EConvertError("Invalid argument to time encode");
  }
  return r;
}

Boolean DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) {
  const TStamp s = ToStamp(Date);
  if (!s.Valid) {
    // Zero fields mark a rejected date. The formatter relies on this to skip month and day names.
    Year = Month = Day = DOW = 0;
    return false;
  }
  Int64 y;
  unsigned m, d;
  const Int64 unixDay = s.Day - UnixDateDelta;
  CivilFromDays(unixDay, y, m, d);
  Year = Word(y);
  Month = Word(m);
  Day = Word(d);
  // 1970-01-01 was a Thursday (DOW 5).
  DOW = Word(((unixDay + 4) % 7 + 7) % 7 + 1);
  // The result tells whether the year is a leap year, not whether decoding worked; a rejected date
  // returns false too.
  return IsLeapYear(Year);
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  Word dow;
  DecodeDateFully(Date, Year, Month, Day, dow);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  const TStamp s = ToStamp(Time);
  // A rejected value decodes as midnight.
  Int64 ms = s.Valid ? s.MSec : 0;
  MSec = Word(ms % 1000);
  ms /= 1000;
  Sec = Word(ms % 60);
  ms /= 60;
  Min = Word(ms % 60);
  Hour = Word(ms / 60);
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond) {
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Minute, Second, MilliSecond);
}

// Returns 1 for Sunday to 7 for Saturday, or 0 when the date is rejected.
Integer DayOfWeek(TDateTime Date) {
  Word y, m, d, dow;
  DecodeDateFully(Date, y, m, d, dow);
  return dow;
}

void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths) {
  // Counts months from year 0, which makes borrowing across years plain arithmetic: January 2024
  // minus one is 24287, or year 2023 and month 12.
  Int64 total = Int64(Year) * 12 + (Month - 1) + NumberOfMonths;
  Int64 y = FloorDiv(total, 12);
  Int64 m = total - y * 12 + 1;
  // The check runs on the 64-bit year, before the cast to Word could wrap it into range.
  if (y < 1 || y > 9999) throw EConvertError("Invalid argument to date encode");
  Year = Word(y);
  Month = Word(m);
  // Uses the new year and month, so 31 January plus one month ends on 28 or 29 February.
  const Word last = MonthDays[IsLeapYear(Year)][Month];
  if (Day > last) Day = last;
}

TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths) {
  Word y, m, d;
  DecodeDate(Date, y, m, d);
  IncAMonth(y, m, d, NumberOfMonths);
  const TStamp s = ToStamp(Date);
  // EncodeDate yields a whole day, so the time of the original value is put back through
  // FromStamp, which also handles days before 0.
  return FromStamp(Int64(EncodeDate(y, m, d)), s.MSec);
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
  const TStamp t = ToStamp(DateTime);
  // Takes only the day from NewDate and keeps the old time of day. Adding the raw numbers would go
  // wrong before day 0.
  DateTime = FromStamp(ToStamp(NewDate).Day, t.MSec);
}

void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
  const TStamp d = ToStamp(DateTime);
  DateTime = FromStamp(d.Day, ToStamp(NewTime).MSec);
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
  // Whole days in Time and the fraction in Date are dropped; the sign of Date then decides which
  // way the time is applied.
  const double day = std::trunc(Date), time = std::fabs(Time - std::trunc(Time));
  return Date < 0 ? day - time : day + time;
}

// ---- The clock ----

TNowFunction SetNowFunction(TNowFunction Fn) { return gNowFunction.exchange(Fn); }

TDateTime Now() {
  // Loaded once, so the test and the call use the same pointer even if another thread swaps it in
  // between.
  const TNowFunction fn = gNowFunction.load();
  return fn ? fn() : SystemNow();
}

// Date and Time each read the clock anew, so a pair of calls may straddle midnight. Take one Now()
// and split it when both parts must match.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }
TDateTime GetTime() { return Time(); }
Word CurrentYear() { return YearOf(Now()); }

// ---- Local time and UTC ----

TDateTime UniversalTimeToLocal(TDateTime UT) {
  const Int64 ms = DateTimeToUnixMSec(UT);
  // Rounding down keeps the leftover milliseconds in 0..999 before 1970: -1 ms becomes second -1
  // plus 999 ms.
  const time_t secs = time_t(FloorDiv(ms, 1000));
  // localtime_r need not reread the TZ setting by itself, so it is refreshed first.
  tzset();
  std::tm tm{};
  if (!localtime_r(&secs, &tm)) return UT;
  return TmToDateTime(tm, ms - Int64(secs) * 1000);
}

TDateTime LocalTimeToUniversal(TDateTime LT) {
  const TStamp s = ToStamp(LT);
  if (!s.Valid) return LT;
  Int64 y;
  unsigned mo, d;
  CivilFromDays(s.Day - UnixDateDelta, y, mo, d);
  const Int64 secOfDay = s.MSec / 1000;
  std::tm want{};
  want.tm_year = int(y - 1900);
  want.tm_mon = int(mo) - 1;
  want.tm_mday = int(d);
  want.tm_hour = int(secOfDay / 3600);
  want.tm_min = int(secOfDay / 60 % 60);
  want.tm_sec = int(secOfDay % 60);
  tzset();
  // Try both readings of the wall clock; keep the earliest one that shows this wall clock.
  bool found = false;
  time_t best = 0;
  for (int dst : {0, 1}) {
    // Each try starts from a fresh copy because mktime normalizes the structure it is given.
    std::tm t = want;
    t.tm_isdst = dst;
    const time_t cand = mktime(&t);
    std::tm back{};
    if (!localtime_r(&cand, &back)) continue;
    // A reading with the wrong daylight flag comes back as a different wall clock and is dropped.
    // In an hour that the zone repeats, both readings can match.
    if (back.tm_year == want.tm_year && back.tm_mon == want.tm_mon && back.tm_mday == want.tm_mday &&
        back.tm_hour == want.tm_hour && back.tm_min == want.tm_min && back.tm_sec == want.tm_sec) {
      if (!found || cand < best) best = cand;
      found = true;
    }
  }
  if (!found) {
    // A wall clock that the zone skips: mktime moves it past the change.
    std::tm t = want;
    // -1 leaves the daylight decision to the C library.
    t.tm_isdst = -1;
    best = mktime(&t);
  }
  // mktime works in whole seconds, so the milliseconds are added back here.
  return UnixMSecToDateTime(Int64(best) * 1000 + s.MSec % 1000);
}

TDateTime NowUTC() {
  // A replaced clock returns local time. Deriving UTC from it keeps Now and NowUTC consistent.
  if (gNowFunction.load()) return LocalTimeToUniversal(Now());
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixMSecToDateTime(Int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

Int64 DateTimeToUnix(TDateTime Value, Boolean InputIsUTC) {
  if (!InputIsUTC) Value = LocalTimeToUniversal(Value);
  // Rounds to the nearest second, halves upward: 1499 ms gives 1, 1500 gives 2 and -1500 gives -1.
  return FloorDiv(DateTimeToUnixMSec(Value) + 500, 1000);
}

TDateTime UnixToDateTime(Int64 Value, Boolean ReturnUTC) {
  const TDateTime ut = UnixMSecToDateTime(Value * 1000);
  return ReturnUTC ? ut : UniversalTimeToLocal(ut);
}

Int64 DateTimeToFileDate(TDateTime DateTime) { return DateTimeToUnix(DateTime, false); }
TDateTime FileDateToDateTime(Int64 FileDate) { return UnixToDateTime(FileDate, false); }

LongWord DateTimeToDosDateTime(TDateTime DateTime) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(DateTime, y, mo, d, h, mi, s, ms);
  // The year has seven bits counted from 1980, so 2107 (127) is the last that fits. Other years
  // return 0.
  if (y < 1980 || y > 2107) return 0;
  // Seconds are stored in steps of two to fit five bits, so 59 is kept as 29 and reads back as 58.
  return (LongWord(y - 1980) << 25) | (LongWord(mo) << 21) | (LongWord(d) << 16) | (LongWord(h) << 11) |
         (LongWord(mi) << 5) | LongWord(s / 2);
}

TDateTime DosDateTimeToDateTime(LongWord DosDateTime) {
  const Word dpart = Word(DosDateTime >> 16), tpart = Word(DosDateTime & 0xFFFF);
  TDateTime d, t;
  // The bit fields can hold impossible values such as month 15 or second 62. Those return 0, as
  // does a packed 0, whose month is 0.
  if (!TryEncodeDate(Word((dpart >> 9) + 1980), Word((dpart >> 5) & 15), Word(dpart & 31), d) ||
      !TryEncodeTime(Word(tpart >> 11), Word((tpart >> 5) & 63), Word((tpart & 31) * 2), 0, t))
    return 0;
  // Years from 1980 on have positive day numbers, so plain addition is enough.
  return d + t;
}

// ---- Formatting ----

namespace {

struct TParts {
  Word Year, Month, Day, Hour, Min, Sec, MSec, DOW;
};

// Changes ASCII letters only, independent of the locale; other bytes pass through as they are.
char Up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool StartsTextAt(const String& S, size_t i, const char* Word) {
  for (size_t k = 0; Word[k]; ++k)
    if (i + k >= S.size() || Up(S[i + k]) != Up(Word[k])) return false;
  return true;
}

// Pads with zeros but does not shorten: 7 with two digits gives 07, 2024 stays 2024.
void AppendNum(String& Out, unsigned V, int MinDigits) {
  String s = std::to_string(V);
  if (int(s.size()) < MinDigits) Out.append(size_t(MinDigits) - s.size(), '0');
  Out += s;
}

// Whether an am/pm marker follows the hour that ends at Pos, anywhere later in the format.
bool UsesTwelveHours(const String& F, size_t Pos) {
  for (size_t i = Pos; i < F.size(); ++i) {
    const char c = F[i];
    if (c == '\'' || c == '"') {
      // Quoted text is skipped, so an am/pm inside it does not count. An unclosed quote takes the
      // rest of the format.
      const size_t e = F.find(c, i + 1);
      if (e == String::npos) return false;
      i = e;
    } else if (Up(c) == 'A' &&
               (StartsTextAt(F, i, "am/pm") || StartsTextAt(F, i, "a/p") || StartsTextAt(F, i, "ampm"))) {
      return true;
    }
  }
  return false;
}

// Counts equal letters from i on, ignoring case. i must lie inside F; the result is at least 1.
size_t RunLength(const String& F, size_t i) {
  size_t n = 1;
  while (i + n < F.size() && Up(F[i + n]) == Up(F[i])) ++n;
  return n;
}

void AppendFormat(String& Out, const String& F, const TParts& P, const TFormatSettings& FS, int Depth) {
  if (Depth > 2) return;  // the settings' own formats may refer to each other
  // The last field letter seen. Separators and quoted text leave it alone, which is how the m in
  // hh:mm still finds the H before it.
  char last = 0;
  size_t i = 0;
  while (i < F.size()) {
    const char c = F[i];
    const char u = Up(c);
    // Number of format characters consumed; the cases raise it when they take more than one.
    size_t n = 1;
    switch (u) {
      case 'Y':
        n = RunLength(F, i);
        // One or two y's give two digits, longer runs give four: 2005 prints as 05 or 2005.
        if (n <= 2) AppendNum(Out, P.Year % 100, 2);
        else AppendNum(Out, P.Year, 4);
        last = 'Y';
        break;
      case 'M':
        n = RunLength(F, i);
        if (last == 'H') {  // the minute, when only literals stand between it and the hour
          AppendNum(Out, P.Min, n == 1 ? 1 : 2);
          last = 'N';
          break;
        }
        // m prints March as 3 and mm as 03. Longer runs print a name, or nothing when the month is
        // 0.
        if (n <= 2) AppendNum(Out, P.Month, int(n));
        else if (P.Month >= 1) Out += n == 3 ? FS.ShortMonthNames[P.Month - 1] : FS.LongMonthNames[P.Month - 1];
        last = 'M';
        break;
      case 'D':
        n = RunLength(F, i);
        if (n <= 2) AppendNum(Out, P.Day, int(n));
        else if (n <= 4) {
          if (P.DOW >= 1) Out += n == 3 ? FS.ShortDayNames[P.DOW - 1] : FS.LongDayNames[P.DOW - 1];
        } else {
          // Five d's insert the short date format, six or more the long one. The depth grows so
          // that formats referring to each other stop.
          AppendFormat(Out, n == 5 ? FS.ShortDateFormat : FS.LongDateFormat, P, FS, Depth + 1);
        }
        last = 'D';
        break;
      case 'E':
        // Takes at most two e's at a time, so a longer run prints several fields. The year is not
        // cut to two digits.
        n = std::min<size_t>(RunLength(F, i), 2);
        AppendNum(Out, P.Year, int(n));
        last = 'E';
        break;
      case 'H': {
        n = RunLength(F, i);
        unsigned h = P.Hour;
        // Only a marker after the hour switches to twelve hours; then 0 prints as 12 and 13 as 1.
        if (UsesTwelveHours(F, i + n)) {
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNum(Out, h, n == 1 ? 1 : 2);
        last = 'H';
        break;
      }
      case 'N':
        n = RunLength(F, i);
        AppendNum(Out, P.Min, n == 1 ? 1 : 2);
        last = 'N';
        break;
      case 'S':
        n = RunLength(F, i);
        AppendNum(Out, P.Sec, n == 1 ? 1 : 2);
        last = 'S';
        break;
      case 'Z':
        n = RunLength(F, i);
        AppendNum(Out, P.MSec, n == 1 ? 1 : 3);
        last = 'Z';
        break;
      case 'T':
        n = RunLength(F, i);
        AppendFormat(Out, n == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, P, FS, Depth + 1);
        last = 'T';
        break;
      case 'C':
        AppendFormat(Out, FS.ShortDateFormat, P, FS, Depth + 1);
        // A value exactly at midnight prints as the date alone.
        if (P.Hour || P.Min || P.Sec || P.MSec) {
          Out += ' ';
          AppendFormat(Out, FS.LongTimeFormat, P, FS, Depth + 1);
        }
        last = 'C';
        break;
      case 'A':
        if (StartsTextAt(F, i, "am/pm")) {
          // The letters are copied from the format itself, which keeps their case: AM/PM at 15:00
          // gives PM, am/pm gives pm. The offset 3 skips the first half and the slash.
          Out.append(F, P.Hour < 12 ? i : i + 3, 2);
          n = 5;
        } else if (StartsTextAt(F, i, "a/p")) {
          Out += F[P.Hour < 12 ? i : i + 2];
          n = 3;
        } else if (StartsTextAt(F, i, "ampm")) {
          Out += P.Hour < 12 ? FS.TimeAMString : FS.TimePMString;
          n = 4;
        } else {
          // An a that starts no marker is a literal and leaves the last field letter as it was.
          Out += c;
          break;
        }
        last = 'A';  // an m after the marker is the month again
        break;
      case '\'':
      case '"': {
        const size_t e = F.find(c, i + 1);
        // An unclosed quote runs to the end of the format. If the quote is the very last
        // character, the copied length is 0.
        const size_t end = e == String::npos ? F.size() : e;
        Out.append(F, i + 1, end - i - 1);
        n = (e == String::npos ? F.size() : e + 1) - i;
        break;
      }
      case '/':
        // A zero separator character prints nothing.
        if (FS.DateSeparator) Out += FS.DateSeparator;
        break;
      case ':':
        if (FS.TimeSeparator) Out += FS.TimeSeparator;
        break;
      default:
        Out += c;
        break;
    }
    i += n;
  }
}

TParts Split(TDateTime DT) {
  TParts p{};
  DecodeDateFully(DT, p.Year, p.Month, p.Day, p.DOW);
  DecodeTime(DT, p.Hour, p.Min, p.Sec, p.MSec);
  return p;
}

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings) {
  String out;
  AppendFormat(out, Format.empty() ? String("c") : Format, Split(DateTime), AFormatSettings, 0);
  return out;
}

String FormatDateTime(const String& Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime) {
  Result = FormatDateTime(Format, DateTime);
}

// Five d's select the settings' ShortDateFormat; in TimeToStr, tt selects LongTimeFormat.
String DateToStr(TDateTime Date, const TFormatSettings& FS) { return FormatDateTime("ddddd", Date, FS); }
String DateToStr(TDateTime Date) { return DateToStr(Date, FormatSettings); }
String TimeToStr(TDateTime Time, const TFormatSettings& FS) { return FormatDateTime("tt", Time, FS); }
String TimeToStr(TDateTime Time) { return TimeToStr(Time, FormatSettings); }
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& FS) { return FormatDateTime("c", DateTime, FS); }
String DateTimeToStr(TDateTime DateTime) { return DateTimeToStr(DateTime, FormatSettings); }

// ---- Parsing ----

namespace {

// A cursor over text being parsed. It holds a reference, so the string must outlive it. Char and
// Text put Pos back on a mismatch, which lets callers try alternatives in turn; Number may leave
// it past the blanks.
struct TScanner {
  const String& S;
  size_t Pos = 0;

  void SkipBlanks() {
    while (Pos < S.size() && (S[Pos] == ' ' || S[Pos] == '\t')) ++Pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return Pos >= S.size();
  }
  // Up to 9 digits after blanks; Digits gets their count.
  bool Number(Integer& Value, int& Digits) {
    SkipBlanks();
    size_t p = Pos;
    Int64 v = 0;
    while (p < S.size() && S[p] >= '0' && S[p] <= '9' && p - Pos < 9) v = v * 10 + (S[p++] - '0');
    // A tenth digit rejects the number instead of splitting it in two. Nine digits fit an Integer.
    if (p == Pos || (p < S.size() && S[p] >= '0' && S[p] <= '9')) return false;
    Digits = int(p - Pos);
    Value = Integer(v);
    Pos = p;
    return true;
  }
  bool Char(char C) {
    size_t save = Pos;
    SkipBlanks();
    // A zero character, meaning no separator is set, matches nothing.
    if (C && Pos < S.size() && S[Pos] == C) {
      ++Pos;
      return true;
    }
    Pos = save;
    return false;
  }
  bool Text(const String& T) {
    size_t save = Pos;
    SkipBlanks();
    if (!T.empty() && StartsTextAt(S, Pos, T.c_str())) {
      Pos += T.size();
      return true;
    }
    Pos = save;
    return false;
  }
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first y, e, m or d outside quotes decides the order: d/m/yyyy gives doDMY. A format without
// them counts as month first.
TDateOrder GetDateOrder(const String& Fmt) {
  for (size_t i = 0; i < Fmt.size(); ++i) {
    const char c = Up(Fmt[i]);
    if (c == '\'' || c == '"') {
      const size_t e = Fmt.find(Fmt[i], i + 1);
      if (e == String::npos) break;
      i = e;
    } else if (c == 'Y' || c == 'E') {
      return doYMD;
    } else if (c == 'M') {
      return doMDY;
    } else if (c == 'D') {
      return doDMY;
    }
  }
  return doMDY;
}

bool ScanDate(TScanner& Sc, const TFormatSettings& FS, TDateTime& Out) {
  Integer n[3] = {0, 0, 0};
  int len[3] = {0, 0, 0};
  if (!Sc.Number(n[0], len[0]) || !Sc.Char(FS.DateSeparator) || !Sc.Number(n[1], len[1])) return false;
  int count = 2;
  {
    size_t save = Sc.Pos;
    if (Sc.Char(FS.DateSeparator)) {
      // A second separator promises a third number, so 1/2/ fails.
      if (!Sc.Number(n[2], len[2])) return false;
      count = 3;
    } else {
      Sc.Pos = save;
    }
  }
  const TDateOrder order = GetDateOrder(FS.ShortDateFormat);
  Integer y, m, d;
  int ylen = 4;
  if (count == 2) {
    // With two numbers the year is the current one, and a year-first order reads them as month and
    // day.
    y = CurrentYear();
    if (order == doDMY) {
      d = n[0];
      m = n[1];
    } else {
      m = n[0];
      d = n[1];
    }
  } else {
    switch (order) {
      case doMDY: m = n[0]; d = n[1]; y = n[2]; ylen = len[2]; break;
      case doDMY: d = n[0]; m = n[1]; y = n[2]; ylen = len[2]; break;
      default: y = n[0]; ylen = len[0]; m = n[1]; d = n[2]; break;
    }
    // The typed digits count, not the value: 24 is completed to a full year, 0024 stays year 24.
    if (ylen <= 2) {
      const Integer cur = CurrentYear();
      const Integer window = FS.TwoDigitYearCenturyWindow;
      if (window > 0) {
        // The pivot starts the 100-year span for short years. With current year 2024 and window 50
        // it is 1974: 74 becomes 1974, while 73 gives 1973, lies below the pivot and moves to
        // 2073.
        const Integer pivot = cur - window;
        y += pivot - pivot % 100;
        if (y < pivot) y += 100;
      } else {
        y += cur - cur % 100;
      }
    }
  }
  // Tested before the casts to Word, where 65537 would wrap to 1. Days such as 31 April are left
  // to TryEncodeDate.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  return TryEncodeDate(Word(y), Word(m), Word(d), Out);
}

// 0 none, 1 AM, 2 PM
int ScanAmPm(TScanner& Sc, const TFormatSettings& FS) {
  // The settings' own string is tried first, then the fixed English one; an empty setting matches
  // nothing.
  if (Sc.Text(FS.TimeAMString) || Sc.Text("AM")) return 1;
  if (Sc.Text(FS.TimePMString) || Sc.Text("PM")) return 2;
  return 0;
}

bool ScanTime(TScanner& Sc, const TFormatSettings& FS, TDateTime& Out) {
  int ampm = ScanAmPm(Sc, FS);
  Integer h, mi = 0, s = 0, ms = 0;
  int len;
  if (!Sc.Number(h, len)) return false;
  if (Sc.Char(FS.TimeSeparator)) {
    if (!Sc.Number(mi, len)) return false;
    if (Sc.Char(FS.TimeSeparator)) {
      if (!Sc.Number(s, len)) return false;
      // The fraction must follow the seconds directly; no blanks are skipped here.
      if (Sc.Pos < Sc.S.size() && Sc.S[Sc.Pos] == FS.DecimalSeparator) {
        ++Sc.Pos;
        size_t p = Sc.Pos;
        int digits = 0;
        while (p < Sc.S.size() && Sc.S[p] >= '0' && Sc.S[p] <= '9') {
          // Digits after the third are read but dropped, so .1239 is 123 ms. Shorter fractions are
          // padded below: .5 becomes 500.
          if (digits < 3) ms = ms * 10 + (Sc.S[p] - '0');
          ++digits;
          ++p;
        }
        if (digits == 0) return false;
        for (int k = digits; k < 3; ++k) ms *= 10;
        Sc.Pos = p;
      }
    }
  }
  // The marker may stand before or after the time; the second place is tried only if the first had
  // none.
  if (ampm == 0) ampm = ScanAmPm(Sc, FS);
  if (ampm != 0) {
    if (h > 12) return false;
    // 12 AM is hour 0 and 12 PM stays 12, while 1 PM becomes 13.
    if (ampm == 1 && h == 12) h = 0;
    else if (ampm == 2 && h < 12) h += 12;
  }
  return TryEncodeTime(Word(h), Word(mi), Word(s), Word(ms), Out);
}

}  // namespace

Boolean TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& FS) {
  TScanner sc{S};
  TDateTime d;
  // Leftover text fails the parse, and Value is written only on success.
  if (!ScanDate(sc, FS, d) || !sc.AtEnd()) return false;
  Value = d;
  return true;
}

Boolean TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& FS) {
  TScanner sc{S};
  TDateTime t;
  if (!ScanTime(sc, FS, t) || !sc.AtEnd()) return false;
  Value = t;
  return true;
}

Boolean TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& FS) {
  TScanner sc{S};
  TDateTime d, t;
  // The date is tried first. Once one has been read, the rest must be a valid time; only text
  // without a leading date is parsed again from its start as a time alone.
  if (ScanDate(sc, FS, d)) {
    if (sc.AtEnd()) {
      Value = d;
      return true;
    }
    if (!ScanTime(sc, FS, t) || !sc.AtEnd()) return false;
    Value = d >= 0 ? d + t : d - t;
    return true;
  }
  return TryStrToTime(S, Value, FS);
}

Boolean TryStrToDate(const String& S, TDateTime& Value) { return TryStrToDate(S, Value, FormatSettings); }
Boolean TryStrToTime(const String& S, TDateTime& Value) { return TryStrToTime(S, Value, FormatSettings); }
Boolean TryStrToDateTime(const String& S, TDateTime& Value) { return TryStrToDateTime(S, Value, FormatSettings); }

TDateTime StrToDate(const String& S, const TFormatSettings& FS) {
  TDateTime r;
  if (!TryStrToDate(S, r, FS)) RaiseNotValid(S, "date");
  return r;
}
TDateTime StrToTime(const String& S, const TFormatSettings& FS) {
  TDateTime r;
  if (!TryStrToTime(S, r, FS)) RaiseNotValid(S, "time");
  return r;
}
TDateTime StrToDateTime(const String& S, const TFormatSettings& FS) {
  TDateTime r;
  if (!TryStrToDateTime(S, r, FS)) RaiseNotValid(S, "date and time");
  return r;
}
TDateTime StrToDate(const String& S) { return StrToDate(S, FormatSettings); }
TDateTime StrToTime(const String& S) { return StrToTime(S, FormatSettings); }
TDateTime StrToDateTime(const String& S) { return StrToDateTime(S, FormatSettings); }

TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& FS) {
  TDateTime r;
  return TryStrToDate(S, r, FS) ? r : Default;
}
TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& FS) {
  TDateTime r;
  return TryStrToTime(S, r, FS) ? r : Default;
}
TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& FS) {
  TDateTime r;
  return TryStrToDateTime(S, r, FS) ? r : Default;
}
TDateTime StrToDateDef(const String& S, TDateTime Default) { return StrToDateDef(S, Default, FormatSettings); }
TDateTime StrToTimeDef(const String& S, TDateTime Default) { return StrToTimeDef(S, Default, FormatSettings); }
TDateTime StrToDateTimeDef(const String& S, TDateTime Default) {
  return StrToDateTimeDef(S, Default, FormatSettings);
}

// ---- DateUtils ----

Word YearOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return y;
}
Word MonthOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return m;
}
Word DayOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return d;
}
Word HourOf(TDateTime AValue) {
  Word h, m, s, ms;
  DecodeTime(AValue, h, m, s, ms);
  return h;
}
Word MinuteOf(TDateTime AValue) {
  Word h, m, s, ms;
  DecodeTime(AValue, h, m, s, ms);
  return m;
}
Word SecondOf(TDateTime AValue) {
  Word h, m, s, ms;
  DecodeTime(AValue, h, m, s, ms);
  return s;
}
Word MilliSecondOf(TDateTime AValue) {
  Word h, m, s, ms;
  DecodeTime(AValue, h, m, s, ms);
  return ms;
}
Word DayOfTheWeek(TDateTime AValue) {
  const Integer d = DayOfWeek(AValue);
  // Renumbers the week to start on Monday: Sunday goes from 1 to 7, Monday from 2 to 1.
  return Word(d == 1 ? 7 : d - 1);
}
Word DaysInAMonth(Word AYear, Word AMonth) {
  return AMonth >= 1 && AMonth <= 12 ? MonthDays[IsLeapYear(AYear)][AMonth] : 0;
}
Word DaysInMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return DaysInAMonth(y, m);
}
Word DaysInAYear(Word AYear) { return IsLeapYear(AYear) ? 366 : 365; }

TDateTime DateOf(TDateTime AValue) { return double(ToStamp(AValue).Day); }
// The result is not negative even for dates before day 0: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime AValue) { return double(ToStamp(AValue).MSec) / double(kMSecsPerDay); }
TDateTime StartOfTheDay(TDateTime AValue) { return DateOf(AValue); }
// The last millisecond of the day, 23:59:59.999.
TDateTime EndOfTheDay(TDateTime AValue) { return FromStamp(ToStamp(AValue).Day, kMSecsPerDay - 1); }
TDateTime StartOfTheMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  // A rejected date decodes to zeros, so EncodeDate raises EConvertError here.
  return EncodeDate(y, m, 1);
}
TDateTime EndOfTheMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return EndOfTheDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}
TDateTime StartOfTheYear(TDateTime AValue) { return EncodeDate(YearOf(AValue), 1, 1); }
TDateTime EndOfTheYear(TDateTime AValue) { return EndOfTheDay(EncodeDate(YearOf(AValue), 12, 31)); }

Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen) {
  const Int64 d = ToLinear(ANow) - ToLinear(AThen);
  return d < 0 ? -d : d;
}
// Complete units only: 1999 ms count as one second.
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 1000; }
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 60000; }
Int64 HoursBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 3600000; }
// Counts full 24-hour spans, not midnights: 23:00 to 01:00 the next day is 0.
Int64 DaysBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / kMSecsPerDay; }
Double DaySpan(TDateTime ANow, TDateTime AThen) {
  return double(MilliSecondsBetween(ANow, AThen)) / double(kMSecsPerDay);
}

// Works on the linear count, so steps in either direction may cross day 0. The helpers from
// seconds to weeks all end here.
TDateTime IncMilliSecond(TDateTime AValue, Int64 N) { return FromLinear(ToLinear(AValue) + N); }
TDateTime IncSecond(TDateTime AValue, Int64 N) { return IncMilliSecond(AValue, N * 1000); }
TDateTime IncMinute(TDateTime AValue, Int64 N) { return IncMilliSecond(AValue, N * 60000); }
TDateTime IncHour(TDateTime AValue, Int64 N) { return IncMilliSecond(AValue, N * 3600000); }
TDateTime IncDay(TDateTime AValue, Integer N) { return IncMilliSecond(AValue, Int64(N) * kMSecsPerDay); }
TDateTime IncWeek(TDateTime AValue, Integer N) { return IncDay(AValue, N * 7); }
// Goes by months, so 29 February plus one year becomes 28 February.
TDateTime IncYear(TDateTime AValue, Integer N) { return IncMonth(AValue, N * 12); }

Integer CompareDateTime(TDateTime A, TDateTime B) {
  // Both sides are rounded to the millisecond first, so values that round to the same one compare
  // as equal.
  const Int64 a = ToLinear(A), b = ToLinear(B);
  return a < b ? -1 : a > b ? 1 : 0;
}
Integer CompareDate(TDateTime A, TDateTime B) { return CompareDateTime(DateOf(A), DateOf(B)); }
Integer CompareTime(TDateTime A, TDateTime B) { return CompareDateTime(TimeOf(A), TimeOf(B)); }
Boolean SameDateTime(TDateTime A, TDateTime B) { return CompareDateTime(A, B) == 0; }
Boolean SameDate(TDateTime A, TDateTime B) { return CompareDate(A, B) == 0; }
Boolean SameTime(TDateTime A, TDateTime B) { return CompareTime(A, B) == 0; }
Boolean IsToday(TDateTime AValue) { return SameDate(AValue, Now()); }
