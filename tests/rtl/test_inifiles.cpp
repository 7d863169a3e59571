#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Classes.h"
#include "IniFiles.h"

namespace {

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = std::string(GetTempDir()) + "vyx-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl;
    File = Dir + "/test.ini";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  static void Put(const String& Name, const String& Text) {
    std::ofstream(Name, std::ios::binary) << Text;
  }
  static String Get(const String& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<String> FolderEntries() const {
    std::vector<String> v;
    for (const auto& e : std::filesystem::directory_iterator(Dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<String> Lines(TStrings& S) {
    std::vector<String> v;
    for (Integer i = 0; i < S.Count(); ++i) v.push_back(S[i]);
    return v;
  }

  String Dir, File;
};

using V = std::vector<String>;

}  // namespace

TEST_F(IniTest, MemIniRoundTripAndLayout) {
  {
    TMemIniFile ini(File);
    ini.WriteString("Main", "Name", "Vyx");
    ini.WriteInteger("Main", "Count", 42);
    ini.WriteBool("Main", "On", true);
    ini.WriteBool("Main", "Off", false);
    ini.WriteFloat("Second", "Ratio", 1.5);
    ini.WriteDate("Second", "Day", EncodeDate(2024, 3, 5));
    ini.WriteDateTime("Second", "At", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    ini.WriteTime("Second", "Time", EncodeTime(6, 30, 0, 0));
    TMemoryStream blob;
    blob.WriteString(String("\x00\xFF\x10" "A", 4));
    blob.SetPosition(0);
    ini.WriteBinaryStream("Second", "Blob", &blob);
    ini.WriteString("main", "NAME", "Suite");  // same key, other case: replaced in place, new spelling
    EXPECT_FALSE(FileExists(File));            // nothing written before UpdateFile
    ini.UpdateFile();
  }
  EXPECT_EQ(Get(File),
            "[Main]\r\nNAME=Suite\r\nCount=42\r\nOn=1\r\nOff=0\r\n\r\n"
            "[Second]\r\nRatio=1.5\r\nDay=3/5/2024\r\nAt=3/5/2024 2:07:09 PM\r\nTime=6:30:00 AM\r\n"
            "Blob=00FF1041\r\n\r\n");
  TMemIniFile back(File);
  EXPECT_EQ(back.ReadString("MAIN", "name", "?"), "Suite");
  EXPECT_EQ(back.ReadInteger("Main", "Count", 0), 42);
  EXPECT_TRUE(back.ReadBool("Main", "On", false));
  EXPECT_FALSE(back.ReadBool("Main", "Off", true));
  EXPECT_EQ(back.ReadFloat("Second", "Ratio", 0), 1.5);
  EXPECT_EQ(back.ReadDate("Second", "Day", 0), EncodeDate(2024, 3, 5));
  EXPECT_EQ(back.ReadDateTime("Second", "At", 0), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(back.ReadTime("Second", "Time", 0), EncodeTime(6, 30, 0, 0));
  TMemoryStream got;
  EXPECT_EQ(back.ReadBinaryStream("Second", "Blob", &got), 4);
  EXPECT_EQ(got.Position(), 0);
  EXPECT_EQ(got.Size(), 4);
  EXPECT_EQ(String(static_cast<const char*>(got.Memory()), 4), String("\x00\xFF\x10" "A", 4));
  TStringList sections;
  back.ReadSections(&sections);
  EXPECT_EQ(Lines(sections), (V{"Main", "Second"}));
}

TEST_F(IniTest, ReadingAcceptsEveryLineEndAndTrims) {
  Put(File,
      "; top comment\n[ Sect ]\r\n  key1 = value one  \rKEY2=\"quoted\" \n\n[other]\nnoequals\nk=a=b\n=empty key\n"
      "[sect]\nlate=1\n[last]");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "TMemIniFile" : "TIniFile");
    std::unique_ptr<TCustomIniFile> ini;
    if (pass == 0) ini = std::make_unique<TMemIniFile>(File);
    else ini = std::make_unique<TIniFile>(File);
    EXPECT_EQ(ini->ReadString("sect", "KEY1", "?"), "value one");
    EXPECT_EQ(ini->ReadString("Sect", "key2", "?"), "\"quoted\"");
    EXPECT_EQ(ini->ReadString("other", "k", "?"), "a=b");
    EXPECT_EQ(ini->ReadString("other", "", "?"), "empty key");
    EXPECT_EQ(ini->ReadString("other", "noequals", "?"), "?");
    EXPECT_EQ(ini->ReadString("none", "k", "dflt"), "dflt");
    TStringList s;
    ini->ReadSection("OTHER", &s);
    EXPECT_EQ(Lines(s), (V{"", "k", ""}));  // the key-less line has an empty name
    ini->ReadSectionValues("other", &s);
    EXPECT_EQ(Lines(s), (V{"noequals", "k=a=b", "=empty key"}));
    ini->ReadSections(&s);
    EXPECT_EQ(Lines(s), (V{"Sect", "other", "sect", "last"}));  // a repeated header is a section again
    EXPECT_TRUE(ini->SectionExists("SECT"));
    EXPECT_TRUE(ini->SectionExists("last"));  // a header with no keys
    EXPECT_FALSE(ini->SectionExists("none"));
    EXPECT_TRUE(ini->ValueExists("sect", "Key1"));
    EXPECT_FALSE(ini->ValueExists("sect", "key3"));
  }
  // The repeated section is not merged into the first, and erasing the name erases both.
  TMemIniFile mem(File);
  EXPECT_EQ(mem.ReadString("sect", "late", "?"), "?");
  mem.EraseSection("Sect");
  EXPECT_FALSE(mem.SectionExists("sect"));
  EXPECT_EQ(mem.ReadString("sect", "late", "?"), "?");
}

TEST_F(IniTest, TypedReads) {
  Put(File, "[n]\nA=42\nB=$1F\nC=0x1F\nD=-7\nE=abc\nF=\nG= 12 \n"
            "[b]\n0=0\n1=1\nm1=-1\nyes=yes\nfalse=False\nno=NO\noff=off\nempty=\n"
            "n42=42\nzz=00\nhex=$10\nhex0=0x0\ntrue=True\nbig=99999999999\n"
            "[f]\nok=1.5\nbad=1,5\ndate=12/31/1999\nbaddate=31/12/1999\n");
  TMemIniFile ini(File);
  const std::pair<const char*, Integer> ints[] = {{"A", 42}, {"B", 31}, {"C", 31}, {"D", -7},
                                                  {"E", 99}, {"F", 99}, {"G", 12}, {"missing", 99}};
  for (auto [k, v] : ints) EXPECT_EQ(ini.ReadInteger("n", k, 99), v) << k;
  // A number is true unless 0; text that is not a number gives the default, whatever it says.
  const std::tuple<const char*, bool, bool> bools[] = {
      {"0", true, false},     {"1", false, true},    {"m1", false, true},    {"n42", false, true},
      {"zz", true, false},    {"hex", false, true},  {"hex0", true, false},  {"yes", false, false},
      {"yes", true, true},    {"true", false, false}, {"false", true, true}, {"no", true, true},
      {"off", false, false},  {"big", false, false}, {"empty", true, true},  {"empty", false, false},
      {"missing", true, true}, {"missing", false, false}};
  for (auto [k, def, v] : bools) EXPECT_EQ(ini.ReadBool("b", k, def), v) << k << " default " << def;
  EXPECT_EQ(ini.ReadFloat("f", "ok", 0), 1.5);
  EXPECT_EQ(ini.ReadFloat("f", "bad", -1), -1);
  EXPECT_EQ(ini.ReadDate("f", "date", 0), EncodeDate(1999, 12, 31));
  EXPECT_EQ(ini.ReadDate("f", "baddate", 5), 5);
  EXPECT_EQ(ini.ReadDateTime("f", "missing", 6), 6);
}

TEST_F(IniTest, BinaryStreams) {
  TMemIniFile ini(File);
  TMemoryStream src;
  src.WriteString("\x01\x02\x03\x04");
  src.SetPosition(2);  // only what follows the position is written
  ini.WriteBinaryStream("s", "tail", &src);
  EXPECT_EQ(ini.ReadString("s", "tail", ""), "0304");
  ini.WriteString("s", "partial", "0A0bzz11");
  TMemoryStream dst;
  dst.WriteString("XY");
  EXPECT_EQ(ini.ReadBinaryStream("s", "partial", &dst), 2);  // up to the first pair that is not hex
  EXPECT_EQ(dst.Position(), 2);                              // back where the bytes went
  EXPECT_EQ(String(static_cast<const char*>(dst.Memory()), size_t(dst.Size())), "XY\x0A\x0B");
  EXPECT_EQ(ini.ReadBinaryStream("s", "missing", &dst), 0);
  TMemoryStream empty;
  ini.WriteBinaryStream("s", "none", &empty);
  EXPECT_TRUE(ini.ValueExists("s", "none"));
  EXPECT_EQ(ini.ReadString("s", "none", "?"), "");
}

TEST_F(IniTest, MemIniEditing) {
  Put(File, "; kept\n[A]\nx=1\n; about y\ny=2\n\n\n[B]\nz=3\n");
  TMemIniFile ini(File);
  ini.DeleteKey("a", "X");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  ini.DeleteKey("B", "z");
  EXPECT_TRUE(ini.SectionExists("B"));  // an emptied section stays
  ini.WriteString("C", "k", "v");
  ini.UpdateFile();
  EXPECT_EQ(Get(File), "; kept\r\n\r\n[A]\r\n; about y\r\ny=2\r\n\r\n[B]\r\n\r\n[C]\r\nk=v\r\n\r\n");
  ini.EraseSection("b");
  TStringList lines;
  ini.GetStrings(&lines);
  EXPECT_EQ(Lines(lines), (V{"; kept", "", "[A]", "; about y", "y=2", "", "[C]", "k=v", ""}));
  TStringList other;
  other.SetText("[Q]\r\nw = 9\r\n");
  ini.SetStrings(&other);
  EXPECT_EQ(ini.ReadString("q", "W", ""), "9");
  EXPECT_FALSE(ini.SectionExists("A"));
  ini.Clear();
  ini.ReadSections(&lines);
  EXPECT_EQ(lines.Count(), 0);

  // Rename without reload writes the contents elsewhere; with reload reads the other file.
  ini.WriteString("R", "k", "1");
  const String other_file = Dir + "/other.ini";
  ini.Rename(other_file, false);
  EXPECT_EQ(ini.FileName(), other_file);
  ini.UpdateFile();
  EXPECT_EQ(Get(other_file), "[R]\r\nk=1\r\n\r\n");
  ini.Rename(File, true);
  EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
  ini.Rename(Dir + "/missing.ini", true);
  ini.ReadSections(&lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(IniTest, CaseSensitiveMemIni) {
  TMemIniFile ini(File);
  ini.SetCaseSensitive(true);
  ini.WriteString("S", "Key", "1");
  ini.WriteString("S", "key", "2");
  ini.WriteString("s", "Key", "3");
  EXPECT_EQ(ini.ReadString("S", "Key", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "key", ""), "2");
  EXPECT_EQ(ini.ReadString("s", "Key", ""), "3");
  EXPECT_EQ(ini.ReadString("s", "KEY", "none"), "none");
}

TEST_F(IniTest, WritesThatWouldBreakTheFileAreRefused) {
  TMemIniFile ini(File);
  ini.WriteString("S", "k", "old");
  const std::tuple<const char*, const char*, const char*> bad[] = {
      {"S", "k", "a\r\nb"}, {"S", "k", "a\nb"}, {"S", "a=b", "v"}, {"S", "[x", "v"},
      {"S", ";x", "v"},     {"x]y", "k", "v"},  {"S\r\n[T]", "k", "v"}};
  for (auto [s, k, v] : bad) {
    SCOPED_TRACE(String(s) + "/" + k);
    EXPECT_THROW(ini.WriteString(s, k, v), EIniFileException);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
  }
  TIniFile disk(File);
  EXPECT_THROW(disk.WriteString("S", "k", "x\ny"), EIniFileException);
  EXPECT_FALSE(FileExists(File));
}

TEST_F(IniTest, IniFileWritesThroughAndKeepsTheRest) {
  Put(File, "; settings\r\n[A]\r\n; about x\r\nx=1\r\n  odd line  \r\n\r\n[B]\r\ny=2\r\n");
  TIniFile ini(File);
  ini.WriteString("a", "X", "5");  // the key takes the new spelling
  EXPECT_EQ(Get(File), "; settings\r\n[A]\r\n; about x\r\nX=5\r\n  odd line  \r\n\r\n[B]\r\ny=2\r\n");
  ini.WriteString("A", "z", "new");
  ini.WriteInteger("C", "k", 7);
  EXPECT_EQ(Get(File),
            "; settings\r\n[A]\r\n; about x\r\nX=5\r\n  odd line  \r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=7\r\n");
  // Another reader sees each write at once, and this one sees changes made behind its back.
  TMemIniFile other(File);
  EXPECT_EQ(other.ReadInteger("c", "K", 0), 7);
  other.WriteString("B", "y", "changed");
  other.UpdateFile();
  EXPECT_EQ(ini.ReadString("B", "y", ""), "changed");

  ini.DeleteKey("A", "x");
  ini.EraseSection("B");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_TRUE(ini.ValueExists("A", "z"));
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_TRUE(ini.SectionExists("C"));
  const String text = Get(File);
  EXPECT_NE(text.find("; about x"), String::npos);
  EXPECT_NE(text.find("\r\nodd line\r\n"), String::npos);  // trimmed when TMemIniFile wrote the file

  // A missing file reads as empty; deleting from it creates nothing; the first write creates it.
  TIniFile fresh(Dir + "/new.ini");
  EXPECT_EQ(fresh.ReadString("S", "k", "dflt"), "dflt");
  fresh.EraseSection("S");
  fresh.DeleteKey("S", "k");
  EXPECT_FALSE(FileExists(Dir + "/new.ini"));
  fresh.WriteBool("S", "k", true);
  EXPECT_EQ(Get(Dir + "/new.ini"), "[S]\r\nk=1\r\n");
}

TEST_F(IniTest, FileDetails) {
  // A UTF-8 file with a byte-order mark reads in the code page.
  Put(File, "\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9\r\n");
  EXPECT_EQ(TMemIniFile(File).ReadString("S", "k", ""), "caf\xE9");
  // The file keeps its permissions, and a link keeps pointing at the file it names.
  Put(File, "[S]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(File.c_str(), 0640), 0);
  const String link = Dir + "/link.ini";
  ASSERT_EQ(::symlink(File.c_str(), link.c_str()), 0);
  TIniFile ini(link);
  ini.WriteString("S", "k", "2");
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(File.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(TMemIniFile(File).ReadString("S", "k", ""), "2");
  EXPECT_EQ(FolderEntries(), (V{"link.ini", "test.ini"}));  // no temporary file left
}

TEST_F(IniTest, FailedWritesRaiseAndChangeNothing) {
  // The target is a folder; the target's folder is missing.
  CreateDir(Dir + "/adir");
  EXPECT_THROW(TMemIniFile(Dir + "/adir"), EFOpenError);
  TMemIniFile a(Dir + "/a.ini");
  a.WriteString("S", "k", "v");
  a.Rename(Dir + "/adir", false);
  EXPECT_THROW(a.UpdateFile(), EFCreateError);
  TMemIniFile b(Dir + "/nowhere/x.ini");
  b.WriteString("S", "k", "v");
  try {
    b.UpdateFile();
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot create file \"" + Dir + "/nowhere/x.ini\". ", 0), 0u) << e.Message();
  }
  // A TIniFile whose file cannot be read does not replace it.
  TIniFile c(Dir + "/adir");
  EXPECT_THROW(c.WriteString("S", "k", "v"), EIniFileException);
  EXPECT_TRUE(DirectoryExists(Dir + "/adir"));
  EXPECT_EQ(FolderEntries(), (V{"adir"}));
}

namespace {
// Runs Body in a child process and returns its exit code (or 128 + signal).
template <class F>
int InChild(F Body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 3;
    try {
      code = Body();
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

TEST_F(IniTest, FullDiskLeavesTheOldFileWhole) {
  const String old = "[S]\r\nk=old\r\n";
  Put(File, old);
  // The file-size limit makes every write past 4 KB fail, as a full disk does.
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "TMemIniFile" : "TIniFile");
    const int code = InChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      const String big(100000, 'x');
      if (kind == 0) {
        TMemIniFile ini(File);
        ini.WriteString("S", "k", big);
        try {
          ini.UpdateFile();
        } catch (const EFCreateError&) {
          return 0;
        }
      } else {
        TIniFile ini(File);
        try {
          ini.WriteString("S", "k", big);
        } catch (const EIniFileException& e) {
          return e.Message() == "Unable to write to " + File ? 0 : 2;
        }
      }
      return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Get(File), old);
    EXPECT_EQ(FolderEntries(), (V{"test.ini"}));
  }
}

TEST_F(IniTest, KilledWriterLeavesAWholeFile) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    // Alternates between two large versions for as long as it lives.
    for (int i = 0;; ++i) {
      TMemIniFile ini(File);
      const String v = i % 2 ? "B" : "A";
      for (int k = 0; k < 64; ++k) ini.WriteString("S", "k" + std::to_string(k), String(4096, v[0]));
      ini.WriteString("S", "version", v);
      ini.UpdateFile();
      if (i == 0) {
        (void)!::write(ready[1], "x", 1);
        ::close(ready[1]);
      }
    }
  }
  ::close(ready[1]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  TMemIniFile ini(File);
  const String v = ini.ReadString("S", "version", "");
  ASSERT_TRUE(v == "A" || v == "B") << v;
  for (int k = 0; k < 64; ++k) ASSERT_EQ(ini.ReadString("S", "k" + std::to_string(k), ""), String(4096, v[0])) << k;
}

TEST_F(IniTest, IniFileWritesFromThreadsAreNotLost) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      TIniFile ini(File);
      for (int k = 0; k < 20; ++k) ini.WriteInteger("T" + std::to_string(t), "k" + std::to_string(k), k);
    });
  for (auto& th : threads) th.join();
  TMemIniFile ini(File);
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 20; ++k)
      ASSERT_EQ(ini.ReadInteger("T" + std::to_string(t), "k" + std::to_string(k), -1), k) << t << " " << k;
}

