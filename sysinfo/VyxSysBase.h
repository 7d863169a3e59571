// VyxSysBase: the platform facts detected when the package loads, the name tables, the node kinds
// and the three view interfaces, the row-table record, the package's component base and the
// form-centring functions.
#pragma once

#include "Classes.h"
#include "Interfaces.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "Types.h"
#include "VyxSysConst.h"
#include "WinBase.h"

enum TVyxSysPlatform { pfWin95, pfWin98, pfWinME, pfWinNT, pfWin2K, pfWinXP, pfWinNetServer };
VYX_ENUM_INFO(TVyxSysPlatform, pfWin95, pfWin98, pfWinME, pfWinNT, pfWin2K, pfWinXP, pfWinNetServer)

// The ordinals are the platform's product-type codes 0 to 3.
enum TVyxSysProductType { sptUnknown, sptWorkStation, sptServer, sptDomainController };
VYX_ENUM_INFO(TVyxSysProductType, sptUnknown, sptWorkStation, sptServer, sptDomainController)

// Element n is bit n of the platform's suite mask.
enum TVyxSysProductSuite {
  spsSmallBusiness, spsEnterprise, spsBackOffice, spsCommunications, spsTerminal, spsSmallBusinessRestricted,
  spsEmbeddedNT, spsDataCenter, spsSingleUserTS, spsPersonal, spsWebEdition, spsEmbeddedRestricted
};
VYX_ENUM_INFO(TVyxSysProductSuite, spsSmallBusiness, spsEnterprise, spsBackOffice, spsCommunications, spsTerminal,
              spsSmallBusinessRestricted, spsEmbeddedNT, spsDataCenter, spsSingleUserTS, spsPersonal, spsWebEdition,
              spsEmbeddedRestricted)
using TVyxSysProductSuites = TSet<TVyxSysProductSuite>;
VYX_SET_INFO(TVyxSysProductSuites, TVyxSysProductSuite)

enum TVyxSysSystemFolder {
  ssfDesktop, ssfPrograms, ssfControlPanel, ssfPrinters, ssfPersonal, ssfFavorites, ssfStartup, ssfRecent,
  ssfSendto, ssfRecycleBin, ssfStartMenu, ssfDesktopDirectory, ssfNetwork, ssfNetworkNeighborhood, ssfInternet,
  ssfFonts, ssfTemplates, ssfCommonStartMenu, ssfCommonPrograms, ssfCommonStartup, ssfCommonDesktopDirectory,
  ssfAppData, ssfPrintHood, ssfAltStartup, ssfCommonAltstartup, ssfCommonFavorites, ssfInternetCache, ssfCookies,
  ssfHistory, ssfMyVideo, ssfCommonVideo, ssfMyPictures, ssfCommonPictures, ssfMyMusic, ssfCommonMusic,
  ssfMyDocuments, ssfAdminTools, ssfCommonAdminTools, ssfBurnArea, ssfProfile, ssfProfiles, ssfProgramFiles,
  ssfCommonProgramFiles, ssfWindows, ssfSystem
};
constexpr Integer VyxSysSystemFolderCount = 45;
// The shell folder identifier (CSIDL) of each folder.
extern const Integer VyxSysFolderCSIDL[VyxSysSystemFolderCount];

// The node kind of every element, by which the views choose images.
enum TVyxSysInfoType {
  itUnknown, itSystemInfoGroup, itDisplayGroup, itDisplayMode, itDisplayModes, itDisplayPlus, itDisplayWallpaper,
  itDisplayScreenSaver, itMouse, itDriveGroup, itFloppyDrive, itFixedDrive, itCDROMDrive, itPrinterGroup, itPrinter,
  itWindows, itKeyboard, itMemory, itProcessor, itPowerStatus, itTimeZone, itLocale, itUninstallGroup,
  itUninstallItem, itFontGroup, itFont, itMultimediaGroup, itJoystickGroup, itJoystick, itMidiOutAudioGroup,
  itMIDIiOutAudio, itMidiInAudioGroup, itMIDIiInAudio, itwaveOutAudioGroup, itwaveOutAudio, itwaveInAudioGroup,
  itwaveInAudio, itDauxAudioGroup, itDauxAudio, itMixerGroup, itMixer, itFileActionGroup, itFileAction,
  itFileAssocGroup, itFileAssoc, itInetAdvPropGroup, itInetAdvProp, itInetZoneGroup, itInetZone,
  itTempInternetFiles, itInternet, itModemGroup, itModem, itTCPIP, itIPX, itNetBEUI, itNetwork, itNetworkCard,
  itNetworkCardGroup
};
constexpr Integer VyxSysInfoTypeCount = 59;

enum TVyxSysPropertyType { ptUnknown };
enum TVyxSysDirection { sdAscending, sdDescending };
VYX_ENUM_INFO(TVyxSysDirection, sdAscending, sdDescending)

// ---- The view interfaces ------------------------------------------------------------------------

