// VyxSysConst: the catalogue of named texts that every caption of the package comes from.
//
// Each text is a named resource string with its English text; a translation replaces texts by name
// (VyxSetResStrings), and what is read later (LoadResString, or the conversion to String) shows it.
// Tables filled from the catalogue when the package loads pick a translation up at the next load.
//
// Texts are never used as format strings: VyxFillText puts values into their placeholders by
// position, so a translated text with fewer, more or other placeholders cannot break the call.
#pragma once

#include <initializer_list>

#include "Classes.h"
#include "SysUtils.h"

// One catalogue entry: two pointers and no state of its own. A translation never changes the
// entry, since replacements live in a separate map in VyxSysConst.cpp and are found through Name.
// Code that wants the text in force therefore has to go through the conversion or LoadResString;
// reading Text directly gives the English wording even while a translation is set. The struct is
// an aggregate that VYX_RESOURCESTRING fills by position, name first. Both members have the same
// type, so swapping them would still compile, but lookups would then use the English text as the
// key.
struct TVyxResString {
  // The key under which a replacement is looked up. The macro makes it from the identifier, so the
  // constant sVyxSysNone has the name "sVyxSysNone", and a translation line must start with that
  // and not with the English word. Keying by identifier keeps equal texts apart: sVyxSysUnknown
  // and sVyxSysAvailabilityUnknown both read "Unknown" in English but can be translated
  // differently. Renaming a constant changes its key too. Existing translation lines for the old
  // name are then still stored but no longer found, and the caption falls back to English without
  // any error.
  const char* Name;
  // The built-in English text, used when the map has no entry for Name. It may be empty, as with
  // cVyxSysInfoDesc, and an empty text is returned like any other. What decides between this text
  // and a replacement is whether an entry exists, not what it contains: after the line
  // "sVyxSysNone=" the caption is empty and does not fall back to "None". The pointer is not owned
  // and is never freed, so it has to refer to storage that lasts as long as the constant, which a
  // string literal does.
  const char* Text;
  // Implicit, so a constant can be used wherever a String is expected, as GetElementTitle does
  // when it returns cVyxSysInfoTitle. The lookup runs at each conversion, so that method shows a
  // new translation at its next call, while a String stored earlier keeps its old wording. The
  // conversion happens only where the target type asks for a String. With auto or a deduced
  // template parameter the value stays a TVyxResString, and the lookup is put off until something
  // converts it, or never takes place if Text is read instead.
  operator String() const;  // the text in force
};

// Searches the replacements for Res.Name under the catalogue lock and returns the entry found,
// otherwise Res.Text. With "Keine" set for sVyxSysNone it returns "Keine", and after
// VyxResetResStrings it returns "None" again. The result is a String by value and not a reference
// into the map, so it stays valid when another thread replaces or clears the entries later.
// Placeholders are returned as written: sVyxSysElapsedTime still contains its four "%d" and has to
// pass through VyxFillText before it is shown.
String LoadResString(const TVyxResString& Res);
// Replaces texts from "Name=Text" lines; names that are not in the catalogue are kept too, so a
// catalogue read before a later unit's strings still applies to them.
void VyxSetResStrings(TStrings* Lines);
// Sets a single replacement; a second call with the same name overwrites the first. Name is used
// as given, whereas VyxSetResStrings trims it first, so a name passed here with a blank around it
// is stored but matches no constant. An empty Text is a valid replacement and blanks the caption.
// A single entry cannot be taken back to English by removing it, because VyxResetResStrings clears
// all of them together; setting the English wording again has the same visible effect. Strings
// already read are not changed.
void VyxSetResString(const String& Name, const String& Text);
// Back to the built-in English texts.
void VyxResetResStrings();

// Text with its placeholders ("%d", "%s", "%u", "%x" and their width forms) replaced by Values in
// order; "%%" is one '%'; placeholders beyond the values are left out, values beyond the
// placeholders are dropped.
String VyxFillText(const String& Text, std::initializer_list<String> Values);

// Defines one entry and derives its name from the identifier, so key and constant cannot drift
// apart, and using an identifier twice fails to compile. The inline constexpr object is shared by
// all units that include this header and is ready before any dynamic initialization, so tables
// filled at load can read it. The expansion ends with its own semicolon, so the uses below have
// none. Where a text has several placeholders, their order is the order of the values passed; a
// translation that needs another order can write indexes, as in "%1:d hours, %0:d days".
#define VYX_RESOURCESTRING(Id, Text) inline constexpr TVyxResString Id{#Id, Text};

