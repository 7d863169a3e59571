// The RTF control-word table: its words, codes and the lookup.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "SysUtils.h"
#include "VyxRTFLookupTable.h"

namespace {

// A control word without its backslash or parameter, and the code RTFLookup must give for it. The
// word also serves as the test name.
struct CodeCase {
  const char* Word;
  Integer Code;
};

class RTFCode : public ::testing::TestWithParam<CodeCase> {};

// Each word is looked up as written and in upper case, and both must give the same code.
TEST_P(RTFCode, GivesTheWordsCode) {
  EXPECT_EQ(RTFLookup(GetParam().Word), GetParam().Code);
  EXPECT_EQ(RTFLookup(UpperCase(GetParam().Word)), GetParam().Code);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RTFCode,
    ::testing::Values(CodeCase{"par", 83}, CodeCase{"fonttbl", 18}, CodeCase{"colortbl", 50},
                      CodeCase{"stylesheet", 56}, CodeCase{"tcl", 906}, CodeCase{"rtf", 5},
                      CodeCase{"b", 552}, CodeCase{"f", 19}, CodeCase{"ansicpg", 11},
                      CodeCase{"bin", 693}, CodeCase{"brdrs", 431}, CodeCase{"brdrengrave", 455},
                      CodeCase{"red", 51}, CodeCase{"blue", 53}, CodeCase{"i", 565}),
    [](const auto& I) { return std::string(I.param.Word); });

class RTFUnknown : public ::testing::TestWithParam<const char*> {};

// The lookup takes the bare word only: it neither trims blanks nor strips a backslash or
// parameter, and it accepts no partial match. "par" has code 83, but "par1", "pa" and "parr" all
// give -1.
TEST_P(RTFUnknown, GivesMinusOne) { EXPECT_EQ(RTFLookup(GetParam()), -1); }

INSTANTIATE_TEST_SUITE_P(Words, RTFUnknown,
                         ::testing::Values("", "unknownword", "par1", "f0", "fs20", "rtf ", " rtf",
                                           "\\par", "pa", "parr", "tcl906"),
                         [](const auto& I) {
                           // Test names allow only letters, digits and underscores, so other
                           // characters become "_". The index keeps the names unique: "\par" at
                           // index 7 becomes "w7__par".
                           std::string N;
                           for (char C : std::string(I.param)) N += isalnum(static_cast<unsigned char>(C)) ? C : '_';
                           return "w" + std::to_string(I.index) + "_" + N;
                         });

// Codes follow the position in the word list, starting at 5. The first word, rtf, gets 5, and the
// last, at index 901, gets 906. Inserting or moving a word shifts the codes after it.
TEST(RTFLookupTable, HoldsEveryCodeOnceInOrder) {
  Integer Count = 0;
  const char* const* Words = VyxRTFControlWords(Count);
  ASSERT_EQ(Count, 902);
  std::set<String> Seen;
  for (Integer I = 0; I < Count; ++I) {
    // The insert reports false when the word was seen before, which would leave two codes for one
    // word.
    EXPECT_TRUE(Seen.insert(Words[I]).second) << Words[I];
    EXPECT_EQ(RTFLookup(Words[I]), 5 + I) << Words[I];
  }
  EXPECT_EQ(String(Words[0]), "rtf");
  EXPECT_EQ(String(Words[Count - 1]), "tcl");
}

TEST(RTFLookupTable, CaseDoesNotMatter) {
  for (const char* W : {"RTF", "rtf", "Rtf", "rTf"}) EXPECT_EQ(RTFLookup(W), 5) << W;
  EXPECT_EQ(RTFLookup("FontTbl"), RTFLookup("fonttbl"));
}

// The table is dropped first, so that the threads compete to build it. Each thread writes only its
// own element of Codes, which is sized beforehand, and the results are read after all have joined.
TEST(RTFLookupTable, FirstUseOnManyThreadsBuildsOneTable) {
  VyxRTFLookupTableFinalization();
  std::vector<std::thread> Threads;
  std::vector<Integer> Codes(8, 0);
  for (size_t I = 0; I < Codes.size(); ++I) Threads.emplace_back([&Codes, I] { Codes[I] = RTFLookup("colortbl"); });
  for (auto& T : Threads) T.join();
  for (Integer C : Codes) EXPECT_EQ(C, 50);
  VyxRTFLookupTableFinalization();
  EXPECT_EQ(RTFLookup("tcl"), 906);  // built again after a shut-down
}

}  // namespace
