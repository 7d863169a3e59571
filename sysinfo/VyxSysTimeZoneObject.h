// VyxSysTimeZoneObject: the read-only data object of the time zone in force, with its two
// transitions as rules or dates, and the offset and universal time derived from it.
#pragma once

#include "TimeZoneSource.h"
#include "VyxSysObject.h"

enum TVyxSysTimeZoneID { stzStandard, stzDayLight, stzUnknown };
VYX_ENUM_INFO(TVyxSysTimeZoneID, stzStandard, stzDayLight, stzUnknown)

enum TVyxSysTimeZoneDisplayInfo {
  tpidBias, tpidTimezoneID, tpidDayLightName, tpidDayLightBias, tpidDayLightDate, tpidDayLightDateString,
  tpidStandardName, tpidStandardBias, tpidStandardDate, tpidStandardDateString
};
VYX_ENUM_INFO(TVyxSysTimeZoneDisplayInfo, tpidBias, tpidTimezoneID, tpidDayLightName, tpidDayLightBias,
              tpidDayLightDate, tpidDayLightDateString, tpidStandardName, tpidStandardBias, tpidStandardDate,
              tpidStandardDateString)
using TVyxSysTimeZoneDisplayInfos = TSet<TVyxSysTimeZoneDisplayInfo>;
VYX_SET_INFO(TVyxSysTimeZoneDisplayInfos, TVyxSysTimeZoneDisplayInfo)
constexpr Integer VyxSysTimeZoneDisplayInfoCount = 10;

extern TVyxSysProperty VyxSysTimeZoneProps[VyxSysTimeZoneDisplayInfoCount];
extern String sVyxSysTimeZoneID[3];
void VyxSysTimeZoneObjectInitialize();
void VyxSysTimeZoneObjectFinalize();

// The day of Month in the current year that is the Week-th (5: the last) DayOfWeek (0 = Sunday),
// plus Time; 0 for a week outside 1..5, a day outside 0..6 or a month outside 1..12.
TDateTime VyxSysGetDateTimeExt(Word Week, Word DayOfWeek, Word Month, TDateTime Time);

// A transition of the zone record: the date-time in the current year (0 when there is none or its
// fields are impossible) and its text ("" when the zone has none, "Unknown" for impossible fields).
TDateTime VyxSysTransitionDate(const SYSTEMTIME& St);
String VyxSysTransitionText(const SYSTEMTIME& St);

class TVyxSysTimeZoneObject : public TVyxSysObject {
  VYX_CLASS(TVyxSysTimeZoneObject, TVyxSysObject)
  VYX_PUBLISHED(TVyxSysTimeZoneObject)
  TVyxSysTimeZoneObject();

  void RegisterProperties() override;
  void Init() override;
  void Refresh() override;
  void Apply() override {}
  String GetElementTitle() override { return sVyxSysTimeZoneObjectsTitle; }
  String GetElementDescription() override { return sVyxSysTimeZoneStatusObjectsDesc; }
  TVyxSysInfoType GetElementType() override { return itTimeZone; }

  Integer GetLocalTimeOffsetMinutes() const;
  TDateTime GetLocalTimeOffset() const { return GetLocalTimeOffsetMinutes() / 1440.0; }
  // From the system clock, so it is right across a daylight change since the last Refresh.
  TDateTime GetCoordinatedUniversalTime() const { return NowUTC(); }

  Integer GetBias(Integer Index) const { return Index == 0 ? FBias : Index == 1 ? FDayLightBias : FStandardBias; }
  String GetText(Integer Index) const;
  TDateTime GetDate(Integer Index) const { return Index == 0 ? FDayLightDate : FStandardDate; }
  TVyxSysTimeZoneID GetTimeZoneID() const { return FTimeZoneID; }
  void SetDummyInteger(Integer, Integer) {}
  void SetDummyString(Integer, const String&) {}
  void SetDummyDate(Integer, TDateTime) {}
  TVyxSysTimeZoneDisplayInfos GetDisplayInfo() const { return FDisplayInfo; }
  void SetDisplayInfo(TVyxSysTimeZoneDisplayInfos Value);

 private:
  Integer FBias = 0, FDayLightBias = 0, FStandardBias = 0;
  String FDayLightName, FStandardName, FDayLightDateExt, FStandardDateExt;
  TDateTime FDayLightDate = 0, FStandardDate = 0;
  TVyxSysTimeZoneID FTimeZoneID = stzUnknown;
  TVyxSysTimeZoneDisplayInfos FDisplayInfo;
};
