// String, path and file functions of the internet components.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "VyxFSSupport.h"
#include "VyxStringsSupport.h"
#include "VyxWUSupport.h"
#include "VyxWebBase.h"

namespace {

// Covers small string helpers, the mapping of URLs to file names, file writing and renaming, and
// starting and stopping programs. Tests that need files work in a TTempDir, whose folder is
// removed with its contents when the test ends, so they leave nothing for each other. Two tables
// drive the file name mapping, one for ordinary and hostile paths and one for segments that are
// too long. The last test starts real processes and depends on the order of its steps.
struct TTempDir {
  std::filesystem::path Path;
  TTempDir() {
    char Templ[] = "/tmp/vyxnetXXXXXX";
    Path = mkdtemp(Templ);
  }
  ~TTempDir() { std::filesystem::remove_all(Path); }
  String Str() const { return Path.string(); }
};

TEST(StringsSupport, PosExAtAndPastTheLastStart) {
  // Positions count from 1. The only match starts at 3, so a search from 4 gives 0, as does an
  // empty search text.
  EXPECT_EQ(PosEx("ab", "xxab", 3), 3);
  EXPECT_EQ(PosEx("ab", "xxab", 4), 0);
  EXPECT_EQ(PosEx("", "xxab", 1), 0);
  EXPECT_EQ(PosEx("ab", "abab", 2), 3);
}

TEST(StringsSupport, ReplaceStrSearchesUpperCasedAndKeepsSurroundings) {
  // Find is looked up in an upper-cased copy, but the result is built from the original, so the
  // text around the matches keeps its case.
  EXPECT_EQ(VyxStringsSupport::ReplaceStr("Hello World, hello", "HELLO", "Bye"), "Bye World, Bye");
  // A lower-case Find never matches the upper-cased copy.
  EXPECT_EQ(VyxStringsSupport::ReplaceStr("hello", "hello", "x"), "hello");
  EXPECT_EQ(VyxStringsSupport::ReplaceStr("", "A", "x"), "");
}

TEST(StringsSupport, WordFunctions) {
  TSysCharSet D{' ', ','};
  // Runs of separators count as one, and leading ones are ignored. Counting from 1, "one" starts
  // at 3 and "two" at 7; a word number out of range gives 0 or an empty string.
  const String S = "  one,two  three";
  EXPECT_EQ(WordCount(S, D), 3);
  EXPECT_EQ(WordPosition(2, S, D), 7);
  EXPECT_EQ(WordPosition(4, S, D), 0);
  EXPECT_EQ(ExtractWord(3, S, D), "three");
  EXPECT_EQ(ExtractWord(0, S, D), "");
  EXPECT_EQ(DelSpace1("a   b  c"), "a b c");
}

TEST(StringsSupport, SmallHelpers) {
  // Four spare places are split into two on each side. A text wider than the field comes back
  // uncut.
  EXPECT_EQ(CenterStr("ab", 6), "  ab  ");
  EXPECT_EQ(CenterStr("abc", 2), "abc");
  EXPECT_EQ(MakeStr('x', 3), "xxx");
  EXPECT_EQ(MakeStr('x', -1), "");
  TStringList L;
  L.Add("name");
  L.Add("name1");
  // "name" and "name1" are taken, so the first free number is 2. A name not in the list is
  // returned as it is.
  EXPECT_EQ(CheckName(&L, "name"), "name2");
  EXPECT_EQ(CheckName(&L, "other"), "other");
  EXPECT_TRUE(IsAnyStr("Abc", {"x", "ABC"}, true));
  EXPECT_FALSE(IsAnyStr("Abc", {"x", "ABC"}, false));
  // The match ignores case, but the marked words keep their own spelling, and the outer blanks are
  // trimmed.
  EXPECT_EQ(SetHighLight(" Big big world ", "BIG", "<b>", "</b>"), "<b>Big</b> <b>big</b> world");
  EXPECT_EQ(VyxWebBufToStr(nullptr, 3, 0), "");
  // The arguments are length and then offset from 0: two characters from offset 3 are "de".
  EXPECT_EQ(VyxWebBufToStr("abcdef", 2, 3), "de");
}

TEST(StringsSupport, SlashHelpersTouchOneCharacter) {
  // In these names Slash stands for "\" and BackSlash for "/". An empty text stays empty, so no
  // root path arises from it.
  EXPECT_EQ(VyxWebAddSlash("a"), "a\\");
  EXPECT_EQ(VyxWebAddSlash(""), "");
  EXPECT_EQ(VyxWebAddBackSlash("a/"), "a/");
  EXPECT_EQ(VyxWebAddBackSlash("a"), "a/");
  // One character goes per call, so "a//" still ends in a slash.
  EXPECT_EQ(VyxWebDeleteBackSlash("a//"), "a/");
  EXPECT_EQ(VyxWebDeleteBackSlash("a"), "a");
  EXPECT_EQ(VyxWebDeleteSlash("a\\"), "a");
  EXPECT_EQ(VyxWebDeleteFirstBackSlash("/a/"), "a/");
}

TEST(StringsSupport, VersionNumbers) {
  // Fields compare as numbers: 10 is above 9, although as text "10" would sort first. Missing
  // fields count as 0, and so does "x", which leaves 3 against 4 to decide the third case.
  EXPECT_EQ(VyxWebCompareVersionNumber("1.2.10.0", "1.2.9.9"), 1);
  EXPECT_EQ(VyxWebCompareVersionNumber("1.2", "1.2.0.0"), 0);
  EXPECT_EQ(VyxWebCompareVersionNumber("1.x.3", "1.0.4"), -1);
  EXPECT_EQ(VyxWebVersionToStr({1, 2, 3, 4}), "1.2.3.4");
  EXPECT_FALSE(CompressFile("a", "b"));
}

struct TFileNameCase {
  const char* Id;
  String Url;
  const char* Expected;  // below the folder; "" = refused
};

class CreateFileName : public testing::TestWithParam<TFileNameCase> {};

TEST_P(CreateFileName, MapsUrlBelowFolder) {
  TTempDir Dir;
  const TFileNameCase& C = GetParam();
  // The last argument is false, so the name is only worked out and no folders are made.
  String R = VyxWebCreateFileName(Dir.Str(), "index.html", C.Url, false);
  if (*C.Expected == 0) {
    EXPECT_EQ(R, "");
  } else {
    EXPECT_EQ(R, Dir.Str() + "/" + C.Expected);
  }
}

// Segments are split at "/" first and decoded afterwards, so "%2f" turns into "_" and cannot add a
// level. A segment that is just ".." is dropped, not followed: "a/../../../etc" becomes "a/etc". A
// host of ".." refuses the whole URL. "page?id=3" becomes "page_id_3", which has no dot and is
// therefore a folder that gets the default file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateFileName,
    testing::Values(
        TFileNameCase{"QueryNamesFolder", "http://host/dir/page?id=3", "host/dir/page_id_3/index.html"},
        TFileNameCase{"FileWithDot", "http://host/dir/page.htm", "host/dir/page.htm"},
        TFileNameCase{"Root", "http://host/", "host/index.html"},
        TFileNameCase{"NoPath", "http://host", "host/index.html"},
        TFileNameCase{"DotDotDropped", "http://host/a/../../../etc/passwd.txt", "host/a/etc/passwd.txt"},
        TFileNameCase{"EncodedDotDot", "http://host/%2e%2e/%2e%2e/x.txt", "host/x.txt"},
        TFileNameCase{"EncodedSlashStaysInSegment", "http://host/a%2f..%2f..%2fb.txt", "host/a_.._.._b.txt"},
        TFileNameCase{"Backslash", "http://host/a%5c..%5cb.txt", "host/a_.._b.txt"},
        TFileNameCase{"AtAndAmpersand", "http://host/a@b&c=d.txt", "host/a_b_c_d.txt"},
        TFileNameCase{"FragmentDropped", "http://host/p.htm#top", "host/p.htm"},
        TFileNameCase{"HostDotDot", "http://../x.txt", ""},
        TFileNameCase{"EncodedHostDotDot", "http://%2e%2e/x.txt", ""},
        TFileNameCase{"FileSchemeHasNoHost", "file:///etc/passwd", ""},
        TFileNameCase{"EncodedLastDotDotNamesFolder", "http://host/a/%2e%2e", "host/a/index.html"},
        TFileNameCase{"DotDotInQuery", "http://host/?../../x", "host/_../x/index.html"},
        TFileNameCase{"CredentialsLeftOut", "http://u:p@host/x.txt", "host/x.txt"},
        TFileNameCase{"EncodedNul", "http://host/a%00b.txt", "host/a_b.txt"},
        TFileNameCase{"NotAnUrl", "no url", ""},
        TFileNameCase{"RawNulRefused", String("http://host/a\0/../../x.htm", 26), ""},
        TFileNameCase{"PlusIsNoBlank", "http://host/a+b.htm", "host/a+b.htm"},
        TFileNameCase{"EncodedBlank", "http://host/a%20b.htm", "host/a b.htm"},
        TFileNameCase{"ColonKept", "http://host/a:b.htm", "host/a:b.htm"},
        TFileNameCase{"WindowsReservedKept", "http://host/a*%22%3C%3E%7C.htm", "host/a*\"<>|.htm"},
        TFileNameCase{"BadEscapeKeptAsUnderscore", "http://host/a%zz.htm", "host/a_zz.htm"}),
    [](const auto& I) { return String(I.param.Id); });

