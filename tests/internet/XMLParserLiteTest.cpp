// The lite XML parser and its tag tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "VyxWebXMLParser.h"
#include "VyxWebXMLParserLite.h"

namespace {

using VyxWebXMLParserLite::Utf8Decode;
using VyxWebXMLParserLite::Utf8ToAnsi;

// One input with both expected results: Wide in UTF-16 and Ansi in one byte a character, where the
// euro sign is \x80.
struct DecodeCase {
  const char* Id;
  String In;
  WideString Wide;
  String Ansi;
};

class XmlUtf8 : public ::testing::TestWithParam<DecodeCase> {};

// Both conversions run on the same bytes. A malformed byte gives '?' in both results, while a
// valid character that the code page lacks gives '?' only in Ansi, so \xE4\xB8\xAD stays U+4E2D in
// Wide.
TEST_P(XmlUtf8, DecodesPerRfc3629) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Utf8Decode(c.In), c.Wide);
  EXPECT_EQ(Utf8ToAnsi(c.In), c.Ansi);
}

const DecodeCase DecodeCases[] = {
    {"empty", "", u"", ""},
    {"ascii", "plain", u"plain", "plain"},
    {"two_bytes", "Gr\xC3\xA4n", u"Gr\u00E4n", "Gr\xE4n"},
    {"three_bytes_euro", "\xE2\x82\xAC", u"\u20AC", "\x80"},
    {"three_bytes_missing_from_code_page", "\xE4\xB8\xAD", u"\u4E2D", "?"},
    {"four_bytes", "a\xF0\x9F\x98\x80z", u"a\U0001F600z", "a?z"},
    {"stray_continuation", "a\x80z", u"a?z", "a?z"},
    {"latin1_byte", "caf\xE9!", u"caf?!", "caf?!"},
    {"cut_at_end", "ab\xC3", u"ab?", "ab?"},
    {"cut_three_bytes", "\xE2\x82", u"?", "?"},
    {"broken_in_middle", "\xE2\x82x", u"?x", "?x"},
    {"overlong_two_bytes", "\xC0\xAF", u"??", "??"},
    {"overlong_three_bytes", "\xE0\x80\xAF", u"???", "???"},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", u"????", "????"},
    {"surrogate", "\xED\xA0\x80", u"???", "???"},
    {"above_10ffff", "\xF4\x90\x80\x80", u"????", "????"},
    {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", "?"},
    {"lead_f5", "\xF5\x80", u"??", "??"},
};
// The Ids become part of the test names, so they must be unique within a table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, XmlUtf8, ::testing::ValuesIn(DecodeCases),
                         [](const auto& I) { return String(I.param.Id); });

// One line a tag, indented by depth: name, attribute lines, text between bars.
void Dump(TVyxXMLTags* Tags, int Depth, String& Out, TVyxXMLParserLite* Values = nullptr) {
  // Each tag is followed at once by its whole subtree. One call per nesting level is used, which
  // suits the small trees here but not the 200000 levels of the deep nesting test.
  for (Integer i = 0; i < Tags->Count(); ++i) {
    TVyxXMLTag* t = Tags->Items(i);
    String attrs;
    for (Integer k = 0; k < t->FAttributes->Count(); ++k) {
      if (k) attrs += ' ';
      String line = t->FAttributes->Strings(k);
      // The whole line goes through Encode, attribute name included. Without Values it stays as
      // the parser stored it.
      attrs += Values ? Values->Encode(line) : line;
    }
    String text = t->FText;
    if (Values) {  // each run of white space is one blank, but runs between children add up
      String one;
      // A blank is dropped only after another blank, so "a  b" becomes "a b" and a leading blank
      // stays. Other white space would pass unchanged.
      for (char ch : text)
        if (ch != ' ' || one.empty() || one.back() != ' ') one += ch;
      text = one;
    }
    // A tag b at depth 1 without attributes or text gives "  b [] ||" and a line end, the form
    // that the expected trees below are written in.
    Out += String(size_t(Depth) * 2, ' ') + t->FName + " [" + attrs + "] |" + text + "|\n";
    Dump(t->FSubTags, Depth + 1, Out, Values);
  }
}

