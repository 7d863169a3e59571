// GetTimeZoneInformation and the zone record it fills, answered by a time-zone source behind a small
// interface so that tests can give fixed data. The Linux source reads the zone in force (TZ, or the
// system's local zone) from the tz database: the POSIX rule in the footer of its TZif file maps one to
// one onto the record's rule form.
#pragma once

#include <functional>

#include "WinBase.h"

struct TIME_ZONE_INFORMATION {
  LONG Bias = 0;  // minutes: UTC = local time + Bias
  char16_t StandardName[32] = {};
  SYSTEMTIME StandardDate;  // wYear 0: a rule (wDay 1..5 the week, 5 the last); otherwise a date
  LONG StandardBias = 0;
  char16_t DaylightName[32] = {};
  SYSTEMTIME DaylightDate;  // wMonth 0: no daylight time
  LONG DaylightBias = 0;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* Info);

// ---- The POSIX rule ("STD off DST [off],start[/time],end[/time]") ---------------------------------

struct TVyxPosixTZDate {
  enum TKind { kMonthWeekDay, kJulianNoLeap, kJulianZero } Kind = kMonthWeekDay;
  Integer Month = 0, Week = 0, Day = 0;  // Mm.w.d: w 5 is the last, d 0 is Sunday
  Integer YearDay = 0;                   // Jn: 1..365, February 29 never counted; n: 0..365
  Integer Time = 7200;                   // seconds of local time, -167..167 hours
};

struct TVyxPosixTZ {
  String StdName, DstName;
  Integer StdOffset = 0;  // seconds west of Greenwich, as the rule writes it
  Integer DstOffset = 0;
  bool HasDst = false;  // a DST name without a rule takes the C library's default, M3.2.0,M11.1.0
  TVyxPosixTZDate Start, End;
};

// False with a reason in Error for text that is no POSIX zone rule.
bool VyxParsePosixTZ(const String& Text, TVyxPosixTZ& Out, String& Error);
// The footer rule of a TZif file (version 2 or later); false with a reason for a file that is no
// TZif file, is cut short, or has none (version 1).
bool VyxTZifFooter(const String& File, String& Footer, String& Error);
// The record for a rule, the zone state at UnixNow and the year it falls in (local standard time).
// Jn and n dates become absolute dates of that year.
DWORD VyxZoneRecordOf(const TVyxPosixTZ& Rule, Int64 UnixNow, TIME_ZONE_INFORMATION& Info);

// ---- Sources ----------------------------------------------------------------------------------------

class TVyxTimeZoneSource {
 public:
  virtual ~TVyxTimeZoneSource() = default;
  // TIME_ZONE_ID_UNKNOWN for a zone without daylight rules, STANDARD or DAYLIGHT for the state now,
  // TIME_ZONE_ID_INVALID when the zone cannot be read.
  virtual DWORD ZoneInformation(TIME_ZONE_INFORMATION& Info) = 0;
};

class TVyxLinuxTimeZone : public TVyxTimeZoneSource {
 public:
  using TClock = std::function<Int64()>;  // Unix seconds
  // ZoneInfoDir holds the tz database; LocalTime is the system's local zone file.
  explicit TVyxLinuxTimeZone(const String& ZoneInfoDir = "/usr/share/zoneinfo",
                             const String& LocalTime = "/etc/localtime", TClock Clock = nullptr);
  DWORD ZoneInformation(TIME_ZONE_INFORMATION& Info) override;
  // The rule in force: from the file TZ names (":Area/City", "Area/City" or an absolute path), TZ read
  // as a rule itself, "UTC0" for an empty TZ, or the local zone file when TZ is unset.
  bool CurrentRule(TVyxPosixTZ& Rule, String& Error);

 private:
  String FZoneInfoDir, FLocalTime;
  TClock FClock;
};

// The source in use: a TVyxLinuxTimeZone unless a test installed another.
TVyxTimeZoneSource& VyxTimeZone();
// Installs Source (not owned; nullptr restores the machine's own) and returns the one before.
TVyxTimeZoneSource* VyxSetTimeZone(TVyxTimeZoneSource* Source);
