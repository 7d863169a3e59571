/*
 * Collects facts about the operating system into fields and shows them as rows. Init reads the
 * version numbers, folders, boot time, registry and extended version, and notes in FKnown which
 * values were found; Refresh calls it only while the object is not initialized. Refresh then fills
 * the rows that are both selected in FDisplayInfo and known. The uptime and the temporary folder
 * are asked for anew each time, while the environment and system folder lists are filled at first
 * use and then kept.
 */
#include "VyxSysWindowsObject.h"

#include <cmath>

#include "VyxSysInfoProcs.h"

VYX_IMPLEMENT_CLASS(TVyxSysWindowsObject)


void VyxSysWindowsObjectInitialize() {
  // The full-name row carries the product-name title.
  const TVyxResString* const rows[VyxSysWindowsDisplayInfoCount][2] = {
      {&sVyxSysWinPropTitleRegisteredOwner, &sVyxSysWinPropDescRegisteredOwner},
      {&sVyxSysWinPropTitleRegisteredCompany, &sVyxSysWinPropDescRegisteredCompany},
      {&sVyxSysWinPropTitleProductID, &sVyxSysWinPropDescProductID},
      {&sVyxSysWinPropTitleProductName, &sVyxSysWinPropDescProductName},
      {&sVyxSysWinPropTitleProductName, &sVyxSysWinPropDescProductName},
      {&sVyxSysWinPropTitleProductType, &sVyxSysWinPropDescProductType},
      {&sVyxSysWinPropTitlePlatformID, &sVyxSysWinPropDescPlatformID},
      {&sVyxSysWinPropTitleProductSuite, &sVyxSysWinPropDescProductSuite},
      {&sVyxSysWinPropTitleMajorVersion, &sVyxSysWinPropDescMajorVersion},
      {&sVyxSysWinPropTitleMinorVersion, &sVyxSysWinPropDescMinorVersion},
      {&sVyxSysWinPropTitleBuildNumber, &sVyxSysWinPropDescBuildNumber},
      {&sVyxSysWinPropTitleVersionName, &sVyxSysWinPropDescVersionName},
      {&sVyxSysWinPropTitleCSDVersion, &sVyxSysWinPropDescCSDVersion},
      {&sVyxSysWinPropTitleServicePackMajor, &sVyxSysWinPropDescServicePackMajor},
      {&sVyxSysWinPropTitleServicePackMinor, &sVyxSysWinPropDescServicePackMinor},
      {&sVyxSysWinPropTitleInstallDate, &sVyxSysWinPropDescInstallDate},
      {&sVyxSysWinPropTitleLastBoot, &sVyxSysWinPropDescLastBoot},
      {&sVyxSysWinPropTitleUpTimeString, &sVyxSysWinPropDescUpTimeString},
      {&sVyxSysWinPropTitleSystemFolders, &sVyxSysWinPropDescSystemFolders},
      {&sVyxSysWinPropTitleEnvironment, &sVyxSysWinPropDescEnvironment},
      {&sVyxSysWinPropTitleTempDir, &sVyxSysWinPropDescTempDir},
      {&sVyxSysWinPropTitleSysDir, &sVyxSysWinPropDescSysDir},
      {&sVyxSysWinPropTitleWinDir, &sVyxSysWinPropDescWinDir}};
  // A pair's position is the enum ordinal and the row ID used by Refresh, so a new element needs
  // its pair at the same place in this table.
  for (Integer i = 0; i < VyxSysWindowsDisplayInfoCount; ++i)
    VyxSysWindowsProps[i] = TVyxSysProperty{*rows[i][0], *rows[i][1]};
}

void VyxSysWindowsObjectFinalize() {
  for (auto& p : VyxSysWindowsProps) p = TVyxSysProperty();
}

namespace {
// Twenty-three rows give bits 0 to 22, that is 0x7FFFFF. The shift works on 32 bits, so this form
// holds for at most 31 rows.
constexpr uint32_t kAllWindowsRows = (1u << VyxSysWindowsDisplayInfoCount) - 1;
}

