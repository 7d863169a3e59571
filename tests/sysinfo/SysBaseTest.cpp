/*
 * Exercises the free functions and lookup tables behind the system information classes, from
 * platform detection and folder lists to window centring and translated texts. Where an answer
 * depends on the machine, a test creates a TFakeHost, sets its fields and then calls the function,
 * which answers from those fields. Globals such as VyxSysComputerName and the titles in
 * VyxSysWindowsProps are filled by VyxSysPackageReinitialize, so it has to run after a change of
 * host or texts and before they are read. TZ and the replaced texts belong to the whole process,
 * so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../win/FakeHost.h"
#include "VyxSysInfoProcs.h"
#include "VyxSysWindowsObject.h"

namespace {

// Only NT 5.0, 5.1 and 5.2 have a value of their own here; older, newer and unlisted NT versions
// such as 5.3 fall back to pfWinNT.
TEST(SysBase, PlatformDetection) {
  struct {
    DWORD Id, Major, Minor;
    TVyxSysPlatform Platform;
  } cases[] = {{VER_PLATFORM_WIN32_NT, 5, 0, pfWin2K},         {VER_PLATFORM_WIN32_NT, 5, 1, pfWinXP},
               {VER_PLATFORM_WIN32_NT, 5, 2, pfWinNetServer},  {VER_PLATFORM_WIN32_NT, 5, 3, pfWinNT},
               {VER_PLATFORM_WIN32_NT, 6, 0, pfWinNT},         {VER_PLATFORM_WIN32_NT, 4, 0, pfWinNT},
               {VER_PLATFORM_WIN32_WINDOWS, 4, 0, pfWin95},    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, pfWin98},
               {VER_PLATFORM_WIN32_WINDOWS, 4, 90, pfWinME}};
  for (auto& c : cases) {
    SCOPED_TRACE(IntToStr(c.Major) + "." + IntToStr(c.Minor));
    EXPECT_EQ(VyxSysDetectPlatform(c.Id, c.Major, c.Minor), c.Platform);
  }
  EXPECT_STREQ(sVyxSysPlatform[pfWinXP], "Windows XP");
}

TEST(SysBase, GlobalsAtLoad) {
  vyxtest::TFakeHost host;
  host.Host = "";
  VyxSysPackageReinitialize();
  EXPECT_TRUE(VyxSysIsWinNT);
  EXPECT_EQ(VyxSysPlatform, pfWinXP);
  EXPECT_EQ(VyxSysComputerName, "Unknown");
  // The function shares its name with the global checked above, hence the qualifier.
  EXPECT_EQ(VyxSysInfoProcs::VyxSysComputerName(), "Unknown");
  EXPECT_EQ(VyxSysWindowsPath, "/home/tester/.config");
  EXPECT_EQ(sVyxSysProductType[0], "n/a");
  EXPECT_EQ(sVyxSysProductType[3], "Domain Controller");
  host.Host = "box";
  host.User = "";
  VyxSysPackageReinitialize();
  EXPECT_EQ(VyxSysComputerName, "BOX");
  EXPECT_EQ(VyxSysUserName(), "Unknown");
  // VyxSysUserName asks the host on each call, so no reinitialize is needed between the two names.
  host.User = "ada";
  EXPECT_EQ(VyxSysUserName(), "ada");
}

TEST(SysBase, FolderTable) {
  EXPECT_EQ(sVyxSysFolder[ssfPersonal], "MyDocuments");
  EXPECT_EQ(sVyxSysFolder[ssfMyDocuments], "MyDocuments");
  EXPECT_EQ(sVyxSysFolder[ssfNetworkNeighborhood], "NetHood");
  EXPECT_EQ(sVyxSysFolder[ssfSystem], "System");
  // The numbers are the shell's own CSIDL constants in decimal, for instance 37 for 0x25, so they
  // must not be renumbered to suit the enum.
  EXPECT_EQ(VyxSysFolderCSIDL[ssfInternet], 1);
  EXPECT_EQ(VyxSysFolderCSIDL[ssfMyVideo], 14);
  EXPECT_EQ(VyxSysFolderCSIDL[ssfProfiles], 62);
  EXPECT_EQ(VyxSysFolderCSIDL[ssfSystem], 37);
}

TEST(SysBase, SystemFoldersAppendOneLineEach) {
  char t[] = "/tmp/vyxfold-XXXXXX";
  std::string home = mkdtemp(t);
  std::filesystem::create_directories(home + "/Desktop");
  vyxtest::TFakeHost host;
  host.Home = home;
  host.Env = {"HOME=" + home};
  TStringList s;
  s.Add("first");
  VyxSysSystemFolders(&s);
  // One line was there before and 45 folders are appended, so a folder's line sits at 1 plus its
  // enum value. That holds only because a folder without a path still gets a line, with nothing
  // after the equals sign.
  ASSERT_EQ(s.Count(), 46);
  EXPECT_EQ(s[0], "first");
  EXPECT_EQ(s[1], "Desktop=" + home + "/Desktop");
  EXPECT_EQ(s[1 + ssfControlPanel], "ControlPanel=");
  EXPECT_EQ(s[1 + ssfFavorites], "Favorites=");
  EXPECT_EQ(s[1 + ssfProfile], "Profile=" + home);
  EXPECT_EQ(VyxSysGetSpecialFolderPath(ssfPrinters), "");
  VyxSysSystemFolders(nullptr);
  std::filesystem::remove_all(home);
}

TEST(SysBase, EnvironmentInBlockOrder) {
  vyxtest::TFakeHost host;
  host.Env = {"Z=26", "A=1", "=C:=C:\\odd"};
  TStringList s;
  s.Add("old");
  VyxSysEnvironment(&s);
  // Unlike the folder list, this call replaces what the list held. The block's order is kept
  // unsorted, and an entry that starts with an equals sign passes through whole.
  EXPECT_EQ(s.Text(), "Z=26\r\nA=1\r\n=C:=C:\\odd\r\n");
  VyxSysEnvironment(nullptr);
}

TEST(SysBase, BootTime) {
  vyxtest::TFakeHost host;
  host.UptimeSeconds = 43200;
  EXPECT_DOUBLE_EQ(VyxSysTimeElapsedSinceBoot(), 0.5);
  TDateTime boot = VyxSysLastBootTime();
  // 43200 s is half of a day's 86400; the two seconds of slack cover the clock moving on between
  // the two readings.
  EXPECT_NEAR(boot, Now() - 0.5, 2.0 / SecsPerDay);
  host.HaveUptime = false;
  EXPECT_EQ(VyxSysTimeElapsedSinceBoot(), 0);
  // With no uptime the boot time is 0 as well, not the current time minus zero.
  EXPECT_EQ(VyxSysLastBootTime(), 0);
}

TEST(SysBase, UnixTimeUsesTheZoneRulesOfThatInstant) {
  const char* old = getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_DOUBLE_EQ(VyxSysUnixTimeToDateTime(0), 25569.0);
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // Day 25569 is 1970-01-01 counted from 1899-12-30; Berlin was one hour ahead of UTC then, which
  // adds 1/24.
  EXPECT_DOUBLE_EQ(VyxSysUnixTimeToDateTime(0), 25569.0 + 1.0 / 24);
  // 2020-07-01 00:00 UTC is 02:00 summer time, whatever the season now
  EXPECT_NEAR(VyxSysUnixTimeToDateTime(1593561600), EncodeDateTime(2020, 7, 1, 2, 0, 0, 0), 1e-9);
  // An unset TZ must be unset again, since an empty one means something else to the C library.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(SysBase, LongPathName) {
  char t[] = "/tmp/vyxlong-XXXXXX";
  std::string dir = mkdtemp(t);
  std::filesystem::create_directories(dir + "/Sub Dir");
  struct {
    std::string In, Out;
  } cases[] = {{"", ""},
               {"/", ""},
               {dir + "/Sub Dir", dir + "/Sub Dir"},
               {dir + "/Sub Dir/", dir + "/Sub Dir/"},
               {dir + "/Missing", dir + "/Missing"},
               {dir + "/S*", dir + "/S*"},  // a literal name, never a pattern
               {"relative/path", "relative/path"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(VyxSysGetLongPathName(c.In), c.Out);
  }
  std::filesystem::remove_all(dir);
  vyxtest::TFakeHost host;
  host.Env = {"TMPDIR=/tmp"};
  EXPECT_EQ(VyxSysTempPath(), "/tmp/");
}

// The child is centred on its parent, then pushed back inside the monitor. ParentAtRightEdge: left
// is 900 + (200 - 300) / 2 = 850, which would end at 1150, so it moves to 1024 - 300 = 724. A
// child larger than the monitor keeps the left and top edges. HalvesTowardsZero: (3 - 6) / 2 is
// -1, giving 10 - 1 = 9, where rounding down would give 8.
TEST(SysBase, CentringKeepsTheChildOnItsMonitor) {
  const TRect primary(0, 0, 1024, 768);
  const TRect second(1024, -200, 2944, 880);  // a monitor right of the first, higher up
  struct {
    const char* Id;
    TRect Monitor, Parent, Child, Result;
  } cases[] = {
      {"Centred", primary, TRect(100, 100, 500, 400), TRect(0, 0, 200, 100), TRect(200, 200, 400, 300)},
      {"LargerThanMonitor", primary, TRect(0, 0, 100, 100), TRect(0, 0, 2000, 1000), TRect(0, 0, 2000, 1000)},
      {"ParentAtRightEdge", primary, TRect(900, 100, 1100, 300), TRect(0, 0, 300, 100), TRect(724, 150, 1024, 250)},
      {"ParentOffLeft", primary, TRect(-300, -300, -100, -100), TRect(0, 0, 100, 100), TRect(0, 0, 100, 100)},
      {"HalvesTowardsZero", primary, TRect(10, 10, 13, 13), TRect(0, 0, 6, 6), TRect(9, 9, 15, 15)},
      {"SecondMonitor", second, TRect(2800, -300, 2900, -250), TRect(0, 0, 300, 200), TRect(2644, -200, 2944, 0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(VyxSysCenterChildBounds(c.Monitor, c.Parent, c.Child), c.Result);
  }
  EXPECT_EQ(VyxSysCenterFormBounds(primary, TRect(5, 5, 205, 105)), TRect(412, 334, 612, 434));
  EXPECT_EQ(VyxSysCenterFormBounds(primary, TRect(0, 0, 1100, 800)), TRect(-38, -16, 1062, 784));  // no clamping
  EXPECT_EQ(VyxSysCenterFormBounds(second, TRect(0, 0, 200, 100)), TRect(1884, 290, 2084, 390));
}

TEST(SysConst, TranslationReplacesTextsByName) {
  TStringList t;
  t.Add("sVyxSysWinPropTitleRegisteredOwner=Eigentümer");
  t.Add("sVyxSysElapsedTime=%d T, %d:%d:%d");
  t.Add("nonsense line");
  VyxSetResStrings(&t);
  // The titles are copied out of the texts, so the table has to be filled again after a change;
  // after the reset below too, or the translation would stay in it.
  VyxSysPackageReinitialize();
  EXPECT_EQ(VyxSysWindowsProps[wdiRegisteredOwner].Title, "Eigentümer");
  TVyxSysWindowsObject w;
  EXPECT_EQ(w.GetPropTitle(0), "Eigentümer");
  EXPECT_EQ(String(sVyxSysUnknown), "Unknown");
  VyxResetResStrings();
  VyxSysPackageReinitialize();
  EXPECT_EQ(VyxSysWindowsProps[wdiRegisteredOwner].Title, "Registered Owner");
}

// A translated catalogue is outside input: a huge placeholder index in it is kept literally.
TEST(SysConst, TranslatedTextWithHugeIndexIsKept) {
  TStringList t;
  t.Add("sVyxSysElapsedTime=%99999999999999999999:d days");
  VyxSetResStrings(&t);
  TVyxSysWindowsObject w;
  String text;
  EXPECT_NO_THROW(text = w.GetUptimeString());
  EXPECT_EQ(text, "%99999999999999999999:d days");
  VyxResetResStrings();
}

// Width and precision are accepted but not applied. An explicit index also moves the running
// position: after %2:s takes c, the plain %s takes d. 4294967296 is 2 to the 32nd and would wrap
// to 0 in 32 bits, wrongly picking a.
TEST(SysConst, FillTextByPosition) {
  struct {
    const char* Text;
    std::initializer_list<String> Values;
    const char* Result;
  } cases[] = {{"%d days %d hours", {"1", "2"}, "1 days 2 hours"},
               {"%d days %d hours %d min", {"1"}, "1 days  hours  min"},  // missing values are left out
               {"no placeholder", {"1", "2"}, "no placeholder"},
               {"100%% sure %s", {"x"}, "100% sure x"},
               {"%1:s before %0:s", {"a", "b"}, "b before a"},
               {"%5d|%-3s|%.2f", {"1", "2", "3"}, "1|2|3"},
               {"a % b", {"x"}, "a % b"},
               {"%n%%", {"q"}, "q%"},
               // an index past any list is a bad placeholder from outside: kept as written
               {"x %99999999999999999999:d y", {"a"}, "x %99999999999999999999:d y"},
               {"%4294967296:s|%0:s", {"a"}, "%4294967296:s|a"},
               {"%2:s|%s", {"a", "b", "c", "d"}, "c|d"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(VyxFillText(c.Text, c.Values), c.Result);
  }
}

}  // namespace
