// The .reg files as other tools write and read them: text outside the code page, string escapes,
// damaged files, and reading time that grows with the file, not faster.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "CodePage.h"
#include "RegTestDir.h"
#include "Registry.h"
#include "VyxGrowthTest.h"

namespace {

using vyxtest::TTempRegistry;

std::string Slurp(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Fixture(const char* Name) { return Slurp(std::string(VYX_TEST_SOURCE_DIR "/fixtures/") + Name); }

// A UTF-16LE file with its mark as UTF-8 text.
std::string Utf16FileToUtf8(const std::string& Raw) {
  EXPECT_EQ(Raw.substr(0, 2), "\xFF\xFE");
  WideString w;
  for (size_t i = 2; i + 1 < Raw.size(); i += 2) w += WideChar(Byte(Raw[i]) | (Byte(Raw[i + 1]) << 8));
  return WideToUtf8(w);
}

std::string Utf8ToUtf16File(const std::string& Utf8) {
  std::string r = "\xFF\xFE";
  for (WideChar c : Utf8ToWide(Utf8)) {
    r += char(c & 0xFF);
    r += char(c >> 8);
  }
  return r;
}

// The 8-bit data of a value, or "<missing>".
std::string Query(HKEY Key, const char* Name, DWORD* Type = nullptr) {
  DWORD size = 0, type = 0;
  if (RegQueryValueEx(Key, Name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "<missing>";
  std::string d(size, '\0');
  EXPECT_EQ(RegQueryValueEx(Key, Name, nullptr, &type, reinterpret_cast<Byte*>(d.data()), &size), ERROR_SUCCESS);
  if (Type) *Type = type;
  return d;
}

HKEY Open(const char* Path, HKEY Root = HKEY_CURRENT_USER) {
  HKEY k = 0;
  EXPECT_EQ(RegOpenKeyEx(Root, Path, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS) << Path;
  return k;
}

// ---- Every type as regedit exported it ------------------------------------------------------------

struct TTypeCase {
  const char* Id;
  const char* Name;
  DWORD Type;
  std::string Data;  // as the 8-bit functions give it
};

const TTypeCase kTypeCases[] = {
    {"Default", "", REG_SZ, std::string("Default text\0", 13)},
    {"BackslashPairStaysPair", "Backslash", REG_SZ, std::string("a\\nb\0", 5)},
    {"Qword", "Big", REG_QWORD, std::string("\1\2\3\4\5\6\7\x08", 8)},
    {"Binary", "Blob", REG_BINARY, std::string("\0\1\2\x7f\x80\xff", 6)},
    {"CjkReadsAsQuestionMarks", "CJK", REG_SZ, std::string("?????\0", 6)},
    {"Dword", "Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
    {"CyrillicReadsAsQuestionMarks", "Cyrillic", REG_SZ, std::string("??????, ???\0", 12)},
    {"EmptyString", "Empty", REG_SZ, std::string("\0", 1)},
    {"Expand", "Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
    {"EscapedLineBreak", "Lines", REG_SZ, std::string("l1\r\nl2\0", 7)},
    {"CodePageTextConverts", "Mixed", REG_SZ, std::string("caf\xE9 \x96 \x80" "5\0", 10)},
    {"MultiString", "Multi", REG_MULTI_SZ, std::string("one\0???\0\0", 9)},
    {"None", "None", REG_NONE, std::string()},
    {"EscapedQuote", "Quote", REG_SZ, std::string("say \"hi\"\0", 9)},
    {"RawTab", "Tab", REG_SZ, std::string("a\tb\0", 4)},
};

class RegeditTypes : public ::testing::TestWithParam<TTypeCase> {};

TEST_P(RegeditTypes, ReadFromRegeditExport) {
  TTempRegistry reg;
  reg.PutFile(HKEY_CURRENT_USER, Fixture("regedit-export.reg"));
  HKEY k = Open("Software\\Tarrowby");
  DWORD type = 99;
  EXPECT_EQ(Query(k, GetParam().Name, &type), GetParam().Data);
  EXPECT_EQ(type, GetParam().Type);
  EXPECT_TRUE(VyxRegFileErrors(HKEY_CURRENT_USER).empty());
  RegCloseKey(k);
}

INSTANTIATE_TEST_SUITE_P(Table, RegeditTypes, ::testing::ValuesIn(kTypeCases),
                         [](const auto& I) { return std::string(I.param.Id); });

// regedit's export, as this registry writes it back after a change elsewhere in the root: every
// value as it was, text outside the code page included. Only the escaped line break becomes hex(1)
// and the empty parent key gets its own section.
TEST(RegistryText, UnrelatedChangeWritesEveryValueBackExactly) {
  TTempRegistry reg;
  std::string theirs = Fixture("regedit-export.reg");
  reg.PutFile(HKEY_CURRENT_USER, theirs);
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Other", true));
    r.WriteString("Touched", "yes");
  }
  std::string expected = Utf16FileToUtf8(theirs);
  expected.replace(expected.find("\"Lines\"=\"l1\\r\\nl2\""), 18,
                   "\"Lines\"=hex(1):6c,00,31,00,0d,00,0a,00,6c,00,32,00,00,00");
  expected.insert(expected.find("[HKEY_CURRENT_USER\\Software\\Tarrowby]"), "[HKEY_CURRENT_USER\\Software]\r\n\r\n");
  expected.insert(expected.find("[HKEY_CURRENT_USER\\Software]"), "[HKEY_CURRENT_USER\\Other]\r\n\"Touched\"=\"yes\"\r\n\r\n");
  EXPECT_EQ(Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER)), expected);
}

// The other way: regedit imported the file this registry wrote from its export and exported it
// again. Both give the same file here, so regedit read every value of ours as we meant it.
TEST(RegistryText, RegeditReadsWhatWeWrite) {
  auto rewrite = [](const char* Fixture_) {
    TTempRegistry reg;
    reg.PutFile(HKEY_CURRENT_USER, Fixture(Fixture_));
    TRegistry r;
    EXPECT_TRUE(r.OpenKey("\\Other", true));
    EXPECT_TRUE(r.FileErrors().empty());
    return Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER));
  };
  std::string ours = rewrite("regedit-export.reg");
  // VYX_DUMP_REG names a file for our text, to give regedit when the fixture is made again.
  if (const char* dump = getenv("VYX_DUMP_REG")) std::ofstream(dump, std::ios::binary) << Utf8ToUtf16File(ours);
  EXPECT_EQ(rewrite("regedit-reimport.reg"), ours);
}

TEST(RegistryText, MovedKeyKeepsNamesOutsideTheCodePage) {
  TTempRegistry reg;
  reg.PutFile(HKEY_CURRENT_USER, Fixture("regedit-export.reg"));
  {
    TRegistry r;
    r.MoveKey("\\Software\\Tarrowby", "\\Software\\Moved", true);
    EXPECT_FALSE(r.KeyExists("\\Software\\Tarrowby"));
  }
  std::string text = Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER));
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Moved\\Дочерний]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Ключ\"=\"значение\""), std::string::npos);
  EXPECT_NE(text.find("\"名前\"=\"値\""), std::string::npos);
  EXPECT_EQ(text.find("Tarrowby]"), std::string::npos);
}