// ---- General words ----
VYX_RESOURCESTRING(sVyxSysNOTAVAILABLE, "n/a")
VYX_RESOURCESTRING(sVyxSysNone, "None")
VYX_RESOURCESTRING(sVyxSysFirst, "1st")
VYX_RESOURCESTRING(sVyxSysSecond, "2nd")
VYX_RESOURCESTRING(sVyxSysThird, "3rd")
VYX_RESOURCESTRING(sVyxSysFourth, "4th")
VYX_RESOURCESTRING(sVyxSysLast, "Last")
VYX_RESOURCESTRING(sVyxSysUnknown, "Unknown")
VYX_RESOURCESTRING(sVyxSysof, "of")
VYX_RESOURCESTRING(sVyxSysElapsedTime, "%d days %d hours %d minutes %d seconds")
// A number or type the platform reports as its Windows compatibility level, not the machine's own.
VYX_RESOURCESTRING(sVyxSysCompatibilityLevel, "%s (compatibility level)")
VYX_RESOURCESTRING(sVyxSysNOROOTDIR, "No Root Directory")
VYX_RESOURCESTRING(sVyxSysREMOVABLE, "Floppy")
VYX_RESOURCESTRING(sVyxSysFIXEDDRIVE, "Fixed")
VYX_RESOURCESTRING(sVyxSysREMOTE, "Network")
VYX_RESOURCESTRING(sVyxSysCDROM, "CD-ROM")
VYX_RESOURCESTRING(sVyxSysRAMDISK, "RAM")
VYX_RESOURCESTRING(cVyxSysInfoTitle, "System Information")
VYX_RESOURCESTRING(cVyxSysInfoDesc, "")

// ---- Availability, power management, status ----
VYX_RESOURCESTRING(sVyxSysAvailabilityUnDefined, "UnDefined")
VYX_RESOURCESTRING(sVyxSysAvailabilityOther, "Other")
VYX_RESOURCESTRING(sVyxSysAvailabilityUnknown, "Unknown")
VYX_RESOURCESTRING(sVyxSysAvailabilityRunning, "Running")
VYX_RESOURCESTRING(sVyxSysAvailabilityWarning, "Warning")
VYX_RESOURCESTRING(sVyxSysAvailabilityInTest, "InTest")
VYX_RESOURCESTRING(sVyxSysAvailabilityNotApplicable, "NotApplicable")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerOff, "PowerOff")
VYX_RESOURCESTRING(sVyxSysAvailabilityOffLine, "OffLine")
VYX_RESOURCESTRING(sVyxSysAvailabilityOffDuty, "OffDuty")
VYX_RESOURCESTRING(sVyxSysAvailabilityDegraded, "Degraded")
VYX_RESOURCESTRING(sVyxSysAvailabilityNotInstalled, "NotInstalled")
VYX_RESOURCESTRING(sVyxSysAvailabilityInstallError, "InstallError")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerSaveUnknown, "PowerSaveUnknown")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerSaveLowPowerMode, "PowerSaveLowPowerMode")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerSaveStandby, "PowerSaveStandby")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerCycle, "PowerCycle")
VYX_RESOURCESTRING(sVyxSysAvailabilityPowerSaveWarning, "PowerSaveWarning")
VYX_RESOURCESTRING(sVyxSysPMCpmUnknown, "Unknown")
VYX_RESOURCESTRING(sVyxSysPMCpmNotSupported, "NotSupported")
VYX_RESOURCESTRING(sVyxSysPMCpmDisabled, "Disabled")
VYX_RESOURCESTRING(sVyxSysPMCpmEnabled, "Enabled")
VYX_RESOURCESTRING(sVyxSysPMCpmPowerSavingModesEnteredAutomatically, "PowerSavingModesEnteredAutomatically")
VYX_RESOURCESTRING(sVyxSysPMCpmPowerStateSettable, "PowerStateSettable")
VYX_RESOURCESTRING(sVyxSysPMCpmPowerCyclingSupported, "PowerCyclingSupported")
VYX_RESOURCESTRING(sVyxSysPMCpmTimedPowerOnSupported, "TimedPowerOnSupported")
VYX_RESOURCESTRING(sVyxSysSIUndefined, "Undefined")
VYX_RESOURCESTRING(sVyxSysSIOther, "Other")
VYX_RESOURCESTRING(sVyxSysSIUnknown, "Unknown")
VYX_RESOURCESTRING(sVyxSysSIEnabled, "Enabled")
VYX_RESOURCESTRING(sVyxSysSIDisabled, "Disabled")
VYX_RESOURCESTRING(sVyxSysSINotApplicable, "NotApplicable")

