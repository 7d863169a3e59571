/*
 * Checks the file routines of SysUtils.h: path strings, folders, handles, dates and attributes,
 * searches and masks. Tests that work on plain strings use TEST, while the rest build on
 * FilesTest, which gives each one a temporary folder of its own: Path places a name in it, Make
 * fills it and Find runs a whole search over it. The current folder belongs to the whole process,
 * so a test that changes it depends on TearDown to put it back. Many expectations carry Windows
 * habits over to Linux, such as masks that ignore case and searches that end with a numeric code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "SysUtils.h"

namespace {

// A fresh folder under the temporary directory, removed with everything in it.
class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the X's in place, which is why it gets the string's own writable buffer and
  // why Dir is taken from tmpl only afterwards. The template is joined without a slash because
  // GetTempDir ends in one.
  void SetUp() override {
    std::string tmpl = std::string(GetTempDir()) + "vyx-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl;
    OldDir = GetCurrentDir();
  }
  // Leaves the test folder before deleting it, since a test may have made it the current one.
  // Owner permissions are added back first so that a folder left locked can still be emptied. Both
  // filesystem calls report through ec, so a failed cleanup does not throw out of the teardown.
  void TearDown() override {
    SetCurrentDir(OldDir);
    std::error_code ec;
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(Dir, ec);
  }
  String Path(const String& Name) const { return Dir + "/" + Name; }
  // A failed ASSERT returns from Make alone and the calling test goes on, so a setup problem may
  // show up again as later mismatches. With the default content the write is of zero bytes and has
  // to return 0.
  void Make(const String& Name, const String& Content = "") const {
    const THandle h = FileCreate(Path(Name));
    ASSERT_NE(h, feInvalidHandle) << Name;
    ASSERT_EQ(FileWrite(h, Content.data(), LongWord(Content.size())), Integer(Content.size()));
    FileClose(h);
  }
  // Collects names in the order the search yields them, and callers compare that order too. Error
  // receives the result of FindFirst, not the code that later ends the loop, so 0 means at least
  // one match. FindClose runs even when the first call found nothing.
  std::vector<String> Find(const String& Mask, Integer Attr, Integer* Error = nullptr) const {
    std::vector<String> names;
    TSearchRec sr;
    Integer rc = FindFirst(Path(Mask), Attr, sr);
    if (Error) *Error = rc;
    while (rc == 0) {
      names.push_back(sr.Name);
      rc = FindNext(sr);
    }
    FindClose(sr);
    return names;
  }

  String Dir, OldDir;
};

}  // namespace

TEST(FilePaths, Splitting) {
  struct Case {
    const char* Name;
    const char* Path;
    const char* Dir;
    const char* File;
    const char* Ext;
  };
  // The folder form drops one trailing slash, so "/a/b/" gives "/a/b", but the root stays "/" and
  // the doubled slash in "a//b" is left whole. A dot that begins the name starts no extension:
  // ".bashrc" has none, while ".config.bak" has ".bak".
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
      {"/x", "/", "/", "x", ""},
      {"c.tar.gz", "", "", "c.tar.gz", ".gz"},
      {"/a.d/file", "/a.d/", "/a.d", "file", ""},
      {"dir/", "dir/", "dir", "", ""},
      {"/a/.bashrc", "/a/", "/a", ".bashrc", ""},
      {"/a/.config.bak", "/a/", "/a", ".config.bak", ".bak"},
      {"..", "", "", "..", ""},
      {"C:\\x\\y.txt", "", "", "C:\\x\\y.txt", ".txt"},  // '\' is an ordinary character
      {"a//b", "a//", "a//", "b", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path);
    EXPECT_EQ(ExtractFileDir(c.Name), c.Dir);
    EXPECT_EQ(ExtractFileName(c.Name), c.File);
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext);
    EXPECT_EQ(ExtractFileDrive(c.Name), "");
  }
  // Each row is name, new extension, result. Just the last extension is replaced, so "/a/b.c.d"
  // becomes "/a/b.c.e", and the dot in the folder "dir.d" is not taken for one. An empty new
  // extension removes the old one.
  const char* const ext[][3] = {{"a.txt", ".bak", "a.bak"},
                                {"dir.d/file", ".x", "dir.d/file.x"},
                                {"a.txt", "", "a"},
                                {"/a/b.c.d", ".e", "/a/b.c.e"},
                                {"", ".x", ".x"},
                                {"/h/.bashrc", ".bak", "/h/.bashrc.bak"}};
  for (const auto& e : ext) EXPECT_EQ(ChangeFileExt(e[0], e[1]), e[2]) << e[0];
  EXPECT_EQ(ChangeFilePath("/a/b/c.txt", "/x"), "/x/c.txt");
}

TEST(FilePaths, DelimitersAndRelativePaths) {
  // Each row is input, form with the delimiter, form without it. The root keeps its slash in both
  // forms, and an empty string stays empty: adding a slash would turn "no folder" into the root.
  const char* const inc[][3] = {{"/a", "/a/", "/a"}, {"/a/", "/a/", "/a"}, {"/", "/", "/"}, {"", "", ""},
                                {"a", "a/", "a"}};
  for (const auto& c : inc) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(IncludeTrailingPathDelimiter(c[0]), c[1]);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c[0]), c[2]);
    EXPECT_EQ(IncludeTrailingBackslash(c[0]), c[1]);
    EXPECT_EQ(ExcludeTrailingBackslash(c[0]), c[2]);
  }
  // The index counts from 1, so 3 is the closing slash of "/a/", and 4, one past the end, is
  // answered with false.
  EXPECT_TRUE(IsPathDelimiter("/a/", 3));
  EXPECT_FALSE(IsPathDelimiter("/a/", 2));
  EXPECT_FALSE(IsPathDelimiter("/a/", 4));
  EXPECT_EQ(PathDelim, '/');
  EXPECT_EQ(PathSep, ':');

  // Each row is base, target, result. The base counts up to its last slash, so "/a/b/x.txt" acts
  // as "/a/b/". From "/a/b/c/" to "/x" nothing but the root is shared, which gives three steps up.
  const char* const rel[][3] = {{"/a/b/", "/a/c/d.txt", "../c/d.txt"},
                                {"/a/b/x.txt", "/a/b/y.txt", "y.txt"},
                                {"/a/", "/a/b/c/d", "b/c/d"},
                                {"/a/b/c/", "/x", "../../../x"},
                                {"/a/B/", "/a/b/f", "../b/f"}};  // names are case-sensitive on Linux
  for (const auto& r : rel) EXPECT_EQ(ExtractRelativePath(r[0], r[1]), r[2]) << r[0] << " " << r[1];
}

TEST_F(FilesTest, ExpandFileName) {
  ASSERT_TRUE(SetCurrentDir(Dir));
  // Read back instead of reusing Dir, because the system reports the resolved folder, which
  // differs when the temporary path runs through a symbolic link.
  const String cwd = GetCurrentDir();
  // Going up from the root stays at the root, a trailing slash survives, and an empty name stays
  // empty instead of becoming the current folder.
  const char* const cases[][2] = {{"/a//b/../c/", "/a/c/"}, {"/..", "/"}, {"/a/b/..", "/a"},
                                  {"/a/./b", "/a/b"},       {"/", "/"},    {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c[0]), c[1]) << c[0];
  EXPECT_EQ(ExpandFileName("x/../y/./z"), cwd + "/y/z");
  EXPECT_EQ(ExpandFileName("."), cwd);
  EXPECT_EQ(ExpandFileName("sub/"), cwd + "/sub/");
}

TEST_F(FilesTest, FoldersAndFiles) {
  const String deep = Path("a/b/c");
  EXPECT_FALSE(CreateDir(deep));  // the parent is missing
  // The trailing slash must not count as one more, nameless folder to create.
  EXPECT_TRUE(ForceDirectories(deep + "/"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_FALSE(FileExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));  // already there
  EXPECT_THROW(ForceDirectories(""), EInOutError);
  // Unlike ForceDirectories, CreateDir reports false for a folder that already exists.
  EXPECT_TRUE(CreateDir(Path("solo")));
  EXPECT_FALSE(CreateDir(Path("solo")));

  Make("a/f.txt", "hello");
  EXPECT_TRUE(FileExists(Path("a/f.txt")));
  EXPECT_FALSE(DirectoryExists(Path("a/f.txt")));
  EXPECT_EQ(FileSizeByName(Path("a/f.txt")), 5);
  // A missing file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(FileSizeByName(Path("missing")), -1);
  EXPECT_FALSE(FileExists(Path("missing")));
  EXPECT_FALSE(FileExists(""));

  // A rename never overwrites.
  Make("other.txt", "keep");
  EXPECT_FALSE(RenameFile(Path("a/f.txt"), Path("other.txt")));
  // Size 4 is still "keep"; had the five bytes of "hello" replaced it, this would be 5.
  EXPECT_EQ(FileSizeByName(Path("other.txt")), 4);
  EXPECT_TRUE(FileExists(Path("a/f.txt")));
  EXPECT_TRUE(RenameFile(Path("a/f.txt"), Path("g.txt")));
  EXPECT_FALSE(FileExists(Path("a/f.txt")));
  EXPECT_TRUE(FileExists(Path("g.txt")));

  EXPECT_FALSE(DeleteFile(Path("a")));  // a folder
  EXPECT_FALSE(RemoveDir(Path("a")));   // not empty
  // Removes just the innermost folder; "a" and "a/b" stay behind for TearDown.
  EXPECT_TRUE(RemoveDir(deep));
  EXPECT_TRUE(DeleteFile(Path("g.txt")));
  EXPECT_FALSE(DeleteFile(Path("g.txt")));
}

TEST_F(FilesTest, HandlesReadWriteSeekAndLock) {
  const String f = Path("data.bin");
  THandle h = FileCreate(f);
  ASSERT_NE(h, feInvalidHandle);
  EXPECT_EQ(FileWrite(h, "0123456789", 10), 10);
  // Reads and writes share one position. The write left it at 10, the seek moves it to 2 and the
  // next read of three bytes takes "234". Seeking -1 from the end of ten bytes gives 9, where one
  // byte is left, and after that a read returns 0, not an error.
  EXPECT_EQ(FileSeek(h, 2, fsFromBeginning), 2);
  char buf[8] = {};
  EXPECT_EQ(FileRead(h, buf, 3), 3);
  EXPECT_EQ(String(buf, 3), "234");
  EXPECT_EQ(FileSeek(h, -1, fsFromEnd), 9);
  EXPECT_EQ(FileRead(h, buf, 8), 1);  // short read at the end
  EXPECT_EQ(FileRead(h, buf, 8), 0);
  EXPECT_TRUE(FileTruncate(h, 4));
  EXPECT_TRUE(FileFlush(h));
  FileClose(h);
  EXPECT_EQ(FileSizeByName(f), 4);

  EXPECT_EQ(FileOpen(Path("missing"), fmOpenRead), feInvalidHandle);
  // Sharing modes hold between handles of the same process as well, so the second open is refused
  // while ex is still open. It has to be closed before the reader checks below can succeed.
  const THandle ex = FileOpen(f, fmOpenReadWrite | fmShareExclusive);
  ASSERT_NE(ex, feInvalidHandle);
  EXPECT_EQ(FileOpen(f, fmOpenRead | fmShareDenyWrite), feInvalidHandle);
  FileClose(ex);
  const THandle r1 = FileOpen(f, fmOpenRead | fmShareDenyWrite);
  const THandle r2 = FileOpen(f, fmOpenRead | fmShareDenyWrite);
  EXPECT_NE(r1, feInvalidHandle);
  EXPECT_NE(r2, feInvalidHandle);  // two readers share
  // Both readers are still open here, and a request for exclusive use conflicts with them.
  EXPECT_EQ(FileOpen(f, fmOpenWrite | fmShareExclusive), feInvalidHandle);
  FileClose(r1);
  FileClose(r2);
  // Writing through a read-only handle fails and says so.
  const THandle ro = FileOpen(f, fmOpenRead);
  EXPECT_EQ(FileWrite(ro, "x", 1), -1);
  FileClose(ro);
}

TEST_F(FilesTest, AgesAndAttributes) {
  Make("f.txt", "x");
  EXPECT_EQ(FileAge(Path("missing")), -1);
  EXPECT_EQ(FileAge(Dir), -1);  // folders have no file age
  // The time is in whole seconds, so it comes back from the file unchanged and can be compared for
  // equality.
  const Int64 when = DateTimeToFileDate(EncodeDateTime(2021, 6, 7, 8, 9, 10, 0));
  EXPECT_EQ(FileSetDate(Path("f.txt"), when), 0);
  EXPECT_EQ(FileAge(Path("f.txt")), when);
  TDateTime dt = 0;
  EXPECT_TRUE(FileAge(Path("f.txt"), dt));
  EXPECT_EQ(dt, EncodeDateTime(2021, 6, 7, 8, 9, 10, 0));
  EXPECT_FALSE(FileAge(Path("missing"), dt));
  const THandle h = FileOpen(Path("f.txt"), fmOpenRead);
  EXPECT_EQ(FileGetDate(h), when);
  FileClose(h);

  Make(".hidden");
  // The target is relative, so it is looked up from the folder that holds the link, not from the
  // current folder.
  ASSERT_EQ(::symlink("f.txt", Path("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
  CreateDir(Path("sub"));
  struct Case {
    const char* Name;
    Integer Attr;
  };
  // A link reports the attributes of its target plus faSymLink. The dangling one has no target to
  // ask and gets faSysFile in that place.
  const Case cases[] = {{"f.txt", faArchive},
                        {".hidden", faArchive | faHidden},
                        {"sub", faDirectory},
                        {"sub/", faDirectory},
                        {"link", faArchive | faSymLink},
                        {"dangling", faSysFile | faSymLink}};
  for (const Case& c : cases) EXPECT_EQ(FileGetAttr(Path(c.Name)), c.Attr) << c.Name;
  EXPECT_EQ(FileGetAttr(Path("missing")), -1);
  EXPECT_EQ(FileGetAttr("/dev/null"), faSysFile);

  EXPECT_EQ(FileSetAttr(Path("f.txt"), faReadOnly), 0);
  // faArchive comes back although the call before set faReadOnly alone: a regular file reports it
  // either way.
  EXPECT_EQ(FileGetAttr(Path("f.txt")), faArchive | faReadOnly);
  EXPECT_TRUE(FileIsReadOnly(Path("f.txt")));
  EXPECT_TRUE(FileSetReadOnly(Path("f.txt"), false));
  EXPECT_FALSE(FileIsReadOnly(Path("f.txt")));
  EXPECT_NE(FileSetAttr(Path("missing"), 0), 0);
}

TEST_F(FilesTest, FindFirstWithWindowsMasks) {
  for (const char* n : {"a.txt", "B.TXT", "abc", "axc", "ac", "readme", ".hidden.txt", "notes.txt.bak", "x.TxT"})
    Make(n);
  CreateDir(Path("sub"));
  using V = std::vector<String>;
  struct Case {
    const char* Mask;
    Integer Attr;
    V Expected;
  };
  // Attr adds to the ordinary files and does not narrow the result: with 0, folders and hidden
  // names are left out, and with faHidden the plain files still appear. "*.*" also takes names
  // without a dot, while "*." takes nothing else. The expected order ignores case, which puts
  // "B.TXT" after "axc".
  const Case cases[] = {
      {"*.*", faAnyFile,
       {".", "..", ".hidden.txt", "a.txt", "abc", "ac", "axc", "B.TXT", "notes.txt.bak", "readme", "sub", "x.TxT"}},
      {"*", faAnyFile,
       {".", "..", ".hidden.txt", "a.txt", "abc", "ac", "axc", "B.TXT", "notes.txt.bak", "readme", "sub", "x.TxT"}},
      {"*.*", 0, {"a.txt", "abc", "ac", "axc", "B.TXT", "notes.txt.bak", "readme", "x.TxT"}},
      {"*.txt", 0, {"a.txt", "B.TXT", "x.TxT"}},
      {"*.TXT", faHidden, {".hidden.txt", "a.txt", "B.TXT", "x.TxT"}},
      {"a?c", 0, {"abc", "axc"}},
      {"*.", 0, {"abc", "ac", "axc", "readme"}},
      {"a*.*", 0, {"a.txt", "abc", "ac", "axc"}},
      {"s*", faDirectory, {"sub"}},
      {"s*", 0, {}},
      {"README", 0, {"readme"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mask);
    Integer rc = -1;
    EXPECT_EQ(Find(c.Mask, c.Attr, &rc), c.Expected);
    // Code 2 stands for a search that matches nothing in an existing folder; rc starts at -1 so
    // that an unset result cannot pass for either code.
    EXPECT_EQ(rc, c.Expected.empty() ? 2 : 0);
  }

  // Created after the table has run, because the wildcard rows would otherwise list it.
  Make("sized.dat", "12345");
  FileSetDate(Path("sized.dat"), 1600000000);
  TSearchRec sr;
  ASSERT_EQ(FindFirst(Path("sized.*"), faAnyFile, sr), 0);
  EXPECT_EQ(sr.Name, "sized.dat");
  EXPECT_EQ(sr.Size, 5);
  EXPECT_EQ(sr.Attr, faArchive);
  EXPECT_EQ(sr.Time, 1600000000);
  EXPECT_EQ(sr.TimeStamp, FileDateToDateTime(1600000000));
  // 18 marks the end of the matches, and asking again gives the same answer.
  EXPECT_EQ(FindNext(sr), 18);
  EXPECT_EQ(FindNext(sr), 18);
  FindClose(sr);
  // A missing folder gives 3, distinct from the 2 for a mask without matches.
  EXPECT_EQ(FindFirst(Path("nowhere/*.*"), faAnyFile, sr), 3);
}

TEST_F(FilesTest, CodePageNamesMeetUtf8OnDisk) {
  Make("caf\xE9.txt", "x");  // 'é' in Windows-1252
  // Asks the system directly, past the library's own conversion: the single byte E9 must have
  // become the two bytes C3 A9 on disk.
  EXPECT_EQ(::access((Dir + "/caf\xC3\xA9.txt").c_str(), F_OK), 0);
  EXPECT_EQ(Find("CAF\xC9*", 0), std::vector<String>{"caf\xE9.txt"});  // 'É' folds to 'é'
  EXPECT_TRUE(FileExists(Path("caf\xE9.txt")));
}

TEST(FileMasks, WindowsAndMasksUnitRules) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool File;   // MatchesFileMask
    bool Masks;  // MatchesMask
  };
  // The two rule sets part at dots and brackets. "file" fits "*.*" as a file mask, but MatchesMask
  // wants a real dot. Brackets are plain characters in a file mask, so "a[b]c" matches itself
  // there, while MatchesMask reads them as a set and "[!b]" as its opposite.
  const Case cases[] = {
      {"file", "*.*", true, false},       {"file.txt", "*.*", true, true},   {"FILE.TXT", "*.txt", true, true},
      {"a.txtx", "*.txt", false, false},  {"abc", "a?c", true, true},        {"ac", "a?c", false, false},
      {"noext", "*.", true, false},       {"has.ext", "*.", false, false},   {"abc", "abc.*", true, false},
      {"abc", "a[a-c]c", false, true},    {"a[b]c", "a[b]c", true, false},   {"abc", "a[!b]c", false, false},
      {"axc", "a[!b]c", false, true},     {"", "*", true, true},             {"", "?", false, false},
      {"\xC9T\xC9", "\xE9t\xE9", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Name) + " ~ " + c.Mask);
    EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.File);
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Masks);
  }
  try {
    // The position in the message counts from 1, and the unclosed bracket is the third character.
    MatchesMask("x", "ab[x");
    ADD_FAILURE();
  } catch (const EMaskException& e) {
    EXPECT_EQ(e.Message(), "'ab[x' is an invalid mask at (3)");
  }
  // Many stars over a long name end quickly and correctly.
  EXPECT_FALSE(MatchesFileMask(String(20000, 'a'), "*a*a*a*a*a*a*a*b"));
  // Here the final "b" exists, so the same mask has to succeed; without it, a matcher that retried
  // each star at each place would take far too long to give up.
  EXPECT_TRUE(MatchesFileMask(String(20000, 'a') + "b", "*a*a*a*a*a*a*a*b"));
}

TEST_F(FilesTest, SearchTempAndCurrentFolder) {
  CreateDir(Path("d1"));
  Make("d1/x.txt");
  // The list may be split by ':' or ';', a missing folder such as d0 is passed over, and a
  // trailing slash on an entry is not doubled in the result.
  EXPECT_EQ(FileSearch("x.txt", Path("d0") + ":" + Path("d1")), Path("d1/x.txt"));
  EXPECT_EQ(FileSearch("x.txt", Path("d0") + ";" + Path("d1/")), Path("d1/x.txt"));
  EXPECT_EQ(FileSearch("y.txt", Path("d1")), "");
  ASSERT_TRUE(SetCurrentDir(Path("d1")));
  // With an empty list the current folder is still searched, and the name comes back without a
  // folder.
  EXPECT_EQ(FileSearch("x.txt", ""), "x.txt");
  EXPECT_EQ(ExtractFileName(GetCurrentDir()), "d1");
  EXPECT_FALSE(SetCurrentDir(Path("missing")));

  // The file exists as soon as its name is returned, which keeps the second call from handing out
  // the same name.
  const String t1 = CreateTempFile(Dir, "pre", ".tmp"), t2 = CreateTempFile(Dir, "pre", ".tmp");
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(FileExists(t1));
  EXPECT_EQ(ExtractFilePath(t1), Dir + "/");
  EXPECT_EQ(ExtractFileExt(t1), ".tmp");
  EXPECT_EQ(ExtractFileName(t1).substr(0, 3), "pre");
  EXPECT_THROW(CreateTempFile(Path("missing")), EInOutError);
  const String tmp = GetTempDir();
  EXPECT_EQ(tmp.back(), '/');
  EXPECT_TRUE(DirectoryExists(tmp));
}
