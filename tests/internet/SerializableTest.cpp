// Objects saved as a bare property list or as the text form of an inline object.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Classes_TextForm.h"
#include "TypInfo.h"
#include "VyxSerializable.h"

// Saves a small published object and loads it again, as a bare binary property list or as inline
// object text, with BinaryFormat choosing the form on both sides. The tests check values, exact
// bytes, skipped properties, broken streams, files and a comparison with fixtures made by Free
// Pascal. The object notes its Loading and Loaded calls in a string, so a test can see whether a
// read began and ended. Writer and reader must be set to the same form before they touch a stream.
VYX_ENUM(TProjMode, pmQuick, pmDeep, pmMirror)

// A project-like object: scalars with and without defaults, an enumeration, an owned list.
class TVyxWebProject : public TVyxSerializable {
  VYX_CLASS(TVyxWebProject, TVyxSerializable)
  VYX_PUBLISHED(TVyxWebProject)
  TVyxWebProject() : FLog(new TStringList) {}
  ~TVyxWebProject() override { delete FLog; }
  void Loading() override { Calls += "Loading;"; }
  void Loaded() override { Calls += "Loaded;"; }
  // Assign copies the lines, so the object keeps the list it owns and the caller keeps V.
  void SetLog(TStringList* V) { FLog->Assign(V); }

  String FTitle;
  // Must agree with Default(2) in the property table: a depth of 2 is not written, so a new object
  // has to start with it.
  Integer FDepth = 2;
  Boolean FActive = false;
  TProjMode FMode = pmQuick;
  Int64 FBytes = 0;
  TStringList* FLog;
  String Calls;
};

// Title, Bytes and Log declare no default, yet an empty title, zero bytes and an empty list are
// left out of the stream as well, as the exact-bytes test below shows.
VYX_IMPLEMENT_CLASS(TVyxWebProject)
VYX_BEGIN_PUBLISHED(TVyxWebProject)
  VYX_PROP(Title, FTitle, FTitle),
  VYX_PROP(Depth, FDepth, FDepth).Default(2),
  VYX_PROP(Active, FActive, FActive).Default(0),
  VYX_PROP(Mode, FMode, FMode).Default(pmQuick),
  VYX_PROP(Bytes, FBytes, FBytes),
  VYX_PROP(Log, FLog, SetLog),
VYX_END_PUBLISHED

namespace {

String Saved(TVyxSerializable& O) {
  TStringStream s("");
  O.WriteObject(&s);
  return s.DataString();
}

void Load(TVyxSerializable& O, const String& Bytes) {
  TStringStream s(Bytes);
  O.ReadObject(&s);
}

struct RoundTripCase {
  const char* Id;
  bool Binary;
  const char* Title;
  Integer Depth;
  bool Active;
  TProjMode Mode;
  Int64 Bytes;
  std::vector<String> Log;
};

class SerializableRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SerializableRoundTrip, KeepsEveryPublishedValue) {
  const RoundTripCase& c = GetParam();
  TVyxWebProject a;
  a.BinaryFormat = c.Binary;
  a.FTitle = c.Title;
  a.FDepth = c.Depth;
  a.FActive = c.Active;
  a.FMode = c.Mode;
  a.FBytes = c.Bytes;
  for (const String& l : c.Log) a.FLog->Add(l);
  String bytes = Saved(a);

  TVyxWebProject b;
  b.BinaryFormat = c.Binary;
  b.FDepth = 99;  // a default value is not written, so the reader leaves what is there
  Load(b, bytes);
  EXPECT_EQ(b.FTitle, c.Title);
  // In the two "defaults" rows the depth is 2, so nothing is written and 99 survives. A depth of 0
  // differs from the default and is written.
  EXPECT_EQ(b.FDepth, c.Depth == 2 ? 99 : c.Depth);
  EXPECT_EQ(b.FActive, c.Active);
  EXPECT_EQ(b.FMode, c.Mode);
  EXPECT_EQ(b.FBytes, c.Bytes);
  EXPECT_EQ(b.FLog->Text(), a.FLog->Text());
  EXPECT_EQ(b.Calls, "Loading;Loaded;");
  EXPECT_TRUE(b.SkippedProperties().empty());
}

