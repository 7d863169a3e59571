/*
 * Checks the Windows, memory and power status objects by filling them from known facts and
 * comparing the rows, raw values and text dumps they give. A test first builds a TMachine, then
 * puts facts in its Host or registry, then calls Refresh (or a setter that refreshes) and reads
 * rows through RowText. Facts set after that call do not show until the next read. The Windows
 * version is process-wide state, so it goes in through the TMachine constructor and is reset by
 * the destructor. The last test drops the fake host and compares with the real machine.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "../win/FakeHost.h"
#include "../win/RegTestDir.h"
#include "VyxSysBaseComponent.h"
#include "VyxSysInfoProcs.h"
#include "VyxSysMemoryObject.h"
#include "VyxSysPowerStatusObject.h"
#include "VyxSysWindowsObject.h"

namespace {

// A fixed machine: fake host facts, a private registry, and the package's globals read from them.
struct TMachine {
  // Reg and Host are members so that both stand before the constructor body runs; the
  // reinitialization there then reads the private registry and the fake host.
  vyxtest::TTempRegistry Reg;
  vyxtest::TFakeHost Host;
  explicit TMachine(const TVyxWindowsVersion& V = TVyxWindowsVersion()) {
    // The version is set before the package reinitializes, because the globals are read again at
    // that moment. A test that needs another version must pass it here, not change it later.
    VyxSetWindowsVersion(V);
    VyxSysPackageReinitialize();
  }
  ~TMachine() {
    VyxResetWindowsVersion();
    VyxSysPackageReinitialize();
  }
  // Values is pasted as it is under the NT CurrentVersion key, so each entry must be a complete
  // .reg line ending in \r\n. The 9x install date lives under another key, and its test writes its
  // own file.
  void Seed(const String& Values) const {
    Reg.PutFile(HKEY_LOCAL_MACHINE, "Windows Registry Editor Version 5.00\r\n\r\n"
                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n" +
                                        Values);
  }
};

// Walks by position, so the result also fixes the order of the rows, not just their presence.
std::vector<String> Titles(TVyxSysObject& O) {
  std::vector<String> r;
  for (Integer i = 0; i < O.GetPropertiesCount(); ++i) r.push_back(O.GetPropTitle(i));
  return r;
}

// Looks the row up by ID, unlike the position-based getters, and keeps three outcomes apart: no
// such row, a row without data, and a row whose text may rightly be empty. Comparing with ""
// therefore also proves that the row is available.
String RowText(TVyxSysObject& O, Integer ID) {
  TVyxSysPropertyDesc* r = O.Properties()->PropertyByID(ID);
  if (!r) return "<no row>";
  return r->Available ? r->Text() : String("<unavailable>");
}

// ---- Windows object -------------------------------------------------------------------------------

TEST(WindowsObject, RowsAndTitles) {
  TMachine m;
  TVyxSysWindowsObject w;
  EXPECT_EQ(Titles(w), (std::vector<String>{
                           "Registered Owner", "Registered Company", "Product ID", "Product Name", "Product Name",
                           "Product Type", "Platform ID", "Product Suit Ident", "Major Version", "Minor Version",
                           "Build Number", "Version Name", "CSDVersion", "Service Pack Major Version",
                           "Service Pack Minor Version", "Install Date", "Last Boot", "Up Time", "System Folders",
                           "Environment", "Temp Directory", "System Directory", "Windows Directory"}));
  EXPECT_EQ(w.GetElementTitle(), "Windows");
  EXPECT_EQ(w.GetElementType(), itWindows);
  // Refresh has not been called yet: the rows and titles exist from construction, but none may
  // claim to hold data.
  for (Integer i = 0; i < w.GetPropertiesCount(); ++i) EXPECT_FALSE(w.GetPropAvailability(i));
}

TEST(WindowsObject, RefreshFromRegistryAndHost) {
  TMachine m;
  m.Seed(
      "\"RegisteredOwner\"=\"Ada\"\r\n\"RegisteredOrganization\"=\"Engines Ltd\"\r\n"
      "\"ProductID\"=\"55274-OEM-0011903-00102\"\r\n\"ProductName\"=\"Seeded Windows\"\r\n"
      "\"CurrentType\"=\"Uniprocessor Free\"\r\n\"InstallDate\"=dword:5f5e1000\r\n");
  m.Host.Env = {"A=1", "TMPDIR=/var/tmp"};
  TVyxSysWindowsObject w;
  std::vector<String> progress;
  w.Refresh();
  // The seeded registry strings must come through unchanged, each in its own row.
  EXPECT_EQ(RowText(w, wdiRegisteredOwner), "Ada");
  EXPECT_EQ(RowText(w, wdiRegisteredCompany), "Engines Ltd");
  EXPECT_EQ(RowText(w, wdiProductID), "55274-OEM-0011903-00102");
  EXPECT_EQ(RowText(w, wdiProductName), "Seeded Windows");
  EXPECT_EQ(RowText(w, wdiVersionName), "Uniprocessor Free");
  // The seeded dword 5f5e1000 is 1600000000 in decimal, a count of seconds since the Unix epoch.
  // The row shows the date without the time.
  EXPECT_EQ(RowText(w, wdiInstallDate), DateToStr(UnixToDateTime(1600000000, false)));
  // The machine's own system by name; the Windows numbers only as the compatibility level they are.
  EXPECT_EQ(RowText(w, wdiProductFullName), "Test Linux 1.0, Linux 6.1.0-test");
  EXPECT_EQ(w.CompatibilityName(), "Microsoft Windows XP Professional");
  // A TMachine built without arguments reports version 5.1 build 2600, platform 2, workstation.
  // The rows add the suffix so that these numbers are not taken for the real system's; the number
  // getter below returns the bare 2600.
  EXPECT_EQ(RowText(w, wdiPProductType), "WorkStation (compatibility level)");
  EXPECT_EQ(RowText(w, wdiPlatformID), "2 (compatibility level)");
  EXPECT_EQ(RowText(w, wdiMajorVersion), "5 (compatibility level)");
  EXPECT_EQ(RowText(w, wdiMinorVersion), "1 (compatibility level)");
  EXPECT_EQ(RowText(w, wdiBuildNumber), "2600 (compatibility level)");
  EXPECT_EQ(w.GetNumberValue(TVyxSysWindowsObject::niBuildNumber), 2600u);
  EXPECT_EQ(RowText(w, wdiCSDVersion), "Linux 6.1.0-test #1 SMP Test");
  EXPECT_EQ(RowText(w, wdiServicePackMajor), "0");
  EXPECT_EQ(RowText(w, wdiProductSuite), "");
  // The same span is 86400 + 7200 + 180 + 4 = 93784 seconds.
  EXPECT_EQ(RowText(w, wdiUpTimeString), "1 days 2 hours 3 minutes 4 seconds");
  EXPECT_EQ(RowText(w, wdiEnvironment), "A=1\r\nTMPDIR=/var/tmp\r\n");
  // Comes from TMPDIR in the fake environment, with a trailing slash added. The system and Windows
  // directories below have none.
  EXPECT_EQ(RowText(w, wdiTempDir), "/var/tmp/");
  EXPECT_EQ(RowText(w, wdiSysDir), "/usr/lib");
  EXPECT_EQ(RowText(w, wdiWinDir), "/home/tester/.config");
  String folders = RowText(w, wdiSystemFolders);
  // "Desktop=" is 8 characters, so the ninth being \r proves that the value after the equals sign
  // is empty.
  EXPECT_EQ(folders.substr(0, 9), "Desktop=\r");  // the fake home has no desktop
  EXPECT_NE(folders.find("\r\nControlPanel=\r\n"), String::npos);
  EXPECT_NE(folders.find("\r\nWindows=\r\n"), String::npos) << folders;  // not on disk, as AppData
  // This getter takes a position, as the loop in RowsAndTitles shows, so passing a row ID works as
  // long as the IDs follow the row order.
  EXPECT_TRUE(w.GetPropAvailability(wdiLastBoot));
}

TEST(WindowsObject, MissingValuesLeaveRowsUnavailableAndNeverRaise) {
  TMachine m;
  // Without this the fake host would supply an install date of its own, as
  // InstallDateFromHostWhenRegistryHasNone relies on, and the row would be available.
  m.Host.HaveInstall = false;
  TVyxSysWindowsObject w;
  EXPECT_NO_THROW(w.Refresh());
  EXPECT_EQ(RowText(w, wdiRegisteredOwner), "<unavailable>");
  EXPECT_EQ(RowText(w, wdiProductID), "<unavailable>");
  EXPECT_EQ(RowText(w, wdiInstallDate), "<unavailable>");
  EXPECT_EQ(RowText(w, wdiProductName), "Test Linux 1.0");  // os-release stands in
  EXPECT_EQ(RowText(w, wdiVersionName), "Linux 6.1.0-test x86_64");
  EXPECT_EQ(RowText(w, wdiProductFullName), "Test Linux 1.0, Linux 6.1.0-test");  // read after the gap
  // The plain getter has no way to say "unavailable" and gives an empty string; the difference
  // shows in the row.
  EXPECT_EQ(w.GetStringValue(TVyxSysWindowsObject::siOwner), "");
}

TEST(WindowsObject, MistypedInstallDateIsUnavailable) {
  TMachine m;
  m.Host.HaveInstall = false;
  // The types are swapped on purpose: text where a dword is expected and a dword where text is
  // expected. Each value must count as missing, without an exception and without being converted,
  // so the owner must not become "1".
  m.Seed("\"InstallDate\"=\"yesterday\"\r\n\"RegisteredOwner\"=dword:00000001\r\n");
  TVyxSysWindowsObject w;
  EXPECT_NO_THROW(w.Refresh());
  EXPECT_EQ(RowText(w, wdiInstallDate), "<unavailable>");
  EXPECT_EQ(RowText(w, wdiRegisteredOwner), "<unavailable>");
}

TEST(WindowsObject, InstallDateFromHostWhenRegistryHasNone) {
  TMachine m;
  // Nothing is seeded, so the registry has no InstallDate and the host's figure is used. When both
  // exist the registry wins, as RefreshFromRegistryAndHost shows.
  m.Host.Install = 1500000000;
  TVyxSysWindowsObject w;
  w.Refresh();
  EXPECT_EQ(w.GetDateValue(TVyxSysWindowsObject::diInstallDate), UnixToDateTime(1500000000, false));
}

TEST(WindowsObject, NineXInstallDateIsAPackedDosDate) {
  TVyxWindowsVersion v;
  // The platform decides more than the name: with it the install date is taken from
  // FirstInstallDateTime under the key without "NT", in another format.
  v.PlatformId = VER_PLATFORM_WIN32_WINDOWS;
  v.Major = 4;
  v.Minor = 10;
  TMachine m(v);
  // 2001-07-04 10:30:00: date word (21 << 9 | 7 << 5 | 4) = 0x2AE4, time word (10 << 11 | 30 << 5) = 0x53C0
  m.Reg.PutFile(HKEY_LOCAL_MACHINE,
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
                "\"FirstInstallDateTime\"=hex:c0,53,e4,2a\r\n");
  TVyxSysWindowsObject w;
  w.Refresh();
  // The value holds the time word first, each word low byte first: c0,53 is 0x53C0 and e4,2a is
  // 0x2AE4. The year field counts from 1980, so 21 gives 2001.
  EXPECT_EQ(w.GetDateValue(TVyxSysWindowsObject::diInstallDate), EncodeDateTime(2001, 7, 4, 10, 30, 0, 0));
  EXPECT_EQ(w.CompatibilityName(), "Microsoft Windows 98");
}

// One version record and the name expected for it. Id becomes part of the test's name, so it must
// be unique and hold just letters, digits and underscores.
struct TNameCase {
  const char* Id;
  DWORD Major, Minor;
  Byte Type;
  Word Suites;
  const char* FullName;
};

class WindowsFullName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(WindowsFullName, FollowsTheDecisionTable) {
  const TNameCase& c = GetParam();
  TVyxWindowsVersion v;
  v.Major = c.Major;
  v.Minor = c.Minor;
  v.ProductType = c.Type;
  v.SuiteMask = c.Suites;
  TMachine m(v);
  TVyxSysWindowsObject w;
  w.Refresh();
  EXPECT_EQ(w.CompatibilityName(), c.FullName);
  // The same text is expected for each case: the version record drives the compatibility name and
  // must not leak into the name of the real system.
  EXPECT_EQ(w.GetStringValue(TVyxSysWindowsObject::siProductFullName), "Test Linux 1.0, Linux 6.1.0-test");
}

// The cases pin the order of the decisions. With both Datacenter and Enterprise bits set,
// Datacenter wins; a domain controller is named as a server; Enterprise reads "Advanced Server"
// for 5.0 but "Enterprise" for 5.2 and 4.0. Version 6.0 falls back to the plain NT name, and
// product type 0 leaves the name without an edition.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsFullName,
    ::testing::ValuesIn(std::vector<TNameCase>{
        {"XPProfessional", 5, 1, VER_NT_WORKSTATION, 0, "Microsoft Windows XP Professional"},
        {"XPHome", 5, 1, VER_NT_WORKSTATION, VER_SUITE_PERSONAL, "Microsoft Windows XP Home Edition"},
        {"NT4Workstation", 4, 0, VER_NT_WORKSTATION, 0, "Microsoft Windows NT WorkStation 4.0"},
        {"W2KAdvancedServer", 5, 0, VER_NT_SERVER, VER_SUITE_ENTERPRISE,
         "Microsoft Windows 2000 Server Advanced Server Edition"},
        {"W2KDatacenterDC", 5, 0, VER_NT_DOMAIN_CONTROLLER, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE,
         "Microsoft Windows 2000 Server Datacenter Edition"},
        {"W2KStandard", 5, 0, VER_NT_SERVER, 0, "Microsoft Windows 2000 Server Standard Edition"},
        {"NetDatacenter", 5, 2, VER_NT_SERVER, VER_SUITE_DATACENTER,
         "Microsoft Windows .Net Server Server Datacenter Edition"},
        {"NetEnterprise", 5, 2, VER_NT_SERVER, VER_SUITE_ENTERPRISE,
         "Microsoft Windows .Net Server Server Enterprise Edition"},
        {"NetWeb", 5, 2, VER_NT_SERVER, VER_SUITE_BLADE, "Microsoft Windows .Net Server Server Web Edition"},
        {"NetStandard", 5, 2, VER_NT_SERVER, 0, "Microsoft Windows .Net Server Server Standard Edition"},
        {"NT4ServerEnterprise", 4, 0, VER_NT_SERVER, VER_SUITE_ENTERPRISE,
         "Microsoft Windows NT Server 4.0, Enterprise Edition"},
        {"NT4Server", 4, 0, VER_NT_SERVER, 0, "Microsoft Windows NT Server 4.0"},
        {"NT6StaysNT", 6, 0, VER_NT_WORKSTATION, 0, "Microsoft Windows NT Professional"},
        {"ProductTypeZero", 5, 1, 0, 0, "Microsoft Windows XP"},
    }),
    [](const auto& I) { return String(I.param.Id); });

TEST(WindowsObject, FailedExtendedQueryLeavesItsRowsUnavailable) {
  TVyxWindowsVersion v;
  // Takes away just the extended part of the record. The service pack and the compatibility name
  // depend on it and go missing, while the basic numbers, such as major version 5, stay readable.
  v.ExtendedAvailable = false;
  TMachine m(v);
  TVyxSysWindowsObject w;
  w.Refresh();
  EXPECT_EQ(w.CompatibilityName(), "");
  EXPECT_EQ(RowText(w, wdiProductFullName), "Test Linux 1.0, Linux 6.1.0-test");  // not from the version record
  EXPECT_EQ(RowText(w, wdiServicePackMajor), "<unavailable>");
  EXPECT_EQ(RowText(w, wdiMajorVersion), "5 (compatibility level)");
}

// One set of os-release values and a kernel release, with the full name expected from them. An
// empty map stands for a system without os-release, an empty Release for an unknown kernel.
struct TOsNameCase {
  const char* Id;
  std::map<String, String> OsRelease;
  const char* Release;
  const char* FullName;
};

class WindowsRealName : public ::testing::TestWithParam<TOsNameCase> {};

// The row that names the system names this machine's, from os-release and the kernel.
TEST_P(WindowsRealName, FromOsReleaseAndKernel) {
  TMachine m;
  m.Host.OsReleaseValues = GetParam().OsRelease;
  m.Host.Names.Release = GetParam().Release;
  TVyxSysWindowsObject w;
  w.Refresh();
  EXPECT_EQ(RowText(w, wdiProductFullName), GetParam().FullName);
  // Guards against a fallback to the compatibility name, which the table alone would show less
  // plainly.
  EXPECT_EQ(RowText(w, wdiProductFullName).find("Windows"), String::npos);
}

// PRETTY_NAME wins over NAME; without it NAME is joined with VERSION if there is one. The kernel
// follows after a comma, and the comma goes when either half is missing. With both missing the row
// is unavailable, not blank.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsRealName,
    ::testing::ValuesIn(std::vector<TOsNameCase>{
        {"PrettyName", {{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"}, {"NAME", "Debian"}}, "6.1.0-18-amd64",
         "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"},
        {"NameAndVersion", {{"NAME", "Fedora Linux"}, {"VERSION", "39 (Workstation Edition)"}}, "6.5.6",
         "Fedora Linux 39 (Workstation Edition), Linux 6.5.6"},
        {"NameOnly", {{"NAME", "Arch Linux"}}, "6.7.1-arch1", "Arch Linux, Linux 6.7.1-arch1"},
        {"NoOsRelease", {}, "6.1.0", "Linux 6.1.0"},
        {"NoKernelRelease", {{"PRETTY_NAME", "Alpine Linux v3.19"}}, "", "Alpine Linux v3.19"},
        {"Nothing", {}, "", "<unavailable>"},
    }),
    [](const auto& I) { return String(I.param.Id); });

TEST(WindowsObject, SuiteProductTypeAndSetters) {
  TVyxWindowsVersion v;
  v.ProductType = 0;
  v.SuiteMask = VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS;
  TMachine m(v);
  TVyxSysWindowsObject w;
  w.Refresh();
  EXPECT_EQ(w.GetSuiteString(), "Terminal, SingleUserTS");
  EXPECT_EQ(w.GetProductType(), "n/a");
  // The published properties accept a write but discard it. The owner stays empty because nothing
  // was seeded, and the major version stays 5, not 9.
  SetStrProp(&w, "RegisteredOwner", "Mallory");
  SetOrdProp(&w, "MajorVersion", 9);
  EXPECT_EQ(GetStrProp(&w, "RegisteredOwner"), "");
  EXPECT_EQ(GetOrdProp(&w, "MajorVersion"), 5);
}

TEST(WindowsObject, EnvironmentIsReadOnce) {
  TMachine m;
  m.Host.Env = {"ONE=1"};
  TVyxSysWindowsObject w;
  w.Refresh();
  // Changed between two refreshes of the same object: the second one must keep the list from the
  // first and not pick up TWO=2.
  m.Host.Env = {"TWO=2"};
  w.Refresh();
  EXPECT_EQ(RowText(w, wdiEnvironment), "ONE=1\r\n");
}

TEST(WindowsObject, ValuesDump) {
  TVyxWindowsVersion v;
  v.SuiteMask = VER_SUITE_SMALLBUSINESS | VER_SUITE_TERMINAL;
  v.CSDVersion = "Service Pack 2";
  v.ServicePackMajor = 2;
  TMachine m(v);
  m.Host.Env = {"X=1", "Y=a b"};
  // An InstallDate of 0 is a real date, the start of the Unix epoch, and must not be treated as
  // missing.
  m.Seed("\"RegisteredOwner\"=\"Ada\"\r\n\"InstallDate\"=dword:00000000\r\n");
  TVyxSysWindowsObject w;
  w.Refresh();
  TStringList s;
  w.GetValues(&s);
  ASSERT_EQ(s.Count(), 23);  // every published property but DisplayInfo
  EXPECT_EQ(s[0], "RegisteredOwner = Ada");
  // The dump follows the order of the published properties, not of the rows, and writes their raw
  // values. So this line has the service pack text where the row shows the kernel, and PlatformID
  // and ProductType carry no compatibility suffix.
  EXPECT_EQ(s[4], "CSDVersion = Service Pack 2");
  EXPECT_EQ(s[5], "PlatformID = 2");
  EXPECT_EQ(s[9], "ProductSuite = [spsSmallBusiness,spsTerminal]");
  // A list is written on one line separated by commas; an item with a space in it is quoted so
  // that it still reads as one item.
  EXPECT_EQ(s[10], "Environment = X=1,\"Y=a b\"");
  // Dates are dumped as the floating-point number behind TDateTime, not as date text.
  EXPECT_EQ(s[13], "InstallDate = " + FloatToStr(UnixToDateTime(0, false)));
  EXPECT_EQ(s[14], "WindowsDir = /home/tester/.config");
  EXPECT_EQ(s[16], "ServicePackMajor = 2");
  EXPECT_EQ(s[19], "ProductType = WorkStation");
  EXPECT_EQ(s[20], "ProductFullName = Test Linux 1.0, Linux 6.1.0-test");
  EXPECT_EQ(s[22], "UpTimeString = 1 days 2 hours 3 minutes 4 seconds");
  s.Clear();
  w.GetValuesEx(&s);
  EXPECT_EQ(s[5], "PlatformID: Cardinal = 2");
  EXPECT_EQ(s[9], "ProductSuite: TVyxSysProductSuites = [spsSmallBusiness,spsTerminal]");
  // The first 22 characters are the name, the type and the equals sign; the moment of the boot
  // itself is not compared.
  EXPECT_EQ(s[12].substr(0, 22), "LastBoot: TDateTime = ");
}

// ---- Memory object --------------------------------------------------------------------------------

TVyxMemoryFacts Facts(UInt64 Total, UInt64 Avail) {
  TVyxMemoryFacts f;
  f.Valid = true;
  f.MemTotal = Total;
  f.MemAvailable = Avail;
  f.CommitLimit = 3072;
  f.CommittedAS = 512;
  f.ProcessVmSize = 1536;
  f.AddressSpaceTop = 0x800000000000ull;
  f.MinAddress = 65536;
  f.PageSize = 4096;
  return f;
}

TEST(MemoryObject, RowsInEachFormat) {
  TMachine m;
  m.Host.Mem = Facts(6442450944ull, 2560);  // 6 GB total: past 32 bits
  TVyxSysMemoryObject o;
  EXPECT_EQ(Titles(o).size(), 12u);
  EXPECT_EQ(o.GetPropTitle(0), "TotalPhysicalMemory");
  struct {
    TVyxSysMemoryDisplayFormat Format;
    const char *Total, *Avail, *Page;
  } cases[] = {{mdfByte, "6442450944 Bytes", "2560 Bytes", "3072 Bytes"},
               {mdfKB, "6291456 KB", "2 KB", "3 KB"},  // 2.5 KB to the even 2
               {mdfMB, "6144 MB", "0 MB", "0 MB"}};
  for (auto& c : cases) {
    SCOPED_TRACE(Integer(c.Format));
    o.SetDisplayFormat(c.Format);
    // A new object is already in mdfByte, so setting that format is not relied on to fill the
    // rows. For KB and MB the change of format does the refresh.
    if (c.Format == mdfByte) o.Refresh();
    EXPECT_EQ(RowText(o, mlpidTotalPhysicalMemory), c.Total);
    EXPECT_EQ(RowText(o, mlpidAvailablePhysicalMemory), c.Avail);
    EXPECT_EQ(RowText(o, mlpidTotalPageFile), c.Page);
    // (6442450944 - 2560) / 6442450944 is just under 1 and rounds up to 100.
    EXPECT_EQ(RowText(o, mlpidMemoryLoad), "100%");
    // The page size and granularity stay in bytes and the addresses stay plain numbers, whatever
    // the display format.
    EXPECT_EQ(RowText(o, mlpidPageSize), "4096 Bytes");
    EXPECT_EQ(RowText(o, mlpidAllocationGranularity), "4096 Bytes");
    EXPECT_EQ(RowText(o, mlpidMinAppAddress), "65536");
    // The highest usable address leaves one page free below the top: 140737488355328 - 4096 - 1 =
    // 140737488351231.
    EXPECT_EQ(RowText(o, mlpidMaxAppAddress), IntToStr(Int64(0x800000000000ll - 4096 - 1)));
  }
}

TEST(MemoryObject, FormatChangeRefreshesAtOnce) {
  TMachine m;
  m.Host.Mem = Facts(536870912, 268435456);
  TVyxSysMemoryObject o;
  EXPECT_FALSE(o.GetPropAvailability(0));
  o.SetDisplayFormat(mdfMB);
  // Filled without a call to Refresh: 536870912 / 1048576 = 512, with half of it available.
  EXPECT_EQ(RowText(o, mlpidTotalPhysicalMemory), "512 MB");
  EXPECT_EQ(RowText(o, mlpidMemoryLoad), "50%");
}

TEST(MemoryObject, LiveReadReadsAgainOnEveryGet) {
  TMachine m;
  m.Host.Mem = Facts(1000, 500);
  TVyxSysMemoryObject o;
  o.Refresh();
  m.Host.Mem = Facts(2000, 500);
  // Still the 1000 from the last Refresh, although the host has changed. Once LiveRead is on, the
  // getter and the published property both read the host again.
  EXPECT_EQ(o.GetValue(1), 1000);
  o.LiveRead = true;
  EXPECT_EQ(o.GetValue(1), 2000);
  EXPECT_EQ(GetInt64Prop(&o, "TotalPhysicalMemory"), 2000);
}

// Halves go to the even neighbour: 1536 bytes are 1.5 KB and give 2, 2560 are 2.5 and also give 2,
// 3584 are 3.5 and give 4. Other fractions go to the nearest, so 1023 bytes give 1 KB. The
// 5368709120 case needs 64-bit arithmetic.
TEST(MemoryObject, Rounding) {
  struct {
    Int64 Amount;
    TVyxSysMemoryDisplayFormat Format;
    Int64 Result;
  } cases[] = {{1536, mdfKB, 2}, {2560, mdfKB, 2}, {3584, mdfKB, 4}, {1023, mdfKB, 1},
               {1572864, mdfMB, 2}, {2621440, mdfMB, 2}, {5368709120LL, mdfMB, 5120}, {7, mdfByte, 7}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Amount);
    EXPECT_EQ(VyxSysMemoryInFormat(c.Amount, c.Format), c.Result);
  }
}

TEST(MemoryObject, DisplayInfoLimitsRowsNotTheDump) {
  TMachine m;
  m.Host.Mem = Facts(1000, 250);
  TVyxSysMemoryObject o;
  o.SetDisplayInfo(TVyxSysMemoryDisplayInfos{mlpidMemoryLoad});
  o.Refresh();
  ASSERT_EQ(o.GetPropertiesCount(), 1);
  // Positions count just the rows shown, so 0 is now the memory load, while in a full object it is
  // the total physical memory. The load is (1000 - 250) / 1000 = 75%.
  EXPECT_EQ(o.GetPropText(0), "75%");
  TStringList s;
  o.GetValues(&s);
  EXPECT_EQ(s.Text(),
            "MemoryLoad = 75\r\nTotalPhysicalMemory = 1000\r\nAvailablePhysicalMemory = 250\r\n"
            "TotalPageFile = 3072\r\nAvailablePageFile = 2560\r\nTotalVirtual = " +
                IntToStr(Int64(0x800000000000ll - 65536)) + "\r\nAvailableVirtual = " +
                IntToStr(Int64(0x800000000000ll - 65536 - 1536)) +
                "\r\nPageSize = 4096\r\nAllocationGranularity = 4096\r\nMinAppAddress = 65536\r\n"
                "MaxAppAddress = " + IntToStr(Int64(0x800000000000ll - 4097)) +
                "\r\nAvailExtendedVirtual = 0\r\nMemoryFormat = mdfByte\r\n");
  // Indexes 12 and -1 lie just outside the 12 rows of a full object; they give 0 and do not raise.
  EXPECT_EQ(o.GetValue(12), 0);
  EXPECT_EQ(o.GetValue(-1), 0);
}

TEST(MemoryObject, FailedQueryIsNotShownAsData) {
  TMachine m;  // the fake host has no memory facts
  TVyxSysMemoryObject o;
  o.Refresh();
  EXPECT_EQ(RowText(o, mlpidTotalPhysicalMemory), "<unavailable>");
  EXPECT_EQ(RowText(o, mlpidMemoryLoad), "<unavailable>");
  // The page size does not depend on the failed query: it comes from the running system, so the
  // expected value is asked from sysconf and not written as a constant.
  EXPECT_EQ(RowText(o, mlpidPageSize), IntToStr(Integer(sysconf(_SC_PAGESIZE))) + " Bytes");
}

// ---- Power status object --------------------------------------------------------------------------

TVyxPowerSupply Supply(const String& Type, Integer Online, const String& Status, Integer Capacity) {
  TVyxPowerSupply p;
  p.Type = Type;
  p.Online = Online;
  p.Present = Type == "Battery" ? 1 : -1;
  p.Status = Status;
  p.Capacity = Capacity;
  return p;
}

TEST(PowerStatusObject, DesktopWithoutBattery) {
  TMachine m;
  m.Host.Supplies = {Supply("Mains", 1, "", -1)};
  TVyxSysPowerStatusObject o;
  EXPECT_EQ(Titles(o), (std::vector<String>{"ACLineStatus", "BatteryFlags", "BatteryLifePercent", "BatteryLifeTime",
                                            "BatteryFullLifeTime"}));
  o.Refresh();
  EXPECT_EQ(RowText(o, ppidACLineStatus), "Online");
  EXPECT_EQ(RowText(o, ppidBatteryFlags), "No System Battery");
  EXPECT_EQ(RowText(o, ppidBatterLifePercent), "Unknown");
  EXPECT_EQ(RowText(o, ppidBatteryLifeTime), "Unknown");
  EXPECT_EQ(RowText(o, ppidBatteryFullLifeTime), "Unknown");
  TStringList s;
  o.GetValues(&s);
  // Shows the raw markers behind the "Unknown" rows: 255 for the percentage and 4294967295, the
  // highest 32-bit value, for both times.
  EXPECT_EQ(s.Text(),
            "ACLineStatus = lsOnline\r\nBatteryFlags = [bfNoSystemBat]\r\nBatteryLifePercent = 255\r\n"
            "BatteryLifeTime = 4294967295\r\nBatteryFullLifeTime = 4294967295\r\n");
}

TEST(PowerStatusObject, ChargingLaptop) {
  TMachine m;
  m.Host.Supplies = {Supply("Mains", 1, "", -1), Supply("Battery", -1, "Charging", 90)};
  TVyxSysPowerStatusObject o;
  o.Refresh();
  // 90 percent sets the high flag and the status adds charging. The row joins flag texts without a
  // separator.
  EXPECT_EQ(RowText(o, ppidBatteryFlags), "HighCharging");
  EXPECT_EQ(RowText(o, ppidBatterLifePercent), "90");
  EXPECT_EQ(o.GetBatteryFlags(), (TVyxBatteryFlags{bfHigh, bfCharging}));
}

TEST(PowerStatusObject, DischargingWithKnownRate) {
  TMachine m;
  TVyxPowerSupply b = Supply("Battery", -1, "Discharging", 50);
  // Time is energy over power, in hours, times 3600: 20000000 / 10000000 = 2 hours = 7200 seconds
  // left, and 40000000 / 10000000 = 4 hours = 14400 seconds from full.
  b.EnergyNow = 20000000;
  b.EnergyFull = 40000000;
  b.PowerNow = 10000000;
  m.Host.Supplies = {Supply("Mains", 0, "", -1), b};
  TVyxSysPowerStatusObject o;
  o.Refresh();
  EXPECT_EQ(RowText(o, ppidACLineStatus), "Offline");
  // 50 percent is neither high nor low, and the battery is not charging, so no flag is set and the
  // text is empty but available.
  EXPECT_EQ(RowText(o, ppidBatteryFlags), "");
  EXPECT_EQ(RowText(o, ppidBatteryLifeTime), "7200");
  EXPECT_EQ(RowText(o, ppidBatteryFullLifeTime), "14400");
}

TEST(PowerStatusObject, FailedQueryIsNotOfflineAtZero) {
  TMachine m;
  m.Host.PowerReadable = false;
  TVyxSysPowerStatusObject o;
  o.Refresh();
  EXPECT_FALSE(o.QuerySucceeded());
  for (Integer i = 0; i < o.GetPropertiesCount(); ++i) EXPECT_FALSE(o.GetPropAvailability(i));
  EXPECT_EQ(o.GetACLineStatus(), lsUnknown);
  // The set must hold bfUnknown and not be empty, since an empty set is what a half-full
  // discharging battery gives.
  EXPECT_EQ(o.GetBatteryFlags(), TVyxBatteryFlags{bfUnknown});
}

// 255 has every bit set but gives a single text, so it must be recognized as a whole before its
// bits are looked at. Combined flags are joined in a fixed order, and 0 gives an empty text.
TEST(PowerStatusObject, FlagTexts) {
  struct {
    Byte Flag;
    const char* Text;
  } cases[] = {{255, "Unkown"}, {128, "No System Battery"}, {1 | 8, "HighCharging"}, {0, ""}, {2 | 4, "LowCritical"}};
  for (auto& c : cases) {
    SCOPED_TRACE(Integer(c.Flag));
    EXPECT_EQ(BatteryFlagsToStr(VyxBatteryFlagsOf(c.Flag)), c.Text);
  }
  EXPECT_EQ(ACLineStatusToStr(lsOffline), "Offline");
  EXPECT_EQ(ACLineStatusToStr(lsUnknown), "Unknown");
}

// ---- Progress ---------------------------------------------------------------------------------------

class THolder : public TVyxSysBaseComponent {
  VYX_CLASS(THolder, TVyxSysBaseComponent)
  THolder(TComponent* AOwner, TVyxSysObject* O) : TVyxSysBaseComponent(AOwner) {
    SetSysObject(O);
    InitSysObject();
  }
};
VYX_IMPLEMENT_CLASS(THolder)

std::vector<String> ProgressOf(TVyxSysObject* O) {
  THolder h(nullptr, O);
  std::vector<String> seen;
  h.OnProgress = [&](TObject*, const String& C, Integer Max, Integer Pos) {
    seen.push_back(C + ":" + IntToStr(Max) + ":" + IntToStr(Pos));
  };
  h.Refresh();
  return seen;
}

// Each sequence starts at 0 and closes with an empty caption at position 0, which clears the
// display. The steps between differ by object, and the 40 in the memory sequence appears just when
// the fallback is used.
TEST(DataObjects, ProgressReports) {
  TMachine m;
  m.Host.Mem = Facts(1000, 500);
  EXPECT_EQ(ProgressOf(new TVyxSysMemoryObject()),
            (std::vector<String>{"Memory:100:0", "Memory:100:80", ":100:0"}));
  m.Host.Mem = TVyxMemoryFacts();  // the extended query fails: the fallback reports 40
  EXPECT_EQ(ProgressOf(new TVyxSysMemoryObject()),
            (std::vector<String>{"Memory:100:0", "Memory:100:40", "Memory:100:80", ":100:0"}));
  EXPECT_EQ(ProgressOf(new TVyxSysWindowsObject()),
            (std::vector<String>{"Windows:100:0", "Windows:100:100", ":100:0"}));
  EXPECT_EQ(ProgressOf(new TVyxSysPowerStatusObject()),
            (std::vector<String>{"Power Status:100:0", "Power Status:100:40", "Power Status:100:80", ":100:0"}));
}

// ---- This machine -----------------------------------------------------------------------------------

TEST(RealMachine, ObjectsRefreshWithoutError) {
  // The registry stays private even here, so no installed values can be relied on; ProductName
  // must still be available from the host's own facts.
  vyxtest::TTempRegistry reg;
  VyxSysPackageReinitialize();
  TVyxSysWindowsObject w;
  TVyxSysMemoryObject mem;
  TVyxSysPowerStatusObject pow;
  EXPECT_NO_THROW(w.Refresh());
  EXPECT_NO_THROW(mem.Refresh());
  EXPECT_NO_THROW(pow.Refresh());
  EXPECT_TRUE(w.GetPropAvailability(wdiProductName));
  EXPECT_FALSE(w.GetPropText(wdiEnvironment).empty());
  EXPECT_TRUE(mem.GetPropAvailability(mlpidTotalPhysicalMemory));
  // An independent figure for total memory, in bytes. The shell starts even if the command does
  // not exist, so a missing tool shows up as no output, not as a null pointer.
  FILE* p = popen("free -b 2>/dev/null", "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  unsigned long long total = 0;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "Mem: %llu", &total) == 1) break;
  pclose(p);
  // Skips just the comparison with free; the checks above have already run.
  if (total == 0) GTEST_SKIP() << "free gave no figures";
  Int64 ours = mem.GetValue(1);
  // Value 7 is the page size, so the two totals may differ by at most one page.
  EXPECT_LE(std::llabs(ours - Int64(total)), mem.GetValue(7));
  EXPECT_EQ(mem.GetPropText(mlpidTotalPhysicalMemory), IntToStr(ours) + " Bytes");
}

}  // namespace
