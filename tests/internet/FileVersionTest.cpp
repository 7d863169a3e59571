// File versions of programs and libraries, read from their PE version resources.
#include <gtest/gtest.h>

#include <unistd.h>

#include "VyxWebBase.h"

namespace {

String PeFixture(const char* Name) { return String(VYX_TEST_SOURCE_DIR) + "/../win/version/" + Name; }

String SelfProgram() {
  char Buf[4096];
  // readlink adds no closing zero, so the string is built from the returned length. A failed call
  // gives an empty string.
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  return N > 0 ? String(Buf, size_t(N)) : String();
}

struct TVersionCase {
  const char* Id;
  String Name;
  // Compared only when Text is set; if reading raises, there is no result to compare.
  bool Found;
  const char* Text;  // the version as text, or nullptr when reading raises
};

class FileVersion : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(FileVersion, RecordAndText) {
  const TVersionCase& C = GetParam();
  TVyxWebVersionRecord R;
  // Starting values that no case expects, so a record or text left untouched would be noticed.
  R.Major = 9;
  String Text = "old";
  if (!C.Text) {
    try {
      VyxWebGetFileVersionRecord(C.Name, R);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Can't get file version information for " + C.Name);
    }
    EXPECT_EQ(VyxWebVersionToStr(R), "0.0.0.0");  // cleared before it raised
    EXPECT_THROW(VyxWebGetFileVersion(C.Name, Text), Exception);
    return;
  }
  EXPECT_EQ(VyxWebGetFileVersionRecord(C.Name, R), C.Found);
  EXPECT_EQ(VyxWebVersionToStr(R), C.Text);
  EXPECT_EQ(VyxWebGetFileVersion(C.Name, Text), C.Found);
  EXPECT_EQ(Text, C.Text);
}

// A file that does not exist is no error: the result is false and the version 0.0.0.0. A file that
// exists but yields no version raises, whether it is no PE file at all, has resources without a
// version, or has no resources.
INSTANTIATE_TEST_SUITE_P(
    Files, FileVersion,
    ::testing::Values(TVersionCase{"program_64", PeFixture("app64.exe"), true, "1.2.3.4"},
                      TVersionCase{"library_32", PeFixture("lib32.dll"), true, "1.2.3.4"},
                      TVersionCase{"missing", "/tmp/vyx-no-such-program.exe", false, "0.0.0.0"},
                      TVersionCase{"elf_program", SelfProgram(), true, nullptr},
                      TVersionCase{"pe_without_version", PeFixture("noversion64.exe"), true, nullptr},
                      TVersionCase{"pe_without_resources", PeFixture("plain64.exe"), true, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Id); });

}  // namespace