// The values sit where an encoding changes: 300 characters do not fit a one-byte length,
// 6000000000 does not fit 32 bits, -100000 does not fit 16, and quotes and line breaks need
// special treatment in the text form. Each row exists once per form.
const RoundTripCase RoundTripCases[] = {
    {"binary_plain", true, "Site", 5, true, pmDeep, 1, {"a", "b"}},
    {"text_plain", false, "Site", 5, true, pmDeep, 1, {"a", "b"}},
    {"binary_quotes_and_breaks", true, "It's\r\ntwo", 0, false, pmMirror, -7, {"x'y"}},
    {"text_quotes_and_breaks", false, "It's\r\ntwo", 0, false, pmMirror, -7, {"x'y"}},
    {"binary_long_and_big", true, "", -100000, false, pmQuick, 6000000000LL, {String(300, 'z')}},
    {"text_long_and_big", false, "", -100000, false, pmQuick, 6000000000LL, {String(300, 'z')}},
    {"binary_defaults", true, "t", 2, false, pmQuick, 0, {}},
    {"text_defaults", false, "t", 2, false, pmQuick, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Forms, SerializableRoundTrip, ::testing::ValuesIn(RoundTripCases),
                         [](const auto& I) { return String(I.param.Id); });

TEST(Serializable, BinaryFormIsABarePropertyList) {
  TVyxWebProject p;
  p.FDepth = 3;
  String b = Saved(p);
  // list begin, "Depth" = vaInt8 3, list end: no signature, no class name
  EXPECT_EQ(b, String("\x01\x05" "Depth\x02\x03\x00", 10));
}

TEST(Serializable, TextFormIsAnInlineObjectNamedAfterTheClass) {
  TVyxWebProject p;
  p.BinaryFormat = false;
  p.FTitle = "Mine";
  p.FMode = pmMirror;
  // The object name is the class name without its "T". Depth and Active hold their defaults and so
  // do not appear.
  EXPECT_EQ(Saved(p),
            "inline VyxWebProject: TVyxWebProject\r\n"
            "  Title = 'Mine'\r\n"
            "  Mode = pmMirror\r\n"
            "end\r\n");
}

struct SkipCase {
  const char* Id;
  bool Binary;
  String Bytes;
  std::vector<String> Skipped;
};

String BinaryList(const std::function<void(TWriter&)>& Body) {
  TStringStream s("");
  {
    // The writer collects up to 4096 bytes and hands them to the stream when it is destroyed, so
    // it must go out of scope before DataString is read.
    TWriter w(&s, 4096);
    w.WriteListBegin();
    Body(w);
    w.WriteListEnd();
  }
  return s.DataString();
}

class SerializableSkips : public ::testing::TestWithParam<SkipCase> {};

// A skipped property must still have its value read to the end; otherwise the reader would take
// the value for the next name. Title and Depth come after the bad entries to prove it.
TEST_P(SerializableSkips, ReportsWhatItSkippedAndSetsTheRest) {
  const SkipCase& c = GetParam();
  TVyxWebProject p;
  p.BinaryFormat = c.Binary;
  std::vector<String> events;
  // The event has to report the same names in the same order as SkippedProperties, each with a
  // message.
  p.OnSkipProperty = TVyxSkipPropertyEvent([&](TObject* Sender, const String& Name, const String& Message) {
    EXPECT_EQ(Sender, &p);
    EXPECT_FALSE(Message.empty());
    events.push_back(Name);
  });
  Load(p, c.Bytes);
  EXPECT_EQ(p.SkippedProperties(), c.Skipped);
  EXPECT_EQ(events, c.Skipped);
  EXPECT_EQ(p.FTitle, "kept");
  EXPECT_EQ(p.FDepth, 7);
  EXPECT_EQ(p.Calls, "Loading;Loaded;");
}

const SkipCase SkipCases[] = {
    {"binary_unknown_first", true, BinaryList([](TWriter& w) {
       w.WritePropName("Bogus");
       w.WriteInteger(5);
       w.WritePropName("Title");
       w.WriteString("kept");
       w.WritePropName("Depth");
       w.WriteInteger(7);
     }),
     {"Bogus"}},
    {"binary_wrong_type_and_bad_enum", true, BinaryList([](TWriter& w) {
       // The first Depth carries a string and is skipped; the second, with a number, is still
       // accepted, so one failure does not block the name.
       w.WritePropName("Depth");
       w.WriteString("seven");
       w.WritePropName("Mode");
       // An identifier that is no member of TProjMode; Mode is skipped and reading goes on.
       w.WriteIdent("pmNowhere");
       w.WritePropName("Title");
       w.WriteString("kept");
       w.WritePropName("Depth");
       w.WriteInteger(7);
     }),
     {"Depth", "Mode"}},
    {"binary_bad_path", true, BinaryList([](TWriter& w) {
       // Title is a string and has nothing inside it, so the path cannot be followed. It is
       // reported in full, not just as "Title".
       w.WritePropName("Title.Inner");
       w.WriteString("x");
       w.WritePropName("Title");
       w.WriteString("kept");
       w.WritePropName("Depth");
       w.WriteInteger(7);
     }),
     {"Title.Inner"}},
    {"text_unknown_first", false,
     "inline VyxWebProject: TVyxWebProject\r\n  Unknown = 1\r\n  Title = 'kept'\r\n  Depth = 7\r\nend\r\n",
     {"Unknown"}},
};
INSTANTIATE_TEST_SUITE_P(BadProperties, SerializableSkips, ::testing::ValuesIn(SkipCases),
                         [](const auto& I) { return String(I.param.Id); });

TEST(Serializable, ReadingAgainForgetsWhatWasSkippedBefore) {
  TVyxWebProject p;
  Load(p, BinaryList([](TWriter& w) {
         w.WritePropName("Bogus");
         w.WriteInteger(1);
       }));
  ASSERT_EQ(p.SkippedProperties().size(), 1u);
  // Even an empty list counts as a new read and clears the names left by the first.
  Load(p, BinaryList([](TWriter&) {}));
  EXPECT_TRUE(p.SkippedProperties().empty());
}

TEST(Serializable, BrokenStreamsRaiseFromReadObject) {
  TVyxWebProject bin;
  // The eight bytes end right after the type byte of Depth, so the number itself is missing.
  EXPECT_THROW(Load(bin, String("\x01\x05" "Depth\x02", 8)), EReadError);  // cut inside a value
  TVyxWebProject text;
  text.BinaryFormat = false;
  EXPECT_ANY_THROW(Load(text, "object X: TX\r\n  Depth = \r\n"));
}

// A new folder for each object, removed with all its contents when the object goes out of scope,
// also when an ASSERT leaves the test early.
struct TTempDir {
  std::filesystem::path Path;
  TTempDir() {
    char Templ[] = "/tmp/vyxserXXXXXX";
    Path = mkdtemp(Templ);
  }
  ~TTempDir() { std::filesystem::remove_all(Path); }
  String File(const char* Name) const { return (Path / Name).string(); }
};

TEST(Serializable, FilesRoundTripAndFailuresAreFalse) {
  TTempDir dir;
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    TVyxWebProject a;
    a.BinaryFormat = binary;
    a.FTitle = "on disk";
    // A value beyond 32 bits. Both passes use the same file name, so the text pass also has to
    // replace the binary file.
    a.FBytes = 1LL << 40;
    ASSERT_TRUE(a.WriteToFile(dir.File("p.dat")));
    TVyxWebProject b;
    b.BinaryFormat = binary;
    ASSERT_TRUE(b.ReadFromFile(dir.File("p.dat")));
    EXPECT_EQ(b.FTitle, "on disk");
    EXPECT_EQ(b.FBytes, 1LL << 40);
  }

  TVyxWebProject missing;
  EXPECT_FALSE(missing.ReadFromFile(dir.File("absent.dat")));
  // The missing file is noticed before the object is touched.
  EXPECT_EQ(missing.Calls, "");  // neither Loading nor Loaded

  // A text file read as text with a wrong signature inside: false, not an exception.
  TVyxWebProject wrong;
  wrong.BinaryFormat = false;
  {
    TVyxWebProject other;
    // BinaryFormat is on unless changed, so this file holds the bare list, in which the text
    // reader finds no object.
    ASSERT_TRUE(other.WriteToFile(dir.File("bin.dat")));
  }
  EXPECT_FALSE(wrong.ReadFromFile(dir.File("bin.dat")));

  // The folders of the path do not exist, and writing does not create them.
  TVyxWebProject nowhere;
  EXPECT_FALSE(nowhere.WriteToFile(dir.File("no/such/dir/p.dat")));
}

}  // namespace

