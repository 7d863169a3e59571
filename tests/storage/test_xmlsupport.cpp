// The storage XML document: parsing, the tree, the written lines, and values that come back
// exactly as they were given.
#include <gtest/gtest.h>

#include "StorTestSupport.h"
#include "VyxStorXMLSupport.h"

namespace {
// Checks the storage's XML document from both sides: text parsed into a tree of tags, and a tree
// written back as text that parses to the same values. A tree is built by adding tags under
// XMLStorTags, while Header and Footer are plain strings set by the caller. In memory, text is
// held as single bytes in the Windows-1252 manner; the declared encoding decides how it is
// written, and marks or byte patterns help to decide how it is read. Names that XML forbids are
// encoded on writing and decoded on parsing.
String Lines(TVyxStorXML& X) {
  TStringList l;
  X.SaveToStrings(&l);
  String r;
  for (Integer i = 0; i < l.Count(); ++i) r += l.Get(i) + "\n";
  return r;
}
}  // namespace

TEST(StorXML, ParseBuildsTheTree) {
  TVyxStorXML x;
  x.Parse("before<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE top>"
          "<a k=v><!-- note --><!ELEMENT x><b>one  two</b>tail</a>between<c/></c></q>");
  EXPECT_EQ(x.Encoding, "ISO-8859-1");
  // Text outside the top tags, comments and the DOCTYPE leave nothing in the tree, so a and c/ are
  // the two tags counted.
  ASSERT_EQ(x.XMLStorTags->Count(), 2);
  TVyxStorXMLTag* a = x.XMLStorTags->Items(0);
  EXPECT_EQ(a->GetName(), "a");
  // Values are kept with their quotes, which are added here because the source had none.
  EXPECT_EQ(a->GetAttribute("k"), "\"v\"");
  EXPECT_EQ(a->GetText(), "tail");
  // A declaration inside a tag is kept by its name alone, apart from the sub tags.
  EXPECT_EQ(a->GetExAttributes()->Text(), "!ELEMENT\r\n");
  ASSERT_EQ(a->GetSubTags()->Count(), 1);
  EXPECT_EQ(a->GetSubTags()->Items(0)->GetText(), "one two");  // the lexer folds white space
  // The slash of a self-closing tag stays in the name.
  EXPECT_EQ(x.XMLStorTags->Items(1)->GetName(), "c/");
  // A new Parse replaces the earlier tree and encoding instead of adding to them.
  x.Parse("");
  EXPECT_EQ(x.XMLStorTags->Count(), 0);
  EXPECT_EQ(x.Encoding, "");
}

TEST(StorXML, MismatchedAndUnclosedTags) {
  TVyxStorXML x;
  // A closing tag with nothing open is ignored. </x> matches no open tag but still closes the
  // innermost one, b, so c becomes b's neighbour under a; tags still open at the end are kept.
  x.Parse("</stray><a><b>t</x><c>open");
  ASSERT_EQ(x.XMLStorTags->Count(), 1);
  TVyxStorXMLTag* a = x.XMLStorTags->Items(0);
  ASSERT_EQ(a->GetSubTags()->Count(), 2);
  EXPECT_EQ(a->GetSubTags()->Items(1)->GetName(), "c");
  EXPECT_EQ(a->GetSubTags()->Items(1)->GetText(), "open");
}

TEST(StorXML, SavedLines) {
  TVyxStorXML x;
  x.Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  x.Footer = "<!-- end -->";
  TVyxStorXMLTag* root = x.XMLStorTags->Add();
  root->SetName("root");
  TVyxStorXMLTag* k = root->GetSubTags()->Add();
  k->SetName("key");
  k->SetAttribute("Type", "Integer");
  // This value brings its own quotes and the one before does not; both are written with a single
  // pair.
  k->SetAttribute("Item", "\"0\"");
  k->SetText("100");
  TVyxStorXMLTag* blank = root->GetSubTags()->Add();
  // A tag with a blank name is left out on writing together with everything below it.
  blank->SetName("   ");
  blank->GetSubTags()->Add()->SetName("lost");
  EXPECT_EQ(Lines(x),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<root>\n"
            "        <key Type=\"Integer\" Item=\"0\">100</key>\n</root>\n\n<!-- end -->\n");
  // Writing and parsing again gives the same lines.
  TVyxStorXML y;
  y.Header = x.Header;
  y.Footer = x.Footer;
  y.Parse(x.SaveToText());
  EXPECT_EQ(Lines(y), Lines(x));
  // Without header and footer the blank lines that set them apart disappear as well.
  x.Header = x.Footer = "";
  EXPECT_EQ(Lines(x), "<root>\n        <key Type=\"Integer\" Item=\"0\">100</key>\n</root>\n");
}