struct TLongCase {
  const char* Id;
  String Segment;  // the long segment, as it stands in the URL
  const char* Ext;  // what the shortened name must end with
};

class LongSegment : public testing::TestWithParam<TLongCase> {};

// A segment too long for a file name is shortened the same way every time, keeps its extension,
// and two segments that differ only past the cut still give two files.
TEST_P(LongSegment, ShortenedDeterministicallyAndCreatable) {
  TTempDir Dir;
  const TLongCase& C = GetParam();
  String Url = "http://host/dir/" + C.Segment;
  // True creates the folders, which the write at the end of the test needs.
  String A = VyxWebCreateFileName(Dir.Str(), "index.html", Url, true);
  ASSERT_NE(A, "");
  // 10 is the length of "/host/dir/"; the part behind it comes from the long segment.
  ASSERT_EQ(A.compare(0, Dir.Str().size() + 10, Dir.Str() + "/host/dir/"), 0) << A;
  size_t Longest = 0;
  // Visits the names between the slashes and keeps the longest, measured in the bytes the file
  // system sees. 128 two-byte characters and ".html" make 261 bytes, although they are only 133
  // characters.
  for (size_t P = Dir.Str().size() + 10, E; P < A.size(); P = E + 1) {
    E = std::min(A.find('/', P), A.size());
    Longest = std::max(Longest, FileNameToOS(A.substr(P, E - P)).size());
  }
  EXPECT_LE(Longest, 255u);
  EXPECT_GT(Longest, 200u);  // most of the name is kept
  EXPECT_EQ(A.substr(A.size() - strlen(C.Ext)), C.Ext);
  // The flag affects only the folders, so the same URL gives the same name without it.
  EXPECT_EQ(VyxWebCreateFileName(Dir.Str(), "index.html", Url, false), A);
  String Other = C.Segment;
  // The extra character stands just before the extension, far behind the cut in the row of 300
  // letters, so the shortened name must depend on the whole segment.
  Other.insert(Other.size() - strlen(C.Ext), "x");
  EXPECT_NE(VyxWebCreateFileName(Dir.Str(), "index.html", "http://host/dir/" + Other, false), A);
  EXPECT_TRUE(VyxWebWriteFileFromString(A, "page"));
  EXPECT_TRUE(FileExists(A));
}

