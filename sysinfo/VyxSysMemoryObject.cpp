/*
 * Reads the memory figures and the address limits of the system from Windows and turns them into
 * titled text rows. Refresh does the work: it fills FValues, whose slots are numbered by the ix
 * constants, and then writes the text of the selected rows in the unit of the display format.
 * GetValue serves the same slots to the published properties, and refreshes first while LiveRead
 * is set. Titles and descriptions come from one table shared by all objects;
 * VyxSysMemoryObjectInitialize fills it, and should run before an object is created, since the
 * constructor already registers rows from it.
 */
#include "VyxSysMemoryObject.h"

VYX_IMPLEMENT_CLASS(TVyxSysMemoryObject)

const char* const sVyxSysMemory[3] = {"Bytes", "KB", "MB"};

// Row i of the table becomes VyxSysMemoryProps[i], and Refresh uses the same i as enum value and
// as row ID. The table must therefore keep the order of TVyxSysMemoryDisplayInfo, or a title would
// stand beside the amount of another row.
void VyxSysMemoryObjectInitialize() {
  const TVyxResString* const rows[VyxSysMemoryDisplayInfoCount][2] = {
      {&sVyxSysMemoryPropTitleTotalPhysicalMemory, &sVyxSysMemoryPropDescTotalPhysicalMemory},
      {&sVyxSysMemoryPropTitleAvailablePhysicalMemory, &sVyxSysMemoryPropDescAvailablePhysicalMemory},
      {&sVyxSysMemoryPropTitleMemoryLoad, &sVyxSysMemoryPropDescMemoryLoad},
      {&sVyxSysMemoryPropTitleTotalPageFile, &sVyxSysMemoryPropDescTotalPageFile},
      {&sVyxSysMemoryPropTitleAvailablePageFile, &sVyxSysMemoryPropDescAvailablePageFile},
      {&sVyxSysMemoryPropTitleTotalVirtual, &sVyxSysMemoryPropDescTotalVirtual},
      {&sVyxSysMemoryPropTitleAvailableVirtual, &sVyxSysMemoryPropDescAvailableVirtual},
      {&sVyxSysMemoryPropTitleAvailableExtendedVirtual, &sVyxSysMemoryPropDescAvailableExtendedVirtual},
      {&sVyxSysMemoryPropTitlePageSize, &sVyxSysMemoryPropDescPageSize},
      {&sVyxSysMemoryPropTitleAllocationGranularity, &sVyxSysMemoryPropDescAllocationGranularity},
      {&sVyxSysMemoryPropTitleMinAppAddress, &sVyxSysMemoryPropDescMinAppAddress},
      {&sVyxSysMemoryPropTitleMaxAppAddress, &sVyxSysMemoryPropDescMaxAppAddress}};
  for (Integer i = 0; i < VyxSysMemoryDisplayInfoCount; ++i)
    VyxSysMemoryProps[i] = TVyxSysProperty{*rows[i][0], *rows[i][1]};
}

void VyxSysMemoryObjectFinalize() {
  for (auto& p : VyxSysMemoryProps) p = TVyxSysProperty();
}

namespace {
// One bit for each row: (1 << 12) - 1 is 4095, bits 0 to 11. The constructor starts with this set
// and the published default names it too; the two must agree.
constexpr uint32_t kAllMemoryRows = (1u << VyxSysMemoryDisplayInfoCount) - 1;
// Published indexes.
enum {
  // These number the slots of FValues and do not follow TVyxSysMemoryDisplayInfo: the load is 0
  // here but 2 there, the page size 7 here but 8 there. That is why Refresh picks each slot by
  // name.
  ixLoad, ixTotalPhys, ixAvailPhys, ixTotalPage, ixAvailPage, ixTotalVirtual, ixAvailVirtual, ixPageSize,
  ixGranularity, ixMinAddr, ixMaxAddr, ixExtended
};
}  // namespace

Int64 VyxSysMemoryInFormat(Int64 Amount, TVyxSysMemoryDisplayFormat Format) {
  switch (Format) {
    // The division is in floating point so that Round still sees the fraction: 1536 bytes are 1.5
    // and become 2, 2560 bytes are 2.5 and become 2 as well.
    case mdfKB: return Round(Extended(Amount) / 1024.0L);
    case mdfMB: return Round(Extended(Amount) / 1048576.0L);
    default: return Amount;
  }
}