// Each index belongs to the enum of its own getter: siOwner and niPlatformID are both 0. The
// setters of the measured values ignore what they are given, so only DisplayInfo can be changed
// through this table.
VYX_BEGIN_PUBLISHED(TVyxSysWindowsObject)
  VYX_PROP(RegisteredOwner, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siOwner).Stored(false),
  VYX_PROP(RegisteredCompany, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siCompany).Stored(false),
  VYX_PROP(ProductName, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siProductName).Stored(false),
  VYX_PROP(ProductID, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siProductID).Stored(false),
  VYX_PROP(CSDVersion, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siCSDVersion).Stored(false),
  VYX_PROP(PlatformID, GetNumberValue, SetDummyCardinal).Index(TVyxSysWindowsObject::niPlatformID).Stored(false),
  VYX_PROP(BuildNumber, GetNumberValue, SetDummyCardinal).Index(TVyxSysWindowsObject::niBuildNumber).Stored(false),
  VYX_PROP(MajorVersion, GetNumberValue, SetDummyCardinal).Index(TVyxSysWindowsObject::niMajorVersion).Stored(false),
  VYX_PROP(MinorVersion, GetNumberValue, SetDummyCardinal).Index(TVyxSysWindowsObject::niMinorVersion).Stored(false),
  VYX_PROP(ProductSuite, GetProductSuite, SetDummyType).Stored(false),
  VYX_PROP(Environment, GetEnvironment, DummyStrings).Stored(false),
  VYX_PROP(SystemFolders, GetSystemFolders, DummyStrings).Stored(false),
  VYX_PROP(LastBoot, GetDateValue, SetDummyDateTime)
      .Index(TVyxSysWindowsObject::diLastBoot).Type(TypeInfo_TDateTime()).Stored(false),
  VYX_PROP(InstallDate, GetDateValue, SetDummyDateTime)
      .Index(TVyxSysWindowsObject::diInstallDate).Type(TypeInfo_TDateTime()).Stored(false),
  VYX_PROP(WindowsDir, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siWindowsDir).Stored(false),
  VYX_PROP(SystemDir, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siSystemDir).Stored(false),
  VYX_PROP(ServicePackMajor, GetNumberValue, SetDummyCardinal)
      .Index(TVyxSysWindowsObject::niServicePackMajor).Stored(false),
  VYX_PROP(ServicePackMinor, GetNumberValue, SetDummyCardinal)
      .Index(TVyxSysWindowsObject::niServicePackMinor).Stored(false),
  VYX_PROP(VersionName, GetStringValue, SetDummyString).Index(TVyxSysWindowsObject::siVersionName).Stored(false),
  VYX_PROP(ProductType, GetProductType, SetDummyString).Stored(false),
  VYX_PROP(ProductFullName, GetStringValue, SetDummyString)
      .Index(TVyxSysWindowsObject::siProductFullName).Stored(false),
  VYX_PROP(TempDir, GetTempDir, SetDummyString).Stored(false),
  VYX_PROP(UpTimeString, GetUptimeString, SetDummyString).Stored(false),
  VYX_PROP(DisplayInfo, GetDisplayInfo, SetDisplayInfo).Default(kAllWindowsRows),
VYX_END_PUBLISHED

TVyxSysWindowsObject::TVyxSysWindowsObject() : FDisplayInfo(TVyxSysWindowsDisplayInfos::FromBits(kAllWindowsRows)) {
  RegisterProperties();
}

TVyxSysWindowsObject::~TVyxSysWindowsObject() {
  // The object owns both lists, so pointers obtained from GetSystemFolders and GetEnvironment end
  // with it. Either may still be null if it was never asked for.
  delete FSystemFolders;
  delete FEnvironment;
}

void TVyxSysWindowsObject::RegisterProperties() {
  VyxSysRegisterRows(Properties(), FDisplayInfo, VyxSysWindowsProps);
}

void TVyxSysWindowsObject::SetDisplayInfo(TVyxSysWindowsDisplayInfos Value) {
  // Setting the same rows again does not register them anew. After a real change the texts come
  // with the next Refresh.
  if (Value == FDisplayInfo) return;
  FDisplayInfo = Value;
  RegisterProperties();
}

void TVyxSysWindowsObject::LiveReadCheck() {
  // With LiveRead set, each getter that calls this runs a whole Refresh, progress calls included.
  // Refresh must therefore not use those getters, or it would call itself without end; it reads
  // the fields and the helpers that skip this check.
  if (LiveRead) Refresh();
}