String Repeat(const String& S, int N) {
  String R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

// In the NoExtension row the part after the dot is 41 characters long, too long to be kept as an
// extension, so no ending is demanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongSegment,
    testing::Values(TLongCase{"Ascii", Repeat("a", 300) + ".htm", ".htm"},
                    TLongCase{"TwoByteCharacters", Repeat("%E9", 128) + ".html", ".html"},
                    TLongCase{"NoExtension", Repeat("b", 270) + ".x" + Repeat("c", 40), ""},
                    TLongCase{"LongFolderSegment", Repeat("d", 300) + "/p.htm", "p.htm"}),
    [](const auto& I) { return String(I.param.Id); });

TEST(FSSupport, CreateDirsMakesTheFolders) {
  TTempDir Dir;
  // A URL ending in "/" names a folder, so the default file name is added.
  String R = VyxWebCreateFileName(Dir.Str(), "i.htm", "http://h/a/b/", true);
  EXPECT_EQ(R, Dir.Str() + "/h/a/b/i.htm");
  EXPECT_TRUE(DirectoryExists(Dir.Str() + "/h/a/b"));
}

TEST(FSSupport, StreamsAndFiles) {
  TTempDir Dir;
  TMemoryStream M;
  EXPECT_TRUE(VyxWebStringToStream(&M, "hello", 3));
  EXPECT_EQ(M.GetSize(), 3);
  // Reading starts at the current position, so from 1 only "el" of "hel" is left.
  M.SetPosition(1);
  String S;
  EXPECT_TRUE(VyxWebStreamToString(&M, S));
  EXPECT_EQ(S, "el");
  // A missing stream is no failure: the result is true and the old text in S is cleared.
  EXPECT_TRUE(VyxWebStreamToString(nullptr, S));
  EXPECT_EQ(S, "");
  String F = Dir.Str() + "/out.bin";
  M.SetPosition(0);
  EXPECT_TRUE(VyxWebStreamToFile(F, &M));
  TDateTime D = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
  // The shorter text replaces the earlier contents, a length of -1 takes all of it, and D becomes
  // the date of the file.
  EXPECT_TRUE(VyxWebWriteFileFromString(F, "new text", -1, D));
  TFileStream In(F, fmOpenRead);
  String Back;
  VyxWebStreamToString(&In, Back);
  EXPECT_EQ(Back, "new text");
  TDateTime Age;
  ASSERT_TRUE(FileAge(F, Age));
  // One second of tolerance, as a fraction of a day.
  EXPECT_NEAR(Age, D, 1.0 / 86400);
  // A folder that does not exist: false, nothing raised.
  EXPECT_FALSE(VyxWebStreamToFile(Dir.Str() + "/none/x", &M));
  EXPECT_FALSE(VyxWebFileSetDate(F, 0));
}

