// TDateTime: encoding, decoding, the clock, formatting and parsing, and the DateUtils helpers.
//
// A TDateTime counts days since 1899-12-30 with the time of day as the fraction. Before that day the
// whole part is negative and the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.
// The range is 0001-01-01 .. 9999-12-31.
#pragma once

#include "SysUtils_Str.h"
#include "System.h"

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer SecsPerHour = SecsPerMin * MinsPerHour;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
inline constexpr Integer DateDelta = 693594;     // days from 0001-01-01 (day 1) to 1899-12-31
inline constexpr Integer UnixDateDelta = 25569;  // 1970-01-01 as a TDateTime
inline constexpr TDateTime MinDateTime = -657434.0;          // 0100-01-01, Delphi's lower bound
inline constexpr TDateTime MaxDateTime = 2958465.99999999;   // 9999-12-31 23:59:59.999

// MonthDays[IsLeapYear(Y)][Month], Month 1..12 (index 0 is unused so that Delphi's indexing works).
extern const Word MonthDays[2][13];

// ---- Encoding and decoding ----

Boolean IsLeapYear(Word Year);
// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
Boolean TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
Boolean TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
// The date and the time together; the time counts forward from midnight before 1899-12-30 too.
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond);
Boolean TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                          Word MilliSecond, TDateTime& Value);
// The value is rounded to the millisecond once, so 23:59:59.9999 decodes as the next midnight.
// Values outside the range decode as 0 (year, month and day all 0).
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond);
// DOW is 1 for Sunday; returns IsLeapYear(Year).
Boolean DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW);

Integer DayOfWeek(TDateTime Date);  // 1 = Sunday .. 7 = Saturday
// Adds months, clamping the day to the length of the target month (Jan 31 + 1 = Feb 28/29).
TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths = 1);
void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths = 1);
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate);
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime);
// The day of Date with the time of day of Time; before 1899-12-30 the time counts away from zero,
// as the day's fraction does there.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

// ---- The clock ----

// Now, Date and Time read local time from one function. By default it is the system clock in the local
// zone of the tz database; tests fix "now" with SetNowFunction, and nullptr restores the system clock.
// Returns the function that was in place (nullptr when it was the system clock).
using TNowFunction = TDateTime (*)();
TNowFunction SetNowFunction(TNowFunction Fn);
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime GetTime();
Word CurrentYear();

// ---- Local time and UTC ----

// Conversions use the zone's rules in force at the instant converted (not today's offset), so a time
// from the other half of the year keeps its own daylight-saving offset. A local time that a clock
// change repeats is taken as its earlier reading; one that it skips is moved past the change.
TDateTime UniversalTimeToLocal(TDateTime UT);
TDateTime LocalTimeToUniversal(TDateTime LT);
TDateTime NowUTC();
// Unix seconds. InputIsUTC/ReturnUTC false convert through the local zone.
Int64 DateTimeToUnix(TDateTime Value, Boolean InputIsUTC = true);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, for any year.
Int64 VyxDaysFromCivil(Int64 Year, unsigned Month, unsigned Day);
TDateTime UnixToDateTime(Int64 Value, Boolean ReturnUTC = true);

// A file date on this platform is the file's modification time as Unix seconds (time_t); FileAge,
// TSearchRec.Time and FileSetDate use it. The conversions go through local time, as file times are shown.
Int64 DateTimeToFileDate(TDateTime DateTime);
TDateTime FileDateToDateTime(Int64 FileDate);
// The packed FAT date and time (date in the high word: year-1980:7, month:4, day:5; time in the low word:
// hour:5, minute:6, second/2:5). 0 for dates outside 1980..2107; an impossible packed value gives 0.
LongWord DateTimeToDosDateTime(TDateTime DateTime);
TDateTime DosDateTimeToDateTime(LongWord DosDateTime);

// ---- Formatting ----

