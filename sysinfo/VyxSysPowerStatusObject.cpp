/*
 * Takes one reading of the system power status, decodes it into typed fields and writes a text
 * into each displayed property row. VyxSysPowerStatusObjectInitialize has to fill the shared title
 * table before an object is constructed, because the constructor builds its rows from that table.
 * Refresh then feeds both outputs from the same reading: the fields behind the published getters
 * and the row texts.
 */
#include "VyxSysPowerStatusObject.h"

VYX_IMPLEMENT_CLASS(TVyxSysPowerStatusObject)


void VyxSysPowerStatusObjectInitialize() {
  // Row order must match TVyxSysPowerStatusDisplayInfo, since position i becomes the row ID that
  // Refresh looks up.
  const TVyxResString* const rows[VyxSysPowerStatusDisplayInfoCount][2] = {
      {&sVyxSysPowerStatusPropTitleACLineStatus, &sVyxSysPowerStatusPropDescACLineStatus},
      {&sVyxSysPowerStatusPropTitleBatteryFlags, &sVyxSysPowerStatusPropDescBatteryFlags},
      {&sVyxSysPowerStatusPropTitleBatteryLifePercent, &sVyxSysPowerStatusPropDescBatteryLifePercent},
      {&sVyxSysPowerStatusPropTitleBatteryLifeTime, &sVyxSysPowerStatusPropDescBatteryLifeTime},
      {&sVyxSysPowerStatusPropTitleBatteryFullLifeTime, &sVyxSysPowerStatusPropDescBatteryFullLifeTime}};
  for (Integer i = 0; i < VyxSysPowerStatusDisplayInfoCount; ++i)
    VyxSysPowerStatusProps[i] = TVyxSysProperty{*rows[i][0], *rows[i][1]};
}

void VyxSysPowerStatusObjectFinalize() {
  // Rows registered after this point would get blank titles and descriptions.
  for (auto& p : VyxSysPowerStatusProps) p = TVyxSysProperty();
}

String ACLineStatusToStr(TVyxACLineStatus Value) {
  switch (Value) {
    case lsOffline: return sACLineStatusOffline;
    case lsOnline: return sACLineStatusOnline;
    default: return sACLineStatusUnknown;
  }
}

String BatteryFlagsToStr(TVyxBatteryFlags Value) {
  // Indexed by the enumeration value, so the order must follow TVyxBatteryFlag. No separator is
  // added: {bfHigh, bfCharging} gives the two texts back to back, and an empty set gives "".
  static const TVyxResString* const texts[] = {&sBatteryFlagHigh,     &sBatteryFlagLow,
                                                &sBatteryFlagCritical, &sBatteryFlagCharging,
                                                &sBatteryFlagNoSystemBattery, &sBatteryFlagUnkown};
  String r;
  for (Integer i = bfHigh; i <= bfUnknown; ++i)
    if (Value.Contains(TVyxBatteryFlag(i))) r += *texts[i];
  return r;
}

TVyxBatteryFlags VyxBatteryFlagsOf(Byte Flag) {
  // Tested before the bits because 255 has all of them set and would otherwise yield five
  // contradictory members. For example, 9 (8 + 1) gives {bfHigh, bfCharging}, and 0 gives the
  // empty set.
  if (Flag == 255) return TVyxBatteryFlags{bfUnknown};
  TVyxBatteryFlags f;
  if (Flag & 1) f += bfHigh;
  if (Flag & 2) f += bfLow;
  if (Flag & 4) f += bfCritical;
  if (Flag & 8) f += bfCharging;
  if (Flag & 128) f += bfNoSystemBat;
  return f;
}

namespace {
// One bit per display member: (1 << 5) - 1 = 31, bits 0 to 4.
constexpr uint32_t kAllPowerRows = (1u << VyxSysPowerStatusDisplayInfoCount) - 1;
}