// ---- Special folders ----
VYX_RESOURCESTRING(sVyxSysFolderDesktop, "Desktop")
VYX_RESOURCESTRING(sVyxSysFolderPrograms, "Programs")
VYX_RESOURCESTRING(sVyxSysFolderControlPanel, "ControlPanel")
VYX_RESOURCESTRING(sVyxSysFolderPrinters, "Printers")
VYX_RESOURCESTRING(sVyxSysFolderPersonal, "MyDocuments")
VYX_RESOURCESTRING(sVyxSysFolderFavorites, "Favorites")
VYX_RESOURCESTRING(sVyxSysFolderStartup, "Startup")
VYX_RESOURCESTRING(sVyxSysFolderRecent, "Recent")
VYX_RESOURCESTRING(sVyxSysFolderSendto, "SendTo")
VYX_RESOURCESTRING(sVyxSysFolderRecycleBin, "RecycleBin")
VYX_RESOURCESTRING(sVyxSysFolderStartMenu, "StartMenu")
VYX_RESOURCESTRING(sVyxSysFolderDesktopDirectory, "DesktopDirectory")
VYX_RESOURCESTRING(sVyxSysFolderNetwork, "Network")
VYX_RESOURCESTRING(sVyxSysFolderNetworkNeighborhood, "NetHood")
VYX_RESOURCESTRING(sVyxSysFolderInternet, "Internet")
VYX_RESOURCESTRING(sVyxSysFolderFonts, "Fonts")
VYX_RESOURCESTRING(sVyxSysFolderTemplates, "Templates")
VYX_RESOURCESTRING(sVyxSysFolderCommonStartMenu, "CommonStartMenu")
VYX_RESOURCESTRING(sVyxSysFolderCommonPrograms, "CommonPrograms")
VYX_RESOURCESTRING(sVyxSysFolderCommonStartup, "CommonStartup")
VYX_RESOURCESTRING(sVyxSysFolderCommonDesktopDirectory, "CommonDesktopDirectory")
VYX_RESOURCESTRING(sVyxSysFolderAppData, "AppData")
VYX_RESOURCESTRING(sVyxSysFolderPrintHood, "PrintHood")
VYX_RESOURCESTRING(sVyxSysFolderAltStartup, "AltStartup")
VYX_RESOURCESTRING(sVyxSysFolderCommonAltstartup, "CommonAltstartup")
VYX_RESOURCESTRING(sVyxSysFolderCommonFavorites, "CommonFavorites")
VYX_RESOURCESTRING(sVyxSysFolderInternetCache, "InternetCache")
VYX_RESOURCESTRING(sVyxSysFolderCookies, "Cookies")
VYX_RESOURCESTRING(sVyxSysFolderHistory, "History")
VYX_RESOURCESTRING(sVyxSysFolderMyVideo, "MyVideo")
VYX_RESOURCESTRING(sVyxSysFolderCommonVideo, "CommonVideo")
VYX_RESOURCESTRING(sVyxSysFolderMyPictures, "MyPictures")
VYX_RESOURCESTRING(sVyxSysFolderCommonPictures, "CommonPictures")
VYX_RESOURCESTRING(sVyxSysFolderMyMusic, "MyMusic")
VYX_RESOURCESTRING(sVyxSysFolderCommonMusic, "CommonMusic")
VYX_RESOURCESTRING(sVyxSysFolderMyDocuments, "MyDocuments")
VYX_RESOURCESTRING(sVyxSysFolderAdminTools, "AdminTools")
VYX_RESOURCESTRING(sVyxSysFolderCommonAdminTools, "CommonAdminTools")
VYX_RESOURCESTRING(sVyxSysFolderBurnArea, "BurnArea")
VYX_RESOURCESTRING(sVyxSysFolderProfile, "Profile")
VYX_RESOURCESTRING(sVyxSysFolderProfiles, "Profiles")
VYX_RESOURCESTRING(sVyxSysFolderProgramFiles, "ProgramFiles")
VYX_RESOURCESTRING(sVyxSysFolderCommonProgramFiles, "CommonProgramFiles")
VYX_RESOURCESTRING(sVyxSysFolderWindows, "Windows")
VYX_RESOURCESTRING(sVyxSysFolderSystem, "System")