// A REGEDIT4 file is code-page text: its text data is code-page bytes, kept as UTF-16 like the rest.
TEST(RegistryText, Regedit4TextDataIsCodePage) {
  TTempRegistry reg;
  reg.PutFile(HKEY_CURRENT_USER, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"S\"=\"caf\xE9\"\r\n"
                                 "\"E\"=hex(2):25,41,25,e9,00\r\n\"B\"=hex:e9\r\n");
  HKEY k = Open("K");
  EXPECT_EQ(Query(k, "S"), std::string("caf\xE9\0", 5));
  EXPECT_EQ(Query(k, "E"), std::string("%A%\xE9\0", 5));
  EXPECT_EQ(Query(k, "B"), "\xE9");
  ASSERT_EQ(RegSetValueEx(k, "N", 0, REG_DWORD, reinterpret_cast<const Byte*>("\1\0\0\0"), 4), ERROR_SUCCESS);
  EXPECT_NE(Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER)).find("\"E\"=hex(2):25,00,41,00,25,00,e9,00,00,00\r\n"),
            std::string::npos);
  RegCloseKey(k);
}

// ---- Names that look alike in the code page -----------------------------------------------------

const char kLookAlike[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\K]\r\n"
    "\"Ключ\"=\"one\"\r\n"
    "\"Бука\"=\"two\"\r\n"
    "\"Привет\"=\"only\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\K\\Дочь]\r\n"
    "\"Leaf\"=\"1\"\r\n";