TEST(FSSupport, RenameReplacesAtomically) {
  TTempDir Dir;
  String A = Dir.Str() + "/a", B = Dir.Str() + "/b";
  VyxWebWriteFileFromString(A, "new");
  VyxWebWriteFileFromString(B, "old");
  // Starts with the opposite of the expected value, so the test sees that the function sets it.
  Boolean Delayed = true;
  EXPECT_TRUE(VyxWebRenameFileEx(A, B, Delayed));
  EXPECT_FALSE(Delayed);
  EXPECT_FALSE(FileExists(A));
  // A failed rename leaves the target whole.
  EXPECT_FALSE(VyxWebRenameFileEx(A, B, Delayed));
  EXPECT_TRUE(Delayed);
  EXPECT_TRUE(FileExists(B));
}

TEST(FSSupport, WebFileUrlIsAKey) {
  // With false, the credentials, port, query, fragment and final slash are all dropped, so
  // different forms of an address share one key; the case of the host is kept.
  EXPECT_EQ(VyxWebGetWebFileURL("http://user:pw@Host:8080/a/b/?x=1#f", false), "http://Host/a/b");
  EXPECT_EQ(VyxWebGetWebFileURL("http://h/a?x=1#f", true), "http://h/a?x=1");
  // A "#" followed by an "&" stays, unlike the plain fragment in the line above.
  EXPECT_EQ(VyxWebGetWebFileURL("http://h/a?x=1#f&y", true), "http://h/a?x=1#f&y");
  EXPECT_EQ(VyxWebGetWebFileURL("mailto:a%40b", false), "mailto:a@b");
  // A bad escape is taken as written.
  EXPECT_EQ(VyxWebGetWebFileURL("http://h/100%zz", false), "http://h/100%zz");
}

TEST(WebBase, FullFileNameMacros) {
  String M = VyxWebGetFullFileName("%main%/x");  // the test is case-sensitive: no macro here
  EXPECT_EQ(M, ExpandFileName("%main%/x"));
  String R = VyxWebGetFullFileName("%MAIN%/x");
  EXPECT_EQ(R.find("%"), String::npos);
  EXPECT_TRUE(EndsStr("/x", R));
}

}  // namespace

namespace {

TEST(WebBase, ExecuteAndTerminateOurOwnProgram) {
  TTempDir Dir;
  String Script = Dir.Str() + "/job.sh";
  VyxWebWriteFileFromString(Script, "echo done > marker\n");
  // True waits for the program to end; without that the marker might not exist yet at the next
  // check.
  ASSERT_TRUE(VyxWebExecuteFile(Script, true));
  EXPECT_TRUE(FileExists(Dir.Str() + "/marker"));  // ran in its own folder
  EXPECT_FALSE(VyxWebExecuteFile(Dir.Str() + "/missing-program", true));

  // A copy of sleep under a name no other process has.
  String Sleeper = Dir.Str() + "/vyxsleep" + IntToStr(Integer(getpid()));
  std::filesystem::copy_file("/bin/sleep", Sleeper);
  std::filesystem::permissions(Sleeper, std::filesystem::perms::owner_all);
  pid_t Child = fork();
  if (Child == 0) {
    execl(Sleeper.c_str(), Sleeper.c_str(), "30", nullptr);
    _exit(127);
  }
  // Wait until the child runs the copy (its exec is done).
  for (int I = 0; I < 200; ++I) {
    std::ifstream Comm("/proc/" + std::to_string(Child) + "/comm");
    String Name;
    std::getline(Comm, Name);
    // Until its exec the child still carries the name of the test program and would not be found
    // by the new one. The loop waits at most 200 times 10 ms, about two seconds.
    if (StartsStr("vyxsleep", Name)) break;
    Sleep(10);
  }
  // Another folder and upper case are given on purpose: only the file name counts, and its case
  // does not.
  EXPECT_TRUE(VyxWebTerminateProcessByName("/anywhere/" + AnsiUpperCase(ExtractFileName(Sleeper))));
  int Status = 0;
  // The call collects the ended child itself, so a caller that started the process has nothing
  // left to wait for.
  EXPECT_EQ(waitpid(Child, &Status, 0), -1);  // already reaped
  EXPECT_FALSE(VyxWebTerminateProcessByName(ExtractFileName(Sleeper)));
}

}  // namespace