VYX_BEGIN_PUBLISHED(TVyxSysMemoryObject)
  VYX_PROP(MemoryLoad, GetValue, SetDummyCardinal).Index(ixLoad).Stored(false),
  VYX_PROP(TotalPhysicalMemory, GetValue, SetDummyCardinal).Index(ixTotalPhys).Stored(false),
  VYX_PROP(AvailablePhysicalMemory, GetValue, SetDummyCardinal).Index(ixAvailPhys).Stored(false),
  VYX_PROP(TotalPageFile, GetValue, SetDummyCardinal).Index(ixTotalPage).Stored(false),
  VYX_PROP(AvailablePageFile, GetValue, SetDummyCardinal).Index(ixAvailPage).Stored(false),
  VYX_PROP(TotalVirtual, GetValue, SetDummyCardinal).Index(ixTotalVirtual).Stored(false),
  VYX_PROP(AvailableVirtual, GetValue, SetDummyCardinal).Index(ixAvailVirtual).Stored(false),
  VYX_PROP(PageSize, GetValue, SetDummyCardinal).Index(ixPageSize).Stored(false),
  VYX_PROP(AllocationGranularity, GetValue, SetDummyCardinal).Index(ixGranularity).Stored(false),
  VYX_PROP(MinAppAddress, GetValue, SetDummyCardinal).Index(ixMinAddr).Stored(false),
  VYX_PROP(MaxAppAddress, GetValue, SetDummyCardinal).Index(ixMaxAddr).Stored(false),
  VYX_PROP(AvailExtendedVirtual, GetValue, SetDummyCardinal).Index(ixExtended).Stored(false),
  VYX_PROP(MemoryFormat, GetDisplayFormat, SetDisplayFormat).Default(mdfByte),
  VYX_PROP(DisplayInfo, GetDisplayInfo, SetDisplayInfo).Default(kAllMemoryRows),
VYX_END_PUBLISHED

TVyxSysMemoryObject::TVyxSysMemoryObject() : FDisplayInfo(TVyxSysMemoryDisplayInfos::FromBits(kAllMemoryRows)) {
  RegisterProperties();
}

void TVyxSysMemoryObject::RegisterProperties() { VyxSysRegisterRows(Properties(), FDisplayInfo, VyxSysMemoryProps); }

void TVyxSysMemoryObject::SetDisplayInfo(TVyxSysMemoryDisplayInfos Value) {
  if (Value == FDisplayInfo) return;
  FDisplayInfo = Value;
  // Refresh is not called here, unlike after a change of format, and it is Refresh that writes the
  // row texts.
  RegisterProperties();
}

void TVyxSysMemoryObject::SetDisplayFormat(TVyxSysMemoryDisplayFormat Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  // The row texts carry the number and its unit, so they must be written again; FValues itself
  // holds bytes in every format.
  Refresh();
}

Int64 TVyxSysMemoryObject::GetValue(Integer Index) {
  // With LiveRead on, reading a single value repeats both queries and rewrites the rows.
  if (LiveRead) Refresh();
  if (Index < 0 || Index > 11) return 0;
  return FValues[Index];
}

String TVyxSysMemoryObject::AmountText(Int64 Amount) const {
  // The enum value is the index of the unit name, so both lists must keep the same order. 3145728
  // under mdfMB gives "3 MB".
  return IntToStr(VyxSysMemoryInFormat(Amount, FDisplayFormat)) + " " + sVyxSysMemory[FDisplayFormat];
}