TEST(RegistryText, NamesThatCollideAfterConversionAreRefusedNotMerged) {
  TTempRegistry reg;
  std::string file = Utf8ToUtf16File(kLookAlike);
  reg.PutFile(HKEY_CURRENT_USER, file);
  HKEY k = Open("K");
  // Two names read as "????": neither is chosen.
  EXPECT_EQ(Query(k, "????"), "<missing>");
  EXPECT_EQ(RegSetValueEx(k, "????", 0, REG_SZ, reinterpret_cast<const Byte*>("x"), 2), ERROR_ALREADY_EXISTS);
  // The only name that reads as "??????" is read, but not written through.
  EXPECT_EQ(Query(k, "??????"), std::string("only\0", 5));
  EXPECT_EQ(RegSetValueEx(k, "??????", 0, REG_SZ, reinterpret_cast<const Byte*>("x"), 2), ERROR_ALREADY_EXISTS);
  HKEY sub = 0;
  EXPECT_EQ(RegCreateKeyEx(k, "????", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(RegOpenKeyEx(k, "????", 0, KEY_READ, &sub), ERROR_SUCCESS);  // the one key of that look
  EXPECT_EQ(Query(sub, "Leaf"), std::string("1\0", 2));
  RegCloseKey(sub);
  EXPECT_EQ(reg.ReadFile(HKEY_CURRENT_USER), file);
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", false));
  EXPECT_THROW(r.WriteString("????", "merged"), ERegistryException);
  // A name of its own is still written, and the others stay as they were.
  r.WriteString("Plain", "v");
  std::string text = Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER));
  EXPECT_NE(text.find("\"Ключ\"=\"one\"\r\n\"Бука\"=\"two\"\r\n\"Привет\"=\"only\"\r\n\"Plain\"=\"v\""),
            std::string::npos)
      << text;
  RegCloseKey(k);
}

// ---- String escapes, both ways ------------------------------------------------------------------

struct TEscapeCase {
  const char* Id;
  const char* InFile;  // the quoted data as a file holds it
  std::string Value;   // what it reads as
  const char* Written;  // how this registry writes the value again
};

const TEscapeCase kEscapeCases[] = {
    {"CrLf", "\"a\\r\\nb\"", std::string("a\r\nb\0", 5), "hex(1):61,00,0d,00,0a,00,62,00,00,00"},
    {"Tab", "\"a\\tb\"", std::string("a\tb\0", 4), "\"a\tb\""},
    {"Zero", "\"a\\0b\"", std::string("a\0b\0", 4), "hex(1):61,00,00,00,62,00,00,00"},
    {"LoneLineFeed", "\"a\\n\"", std::string("a\n\0", 3), "hex(1):61,00,0a,00,00,00"},
    {"Backslash", "\"a\\\\b\"", std::string("a\\b\0", 4), "\"a\\\\b\""},
    {"Quote", "\"a\\\"b\"", std::string("a\"b\0", 4), "\"a\\\"b\""},
    {"OtherPairKept", "\"a\\qb\"", std::string("a\\qb\0", 5), "\"a\\\\qb\""},
    {"HexLookingPairKept", "\"\\x41\"", std::string("\\x41\0", 5), "\"\\\\x41\""},
    {"PathKept", "\"C:\\\\dir\\\\new\"", std::string("C:\\dir\\new\0", 11), "\"C:\\\\dir\\\\new\""},
};

