// The parser and writer registries: what the package registers, defaults, lookup and removal.
#include <gtest/gtest.h>

#include "VyxParser.h"
#include "VyxPlainTextParser.h"
#include "VyxPlainTextWriter.h"
#include "VyxWriter.h"

// The RTF reader registers itself; its header would clash with the stand-in below.
void VyxRTFParserInitialization();

namespace {

// Stand-ins named like the readers the package registers in time.
#define FAKE_PARSER(N)                         \
  class N : public TVyxPlainTextParser {       \
    VYX_CLASS(N, TVyxPlainTextParser)          \
    N() = default;                             \
  };                                           \
  VYX_IMPLEMENT_CLASS(N)
FAKE_PARSER(TVyxCSVParser)
FAKE_PARSER(TVyxDBFParser)
FAKE_PARSER(TVyxHTMLParser)
FAKE_PARSER(TVyxRTFParser)
FAKE_PARSER(TVyxSimpleXMLParser)

class TOtherWriter : public TVyxPlainTextWriter {
  VYX_CLASS(TOtherWriter, TVyxPlainTextWriter)
  TOtherWriter() = default;
};
// A second writer class, so that the tests can tell which of two registered writers is the
// default.
VYX_IMPLEMENT_CLASS(TOtherWriter)

TVyxParserRec* ParserEntry(Integer I) { return static_cast<TVyxParserRec*>(Parsers()->Get(I)); }
// The cast is unchecked: the index must lie inside the writer list, so tests that depend on the
// size assert Count first.
TVyxWriterRec* WriterEntry(Integer I) { return static_cast<TVyxWriterRec*>(Writers()->Get(I)); }

// This test has no fixture and reads what package start-up left in the registries. When the tests
// run shuffled or repeated, it holds only because Registry::TearDown puts the same entries back in
// the same order.
TEST(PackageRegistry, PlainTextIsRegisteredAsBothDefaults) {
  ASSERT_EQ(Parsers()->Count(), 2);
  EXPECT_EQ(ParserEntry(0)->ParserClass, TVyxPlainTextParser::StaticClass());
  EXPECT_EQ(ParserEntry(0)->Extentions, "TXT");
  EXPECT_TRUE(ParserEntry(0)->Default);
  EXPECT_EQ(ParserEntry(1)->ParserClass->ClassName(), String("TVyxRTFParser"));
  EXPECT_EQ(ParserEntry(1)->Extentions, "RTF");
  EXPECT_FALSE(ParserEntry(1)->Default);
  ASSERT_EQ(Writers()->Count(), 1);
  EXPECT_EQ(WriterEntry(0)->WriterClass, TVyxPlainTextWriter::StaticClass());
  EXPECT_EQ(DefaultParserClass(), TVyxPlainTextParser::StaticClass());
  EXPECT_EQ(DefaultWriterClass(), TVyxPlainTextWriter::StaticClass());
  // The name is given in lower case on purpose: class names are matched without regard to case.
  EXPECT_EQ(FindParserClass("tvyxplaintextparser"), TVyxPlainTextParser::StaticClass());
  // A class of this name is declared above but not registered at this point, so the search covers
  // the registry and not every known class.
  EXPECT_EQ(FindParserClass("TVyxHTMLParser"), nullptr);
}

// Each test starts with empty registries and leaves the package's registrations behind.
class Registry : public ::testing::Test {
 protected:
  // Finalization drops what the package registered and initialization makes the lists usable
  // again. Writers are shut down before parsers and set up after them.
  void SetUp() override {
    VyxWriterFinalization();
    VyxParserFinalization();
    VyxParserInitialization();
    VyxWriterInitialization();
  }
  void TearDown() override {
    VyxWriterFinalization();
    VyxParserFinalization();
    VyxParserInitialization();
    VyxWriterInitialization();
    VyxPlainTextParserInitialization();
    VyxPlainTextWriterInitialization();
    VyxRTFParserInitialization();
  }
  // The order matters: GetParser returns the first match, and ExtensionsAreJoinedInOrder reads the
  // HTML entry at index 2. Only the plain-text parser is flagged as default.
  static void RegisterLikeThePackage() {
    RegisterParser(TVyxCSVParser::StaticClass(), {"CSV"}, false);
    RegisterParser(TVyxDBFParser::StaticClass(), {"DBF"}, false);
    RegisterParser(TVyxHTMLParser::StaticClass(), {"HTML", "HTM"}, false);
    RegisterParser(TVyxPlainTextParser::StaticClass(), {"TXT"}, true);
    RegisterParser(TVyxRTFParser::StaticClass(), {"RTF"}, false);
    RegisterParser(TVyxSimpleXMLParser::StaticClass(), {"XML"}, false);
  }
};

// The exceptions are caught by hand because the message text is checked too, which EXPECT_THROW
// cannot do. FAIL ends the test if the call returns normally.
TEST_F(Registry, EmptyRegistriesRaise) {
  try {
    DefaultParserClass();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Don't have any registered parser...");
  }
  try {
    DefaultWriterClass();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Don't have any registered writer...");
  }
  // Lookup by extension differs from asking for the default: with nothing registered it returns
  // null and does not raise.
  EXPECT_EQ(GetParser("TXT"), nullptr);
}

TEST_F(Registry, ExtensionsAreJoinedInOrder) {
  RegisterLikeThePackage();
  // Registering a class again adds another entry and does not merge it with the old one, so 6 + 1
  // gives 7.
  RegisterParser(TVyxCSVParser::StaticClass(), {}, false);
  ASSERT_EQ(Parsers()->Count(), 7);
  // The separator stands only between extensions. A single one is stored bare, and an empty list
  // gives an empty string, as entry 6 shows.
  EXPECT_EQ(ParserEntry(2)->Extentions, "HTML;HTM");
  EXPECT_EQ(ParserEntry(6)->Extentions, "");
}

// One lookup: Ext goes to GetParser as written, and Id becomes part of the test name, so it must
// be unique and hold only letters, digits or underscores.
struct TLookupCase {
  const char* Id;
  const char* Ext;
  const char* Expected;  // class name, nullptr for none
};

// Joining the fixture with the parameter interface gives each case its own freshly emptied
// registries.
class GetParserLookup : public Registry, public ::testing::WithParamInterface<TLookupCase> {};

// The text is searched for inside the joined extension string, regardless of case, and need not be
// a whole extension.
TEST_P(GetParserLookup, FindsTheFirstEntryContainingTheText) {
  RegisterLikeThePackage();
  TVyxParserClass C = GetParser(GetParam().Ext);
  if (!GetParam().Expected) EXPECT_EQ(C, nullptr);
  else {
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->ClassName(), GetParam().Expected);
  }
}

