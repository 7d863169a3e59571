// WinBase: the kernel32 and advapi32 functions of system information beyond what the run-time's
// Windows.h has, answered from Linux through the host source (HostSources.h).
//
// The version that GetVersionEx reports is that of a Windows NT platform whose numbers are a setting
// (VyxWindowsVersion), by default NT 5.1 build 2600, so that code that decides by version runs as it
// would there; the service-pack text carries the real kernel ("Linux 6.1.0-18-amd64 #1 SMP ...").
#pragma once

#include "HostSources.h"
#include "Windows.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

constexpr Byte VER_NT_WORKSTATION = 1;
constexpr Byte VER_NT_DOMAIN_CONTROLLER = 2;
constexpr Byte VER_NT_SERVER = 3;

constexpr Word VER_SUITE_SMALLBUSINESS = 0x0001;
constexpr Word VER_SUITE_ENTERPRISE = 0x0002;
constexpr Word VER_SUITE_BACKOFFICE = 0x0004;
constexpr Word VER_SUITE_COMMUNICATIONS = 0x0008;
constexpr Word VER_SUITE_TERMINAL = 0x0010;
constexpr Word VER_SUITE_SMALLBUSINESS_RESTRICTED = 0x0020;
constexpr Word VER_SUITE_EMBEDDEDNT = 0x0040;
constexpr Word VER_SUITE_DATACENTER = 0x0080;
constexpr Word VER_SUITE_SINGLEUSERTS = 0x0100;
constexpr Word VER_SUITE_PERSONAL = 0x0200;
constexpr Word VER_SUITE_BLADE = 0x0400;
constexpr Word VER_SUITE_EMBEDDED_RESTRICTED = 0x0800;

constexpr DWORD MAX_PATH = 260;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);  // 148
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

struct OSVERSIONINFOEX {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);  // 156
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
  Word wServicePackMajor = 0;
  Word wServicePackMinor = 0;
  Word wSuiteMask = 0;
  Byte wProductType = 0;
  Byte wReserved = 0;
};
static_assert(sizeof(OSVERSIONINFO) == 148 && sizeof(OSVERSIONINFOEX) == 156);

// The version record GetVersionEx answers. CSDVersion empty means "the kernel's own text".
struct TVyxWindowsVersion {
  DWORD PlatformId = VER_PLATFORM_WIN32_NT;
  DWORD Major = 5;
  DWORD Minor = 1;
  DWORD Build = 2600;
  String CSDVersion;
  Word ServicePackMajor = 0;
  Word ServicePackMinor = 0;
  Word SuiteMask = 0;
  Byte ProductType = VER_NT_WORKSTATION;
  bool ExtendedAvailable = true;  // false makes the OSVERSIONINFOEX form fail, as on NT 4 before SP6
};
TVyxWindowsVersion VyxWindowsVersion();
void VyxSetWindowsVersion(const TVyxWindowsVersion& Value);
void VyxResetWindowsVersion();

// Takes either record, told apart by dwOSVersionInfoSize; FALSE with ERROR_INVALID_PARAMETER for
// another size.
BOOL GetVersionEx(OSVERSIONINFO* Info);
BOOL GetVersionEx(OSVERSIONINFOEX* Info);

// The run-time's platform variables (SysUtils' Win32Platform ...), read from the version record.
DWORD Win32Platform();
DWORD Win32MajorVersion();
DWORD Win32MinorVersion();
DWORD Win32BuildNumber();
String Win32CSDVersion();

// ---- Memory -------------------------------------------------------------------------------------

struct MEMORYSTATUS {
  DWORD dwLength = sizeof(MEMORYSTATUS);
  DWORD dwMemoryLoad = 0;
  uintptr_t dwTotalPhys = 0;
  uintptr_t dwAvailPhys = 0;
  uintptr_t dwTotalPageFile = 0;
  uintptr_t dwAvailPageFile = 0;
  uintptr_t dwTotalVirtual = 0;
  uintptr_t dwAvailVirtual = 0;
};

struct MEMORYSTATUSEX {
  DWORD dwLength = sizeof(MEMORYSTATUSEX);  // 64
  DWORD dwMemoryLoad = 0;
  UInt64 ullTotalPhys = 0;
  UInt64 ullAvailPhys = 0;
  UInt64 ullTotalPageFile = 0;
  UInt64 ullAvailPageFile = 0;
  UInt64 ullTotalVirtual = 0;
  UInt64 ullAvailVirtual = 0;
  UInt64 ullAvailExtendedVirtual = 0;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);

// Physical memory is MemTotal and MemAvailable; the page file is the commit limit and what is left
// of it (Windows' page-file figures are commit figures); virtual memory is this process's user
// address space and what it does not use yet; the load is the used share of physical memory.
// FALSE with ERROR_INVALID_PARAMETER when dwLength is not 64, ERROR_NOT_SUPPORTED when the facts
// cannot be read.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* Buffer);
// Amounts above the address width are clipped, as on 32-bit Windows. On failure the record is zeroed
// and GetLastError tells why.
void GlobalMemoryStatus(MEMORYSTATUS* Buffer);