// ---- Windows object ----
VYX_RESOURCESTRING(sVyxSysWindowsObjectsTitle, "Windows")
VYX_RESOURCESTRING(sVyxSysWindowsObjectsDesc, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleRegisteredOwner, "Registered Owner")
VYX_RESOURCESTRING(sVyxSysWinPropDescRegisteredOwner, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleRegisteredCompany, "Registered Company")
VYX_RESOURCESTRING(sVyxSysWinPropDescRegisteredCompany, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleProductID, "Product ID")
VYX_RESOURCESTRING(sVyxSysWinPropDescProductID, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleProductName, "Product Name")
VYX_RESOURCESTRING(sVyxSysWinPropDescProductName, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleProductType, "Product Type")
VYX_RESOURCESTRING(sVyxSysWinPropDescProductType, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitlePlatformID, "Platform ID")
VYX_RESOURCESTRING(sVyxSysWinPropDescPlatformID, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleProductSuite, "Product Suit Ident")
VYX_RESOURCESTRING(sVyxSysWinPropDescProductSuite, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleMajorVersion, "Major Version")
VYX_RESOURCESTRING(sVyxSysWinPropDescMajorVersion, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleMinorVersion, "Minor Version")
VYX_RESOURCESTRING(sVyxSysWinPropDescMinorVersion, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleBuildNumber, "Build Number")
VYX_RESOURCESTRING(sVyxSysWinPropDescBuildNumber, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleVersionName, "Version Name")
VYX_RESOURCESTRING(sVyxSysWinPropDescVersionName, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleCSDVersion, "CSDVersion")
VYX_RESOURCESTRING(sVyxSysWinPropDescCSDVersion, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleServicePackMajor, "Service Pack Major Version")
VYX_RESOURCESTRING(sVyxSysWinPropDescServicePackMajor, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleServicePackMinor, "Service Pack Minor Version")
VYX_RESOURCESTRING(sVyxSysWinPropDescServicePackMinor, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleInstallDate, "Install Date")
VYX_RESOURCESTRING(sVyxSysWinPropDescInstallDate, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleLastBoot, "Last Boot")
VYX_RESOURCESTRING(sVyxSysWinPropDescLastBoot, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleUpTimeString, "Up Time")
VYX_RESOURCESTRING(sVyxSysWinPropDescUpTimeString, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleSystemFolders, "System Folders")
VYX_RESOURCESTRING(sVyxSysWinPropDescSystemFolders, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleEnvironment, "Environment")
VYX_RESOURCESTRING(sVyxSysWinPropDescEnvironment, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleTempDir, "Temp Directory")
VYX_RESOURCESTRING(sVyxSysWinPropDescTempDir, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleSysDir, "System Directory")
VYX_RESOURCESTRING(sVyxSysWinPropDescSysDir, "")
VYX_RESOURCESTRING(sVyxSysWinPropTitleWinDir, "Windows Directory")
VYX_RESOURCESTRING(sVyxSysWinPropDescWinDir, "")

// ---- Memory object ----
VYX_RESOURCESTRING(sVyxSysMemoryObjectsTitle, "Memory")
VYX_RESOURCESTRING(sVyxSysMemoryObjectsDesc, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleTotalPhysicalMemory, "TotalPhysicalMemory")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescTotalPhysicalMemory, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleAvailablePhysicalMemory, "AvailablePhysicalMemory")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescAvailablePhysicalMemory, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleMemoryLoad, "MemoryLoad")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescMemoryLoad, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleTotalPageFile, "TotalPageFile")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescTotalPageFile, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleAvailablePageFile, "AvailablePageFile")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescAvailablePageFile, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleTotalVirtual, "TotalVirtual")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescTotalVirtual, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleAvailableVirtual, "AvailableVirtual")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescAvailableVirtual, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleAvailableExtendedVirtual, "AvailableExtendedVirtual")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescAvailableExtendedVirtual, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitlePageSize, "PageSize")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescPageSize, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleAllocationGranularity, "AllocationGranularity")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescAllocationGranularity, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleMinAppAddress, "MinAppAddress")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescMinAppAddress, "")
VYX_RESOURCESTRING(sVyxSysMemoryPropTitleMaxAppAddress, "MaxAppAddress")
VYX_RESOURCESTRING(sVyxSysMemoryPropDescMaxAppAddress, "")

// ---- Power status object ----
VYX_RESOURCESTRING(sVyxSysPowerStatusObjectsTitle, "Power Status")
VYX_RESOURCESTRING(sVyxSysPowerStatusObjectsDesc, "")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropTitleACLineStatus, "ACLineStatus")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropDescACLineStatus, "")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropTitleBatteryFlags, "BatteryFlags")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropDescBatteryFlags, "")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropTitleBatteryLifePercent, "BatteryLifePercent")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropDescBatteryLifePercent, "")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropTitleBatteryLifeTime, "BatteryLifeTime")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropDescBatteryLifeTime, "")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropTitleBatteryFullLifeTime, "BatteryFullLifeTime")
VYX_RESOURCESTRING(sVyxSysPowerStatusPropDescBatteryFullLifeTime, "")
VYX_RESOURCESTRING(sACLineStatusOffline, "Offline")
VYX_RESOURCESTRING(sACLineStatusOnline, "Online")
VYX_RESOURCESTRING(sACLineStatusUnknown, "Unknown")
VYX_RESOURCESTRING(sBatteryFlagHigh, "High")
VYX_RESOURCESTRING(sBatteryFlagLow, "Low")
VYX_RESOURCESTRING(sBatteryFlagCritical, "Critical")
VYX_RESOURCESTRING(sBatteryFlagCharging, "Charging")
VYX_RESOURCESTRING(sBatteryFlagNoSystemBattery, "No System Battery")
VYX_RESOURCESTRING(sBatteryFlagUnkown, "Unkown")