struct IVyxSysContainer : IInterface {
  VYX_INTERFACE(IVyxSysContainer, IInterface, "{C45ED98A-682F-4DAA-9803-101ABFF7E135}")
  virtual Integer GetElementCount() = 0;
  virtual TObject* GetElement(Integer Index) = 0;

 protected:
  ~IVyxSysContainer() = default;
};

struct IVyxSysDescriptor : IInterface {
  VYX_INTERFACE(IVyxSysDescriptor, IInterface, "{E8706F56-CA68-4464-BEE2-260B690053A0}")
  virtual TVyxSysInfoType GetElementType() = 0;
  virtual String GetElementTitle() = 0;
  virtual String GetElementDescription() = 0;

 protected:
  ~IVyxSysDescriptor() = default;
};

class Variant;
struct IVyxSysPublisher : IInterface {
  VYX_INTERFACE(IVyxSysPublisher, IInterface, "{AE8CAE19-421A-46E9-B772-21871E732E3A}")
  virtual Integer GetPropertiesCount() = 0;
  virtual Boolean GetPropAvailability(Integer Index) = 0;
  virtual TVyxSysPropertyType GetPropType(Integer Index) = 0;
  virtual Variant GetPropValue(Integer Index) = 0;
  virtual String GetPropText(Integer Index) = 0;
  virtual String GetPropTitle(Integer Index) = 0;
  virtual String GetPropDescription(Integer Index) = 0;

 protected:
  ~IVyxSysPublisher() = default;
};

inline constexpr TGUID IID_IVyxSysContainer = IVyxSysContainer::IID;
inline constexpr TGUID IID_IVyxSysDescriptor = IVyxSysDescriptor::IID;
inline constexpr TGUID IID_IVyxSysPublisher = IVyxSysPublisher::IID;

// Title and description of one row of an area; each data-object unit exports a table of them
// indexed by its display-info enumeration, filled from the catalogue when the package loads.
struct TVyxSysProperty {
  String Title;
  String Description;
};

// ---- Globals set when the package loads ---------------------------------------------------------

extern Boolean VyxSysIsWinNT;
extern TVyxSysPlatform VyxSysPlatform;
extern String VyxSysComputerName;  // the function of the same name is VyxSysInfoProcs::VyxSysComputerName
extern String VyxSysWindowsPath;
extern String VyxSysSystemPath;
extern const char* const sVyxSysPlatform[7];
extern String sVyxSysProductType[4];
extern String sVyxSysFolder[VyxSysSystemFolderCount];

// The platform rule: NT 5.0, 5.1 and 5.2 are 2000, XP and .Net Server, other NT versions NT;
// otherwise 4.90 and later ME, 4.10 and later 98, the rest 95.
TVyxSysPlatform VyxSysDetectPlatform(DWORD PlatformId, DWORD Major, DWORD Minor);

// The unit's start and end, run by the package (Package.cpp).
void VyxSysBaseInitialize();
void VyxSysBaseFinalize();
// Every unit's finalization and initialization again (the platform settings or the catalogue changed).
void VyxSysPackageReinitialize();

// 1970-01-01 + Seconds as UTC, in local time with the zone's rules of that instant.
TDateTime VyxSysUnixTimeToDateTime(Cardinal Seconds);

// ---- Form centring -------------------------------------------------------------------------------
// The reference monitor is that of the screen's active form, else of the application's main form,
// else the first monitor. Its own origin is used, so that a dialog lands on that monitor and not
// at the same offset on the first one.

class TCustomForm;
class TMonitor;

// The reference monitor; nullptr only when the screen has no monitor at all.
TMonitor* VyxSysReferenceMonitor();
// Child centred over Parent and kept on the reference monitor; nothing when either is nil.
void VyxSysCenterChild(TCustomForm* Parent, TCustomForm* Child);
// Form centred on the reference monitor, without clamping; nothing when nil.
void VyxSysCenterForm(TCustomForm* Form);

// The same placements on rectangles; results are the new bounds, sizes never change.

// Child centred over Parent (halves rounded towards zero), then kept inside the monitor: a right
// edge past it moves left, a left edge before it moves to it; the same with heights.
TRect VyxSysCenterChildBounds(const TRect& Monitor, const TRect& Parent, const TRect& Child);
// Form centred on the monitor, without clamping.
TRect VyxSysCenterFormBounds(const TRect& Monitor, const TRect& Form);

// ---- The package's component base ----------------------------------------------------------------

using TVyxSysAboutVar = String;
PTypeInfo TypeInfo_TVyxSysAboutVar();

class TVyxSysComponent : public TComponent {
  VYX_CLASS(TVyxSysComponent, TComponent)
  VYX_PUBLISHED(TVyxSysComponent)
  explicit TVyxSysComponent(TComponent* AOwner) : TComponent(AOwner) {}

 protected:
  TVyxSysAboutVar FAbout;
};
