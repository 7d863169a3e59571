// The text form of component streams: the fixtures Free Pascal wrote, the layout of each value
// kind, and bad input in both directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes.h"
#include "Classes_TextForm.h"

namespace {

// Opens in binary mode so that CR LF pairs and zero bytes arrive unchanged. A missing file is a
// non-fatal failure: the test is marked as failed, but this still returns an empty string and the
// caller goes on with it.
String ReadFixture(const String& Name) {
  std::ifstream f(String(VYX_FIXTURE_DIR) + "/streaming/" + Name, std::ios::binary);
  EXPECT_TRUE(f.good()) << Name;
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Byte strings are compared in this form because a mismatch then shows up as readable digit pairs.
// Two digits and a blank per byte keep the mapping one to one, so equal output means equal bytes.
String Hex(const String& S) {
  static const char D[] = "0123456789ABCDEF";
  String r;
  for (char c : S) {
    // The cast to Byte comes before the shift because char may be signed: 0xE9 would otherwise
    // give a negative index. With it, 0xE9 gives "E9 ".
    r += D[Byte(c) >> 4];
    r += D[Byte(c) & 15];
    r += ' ';
  }
  return r;
}

// Builds a binary stream: "TPF0", then the given bytes.
String Stream(std::initializer_list<int> Bytes) {
  // Taking ints lets a brace list mix lengths, characters, value type constants and bytes above
  // 127 without narrowing errors; the cast then keeps the low eight bits of each.
  String s = "TPF0";
  for (int b : Bytes) s += char(Byte(b));
  return s;
}
String Stream(const String& Tail) { return "TPF0" + Tail; }

// Every line gets CR LF, the last one included, which is how the converter ends its text. A case
// built here therefore also checks the final line break.
String Lines(std::initializer_list<const char*> L) {
  String s;
  for (const char* l : L) s += String(l) + "\r\n";
  return s;
}

}  // namespace

class FixtureTest : public ::testing::TestWithParam<const char*> {};

// Our text is the VCL's layout of Free Pascal's bytes, and it reads back to those bytes.
TEST_P(FixtureTest, BinaryToTextAndBack) {
  String bin = ReadFixture(String(GetParam()) + ".bin");
  String text = ObjectBinaryToTextString(bin);
  // The layout is compared byte for byte. The next check reads our own text, not the fixture, so
  // whatever the writer dropped shows up as a difference in the bytes.
  EXPECT_EQ(text, ReadFixture(String(GetParam()) + ".txt"));
  EXPECT_EQ(Hex(ObjectTextToBinaryString(text)), Hex(bin));
}

// Free Pascal lays its text out otherwise (blanks, a closing ")" on its own line, floats with
// exponents); reading that text must still give its bytes.
TEST_P(FixtureTest, PeerTextReadsToPeerBytes) {
  String bin = ReadFixture(String(GetParam()) + ".bin");
  EXPECT_EQ(Hex(ObjectTextToBinaryString(ReadFixture(String(GetParam()) + ".fpc.txt"))), Hex(bin));
}

// The parameter is both the base name of the fixture files and the suffix of the test name, so it
// has to be unique and made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Streaming, FixtureTest, ::testing::Values("scalars", "container", "blob", "tree"),
                         [](const auto& Info) { return String(Info.param); });

// Canonical texts: text -> binary -> text gives the text back unchanged.
struct TRoundTripCase {
  const char* Id;
  String Text;
};

// Only the text is compared, so a mistake that writer and reader share would pass here.
// TextToBytesTest pins the bytes in between.
class TextRoundTripTest : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(TextRoundTripTest, TextSurvivesBinary) {
  const String& text = GetParam().Text;
  EXPECT_EQ(ObjectBinaryToTextString(ObjectTextToBinaryString(text)), text);
}