// Leaves Values out, so attribute values appear raw and runs of blanks show as the parser left
// them.
String Tree(TVyxXMLParserLite& P) {
  String s;
  Dump(P.XMLTags(), 0, s);
  return s;
}

// Tree is in the form of Dump. Encoding is spelled as in the declaration, and is empty when the
// last declaration names none or there is no declaration.
struct ParseCase {
  const char* Id;
  String Xml;
  String Tree;
  String Encoding;
};

class XmlLiteParse : public ::testing::TestWithParam<ParseCase> {};

// The encoding is read after parsing because it comes from the document itself.
TEST_P(XmlLiteParse, BuildsTheTree) {
  const ParseCase& c = GetParam();
  TVyxXMLParserLite p;
  p.Parse(c.Xml);
  EXPECT_EQ(Tree(p), c.Tree);
  EXPECT_EQ(p.GetEncoding(), c.Encoding);
  TVyxXMLParser other;  // the same parser under its other name
  other.Parse(c.Xml);
  EXPECT_EQ(Tree(other), c.Tree);
}

// Text is converted only under a UTF-8 declaration, in upper or lower case; otherwise \xC3\xA4
// stays two bytes. End tags close the innermost open tag whatever their name: in "<a><b></c>x</a>"
// the </c> closes b, so x belongs to a. A self-closing tag stays open: "br/" keeps its slash as
// part of the name and becomes the parent of i, which then takes the x.
const ParseCase ParseCases[] = {
    {"utf8_upper", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Gr\xC3\xA4n</a>", "a [] |Gr\xE4n|\n", "UTF-8"},
    {"utf8_lower", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>Gr\xC3\xA4n</a>", "a [] |Gr\xE4n|\n", "utf-8"},
    {"latin1_left_alone", "<?xml encoding=\"ISO-8859-1\"?><a>Gr\xC3\xA4n</a>", "a [] |Gr\xC3\xA4n|\n", "ISO-8859-1"},
    {"no_declaration_left_alone", "<a>Gr\xC3\xA4n</a>", "a [] |Gr\xC3\xA4n|\n", ""},
    {"bad_byte_replaced_rest_kept", "<?xml encoding=\"UTF-8\"?><a>ok \xFF\xC3\xA4 end</a>", "a [] |ok ?\xE4 end|\n",
     "UTF-8"},
    {"names_converted_values_not", "<?xml encoding=\"UTF-8\"?><gr\xC3\xBC\xC3\x9F t=\"\xC3\xA4\"></gr\xC3\xBC\xC3\x9F>",
     "gr\xFC\xDF [t=\xC3\xA4] ||\n", "UTF-8"},
    {"unmatched_end_closes_innermost", "<a><b></c>x</a>", "a [] |x|\n  b [] ||\n", ""},
    {"second_root", "<a>1</a> between <b>2</b>", "a [] |1|\nb [] |2|\n", ""},
    {"outside_text_dropped_blanks_one", "pre<a>  x \n\t y  </a>post", "a [] | x y |\n", ""},
    {"unclosed_become_parents", "<a><b>1<c>2", "a [] ||\n  b [] |1|\n    c [] |2|\n", ""},
    {"self_closing_does_not_close", "<a><br/><i />x</a>", "a [] ||\n  br/ [] ||\n    i [] |x|\n", ""},
    {"end_without_open_ignored", "</x><a>t</a></y>", "a [] |t|\n", ""},
    {"attributes_as_lines", "<a href=\"x.html\" id=3></a>", "a [href=x.html id=3] ||\n", ""},
    {"comment_and_pi_ignored", "<a><!-- note --><?php echo ?>t</a>", "a [] |t|\n", ""},
    {"last_declaration_wins", "<?xml encoding=\"UTF-8\"?><?xml version=\"1.0\"?><a>\xC3\xA4</a>",
     "a [] |\xC3\xA4|\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Documents, XmlLiteParse, ::testing::ValuesIn(ParseCases),
                         [](const auto& I) { return String(I.param.Id); });

// A declaration is kept by its first word alone, on the tag open at that point. The DOCTYPE before
// the root has no tag to go to, so a lists just one, and the comment leaves no entry.
TEST(XmlLite, DeclarationsGoToTheInnermostTag) {
  TVyxXMLParserLite p;
  p.Parse("<!DOCTYPE top><a><!DOCTYPE feed><!ENTITY x><!-- c --><b><!ELEMENT y></b></a>");
  TVyxXMLTag* a = p.XMLTags()->Items(0);
  EXPECT_EQ(a->FExAttributes->Text(), "!DOCTYPE\r\n!ENTITY\r\n");
  EXPECT_EQ(a->FSubTags->Items(0)->FExAttributes->Text(), "!ELEMENT\r\n");
}

TEST(XmlLite, AttributeLinesKeepTheirSourceOffsets) {
  TVyxXMLParserLite p;
  String xml = "<a href=\"x.html\" id=3></a>";
  p.Parse(xml);
  TStringList* a = p.XMLTags()->Items(0)->FAttributes;
  ASSERT_EQ(a->Count(), 2);
  // The object slot of each line carries a number, not a real object, so it must not be
  // dereferenced. The cast takes two steps because a pointer cannot be cast straight to a narrower
  // integer type.
  auto offset = [&](Integer I) { return Integer(reinterpret_cast<intptr_t>(a->Objects(I))); };
  // Offsets count from zero and point at the value, not at the attribute's name: the 3 is at index
  // 20 of the source.
  EXPECT_EQ(xml.substr(size_t(offset(1)), 1), "3");
  EXPECT_NE(offset(0), offset(1));
}

// The first document leaves an encoding and a nested tree behind, so anything carried over would
// show in the second result.
TEST(XmlLite, ParsingAgainStartsEmpty) {
  TVyxXMLParserLite p;
  p.Parse("<?xml encoding=\"UTF-8\"?><a><b></b></a>");
  p.Parse("<c></c>");
  EXPECT_EQ(Tree(p), "c [] ||\n");
  EXPECT_EQ(p.GetEncoding(), "");
  p.SetEncoding("UTF-8");  // set by the caller, cleared by the next parse
  // Had the caller's encoding survived, the text would come out as the single byte \xE4.
  p.Parse("<d>\xC3\xA4</d>");
  EXPECT_EQ(Tree(p), "d [] |\xC3\xA4|\n");
}

// The same name occurs on several tags, so the text tells which one was found.
struct FindCase {
  const char* Id;
  const char* Name;
  bool CaseSensitive;
  bool Recursive;
  const char* Found;  // the found tag's text, or nullptr
};

class XmlFindByName : public ::testing::TestWithParam<FindCase> {};

TEST_P(XmlFindByName, SearchesLevelFirstThenDepthFirst) {
  const FindCase& c = GetParam();
  TVyxXMLParserLite p;
  // The roots, then r's children x and Y, then x's child y before d's children.
  p.Parse("<r>root<x>X<y>deep y</y><c>first c</c></x><Y>level y</Y><d><c>second c</c></d></r><s>S</s>");
  TVyxXMLTag* t = p.XMLTags()->FindByName(c.Name, c.CaseSensitive, c.Recursive);
  if (!c.Found) {
    EXPECT_EQ(t, nullptr);
  } else {
    // Stops the test here on a null result, before the next line reads through the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FText, c.Found);
  }
}

// Case decides how deep the search goes. Without it, "y" matches Y among r's children and gives
// "level y"; with it, Y is passed over and the search reaches the y inside x, "deep y". Likewise
// the c under x is found before the one under d.
const FindCase FindCases[] = {
    {"root_level", "s", true, false, "S"},
    {"child_not_without_recursion", "x", true, false, nullptr},
    {"child_with_recursion", "x", true, true, "X"},
    {"level_before_depth", "y", false, true, "level y"},
    {"case_sensitive_goes_deeper", "y", true, true, "deep y"},
    {"first_subtree_first", "c", true, true, "first c"},
    {"upper_insensitive", "C", false, true, "first c"},
    {"upper_sensitive_none", "C", true, true, nullptr},
    {"absent", "zz", false, true, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Tree, XmlFindByName, ::testing::ValuesIn(FindCases),
                         [](const auto& I) { return String(I.param.Id); });

// Assign has to carry over name, attributes, declarations, text and all levels below. Dump does
// not print the declarations, so they are compared separately.
TEST(XmlLite, AssignCopiesTheWholeSubtree) {
  TVyxXMLParserLite p;
  p.Parse("<a k=\"v\"><!DOCTYPE d>t<b><c>deep</c></b></a>");
  TVyxXMLTags copy;
  TVyxXMLTag* t = copy.Add();
  t->Assign(p.XMLTags()->Items(0));
  String tree;
  Dump(&copy, 0, tree);
  EXPECT_EQ(tree, Tree(p));
  EXPECT_EQ(t->FExAttributes->Text(), "!DOCTYPE\r\n");
  p.Parse("");  // the copy owns its own tags
  EXPECT_EQ(t->FSubTags->Items(0)->FSubTags->Items(0)->FText, "deep");

  // A tag's own child assigned to it: the subtree is copied before it is replaced.
  TVyxXMLTag* child = t->FSubTags->Items(0);
  t->Assign(child);
  // The pointer child is not used from here on, because it pointed into the subtree that was just
  // replaced.
  EXPECT_EQ(t->FName, "b");
  EXPECT_EQ(t->FSubTags->Items(0)->FName, "c");

  TStringList other;
  // A source of an unrelated class raises an error instead of being ignored.
  EXPECT_THROW(t->Assign(&other), EConvertError);

  TVyxXMLParserLite q;
  // The root of copy is now b with c right below it, so the text is one level down, not two as
  // before.
  q.SetXMLTags(&copy);
  EXPECT_EQ(q.XMLTags()->Items(0)->FSubTags->Items(0)->FText, "deep");
}

// None of the tags is closed, so each becomes the parent of the next. A call per level could
// exhaust the stack in parsing, searching or copying, and also when p and q are destroyed at the
// end, which no assertion covers: a failure there would be a crash.
TEST(XmlLite, DeepNestingIsSearchedCopiedAndFreedWithoutRecursion) {
  String xml;
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += "<leaf>end";
  TVyxXMLParserLite p;
  p.Parse(xml);
  TVyxXMLTag* leaf = p.XMLTags()->FindByName("leaf", true, true);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->FText, "end");
  TVyxXMLParserLite q;
  q.SetXMLTags(p.XMLTags());
  EXPECT_NE(q.XMLTags()->FindByName("leaf", true, true), nullptr);
}

// Opened in binary mode so that line ends reach the parser and the comparison unchanged. A file
// that cannot be opened gives an empty string, not an error.
String ReadFixture(const String& Name) {
  std::ifstream f(String(VYX_FIXTURE_DIR) + "/xmllite/" + Name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Python's xml.etree read the same well-formed feeds (tests/fixtures/xmllite/make_etree.py).
// Attribute values are compared converted, as a caller converts them (the parser leaves them raw),
// and the blanks that meet across children as one.
class XmlLitePeer : public ::testing::TestWithParam<const char*> {};

TEST_P(XmlLitePeer, TreeMatchesPythonEtree) {
  String name = GetParam();
  String xml = ReadFixture(name + ".xml");
  // Without this check, a missing feed and a missing expected file would both read as empty and
  // compare equal.
  ASSERT_FALSE(xml.empty());
  TVyxXMLParserLite p;
  p.Parse(xml);
  String tree;
  // The parser that read the feed is passed along too, so its own Encode converts the attribute
  // values.
  Dump(p.XMLTags(), 0, tree, &p);
  EXPECT_EQ(tree, ReadFixture(name + ".etree.txt"));
}

// Each name stands for two fixture files, the feed and its expected tree, and a new name needs
// both.
INSTANTIATE_TEST_SUITE_P(Feeds, XmlLitePeer, ::testing::Values("news", "catalog", "latin1"));

}  // namespace