TEST(StorXML, QuotingRule) {
  TVyxStorXMLTag t(nullptr);
  TStringList l;
  // Quotes are added where a value has none, but not to an empty value or to a line without an
  // equals sign.
  l.SetText("a=x\nb=\"y\"\nc=\nd\n");
  t.SetAttributes(&l);
  EXPECT_EQ(t.GetAttributes()->Text(), "a=\"x\"\r\nb=\"y\"\r\nc=\r\nd\r\n");
  // Running the rule again on quoted values must not add a second pair.
  t.SetQuotes();
  EXPECT_EQ(t.GetAttributes()->Text(), "a=\"x\"\r\nb=\"y\"\r\nc=\r\nd\r\n");
  t.SetAttribute("a", "\"z\"");
  EXPECT_EQ(t.GetAttribute("A"), "\"z\"");
  t.SetAttribute("a", "");
  EXPECT_EQ(t.GetAttribute("a"), "");
}

TEST(StorXML, FindByName) {
  TVyxStorXML x;
  x.Parse("<a><b>deep</b></a><z><b>other</b></z>");
  TVyxStorXMLTags* top = x.XMLStorTags;
  // The first flag asks for exact case and the second for a search below the top level. B with
  // exact case finds nothing; without it the first b in document order wins, the one inside a.
  EXPECT_EQ(top->FindByName("B", true, true), nullptr);
  ASSERT_NE(top->FindByName("B", false, true), nullptr);
  EXPECT_EQ(top->FindByName("B", false, true)->GetText(), "deep");
  EXPECT_EQ(top->FindByName("B", false, false), nullptr);
  EXPECT_EQ(top->FindByName("Z", false, false), top->Items(1));
}

TEST(StorXML, AnyValueRoundTrips) {
  // Written as they stand, these values would turn into tags or entities, lose blanks and line
  // breaks, or be illegal in XML; the same text is tried as name, attribute and content.
  const String values[] = {
      "x</Name><IsAdmin Type=\"Identifier\">-1</IsAdmin><y>",
      "a & b < c > d \" e ' f",
      "  two  blanks  and\ttab\r\nline  ",
      " ",
      "",
      "caf\xE9 \x80 \xFF \x81",
      String("ctl\x01\x1F end", 9),
      "&amp; stays literal &#65;",
  };
  TStorTempDir tmp;
  for (const String& v : values) {
    SCOPED_TRACE(v);
    TVyxStorXML x;
    x.Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    TVyxStorXMLTag* root = x.XMLStorTags->Add();
    root->SetName("root");
    TVyxStorXMLTag* k = root->GetSubTags()->Add();
    // A blank name would keep the tag from being written, so these values are tested as attribute
    // and content only.
    const String name = Trim(v).empty() ? String("k") : v;  // names that are no XML names are encoded
    k->SetName(name);
    k->SetAttribute("Note", v);
    k->SetText(v);
    String file = tmp.File("v.xml");
    x.SaveToFile(file);
    // An empty answer means that the outside checker had no complaint about the file.
    EXPECT_EQ(XmlLint(file), "");
    TVyxStorXML y;
    y.Parse(ReadWholeFile(file));
    ASSERT_EQ(y.XMLStorTags->Count(), 1);
    ASSERT_EQ(y.XMLStorTags->Items(0)->GetSubTags()->Count(), 1);
    TVyxStorXMLTag* r = y.XMLStorTags->Items(0)->GetSubTags()->Items(0);
    EXPECT_EQ(r->GetName(), name);
    EXPECT_EQ(r->GetText(), v);
    String note = r->GetAttribute("Note");
    // A value comes back inside its quotes, which are cut off here. An empty one has none, and its
    // size less 2 would wrap around.
    EXPECT_EQ(note.empty() ? note : note.substr(1, note.size() - 2), v);
  }
}

TEST(StorXML, Utf8OnlyWhenDeclared) {
  TVyxStorXML x;
  x.XMLStorTags->Add()->SetName("r");
  x.XMLStorTags->Items(0)->SetText("\xE9");
  x.Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The single byte E9 becomes the two-byte UTF-8 form C3 A9 under this header.
  EXPECT_NE(x.SaveToText().find("\xC3\xA9"), String::npos);
  x.Header = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
  String text = x.SaveToText();
  // Here the declared charset matches the bytes in memory, so E9 is written unchanged.
  EXPECT_NE(text.find("<r>\xE9</r>"), String::npos);
  TVyxStorXML y;
  y.Parse(text);
  EXPECT_EQ(y.Encoding, "windows-1252");
  EXPECT_EQ(y.XMLStorTags->Items(0)->GetText(), "\xE9");
}

