/*
 * Fills the package's global platform facts and name tables, and centres forms on a monitor.
 * VyxSysBaseInitialize has to run before those globals are read, and VyxSysBaseFinalize empties
 * the name tables so that the pair can be run again. The centring is split in two: functions that
 * only calculate rectangles, and wrappers that choose a monitor, call them and move the form.
 */
#include "VyxSysBase.h"

#include "Forms.h"
#include "ShlObj.h"

VYX_IMPLEMENT_CLASS(TVyxSysComponent)

PTypeInfo TypeInfo_TVyxSysAboutVar() {
  // The static is built on the first call, so the published table below can use it during static
  // initialization, and each call returns the same pointer.
  static PTypeInfo ti = MakeStringTypeInfo("TVyxSysAboutVar", tkLString);
  return ti;
}

// Stored(false) keeps About out of the streamed form data.
VYX_BEGIN_PUBLISHED(TVyxSysComponent)
  VYX_PROP(About, FAbout, FAbout).Type(TypeInfo_TVyxSysAboutVar()).Stored(false),
VYX_END_PUBLISHED

const Integer VyxSysFolderCSIDL[VyxSysSystemFolderCount] = {
    CSIDL_DESKTOP,        CSIDL_PROGRAMS,          CSIDL_CONTROLS,         CSIDL_PRINTERS,
    CSIDL_PERSONAL,       CSIDL_FAVORITES,         CSIDL_STARTUP,          CSIDL_RECENT,
    CSIDL_SENDTO,         CSIDL_BITBUCKET,         CSIDL_STARTMENU,        CSIDL_DESKTOPDIRECTORY,
    CSIDL_NETWORK,        CSIDL_NETHOOD,           CSIDL_INTERNET,         CSIDL_FONTS,
    CSIDL_TEMPLATES,      CSIDL_COMMON_STARTMENU,  CSIDL_COMMON_PROGRAMS,  CSIDL_COMMON_STARTUP,
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA,  CSIDL_PRINTHOOD,        CSIDL_ALTSTARTUP,
    CSIDL_COMMON_ALTSTARTUP, CSIDL_COMMON_FAVORITES, CSIDL_INTERNET_CACHE, CSIDL_COOKIES,
    CSIDL_HISTORY,        CSIDL_MYVIDEO,           CSIDL_COMMON_VIDEO,     CSIDL_MYPICTURES,
    CSIDL_COMMON_PICTURES, CSIDL_MYMUSIC,          CSIDL_COMMON_MUSIC,     CSIDL_MYDOCUMENTS,
    CSIDL_ADMINTOOLS,     CSIDL_COMMON_ADMINTOOLS, CSIDL_CDBURN_AREA,      CSIDL_PROFILE,
    CSIDL_PROFILES,       CSIDL_PROGRAM_FILES,     CSIDL_PROGRAM_FILES_COMMON, CSIDL_WINDOWS,
    CSIDL_SYSTEM};

