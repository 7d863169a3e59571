// Version resources of PE files: fixtures made by mingw-w64's windres and linker (version/).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "WinVer.h"

namespace {

// Name may hold a subfolder, as "peer/wine_results.txt" does. The macro gives the source folder,
// so the tests need the source tree at run time and not only the binary.
std::string Fixture(const char* Name) { return std::string(VYX_TEST_SOURCE_DIR) + "/version/" + Name; }

// A file that cannot be opened gives an empty string and no error. Callers that need real content
// have to notice that themselves, as DamagedImagesNeverReadOutside does with its size check.
std::string ReadAll(const std::string& Path) {
  std::ifstream F(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(F), {});
}

// Owns one file on disk for as long as the object lives. Name() is only useful during that time,
// so the object must outlast every call that opens the path.
class TTempFile {
 public:
  explicit TTempFile(const std::string& Bytes) {
    // A writable array, because mkstemp replaces the X characters in place. FName is copied only
    // after that.
    char Tmpl[] = "/tmp/vyxver-XXXXXX";
    int Fd = mkstemp(Tmpl);
    FName = Tmpl;
    if (Fd >= 0) {
      // A short write clears the name, so a test then fails to open its file instead of running on
      // partial content. Empty input skips the write and leaves a file of zero bytes.
      if (!Bytes.empty() && write(Fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size())) FName.clear();
      close(Fd);
    }
  }
  ~TTempFile() { std::remove(FName.c_str()); }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

// The version buffer of a file, or empty with the error.
std::vector<Byte> Load(const std::string& Name, DWORD& Error) {
  // Clears what an earlier call may have left, so the value read below belongs to the size call.
  SetLastError(0);
  // Starts at a value other than 0, so the check below proves that the call stores 0 in the
  // handle, also when it fails.
  DWORD Handle = 7;
  DWORD Size = GetFileVersionInfoSize(Name.c_str(), &Handle);
  Error = GetLastError();
  EXPECT_EQ(Handle, 0u);
  if (Size == 0) return {};
  std::vector<Byte> Buf(Size);
  if (!GetFileVersionInfo(Name.c_str(), 0, Size, Buf.data())) {
    Error = GetLastError();
    return {};
  }
  // The size call may leave any last error on success, so success is reported as 0 explicitly.
  Error = 0;
  return Buf;
}

String Text(std::vector<Byte>& Buf, const char* Path) {
  void* P = nullptr;
  UINT Len = 0;
  if (!VerQueryValue(Buf.data(), Path, &P, &Len)) return "<none>";
  String S(static_cast<const char*>(P));
  EXPECT_EQ(Len, S.size() + 1) << Path;  // characters with the NUL
  return S;
}

// The parameter is a fixture name. The 64-bit program and the 32-bit library must give the same
// answers, though their optional headers place the resource directory at different offsets.
class VersionOfImage : public ::testing::TestWithParam<const char*> {};

TEST_P(VersionOfImage, ReadsFixedPartTextsAndTranslations) {
  DWORD Error = 0;
  auto Buf = Load(Fixture(GetParam()), Error);
  ASSERT_FALSE(Buf.empty()) << Error;

  void* P = nullptr;
  UINT Len = 0;
  ASSERT_TRUE(VerQueryValue(Buf.data(), "\\", &P, &Len));
  // Fatal on a mismatch, because the copy below reads exactly this many bytes from P.
  ASSERT_EQ(Len, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO Info;
  std::memcpy(&Info, P, sizeof Info);
  EXPECT_EQ(Info.dwSignature, VS_FFI_SIGNATURE);
  // Each half packs two 16-bit numbers, the higher one first: 1.2 is 1 << 16 | 2 = 0x00010002, and
  // 3.4 follows in the LS half.
  EXPECT_EQ(Info.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(Info.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(Info.dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(Info.dwProductVersionLS, 0x00070008u);
  EXPECT_EQ(Info.dwFileFlags, 1u);
  EXPECT_EQ(Info.dwFileType, 2u);  // VFT_DLL

  ASSERT_TRUE(VerQueryValue(Buf.data(), "\\VarFileInfo\\Translation", &P, &Len));
  // Two entries of four bytes, each a language word followed by a code page word. 0x409 with 1200
  // (0x4B0) makes the table name 040904b0 used in the lookups below.
  ASSERT_EQ(Len, 8u);
  const Byte* T = static_cast<const Byte*>(P);
  // The words are put together from little-endian bytes, so P needs no alignment: 09 04 gives 0x09
  // | 0x04 << 8 = 0x409.
  EXPECT_EQ(T[0] | T[1] << 8, 0x409);
  EXPECT_EQ(T[2] | T[3] << 8, 1200);
  EXPECT_EQ(T[4] | T[5] << 8, 0x407);

  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\CompanyName"), "Vyx Test Makers");
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904B0\\fileversion"), "1.2.3.4");  // any case
  // The resource holds UTF-16, while the lookup returns one byte per character here: 0xE9 is the e
  // with an acute accent.
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\ProductName"), "Caf\xE9 Suite");
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\InternalName"), "?ar");  // no code-page form
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\Comments"), "");
  // The literal is split because a hex escape takes every hex digit that follows. Unsplit, the f
  // and e of "fer" would become part of the escape.
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040704b0\\CompanyName"),
            "Vyx Pr\xFC"
            "fer");
  // A text read twice stays the same, and reading it leaves the resource as it was.
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\CompanyName"), "Vyx Test Makers");
  // The next three lookups fail at different depths: a missing name in an existing table, a
  // missing table, and a missing top-level block.
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\040904b0\\Missing"), "<none>");
  EXPECT_EQ(Text(Buf, "\\StringFileInfo\\041104b0\\CompanyName"), "<none>");
  EXPECT_EQ(Text(Buf, "\\NoSuchBlock"), "<none>");
}

// Test names may hold only letters, digits and underscores, so the name is cut at the dot:
// "app64.exe" becomes "app64".
INSTANTIATE_TEST_SUITE_P(Fixtures, VersionOfImage, ::testing::Values("app64.exe", "lib32.dll"), [](const auto& Info) {
  String N = Info.param;
  return N.substr(0, N.find('.'));
});

// One input that has no readable version, with the error expected for it. Bytes decides how the
// file is obtained; Path is read only when Bytes is null.
struct TNoVersionCase {
  const char* Id;
  std::string (*Bytes)();  // the file's content; nullptr: Path names the file itself
  // Used as it stands when it begins with a slash, otherwise taken as a fixture name.
  const char* Path;
  DWORD Error;
};

std::string Self() { return ReadAll("/proc/self/exe"); }
// Has the right first two bytes, but at 34 bytes it ends before the header offset field at 0x3C.
std::string TextFile() { return "MZ is not enough to be a program\r\n"; }
std::string Empty() { return ""; }
// Overwrites as many bytes as With holds, so the file keeps its size and later offsets stay valid.
// An Offset beyond the end makes replace throw.
std::string Patched(size_t Offset, const std::string& With) {
  std::string S = ReadAll(Fixture("app64.exe"));
  S.replace(Offset, With.size(), With);
  return S;
}
uint32_t PeOffset() {
  std::string S = ReadAll(Fixture("app64.exe"));
  uint32_t V = 0;
  std::memcpy(&V, S.data() + 0x3C, 4);
  return V;
}
// Stored little-endian, this is 0x7FFFFFF0: still positive as a signed 32-bit number, but adding
// 16 to it would overflow one.
std::string PeHeaderPastEnd() { return Patched(0x3C, std::string("\xF0\xFF\xFF\x7F", 4)); }
std::string NoPeSignature() { return Patched(PeOffset(), "NE"); }
// The optional header starts 24 bytes after the PE offset: 4 for the signature and 20 for the file
// header. Its first word becomes 0x0107, which is neither PE32 (0x10B) nor PE32+ (0x20B).
std::string UnknownOptionalMagic() { return Patched(PeOffset() + 24, std::string("\x07\x01", 2)); }
std::string ResourcesOutsideSections() {
  // The resource directory's RVA (PE32+: optional header + 112 + 16).
  return Patched(PeOffset() + 24 + 112 + 16, std::string("\x00\x00\x00\x70", 4));
}
// The version block's own length, made longer than the resource that holds it.
std::string RootLongerThanResource() {
  std::string S = ReadAll(Fixture("app64.exe"));
  // The start of the block's key in UTF-16, written as bytes with a NUL after each letter. The
  // search drops only the terminator that the compiler adds.
  const char Key[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0";
  size_t At = S.find(std::string(Key, sizeof Key - 1));
  // Three 16-bit words stand before the key, the block's length first, hence 6 bytes back. It
  // becomes 0xFFF0, or 65520. If the key is not found, the file stays intact and the case fails
  // because a version is read.
  return At == std::string::npos ? S : Patched(At - 6, std::string("\xF0\xFF", 2));
}
std::string Truncated() { return ReadAll(Fixture("app64.exe")).substr(0, 2200); }

// Two kinds of failure: a path that cannot be read as a file gives its own error, while readable
// content without a usable version gives ERROR_RESOURCE_DATA_NOT_FOUND, however it is damaged.
const TNoVersionCase NoVersionCases[] = {
    {"missing_file", nullptr, "/tmp/vyx-no-such-file.exe", ERROR_FILE_NOT_FOUND},
    {"elf_program", Self, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"text_file", TextFile, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"empty_file", Empty, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"folder", nullptr, "/tmp", ERROR_ACCESS_DENIED},
    {"no_resources", nullptr, "plain64.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
    {"resources_without_version", nullptr, "noversion64.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
    {"pe_header_past_end", PeHeaderPastEnd, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"no_pe_signature", NoPeSignature, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"unknown_optional_magic", UnknownOptionalMagic, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"resources_outside_sections", ResourcesOutsideSections, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"truncated_in_resources", Truncated, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
    {"root_longer_than_resource", RootLongerThanResource, nullptr, ERROR_RESOURCE_DATA_NOT_FOUND},
};

class NoVersion : public ::testing::TestWithParam<TNoVersionCase> {};

TEST_P(NoVersion, FailsWithTheReason) {
  const TNoVersionCase& C = GetParam();
  // Declared outside the branch so that the file still exists for the second call at the end of
  // the test.
  std::unique_ptr<TTempFile> Tmp;
  std::string Name;
  if (C.Bytes) {
    Tmp = std::make_unique<TTempFile>(C.Bytes());
    Name = Tmp->Name();
  } else {
    Name = C.Path[0] == '/' ? C.Path : Fixture(C.Path);
  }
  DWORD Error = 0;
  EXPECT_TRUE(Load(Name, Error).empty());
  EXPECT_EQ(Error, C.Error);
  // GetFileVersionInfo must report the same reason when called without the size call before it.
  // The buffer is large, so that its size is not the cause of the refusal.
  std::vector<Byte> Buf(4096, 0xAB);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfo(Name.c_str(), 0, DWORD(Buf.size()), Buf.data()));
  EXPECT_EQ(GetLastError(), C.Error);
}

INSTANTIATE_TEST_SUITE_P(Files, NoVersion, ::testing::ValuesIn(NoVersionCases),
                         [](const auto& Info) { return std::string(Info.param.Id); });

TEST(VersionInfo, BufferTooSmallIsRefused) {
  std::string Name = Fixture("app64.exe");
  DWORD Size = GetFileVersionInfoSize(Name.c_str(), nullptr);
  // Makes sure that the 20 bytes offered below are really too few.
  ASSERT_GT(Size, 100u);
  std::vector<Byte> Buf(Size);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfo(Name.c_str(), 0, 20, Buf.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// What Windows' functions answered under Wine (peer/wine_results.txt) for the same files: sizes,
// errors, and every lookup's result, length and text. Wine copies a part of the resource into a
// buffer too small for it; we refuse that (see BufferTooSmallIsRefused), so that line is skipped.
TEST(VersionInfo, AnswersAsWindowsDoes) {
  std::ifstream Peer(Fixture("peer/wine_results.txt"), std::ios::binary);
  ASSERT_TRUE(Peer.good());
  TTempFile Text("hello text\r\n"), Empty(""), Elf(ReadAll("/proc/self/exe"));
  char DirTmpl[] = "/tmp/vyxverdir-XXXXXX";
  std::string Dir = mkdtemp(DirTmpl);
  // Turns the names used in the recording into local files. The ones that are not fixtures are
  // made above, and the missing file gets a path that should not exist.
  auto Local = [&](const std::string& Name) -> std::string {
    if (Name == "text.txt") return Text.Name();
    if (Name == "empty.bin") return Empty.Name();
    if (Name == "elf.bin") return Elf.Name();
    if (Name == "dir") return Dir;
    if (Name == "missing.exe") return "/tmp/vyx-no-such-file.exe";
    return Fixture(Name.c_str());
  };
  std::vector<Byte> Buf;
  // File and Buf carry over from one line to the next: a line without a leading space loads a
  // file, and the indented lines after it are lookups in that file's buffer.
  std::string Line, File;
  int Files = 0, Queries = 0;
  while (std::getline(Peer, Line)) {
    if (Line.empty()) continue;
    if (Line[0] != ' ') {
      std::istringstream In(Line);
      std::string Size, Handle, Err;
      In >> File >> Size >> Handle >> Err;
      SCOPED_TRACE(File);
      DWORD Error = 0;
      SetLastError(0);
      DWORD H = 7;
      DWORD N = GetFileVersionInfoSize(Local(File).c_str(), &H);
      Error = GetLastError();
      EXPECT_EQ("size=" + std::to_string(N), Size);
      EXPECT_EQ("handle=" + std::to_string(H), Handle);
      // The last error counts only when the size is 0; after a success it is compared as 0.
      EXPECT_EQ("err=" + std::to_string(N ? 0 : Error), Err);
      Buf.assign(N, 0);
      if (N) {
        EXPECT_TRUE(GetFileVersionInfo(Local(File).c_str(), 0, N, Buf.data()));
      }
      ++Files;
      continue;
    }
    if (Line.compare(0, 7, " small ") == 0) continue;
    // " <path> ok=<0|1> len=<n>[ text=[...]]"
    size_t Ok = Line.find(" ok=");
    ASSERT_NE(Ok, std::string::npos) << Line;
    std::string Path = Line.substr(1, Ok - 1);
    SCOPED_TRACE(File + " " + Path);
    void* P = nullptr;
    // Starts at 99, so a failed lookup that leaves the length alone would differ from the recorded
    // one.
    UINT Len = 99;
    BOOL Got = VerQueryValue(Buf.data(), Path.c_str(), &P, &Len);
    std::string Mine = " " + Path + " ok=" + std::to_string(Got ? 1 : 0) + " len=" + std::to_string(Len);
    size_t TextAt = Line.find(" text=[");
    if (Got && TextAt != std::string::npos) Mine += " text=[" + std::string(static_cast<const char*>(P)) + "]";
    EXPECT_EQ(Mine, Line);
    ++Queries;
  }
  std::filesystem::remove(Dir);
  // Without these counts a shortened recording would pass, because lines that are not there
  // compare nothing.
  EXPECT_EQ(Files, 9);
  EXPECT_EQ(Queries, 20);
}

// Every truncation and every single damaged byte of a good image either fails cleanly or gives a
// buffer whose every lookup stays inside it (the sanitizer build checks the latter).
TEST(VersionInfo, DamagedImagesNeverReadOutside) {
  const std::string Good = ReadAll(Fixture("app64.exe"));
  ASSERT_GT(Good.size(), 1000u);
  const char* Paths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\CompanyName",
                         "\\StringFileInfo\\040904b0\\ProductName", "\\StringFileInfo\\040704b0\\CompanyName"};
  auto Try = [&](const std::string& Bytes) {
    TTempFile F(Bytes);
    DWORD Error = 0;
    auto Buf = Load(F.Name(), Error);
    if (Buf.empty()) {
      EXPECT_NE(Error, 0u);
      return;
    }
    for (const char* P : Paths) {
      void* Out = nullptr;
      UINT Len = 0;
      if (VerQueryValue(Buf.data(), P, &Out, &Len)) {
        const Byte* B = static_cast<const Byte*>(Out);
        // A lookup of length 0 may return any pointer, so only results with content are held to
        // the buffer's bounds.
        if (Len) {
          EXPECT_GE(B, Buf.data());
          EXPECT_LE(B + Len, Buf.data() + Buf.size());
        }
      }
    }
  };
  // Tries the lengths 0, 7, 14 and so on, beginning with the empty file.
  for (size_t N = 0; N < Good.size(); N += 7) Try(Good.substr(0, N));
  for (size_t I = 0; I < Good.size(); ++I) {
    std::string Bad = Good;
    // Flipping all eight bits changes the byte whatever its value, and each round starts from a
    // fresh copy, so exactly one byte is wrong at a time.
    Bad[I] = char(Bad[I] ^ 0xFF);
    Try(Bad);
  }
}

}  // namespace