TEST(StorXML, NameEncoding) {
  // A forbidden character becomes _x, four upper-case hex digits and an underscore: the slash is
  // code 2F and gives _x002F_.
  EXPECT_EQ(VyxStorXMLEncodeName("ListView1/Columns/Item(1)"), "ListView1_x002F_Columns_x002F_Item_x0028_1_x0029_");
  EXPECT_EQ(VyxStorXMLEncodeName("My Section"), "My_x0020_Section");
  EXPECT_EQ(VyxStorXMLEncodeName("Plain_Name-1.x"), "Plain_Name-1.x");
  // A digit is allowed inside a name but not at its start, so the first character alone is
  // encoded.
  EXPECT_EQ(VyxStorXMLEncodeName("1st"), "_x0031_st");
  // _x0041_ already looks like an encoded A, so its own underscore must be encoded for the text to
  // come back unchanged.
  for (const char* n : {"ListView1/Columns/Item(1)", "_x0041_", "a_x", "\xE9t\xE9", "1st"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(VyxStorXMLDecodeName(VyxStorXMLEncodeName(n)), n);
  }
}

TEST(StorXML, HostileNestingIsRefused) {
  String deep;
  // The limit on open levels lies somewhere from 200, which still parses, to below 300, which
  // raises.
  for (int i = 0; i < 300; ++i) deep += "<a>";
  TVyxStorXML x;
  EXPECT_THROW(x.Parse(deep), EReadError);
  String fine;
  for (int i = 0; i < 200; ++i) fine += "<a>";
  EXPECT_NO_THROW(x.Parse(fine));
}

TEST(StorXML, CharsetOfADeclaration) {
  // Case is ignored and no declaration means UTF-8. ISO-8859-15 must not be taken for ISO-8859-1
  // because of its shared beginning.
  struct Row {
    const char* Declared;
    TVyxStorXMLCharset Expected;
  };
  const Row rows[] = {
      {"", TVyxStorXMLCharset::Utf8},
      {"UTF-8", TVyxStorXMLCharset::Utf8},
      {"UTF8", TVyxStorXMLCharset::Utf8},
      {"utf-8", TVyxStorXMLCharset::Utf8},
      {"UTF-16", TVyxStorXMLCharset::Utf16},
      {"utf-16le", TVyxStorXMLCharset::Utf16LE},
      {"UTF-16BE", TVyxStorXMLCharset::Utf16BE},
      {"windows-1252", TVyxStorXMLCharset::Windows1252},
      {"CP1252", TVyxStorXMLCharset::Windows1252},
      {"ISO-8859-1", TVyxStorXMLCharset::Latin1},
      {"latin1", TVyxStorXMLCharset::Latin1},
      {"US-ASCII", TVyxStorXMLCharset::Ascii},
      {"ISO-8859-15", TVyxStorXMLCharset::Other},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Declared);
    EXPECT_EQ(VyxStorXMLCharsetOf(r.Declared), r.Expected);
  }
  EXPECT_EQ(VyxStorXMLDeclaredEncoding("<?xml version='1.0' encoding='UTF8'?>"), "UTF8");
  EXPECT_EQ(VyxStorXMLDeclaredEncoding("<?xml version=\"1.0\"?>"), "");
}

TEST(StorXML, EmptyNameIsDistinctFromNul) {
  // The code for zero is used for the empty name, so a name made of a real NUL needs another
  // spelling to stay distinct.
  EXPECT_EQ(VyxStorXMLEncodeName(""), "_x0000_");
  EXPECT_EQ(VyxStorXMLDecodeName("_x0000_"), "");
  for (const String& n : {String(), String(" "), String("\0", 1), String("a\0b", 3)}) {
    EXPECT_EQ(VyxStorXMLDecodeName(VyxStorXMLEncodeName(n)), n);
  }
  EXPECT_NE(VyxStorXMLEncodeName(String("\0", 1)), VyxStorXMLEncodeName(""));
}

TEST(StorXML, ByteOrderMarksAndWideSources) {
  // Widens ASCII text to two-byte units by putting a zero byte before each character for
  // big-endian, or after it for little-endian.
  auto wide = [](const String& Ascii, bool BigEndian) {
    String r;
    for (Char c : Ascii) r += BigEndian ? String(1, '\0') + c : String(1, c) + '\0';
    return r;
  };
  // U+20AC and U+00E9 as units, after the ASCII around them.
  const String le = wide("<r>", false) + String("\xAC\x20\xE9\x00", 4) + wide("</r>", false);
  const String be = wide("<r>", true) + String("\x20\xAC\x00\xE9", 4) + wide("</r>", true);
  struct Row {
    const char* Id;
    String Source;
  };
  // Without a mark the byte order must be told from the zero bytes around the ASCII characters. A
  // lone last byte is dropped, and in the last row the actual bytes win over the declared UTF-16.
  const Row rows[] = {
      {"utf16le_mark", "\xFF\xFE" + le},
      {"utf16be_mark", "\xFE\xFF" + be},
      {"utf16le_no_mark", le},
      {"utf16be_no_mark", be},
      {"utf16le_odd_last_byte", "\xFF\xFE" + le + "x"},
      {"utf8_mark", "\xEF\xBB\xBF<r>\xE2\x82\xAC\xC3\xA9</r>"},
      {"declared_utf16_but_utf8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\xE2\x82\xAC\xC3\xA9</r>"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    TVyxStorXML x;
    x.Parse(r.Source);
    ASSERT_EQ(x.XMLStorTags->Count(), 1);
    EXPECT_EQ(x.XMLStorTags->Items(0)->GetName(), "r");
    // U+20AC is byte 80 in Windows-1252 and U+00E9 is byte E9, so every row must end in the same
    // two bytes.
    EXPECT_EQ(x.XMLStorTags->Items(0)->GetText(), "\x80\xE9");
  }
}