class RegistryEscapes : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(RegistryEscapes, ReadAndWrittenAgain) {
  TTempRegistry reg;
  reg.PutFile(HKEY_CURRENT_USER, TTempRegistry::Utf16(std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                                                   "[HKEY_CURRENT_USER\\K]\r\n\"V\"=") +
                                                       GetParam().InFile + "\r\n"));
  HKEY k = Open("K");
  ASSERT_EQ(Query(k, "V"), GetParam().Value);
  EXPECT_TRUE(VyxRegFileErrors(HKEY_CURRENT_USER).empty());
  // Written again by the 8-bit functions, and read back from the file alone.
  ASSERT_EQ(RegSetValueEx(k, "W", 0, REG_SZ, reinterpret_cast<const Byte*>(GetParam().Value.data()),
                          DWORD(GetParam().Value.size())),
            ERROR_SUCCESS);
  std::string text = Utf16FileToUtf8(reg.ReadFile(HKEY_CURRENT_USER));
  EXPECT_NE(text.find(std::string("\"W\"=") + GetParam().Written + "\r\n"), std::string::npos) << text;
  RegCloseKey(k);
  VyxRegResetCache();
  k = Open("K");
  EXPECT_EQ(Query(k, "W"), GetParam().Value);
  RegCloseKey(k);
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryEscapes, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& I) { return std::string(I.param.Id); });

// ---- Damaged files ------------------------------------------------------------------------------

// Every file in fixtures/damaged holds one fault: it is reported with the file's name and the line
// given in the file name, the rest is read, and the file is left as it was until a write is asked;
// then its old bytes are kept, and the report says where.
TEST(RegistryDamage, EachFaultIsReportedAtItsLineAndTheFileIsKept) {
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(VYX_TEST_SOURCE_DIR "/fixtures/damaged"))
    if (e.path().extension() == ".reg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 20u);
  const std::regex lineOf(R"(\.line(\d+)\.reg$)");
  for (auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::smatch m;
    std::string fname = path.filename().string();
    ASSERT_TRUE(std::regex_search(fname, m, lineOf));
    Integer line = std::stoi(m[1]);
    bool refused = fname.find(".refused.") != std::string::npos;
    TTempRegistry reg;
    std::string bytes = Slurp(path.string());
    reg.PutFile(HKEY_CURRENT_USER, bytes);
    TRegistry r;
    TStringList keys;
    ASSERT_TRUE(r.OpenKey("\\", false));
    r.GetKeyNames(&keys);
    EXPECT_EQ(keys.CommaText(), refused ? "" : "Good,K");
    if (!refused) {
      ASSERT_TRUE(r.OpenKey("\\Good", false));
      EXPECT_EQ(r.ReadString("Ok"), "yes");
      ASSERT_TRUE(r.OpenKey("\\K", false));
      EXPECT_EQ(r.ReadString("Before") + r.ReadString("After"), "keptkept");
      TStringList values;
      r.GetValueNames(&values);
      EXPECT_EQ(values.CommaText(), "Before,After");
    }
    std::vector<TVyxRegError> errors = r.FileErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].FileName, reg.FileOf(HKEY_CURRENT_USER));
    EXPECT_EQ(errors[0].Line, line) << errors[0].Message;
    EXPECT_FALSE(errors[0].Message.empty());
    // A caller that asks is told by an exception.
    r.SetRaiseOnDamage(true);
    try {
      r.OpenKey("\\Good", false);
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_NE(E.Message().find(reg.FileOf(HKEY_CURRENT_USER) + ":" + IntToStr(line) + ": "), String::npos)
          << E.Message();
    }
    EXPECT_EQ(reg.ReadFile(HKEY_CURRENT_USER), bytes);
    VyxRegResetCache();
    EXPECT_EQ(VyxRegFileErrors(HKEY_CURRENT_USER).size(), 1u);  // read again, told again
    EXPECT_EQ(reg.ReadFile(HKEY_CURRENT_USER), bytes);
    // A write replaces the file; the old bytes are kept where the report says.
    r.SetRaiseOnDamage(false);
    ASSERT_TRUE(r.OpenKey("\\New", true));
    errors = r.FileErrors();
    ASSERT_EQ(errors.size(), 2u);
    std::string note = errors[1].Message;
    size_t at = note.find(" kept in ");
    ASSERT_NE(at, std::string::npos) << note;
    EXPECT_EQ(Slurp(note.substr(at + 9)), bytes);
    EXPECT_FALSE(VyxRegFileDamaged(HKEY_CURRENT_USER));
    r.SetRaiseOnDamage(true);
    EXPECT_NO_THROW(r.OpenKey("\\New", false));
  }
}

