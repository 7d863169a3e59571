/*
 * Takes a snapshot of the system's time zone record and shows it as rows. Init copies the record
 * into the fields and turns each transition into both a date and a text; Refresh runs Init again
 * and then writes the fields into the rows selected in FDisplayInfo. The published getters return
 * the fields as the last Init left them, so before the first one they give zeros, empty strings
 * and stzUnknown. VyxSysTimeZoneObjectInitialize has to fill the string tables before an object is
 * built, because the constructor registers its rows from them.
 */
#include "VyxSysTimeZoneObject.h"

#include "CodePage.h"

VYX_IMPLEMENT_CLASS(TVyxSysTimeZoneObject)

void VyxSysTimeZoneObjectInitialize() {
  // IDs 4/5 and 8/9 share their strings: one row shows the date-time, the other the rule text.
  const TVyxResString* const rows[VyxSysTimeZoneDisplayInfoCount][2] = {
      {&sVyxSysTimeZonePropTitleBias, &sVyxSysTimeZonePropDescBias},
      {&sVyxSysTimeZonePropTitleTimeZoneID, &sVyxSysTimeZonePropDescTimezoneID},
      {&sVyxSysTimeZonePropTitleDayLightName, &sVyxSysTimeZonePropDescDayLightName},
      {&sVyxSysTimeZonePropTitleDayLightBias, &sVyxSysTimeZonePropDescDayLightBias},
      {&sVyxSysTimeZonePropTitleDayLightDate, &sVyxSysTimeZonePropDescDayLightDate},
      {&sVyxSysTimeZonePropTitleDayLightDate, &sVyxSysTimeZonePropDescDayLightDate},
      {&sVyxSysTimeZonePropTitleStandardName, &sVyxSysTimeZonePropDescStandardName},
      {&sVyxSysTimeZonePropTitleStandardBias, &sVyxSysTimeZonePropDescStandardBias},
      {&sVyxSysTimeZonePropTitleStandardDate, &sVyxSysTimeZonePropDescStandardDate},
      {&sVyxSysTimeZonePropTitleStandardDate, &sVyxSysTimeZonePropDescStandardDate}};
  // The position in the table is the ordinal in TVyxSysTimeZoneDisplayInfo and also the row ID
  // that Refresh looks up, so the pairs must stay in the order of that enum.
  for (Integer i = 0; i < VyxSysTimeZoneDisplayInfoCount; ++i)
    VyxSysTimeZoneProps[i] = TVyxSysProperty{*rows[i][0], *rows[i][1]};
  // Refresh indexes this array directly with FTimeZoneID, so each of the three enum values needs
  // its entry.
  sVyxSysTimeZoneID[stzStandard] = sVyxSysTimeZoneStandard;
  sVyxSysTimeZoneID[stzDayLight] = sVyxSysTimeZoneDayLight;
  sVyxSysTimeZoneID[stzUnknown] = sVyxSysUnknown;
}

void VyxSysTimeZoneObjectFinalize() {
  for (auto& p : VyxSysTimeZoneProps) p = TVyxSysProperty();
  for (auto& s : sVyxSysTimeZoneID) s.clear();
}

namespace {

// Finds the first wanted weekday of the month and adds whole weeks. Second Sunday of March 2024:
// the 1st is a Friday (5), so day = 1 + (0 - 5 + 7) % 7 + 7 = 10.
TDateTime DateTimeExtOfYear(Word Year, Word Week, Word DayOfWeek, Word Month, TDateTime Time) {
  if (Week < 1 || Week > 5 || DayOfWeek > 6 || Month < 1 || Month > 12) return 0;
  TDateTime first = EncodeDate(Year, Month, 1);
  // The run-time library counts Sunday as 1.
  Integer day = 1 + (Integer(DayOfWeek) - (::DayOfWeek(first) - 1) + 7) % 7 + 7 * (Week - 1);
  // Week 5 means the last one and may overshoot. Last Sunday of October 2024: 1 + 5 + 28 = 34,
  // which is past 31, so it becomes 27. One step back is enough, since day is at most 35 and a
  // month has at least 28 days.
  if (day > DaysInAMonth(Year, Month)) day -= 7;
  return first + (day - 1) + Time;
}

// The fields are unsigned, so only the upper limits need a test.
bool ClockValid(const SYSTEMTIME& St) { return St.wHour < 24 && St.wMinute < 60 && St.wSecond < 60; }

// A nonzero year marks a single calendar date. With year 0 the record is a yearly rule, and wDay
// holds the week of the month instead of the day.
bool IsAbsolute(const SYSTEMTIME& St) { return St.wYear != 0; }

// Whether the fields name a day: a rule needs week 1..5, day 0..6 and month 1..12; a date must exist.
bool TransitionValid(const SYSTEMTIME& St) {
  if (!ClockValid(St)) return false;
  if (IsAbsolute(St)) {
    TDateTime d;
    // Only the success of the conversion counts here; the date itself is dropped and encoded again
    // by the caller.
    return TryEncodeDate(St.wYear, St.wMonth, St.wDay, d);
  }
  return St.wMonth >= 1 && St.wMonth <= 12 && St.wDay >= 1 && St.wDay <= 5 && St.wDayOfWeek <= 6;
}

String OccurrenceWord(Word Week) {
  switch (Week) {
    case 1: return sVyxSysFirst;
    case 2: return sVyxSysSecond;
    case 3: return sVyxSysThird;
    case 4: return sVyxSysFourth;
    case 5: return sVyxSysLast;
    default: return sVyxSysUnknown;
  }
}

}  // namespace

