/*
 * Answers Windows-style system queries (version, memory, processor, power, names, folders,
 * environment, time) with figures taken from Linux. Most facts come through VyxHost(), with direct
 * system calls for the page size, processor count, path check, local time and a fallback clock.
 * Two process-wide settings, the version record and the folder pair, sit behind one mutex and are
 * handed out as copies, so callers work on them without the lock. Path and variable queries build
 * a String first and then pass it to CopyOrNeed, which decides between copying and reporting a
 * size. The time functions meet in one unit, 100-nanosecond ticks counted from 1601.
 */
#include "WinBase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#include "CodePage.h"

namespace {

// A function-local static exists from its first use, so the settings can be read even while other
// globals are being initialised. The mutex is not recursive: code holding it must not call the
// getters or setters below.
std::mutex& SettingsLock() {
  static std::mutex m;
  return m;
}
TVyxWindowsVersion& VersionSetting() {
  static TVyxWindowsVersion v;
  return v;
}
TVyxWindowsFolders& FolderSetting() {
  static TVyxWindowsFolders f;
  return f;
}

// Cuts S to DstSize - 1 bytes and ends it with a zero; bytes after that zero keep their old
// contents.
void CopyText(char* Dst, size_t DstSize, const String& S) {
  if (!Dst || DstSize == 0) return;
  size_t n = std::min(DstSize - 1, S.size());
  std::memcpy(Dst, S.data(), n);
  Dst[n] = 0;
}

// Copies S when it fits (returning its length), else returns the size it needs.
DWORD CopyOrNeed(const String& S, char* Buffer, DWORD Size) {
  // The + 1 is the terminating zero. For "/tmp/" a Size of 6 copies and returns 5, while a Size of
  // 5 leaves the buffer untouched and returns 6, so a result larger than Size tells the caller it
  // did not fit.
  if (!Buffer || Size < S.size() + 1) return DWORD(S.size() + 1);
  std::memcpy(Buffer, S.c_str(), S.size() + 1);
  return DWORD(S.size());
}

// Missing parts are skipped together with their space, and the system name falls back to "Linux",
// so the text is not empty even when the host knows nothing.
String KernelText() {
  TVyxKernelNames k = VyxHost().Kernel();
  String s = k.SysName.empty() ? String("Linux") : k.SysName;
  if (!k.Release.empty()) s += " " + k.Release;
  if (!k.Version.empty()) s += " " + k.Version;
  return s;
}

// A template because the two version records share field names but no base type.
// dwOSVersionInfoSize is left alone, as it is the caller's statement of which record this is.
template <class T>
void FillVersion(T* Info, const TVyxWindowsVersion& V) {
  Info->dwMajorVersion = V.Major;
  Info->dwMinorVersion = V.Minor;
  Info->dwBuildNumber = V.Build;
  Info->dwPlatformId = V.PlatformId;
  CopyText(Info->szCSDVersion, sizeof Info->szCSDVersion, V.CSDVersion.empty() ? KernelText() : V.CSDVersion);
}

// 86,400 seconds of 10,000,000 ticks each.
constexpr Int64 kTicksPerDay = 864000000000LL;
constexpr Int64 kDays1601To1899 = 109205;  // 1601-01-01 is TDateTime -109205
// 1970-01-01 in ticks since 1601: 134,774 days times kTicksPerDay.
constexpr Int64 kUnixEpochTicks = 116444736000000000LL;

// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
UInt64 TicksOf(const FILETIME& F) { return (UInt64(F.dwHighDateTime) << 32) | F.dwLowDateTime; }
void SetTicks(FILETIME& F, UInt64 T) {
  F.dwLowDateTime = DWORD(T & 0xFFFFFFFFu);
  F.dwHighDateTime = DWORD(T >> 32);
}

}  // namespace

// Returns a copy taken under the lock, so its fields belong together even if another thread
// installs a new record meanwhile.
TVyxWindowsVersion VyxWindowsVersion() {
  std::lock_guard g(SettingsLock());
  return VersionSetting();
}

void VyxSetWindowsVersion(const TVyxWindowsVersion& Value) {
  std::lock_guard g(SettingsLock());
  VersionSetting() = Value;
}

void VyxResetWindowsVersion() { VyxSetWindowsVersion(TVyxWindowsVersion()); }