// The cases fix the layout rules. A long string breaks after 64 characters: the 66 digits of Hint
// give one piece of 64, then '45', with the quote written as #39. A suffix keeps the float type
// that plain digits would lose: s for single, c for currency, d for date, none for extended.
// Currency is written as its raw integer, in units of 1/10000, so 15000c stands for 1.5.
INSTANTIATE_TEST_SUITE_P(
    Layout, TextRoundTripTest,
    ::testing::Values(
        TRoundTripCase{"Flags", Lines({"inherited Form1: TForm1", "  inline Frame1: TFrame1 [2]", "  end",
                                       "  object Button1: TButton [0]", "  end", "end"})},
        TRoundTripCase{"Unnamed", Lines({"object TThing", "end"})},
        TRoundTripCase{"Integers", Lines({"object A: TA", "  I8 = -128", "  I16 = 32767", "  I32 = -2147483648",
                                          "  I64 = 9223372036854775807", "end"})},
        TRoundTripCase{"Suffixes", Lines({"object A: TA", "  S = 1.5s", "  C = 15000c", "  Big = 9223372036854775807c",
                                          "  D = 45000.25d", "  E = -0.250000000000000000", "end"})},
        TRoundTripCase{"Idents", Lines({"object A: TA", "  T = True", "  F = False", "  N = nil", "  U = Null",
                                        "  Ref = Form2.Button1", "  Kind = bkOK", "end"})},
        TRoundTripCase{"Sets", Lines({"object A: TA", "  Style = [fsBold, fsItalic]", "  None = []", "  Bits = [0, 5, 31]",
                                      "end"})},
        TRoundTripCase{"Strings", Lines({"object A: TA", "  Empty = ''", "  Ctl = #9'tab'#0", "  High = 'caf\xE9'",
                                         "  Wide = #8364'uro '#9786", "end"})},
        TRoundTripCase{"LongString",
                       Lines({"object A: TA", "  Hint = ",
                              "    '0123456789012345678901234567890123456789012345678901234567890123' +",
                              "    '45'#39'x'", "end"})},
        TRoundTripCase{"ListWithLongString",
                       Lines({"object A: TA", "  Lines.Strings = (", "    'short'", "    ",
                              "      'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +",
                              "      'b')", "  Empty = ()", "end"})},
        TRoundTripCase{"Collections",
                       Lines({"object A: TA", "  Items = <", "    item [3]", "      Caption = 'x'", "      Sub = <>",
                              "    end", "    item", "    end>", "  None = <>", "end"})},
        TRoundTripCase{"Binary", Lines({"object A: TA", "  Data = {", "    FF00}", "  Nothing = {}", "end"})},
        TRoundTripCase{"NestedLists",
                       Lines({"object A: TA", "  L = (", "    (", "      1", "      'a')", "    ())", "end"})}),
    [](const auto& Info) { return String(Info.param.Id); });

// The bytes each text gives, where the choice of value type is the point.
struct TBytesCase {
  const char* Id;
  String Text;
  // The whole expected stream, signature included, so stray bytes at either end fail the case too.
  String Bytes;
};

class TextToBytesTest : public ::testing::TestWithParam<TBytesCase> {};

TEST_P(TextToBytesTest, GivesTheseBytes) {
  EXPECT_EQ(Hex(ObjectTextToBinaryString(GetParam().Text)), Hex(GetParam().Bytes));
}