// The year is taken at the time of the call, so a stored date keeps the year in which Init ran
// until the next Refresh.
TDateTime VyxSysGetDateTimeExt(Word Week, Word DayOfWeek, Word Month, TDateTime Time) {
  return DateTimeExtOfYear(CurrentYear(), Week, DayOfWeek, Month, Time);
}

TDateTime VyxSysTransitionDate(const SYSTEMTIME& St) {
  if (St.wMonth == 0 || !TransitionValid(St)) return 0;
  // TransitionValid has already checked the clock fields, so EncodeTime gets values in range.
  const TDateTime time = EncodeTime(St.wHour, St.wMinute, St.wSecond, 0);
  if (IsAbsolute(St)) return EncodeDate(St.wYear, St.wMonth, St.wDay) + time;
  return VyxSysGetDateTimeExt(St.wDay, St.wDayOfWeek, St.wMonth, time);
}

String VyxSysTransitionText(const SYSTEMTIME& St) {
  // Month 0 means that there is no transition. It must be tested before TransitionValid, which
  // also rejects month 0 and would turn the empty text into the unknown one.
  if (St.wMonth == 0) return String();
  if (!TransitionValid(St)) return sVyxSysUnknown;
  // The trailing blank is part of the date form.
  if (IsAbsolute(St))
    return Format("%2.2d/%2.2d/%4.4d %2.2d:%2.2d:%2.2d ", {Integer(St.wMonth), Integer(St.wDay), Integer(St.wYear),
                                                           Integer(St.wHour), Integer(St.wMinute), Integer(St.wSecond)});
  // A rule with week 2, day 0 and month 3 joins the word for second, LongDayNames[0] and
  // LongMonthNames[2]. The time of day is left out of this form.
  return OccurrenceWord(St.wDay) + " " + FormatSettings.LongDayNames[St.wDayOfWeek] + " " + String(sVyxSysof) + " " +
         FormatSettings.LongMonthNames[St.wMonth - 1];
}

namespace {
// Ten rows give bits 0 to 9, that is 0x3FF. The constructor and the published default share this
// value and must agree.
constexpr uint32_t kAllTimeZoneRows = (1u << VyxSysTimeZoneDisplayInfoCount) - 1;
}

// An index has a meaning only together with its getter: 1 is the daylight bias for GetBias but the
// standard name for GetText. The setters of the measured values do nothing, and DisplayInfo is the
// one property that can be changed.
VYX_BEGIN_PUBLISHED(TVyxSysTimeZoneObject)
  VYX_PROP(Bias, GetBias, SetDummyInteger).Index(0).Stored(false),
  VYX_PROP(DayLightBias, GetBias, SetDummyInteger).Index(1).Stored(false),
  VYX_PROP(StandardBias, GetBias, SetDummyInteger).Index(2).Stored(false),
  VYX_PROP(DayLightName, GetText, SetDummyString).Index(0).Stored(false),
  VYX_PROP(StandardName, GetText, SetDummyString).Index(1).Stored(false),
  VYX_PROP(DayLightDateExt, GetText, SetDummyString).Index(2).Stored(false),
  VYX_PROP(StandardDateExt, GetText, SetDummyString).Index(3).Stored(false),
  VYX_PROP(DayLightDate, GetDate, SetDummyDate).Index(0).Type(TypeInfo_TDateTime()).Stored(false),
  VYX_PROP(StandardDate, GetDate, SetDummyDate).Index(1).Type(TypeInfo_TDateTime()).Stored(false),
  VYX_PROP(DisplayInfo, GetDisplayInfo, SetDisplayInfo).Default(kAllTimeZoneRows),
VYX_END_PUBLISHED