BOOL GetVersionEx(OSVERSIONINFO* Info) {
  if (!Info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size field, not the pointer's type, says which record the caller really has. Each overload
  // passes on only the other's size, so the two cannot call each other endlessly.
  if (Info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX))
    return GetVersionEx(reinterpret_cast<OSVERSIONINFOEX*>(Info));
  if (Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FillVersion(Info, VyxWindowsVersion());
  return TRUE;
}

BOOL GetVersionEx(OSVERSIONINFOEX* Info) {
  if (!Info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Info->dwOSVersionInfoSize == sizeof(OSVERSIONINFO)) return GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(Info));
  // One copy serves both the ExtendedAvailable test and the fields, so a change in between cannot
  // mix two records.
  TVyxWindowsVersion v = VyxWindowsVersion();
  if (Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX) || !v.ExtendedAvailable) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FillVersion(Info, v);
  Info->wServicePackMajor = v.ServicePackMajor;
  Info->wServicePackMinor = v.ServicePackMinor;
  Info->wSuiteMask = v.SuiteMask;
  Info->wProductType = v.ProductType;
  Info->wReserved = 0;
  return TRUE;
}

// Each of these calls takes its own copy; code that compares several numbers gets a consistent set
// from VyxWindowsVersion instead.
DWORD Win32Platform() { return VyxWindowsVersion().PlatformId; }
DWORD Win32MajorVersion() { return VyxWindowsVersion().Major; }
DWORD Win32MinorVersion() { return VyxWindowsVersion().Minor; }
DWORD Win32BuildNumber() { return VyxWindowsVersion().Build; }
String Win32CSDVersion() {
  TVyxWindowsVersion v = VyxWindowsVersion();
  String s = v.CSDVersion.empty() ? KernelText() : v.CSDVersion;
  // 127 characters is what szCSDVersion holds beside its zero, so this matches the text
  // GetVersionEx gives.
  return s.substr(0, 127);
}