// Integers take the smallest type that holds them: 127 is vaInt8, 128 is vaInt16 (80 00), -32769
// is vaInt32 (FF 7F FF FF), low byte first. Strings stay narrow while each character fits a byte,
// so #233 is E9, but #8364 turns the whole string into vaWString with a four-byte count of 16-bit
// units. The two zeros at the end close the property list and the child list. In 0xF3 the high
// half marks a prefix, 1 means inherited and 2 means that a child position follows.
INSTANTIATE_TEST_SUITE_P(
    Values, TextToBytesTest,
    ::testing::Values(
        TBytesCase{"SmallestInteger", "object A: T V = 127 W = 128 X = -32769 Y = $FF end",
                   Stream({1, 'T', 1, 'A', 1, 'V', vaInt8, 127, 1, 'W', vaInt16, 128, 0, 1, 'X', vaInt32, 0xFF, 0x7F,
                           0xFF, 0xFF, 1, 'Y', vaInt16, 0xFF, 0, 0, 0})},
        TBytesCase{"ChildPosAndFlags", "inherited A: T [1] end",
                   Stream({0xF3, vaInt8, 1, 1, 'T', 1, 'A', 0, 0})},
        TBytesCase{"ShortAndLongString", "object A: T S = 'ab' + 'c' end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaString, 3, 'a', 'b', 'c', 0, 0})},
        TBytesCase{"WideWhenAboveByte", "object A: T S = 'a'#8364 end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaWString, 2, 0, 0, 0, 'a', 0, 0xAC, 0x20, 0, 0})},
        TBytesCase{"NarrowCodes", "object A: T S = #233#$41 end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaString, 2, 0xE9, 'A', 0, 0})},
        TBytesCase{"Currency", "object A: T C = 15000c end",
                   Stream({1, 'T', 1, 'A', 1, 'C', vaCurrency, 0x98, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0})},
        TBytesCase{"Single", "object A: T F = 1.5s end",
                   Stream({1, 'T', 1, 'A', 1, 'F', vaSingle, 0, 0, 0xC0, 0x3F, 0, 0})},
        TBytesCase{"Date", "object A: T D = 2d end",
                   Stream({1, 'T', 1, 'A', 1, 'D', vaDate, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0})},
        TBytesCase{"Extended", "object A: T E = 1.0 end",
                   Stream({1, 'T', 1, 'A', 1, 'E', vaExtended, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0, 0})},
        TBytesCase{"SetEndsWithEmptyName", "object A: T S = [x] end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaSet, 1, 'x', 0, 0, 0})},
        TBytesCase{"CaseOfKeywords", "OBJECT A: T B = TRUE C = NIL END",
                   Stream({1, 'T', 1, 'A', 1, 'B', vaTrue, 1, 'C', vaNil, 0, 0})},
        TBytesCase{"Utf8MarkNarrow", "\xEF\xBB\xBFobject A: T S = 'caf\xC3\xA9' end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaString, 4, 'c', 'a', 'f', 0xE9, 0, 0})},
        TBytesCase{"Utf8MarkWide", "\xEF\xBB\xBFobject A: T S = '\xE2\x98\xBA!' end",
                   Stream({1, 'T', 1, 'A', 1, 'S', vaWString, 2, 0, 0, 0, 0x3A, 0x26, '!', 0, 0, 0})},
        TBytesCase{"PropertyNamedLikeKeyword", "object A: T inline = 1 end",
                   Stream({1, 'T', 1, 'A', 6, 'i', 'n', 'l', 'i', 'n', 'e', vaInt8, 1, 0, 0})}),
    [](const auto& Info) { return String(Info.param.Id); });

// vaString has a one-byte length, so 255 is its limit and one character more needs the four-byte
// length of vaLString.
TEST(TextForm, StringOf256BytesIsLong) {
  String bin = ObjectTextToBinaryString("object A: T S = '" + String(256, 'z') + "' end");
  // Index 10 holds the value type: four bytes of signature, then two each for the class name, the
  // object name and the property name. Indexes 11 to 14 hold the long length, hence more than 14
  // bytes.
  ASSERT_GT(bin.size(), 14u);
  EXPECT_EQ(Byte(bin[10]), vaLString);
  EXPECT_EQ(ObjectTextToBinaryString(ObjectBinaryToTextString(bin)), bin);
  String b255 = ObjectTextToBinaryString("object A: T S = '" + String(255, 'z') + "' end");
  EXPECT_EQ(Byte(b255[10]), vaString);
}

// Values that 16 digits cannot hold still come back bit for bit; 16 digits are used where they can.
TEST(TextForm, FloatsKeepEveryBit) {
  // 0.1L and the double 0.1 widened to long double are different values, so a writer that rounds
  // to double precision fails on one of them. -0.0L checks that the sign of zero survives.
  for (long double v : {0.1L, (long double)0.1, 1.0L / 3, 1e300L, -2.5e-300L, 123456789012345678.0L, -0.0L}) {
    SCOPED_TRACE(double(v));
    Byte b[ExtendedValueSize];
    ExtendedToBytes(v, b);
    // The two zero bytes are made with the count constructor because a literal "\0\0" would end at
    // its first zero and add nothing.
    String bin = Stream({1, 'T', 1, 'A', 1, 'E', vaExtended}) + String(reinterpret_cast<char*>(b), 10) + String(2, '\0');
    EXPECT_EQ(Hex(ObjectTextToBinaryString(ObjectBinaryToTextString(bin))), Hex(bin));
  }
  // Here the short form is enough: 0.1 read back from few digits gives the same bits, so the text
  // must show it padded with zeros to 18 decimals, not with a tail of noise digits.
  String text = ObjectBinaryToTextString(ObjectTextToBinaryString("object A: T E = 0.1 end"));
  EXPECT_NE(text.find("E = 0.100000000000000000\r\n"), String::npos) << text;
}

TEST(TextForm, DatesAndSinglesKeepEveryBit) {
  double d = 45000.123456789;
  float f = 0.1f;
  // The floats are copied from memory as they stand, which matches the stream's low-byte-first
  // order on a little-endian machine. The second property starts from a plain String, not from
  // Stream, since the signature may appear just once.
  String bin = Stream({1, 'T', 1, 'A', 1, 'D', vaDate}) + String(reinterpret_cast<char*>(&d), 8) +
               String({1, 'F', char(vaSingle)}) + String(reinterpret_cast<char*>(&f), 4) + String(2, '\0');
  EXPECT_EQ(Hex(ObjectTextToBinaryString(ObjectBinaryToTextString(bin))), Hex(bin));
}

TEST(TextForm, Utf8StringReadsAsWide) {
  String utf8 = "\xE2\x82\xAC";  // the euro sign
  // The length 3 counts UTF-8 bytes, not characters. The check goes one way because the text does
  // not keep the string type: #8364 read back would become vaWString.
  String bin = Stream({1, 'T', 1, 'A', 1, 'S', vaUTF8String, 3, 0, 0, 0}) + utf8 + String(2, '\0');
  EXPECT_EQ(ObjectBinaryToTextString(bin), Lines({"object A: T", "  S = #8364", "end"}));
}

// Several objects one after another in one stream, in both directions.
TEST(TextForm, ConvertsOneObjectAndLeavesTheRest) {
  TStringStream text("object A: T end\r\nobject B: T end\r\n");
  TStringStream bin("");
  // Both calls share the stream position. The first has to stop right after its own "end"; if it
  // kept characters it had read ahead, object B would be lost to the second call.
  ObjectTextToBinary(&text, &bin);
  ObjectTextToBinary(&text, &bin);
  // Writing left the position at the end, so the reader needs it moved back to the start.
  bin.SetPosition(0);
  TStringStream out("");
  ObjectBinaryToText(&bin, &out);
  EXPECT_EQ(out.DataString(), Lines({"object A: T", "end"}));
  // One empty object takes 10 bytes: signature 4, class name 2, object name 2, and the two closing
  // zeros. The reader must not go past them, as the next signature starts there.
  EXPECT_EQ(bin.Position(), 10);
  ObjectBinaryToText(&bin, &out);
  EXPECT_EQ(out.DataString(), Lines({"object A: T", "end", "object B: T", "end"}));
}

TEST(TextForm, ResourceHeaderRoundTrip) {
  String text = ReadFixture("tree.txt");
  TStringStream in(text), res("");
  ObjectTextToResource(&in, &res);
  const String& r = res.DataString();
  // A 16-bit resource header: FF 0A 00 is the numeric type 10 (RCDATA), then the name in upper
  // case with its closing zero, then the flags 0x1030, low byte first. The first piece is given an
  // explicit length because it contains a zero byte.
  String header = String("\xFF\x0A\x00", 3) + "TPANELROOT" + String(1, '\0') + String("\x30\x10", 2);
  // Fatal on purpose: the memcpy and substr calls below rely on the header and its four size bytes
  // being there.
  ASSERT_GT(r.size(), header.size() + 4);
  EXPECT_EQ(r.substr(0, header.size()), header);
  String bin = ReadFixture("tree.bin");
  uint32_t size = 0;
  std::memcpy(&size, r.data() + header.size(), 4);
  // The size field counts just the binary object that follows, neither the header nor itself.
  EXPECT_EQ(size, bin.size());
  EXPECT_EQ(Hex(r.substr(header.size() + 4)), Hex(bin));

  res.SetPosition(0);
  TStringStream back("");
  ObjectResourceToText(&res, &back);
  EXPECT_EQ(back.DataString(), text);
}

TEST(TextForm, TestStreamFormat) {
  struct {
    const char* Id;
    String Data;
    TStreamOriginalFormat Expected;
  } cases[] = {
      {"binary", "TPF0\x01T", sofBinary},
      {"resource", String("\xFF\x0A\x00TX", 5), sofBinary},
      {"text", "  \r\nobject A: T end", sofText},
      {"inherited", "Inherited A: T end", sofText},
      {"utf8mark", "\xEF\xBB\xBFinline A: T end", sofText},
      {"other", "objec", sofUnknown},
      {"empty", "", sofUnknown},
  };
  // A resource header and a bare signature both report sofBinary, so the result does not tell
  // those two apart. Text is recognised after blanks or a UTF-8 mark and in any letter case, but
  // the keyword must be complete: "objec" is unknown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TStringStream s(c.Data);
    EXPECT_EQ(TestStreamFormat(&s), c.Expected);
    // Detection has to put the position back, because the caller goes on to convert from the same
    // stream.
    EXPECT_EQ(s.Position(), 0);
  }
}

// Bad text: each gives EParserError with the line of the fault.
struct TBadTextCase {
  const char* Id;
  String Text;
  // Compared in full, so the line number at the end is part of what is tested.
  String Message;
};

class BadTextTest : public ::testing::TestWithParam<TBadTextCase> {};

TEST_P(BadTextTest, RaisesParserError) {
  try {
    ObjectTextToBinaryString(GetParam().Text);
    // Reached when the text was accepted; without it such a case would pass silently. An exception
    // of another type is not caught below and fails the test as well.
    FAIL() << "no error";
  } catch (const EParserError& E) {
    EXPECT_EQ(E.Message(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadTextTest,
    ::testing::Values(
        TBadTextCase{"Empty", "", "'object' expected on line 1"},
        TBadTextCase{"NotAnObject", "thing A: T\nend", "'object' expected on line 1"},
        TBadTextCase{"NoEnd", "object A: T\n  X = 1\n", "'end' expected on line 3"},
        TBadTextCase{"NoClass", "object A:\n= 1\nend", "Identifier expected on line 2"},
        TBadTextCase{"NoEquals", "object A: T\n  X 1\nend", "'=' expected on line 2"},
        TBadTextCase{"BadValue", "object A: T\n  X = )\nend", "Invalid property value on line 2"},
        TBadTextCase{"UnterminatedString", "object A: T\n\n  S = 'abc\nend", "Unterminated string on line 3"},
        TBadTextCase{"BadCharCode", "object A: T S = #99999 end", "Invalid string constant on line 1"},
        TBadTextCase{"PlusWithoutString", "object A: T\n  S = 'a' +\n  1\nend", "String expected on line 3"},
        TBadTextCase{"OddHex", "object A: T\n  D = {\n  ABC}\nend", "Invalid binary value on line 3"},
        TBadTextCase{"NotHex", "object A: T D = {0G} end", "Invalid binary value on line 1"},
        TBadTextCase{"OpenBinary", "object A: T D = {00", "Invalid binary value on line 1"},
        TBadTextCase{"SetWithoutComma", "object A: T S = [a b] end", "',' expected on line 1"},
        TBadTextCase{"OpenList", "object A: T L = (1 2", "')' expected on line 1"},
        TBadTextCase{"ItemExpected", "object A: T C = < thing end> end", "'item' expected on line 1"},
        TBadTextCase{"ItemWithoutEnd", "object A: T C = < item X = 1", "'end' expected on line 1"},
        TBadTextCase{"IntegerOverflow", "object A: T X = 99999999999999999999 end", "Integer overflow on line 1"},
        TBadTextCase{"SingleOverflow", "object A: T X = 1e39s end", "Invalid floating point value on line 1"},
        TBadTextCase{"BadChildPos", "object A: T [x] end", "Number expected on line 1"},
        TBadTextCase{"NameTooLong", "object A: T " + String(256, 'n') + " = 1 end", "Identifier too long on line 1"},
        TBadTextCase{"ClassNameReadsAsFlags", "object A: " + String(240, 'T') + "\nend", "Identifier too long on line 2"}),
    [](const auto& Info) { return String(Info.param.Id); });

// The longest class name the binary form can tell from the filer flags.
TEST(TextForm, ClassNameOf239CharactersRoundTrips) {
  // 239 is 0xEF, the last length byte below the range 0xF0 to 0xFF that the reader takes for
  // flags.
  const String text = "object A: " + String(239, 'T') + "\r\nend\r\n";
  EXPECT_EQ(ObjectBinaryToTextString(ObjectTextToBinaryString(text)), text);
}

// Hostile text, one fault a file (bad/textform-*): each is refused with EParserError.
TEST(TextForm, BadTextFilesAreRefused) {
  // Counted so that a moved folder or a changed prefix fails the test instead of letting it pass
  // with nothing checked.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(VYX_TEST_SOURCE_DIR "/bad")) {
    const std::string name = e.path().filename().string();
    // A result of 0 from rfind with start 0 means that the name begins with the prefix; other
    // files in the folder are skipped.
    if (name.rfind("textform-", 0) != 0) continue;
    SCOPED_TRACE(name);
    std::ifstream in(e.path(), std::ios::binary);
    const String text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THROW(ObjectTextToBinaryString(text), EParserError);
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(TextForm, DeepTextNestingIsRefused) {
  // The brackets balance, so depth is the one thing wrong here. The converter has to stop at a
  // limit of its own with EParserError instead of recursing until the stack runs out. The second
  // text does the same with nested objects, which can nest without any list.
  String text = "object A: T L = " + String(1000, '(') + String(1000, ')') + " end";
  EXPECT_THROW(ObjectTextToBinaryString(text), EParserError);
  String objects;
  for (int i = 0; i < 1000; ++i) objects += "object A: T ";
  for (int i = 0; i < 1000; ++i) objects += "end ";
  EXPECT_THROW(ObjectTextToBinaryString(objects), EParserError);
}

// Bad binary: each raises EReadError, never reads past the data.
TEST(TextForm, BadBinaryRaisesReadError) {
  // hugeLength and hugeWide claim 0x7FFFFFFF units with one byte left, so the length must be
  // checked against the data before it is trusted; for wide strings, doubling that count would
  // also overflow a signed 32-bit integer. itemWithoutList has a vaInt8 where the vaList of a
  // collection item belongs. deepLists opens 100000 lists, so a depth limit must act before the
  // stack is used up.
  struct {
    const char* Id;
    String Bin;
  } cases[] = {
      {"signature", "TPF1\x01T\x01""A\x00\x00"},
      {"empty", ""},
      {"cutClassName", Stream({5, 'T', 'A'})},
      {"cutProperties", Stream({1, 'T', 1, 'A', 1, 'X', vaInt32, 1, 2})},
      {"unknownValueType", Stream({1, 'T', 1, 'A', 1, 'X', 77, 0, 0})},
      {"hugeLength", Stream({1, 'T', 1, 'A', 1, 'X', vaLString, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},
      {"hugeWide", Stream({1, 'T', 1, 'A', 1, 'X', vaWString, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},
      {"itemWithoutList", Stream({1, 'T', 1, 'A', 1, 'X', vaCollection, vaInt8, 1, vaInt8, 0, 0, 0})},
      {"deepLists", Stream(String(1, '\x01') + "T" + String(1, '\x01') + "A" + String(1, '\x01') + "X" +
                           String(100000, char(vaList)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_THROW(ObjectBinaryToTextString(c.Bin), EReadError);
  }
}