namespace {
// Runs parallel to VyxSysFolderCSIDL: index 9, for example, is CSIDL_BITBUCKET there and the
// recycle bin name here. Change both together. An entry left out at the end would be a null
// pointer, which VyxSysBaseInitialize dereferences.
const TVyxResString* const kFolderNames[VyxSysSystemFolderCount] = {
    &sVyxSysFolderDesktop,        &sVyxSysFolderPrograms,          &sVyxSysFolderControlPanel,
    &sVyxSysFolderPrinters,       &sVyxSysFolderPersonal,          &sVyxSysFolderFavorites,
    &sVyxSysFolderStartup,        &sVyxSysFolderRecent,            &sVyxSysFolderSendto,
    &sVyxSysFolderRecycleBin,     &sVyxSysFolderStartMenu,         &sVyxSysFolderDesktopDirectory,
    &sVyxSysFolderNetwork,        &sVyxSysFolderNetworkNeighborhood, &sVyxSysFolderInternet,
    &sVyxSysFolderFonts,          &sVyxSysFolderTemplates,         &sVyxSysFolderCommonStartMenu,
    &sVyxSysFolderCommonPrograms, &sVyxSysFolderCommonStartup,     &sVyxSysFolderCommonDesktopDirectory,
    &sVyxSysFolderAppData,        &sVyxSysFolderPrintHood,         &sVyxSysFolderAltStartup,
    &sVyxSysFolderCommonAltstartup, &sVyxSysFolderCommonFavorites, &sVyxSysFolderInternetCache,
    &sVyxSysFolderCookies,        &sVyxSysFolderHistory,           &sVyxSysFolderMyVideo,
    &sVyxSysFolderCommonVideo,    &sVyxSysFolderMyPictures,        &sVyxSysFolderCommonPictures,
    &sVyxSysFolderMyMusic,        &sVyxSysFolderCommonMusic,       &sVyxSysFolderMyDocuments,
    &sVyxSysFolderAdminTools,     &sVyxSysFolderCommonAdminTools,  &sVyxSysFolderBurnArea,
    &sVyxSysFolderProfile,        &sVyxSysFolderProfiles,          &sVyxSysFolderProgramFiles,
    &sVyxSysFolderCommonProgramFiles, &sVyxSysFolderWindows,       &sVyxSysFolderSystem};

String PathOf(UINT (*Fn)(char*, UINT)) {
  char buf[MAX_PATH + 1] = {};
  UINT n = Fn(buf, MAX_PATH);
  // On success the API returns the length without the terminator, on failure 0, and for a short
  // buffer the size it needs. The last two cases give an empty String.
  return n > 0 && n < MAX_PATH ? String(buf, n) : String();
}
}  // namespace

const char* const sVyxSysPlatform[7] = {"Windows 95", "Windows 98",   "Windows ME",         "Windows NT",
                                        "Windows 2000", "Windows XP", "Windows .Net Server"};

TVyxSysPlatform VyxSysDetectPlatform(DWORD PlatformId, DWORD Major, DWORD Minor) {
  if (PlatformId == VER_PLATFORM_WIN32_NT) {
    if (Major == 5) {
      if (Minor == 0) return pfWin2K;
      if (Minor == 1) return pfWinXP;
      if (Minor == 2) return pfWinNetServer;
    }
    // Any NT version other than 5.0, 5.1 and 5.2 ends here, 4.0 for example.
    return pfWinNT;
  }
  // Must precede the test for 10, which 90 passes too: 4.90 gives pfWinME, 4.10 pfWin98 and 4.0
  // pfWin95.
  if (Major >= 4 && Minor >= 90) return pfWinME;
  if (Minor >= 10) return pfWin98;
  return pfWin95;
}

void VyxSysBaseInitialize() {
  VyxSysIsWinNT = Win32Platform() == VER_PLATFORM_WIN32_NT;
  char name[16] = {};
  // Goes in as the buffer size, 15 characters plus terminator, and comes back as the name's
  // length, which String then uses.
  DWORD size = sizeof name;
  VyxSysComputerName = GetComputerName(name, &size) ? String(name, size) : String(sVyxSysUnknown);
  VyxSysWindowsPath = PathOf(&GetWindowsDirectory);
  VyxSysSystemPath = PathOf(&GetSystemDirectory);
  VyxSysPlatform = VyxSysDetectPlatform(Win32Platform(), Win32MajorVersion(), Win32MinorVersion());
  sVyxSysProductType[0] = sVyxSysNOTAVAILABLE;
  sVyxSysProductType[1] = "WorkStation";
  sVyxSysProductType[2] = "Server";
  sVyxSysProductType[3] = "Domain Controller";
  // Copies the resource texts as they are now, so a changed catalogue shows only after another
  // initialization.
  for (Integer i = 0; i < VyxSysSystemFolderCount; ++i) sVyxSysFolder[i] = *kFolderNames[i];
}