void TVyxSysMemoryObject::Refresh() {
  String title = GetElementTitle();
  DoProgress(title, 100, 0);
  // Rows and values are reset before the queries, so a failed query cannot leave figures from an
  // earlier run behind.
  Properties()->InvalidateProperties();
  for (auto& v : FValues) v = 0;
  MEMORYSTATUSEX x;
  FStatusValid = GlobalMemoryStatusEx(&x) != FALSE;
  if (FStatusValid) {
    FValues[ixLoad] = x.dwMemoryLoad;
    FValues[ixTotalPhys] = Int64(x.ullTotalPhys);
    FValues[ixAvailPhys] = Int64(x.ullAvailPhys);
    FValues[ixTotalPage] = Int64(x.ullTotalPageFile);
    FValues[ixAvailPage] = Int64(x.ullAvailPageFile);
    FValues[ixTotalVirtual] = Int64(x.ullTotalVirtual);
    FValues[ixAvailVirtual] = Int64(x.ullAvailVirtual);
    FValues[ixExtended] = Int64(x.ullAvailExtendedVirtual);
  } else {
    DoProgress(title, 100, 40);
    MEMORYSTATUS m;
    GlobalMemoryStatus(&m);
    // GlobalMemoryStatus returns no result, so a total of zero physical memory counts as failure.
    // This older structure has no extended amount, and that slot stays 0.
    FStatusValid = m.dwTotalPhys != 0;
    if (FStatusValid) {
      FValues[ixLoad] = m.dwMemoryLoad;
      FValues[ixTotalPhys] = Int64(m.dwTotalPhys);
      FValues[ixAvailPhys] = Int64(m.dwAvailPhys);
      FValues[ixTotalPage] = Int64(m.dwTotalPageFile);
      FValues[ixAvailPage] = Int64(m.dwAvailPageFile);
      FValues[ixTotalVirtual] = Int64(m.dwTotalVirtual);
      FValues[ixAvailVirtual] = Int64(m.dwAvailVirtual);
    }
  }
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  FValues[ixPageSize] = si.dwPageSize;
  // The step through uintptr_t widens a 32-bit address without extending its sign.
  FValues[ixMinAddr] = Int64(uintptr_t(si.lpMinimumApplicationAddress));
  FValues[ixMaxAddr] = Int64(uintptr_t(si.lpMaximumApplicationAddress));
  FValues[ixGranularity] = si.dwAllocationGranularity;
  DoProgress(title, 100, 80);
  for (Integer i = 0; i < VyxSysMemoryDisplayInfoCount; ++i) {
    auto e = TVyxSysMemoryDisplayInfo(i);
    if (!FDisplayInfo.Contains(e)) continue;
    // Rows 0 to 7 depend on the status query, the later ones on GetSystemInfo. A new status row
    // must go before mlpidPageSize for this test to hold.
    bool status = e <= mlpidAvailableExtendedVirtual;
    if (status && !FStatusValid) continue;
    // GetSystemInfo reports no failure either; a page size of 0 stands for one.
    if (!status && FValues[ixPageSize] == 0) continue;
    TVyxSysPropertyDesc* row = Properties()->PropertyByID(i);
    if (!row) continue;
    switch (e) {
      case mlpidTotalPhysicalMemory: row->SetText(AmountText(FValues[ixTotalPhys])); break;
      case mlpidAvailablePhysicalMemory: row->SetText(AmountText(FValues[ixAvailPhys])); break;
      case mlpidMemoryLoad: row->SetText(IntToStr(FValues[ixLoad]) + "%"); break;
      case mlpidTotalPageFile: row->SetText(AmountText(FValues[ixTotalPage])); break;
      case mlpidAvailablePageFile: row->SetText(AmountText(FValues[ixAvailPage])); break;
      case mlpidTotalVirtual: row->SetText(AmountText(FValues[ixTotalVirtual])); break;
      case mlpidAvailableVirtual: row->SetText(AmountText(FValues[ixAvailVirtual])); break;
      case mlpidAvailableExtendedVirtual: row->SetText(AmountText(FValues[ixExtended])); break;
      // Page size and granularity stay in bytes whatever the format: 4096 bytes would round to 0
      // MB.
      case mlpidPageSize: row->SetText(IntToStr(FValues[ixPageSize]) + " Bytes"); break;
      case mlpidAllocationGranularity: row->SetText(IntToStr(FValues[ixGranularity]) + " Bytes"); break;
      case mlpidMinAppAddress: row->SetText(IntToStr(FValues[ixMinAddr])); break;
      case mlpidMaxAppAddress: row->SetText(IntToStr(FValues[ixMaxAddr])); break;
    }
  }
  DoProgress("", 100, 0);
}
