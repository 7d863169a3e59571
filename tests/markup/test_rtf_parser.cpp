// The RTF analysers and parsers: the tables a stream gives and the registered reader's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "SysUtils.h"
#include "VyxRTFAnalyser.h"
#include "VyxRTFParser.h"

namespace {

// The parser is a member, so the document it hands out stays valid for the whole test. Each new
// parse empties and refills that document, so records from an earlier one must not be used
// afterwards.
class RTFParse : public ::testing::Test {
 protected:
  // This parser puts its result in the document and returns null from Parse. The stream lives only
  // during this call.
  TVyxRTFDocument* Parse(const String& Input) {
    TStringStream S(Input);
    EXPECT_EQ(P.Parse(&S, {}, {}, {}, {}), nullptr);
    return P.Document();
  }
  TVyxSimpleRTFParser P;
};

TEST_F(RTFParse, FontTableEntry) {
  TVyxRTFDocument* D = Parse("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}}");
  ASSERT_EQ(D->FontTable()->Count(), 1);
  TVyxRTFFontTableRecord* F = D->FontTable()->Items(0);
  EXPECT_EQ(F->ID(), 0);
  EXPECT_EQ(F->FontFamily(), TVyxRTFFontFamily::ffSWISS);
  // The ";" that ends a font entry is kept as part of the name.
  EXPECT_EQ(F->FontName(), "Arial;");
  EXPECT_EQ(F->Charset(), -1);
}

// The same word can fill different fields depending on its group: \cpg1252 in the font entry sets
// CodePage, while \cpg850 inside \fontfile sets EmbFontCodePage.
TEST_F(RTFParse, FontTableFields) {
  TVyxRTFDocument* D = Parse(
      "{\\rtf1{\\fonttbl{\\f1\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman"
      "{\\*\\falt Times};}{\\f2\\fnil\\fname\\cpg1252{\\fontemb\\fttruetype{\\fontfile\\cpg850 emb.ttf}}Caf\\'e9;}}}");
  ASSERT_EQ(D->FontTable()->Count(), 2);
  TVyxRTFFontTableRecord* A = D->FontTable()->Items(0);
  EXPECT_EQ(A->ID(), 1);
  EXPECT_EQ(A->FontFamily(), TVyxRTFFontFamily::ffROMAN);
  EXPECT_EQ(A->Charset(), 0);
  EXPECT_EQ(A->FontPitch(), 2);
  EXPECT_EQ(A->Panose(), "02020603050405020304");
  // The name is gathered around the nested group: "Times New Roman" comes before \falt and ";"
  // after it. The alternative name therefore has no ";".
  EXPECT_EQ(A->FontName(), "Times New Roman;");
  EXPECT_EQ(A->AltFontName(), "Times");
  TVyxRTFFontTableRecord* B = D->FontTable()->Items(1);
  EXPECT_EQ(B->FontFamily(), TVyxRTFFontFamily::ffNIL);
  EXPECT_TRUE(B->NontaggedName());
  EXPECT_EQ(B->CodePage(), 1252);
  EXPECT_EQ(B->EmbFontType(), TVyxRTFEmbFontType::ftTRUETYPE);
  EXPECT_EQ(B->EmbFontCodePage(), 850);
  EXPECT_EQ(B->EmbFontFileName(), "emb.ttf");
  // \'e9 is stored as the single byte 0xE9, without conversion to another encoding.
  EXPECT_EQ(B->FontName(), "Caf\xE9;");
}

// Each array holds the expected red, green and blue of one record, with -1 for a part the input
// does not give.
struct ColorCase {
  const char* Name;
  String Input;
  std::vector<std::array<Integer, 3>> Colors;
};

class RTFColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(RTFColors, GivesTheRecords) {
  TVyxSimpleRTFParser P;
  TStringStream S(GetParam().Input);
  P.Parse(&S, {}, {}, {}, {});
  TVyxRTFColorTable* T = P.Document()->ColorTable();
  // The sizes must agree before the loop, which uses the table's index on the expected list as
  // well.
  ASSERT_EQ(size_t(T->Count()), GetParam().Colors.size());
  for (Integer I = 0; I < T->Count(); ++I) {
    EXPECT_EQ(T->Items(I)->Red(), GetParam().Colors[I][0]) << I;
    EXPECT_EQ(T->Items(I)->Green(), GetParam().Colors[I][1]) << I;
    EXPECT_EQ(T->Items(I)->Blue(), GetParam().Colors[I][2]) << I;
  }
}

// The table starts with one record and each ";" begins another, so n separators give n + 1
// records. The first case has 2 and gives 3, the last of them without values. Blanks between
// separators add nothing, and input that ends early keeps the parts read so far.
INSTANTIATE_TEST_SUITE_P(
    Cases, RTFColors,
    ::testing::Values(
        ColorCase{"three_records", "{\\colortbl;\\red255\\green0\\blue0;}", {{-1, -1, -1}, {255, 0, 0}, {-1, -1, -1}}},
        ColorCase{"empty_entries_keep_indexes", "{\\colortbl;;\\red1\\green2\\blue3;}",
                  {{-1, -1, -1}, {-1, -1, -1}, {1, 2, 3}, {-1, -1, -1}}},
        ColorCase{"blank_between", "{\\colortbl; ;\\red9\\green8\\blue7;}",
                  {{-1, -1, -1}, {-1, -1, -1}, {9, 8, 7}, {-1, -1, -1}}},
        ColorCase{"no_table", "{\\rtf1 hello;}", {}},
        ColorCase{"unclosed", "{\\colortbl;\\red5", {{-1, -1, -1}, {5, -1, -1}}}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST_F(RTFParse, StyleSheetExample) {
  TVyxRTFDocument* D = Parse("{\\stylesheet{\\s1\\qc\\brdrt\\brdrs\\brdrw10 Heading;}}");
  ASSERT_EQ(D->StyleTable()->Count(), 1);
  TVyxRTFStyleTableRecord* S = D->StyleTable()->Items(0);
  EXPECT_EQ(S->DesignatesParaStyle(), 1);
  EXPECT_EQ(S->ParaFormat()->Alignment(), TVyxRTFParaAlignment::paCenter);
  // \brdrt selects the top border, and the border words after it, \brdrs and \brdrw10, apply to
  // that side.
  EXPECT_EQ(S->BorderDefs()->Top()->DrawKind(), TVyxRTFBRDRKS{TVyxRTFBRDRK::brdrs});
  EXPECT_EQ(S->BorderDefs()->Top()->Width(), 10);
  EXPECT_EQ(S->StyleName(), "Heading;");
}

// The second style mixes a key group, paragraph words and border words, to show that each reaches
// its own part of the record.
TEST_F(RTFParse, StyleSheetKeysBordersAndFormat) {
  TVyxRTFDocument* D = Parse(
      "{\\stylesheet{\\s0 Normal;}{\\*\\cs10\\additive\\sbasedon0\\snext2{\\keycode\\shift\\ctrl\\fn4 F4}"
      "\\li720\\ri-30\\sb120\\sa60\\sl240\\slmult1\\keepn\\rtlpar\\box\\brdrengrave\\brdrdb\\brsp20\\brdrcf3"
      "\\absw99\\posyc\\dropcapt2 Caf\\'e9;}}");
  ASSERT_EQ(D->StyleTable()->Count(), 2);
  EXPECT_EQ(D->StyleTable()->Items(0)->StyleName(), "Normal;");
  // \s0 gives 0, a valid style number that must not be confused with the unset value -1.
  EXPECT_EQ(D->StyleTable()->Items(0)->DesignatesParaStyle(), 0);
  TVyxRTFStyleTableRecord* S = D->StyleTable()->Items(1);
  EXPECT_EQ(S->DesignatesCharStyle(), 10);
  EXPECT_TRUE(S->Additive());
  EXPECT_EQ(S->BaseStyle(), 0);
  EXPECT_EQ(S->NextStyle(), 2);
  // The text inside the \keycode group becomes the key name and does not leak into StyleName,
  // which holds only the text of the style's own group.
  EXPECT_EQ(S->KeyName(), "F4");
  EXPECT_EQ(S->KeyNumber(), 4);
  EXPECT_EQ(S->KeyShiftState(),
            (TVyxRTFShiftState{TVyxRTFShiftStateItem::ssShift, TVyxRTFShiftStateItem::ssCtrl}));
  EXPECT_EQ(S->StyleName(), "Caf\xE9;");
  TVyxRTFParaFormat* P = S->ParaFormat();
  EXPECT_EQ(P->LeftLineIndentation(), 720);
  // Parameters may be negative, so in this field a value below zero does not by itself mean unset.
  EXPECT_EQ(P->RightLineIndentation(), -30);
  EXPECT_EQ(P->BeforeSpacing(), 120);
  EXPECT_EQ(P->AfterSpacing(), 60);
  EXPECT_EQ(P->BetweenSpacing(), 240);
  EXPECT_EQ(P->LineSpacing(), 1);
  EXPECT_TRUE(P->Keepn());
  EXPECT_EQ(P->BiDi(), TVyxRTFBiDi::bidiRTL);
  EXPECT_EQ(P->AbsWidth(), 99);
  EXPECT_TRUE(P->posyc());
  EXPECT_EQ(P->dropcapt(), 2);
  TVyxRTFBorder* Box = S->BorderDefs()->Box();
  // Border kinds add up: \brdrengrave and \brdrdb are both kept in the set, and the second does
  // not replace the first.
  EXPECT_EQ(Box->DrawKind(), (TVyxRTFBRDRKS{TVyxRTFBRDRK::brdrengrave, TVyxRTFBRDRK::brdrdb}));
  EXPECT_EQ(Box->Spacing(), 20);
  EXPECT_EQ(Box->Color(), 3);
  // The border words followed \box, so they belong to the box alone and the top side stays unset.
  EXPECT_TRUE(S->BorderDefs()->Top()->DrawKind().Empty());
}

// Header words are also honoured after body text and groups. \ansicpg1250 replaces 1252 and \pca
// replaces \mac, since a later word overwrites the value.
TEST_F(RTFParse, HeaderWordsAnywhereTheLastWins) {
  TVyxRTFDocument* D = Parse("{\\rtf1\\mac\\ansicpg1252\\deff3\\uc2 text {\\b x}\\ansicpg1250\\pca}");
  EXPECT_EQ(D->Version(), 1);
  EXPECT_EQ(D->AnsiCodePage(), 1250);
  EXPECT_EQ(D->DefaultFontNumber(), 3);
  EXPECT_EQ(D->BytePerUChar(), 2);
  EXPECT_EQ(D->CharSet(), TVyxRTFCharSet::csPCA);
}

// \fvaliddos and \fnetwork are collected in one set, so a file can have several sources. The
// second entry has only a name, which shows that the other words may be left out.
TEST_F(RTFParse, FileTable) {
  TVyxRTFDocument* D = Parse("{\\filetbl{\\file\\fid7\\frelative3\\fosnum2\\fvaliddos\\fnetwork a.doc}{\\file b}}");
  ASSERT_EQ(D->FileTable()->Count(), 2);
  TVyxRTFFileTableRecord* F = D->FileTable()->Items(0);
  EXPECT_EQ(F->ID(), 7);
  EXPECT_EQ(F->RelativePos(), 3);
  EXPECT_EQ(F->OsNum(), 2);
  EXPECT_EQ(F->FileSources(), (TVyxRTFFileSources{TVyxRTFFileSource::fsVALIDDOS, TVyxRTFFileSource::fsNETWORK}));
  EXPECT_EQ(F->FileName(), "a.doc");
  EXPECT_EQ(D->FileTable()->Items(1)->FileName(), "b");
}

// \fonttbl opens a table only directly after a group start, so here it adds no font.
TEST_F(RTFParse, WithoutFontTableTheAnalyserReachesTheEnd) {
  TVyxRTFDocument* D = Parse("{\\rtf1\\ansi \\fonttbl not after a group start}");
  EXPECT_EQ(D->FontTable()->Count(), 0);
  TVyxRTFTape T;
  // The closing cell is put on the tape before the scanner runs, although a finished tape has it
  // last, behind rtfEOF.
  T.AddCell(rtfClosing);
  TStringStream S("{\\rtf1 x}");
  TVyxRTFScanner(&S, &T).Execute();
  Boolean Done = false;
  // The analyser reports its end through the Done flag it is given. Creating it leaves the flag
  // false, and only Execute sets it. Without a font table its head moves on until it stands on
  // rtfEOF.
  TVyxRTFFontTblAnalyser A(&T, D, &Done);
  EXPECT_FALSE(Done);
  A.Execute();
  EXPECT_TRUE(Done);
  EXPECT_TRUE(A.Terminated());
  EXPECT_EQ(A.Head()->CellCode(), rtfEOF);
}

TEST_F(RTFParse, BinaryDataKeepsTheTables) {
  // A picture's raw bytes hold braces; the colour table after it is still found.
  String In = "{\\rtf1{\\pict\\bin6 }}}{{\\}}{\\colortbl;\\red1\\green2\\blue3;}}";
  // \bin6 takes the six bytes after the blank, three closing braces, two opening ones and a
  // backslash, as data. The next brace then closes the picture group. Counting any of the six as
  // syntax would upset the nesting.
  TVyxRTFDocument* D = Parse(In);
  ASSERT_EQ(D->ColorTable()->Count(), 3);
  EXPECT_EQ(D->ColorTable()->Items(1)->Blue(), 3);
}

// The first parse fills the table, so the checks after the failed one show that old records are
// gone too.
TEST_F(RTFParse, ScannerErrorStopsTheParse) {
  Parse("{\\colortbl;\\red1;}");
  ASSERT_EQ(P.Document()->ColorTable()->Count(), 3);
  TStringStream S("{\\rtf1{\\colortbl;\\red99999999999;}}");
  // The number is too large for a 32-bit Integer, and the conversion raises instead of cutting it
  // short.
  EXPECT_THROW(P.Parse(&S, {}, {}, {}, {}), EConvertError);
  EXPECT_EQ(P.Document()->ColorTable()->Count(), 0);
  // \rtf1 stands before the faulty number, yet the version is unset: the failed parse leaves no
  // half-read header here.
  EXPECT_EQ(P.Document()->Version(), -1);
  // The parser stays usable.
  EXPECT_EQ(Parse("{\\rtf1\\ansi}")->Version(), 1);
}

TEST_F(RTFParse, EachParseStartsAfresh) {
  Parse("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}}");
  ASSERT_EQ(P.Document()->FontTable()->Count(), 2);
  TVyxRTFDocument* D = Parse("{\\rtf1{\\fonttbl{\\f5 C;}}}");
  // Fonts of the earlier parse are replaced, not added to: one record with number 5 remains, not
  // three.
  ASSERT_EQ(D->FontTable()->Count(), 1);
  EXPECT_EQ(D->FontTable()->Items(0)->ID(), 5);
  // The tape is renewed as well, and its last cell is the closing one.
  EXPECT_EQ(P.Tape()->Items(P.Tape()->Count() - 1)->CellCode(), rtfClosing);
  // A null stream is accepted and gives a null result without raising.
  EXPECT_EQ(P.Parse(nullptr, {}, {}, {}, {}), nullptr);
}

// Names for the inputs of RTFRegistered, found by index, because raw RTF or binary text cannot be
// a test name. The list must match the Values below in order and length.
const char* const InputNames[] = {"empty", "rtf", "not_rtf", "binary"};

class RTFRegistered : public ::testing::TestWithParam<String> {};

// The registered reader differs from TVyxSimpleRTFParser: for these inputs, valid or not, it
// returns a root list without items instead of null. The caller owns that list and deletes it
// here.
TEST_P(RTFRegistered, GivesAnEmptyRoot) {
  TVyxParserClass C = GetParser("RTF");
  ASSERT_EQ(C, TVyxRTFParser::StaticClass());
  std::unique_ptr<TVyxParser> P(CreateParser(C));
  TStringStream S(GetParam());
  std::unique_ptr<TVyxParsedTextList> Root(P->Parse(&S, {}, {}, {}, {}));
  ASSERT_NE(Root, nullptr);
  EXPECT_EQ(Root->Count(), 0);
  EXPECT_EQ(Root->GetParent(), nullptr);
  EXPECT_EQ(P->GetLexClass(), TVyxRTFLex::StaticClass());
}

// The binary input begins with a zero byte, so its length of 5 is given explicitly; a plain C
// string would end there at once.
INSTANTIATE_TEST_SUITE_P(Inputs, RTFRegistered,
                         ::testing::Values(String(), String("{\\rtf1{\\fonttbl{\\f0 Arial;}} Hello\\par}"),
                                           String("not rtf at all"), String("\x00\xFF{{{", 5)),
                         [](const auto& I) { return std::string(InputNames[I.index]); });

// The stream holds text, yet the first token is already the end. This agrees with the empty root
// the registered reader gives.
TEST(RTFLex, EveryTokenIsTheEnd) {
  TVyxRTFLex L;
  TStringStream S("{\\rtf1}");
  std::unique_ptr<TVyxToken> T(L.GetToken(&S));
  EXPECT_EQ(T->TokenType(), TVyxTokenType::ttEOF);
}

}  // namespace

namespace {

// One-fault files: truncated, unbalanced, deep, random. Each reads to the end (files named
// *.raises.rtf hold an overflowing parameter and raise) and leaves a whole tape.
TEST(RTFHostile, EveryFileReadsToTheEnd) {
  const std::filesystem::path Dir = std::filesystem::path(VYX_FIXTURE_DIR) / "rtf" / "hostile";
  Integer Files = 0;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) {
    const std::string Name = E.path().filename().string();
    // Adds the file name to each failure message, since one test covers the whole directory.
    SCOPED_TRACE(Name);
    ++Files;
    TMemoryStream S;
    S.LoadFromFile(E.path().string());
    TVyxSimpleRTFParser P;
    if (Name.ends_with(".raises.rtf")) {
      EXPECT_THROW(P.Parse(&S, {}, {}, {}, {}), EConvertError);
      // A parse that raised is not held to the tape and stream checks below.
      continue;
    }
    EXPECT_NO_THROW(P.Parse(&S, {}, {}, {}, {}));
    const Integer N = P.Tape()->Count();
    // Guards the index N - 2. A whole tape ends with rtfEOF followed by the closing cell, so it
    // has at least two cells.
    ASSERT_GE(N, 2);
    EXPECT_EQ(P.Tape()->Items(N - 2)->CellCode(), rtfEOF);
    // The whole stream must be used up: stopping early at an unbalanced brace would leave the
    // position short of the size.
    EXPECT_EQ(S.Position(), S.Size());
  }
  // A directory with too few files would otherwise pass unnoticed, as the loop would have little
  // or nothing to check.
  EXPECT_GE(Files, 15);
}

}  // namespace

namespace {

// RTF written by pandoc and enscript, and hand-made files with \binN, \'hh, "\ " and deep groups:
// the font and colour tables as unrtf reads them (made by tests/fixtures/rtf/peers/make.sh).
class RTFPeer : public ::testing::TestWithParam<std::string> {};

// Reads one pair per line, split at the first blank, so "0 Times New Roman" gives "0" and "Times
// New Roman". A file that cannot be opened gives an empty list, which is why the callers assert
// that the result is not empty.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::filesystem::path& File) {
  std::ifstream In(File);
  std::vector<std::pair<std::string, std::string>> R;
  std::string Line;
  while (std::getline(In, Line)) {
    const size_t Blank = Line.find(' ');
    // For a line without a blank, find returns npos and npos + 1 wraps to 0, so both halves hold
    // the whole line.
    R.emplace_back(Line.substr(0, Blank), Line.substr(Blank + 1));
  }
  return R;
}

TEST_P(RTFPeer, TablesAgreeWithUnrtf) {
  const std::filesystem::path Dir = std::filesystem::path(VYX_FIXTURE_DIR) / "rtf" / "peers";
  TMemoryStream S;
  S.LoadFromFile((Dir / (GetParam() + ".rtf")).string());
  TVyxSimpleRTFParser P;
  P.Parse(&S, {}, {}, {}, {});
  TVyxRTFDocument* D = P.Document();

  const auto Fonts = ReadPairs(Dir / (GetParam() + ".fonts"));
  ASSERT_FALSE(Fonts.empty());
  ASSERT_EQ(size_t(D->FontTable()->Count()), Fonts.size());
  for (size_t I = 0; I < Fonts.size(); ++I) {
    TVyxRTFFontTableRecord* F = D->FontTable()->Items(Integer(I));
    // unrtf leaves out the bytes of \'hh and \~ in font names; compare what both keep.
    std::string Name;
    // The cast matters where Char is signed: bytes from 0x80 up would be negative and pass the
    // comparison.
    for (Char C : F->FontName())
      if (static_cast<Byte>(C) < 0x80) Name += C;
    // The parser keeps the ";" in the name and the expected list does not. The check comes first
    // because pop_back would otherwise remove a letter.
    ASSERT_TRUE(Name.ends_with(";")) << Name;
    Name.pop_back();
    EXPECT_EQ(IntToStr(F->ID()), Fonts[I].first) << I;
    EXPECT_EQ(Name, Fonts[I].second) << I;
  }

  const auto Colors = ReadPairs(Dir / (GetParam() + ".colors"));
  ASSERT_FALSE(Colors.empty());
  // The record begun by the last ";" stays, with no values.
  ASSERT_EQ(size_t(D->ColorTable()->Count()), Colors.size() + 1);
  // Runs over the expected colours only, which leaves out the extra last record.
  for (size_t I = 0; I < Colors.size(); ++I) {
    TVyxRTFColorTableRecord* C = D->ColorTable()->Items(Integer(I));
    // Parts that were not given count as 0, so an empty entry is compared as "#000000".
    auto Part = [](Integer V) { return V < 0 ? 0 : V; };
    // Two hex digits per part, in lower case: 255, 0, 0 becomes "#ff0000".
    const String Hex = "#" + LowerCase(IntToHex(Part(C->Red()), 2) + IntToHex(Part(C->Green()), 2) + IntToHex(Part(C->Blue()), 2));
    EXPECT_EQ(IntToStr(Integer(I)), Colors[I].first);
    EXPECT_EQ(Hex, Colors[I].second) << I;
  }
}

// Each name is both the stem of the .rtf, .fonts and .colors files and the test name, so it is
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, RTFPeer,
                         ::testing::Values("pandoc", "enscript", "handmade_bin", "handmade_hex", "handmade_deep"),
                         [](const auto& I) { return I.param; });

// Covers what TablesAgreeWithUnrtf filters out: the bytes from 0x80 up must stand in the names
// unchanged and in their places.
TEST(RTFPeerFiles, HandMadeFilesKeepTheirBytes) {
  const std::filesystem::path Dir = std::filesystem::path(VYX_FIXTURE_DIR) / "rtf" / "peers";
  TMemoryStream S;
  S.LoadFromFile((Dir / "handmade_hex.rtf").string());
  TVyxSimpleRTFParser P;
  P.Parse(&S, {}, {}, {}, {});
  ASSERT_EQ(P.Document()->FontTable()->Count(), 2);
  EXPECT_EQ(P.Document()->FontTable()->Items(0)->FontName(), "Caf\xE9 Cr\xE8me;");
  EXPECT_EQ(P.Document()->FontTable()->Items(1)->FontName(), "Na\xEFve\xA0Sans;");
  EXPECT_EQ(P.Document()->AnsiCodePage(), 1252);
}

}  // namespace
