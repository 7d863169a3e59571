/*
 * Checks the Win32-style calls for power, memory, version, names, environment, time and folders
 * against figures that the tests control, and in a few tests against the running machine. The
 * figures come from a TFakeHost, which is in effect once declared, or from a TVyxLinuxHost that
 * reads a small tree of proc and sys files in a temporary folder. The latter is queried directly
 * or installed with VyxSetHost. Host, Windows version, folder settings and the TZ variable are
 * shared by the whole process, so a test that changes one of them through a setter puts it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "ShlObj.h"
#include "WinBase.h"

namespace {

using vyxtest::TFakeHost;
namespace fs = std::filesystem;

// A folder that is removed again, for fixture trees.
struct TTempDir {
  fs::path Dir;
  TTempDir() {
    // mkdtemp fills in the X characters in place, so this must be an array and not a pointer to a
    // literal.
    char t[] = "/tmp/vyxwin-XXXXXX";
    Dir = mkdtemp(t);
  }
  ~TTempDir() {
    // The overload with an error code does not throw for a failed removal, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // Rel must be relative: joining a folder with an absolute path gives the absolute path alone,
  // outside the temporary tree.
  void Put(const std::string& Rel, const std::string& Text) const {
    fs::create_directories((Dir / Rel).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a host reads it.
    std::ofstream(Dir / Rel) << Text;
  }
};

TVyxPowerSupply Mains(Integer Online) {
  TVyxPowerSupply p;
  p.Name = "AC";
  p.Type = "Mains";
  p.Online = Online;
  return p;
}

// Takes energy in microwatt-hours and power in microwatts, as sysfs gives them; -1 stands for a
// figure the battery does not report. Level is the kernel's own word for the charge and may stay
// empty.
TVyxPowerSupply Battery(const String& Status, Integer Capacity, Int64 EnergyNow, Int64 EnergyFull, Int64 Power,
                        const String& Level = "") {
  TVyxPowerSupply p;
  p.Name = "BAT0";
  p.Type = "Battery";
  p.Present = 1;
  p.Status = Status;
  p.Capacity = Capacity;
  p.EnergyNow = EnergyNow;
  p.EnergyFull = EnergyFull;
  p.PowerNow = Power;
  p.CapacityLevel = Level;
  return p;
}

// Supplies go in, and the other fields are the SYSTEM_POWER_STATUS values expected for them. 255
// in AC or Percent, and U in the two times, mean unknown.
struct TPowerCase {
  const char* Id;
  std::vector<TVyxPowerSupply> Supplies;
  int AC, Flag, Percent;
  DWORD Life, FullLife;
};

const DWORD U = 0xFFFFFFFFu;

std::vector<TPowerCase> PowerCases() {
  // A battery whose scope is "Device" belongs to a peripheral. Its case expects the same result as
  // a desktop with no battery at all, despite the 40 percent given here.
  TVyxPowerSupply mouse = Battery("Discharging", 40, -1, -1, -1);
  mouse.Scope = "Device";
  TVyxPowerSupply noRate = Battery("Discharging", 50, -1, -1, -1);
  // The flag is a bit set, so high and charging together give 1 | 8 = 9, and a middle charge of 50
  // gives 0. Low comes from the kernel's level at 20 percent, critical from the 3 percent alone.
  // With a power of 0 or -1 there is no rate to divide by, so both times stay unknown.
  return {
      {"NoSupplies", {}, 255, 128, 255, U, U},
      {"DesktopOnMains", {Mains(1)}, 1, 128, 255, U, U},
      {"ChargingHigh", {Mains(1), Battery("Charging", 80, 40000000, 50000000, 10000000)}, 1, 1 | 8, 80, U, U},
      // 25 Wh of 50 Wh at 12.5 W: two hours left, four hours full.
      {"DischargingHalf", {Mains(0), Battery("Discharging", 50, 25000000, 50000000, 12500000)}, 0, 0, 50, 7200, 14400},
      {"LowLevelFromKernel", {Mains(0), Battery("Discharging", 20, 10000000, 50000000, 0, "Low")}, 0, 2, 20, U, U},
      {"CriticalByThreshold", {Mains(0), Battery("Discharging", 3, 1500000, 50000000, 0)}, 0, 4, 3, U, U},
      {"PeripheralBatteryIsNoSystemBattery", {Mains(1), mouse}, 1, 128, 255, U, U},
      {"LineFromChargingBattery", {Battery("Charging", 90, -1, -1, -1)}, 1, 1 | 8, 90, U, U},
      {"CapacityOnlyWithoutRate", {noRate}, 0, 0, 50, U, U},
      {"FullOnMains", {Mains(1), Battery("Full", 100, 50000000, 50000000, 0, "Full")}, 1, 1, 100, U, U},
  };
}

class PowerStatusCase : public ::testing::TestWithParam<TPowerCase> {};

TEST_P(PowerStatusCase, Decodes) {
  const TPowerCase& c = GetParam();
  SYSTEM_POWER_STATUS s = VyxPowerStatusOf(c.Supplies);
  // The cast makes a failure print a number; a byte field would be printed as a character.
  EXPECT_EQ(int(s.ACLineStatus), c.AC);
  EXPECT_EQ(int(s.BatteryFlag), c.Flag);
  EXPECT_EQ(int(s.BatteryLifePercent), c.Percent);
  EXPECT_EQ(s.BatteryLifeTime, c.Life);
  EXPECT_EQ(s.BatteryFullLifeTime, c.FullLife);
}

INSTANTIATE_TEST_SUITE_P(Table, PowerStatusCase, ::testing::ValuesIn(PowerCases()),
                         [](const auto& I) { return String(I.param.Id); });

TEST(PowerStatus, ReadsSysfsTree) {
  TTempDir t;
  t.Put("sys/class/power_supply/AC/type", "Mains\n");
  t.Put("sys/class/power_supply/AC/online", "0\n");
  t.Put("sys/class/power_supply/BAT0/type", "Battery\n");
  t.Put("sys/class/power_supply/BAT0/present", "1\n");
  t.Put("sys/class/power_supply/BAT0/status", "Discharging\n");
  t.Put("sys/class/power_supply/BAT0/capacity", "60\n");
  // This battery reports charge and current instead of energy and power. The quotient is still in
  // hours: 3000000 / 1000000 = 3 left and 5000000 / 1000000 = 5 when full, each then multiplied by
  // 3600.
  t.Put("sys/class/power_supply/BAT0/charge_now", "3000000\n");
  t.Put("sys/class/power_supply/BAT0/charge_full", "5000000\n");
  t.Put("sys/class/power_supply/BAT0/current_now", "1000000\n");
  TVyxLinuxHost host(t.Dir.string());
  std::vector<TVyxPowerSupply> s;
  ASSERT_TRUE(host.PowerSupplies(s));
  ASSERT_EQ(s.size(), 2u);
  // Relies on AC being listed before BAT0, and shows that the newline at the end of the sysfs file
  // is removed.
  EXPECT_EQ(s[1].Status, "Discharging");
  SYSTEM_POWER_STATUS p = VyxPowerStatusOf(s);
  EXPECT_EQ(p.ACLineStatus, 0);
  EXPECT_EQ(p.BatteryLifePercent, 60);
  EXPECT_EQ(p.BatteryFlag, 0);
  EXPECT_EQ(p.BatteryLifeTime, 3u * 3600u);
  EXPECT_EQ(p.BatteryFullLifeTime, 5u * 3600u);
  // A missing class folder is a failure, not an empty list of supplies.
  TVyxLinuxHost none((t.Dir / "nowhere").string());
  EXPECT_FALSE(none.PowerSupplies(s));
}

TEST(PowerStatus, UnreadableClassFails) {
  TFakeHost h;
  // An unreadable source makes the call fail, unlike a readable one without supplies, which
  // succeeds with unknown values.
  h.PowerReadable = false;
  SYSTEM_POWER_STATUS s;
  EXPECT_FALSE(GetSystemPowerStatus(&s));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Memory, FromMeminfoTree) {
  TTempDir t;
  t.Put("proc/meminfo",
        "MemTotal:        8000000 kB\nMemFree:         1000000 kB\nMemAvailable:    2000000 kB\n"
        "SwapTotal:       1000000 kB\nSwapFree:         500000 kB\nCommitLimit:     5000000 kB\n"
        "Committed_AS:    3000000 kB\n");
  t.Put("proc/self/status", "Name:\tx\nVmSize:\t  100000 kB\n");
  t.Put("proc/sys/vm/mmap_min_addr", "65536\n");
  TVyxLinuxHost host(t.Dir.string());
  TVyxMemoryFacts f = host.Memory();
  // Checked before the host is installed: a fatal failure leaves the test at once and would
  // otherwise leave a pointer to a dead local object behind.
  ASSERT_TRUE(f.Valid);
  VyxSetHost(&host);
  MEMORYSTATUSEX m;
  BOOL ok = GlobalMemoryStatusEx(&m);
  // The host is taken out before the result is asserted, for the same reason. That is why the
  // result is kept in ok first.
  VyxSetHost(nullptr);
  ASSERT_TRUE(ok);
  EXPECT_EQ(m.ullTotalPhys, 8000000ull * 1024);
  EXPECT_EQ(m.ullAvailPhys, 2000000ull * 1024);
  // Load comes from MemAvailable, not MemFree: (8000000 - 2000000) / 8000000 = 75 percent.
  EXPECT_EQ(m.dwMemoryLoad, 75u);
  // The page file figures follow the commit accounting, not the swap lines: the total is
  // CommitLimit, and what is available is 5000000 - 3000000 = 2000000 kB.
  EXPECT_EQ(m.ullTotalPageFile, 5000000ull * 1024);
  EXPECT_EQ(m.ullAvailPageFile, 2000000ull * 1024);
  // The usable range runs from mmap_min_addr to the top of the address space. VmSize, already
  // taken by the process, is then subtracted for the available part.
  EXPECT_EQ(m.ullTotalVirtual, f.AddressSpaceTop - 65536);
  EXPECT_EQ(m.ullAvailVirtual, m.ullTotalVirtual - 100000ull * 1024);
  EXPECT_EQ(m.ullAvailExtendedVirtual, 0u);
}

TEST(Memory, FailuresAreReported) {
  MEMORYSTATUSEX m;
  // Any length but the structure's own size is refused before memory is looked at.
  m.dwLength = 60;
  EXPECT_FALSE(GlobalMemoryStatusEx(&m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  TFakeHost h;  // no memory facts
  m.dwLength = sizeof m;
  EXPECT_FALSE(GlobalMemoryStatusEx(&m));
  MEMORYSTATUS old;
  // GlobalMemoryStatus returns nothing, so a failure shows only in the fields. The 123 proves that
  // they are cleared and not just left alone.
  old.dwTotalPhys = 123;
  GlobalMemoryStatus(&old);
  EXPECT_EQ(old.dwTotalPhys, 0u);
}

// `free -b` is an independent reader of the same kernel figures.
TEST(Memory, AgreesWithFree) {
  FILE* p = popen("free -b 2>/dev/null", "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  unsigned long long total = 0, avail = 0;
  while (fgets(line, sizeof line, p)) {
    unsigned long long used, fr, shared, cache;
    // Only the line with all six columns counts, which passes over the heading and the swap line.
    // The sixth column is the available memory.
    if (sscanf(line, "Mem: %llu %llu %llu %llu %llu %llu", &total, &used, &fr, &shared, &cache, &avail) == 6) break;
  }
  pclose(p);
  // popen succeeds even when the command does not exist, because the shell itself starts. In that
  // case no line matches and total stays 0.
  if (total == 0) GTEST_SKIP() << "free gave no figures";
  MEMORYSTATUSEX m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  // The values are unsigned, so the smaller is subtracted from the larger; otherwise a small
  // difference could wrap to a huge one. One page of difference is allowed.
  EXPECT_LE(m.ullTotalPhys > total ? m.ullTotalPhys - total : total - m.ullTotalPhys, si.dwPageSize);
  // Available memory moves between the two reads; it stays within 2 % of the total.
  EXPECT_LE(m.ullAvailPhys > avail ? m.ullAvailPhys - avail : avail - m.ullAvailPhys, total / 50);
  EXPECT_EQ(si.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
  EXPECT_GT(uintptr_t(si.lpMaximumApplicationAddress), uintptr_t(si.lpMinimumApplicationAddress));
}

TEST(Version, DefaultsToNtAndCarriesTheKernel) {
  TFakeHost h;
  // The version setting is process-wide, so the defaults are restored before they are tested.
  VyxResetWindowsVersion();
  OSVERSIONINFOEX v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwBuildNumber, 2600u);
  EXPECT_STREQ(v.szCSDVersion, "Linux 6.1.0-test #1 SMP Test");
  EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
  OSVERSIONINFO small;
  ASSERT_TRUE(GetVersionEx(&small));
  EXPECT_EQ(small.dwMajorVersion, 5u);
  // The size field tells the two structures apart, and 100 fits neither of them.
  small.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&small));

  TVyxWindowsVersion s;
  s.Major = 5;
  s.Minor = 0;
  s.ProductType = VER_NT_SERVER;
  s.SuiteMask = VER_SUITE_ENTERPRISE;
  s.CSDVersion = "Service Pack 4";
  s.ServicePackMajor = 4;
  VyxSetWindowsVersion(s);
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.wSuiteMask, VER_SUITE_ENTERPRISE);
  EXPECT_EQ(v.wServicePackMajor, 4);
  EXPECT_STREQ(v.szCSDVersion, "Service Pack 4");
  // Stands for a system that knows only the short structure: the extended request now fails.
  s.ExtendedAvailable = false;
  VyxSetWindowsVersion(s);
  EXPECT_FALSE(GetVersionEx(&v));
  VyxResetWindowsVersion();
}

TEST(Names, ComputerAndUser) {
  TFakeHost h;
  h.Host = "build-machine-number-7.example.org";
  // Room for 15 characters and the NUL. The host name is put in upper case and cut to fit:
  // "BUILD-MACHINE-N" has exactly 15.
  char buf[16];
  DWORD size = sizeof buf;
  ASSERT_TRUE(GetComputerName(buf, &size));
  EXPECT_STREQ(buf, "BUILD-MACHINE-N");
  EXPECT_EQ(size, 15u);
  size = 4;
  EXPECT_FALSE(GetComputerName(buf, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  // On success the size excludes the NUL (15), but on overflow it is the buffer size needed, with
  // the NUL (16). GetUserName below counts the NUL on success too.
  EXPECT_EQ(size, 16u);
  char user[64];
  size = sizeof user;
  ASSERT_TRUE(GetUserName(user, &size));
  EXPECT_STREQ(user, "tester");
  EXPECT_EQ(size, 7u);  // with the terminating zero
  h.Host = "";
  size = sizeof buf;
  EXPECT_FALSE(GetComputerName(buf, &size));
}

TEST(Environment, BlockAndExpansion) {
  TFakeHost h;
  h.Env = {"A=1", "B=two", "HOME=/home/t"};
  char* block = GetEnvironmentStrings();
  EXPECT_EQ(std::string(block, 20), std::string("A=1\0B=two\0HOME=/home/t\0\0", 24).substr(0, 20));
  // The entries take 4 + 6 + 13 = 23 bytes with their NULs, so index 23 holds the extra zero that
  // ends the block.
  EXPECT_EQ(block[23], 0);
  EXPECT_EQ(block[24], 0);
  FreeEnvironmentStrings(block);
  // An unknown name stays as written, and its closing percent sign may open the next name: in
  // "%X%A%" the "%X" is kept and "%A%" becomes 1, giving "%X1".
  struct {
    const char* In;
    const char* Out;
  } cases[] = {{"%HOME%/x", "/home/t/x"}, {"%UNSET%", "%UNSET%"}, {"100%", "100%"},
               {"%A%%B%", "1two"},        {"%X%A%", "%X1"},       {"%%", "%%"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(VyxExpandEnvironmentStrings(c.In), c.Out);
  }
  char small[4];
  // When the buffer is too small, the result is the size needed with the NUL: "twotwo" is 6 + 1 =
  // 7. GetEnvironmentVariable below returns the length without it on success, 3 for "two".
  EXPECT_EQ(ExpandEnvironmentStrings("%B%%B%", small, sizeof small), 7u);
  char v[8];
  EXPECT_EQ(GetEnvironmentVariable("NOPE", v, sizeof v), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(GetEnvironmentVariable("B", v, sizeof v), 3u);
}

TEST(Time, LocalFileTimeUsesTheRulesOfThatInstant) {
  const char* old = getenv("TZ");
  // Copied, because setenv may invalidate the string that getenv returned. Afterwards old is only
  // tested for null.
  std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  // Makes the C library read TZ again; it is needed after each change, also after the restore
  // below.
  tzset();
  struct {
    Word Month;
    Word LocalHour;
  } cases[] = {{1, 13}, {7, 14}};  // CET in winter, CEST in summer, whatever today is
  for (auto& c : cases) {
    SYSTEMTIME st{2020, c.Month, 0, 15, 12, 0, 0, 0};
    FILETIME ft, lt;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &lt));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&lt, &back));
    EXPECT_EQ(back.wHour, c.LocalHour);
    EXPECT_EQ(back.wDay, 15);
  }
  // An unset TZ means the system's zone and an empty one means UTC, so the two are restored
  // differently.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  // The Unix epoch as a file time.
  SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
  FILETIME f;
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &f));
  // Counts steps of 100 ns since 1601: 11644473600 seconds times 10000000. The high half is
  // widened before the shift, since shifting a 32-bit value by 32 is undefined.
  EXPECT_EQ((UInt64(f.dwHighDateTime) << 32) | f.dwLowDateTime, 116444736000000000ull);
}

TEST(Shell, SpecialFolders) {
  TTempDir t;
  fs::create_directories(t.Dir / "Documents");
  fs::create_directories(t.Dir / "pics");
  TFakeHost h;
  h.Home = t.Dir.string();
  h.Env = {"HOME=" + t.Dir.string()};
  // Only the pictures folder has an entry of its own. Documents has none and is found under the
  // home folder by its usual name.
  h.UserDirs["PICTURES"] = (t.Dir / "pics").string();
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(String(path), (t.Dir / "Documents").string());
  ASSERT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_MYPICTURES, FALSE));
  EXPECT_EQ(String(path), (t.Dir / "pics").string());
  EXPECT_FALSE(SHGetSpecialFolderPath(0, path, CSIDL_MYMUSIC, FALSE));  // not there
  ASSERT_TRUE(SHGetSpecialFolderPath(0, path, CSIDL_APPDATA, TRUE));    // made on request
  EXPECT_EQ(String(path), (t.Dir / ".config").string());
  EXPECT_TRUE(fs::is_directory(t.Dir / ".config"));

  PItemIDList list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_CONTROLS, &list), S_OK);  // virtual: a location, no path
  EXPECT_FALSE(SHGetPathFromIDList(list, path));
  ILFree(list);
  EXPECT_EQ(SHGetSpecialFolderLocation(0, CSIDL_FAVORITES, &list), E_INVALIDARG);
  // The list was freed above and still held the old pointer, so null here proves that a failed
  // call clears it.
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_PROFILE, &list), S_OK);
  ASSERT_TRUE(SHGetPathFromIDList(list, path));
  EXPECT_EQ(String(path), t.Dir.string());
  ILFree(list);
}

TEST(Folders, WindowsSystemAndTemp) {
  TFakeHost h;
  h.Env = {"TMPDIR=/var/tmp"};
  char buf[MAX_PATH];
  // The Windows folder is the user's configuration folder, where INI files may be written.
  EXPECT_EQ(GetWindowsDirectory(buf, MAX_PATH), 20u);
  EXPECT_STREQ(buf, "/home/tester/.config");
  EXPECT_EQ(VyxWindowsDirectory(), "/home/tester/.config");
  h.Env = {"TMPDIR=/var/tmp", "XDG_CONFIG_HOME=/srv/conf/"};
  EXPECT_EQ(VyxWindowsDirectory(), "/srv/conf");
  h.Env = {"TMPDIR=/var/tmp", "XDG_CONFIG_HOME=relative"};  // not absolute: ignored, as XDG says
  EXPECT_EQ(VyxWindowsDirectory(), "/home/tester/.config");
  // A folder set by the program wins over the environment, and its trailing slash is dropped.
  // Setting a default object below brings the usual rules back.
  TVyxWindowsFolders f;
  f.Windows = "/opt/win/";
  VyxSetWindowsFolders(f);
  EXPECT_EQ(GetWindowsDirectory(buf, MAX_PATH), 8u);
  EXPECT_STREQ(buf, "/opt/win");
  VyxSetWindowsFolders(TVyxWindowsFolders());
  EXPECT_EQ(VyxSystemDirectory(), "/usr/lib");
  // "/usr/lib" has 8 characters, and the size needed adds one for the NUL.
  EXPECT_EQ(GetSystemDirectory(buf, 3), 9u);  // too small: the size needed
  // The temporary folder always ends in a slash here, added when TMPDIR lacks it, and the slash is
  // part of the length. Without TMPDIR it is "/tmp/".
  EXPECT_EQ(GetTempPath(MAX_PATH, buf), 9u);
  EXPECT_STREQ(buf, "/var/tmp/");
  h.Env.clear();
  EXPECT_EQ(GetTempPath(MAX_PATH, buf), 5u);
  EXPECT_STREQ(buf, "/tmp/");
}

TEST(Host, RealSourcesAnswer) {
  // No fake host is declared, so this is the source that reads the running system. Its values
  // differ between machines, so only their presence is checked.
  TVyxHostSource& h = VyxHost();
  EXPECT_TRUE(h.Memory().Valid);
  Double up = 0;
  EXPECT_TRUE(h.Uptime(up));
  EXPECT_GT(up, 0);
  Int64 boot = 0;
  EXPECT_TRUE(h.BootTime(boot));
  EXPECT_FALSE(h.Kernel().Release.empty());
  EXPECT_FALSE(h.HostName().empty());
  EXPECT_FALSE(h.Environment().empty());
}

}  // namespace