TVyxSysTimeZoneObject::TVyxSysTimeZoneObject()
    : FDisplayInfo(TVyxSysTimeZoneDisplayInfos::FromBits(kAllTimeZoneRows)) {
  // FDisplayInfo is set in the initialiser list because the registration reads it. During
  // construction this call reaches this class's version even if a derived class overrides it.
  RegisterProperties();
}

void TVyxSysTimeZoneObject::RegisterProperties() {
  VyxSysRegisterRows(Properties(), FDisplayInfo, VyxSysTimeZoneProps);
}

void TVyxSysTimeZoneObject::SetDisplayInfo(TVyxSysTimeZoneDisplayInfos Value) {
  // An unchanged set leaves the rows alone. After a change, a newly selected row gets its text
  // from the next Refresh.
  if (Value == FDisplayInfo) return;
  FDisplayInfo = Value;
  RegisterProperties();
}

String TVyxSysTimeZoneObject::GetText(Integer Index) const {
  switch (Index) {
    case 0: return FDayLightName;
    case 1: return FStandardName;
    case 2: return FDayLightDateExt;
    default: return FStandardDateExt;
  }
}

// Minutes to add to local time to get universal time, so zones west of Greenwich are positive.
// With a bias of 300 and a daylight bias of -60 the result is 240 while daylight time is in force.
Integer TVyxSysTimeZoneObject::GetLocalTimeOffsetMinutes() const {
  switch (FTimeZoneID) {
    case stzStandard: return FBias + FStandardBias;
    case stzDayLight: return FBias + FDayLightBias;
    default: return FBias;
  }
}

void TVyxSysTimeZoneObject::Init() {
  TIME_ZONE_INFORMATION z;
  const DWORD state = GetTimeZoneInformation(&z);
  // A state other than standard or daylight, such as that of a zone without daylight time, becomes
  // stzUnknown, for which the offset is the plain bias.
  FTimeZoneID = state == TIME_ZONE_ID_STANDARD ? stzStandard : state == TIME_ZONE_ID_DAYLIGHT ? stzDayLight : stzUnknown;
  FBias = z.Bias;
  FDayLightName = WideToAnsi(WideString(z.DaylightName));
  FDayLightBias = z.DaylightBias;
  FDayLightDateExt = VyxSysTransitionText(z.DaylightDate);
  FDayLightDate = VyxSysTransitionDate(z.DaylightDate);
  FStandardName = WideToAnsi(WideString(z.StandardName));
  FStandardBias = z.StandardBias;
  FStandardDateExt = VyxSysTransitionText(z.StandardDate);
  // The name must already be in FStandardName, since the text of an absolute date takes it as a
  // prefix. Rule texts and the unknown text stay as they are.
  if (IsAbsolute(z.StandardDate) && FStandardDateExt != String(sVyxSysUnknown))
    FStandardDateExt = FStandardName + FStandardDateExt;
  FStandardDate = VyxSysTransitionDate(z.StandardDate);
  TVyxSysObject::Init();
}

void TVyxSysTimeZoneObject::Refresh() {
  const String title = GetElementTitle();
  DoProgress(title, 100, 0);
  Properties()->InvalidateProperties();
  // Init runs on each Refresh, so a change between standard and daylight time since the last one
  // shows up in the rows.
  Init();
  DoProgress(title, 100, 50);
  for (Integer i = 0; i < VyxSysTimeZoneDisplayInfoCount; ++i) {
    const auto e = TVyxSysTimeZoneDisplayInfo(i);
    if (!FDisplayInfo.Contains(e)) continue;
    TVyxSysPropertyDesc* row = Properties()->PropertyByID(i);
    // A selected element may have no row in the list, and it is then passed over.
    if (!row) continue;
    switch (e) {
      case tpidBias: row->SetText(IntToStr(FBias)); break;
      case tpidTimezoneID: row->SetText(sVyxSysTimeZoneID[FTimeZoneID]); break;
      case tpidDayLightName: row->SetText(FDayLightName); break;
      case tpidDayLightBias: row->SetText(IntToStr(FDayLightBias)); break;
      case tpidDayLightDate: row->SetText(DateTimeToStr(FDayLightDate)); break;
      case tpidDayLightDateString: row->SetText(FDayLightDateExt); break;
      case tpidStandardName: row->SetText(FStandardName); break;
      case tpidStandardBias: row->SetText(IntToStr(FStandardBias)); break;
      case tpidStandardDate: row->SetText(DateTimeToStr(FStandardDate)); break;
      case tpidStandardDateString: row->SetText(FStandardDateExt); break;
    }
  }
  DoProgress(title, 100, 100);
  DoProgress("", 100, 0);
}