// Only the two name tables are emptied; the paths, computer name and platform keep their values
// until the next initialization.
void VyxSysBaseFinalize() {
  for (auto& s : sVyxSysFolder) s.clear();
  for (auto& s : sVyxSysProductType) s.clear();
}

// Widening to Int64 keeps seconds above 2147483647 positive; false asks for local time instead of
// UTC.
TDateTime VyxSysUnixTimeToDateTime(Cardinal Seconds) { return UnixToDateTime(Int64(Seconds), false); }

// Centres the child on its parent, then pushes it back inside the monitor. With a monitor from 0
// to 1000, a parent from 800 to 1000 and a child 400 wide, left is 700, the right edge would be
// 1100, and left becomes 600.
TRect VyxSysCenterChildBounds(const TRect& Monitor, const TRect& Parent, const TRect& Child) {
  Integer w = Child.Right - Child.Left, h = Child.Bottom - Child.Top;
  Integer pw = Parent.Right - Parent.Left, ph = Parent.Bottom - Parent.Top;
  Integer left = Parent.Left + (pw - w) / 2;
  Integer top = Parent.Top + (ph - h) / 2;
  if (left + w > Monitor.Right) left = Monitor.Right - w;
  // Tested after the right edge so that it wins for a child wider than the monitor: the left edge
  // stays visible and the excess runs off to the right. Top and bottom work alike.
  if (left < Monitor.Left) left = Monitor.Left;
  if (top + h > Monitor.Bottom) top = Monitor.Bottom - h;
  if (top < Monitor.Top) top = Monitor.Top;
  return TRect(left, top, left + w, top + h);
}

TRect VyxSysCenterFormBounds(const TRect& Monitor, const TRect& Form) {
  Integer w = Form.Right - Form.Left, h = Form.Bottom - Form.Top;
  // Monitor.Left matters on a second screen: from 1920 to 3840, a form 800 wide gets 1920 + 560 =
  // 2480. Nothing is clamped, so an oversized form overhangs both sides equally.
  Integer left = Monitor.Left + (Monitor.Right - Monitor.Left - w) / 2;
  Integer top = Monitor.Top + (Monitor.Bottom - Monitor.Top - h) / 2;
  return TRect(left, top, left + w, top + h);
}

namespace {
// The monitor that holds most of the form, the nearest one when it is off every monitor; the
// bounds serve, so that no window has to be made for the question.
TMonitor* MonitorOfForm(TCustomForm* Form) { return Screen()->MonitorFromRect(Form->GetBoundsRect(), mdNearest); }
}  // namespace

// Tries the active form, then the main form, then the first monitor. The result is null when there
// is none, so callers must check it.
TMonitor* VyxSysReferenceMonitor() {
  TScreen* screen = Screen();
  if (TCustomForm* f = screen->GetActiveForm()) return MonitorOfForm(f);
  if (TCustomForm* f = Application()->GetMainForm()) return MonitorOfForm(f);
  return screen->GetMonitorCount() > 0 ? screen->GetMonitor(0) : nullptr;
}

void VyxSysCenterChild(TCustomForm* Parent, TCustomForm* Child) {
  if (!Parent || !Child) return;
  TMonitor* m = VyxSysReferenceMonitor();
  if (!m) return;
  TRect r = VyxSysCenterChildBounds(m->GetBoundsRect(), Parent->GetBoundsRect(), Child->GetBoundsRect());
  // Only the position is taken from the rectangle; the child keeps its current width and height.
  Child->SetBounds(r.Left, r.Top, Child->GetWidth(), Child->GetHeight());
}

void VyxSysCenterForm(TCustomForm* Form) {
  if (!Form) return;
  TMonitor* m = VyxSysReferenceMonitor();
  if (!m) return;
  // Uses the monitor's full bounds, not the work area that leaves out the taskbar.
  TRect r = VyxSysCenterFormBounds(m->GetBoundsRect(), Form->GetBoundsRect());
  Form->SetBounds(r.Left, r.Top, Form->GetWidth(), Form->GetHeight());
}