String TVyxSysWindowsObject::GetStringValue(Integer Index) {
  LiveReadCheck();
  switch (Index) {
    case siOwner: return FRegisteredOwner;
    case siCompany: return FRegisteredCompany;
    case siProductName: return FProductName;
    case siProductID: return FProductID;
    case siCSDVersion: return FCSDVersion;
    case siWindowsDir: return FWindowsFolder;
    case siSystemDir: return FSystemFolder;
    case siVersionName: return FVersionName;
    case siProductFullName: return FProductFullName;
    // An index outside the enum gives an empty string, and in the two getters below it gives 0.
    default: return String();
  }
}

Cardinal TVyxSysWindowsObject::GetNumberValue(Integer Index) {
  LiveReadCheck();
  switch (Index) {
    case niPlatformID: return FPlatformID;
    case niBuildNumber: return FBuildNumber;
    case niMajorVersion: return FMajorVersion;
    case niMinorVersion: return FMinorVersion;
    case niServicePackMajor: return FServicePackMajor;
    case niServicePackMinor: return FServicePackMinor;
    default: return 0;
  }
}

TDateTime TVyxSysWindowsObject::GetDateValue(Integer Index) {
  LiveReadCheck();
  return Index == diLastBoot ? FLastBoot : Index == diInstallDate ? FInstallDate : 0;
}

TVyxSysProductSuites TVyxSysWindowsObject::GetProductSuite() {
  LiveReadCheck();
  return FProductSuite;
}

String TVyxSysWindowsObject::GetProductType() {
  // Codes 0 to 3 have their own entry, and larger ones fall back to entry 0. The field is read
  // without a live check because Refresh calls this method.
  return FProductType < 4 ? sVyxSysProductType[FProductType] : sVyxSysProductType[0];
}

String TVyxSysWindowsObject::GetSuiteString() {
  // The pointer is null and never read; it only carries the type whose names are wanted.
  PTypeInfo t = VyxTypeInfoOf(static_cast<const TVyxSysProductSuite*>(nullptr));
  String r;
  for (Integer i = spsSmallBusiness; i <= spsEmbeddedRestricted; ++i) {
    if (!FProductSuite.Contains(TVyxSysProductSuite(i))) continue;
    if (!r.empty()) r += ", ";
    // Drops the three-letter prefix of the enum name, so a set of spsSmallBusiness and
    // spsEnterprise reads "SmallBusiness, Enterprise". An empty set gives an empty string.
    r += GetEnumName(t, i).substr(3);
  }
  return r;
}

TStrings* TVyxSysWindowsObject::GetEnvironment() {
  // Filled at the first call and then reused, so later changes to the environment do not show. The
  // caller gets the object's own list and must not delete it.
  if (!FEnvironment) {
    FEnvironment = new TStringList();
    VyxSysEnvironment(FEnvironment);
  }
  return FEnvironment;
}

TStrings* TVyxSysWindowsObject::GetSystemFolders() {
  // Follows the same pattern as GetEnvironment: one fill, then the same list for the life of the
  // object.
  if (!FSystemFolders) {
    FSystemFolders = new TStringList();
    VyxSysSystemFolders(FSystemFolders);
  }
  return FSystemFolders;
}

TDateTime TVyxSysWindowsObject::GetUpTime() { return VyxSysTimeElapsedSinceBoot(); }

String TVyxSysWindowsObject::GetTempDir() { return VyxSysTempPath(); }

String TVyxSysWindowsObject::GetUptimeString() {
  // The uptime is a fraction of days, and the small addend keeps a product such as 89.9999999 from
  // being cut to 89 seconds. For 93784 seconds the four parts below come out as 1 day, 2 hours, 3
  // minutes and 4 seconds.
  Int64 secs = Int64(std::floor(GetUpTime() * SecsPerDay + 1e-6));
  return VyxFillText(sVyxSysElapsedTime, {IntToStr(secs / SecsPerDay), IntToStr(secs % SecsPerDay / SecsPerHour),
                                          IntToStr(secs % SecsPerHour / SecsPerMin), IntToStr(secs % SecsPerMin)});
}