// Delphi's specifiers, case-insensitive: c d dd ddd dddd ddddd dddddd e ee m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz t tt am/pm a/p ampm / : 'literal' "literal"; other characters are copied. A run of
// one letter is one specifier, the longest form standing for longer runs (mmmmm is mmmm, hhh is hh).
// m is the minute when the letter before it, literals aside, was an h. am/pm and a/p keep the case
// they are written in and make a preceding h use a 12-hour clock.
String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings);
void DateTimeToString(String& Result, const String& Format, TDateTime DateTime);
String DateToStr(TDateTime Date);  // ShortDateFormat
String DateToStr(TDateTime Date, const TFormatSettings& AFormatSettings);
String TimeToStr(TDateTime Time);  // LongTimeFormat
String TimeToStr(TDateTime Time, const TFormatSettings& AFormatSettings);
// ShortDateFormat, then " " and LongTimeFormat unless the time is exactly midnight.
String DateTimeToStr(TDateTime DateTime);
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings);

// ---- Parsing ----

// Dates: one to three numbers separated by DateSeparator (blanks allowed around them), in the order
// ShortDateFormat gives (M/D/Y, D/M/Y or Y/M/D). A missing year is the current year; a one- or
// two-digit year is placed by TwoDigitYearCenturyWindow (0: the current century).
// Times: hour[:minute[:second[.fraction]]] with TimeSeparator and DecimalSeparator, with an optional AM/PM marker
// (TimeAMString/TimePMString or "AM"/"PM", before or after). Date and time: a date, then a time;
// a time alone is a time on day 0.
// Raise EConvertError "'%s' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(const String& S);
TDateTime StrToDate(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateDef(const String& S, TDateTime Default);
TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
Boolean TryStrToDate(const String& S, TDateTime& Value);
Boolean TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
TDateTime StrToTime(const String& S);
TDateTime StrToTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToTimeDef(const String& S, TDateTime Default);
TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
Boolean TryStrToTime(const String& S, TDateTime& Value);
Boolean TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTime(const String& S);
TDateTime StrToDateTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
Boolean TryStrToDateTime(const String& S, TDateTime& Value);
Boolean TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);

// ---- DateUtils ----

Word YearOf(TDateTime AValue);
Word MonthOf(TDateTime AValue);
Word DayOf(TDateTime AValue);
Word HourOf(TDateTime AValue);
Word MinuteOf(TDateTime AValue);
Word SecondOf(TDateTime AValue);
Word MilliSecondOf(TDateTime AValue);
Word DayOfTheWeek(TDateTime AValue);  // ISO: 1 = Monday .. 7 = Sunday
Word DaysInAMonth(Word AYear, Word AMonth);
Word DaysInMonth(TDateTime AValue);
Word DaysInAYear(Word AYear);
TDateTime DateOf(TDateTime AValue);  // midnight of that day
TDateTime TimeOf(TDateTime AValue);  // the time of day on day 0
TDateTime StartOfTheDay(TDateTime AValue);
TDateTime EndOfTheDay(TDateTime AValue);  // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime AValue);
TDateTime EndOfTheMonth(TDateTime AValue);
TDateTime StartOfTheYear(TDateTime AValue);
TDateTime EndOfTheYear(TDateTime AValue);
// Whole units between two moments, whatever their order (never negative), counted to the millisecond.
Int64 DaysBetween(TDateTime ANow, TDateTime AThen);
Int64 HoursBetween(TDateTime ANow, TDateTime AThen);
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen);
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen);
Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen);
Double DaySpan(TDateTime ANow, TDateTime AThen);
TDateTime IncYear(TDateTime AValue, Integer ANumberOfYears = 1);
TDateTime IncWeek(TDateTime AValue, Integer ANumberOfWeeks = 1);
TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays = 1);
TDateTime IncHour(TDateTime AValue, Int64 ANumberOfHours = 1);
TDateTime IncMinute(TDateTime AValue, Int64 ANumberOfMinutes = 1);
TDateTime IncSecond(TDateTime AValue, Int64 ANumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime AValue, Int64 ANumberOfMilliSeconds = 1);
// -1, 0, 1; moments within the same millisecond are equal.
Integer CompareDateTime(TDateTime A, TDateTime B);
Integer CompareDate(TDateTime A, TDateTime B);
Integer CompareTime(TDateTime A, TDateTime B);
Boolean SameDateTime(TDateTime A, TDateTime B);
Boolean SameDate(TDateTime A, TDateTime B);
Boolean SameTime(TDateTime A, TDateTime B);
Boolean IsToday(TDateTime AValue);
Boolean IsValidDate(Word AYear, Word AMonth, Word ADay);
Boolean IsValidTime(Word AHour, Word AMinute, Word ASecond, Word AMilliSecond);
