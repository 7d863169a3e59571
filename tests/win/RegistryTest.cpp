/*
 * Exercises the registry classes and the low-level Reg calls against .reg files in a temporary
 * folder. A table covers the behaviour of TRegistry: each row starts from the same seed file, runs
 * a few calls and joins their results into one string to compare. The later tests look at the file
 * itself: its exact text, changes by other processes, a writer killed halfway and damaged input.
 * TTempRegistry has to come before the registry objects, so that they find its folder and are gone
 * before it is removed. Where VyxRegResetCache is called, the values read afterwards must come
 * from the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "RegTestDir.h"
#include "Registry.h"

namespace {

using vyxtest::TTempRegistry;

// The tree every table case starts from, under HKEY_CURRENT_USER.
const char kSeed[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Acme]\r\n"
    "\"Name\"=\"Widget\"\r\n"
    "\"Size\"=dword:00000010\r\n"
    "\"Data\"=hex:de,ad,be,ef\r\n"
    "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Acme\\Sub]\r\n"
    "\"Leaf\"=\"1\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Acme\\Sub\\Deeper]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Locked]\r\n"
    "\"Keep\"=\"me\"\r\n";

// Turns the exception into part of the result, so a row can state the exact message it expects.
// Other exception types pass through and fail the test.
String Try(const std::function<String()>& Fn) {
  try {
    return Fn();
  } catch (const ERegistryException& E) {
    return "ERegistryException: " + E.Message();
  }
}

String B(bool V) { return V ? "1" : "0"; }

// Act returns its results in one string, with flags from B as digits in the order they were added.
// Id becomes the test name, so it has to be unique and free of punctuation.
struct TRegCase {
  const char* Id;
  std::function<String(TRegistry&)> Act;
  const char* Expected;
};

const TRegCase kCases[] = {
    {"AbsoluteOpen", [](TRegistry& R) {
       bool ok = R.OpenKey("\\Software\\Acme", false);
       // The leading backslash means "from the root" and is not part of the path that CurrentPath
       // reports.
       return B(ok) + " " + R.CurrentPath(); },
     "1 Software\\Acme"},
    {"RelativeToOpenKey",
     [](TRegistry& R) {
       R.OpenKey("\\Software", false);
       bool ok = R.OpenKey("Acme\\Sub", false);
       return B(ok) + " " + R.CurrentPath();
     },
     "1 Software\\Acme\\Sub"},
    {"RelativeWithoutOpenKeyIsFromRoot",
     [](TRegistry& R) {
       // With no key open, a path without the backslash starts at the root as well.
       bool ok = R.OpenKey("Software\\Acme", false);
       return B(ok) + " " + R.CurrentPath(); }, "1 Software\\Acme"},
    {"AbsoluteIgnoresOpenKey",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme\\Sub", false);
       bool ok = R.OpenKey("\\Software\\Locked", false);
       return B(ok) + " " + R.CurrentPath();
     },
     "1 Software\\Locked"},
    {"FailedOpenKeepsCurrentKey",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // A failed open must leave both the path and the handle alone; reading Name proves that the
       // old key is still usable.
       bool ok = R.OpenKey("Missing", false);
       return B(ok) + " " + R.CurrentPath() + " " + R.ReadString("Name");
     },
     "0 Software\\Acme Widget"},
    {"NamesIgnoreCaseAndKeepIt",
     [](TRegistry& R) {
       // Opening a key under another spelling must not rename it, so the listing below still shows
       // Acme.
       R.OpenKey("\\SOFTWARE\\acme", false);
       TStringList keys;
       R.OpenKey("\\software", false);
       R.GetKeyNames(&keys);
       R.OpenKey("\\software\\ACME", false);
       return keys.CommaText() + " " + R.ReadString("NAME");
     },
     "Acme,Locked Widget"},
    {"CreateMakesEveryLevel",
     [](TRegistry& R) {
       String s = B(R.OpenKey("\\New\\A\\B", true));
       // Closing first makes the relative path New\A\B below start at the root instead of inside
       // B.
       R.CloseKey();
       s += B(R.KeyExists("\\New\\A"));
       return s + B(R.KeyExists("New\\A\\B"));
     },
     "111"},
    {"CreateKeyLeavesCurrentKey",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // Unlike OpenKey with true, this creates the key without moving into it. The relative check
       // afterwards shows it was made under Software\Acme.
       R.CreateKey("Made");
       String s = R.CurrentPath();
       return s + " " + B(R.KeyExists("Made"));
     },
     "Software\\Acme 1"},
    {"ReadStringMissingIsEmpty",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // A missing string reads as empty, whereas missing integers and binary data raise an
       // exception in the rows below.
       return "[" + R.ReadString("Nothing") + "]";
     },
     "[]"},
    {"ReadStringOfInteger",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // Size is a DWORD; a string read refuses it and does not convert the number to text.
       return Try([&] { return R.ReadString("Size"); });
     },
     "ERegistryException: Invalid data type for 'Size'"},
    {"ReadStringOfExpand",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // The variable reference comes back as stored, without being expanded.
       return R.ReadString("Expand");
     },
     "%A%"},
    {"ReadIntegerMissing",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       return Try([&] { return IntToStr(R.ReadInteger("Nothing")); });
     },
     "ERegistryException: Failed to get data for 'Nothing'"},
    {"ReadIntegerOfString",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       return Try([&] { return IntToStr(R.ReadInteger("Name")); });
     },
     "ERegistryException: Invalid data type for 'Name'"},
    {"ReadInteger",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // The DWORD 00000010 is hexadecimal, so it reads as 16; the digit 1 from ReadBool follows
       // directly, giving 161.
       return IntToStr(R.ReadInteger("size")) + B(R.ReadBool("Size"));
     },
     "161"},
    {"ReadBinaryMissing",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       Byte b[8];
       return Try([&] { return IntToStr(R.ReadBinaryData("Nothing", b, 8)); });
     },
     "ERegistryException: Failed to get data for 'Nothing'"},
    {"ReadBinaryTooSmall",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       Byte b[2];
       // Four stored bytes do not fit into two, and this raises the same message as a wrong type
       // instead of returning part of the data.
       return Try([&] { return IntToStr(R.ReadBinaryData("Data", b, 2)); });
     },
     "ERegistryException: Invalid data type for 'Data'"},
    {"ReadBinary",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       Byte b[8] = {};
       Integer n = R.ReadBinaryData("Data", b, 8);
       return IntToStr(n) + " " + IntToHex(Integer(b[0]), 2) + IntToHex(Integer(b[3]), 2);
     },
     "4 DEEF"},
    {"DataInfo",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       String s;
       // Each pair is type:size, with sizes in code-page bytes and not in the UTF-16 bytes of the
       // file. Widget takes 6 plus its terminator, 7; Expand holds 8 bytes in the file but counts
       // as 4. Multi has no type of its own here and reports 0, yet keeps its size of 3. A missing
       // value gives 0:-1.
       for (const char* n : {"Name", "Expand", "Size", "Data", "Multi", "Nothing"})
         s += IntToStr(Integer(R.GetDataType(n))) + ":" + IntToStr(R.GetDataSize(n)) + " ";
       return s;
     },
     "1:7 2:4 3:4 4:4 0:3 0:-1 "},
    {"WriteReadTyped",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       R.WriteInteger("I", -5);
       R.WriteBool("B", true);
       R.WriteFloat("F", 2.5);
       R.WriteDateTime("D", 45000.25);
       R.WriteString("S", "x\"y\\z");
       // The closing 4 is the type of F, the same as for Data in the row above: floats are stored
       // as binary. That is why ReadFloat refuses the DWORD in the next row.
       return IntToStr(R.ReadInteger("I")) + " " + B(R.ReadBool("B")) + " " + FloatToStr(R.ReadFloat("F")) + " " +
              FloatToStr(R.ReadDateTime("D")) + " " + R.ReadString("S") + " " + IntToStr(Integer(R.GetDataType("F")));
     },
     "-5 1 2.5 45000.25 x\"y\\z 4"},
    {"ReadFloatOfInteger",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       return Try([&] { return FloatToStr(R.ReadFloat("Size")); });
     },
     "ERegistryException: Invalid data type for 'Size'"},
    {"DeleteKeyIsRecursive",
     [](TRegistry& R) {
       // Digits in order: the delete succeeded, Sub and Acme are gone, and the sibling Locked is
       // untouched.
       String s = B(R.DeleteKey("\\Software\\Acme"));
       s += B(R.KeyExists("\\Software\\Acme\\Sub"));
       s += B(R.KeyExists("\\Software\\Acme"));
       return s + B(R.KeyExists("\\Software\\Locked"));
     },
     "1001"},
    {"DeleteMissingKey", [](TRegistry& R) { return B(R.DeleteKey("\\Software\\Nope")); }, "0"},
    {"DeleteWithoutNameDeletesNothing",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // An empty name could be taken for the open key itself, so the call must refuse it and
       // leave the subkeys in place.
       String s = B(R.DeleteKey(""));
       return s + B(R.KeyExists("Sub"));
     },
     "01"},
    {"NamesWithLineBreaksAreRefused",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // Names sit on a single line of the file, so one with a line break could not be read back.
       // Both value and key names are refused; string data with line breaks is accepted and stored
       // as hex.
       String s = Try([&] {
         R.WriteString("two\r\nlines", "x");
         return String("written");
       });
       return s + " | " + Try([&] { return B(R.CreateKey("bad\nkey")); });
     },
     "ERegistryException: Failed to set data for 'two\r\nlines' | ERegistryException: Failed to create key bad\nkey"},
    {"DeleteValue",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // The name matches whatever its case. The second delete finds nothing and returns false,
       // hence the final 0.
       String s = B(R.DeleteValue("NAME"));
       s += B(R.ValueExists("Name"));
       return s + B(R.DeleteValue("Name"));
     },
     "100"},
    {"ValueNamesInOrder",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       TStringList names;
       // Values keep the order they have in the file, while subkeys are sorted by name, as the
       // next row shows.
       R.GetValueNames(&names);
       return names.CommaText();
     },
     "Name,Size,Data,Expand,Multi"},
    {"SubkeysListInNameOrder",
     [](TRegistry& R) {
       // ALPHA names the key that Alpha already made, so three keys remain and the first spelling
       // stays.
       for (const char* k : {"\\Order\\beta", "\\Order\\Alpha", "\\Order\\gamma", "\\Order\\ALPHA"}) R.CreateKey(k);
       R.OpenKey("\\Order", false);
       TStringList keys;
       R.GetKeyNames(&keys);
       return keys.CommaText();
     },
     "Alpha,beta,gamma"},
    {"MoveKey",
     [](TRegistry& R) {
       // With true as the last argument the source goes away. The result 0, 1, 1 means that Acme
       // is gone, the nested Deeper came along, and Leaf still holds 1.
       R.MoveKey("\\Software\\Acme", "\\Software\\Moved", true);
       String s = B(R.KeyExists("\\Software\\Acme"));
       R.OpenKey("\\Software\\Moved\\Sub", false);
       s += B(R.KeyExists("\\Software\\Moved\\Sub\\Deeper"));
       return s + R.ReadString("Leaf");
     },
     "011"},
    {"RootKeyChangeClosesKey",
     [](TRegistry& R) {
       R.OpenKey("\\Software\\Acme", false);
       // The open key belongs to the old root, so it is closed: the handle becomes 0 and the path
       // empty. The other root has no Acme, since the seed fills HKEY_CURRENT_USER alone.
       R.SetRootKey(HKEY_LOCAL_MACHINE);
       return B(R.CurrentKey() == 0) + "[" + R.CurrentPath() + "]" + B(R.KeyExists("\\Software\\Acme"));
     },
     "1[]0"},
    {"RefusedKeyOpensOnlyForReading",
     [](TRegistry& R) {
       // Limits this one key to reading, so OpenKey, which asks for more, fails and the read-only
       // open works. TTempRegistry clears such limits at both ends of its life, so they do not
       // reach other rows.
       VyxRegSetKeyAccess(HKEY_CURRENT_USER, "Software\\Locked", KEY_READ);
       bool full = R.OpenKey("\\Software\\Locked", false);
       bool ro = R.OpenKeyReadOnly("\\Software\\Locked");
       return B(full) + B(ro) + R.ReadString("Keep") + " " + Try([&] {
                R.WriteString("Keep", "other");
                return String("written");
              });
     },
     "01me ERegistryException: Failed to set data for 'Keep'"},
    {"RefusedKeyCannotGrowOrGo",
     [](TRegistry& R) {
       VyxRegSetKeyAccess(HKEY_CURRENT_USER, "Software\\Locked", KEY_READ);
       // The limit also blocks changes from outside the key: no child can be made below it, and
       // deleting it returns false and leaves it there.
       String s = Try([&] { return B(R.CreateKey("\\Software\\Locked\\Child")); });
       s += " " + B(R.DeleteKey("\\Software\\Locked"));
       return s + B(R.KeyExists("\\Software\\Locked"));
     },
     "ERegistryException: Failed to create key \\Software\\Locked\\Child 01"},
    {"ReadOnlyRegistryRefusesWrite",
     [](TRegistry& R) {
       R.SetAccess(KEY_READ);
       R.OpenKey("\\Software\\Acme", false);
       return Try([&] {
         R.WriteInteger("Size", 1);
         return String("written");
       }) + " " + IntToStr(R.ReadInteger("Size"));
     },
     "ERegistryException: Failed to set data for 'Size' 16"},
    {"LowLevelErrors",
     [](TRegistry&) {
       HKEY k = 0;
       // The low-level call rejects the leading backslash that TRegistry accepts, with error 161.
       String s = IntToStr(Integer(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &k)));
       // Acme has subkeys, so the plain delete fails with 5; the recursion tested above belongs to
       // TRegistry::DeleteKey.
       s += " " + IntToStr(Integer(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Acme")));
       RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Acme", 0, KEY_READ, &k);
       Byte small[2];
       DWORD size = 2, type = 0;
       // Two bytes cannot hold Widget, so the call returns 234 and sets size to the 7 bytes
       // needed.
       LONG q = RegQueryValueEx(k, "Name", nullptr, &type, small, &size);
       s += " " + IntToStr(Integer(q)) + ":" + IntToStr(Integer(size));
       RegCloseKey(k);
       // The handle is already closed, so the second close reports 6, an invalid handle.
       s += " " + IntToStr(Integer(RegCloseKey(k)));
       return s;
     },
     "161 5 234:7 6"},
};

class RegistryCase : public ::testing::TestWithParam<TRegCase> {};

TEST_P(RegistryCase, Behaves) {
  TTempRegistry reg;
  // The seed is put in place before the first registry access. It is plain ASCII without the
  // UTF-16 mark, a form the reader has to accept too.
  reg.PutFile(HKEY_CURRENT_USER, kSeed);
  TRegistry r;
  EXPECT_EQ(GetParam().Act(r), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryCase, ::testing::ValuesIn(kCases),
                         [](const auto& I) { return String(I.param.Id); });

// Decodes a file we wrote: UTF-16LE with its mark, into ASCII.
std::string FromUtf16(const std::string& Raw) {
  std::string r;
  // Starts after the two mark bytes and keeps the low byte of each pair, so the result is right
  // only for characters below 256.
  for (size_t i = 2; i + 1 < Raw.size(); i += 2) r += char(Raw[i]);
  return r;
}

TEST(RegistryFile, WrittenFileIsWindowsRegText) {
  TTempRegistry reg;
  {
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    // SOFTWARE is created on the way and gets its own empty section in the expected text.
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Test", true));
    // The value without a name is written as @ in the file.
    r.WriteString("", "def");
    r.WriteString("Str", "a\"b\\c");
    r.WriteInteger("Int", 0x2A);
    // Thirty bytes are enough to force a line break: 22 fit on the first line, which ends in a
    // backslash, and the other 8 follow after two spaces.
    Byte bin[30];
    for (int i = 0; i < 30; ++i) bin[i] = Byte(i);
    r.WriteBinaryData("Bin", bin, 30);
    r.WriteExpandString("Exp", "%X%");
    ASSERT_TRUE(r.OpenKey("Child", true));
  }
  std::string raw = reg.ReadFile(HKEY_LOCAL_MACHINE);
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(FromUtf16(raw),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n"
            "@=\"def\"\r\n"
            "\"Str\"=\"a\\\"b\\\\c\"\r\n"
            "\"Int\"=dword:0000002a\r\n"
            "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
            "  16,17,18,19,1a,1b,1c,1d\r\n"
            "\"Exp\"=hex(2):25,00,58,00,25,00,00,00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Child]\r\n\r\n");
  EXPECT_EQ(VyxRegExportText(HKEY_LOCAL_MACHINE), FromUtf16(raw));
  // Read back from the file alone.
  VyxRegResetCache();
  TRegistry r;
  r.SetRootKey(HKEY_LOCAL_MACHINE);
  // The spelling differs from the one in the file, so this also checks that case is ignored for
  // keys that were parsed.
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\test"));
  EXPECT_EQ(r.ReadString(""), "def");
  EXPECT_EQ(r.ReadString("Str"), "a\"b\\c");
  EXPECT_EQ(r.ReadInteger("Int"), 42);
  // Getting 30 back shows that the continued hex line was joined again.
  EXPECT_EQ(r.GetDataSize("Bin"), 30);
  EXPECT_EQ(r.GetDataType("Exp"), rdExpandString);
  EXPECT_EQ(r.ReadString("Exp"), "%X%");
}

TEST(RegistryFile, StringsThatCannotBeQuotedTravelAsHex) {
  TTempRegistry reg;
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\K", true));
    // A quoted string has to fit on one line, so this one is stored as hex(1) with two bytes per
    // character: the break appears as 0d,00,0a,00 and the terminator as 00,00.
    r.WriteString("Lines", "one\r\ntwo");
    r.WriteString("Accent", "caf\xE9");
  }
  String text = FromUtf16(reg.ReadFile(HKEY_CURRENT_USER));
  EXPECT_NE(text.find("\"Lines\"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00"), String::npos) << text;
  VyxRegResetCache();
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", false));
  EXPECT_EQ(r.ReadString("Lines"), "one\r\ntwo");
  EXPECT_EQ(r.ReadString("Accent"), "caf\xE9");
}

TEST(RegistryFile, HandWrittenWindowsFileIsRead) {
  TTempRegistry reg;
  std::ifstream f(VYX_TEST_SOURCE_DIR "/fixtures/handwritten.reg", std::ios::binary);
  reg.PutFile(HKEY_LOCAL_MACHINE, std::string(std::istreambuf_iterator<char>(f), {}));
  TRegistry r(KEY_READ);
  r.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Tarrowby", false));
  EXPECT_EQ(r.ReadString(""), "Default text");
  EXPECT_EQ(r.ReadString("Path"), "C:\\Program Files\\Tarrowby");
  EXPECT_EQ(r.ReadString("Quote"), "say \"hi\"");
  EXPECT_EQ(r.ReadInteger("Count"), 42);
  Byte blob[32] = {};
  ASSERT_EQ(r.ReadBinaryData("Blob", blob, 32), 26);
  EXPECT_EQ(blob[0], 1);
  EXPECT_EQ(blob[25], 0x1a);
  EXPECT_EQ(r.GetDataType("Expand"), rdExpandString);
  EXPECT_EQ(r.ReadString("Expand"), "%TEMP%\\x");
  // Uses the low-level call because GetDataType has no separate answer for these types. A null
  // data pointer asks for type and size alone.
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueEx(r.CurrentKey(), "Multi", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(size, 9u);  // "one\0two\0\0" in code-page bytes
  ASSERT_EQ(RegQueryValueEx(r.CurrentKey(), "Big", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_QWORD);
  EXPECT_FALSE(r.ValueExists("Gone"));
  // Accented characters have to survive both in a value's name and in its data.
  EXPECT_EQ(r.ReadString("Caf\xE9"), "na\xEFve");
  TStringList keys;
  r.GetKeyNames(&keys);
  EXPECT_EQ(keys.CommaText(), "Child");
  EXPECT_FALSE(r.KeyExists("\\SOFTWARE\\Removed"));
}

TEST(RegistryFile, ChangeByAnotherWriterIsSeen) {
  TTempRegistry reg;
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", true));
  r.WriteString("V", "mine");
  // Replaces the file while r has its key open. The cache is not reset before the next read, so
  // the registry has to notice the new content by itself.
  reg.PutFile(HKEY_CURRENT_USER, TTempRegistry::Utf16(
                                     "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                                     "\"V\"=\"theirs\"\r\n\"W\"=dword:00000001\r\n"));
  EXPECT_EQ(r.ReadString("V"), "theirs");
  r.WriteString("X", "added");  // kept together with what the other writer left
  VyxRegResetCache();
  EXPECT_EQ(r.ReadInteger("W"), 1);
  EXPECT_EQ(r.ReadString("X"), "added");
}

TEST(RegistryFile, ChildProcessWriteIsSeen) {
  TTempRegistry reg;
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", true));
  r.WriteString("V", "before");
  // The child gets its own copy of memory, cache included, so the parent can learn of the write
  // only through the file.
  pid_t pid = fork();
  if (pid == 0) {
    TRegistry c;
    bool ok = c.OpenKey("\\K", false);
    if (ok) c.WriteString("V", "from child");
    // _exit runs no destructors: the child's copy of reg must not remove the folder the parent
    // still uses. The key is not closed either, so WriteString must have saved the value before it
    // returned.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(r.ReadString("V"), "from child");
}

TEST(RegistryFile, ConcurrentWritersLoseNothing) {
  TTempRegistry reg;
  {
    TRegistry r;
    // The key is made before the forks, so the writers merely open it and compete over values.
    ASSERT_TRUE(r.OpenKey("\\Shared", true));
  }
  constexpr int kWriters = 4, kWrites = 25;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      TRegistry c;
      if (!c.OpenKey("\\Shared", false)) _exit(1);
      // Names such as w0_0 and w3_24 never collide, so a writer that overwrote another's change
      // would leave fewer than 4 * 25 = 100 values.
      for (int i = 0; i < kWrites; ++i) c.WriteInteger("w" + IntToStr(w) + "_" + IntToStr(i), i);
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  VyxRegResetCache();
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\Shared", false));
  TStringList names;
  r.GetValueNames(&names);
  EXPECT_EQ(names.Count(), kWriters * kWrites);  // every read-modify-write saw the others' changes
  EXPECT_EQ(r.ReadInteger("w3_24"), 24);
}

TEST(RegistryFile, WriterKilledMidWriteLeavesOldFile) {
  TTempRegistry reg;
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\K", true));
    r.WriteString("V", "old");
  }
  std::string before = reg.ReadFile(HKEY_CURRENT_USER);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    // The hook runs in the gap between writing the new file and renaming it. It reports over the
    // pipe and then sleeps forever, so the kill is certain to land in that gap. It is set in the
    // child alone, and the parent's later write does not stop there.
    VyxRegSetBeforeRenameHook([&](const String&) {
      char c = 'x';
      (void)!write(pipefd[1], &c, 1);
      for (;;) pause();
    });
    TRegistry c;
    if (c.OpenKey("\\K", false)) c.WriteString("V", String(100000, 'n'));
    _exit(2);
  }
  // With the parent's write end closed, the read below meets end of file if the child exits early,
  // instead of waiting forever.
  close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);  // the child has its new file written, not yet renamed
  close(pipefd[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit code 2 would mean the child got past the hook; only death by the signal counts.
  EXPECT_TRUE(WIFSIGNALED(status));
  // The old file has to be the same byte for byte, since the rename never took place.
  EXPECT_EQ(reg.ReadFile(HKEY_CURRENT_USER), before);
  VyxRegResetCache();
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", false));
  EXPECT_EQ(r.ReadString("V"), "old");
  r.WriteString("V", "after");  // the dead writer's lock is gone with it
  EXPECT_EQ(r.ReadString("V"), "after");
}

TEST(RegistryFile, DamagedFileKeepsWhatItCouldReadAndIsSavedBeforeRewrite) {
  TTempRegistry reg;
  std::string bad =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"Good\"=\"yes\"\r\n"
      "\"Bad\"=dword:zz\r\ngarbage line\r\n\"Also\"=dword:00000002\r\n";
  reg.PutFile(HKEY_CURRENT_USER, bad);
  TRegistry r;
  ASSERT_TRUE(r.OpenKey("\\K", false));
  // Good stands before the two unreadable lines and Also after them, so the reader must skip a bad
  // line and carry on.
  EXPECT_EQ(r.ReadString("Good"), "yes");
  EXPECT_EQ(r.ReadInteger("Also"), 2);
  EXPECT_FALSE(r.ValueExists("Bad"));
  // Rewriting would drop the lines that could not be read, so this first write has to set the
  // original bytes aside. The loop below expects exactly one such copy.
  r.WriteString("New", "v");
  int saved = 0;
  for (auto& e : std::filesystem::directory_iterator(reg.Dir()))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) {
      std::ifstream f(e.path(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), bad);
      ++saved;
    }
  EXPECT_EQ(saved, 1);
}

TEST(RegIniFile, SectionsAreSubkeysAndNumbersAreText) {
  TTempRegistry reg;
  {
    TRegIniFile ini("Software\\Ini");
    ini.WriteString("Main", "Name", "Box");
    ini.WriteInteger("Main", "Count", 7);
    ini.WriteBool("Opts", "On", true);
    EXPECT_EQ(ini.GetDataType("Count"), rdUnknown);  // the file's own key holds no values
  }
  TRegIniFile ini("Software\\Ini");
  EXPECT_EQ(ini.ReadString("Main", "Name", "?"), "Box");
  // The caller's default comes back both for a missing name and, below, for a missing section.
  EXPECT_EQ(ini.ReadString("Main", "Missing", "?"), "?");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "?"), "?");
  EXPECT_EQ(ini.ReadInteger("Main", "Count", 0), 7);
  // Box is no number, so the default is returned and no exception is raised.
  EXPECT_EQ(ini.ReadInteger("Main", "Name", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Opts", "On", false));
  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(list.CommaText(), "Main,Opts");
  // The list still holds the section names; the expected text shows that the call replaces them.
  ini.ReadSection("Main", &list);
  EXPECT_EQ(list.CommaText(), "Name,Count");
  ini.ReadSectionValues("Main", &list);
  EXPECT_EQ(list.CommaText(), "Name=Box,Count=7");
  // Here DeleteKey removes one value from a section, unlike the TRegistry call that deletes a
  // whole key. EraseSection below is the one that removes the section.
  ini.DeleteKey("Main", "Name");
  EXPECT_EQ(ini.ReadString("Main", "Name", "?"), "?");
  ini.EraseSection("Opts");
  ini.ReadSections(&list);
  EXPECT_EQ(list.CommaText(), "Main");
  // Integers stored as DWORDs by another writer read as well.
  TRegistry r;
  r.OpenKey("\\Software\\Ini\\Main", false);
  // This write leaves a real DWORD, where ini.WriteInteger would leave text.
  r.WriteInteger("Dw", 9);
  EXPECT_EQ(ini.ReadInteger("Main", "Dw", 0), 9);
}

}  // namespace