namespace {
String Fixture(const char* Name) {
  std::ifstream in(String(VYX_FIXTURE_DIR) + "/ini/" + Name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// loose.ini is written loosely by hand (LF and CR LF, blanks and tabs around keys and values, a
// repeated header, key-less lines, comments, no final line end); written.ini is the same file after
// the writes below, byte for byte as the in-memory file writes it: CR LF, an empty line after every
// section, the last one included.
TEST_F(IniTest, MemIniKeepsWhatItIsGivenByteForByte) {
  Put(File, Fixture("loose.ini"));
  {
    TMemIniFile ini(File);
    ini.WriteString("A", "K", "  x  ");
    EXPECT_EQ(ini.ReadString("A", "K", "?"), "  x  ");  // not trimmed in the session
    ini.WriteString("A", "X", "5");                    // rewritten in the new spelling
    ini.WriteString("a", "z", "9");                    // the first of the repeated sections
    ini.WriteString("B", "Tabs", "\tt\t");
    EXPECT_EQ(ini.ReadString("B", "Tabs", "?"), "\tt\t");
    EXPECT_EQ(ini.ReadString("A", "lead", "?"), "padded value");  // trimmed on load
    EXPECT_EQ(ini.ReadString("A", "y", "def"), "def");            // y is in the second [a]
    EXPECT_EQ(ini.ReadString("A", "novalue", "def"), "def");
    TStringList s;
    ini.ReadSections(&s);
    EXPECT_EQ(Lines(s), (V{"A", "a", "B"}));
    ini.ReadSection("a", &s);
    EXPECT_EQ(Lines(s), (V{"X", "lead", "", "", "K", "z"}));
    ini.ReadSectionValues("A", &s);
    EXPECT_EQ(Lines(s), (V{"X=5", "lead=padded value", "novalue", "# hash line", "K=  x  ", "z=9"}));
    ini.UpdateFile();
  }
  EXPECT_EQ(Get(File), Fixture("written.ini"));
  // Read back, values lose their blanks as any loaded value does; written again, nothing else moves.
  TMemIniFile back(File);
  EXPECT_EQ(back.ReadString("A", "K", "?"), "x");
  EXPECT_EQ(back.ReadString("B", "Tabs", "?"), "t");
  back.UpdateFile();
  String expected = Fixture("written.ini");
  expected.replace(expected.find("K=  x  "), 7, "K=x");
  expected.replace(expected.find("Tabs=\tt\t"), 8, "Tabs=t");
  EXPECT_EQ(Get(File), expected);
}

TEST_F(IniTest, IniFileWritesValuesAsGiven) {
  Put(File, "[S]\r\nk = old \r\n");
  TIniFile ini(File);
  const String values[] = {"  x  ", "\tx\t", " ", "a  b", ""};
  for (const String& v : values) {
    SCOPED_TRACE("[" + v + "]");
    ini.WriteString("S", "K", v);
    EXPECT_EQ(Get(File), "[S]\r\nK=" + v + "\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", "?"), Trim(v));  // read from the file, trimmed as loaded
  }
}