// ---- Memory -------------------------------------------------------------------------------------

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* Buffer) {
  if (!Buffer || Buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TVyxMemoryFacts m = VyxHost().Memory();
  // A zero total would also be the divisor of the load below.
  if (!m.Valid || m.MemTotal == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Capped so that the unsigned subtraction below cannot wrap. With a total of 8000 and 2000
  // available, the load is 75.
  UInt64 avail = std::min(m.MemAvailable, m.MemTotal);
  Buffer->dwMemoryLoad = DWORD(std::llround(100.0 * double(m.MemTotal - avail) / double(m.MemTotal)));
  Buffer->ullTotalPhys = m.MemTotal;
  Buffer->ullAvailPhys = avail;
  Buffer->ullTotalPageFile = m.CommitLimit;
  // Linux may commit more than its limit when overcommitting; the difference would then wrap to a
  // huge number, so 0 is reported.
  Buffer->ullAvailPageFile = m.CommitLimit > m.CommittedAS ? m.CommitLimit - m.CommittedAS : 0;
  UInt64 top = m.AddressSpaceTop, low = std::min(m.MinAddress, top);
  Buffer->ullTotalVirtual = top - low;
  Buffer->ullAvailVirtual = Buffer->ullTotalVirtual > m.ProcessVmSize ? Buffer->ullTotalVirtual - m.ProcessVmSize : 0;
  Buffer->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* Buffer) {
  if (!Buffer) return;
  MEMORYSTATUSEX x;
  *Buffer = MEMORYSTATUS();
  // The default dwLength of x satisfies the size check, and the caller's record has already been
  // reset, so returning here leaves zero amounts.
  if (!GlobalMemoryStatusEx(&x)) return;
  // With 32-bit pointers 6 GiB becomes 4 GiB - 1; with 64-bit pointers nothing changes.
  auto clip = [](UInt64 V) { return uintptr_t(std::min<UInt64>(V, UInt64(UINTPTR_MAX))); };
  Buffer->dwMemoryLoad = x.dwMemoryLoad;
  Buffer->dwTotalPhys = clip(x.ullTotalPhys);
  Buffer->dwAvailPhys = clip(x.ullAvailPhys);
  Buffer->dwTotalPageFile = clip(x.ullTotalPageFile);
  Buffer->dwAvailPageFile = clip(x.ullAvailPageFile);
  Buffer->dwTotalVirtual = clip(x.ullTotalVirtual);
  Buffer->dwAvailVirtual = clip(x.ullAvailVirtual);
}

void GetSystemInfo(SYSTEM_INFO* Info) {
  if (!Info) return;
  *Info = SYSTEM_INFO();
  TVyxMemoryFacts m = VyxHost().Memory();
  UInt64 page = m.PageSize ? m.PageSize : UInt64(sysconf(_SC_PAGESIZE));
  // Without a figure from the host, the top is taken as 128 TiB for 64-bit pointers and 3 GiB for
  // 32-bit ones.
  UInt64 top = m.AddressSpaceTop ? m.AddressSpaceTop : (sizeof(void*) == 8 ? (UInt64(1) << 47) : (UInt64(3) << 30));
  UInt64 low = m.MinAddress ? m.MinAddress : page;
  Info->dwPageSize = DWORD(page);
  Info->dwAllocationGranularity = DWORD(page);
  Info->lpMinimumApplicationAddress = reinterpret_cast<void*>(uintptr_t(low));
  // The last byte below the guard page under the top, as Windows reports its highest address.
  Info->lpMaximumApplicationAddress = reinterpret_cast<void*>(uintptr_t(top - page - 1));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  Info->dwNumberOfProcessors = n > 0 ? DWORD(n) : 1;
  // One low bit per processor, so 4 give 0xF. Shifting by the full width is undefined, hence the
  // separate case for counts that fill the mask.
  Info->dwActiveProcessorMask = Info->dwNumberOfProcessors >= sizeof(uintptr_t) * 8
                                    ? ~uintptr_t(0)
                                    : (uintptr_t(1) << Info->dwNumberOfProcessors) - 1;
#if defined(__x86_64__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  Info->dwProcessorType = 8664;
#elif defined(__i386__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  Info->dwProcessorType = 586;
#elif defined(__aarch64__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
#else
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

// ---- Power --------------------------------------------------------------------------------------

SYSTEM_POWER_STATUS VyxPowerStatusOf(const std::vector<TVyxPowerSupply>& Supplies) {
  SYSTEM_POWER_STATUS s;
  // These values are the answer when there are no supplies: line unknown, no system battery,
  // charge and lifetimes unknown.
  s.ACLineStatus = 255;
  s.BatteryFlag = 128;
  s.BatteryLifePercent = 255;
  s.BatteryLifeTime = 0xFFFFFFFFu;
  s.BatteryFullLifeTime = 0xFFFFFFFFu;
  bool anyLine = false, lineOn = false;
  bool anyBattery = false, charging = false, discharging = false;
  Int64 energyNow = 0, energyFull = 0, power = 0;
  Int64 chargeNow = 0, chargeFull = 0, current = 0;
  // Each stays true only while every counted battery reports that quantity. One battery without it
  // rules out the sum, which would otherwise cover just part of the machine.
  bool energyKnown = true, chargeKnown = true;
  Integer capSum = 0, capCount = 0;
  String level;
  for (auto& p : Supplies) {
    if (p.Type == "Mains" || p.Type == "USB" || p.Type == "UPS") {
      // A negative Online means the state is not known, and such a supply does not count as a line
      // at all.
      if (p.Online >= 0) {
        anyLine = true;
        lineOn = lineOn || p.Online > 0;
      }
      continue;
    }
    // Skips peripherals' batteries (scope "Device") and empty bays; only an explicit 0 in Present
    // means absent.
    if (p.Type != "Battery" || p.Scope == "Device" || p.Present == 0) continue;
    anyBattery = true;
    if (p.Status == "Charging") charging = true;
    if (p.Status == "Discharging") discharging = true;
    if (p.EnergyNow >= 0 && p.EnergyFull > 0) {
      energyNow += p.EnergyNow;
      energyFull += p.EnergyFull;
      // An idle battery adds its energy but no rate, so the lifetime below covers draining all the
      // batteries at the present total rate.
      if (p.PowerNow > 0) power += p.PowerNow;
    } else {
      energyKnown = false;
    }
    if (p.ChargeNow >= 0 && p.ChargeFull > 0) {
      chargeNow += p.ChargeNow;
      chargeFull += p.ChargeFull;
      if (p.CurrentNow > 0) current += p.CurrentNow;
    } else {
      chargeKnown = false;
    }
    if (p.Capacity >= 0) {
      capSum += std::min(p.Capacity, 100);
      ++capCount;
    }
    // With several batteries, the first one that gives a usable level decides.
    if (level.empty() && !p.CapacityLevel.empty() && p.CapacityLevel != "Unknown") level = p.CapacityLevel;
  }
  // A reported line state wins over what the batteries suggest; charging or discharging is
  // consulted only when no supply gave one.
  if (anyLine) s.ACLineStatus = lineOn ? 1 : 0;
  else if (charging) s.ACLineStatus = 1;
  else if (discharging) s.ACLineStatus = 0;
  if (!anyBattery) return s;
  Integer percent = -1;
  // Summing weighs batteries by size: 30 of 50 and 10 of 30 make 40 of 80, or 50 %, where the
  // plain mean of the two percentages would be about 47. That mean is the last resort, used when
  // neither sum is complete.
  if (energyKnown && energyFull > 0) percent = Integer(std::llround(100.0 * double(energyNow) / double(energyFull)));
  else if (chargeKnown && chargeFull > 0) percent = Integer(std::llround(100.0 * double(chargeNow) / double(chargeFull)));
  else if (capCount > 0) percent = capSum / capCount;
  if (percent > 100) percent = 100;
  s.BatteryFlag = 0;
  if (percent >= 0) s.BatteryLifePercent = Byte(percent);
  // The kernel's own level goes before the percentage. "Normal" sets no bit, just as 33 to 66 %
  // does not, and the three charge bits exclude one another: 3 % gives 4 alone, without 2.
  if (level == "Critical") s.BatteryFlag |= 4;
  else if (level == "Low") s.BatteryFlag |= 2;
  else if (level == "High" || level == "Full") s.BatteryFlag |= 1;
  else if (level.empty() && percent >= 0) {
    // Windows' own thresholds: high above 66 %, low below 33 %, critical below 5 %.
    if (percent > 66) s.BatteryFlag |= 1;
    else if (percent < 5) s.BatteryFlag |= 4;
    else if (percent < 33) s.BatteryFlag |= 2;
  }
  if (charging) s.BatteryFlag |= 8;
  // With neither percentage nor level the flag is 255, unless charging is known, which is then
  // reported by itself.
  if (percent < 0 && level.empty()) s.BatteryFlag = charging ? 8 : 255;
  if (discharging && !charging) {
    if (energyKnown && power > 0) {
      // Energy over power is hours: 40 Wh at 10 W gives 14,400 seconds. The cap keeps the value
      // within a DWORD and clear of 0xFFFFFFFF, which means unknown.
      s.BatteryLifeTime = DWORD(std::min<double>(double(energyNow) / double(power) * 3600.0, 0xFFFFFFFEu));
      s.BatteryFullLifeTime = DWORD(std::min<double>(double(energyFull) / double(power) * 3600.0, 0xFFFFFFFEu));
    } else if (chargeKnown && current > 0) {
      s.BatteryLifeTime = DWORD(std::min<double>(double(chargeNow) / double(current) * 3600.0, 0xFFFFFFFEu));
      s.BatteryFullLifeTime = DWORD(std::min<double>(double(chargeFull) / double(current) * 3600.0, 0xFFFFFFFEu));
    }
  }
  return s;
}

BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* Status) {
  if (!Status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<TVyxPowerSupply> supplies;
  if (!VyxHost().PowerSupplies(supplies)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  *Status = VyxPowerStatusOf(supplies);
  return TRUE;
}

// ---- Names and folders --------------------------------------------------------------------------

BOOL GetComputerName(char* Buffer, DWORD* Size) {
  if (!Size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  String host = VyxHost().HostName();
  // "build.example.org" becomes "BUILD": the domain is dropped before the cut to 15 characters.
  size_t dot = host.find('.');
  if (dot != String::npos) host.resize(dot);
  host = AnsiUpperCase(host.substr(0, MAX_COMPUTERNAME_LENGTH));
  if (host.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!Buffer || *Size < host.size() + 1) {
    *Size = DWORD(host.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(Buffer, host.c_str(), host.size() + 1);
  *Size = DWORD(host.size());
  return TRUE;
}

BOOL GetUserName(char* Buffer, DWORD* Size) {
  if (!Size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  String user = VyxHost().UserName();
  if (user.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!Buffer || *Size < user.size() + 1) {
    *Size = DWORD(user.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The copy includes the zero and so does the size reported back: "ann" gives 4, where
  // GetComputerName would give 3.
  std::memcpy(Buffer, user.c_str(), user.size() + 1);
  *Size = DWORD(user.size() + 1);
  return TRUE;
}

TVyxWindowsFolders VyxWindowsFolders() {
  std::lock_guard g(SettingsLock());
  return FolderSetting();
}

void VyxSetWindowsFolders(const TVyxWindowsFolders& Value) {
  std::lock_guard g(SettingsLock());
  FolderSetting() = Value;
}

// The setting, else VYX_WINDOWS_DIR / VYX_SYSTEM_DIR from the environment, else the defaults.
String VyxWindowsDirectory() {
  String w = VyxWindowsFolders().Windows;
  if (w.empty()) w = VyxHost().GetEnv("VYX_WINDOWS_DIR");
  if (w.empty()) {
    w = VyxHost().GetEnv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (w.empty() || w[0] != '/') w = IncludeTrailingPathDelimiter(VyxHost().HomeDir()) + ".config";
  }
  // The length test keeps the root folder "/" from being trimmed to nothing.
  return w.size() > 1 ? ExcludeTrailingPathDelimiter(w) : w;
}

String VyxSystemDirectory() {
  TVyxWindowsFolders f = VyxWindowsFolders();
  String s = f.System;
  // A setting equal to the default counts as not set, and only then may the environment replace
  // it.
  if (s == TVyxWindowsFolders().System) {
    String env = VyxHost().GetEnv("VYX_SYSTEM_DIR");
    if (!env.empty()) s = env;
  }
  return s.size() > 1 ? ExcludeTrailingPathDelimiter(s) : s;
}

UINT GetWindowsDirectory(char* Buffer, UINT Size) { return CopyOrNeed(VyxWindowsDirectory(), Buffer, Size); }

UINT GetSystemDirectory(char* Buffer, UINT Size) { return CopyOrNeed(VyxSystemDirectory(), Buffer, Size); }

DWORD GetTempPath(DWORD BufferLength, char* Buffer) {
  String t = VyxHost().GetEnv("TMPDIR");
  if (t.empty()) t = "/tmp";
  return CopyOrNeed(IncludeTrailingPathDelimiter(t), Buffer, BufferLength);
}

DWORD GetLongPathName(const char* ShortPath, char* LongPath, DWORD BufferLength) {
  if (!ShortPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  struct stat st;
  // stat follows links, so a link whose target is gone counts as not found.
  if (::stat(FileNameToOS(ShortPath).c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return CopyOrNeed(ShortPath, LongPath, BufferLength);
}

// ---- Environment --------------------------------------------------------------------------------

char* GetEnvironmentStrings() {
  String block;
  for (auto& e : VyxHost().Environment()) {
    block += e;
    block += '\0';
  }
  // The zero that closes the list. Together with the one written after the copy, even an empty
  // environment yields two zeros, so a reader looking for the double zero finds its end.
  block += '\0';
  char* r = new char[block.size() + 1];
  std::memcpy(r, block.data(), block.size());
  r[block.size()] = 0;
  return r;
}

BOOL FreeEnvironmentStrings(char* Block) {
  // Matches the new[] in GetEnvironmentStrings; a block obtained any other way must not be passed
  // here.
  delete[] Block;
  return TRUE;
}

DWORD GetEnvironmentVariable(const char* Name, char* Buffer, DWORD Size) {
  // HasEnv decides, not an empty value: a variable set to nothing is found and has length 0.
  if (!Name || !VyxHost().HasEnv(Name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyOrNeed(VyxHost().GetEnv(Name), Buffer, Size);
}

String VyxExpandEnvironmentStrings(const String& Src) {
  String r;
  size_t i = 0;
  while (i < Src.size()) {
    if (Src[i] == '%') {
      size_t e = Src.find('%', i + 1);
      // In "%%" there is no name between the signs, so the first is copied as it stands and the
      // second is tried as an opening one.
      if (e != String::npos && e > i + 1) {
        String name = Src.substr(i + 1, e - i - 1);
        if (VyxHost().HasEnv(name)) {
          // The value is appended without being scanned again, so a %NAME% inside it is not
          // expanded.
          r += VyxHost().GetEnv(name);
          i = e + 1;
          continue;
        }
        // An unknown name stays as written; its closing '%' may open the next one.
        r += Src.substr(i, e - i);
        // Resumes on the closing sign: in "50%x%HOME%" with x unset, "%x" is copied and the next
        // '%' then opens HOME.
        i = e;
        continue;
      }
    }
    r += Src[i++];
  }
  return r;
}

DWORD ExpandEnvironmentStrings(const char* Src, char* Dst, DWORD Size) {
  String r = VyxExpandEnvironmentStrings(Src ? Src : "");
  // A result that does not fit leaves Dst untouched; the returned size tells the caller.
  if (Dst && Size >= r.size() + 1) std::memcpy(Dst, r.c_str(), r.size() + 1);
  return DWORD(r.size() + 1);
}

// ---- Time ---------------------------------------------------------------------------------------

BOOL SystemTimeToFileTime(const SYSTEMTIME* SystemTime, FILETIME* FileTime) {
  if (!SystemTime || !FileTime) return FALSE;
  TDateTime d;
  // wDayOfWeek is not looked at; the date alone decides.
  if (!TryEncodeDate(SystemTime->wYear, SystemTime->wMonth, SystemTime->wDay, d) || SystemTime->wYear < 1601 ||
      SystemTime->wHour > 23 || SystemTime->wMinute > 59 || SystemTime->wSecond > 59 || SystemTime->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Shifts the day count so that 1601-01-01 is day 0; 1970-01-01 becomes 25569 + 109205 = 134774,
  // in agreement with kUnixEpochTicks.
  Int64 days = Int64(d) + kDays1601To1899;
  Int64 ms = ((Int64(SystemTime->wHour) * 60 + SystemTime->wMinute) * 60 + SystemTime->wSecond) * 1000 +
             SystemTime->wMilliseconds;
  SetTicks(*FileTime, UInt64(days * kTicksPerDay + ms * 10000));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* FileTime, SYSTEMTIME* SystemTime) {
  if (!FileTime || !SystemTime) return FALSE;
  UInt64 t = TicksOf(*FileTime);
  // Ticks above the signed 64-bit range are refused.
  if (t > 0x7FFFFFFFFFFFFFFFull) return FALSE;
  Int64 days = Int64(t / UInt64(kTicksPerDay));
  // Ticks below a millisecond are dropped, so a round trip through SYSTEMTIME can lose up to 9,999
  // of them.
  Int64 ms = Int64((t % UInt64(kTicksPerDay)) / 10000);
  Word y, m, d;
  TDateTime date = TDateTime(days - kDays1601To1899);
  DecodeDate(date, y, m, d);
  SystemTime->wYear = y;
  SystemTime->wMonth = m;
  SystemTime->wDay = d;
  // DayOfWeek starts at 1 for Sunday, SYSTEMTIME at 0.
  SystemTime->wDayOfWeek = Word(DayOfWeek(date) - 1);
  SystemTime->wHour = Word(ms / 3600000);
  SystemTime->wMinute = Word(ms / 60000 % 60);
  SystemTime->wSecond = Word(ms / 1000 % 60);
  SystemTime->wMilliseconds = Word(ms % 1000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* FileTime, FILETIME* LocalFileTime) {
  if (!FileTime || !LocalFileTime) return FALSE;
  Int64 ticks = Int64(TicksOf(*FileTime));
  time_t secs = time_t((ticks - kUnixEpochTicks) / 10000000);
  struct tm tm;
  if (!localtime_r(&secs, &tm)) return FALSE;
  // The offset is added to the original ticks, not to the whole seconds used for the lookup, so
  // the fraction survives. An offset of one hour adds 36,000,000,000 ticks.
  SetTicks(*LocalFileTime, UInt64(ticks + Int64(tm.tm_gmtoff) * 10000000));
  return TRUE;
}

UInt64 VyxMillisecondsSinceBoot() {
  Double up = 0;
  // The host's uptime goes first, 12.5 seconds giving 12500; the clock is read only when the host
  // has none.
  if (VyxHost().Uptime(up)) return UInt64(up * 1000.0);
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return UInt64(ts.tv_sec) * 1000 + UInt64(ts.tv_nsec / 1000000);
}