struct SYSTEM_INFO {
  Word wProcessorArchitecture = 0;
  Word wReserved = 0;
  DWORD dwPageSize = 0;
  void* lpMinimumApplicationAddress = nullptr;
  void* lpMaximumApplicationAddress = nullptr;
  uintptr_t dwActiveProcessorMask = 0;
  DWORD dwNumberOfProcessors = 0;
  DWORD dwProcessorType = 0;
  DWORD dwAllocationGranularity = 0;  // the page size: Linux maps at page granularity
  Word wProcessorLevel = 0;
  Word wProcessorRevision = 0;
};
constexpr Word PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr Word PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr Word PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr Word PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr Word PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
void GetSystemInfo(SYSTEM_INFO* Info);

// ---- Power --------------------------------------------------------------------------------------

struct SYSTEM_POWER_STATUS {
  Byte ACLineStatus = 0;         // 0 offline, 1 online, 255 unknown
  Byte BatteryFlag = 0;          // 1 high, 2 low, 4 critical, 8 charging, 128 no system battery, 255 unknown
  Byte BatteryLifePercent = 0;   // 0..100, 255 unknown
  Byte SystemStatusFlag = 0;
  DWORD BatteryLifeTime = 0;     // seconds, 0xFFFFFFFF unknown
  DWORD BatteryFullLifeTime = 0;
};
// From the power-supply class: mains or USB supplies give the line status (a charging battery means
// the line is on); system batteries (peripherals' batteries not counted) give the charge, summed by
// energy where the kernel gives it; the lifetimes are known only while discharging with a known rate.
// A machine without system battery reports 128, 255 % and unknown lifetimes. FALSE when the class
// cannot be read.
BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* Status);
// The decision itself, for fixed supplies.
SYSTEM_POWER_STATUS VyxPowerStatusOf(const std::vector<TVyxPowerSupply>& Supplies);

// ---- Names and folders --------------------------------------------------------------------------

// The NetBIOS form of the host name: its first label, upper case, at most 15 characters. *Size is
// the buffer size in; the length without the zero out. FALSE with ERROR_BUFFER_OVERFLOW and the
// needed size (with the zero) when the buffer is too small.
BOOL GetComputerName(char* Buffer, DWORD* Size);
// The user name; *Size counts the terminating zero on success. FALSE with ERROR_INSUFFICIENT_BUFFER
// and the needed size when too small.
BOOL GetUserName(char* Buffer, DWORD* Size);

// The folders that stand for the Windows and system folders, a setting. Windows empty (the default)
// is the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config): programs keep their INI
// files in the Windows folder, so it must be one the user may write. System is "/usr/lib" unless set.
struct TVyxWindowsFolders {
  String Windows;
  String System = "/usr/lib";
};
TVyxWindowsFolders VyxWindowsFolders();
void VyxSetWindowsFolders(const TVyxWindowsFolders& Value);
// The Windows and system folders as every package is to use them (GetWindowsDirectory,
// CSIDL_WINDOWS, "%WINDOWS%", the INI vault's default place), without a trailing '/'.
String VyxWindowsDirectory();
String VyxSystemDirectory();
// The functions return the length without the zero, or the size needed (with the zero) when Size is
// too small.
UINT GetWindowsDirectory(char* Buffer, UINT Size);
UINT GetSystemDirectory(char* Buffer, UINT Size);
// $TMPDIR, else /tmp, with a trailing '/'.
DWORD GetTempPath(DWORD BufferLength, char* Buffer);
// File names on Linux have no short forms: the name as it is stored, when it exists.
DWORD GetLongPathName(const char* ShortPath, char* LongPath, DWORD BufferLength);

// ---- Environment --------------------------------------------------------------------------------

// "NAME=value\0...\0\0" in the order the process holds them; free with FreeEnvironmentStrings.
char* GetEnvironmentStrings();
BOOL FreeEnvironmentStrings(char* Block);
// The length without the zero, or the size needed; 0 with ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariable(const char* Name, char* Buffer, DWORD Size);
// Replaces each %NAME% of a set variable by its value (others stay as written); returns the size
// needed with the zero, which is larger than Size when the result did not fit.
DWORD ExpandEnvironmentStrings(const char* Src, char* Dst, DWORD Size);
// The same, as a string.
String VyxExpandEnvironmentStrings(const String& Src);

// ---- Time ---------------------------------------------------------------------------------------

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};
struct SYSTEMTIME {
  Word wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};
BOOL SystemTimeToFileTime(const SYSTEMTIME* SystemTime, FILETIME* FileTime);
BOOL FileTimeToSystemTime(const FILETIME* FileTime, SYSTEMTIME* SystemTime);
// With the zone's rules in force at that instant, not today's offset.
BOOL FileTimeToLocalFileTime(const FILETIME* FileTime, FILETIME* LocalFileTime);
// Seconds since boot, in milliseconds (CLOCK_BOOTTIME: suspend counts).
UInt64 VyxMillisecondsSinceBoot();
