// VyxSysPowerStatusObject: the read-only data object of the system power status.
#pragma once

#include "VyxSysObject.h"

// lsUnknown covers every platform value other than 0 and 1.
enum TVyxACLineStatus { lsOffline, lsOnline, lsUnknown };
VYX_ENUM_INFO(TVyxACLineStatus, lsOffline, lsOnline, lsUnknown)
enum TVyxBatteryFlag { bfHigh, bfLow, bfCritical, bfCharging, bfNoSystemBat, bfUnknown };
VYX_ENUM_INFO(TVyxBatteryFlag, bfHigh, bfLow, bfCritical, bfCharging, bfNoSystemBat, bfUnknown)
using TVyxBatteryFlags = TSet<TVyxBatteryFlag>;
VYX_SET_INFO(TVyxBatteryFlags, TVyxBatteryFlag)

enum TVyxSysPowerStatusDisplayInfo {
  // A member's value is its row ID, its index in VyxSysPowerStatusProps and its place in the
  // display set. A new member therefore needs the count, the table and the switch in Refresh
  // changed together.
  ppidACLineStatus, ppidBatteryFlags, ppidBatterLifePercent, ppidBatteryLifeTime, ppidBatteryFullLifeTime
};
VYX_ENUM_INFO(TVyxSysPowerStatusDisplayInfo, ppidACLineStatus, ppidBatteryFlags, ppidBatterLifePercent,
              ppidBatteryLifeTime, ppidBatteryFullLifeTime)
using TVyxSysPowerStatusDisplayInfos = TSet<TVyxSysPowerStatusDisplayInfo>;
VYX_SET_INFO(TVyxSysPowerStatusDisplayInfos, TVyxSysPowerStatusDisplayInfo)
constexpr Integer VyxSysPowerStatusDisplayInfoCount = 5;

extern TVyxSysProperty VyxSysPowerStatusProps[VyxSysPowerStatusDisplayInfoCount];
void VyxSysPowerStatusObjectInitialize();
void VyxSysPowerStatusObjectFinalize();

String ACLineStatusToStr(TVyxACLineStatus Value);
// The members' texts run together, in enumeration order.
String BatteryFlagsToStr(TVyxBatteryFlags Value);
// The platform's flag byte: 255 is {bfUnknown} alone, otherwise one member a bit.
TVyxBatteryFlags VyxBatteryFlagsOf(Byte Flag);

// Holds the last reading; the status fields change only in Refresh, so with LiveRead off the
// getters agree with one another.
class TVyxSysPowerStatusObject : public TVyxSysObject {
  VYX_CLASS(TVyxSysPowerStatusObject, TVyxSysObject)
  VYX_PUBLISHED(TVyxSysPowerStatusObject)
  TVyxSysPowerStatusObject();

  void RegisterProperties() override;
  // A failed query shows nothing: the rows stay unavailable and the values read as unknown.
  void Refresh() override;
  // Nothing here records a change, so there is nothing to write back.
  void Apply() override {}
  String GetElementTitle() override { return sVyxSysPowerStatusObjectsTitle; }
  String GetElementDescription() override { return sVyxSysPowerStatusObjectsDesc; }
  TVyxSysInfoType GetElementType() override { return itPowerStatus; }

  // Each getter re-reads first when LiveRead is on.
  TVyxACLineStatus GetACLineStatus() {
    LiveReadCheck();
    return FACLineStatus;
  }
  TVyxBatteryFlags GetBatteryFlags() {
    LiveReadCheck();
    return FBatteryFlags;
  }
  Byte GetBatteryLifePercent() {
    LiveReadCheck();
    return FBatteryLifePercent;
  }
  Cardinal GetDW(Integer Index) {
    LiveReadCheck();
    // Index comes from the published property: 0 is the remaining time, anything else the full
    // lifetime.
    return Index == 0 ? FBatteryLifeTime : FBatteryFullLifeTime;
  }
  // The dummy setters discard their value, giving the published properties a write side while the
  // status stays read-only.
  void SetDummyACLS(TVyxACLineStatus) {}
  void SetDummyBatF(TVyxBatteryFlags) {}
  void SetDummyLP(Byte) {}
  void SetDummyDW(Integer, Cardinal) {}
  TVyxSysPowerStatusDisplayInfos GetDisplayInfo() const { return FDisplayInfo; }
  void SetDisplayInfo(TVyxSysPowerStatusDisplayInfos Value);
  // False before the first Refresh and after a failed one. A successful query can also report
  // unknown values, so the values alone don't tell the two apart.
  Boolean QuerySucceeded() const { return FQueryOk; }

 private:
  // Runs a whole Refresh, progress reports included, so two getters in a row may return values
  // from different readings.
  void LiveReadCheck() {
    if (LiveRead) Refresh();
  }
  // The starting values equal those a failed query leaves, so an object not yet refreshed reads as
  // unknown.
  TVyxACLineStatus FACLineStatus = lsUnknown;
  TVyxBatteryFlags FBatteryFlags{bfUnknown};
  Byte FBatteryLifePercent = 255;
  Cardinal FBatteryLifeTime = 0xFFFFFFFFu;
  Cardinal FBatteryFullLifeTime = 0xFFFFFFFFu;
  Boolean FQueryOk = false;
  TVyxSysPowerStatusDisplayInfos FDisplayInfo;
};