// The two times share GetDW and differ by Index. DisplayInfo's default must stay equal to the set
// the constructor starts with.
VYX_BEGIN_PUBLISHED(TVyxSysPowerStatusObject)
  VYX_PROP(ACLineStatus, GetACLineStatus, SetDummyACLS).Stored(false),
  VYX_PROP(BatteryFlags, GetBatteryFlags, SetDummyBatF).Stored(false),
  VYX_PROP(BatteryLifePercent, GetBatteryLifePercent, SetDummyLP).Stored(false),
  VYX_PROP(BatteryLifeTime, GetDW, SetDummyDW).Index(0).Stored(false),
  VYX_PROP(BatteryFullLifeTime, GetDW, SetDummyDW).Index(1).Stored(false),
  VYX_PROP(DisplayInfo, GetDisplayInfo, SetDisplayInfo).Default(kAllPowerRows),
VYX_END_PUBLISHED

TVyxSysPowerStatusObject::TVyxSysPowerStatusObject()
    : FDisplayInfo(TVyxSysPowerStatusDisplayInfos::FromBits(kAllPowerRows)) {
  RegisterProperties();
}

void TVyxSysPowerStatusObject::RegisterProperties() {
  VyxSysRegisterRows(Properties(), FDisplayInfo, VyxSysPowerStatusProps);
}

void TVyxSysPowerStatusObject::SetDisplayInfo(TVyxSysPowerStatusDisplayInfos Value) {
  // An unchanged set keeps the rows with their texts; a changed one rebuilds them, and they get
  // texts again only from the next Refresh.
  if (Value == FDisplayInfo) return;
  FDisplayInfo = Value;
  RegisterProperties();
}

void TVyxSysPowerStatusObject::Refresh() {
  String title = GetElementTitle();
  DoProgress(title, 100, 0);
  Properties()->InvalidateProperties();
  SYSTEM_POWER_STATUS s;
  FQueryOk = GetSystemPowerStatus(&s) != FALSE;
  if (!FQueryOk) {
    // Not "Offline, 0 %": nothing is known.
    s = SYSTEM_POWER_STATUS();
    // These values pass through the normal decoding below and come out as lsUnknown, {bfUnknown}
    // and the two unknown markers.
    s.ACLineStatus = 255;
    s.BatteryFlag = 255;
    s.BatteryLifePercent = 255;
    s.BatteryLifeTime = s.BatteryFullLifeTime = 0xFFFFFFFFu;
  }
  DoProgress(title, 100, 40);
  FACLineStatus = s.ACLineStatus == 0 ? lsOffline : s.ACLineStatus == 1 ? lsOnline : lsUnknown;
  FBatteryFlags = VyxBatteryFlagsOf(s.BatteryFlag);
  FBatteryLifePercent = s.BatteryLifePercent;
  FBatteryLifeTime = s.BatteryLifeTime;
  FBatteryFullLifeTime = s.BatteryFullLifeTime;
  DoProgress(title, 100, 80);
  if (FQueryOk) {
    String unknown = sVyxSysUnknown;
    for (Integer i = 0; i < VyxSysPowerStatusDisplayInfoCount; ++i) {
      auto e = TVyxSysPowerStatusDisplayInfo(i);
      if (!FDisplayInfo.Contains(e)) continue;
      TVyxSysPropertyDesc* row = Properties()->PropertyByID(i);
      if (!row) continue;
      switch (e) {
        case ppidACLineStatus: row->SetText(ACLineStatusToStr(FACLineStatus)); break;
        case ppidBatteryFlags: row->SetText(BatteryFlagsToStr(FBatteryFlags)); break;
        case ppidBatterLifePercent:
          // A plain number without a percent sign: 80 shows as "80".
          row->SetText(FBatteryLifePercent == 255 ? unknown : IntToStr(Integer(FBatteryLifePercent)));
          break;
        case ppidBatteryLifeTime:
          // Seconds, shown unconverted: 5400 stays "5400".
          row->SetText(FBatteryLifeTime == 0xFFFFFFFFu ? unknown : IntToStr(FBatteryLifeTime));
          break;
        case ppidBatteryFullLifeTime:
          row->SetText(FBatteryFullLifeTime == 0xFFFFFFFFu ? unknown : IntToStr(FBatteryFullLifeTime));
          break;
      }
    }
  }
  DoProgress("", 100, 0);
}