// Fills what the registry holds first and then closes the gaps from the host. FKnown must have
// been emptied before, because its missing members decide which fallbacks run.
void TVyxSysWindowsObject::ReadRegistry() {
  OpenRegistry(true);
  SetRegistryRootKey(Cardinal(HKEY_LOCAL_MACHINE));
  String key = String("\\SOFTWARE\\Microsoft\\Windows") + (VyxSysIsWinNT ? " NT" : "") + "\\CurrentVersion";
  TRegistry* r = Registry();
  // A key that does not open is no reason to leave: the registry reads are skipped and the host
  // fallbacks further down still run.
  bool open = OpenRegistrySubKey(key);
  // A value that is missing or of another type leaves its row unavailable.
  auto str = [&](const char* Name, String& Field, TVyxSysWindowsDisplayInfo Row) {
    if (!open || (r->GetDataType(Name) != rdString && r->GetDataType(Name) != rdExpandString)) return;
    Field = r->ReadString(Name);
    // The row is marked even when the string read is empty, so an empty registry value counts as
    // found and blocks the fallback for that row.
    FKnown += Row;
  };
  str("RegisteredOwner", FRegisteredOwner, wdiRegisteredOwner);
  str("RegisteredOrganization", FRegisteredCompany, wdiRegisteredCompany);
  str("ProductID", FProductID, wdiProductID);
  str("ProductName", FProductName, wdiProductName);
  str("CurrentType", FVersionName, wdiVersionName);
  if (open) {
    if (VyxSysIsWinNT) {
      if (r->GetDataType("InstallDate") == rdInteger) {
        // The value counts seconds since 1970. The cast to Cardinal keeps numbers above 0x7FFFFFFF
        // from being taken as negative.
        FInstallDate = VyxSysUnixTimeToDateTime(Cardinal(r->ReadInteger("InstallDate")));
        FKnown += wdiInstallDate;
      }
    } else if (r->GetDataSize("FirstInstallDateTime") >= 4 &&
               (r->GetDataType("FirstInstallDateTime") == rdBinary ||
                r->GetDataType("FirstInstallDateTime") == rdUnknown)) {
      Byte b[64] = {};
      // A value longer than the buffer is not read at all, and the condition above has already
      // ruled out fewer than the four bytes used below.
      if (r->GetDataSize("FirstInstallDateTime") <= Integer(sizeof b)) {
        r->ReadBinaryData("FirstInstallDateTime", b, sizeof b);
        // Joins the bytes with the lowest first: 78 56 34 12 becomes 0x12345678. Each byte is
        // widened before the shift, so the top one cannot run into a sign bit.
        LongWord dos = LongWord(b[0]) | LongWord(b[1]) << 8 | LongWord(b[2]) << 16 | LongWord(b[3]) << 24;
        FInstallDate = DosDateTimeToDateTime(dos);
        // A result of 0 does not count as a date, which leaves the way open for the host's install
        // time at the end of this method.
        if (FInstallDate != 0) FKnown += wdiInstallDate;
      }
    }
  }
  CloseRegistrySubKey();
  // What Linux knows stands in for what the registry does not hold.
  if (!FKnown.Contains(wdiProductName)) {
    // PRETTY_NAME is preferred because it usually includes the version; NAME is the second choice.
    // If both are empty the row stays unavailable.
    FProductName = VyxHost().OsRelease("PRETTY_NAME");
    if (FProductName.empty()) FProductName = VyxHost().OsRelease("NAME");
    if (!FProductName.empty()) FKnown += wdiProductName;
  }
  if (!FKnown.Contains(wdiVersionName)) {
    TVyxKernelNames k = VyxHost().Kernel();
    // The release is the part that must be present. A missing system name is replaced by "Linux"
    // and a missing machine is left out, so a full set reads like "Linux 6.1.0 x86_64".
    if (!k.Release.empty()) {
      FVersionName = (k.SysName.empty() ? String("Linux") : k.SysName) + " " + k.Release +
                     (k.Machine.empty() ? String() : " " + k.Machine);
      FKnown += wdiVersionName;
    }
  }
  // The full name is always the machine's own system.
  String os = VyxHost().OsRelease("PRETTY_NAME");
  // Trim removes the blank that is left over when the name or the version is missing.
  if (os.empty()) os = Trim(VyxHost().OsRelease("NAME") + " " + VyxHost().OsRelease("VERSION"));
  TVyxKernelNames k = VyxHost().Kernel();
  String kernel = k.Release.empty() ? String() : (k.SysName.empty() ? String("Linux") : k.SysName) + " " + k.Release;
  // The comma appears only when both parts exist; otherwise the one that does stands alone, and
  // with neither the row stays unavailable.
  FProductFullName = os.empty() ? kernel : kernel.empty() ? os : os + ", " + kernel;
  if (!FProductFullName.empty()) FKnown += wdiProductFullName;
  Int64 installed = 0;
  // The tests run from left to right, so InstallTime is asked only when the registry gave no date,
  // and it has set the variable before the range is checked. The limits make sure that the cast to
  // Cardinal loses nothing.
  if (!FKnown.Contains(wdiInstallDate) && VyxHost().InstallTime(installed) && installed > 0 &&
      installed <= Int64(0xFFFFFFFFu)) {
    FInstallDate = VyxSysUnixTimeToDateTime(Cardinal(installed));
    FKnown += wdiInstallDate;
  }
}