// Several cases fit more than one entry and show that order decides. "t" is not in CSV or DBF, so
// "HTML;HTM" wins before TXT; "F" finds DBF before RTF; "ML" finds HTML before XML. Even ";"
// matches, as it is part of the joined string, while empty text matches nothing.
INSTANTIATE_TEST_SUITE_P(Cases, GetParserLookup,
                         ::testing::Values(TLookupCase{"htm", "htm", "TVyxHTMLParser"},
                                           TLookupCase{"HTML", "HTML", "TVyxHTMLParser"},
                                           TLookupCase{"t", "t", "TVyxHTMLParser"},
                                           TLookupCase{"ML", "ML", "TVyxHTMLParser"},
                                           TLookupCase{"txt", "txt", "TVyxPlainTextParser"},
                                           TLookupCase{"xml", "xml", "TVyxSimpleXMLParser"},
                                           TLookupCase{"csv", "Csv", "TVyxCSVParser"},
                                           TLookupCase{"F", "F", "TVyxDBFParser"},
                                           TLookupCase{"Separator", ";", "TVyxHTMLParser"},
                                           TLookupCase{"Empty", "", nullptr},
                                           TLookupCase{"Unknown", "zip", nullptr}),
                         [](const auto& I) { return std::string(I.param.Id); });

