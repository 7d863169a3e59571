// The package's start and end: its units' initializations in their order, finalizations in reverse.
#include "VyxSysBase.h"
#include "VyxSysMemoryObject.h"
#include "VyxSysLocaleObject.h"
#include "VyxSysPowerStatusObject.h"
#include "VyxSysTimeZoneObject.h"
#include "VyxSysWindowsObject.h"

// The package's globals are defined here, before the initializer that fills them, so that their
// construction is ordered before it.
Boolean VyxSysIsWinNT = false;
TVyxSysPlatform VyxSysPlatform = pfWin95;
String VyxSysComputerName;
String VyxSysWindowsPath;
String VyxSysSystemPath;
String sVyxSysProductType[4];
String sVyxSysFolder[VyxSysSystemFolderCount];
TVyxSysProperty VyxSysWindowsProps[VyxSysWindowsDisplayInfoCount];
TVyxSysProperty VyxSysMemoryProps[VyxSysMemoryDisplayInfoCount];
TVyxSysProperty VyxSysPowerStatusProps[VyxSysPowerStatusDisplayInfoCount];
TVyxSysProperty VyxSysTimeZoneProps[VyxSysTimeZoneDisplayInfoCount];
String sVyxSysTimeZoneID[3];
TVyxSysProperty VyxSysLocaleNumberProps[16];
TVyxSysProperty VyxSysLocaleCurrencyProps[8];
TVyxSysProperty VyxSysLocaleDateTimeProps[14];
String VyxSysLocaleDayNames[7];

namespace {

struct TUnit {
  void (*Initialize)();
  void (*Finalize)();
};

// VyxSysBase (platform facts and name tables) first; the framework, component, log and collection
// units have nothing to set up; then each data object's row table.
const TUnit kUnits[] = {
    {&VyxSysBaseInitialize, &VyxSysBaseFinalize},
    {&VyxSysWindowsObjectInitialize, &VyxSysWindowsObjectFinalize},
    {&VyxSysMemoryObjectInitialize, &VyxSysMemoryObjectFinalize},
    {&VyxSysPowerStatusObjectInitialize, &VyxSysPowerStatusObjectFinalize},
    {&VyxSysLocaleObjectInitialize, &VyxSysLocaleObjectFinalize},
    {&VyxSysTimeZoneObjectInitialize, &VyxSysTimeZoneObjectFinalize},
};

struct TPackage {
  TPackage() {
    for (const TUnit& u : kUnits) u.Initialize();
  }
  ~TPackage() {
    for (size_t i = std::size(kUnits); i-- > 0;) kUnits[i].Finalize();
  }
};

TPackage gPackage;

}  // namespace

// Runs the initializations again, after a test changed the platform settings or the catalogue.
void VyxSysPackageReinitialize() {
  for (size_t i = std::size(kUnits); i-- > 0;) kUnits[i].Finalize();
  for (const TUnit& u : kUnits) u.Initialize();
}
