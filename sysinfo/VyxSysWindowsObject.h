// VyxSysWindowsObject: the data object of the operating system. It only reads.
//
// The version numbers (platform ID, major, minor, build) and the product type are those GetVersionEx
// reports: the platform's Windows compatibility level (VyxSetWindowsVersion), which code compares
// to choose its paths; their rows say so ("5 (compatibility level)"). The rows that name the
// operating system name the real one: the full name is os-release's name and version with the
// kernel release ("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"); the product name,
// version name and install date come from the emulated registry
// (HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion) when it holds them, else from
// Linux (os-release, the kernel, the birth time of the root folder). The registered owner and
// company and the product ID come from the registry only. A value that is found nowhere leaves its
// row unavailable. CompatibilityName gives the Windows product the compatibility level stands for.
#pragma once

#include "VyxSysObject.h"

enum TVyxSysWindowsDisplayInfo {
  wdiRegisteredOwner, wdiRegisteredCompany, wdiProductID, wdiProductName, wdiProductFullName, wdiPProductType,
  wdiPlatformID, wdiProductSuite, wdiMajorVersion, wdiMinorVersion, wdiBuildNumber, wdiVersionName, wdiCSDVersion,
  wdiServicePackMajor, wdiServicePackMinor, wdiInstallDate, wdiLastBoot, wdiUpTimeString, wdiSystemFolders,
  wdiEnvironment, wdiTempDir, wdiSysDir, wdiWinDir
};
VYX_ENUM_INFO(TVyxSysWindowsDisplayInfo, wdiRegisteredOwner, wdiRegisteredCompany, wdiProductID, wdiProductName,
              wdiProductFullName, wdiPProductType, wdiPlatformID, wdiProductSuite, wdiMajorVersion, wdiMinorVersion,
              wdiBuildNumber, wdiVersionName, wdiCSDVersion, wdiServicePackMajor, wdiServicePackMinor,
              wdiInstallDate, wdiLastBoot, wdiUpTimeString, wdiSystemFolders, wdiEnvironment, wdiTempDir, wdiSysDir,
              wdiWinDir)
using TVyxSysWindowsDisplayInfos = TSet<TVyxSysWindowsDisplayInfo>;
VYX_SET_INFO(TVyxSysWindowsDisplayInfos, TVyxSysWindowsDisplayInfo)
constexpr Integer VyxSysWindowsDisplayInfoCount = 23;

extern TVyxSysProperty VyxSysWindowsProps[VyxSysWindowsDisplayInfoCount];
void VyxSysWindowsObjectInitialize();
void VyxSysWindowsObjectFinalize();

class TVyxSysWindowsObject : public TVyxSysObject {
  VYX_CLASS(TVyxSysWindowsObject, TVyxSysObject)
  VYX_PUBLISHED(TVyxSysWindowsObject)
  TVyxSysWindowsObject();
  ~TVyxSysWindowsObject() override;

  void RegisterProperties() override;
  void Init() override;
  void Refresh() override;
  void Apply() override {}
  String GetElementTitle() override { return sVyxSysWindowsObjectsTitle; }
  String GetElementDescription() override { return sVyxSysWindowsObjectsDesc; }
  TVyxSysInfoType GetElementType() override { return itWindows; }

  TVyxSysWindowsDisplayInfos GetDisplayInfo() const { return FDisplayInfo; }
  void SetDisplayInfo(TVyxSysWindowsDisplayInfos Value);
  String GetProductType();
  String GetSuiteString();
  TStrings* GetEnvironment();
  TStrings* GetSystemFolders();
  TDateTime GetUpTime();
  String GetTempDir();
  String GetUptimeString();

  // Published values, by index (see the property table): strings, numbers and dates.
  enum TStringIndex { siOwner, siCompany, siProductName, siProductID, siCSDVersion, siWindowsDir, siSystemDir,
                      siVersionName, siProductFullName };
  enum TNumberIndex { niPlatformID, niBuildNumber, niMajorVersion, niMinorVersion, niServicePackMajor,
                      niServicePackMinor };
  enum TDateIndex { diLastBoot, diInstallDate };
  String GetStringValue(Integer Index);
  Cardinal GetNumberValue(Integer Index);
  TDateTime GetDateValue(Integer Index);
  TVyxSysProductSuites GetProductSuite();
  Byte ProductTypeCode() const { return FProductType; }
  // The Windows product the compatibility level stands for ("Microsoft Windows XP Professional");
  // "" when the extended version could not be read.
  String CompatibilityName() const { return FCompatibilityName; }
  // Which values were found (the rest show no row text).
  TVyxSysWindowsDisplayInfos Known() const { return FKnown; }

  void SetDummyString(Integer, const String&) {}
  void SetDummyCardinal(Integer, Cardinal) {}
  void SetDummyType(TVyxSysProductSuites) {}
  void DummyStrings(TStrings*) {}
  void SetDummyDateTime(Integer, TDateTime) {}

 private:
  void ReadRegistry();
  void ReadExtendedVersion();
  void LiveReadCheck();

  String FCSDVersion, FProductID, FWindowsFolder, FSystemFolder, FProductName, FVersionName, FRegisteredCompany,
      FRegisteredOwner;
  Cardinal FBuildNumber = 0, FPlatformID = 0, FMajorVersion = 0, FMinorVersion = 0, FServicePackMajor = 0,
           FServicePackMinor = 0;
  TDateTime FInstallDate = 0, FLastBoot = 0;
  TStringList* FSystemFolders = nullptr;
  TStringList* FEnvironment = nullptr;
  Byte FProductType = 0;
  TVyxSysProductSuites FProductSuite;
  String FProductFullName, FCompatibilityName;
  TVyxSysWindowsDisplayInfos FDisplayInfo;
  TVyxSysWindowsDisplayInfos FKnown;
};