// Registering a new default clears the flag on the earlier one, so the last default registered
// wins. The writer list follows the same rule, even for a writer without extensions.
TEST_F(Registry, SecondDefaultTakesTheFlag) {
  RegisterParser(TVyxCSVParser::StaticClass(), {"CSV"}, true);
  RegisterParser(TVyxDBFParser::StaticClass(), {"DBF"}, true);
  EXPECT_FALSE(ParserEntry(0)->Default);
  EXPECT_TRUE(ParserEntry(1)->Default);
  EXPECT_EQ(DefaultParserClass(), TVyxDBFParser::StaticClass());
  RegisterWriter(TVyxPlainTextWriter::StaticClass(), {"txt", "text"}, true);
  RegisterWriter(TOtherWriter::StaticClass(), {}, true);
  EXPECT_FALSE(WriterEntry(0)->Default);
  EXPECT_EQ(DefaultWriterClass(), TOtherWriter::StaticClass());
}

// With no entry flagged, the entry at index 0 is the default, so the order of registration
// decides.
TEST_F(Registry, WithoutADefaultTheFirstEntryServes) {
  RegisterParser(TVyxRTFParser::StaticClass(), {"RTF"}, false);
  RegisterParser(TVyxCSVParser::StaticClass(), {"CSV"}, false);
  EXPECT_EQ(DefaultParserClass(), TVyxRTFParser::StaticClass());
  RegisterWriter(TOtherWriter::StaticClass(), {}, false);
  RegisterWriter(TVyxPlainTextWriter::StaticClass(), {}, false);
  EXPECT_EQ(DefaultWriterClass(), TOtherWriter::StaticClass());
}

// The three entries have the extensions A, B and C, with the same class at both ends. Removing
// that class drops A and leaves B and C, which the extensions prove where the class alone could
// not.
TEST_F(Registry, UnregisterRemovesOnlyTheFirstEntryOfTheClass) {
  RegisterParser(TVyxCSVParser::StaticClass(), {"A"}, false);
  RegisterParser(TVyxDBFParser::StaticClass(), {"B"}, false);
  RegisterParser(TVyxCSVParser::StaticClass(), {"C"}, true);
  UnregisterParser(TVyxCSVParser::StaticClass());
  ASSERT_EQ(Parsers()->Count(), 2);
  EXPECT_EQ(ParserEntry(0)->Extentions, "B");
  EXPECT_EQ(ParserEntry(1)->Extentions, "C");
  UnregisterParser(TVyxRTFParser::StaticClass());  // not there: nothing happens
  EXPECT_EQ(Parsers()->Count(), 2);
  RegisterWriter(TOtherWriter::StaticClass(), {}, false);
  RegisterWriter(TOtherWriter::StaticClass(), {}, true);
  UnregisterWriter(TOtherWriter::StaticClass());
  ASSERT_EQ(Writers()->Count(), 1);
  // Only the second entry was registered with the flag set, so a true flag shows that the first
  // one was removed.
  EXPECT_TRUE(WriterEntry(0)->Default);
}

// Without the fixture, DefaultParserClass here relies on the package's own registrations.
TEST(ParserBase, ParsersAreBuiltFromTheirClassAndKeepOneLexer) {
  std::unique_ptr<TVyxParser> P(CreateParser(DefaultParserClass()));
  ASSERT_NE(dynamic_cast<TVyxPlainTextParser*>(P.get()), nullptr);
  TVyxLex* L = P->GetLex();
  EXPECT_EQ(L->ClassName(), "TVyxPlainTextLex");
  // The second call returns the same object, so state in the lexer lasts between calls. The test
  // does not delete it.
  EXPECT_EQ(P->GetLex(), L);
  // A writer class is accepted by the compiler here but refused at run time with EInvalidCast.
  EXPECT_THROW(CreateParser(TVyxWriter::StaticClass()), EInvalidCast);
  TVyxParser Base;
  // The base class can be created. Its missing operations show up only when called, as
  // EAbstractError.
  EXPECT_THROW(Base.GetLex(), EAbstractError);
  TStringStream In("x");
  EXPECT_THROW(Base.Parse(&In, {}, {}, {}, {}), EAbstractError);
}

}  // namespace