void TVyxSysWindowsObject::ReadExtendedVersion() {
  OSVERSIONINFOEX v;
  // On failure the four rows handled here stay out of FKnown, and the fields, the compatibility
  // name among them, keep what they held.
  if (!GetVersionEx(&v)) return;
  FServicePackMajor = v.wServicePackMajor;
  FServicePackMinor = v.wServicePackMinor;
  FProductType = v.wProductType;
  // Keeps the low twelve bits of the suite mask, so 0x1200 is reduced to 0x0200. Bits above these
  // do not reach the set.
  FProductSuite = TVyxSysProductSuites::FromBits(v.wSuiteMask & 0x0FFF);
  FKnown += TVyxSysWindowsDisplayInfos{wdiServicePackMajor, wdiServicePackMinor, wdiPProductType, wdiProductSuite};
  String name = String("Microsoft ") + sVyxSysPlatform[VyxSysPlatform];
  // Platforms ordered before pfWinNT have no edition, so their name ends after the platform part.
  if (VyxSysPlatform >= pfWinNT) {
    auto has = [&](TVyxSysProductSuite S) { return FProductSuite.Contains(S); };
    if (FProductType == VER_NT_WORKSTATION) {
      // Version 4 is tested before the personal suite, so its name does not depend on the suite
      // bits.
      if (v.dwMajorVersion == 4) name += " WorkStation 4.0";
      else if (has(spsPersonal)) name += " Home Edition";
      else name += " Professional";
    } else if (FProductType == VER_NT_SERVER || FProductType == VER_NT_DOMAIN_CONTROLLER) {
      if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
        name += " Server ";
        // The first match wins: a mask with both the data center and the enterprise bit is named
        // Datacenter. Version 5.2 is tested apart from 5.0 because the same enterprise bit stands
        // for a different edition name in each.
        if (has(spsDataCenter)) name += "Datacenter Edition";
        else if (has(spsEnterprise)) name += "Enterprise Edition";
        else if (has(spsWebEdition)) name += "Web Edition";
        else name += "Standard Edition";
      } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
        name += " Server ";
        if (has(spsDataCenter)) name += "Datacenter Edition";
        else if (has(spsEnterprise)) name += "Advanced Server Edition";
        else name += "Standard Edition";
      } else {
        name += has(spsEnterprise) ? " Server 4.0, Enterprise Edition" : " Server 4.0";
      }
    }
  }
  FCompatibilityName = name;
}