TEST(RegistryDamage, SoundFileReportsNothing) {
  TTempRegistry reg;
  reg.PutFile(HKEY_CURRENT_USER, Fixture("regedit-export.reg"));
  TRegistry r;
  r.SetRaiseOnDamage(true);
  EXPECT_TRUE(r.OpenKey("\\Software\\Tarrowby", false));
  EXPECT_TRUE(r.FileErrors().empty());
  // A file with nothing in it is an empty registry, not a damaged one.
  reg.PutFile(HKEY_CURRENT_USER, "");
  EXPECT_FALSE(r.KeyExists("\\Software"));
  EXPECT_TRUE(r.FileErrors().empty());
}

// ---- Noticing other writers ---------------------------------------------------------------------

// Another program replaces the file by renaming a new one over it, of the same size and with the
// same time: the new inode alone tells it changed.
TEST(RegistryText, ReplacedFileOfSameSizeAndTimeIsSeen) {
  TTempRegistry reg;
  auto file = [](const char* V) {
    return TTempRegistry::Utf16(std::string("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"V\"=\"") +
                                V + "\"\r\n");
  };
  reg.PutFile(HKEY_CURRENT_USER, file("aaaa"));
  struct stat before;
  ASSERT_EQ(stat(reg.FileOf(HKEY_CURRENT_USER).c_str(), &before), 0);
  HKEY k = Open("K");
  EXPECT_EQ(Query(k, "V"), std::string("aaaa\0", 5));
  std::string tmp = reg.Dir() + "/other.tmp";
  std::ofstream(tmp, std::ios::binary) << file("bbbb");
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, tmp.c_str(), times, 0), 0);
  ASSERT_EQ(rename(tmp.c_str(), reg.FileOf(HKEY_CURRENT_USER).c_str()), 0);
  EXPECT_EQ(Query(k, "V"), std::string("bbbb\0", 5));
  RegCloseKey(k);
}

// ---- Time that grows with the input -------------------------------------------------------------

// A hex value of N bytes in regedit's layout: 25 bytes a line after the first.
std::string WrappedHex(size_t N) {
  std::string s = "\"Last\"=hex:";
  for (size_t i = 0; i < N; ++i) {
    static const char d[] = "0123456789abcdef";
    s += d[(i * 7 >> 4) & 15];
    s += d[i * 7 & 15];
    if (i + 1 < N) s += ',';
    if (i % 25 == 21 && i + 1 < N) s += "\\\r\n  ";
  }
  return s + "\r\n";
}

struct TGrowthCase {
  const char* Id;
  size_t N;
  std::string (*Body)(size_t);
};

const TGrowthCase kGrowthCases[] = {
    {"LongWrappedHexValue", 128 * 1024, WrappedHex},
    {"ManyValuesInOneKey", 20000,
     [](size_t N) {
       std::string s;
       for (size_t i = 0; i < N; ++i) s += "\"v" + std::to_string(i) + "\"=dword:00000001\r\n";
       return s + "\"Last\"=\"x\"\r\n";
     }},
    {"ManySubkeysInAnyOrder", 20000,
     [](size_t N) {
       std::string s = "\"Last\"=\"x\"\r\n\r\n";
       for (size_t i = 0; i < N; ++i) s += "[HKEY_CURRENT_USER\\K\\k" + std::to_string(i * 7919 % N) + "]\r\n";
       return s;
     }},
};

class RegistryGrowth : public ::testing::TestWithParam<TGrowthCase> {};

TEST_P(RegistryGrowth, DoubleTheFileAtMostThreeTimesTheTime) {
  TTempRegistry reg;
  // The two sizes take turns, so that load on the machine falls on both.
  double r = vyxtest::GrowthRatio(
      [&](size_t N) {
        return TTempRegistry::Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n" +
                                    GetParam().Body(N));
      },
      [&](const auto& File) {
        reg.PutFile(HKEY_CURRENT_USER, File);
        VyxRegResetCache();
        HKEY k = Open("K");
        EXPECT_NE(Query(k, "Last"), "<missing>");
        EXPECT_TRUE(VyxRegFileErrors(HKEY_CURRENT_USER).empty());
        RegCloseKey(k);
      },
      GetParam().N);
  EXPECT_LE(r, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryGrowth, ::testing::ValuesIn(kGrowthCases),
                         [](const auto& I) { return std::string(I.param.Id); });

}  // namespace
