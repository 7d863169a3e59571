// VyxSysMemoryObject: the read-only data object of the memory status and the memory geometry, its
// amounts shown in bytes, kilobytes or megabytes.
#pragma once

#include "VyxSysObject.h"

enum TVyxSysMemoryDisplayFormat { mdfByte, mdfKB, mdfMB };
VYX_ENUM_INFO(TVyxSysMemoryDisplayFormat, mdfByte, mdfKB, mdfMB)
extern const char* const sVyxSysMemory[3];  // "Bytes", "KB", "MB"

enum TVyxSysMemoryDisplayInfo {
  mlpidTotalPhysicalMemory, mlpidAvailablePhysicalMemory, mlpidMemoryLoad, mlpidTotalPageFile,
  mlpidAvailablePageFile, mlpidTotalVirtual, mlpidAvailableVirtual, mlpidAvailableExtendedVirtual, mlpidPageSize,
  mlpidAllocationGranularity, mlpidMinAppAddress, mlpidMaxAppAddress
};
VYX_ENUM_INFO(TVyxSysMemoryDisplayInfo, mlpidTotalPhysicalMemory, mlpidAvailablePhysicalMemory, mlpidMemoryLoad,
              mlpidTotalPageFile, mlpidAvailablePageFile, mlpidTotalVirtual, mlpidAvailableVirtual,
              mlpidAvailableExtendedVirtual, mlpidPageSize, mlpidAllocationGranularity, mlpidMinAppAddress,
              mlpidMaxAppAddress)
using TVyxSysMemoryDisplayInfos = TSet<TVyxSysMemoryDisplayInfo>;
VYX_SET_INFO(TVyxSysMemoryDisplayInfos, TVyxSysMemoryDisplayInfo)
constexpr Integer VyxSysMemoryDisplayInfoCount = 12;

extern TVyxSysProperty VyxSysMemoryProps[VyxSysMemoryDisplayInfoCount];
void VyxSysMemoryObjectInitialize();
void VyxSysMemoryObjectFinalize();

// An amount in the unit of Format: whole kilobytes or megabytes, halves to the even neighbour.
Int64 VyxSysMemoryInFormat(Int64 Amount, TVyxSysMemoryDisplayFormat Format);

class TVyxSysMemoryObject : public TVyxSysObject {
  VYX_CLASS(TVyxSysMemoryObject, TVyxSysObject)
  VYX_PUBLISHED(TVyxSysMemoryObject)
  TVyxSysMemoryObject();

  void RegisterProperties() override;
  // A failed memory query leaves the status rows unavailable, and a failed geometry query its rows.
  void Refresh() override;
  void Apply() override {}
  String GetElementTitle() override { return sVyxSysMemoryObjectsTitle; }
  String GetElementDescription() override { return sVyxSysMemoryObjectsDesc; }
  TVyxSysInfoType GetElementType() override { return itMemory; }

  // Values by the published index 0..11 (load, physical, page file, virtual, page size,
  // granularity, lowest and highest address, extended virtual); 0 outside.
  Int64 GetValue(Integer Index);
  void SetDummyCardinal(Integer, Int64) {}
  TVyxSysMemoryDisplayFormat GetDisplayFormat() const { return FDisplayFormat; }
  // A changed format refreshes at once.
  void SetDisplayFormat(TVyxSysMemoryDisplayFormat Value);
  TVyxSysMemoryDisplayInfos GetDisplayInfo() const { return FDisplayInfo; }
  void SetDisplayInfo(TVyxSysMemoryDisplayInfos Value);

 private:
  String AmountText(Int64 Amount) const;

  Int64 FValues[12] = {};
  bool FStatusValid = false;
  TVyxSysMemoryDisplayFormat FDisplayFormat = mdfByte;
  TVyxSysMemoryDisplayInfos FDisplayInfo;
};