namespace {

String Fixture(const String& Name) {
  TFileStream f(String(VYX_FIXTURE_DIR) + "/serializable/" + Name, fmOpenRead);
  TStringStream s("");
  // A count of 0 tells CopyFrom to copy the whole source from its start.
  s.CopyFrom(&f, 0);
  return s.DataString();
}

// These values must match the stored fixtures; changing one here means making the fixture files
// again.
void FillPeerProject(TVyxWebProject& P) {
  P.FTitle = "It's a site";
  P.FDepth = 5;
  P.FActive = true;
  P.FMode = pmMirror;
  P.FBytes = 6000000000LL;
  P.FLog->Add("first");
  P.FLog->Add("second");
}

// Free Pascal's converter read our text form: the properties of the stream it made are our binary
// form's, byte for byte, and its own text layout (LF, '' in strings) reads back.
TEST(SerializablePeer, FreePascalReadsBothFormsAlike) {
  TVyxWebProject p;
  FillPeerProject(p);
  p.BinaryFormat = false;
  String text = Saved(p);
  // The text is compared first, since the other two fixtures were converted from this very form.
  EXPECT_EQ(text, Fixture("project.txt"));

  p.BinaryFormat = true;
  String bare = Saved(p);  // list begin, properties, list end
  String fpc = Fixture("project.fpc.bin");
  // "TPF0", the inline prefix, two short names; then the properties and two list ends.
  String header = String("TPF0\xF4", 5) + char(14) + "TVyxWebProject" + char(13) + "VyxWebProject";
  // The lengths 14 and 13 in the header are those of the class name and the object name. The
  // assertion stops the test if they differ, as the next comparison starts behind them.
  ASSERT_EQ(fpc.substr(0, header.size()), header);
  // The object form has no list-begin byte, so the first byte of ours is dropped. Its extra NUL at
  // the end closes the empty list of child objects.
  EXPECT_EQ(fpc.substr(header.size()), bare.substr(1) + String(1, '\0'));

  TVyxWebProject back;
  back.BinaryFormat = false;
  Load(back, Fixture("project.fpc.txt"));
  EXPECT_EQ(back.FTitle, "It's a site");
  EXPECT_EQ(back.FBytes, 6000000000LL);
  EXPECT_EQ(back.FLog->Count(), 2);
}

}  // namespace