void TVyxSysWindowsObject::Init() {
  TVyxSysObject::Init();
  // Cleared before anything is read. A member left from an earlier Init would keep ReadRegistry
  // from using its fallback and would present an old value as found.
  FKnown = TVyxSysWindowsDisplayInfos();
  FCSDVersion = Win32CSDVersion();
  FBuildNumber = Win32BuildNumber();
  FPlatformID = Win32Platform();
  FMajorVersion = Win32MajorVersion();
  FMinorVersion = Win32MinorVersion();
  // These eight rows count as known without a test. The texts for folders, environment and
  // temporary path are not read here but when Refresh needs them.
  FKnown += TVyxSysWindowsDisplayInfos{wdiCSDVersion, wdiBuildNumber, wdiPlatformID, wdiMajorVersion, wdiMinorVersion,
                                       wdiSystemFolders, wdiEnvironment, wdiTempDir};
  FWindowsFolder = VyxSysWindowsPath;
  FSystemFolder = VyxSysSystemPath;
  // An empty path, like a boot time of 0 below, means not found and leaves its row unavailable.
  if (!FWindowsFolder.empty()) FKnown += wdiWinDir;
  if (!FSystemFolder.empty()) FKnown += wdiSysDir;
  FLastBoot = VyxSysLastBootTime();
  if (FLastBoot > 0) FKnown += wdiLastBoot;
  ReadRegistry();
  ReadExtendedVersion();
}

void TVyxSysWindowsObject::Refresh() {
  String title = GetElementTitle();
  DoProgress(title, 100, 0);
  // All rows are switched off first, so one that is skipped in the loop stays unavailable instead
  // of showing an old text as current.
  Properties()->InvalidateProperties();
  // Values read once are kept: while the object counts as initialized, a further Refresh rewrites
  // the rows from the same fields.
  if (!Initialized()) Init();
  // A copy, because whether the uptime can be had is decided anew in each call and should not
  // enter the set that Known returns.
  TVyxSysWindowsDisplayInfos known = FKnown;
  if (GetUpTime() > 0) known += wdiUpTimeString;
  for (Integer i = 0; i < VyxSysWindowsDisplayInfoCount; ++i) {
    auto e = TVyxSysWindowsDisplayInfo(i);
    if (!FDisplayInfo.Contains(e) || !known.Contains(e)) continue;
    TVyxSysPropertyDesc* row = Properties()->PropertyByID(i);
    if (!row) continue;
    String text;
    switch (e) {
      case wdiRegisteredOwner: text = FRegisteredOwner; break;
      case wdiRegisteredCompany: text = FRegisteredCompany; break;
      case wdiProductID: text = FProductID; break;
      case wdiProductName: text = FProductName; break;
      case wdiProductFullName: text = FProductFullName; break;
      case wdiPProductType: text = VyxFillText(sVyxSysCompatibilityLevel, {GetProductType()}); break;
      case wdiPlatformID: text = VyxFillText(sVyxSysCompatibilityLevel, {IntToStr(FPlatformID)}); break;
      case wdiProductSuite: text = GetSuiteString(); break;
      case wdiMajorVersion: text = VyxFillText(sVyxSysCompatibilityLevel, {IntToStr(FMajorVersion)}); break;
      case wdiMinorVersion: text = VyxFillText(sVyxSysCompatibilityLevel, {IntToStr(FMinorVersion)}); break;
      case wdiBuildNumber: text = VyxFillText(sVyxSysCompatibilityLevel, {IntToStr(FBuildNumber)}); break;
      case wdiVersionName: text = FVersionName; break;
      case wdiCSDVersion: text = FCSDVersion; break;
      case wdiServicePackMajor: text = IntToStr(FServicePackMajor); break;
      case wdiServicePackMinor: text = IntToStr(FServicePackMinor); break;
      // Only the day is shown for the installation, whereas the last boot below also gets its
      // time.
      case wdiInstallDate: text = DateToStr(FInstallDate); break;
      case wdiLastBoot: text = DateTimeToStr(FLastBoot); break;
      case wdiUpTimeString: text = GetUptimeString(); break;
      case wdiSystemFolders: text = GetSystemFolders()->Text(); break;
      case wdiEnvironment: text = GetEnvironment()->Text(); break;
      case wdiTempDir: text = VyxSysTempPath(); break;
      case wdiSysDir: text = FSystemFolder; break;
      case wdiWinDir: text = FWindowsFolder; break;
    }
    // Reached for an empty text too, so a known but blank value, such as no service pack name,
    // still makes its row available.
    row->SetText(text);
  }
  DoProgress(title, 100, 100);
  // The closing call, with an empty title and position 0, puts the progress back to its start
  // after the 100 reported above.
  DoProgress("", 100, 0);
}
