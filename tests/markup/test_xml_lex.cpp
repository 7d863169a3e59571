// The XML source lexer: the tokens an XML text gives.
#include <gtest/gtest.h>

#include <memory>

#include "VyxSimpleXMLLex.h"

namespace {

// Reads tokens until the end token and writes them as one line, tags as KIND[content] and texts in
// quotes. GetToken hands over a new object each time, so the unique_ptr frees it on every way out
// of the loop body.
String Tokens(const String& Input) {
  TVyxSimpleXMLLex L;
  TStringStream S(Input);
  String R;
  // A lexer that never gives its end token fails here after 10000 tokens and does not hang the
  // test run.
  for (int Guard = 0; Guard < 10000; ++Guard) {
    std::unique_ptr<TVyxToken> T(L.GetToken(&S));
    if (T->TokenType() == TVyxTokenType::ttEOF) return R;
    if (!R.empty()) R += ' ';
    if (T->TokenType() == TVyxTokenType::ttTAG) {
      auto* Tag = static_cast<TVyxTagToken*>(T.get());
      // A tag keeps its inside unparsed under the one name CONTENT, so id="1" is part of that
      // string and not an attribute of its own.
      EXPECT_EQ(Tag->Attributes()->Count(), 1);
      R += Tag->TokenText() + "[" + Tag->Attributes()->Values("CONTENT") + "]";
    } else {
      R += "'" + static_cast<TVyxTextToken*>(T.get())->TokenText() + "'";
    }
  }
  ADD_FAILURE() << "no end token";
  return R;
}

struct XMLLexCase {
  const char* Name;
  String Input;
  String Tokens;
};

class XMLLex : public ::testing::TestWithParam<XMLLexCase> {};

TEST_P(XMLLex, GivesTheTokens) { EXPECT_EQ(Tokens(GetParam().Input), GetParam().Tokens); }

// The first character after "<" is content whatever it is, and the tag then runs to the next ">".
// So "<>x>" gives OPEN[>x], and a comment with a ">" in it is cut there, its rest becoming text.
// The kind comes from the content's ends: a leading /, ? or ! gives CLOSE, TYPE or COMMENT, and a
// trailing / gives EMPTY. Inside text, line breaks go but blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLLex,
    ::testing::Values(
        XMLLexCase{"example",
                   "<?xml version=\"1.0\"?>\n<doc>\n  <title>Hi</title>\n  <item id=\"1\"><b/></item>\n</doc>\n",
                   "TYPE[?xml version=\"1.0\"?] OPEN[doc] OPEN[title] 'Hi' CLOSE[/title] OPEN[item id=\"1\"] "
                   "EMPTY[b/] CLOSE[/item] CLOSE[/doc]"},
        XMLLexCase{"tabs_between_tags", "<a>\t\t<b>\t</b>\r\n\t</a>", "OPEN[a] OPEN[b] CLOSE[/b] CLOSE[/a]"},
        XMLLexCase{"comment", "<!-- note --><a/>", "COMMENT[!-- note --] EMPTY[a/]"},
        XMLLexCase{"comment_cut_at_gt", "<!-- a > b -->", "COMMENT[!-- a ] 'b -->'"},
        XMLLexCase{"multi_word_text", "<p>  several  words\r\n here </p>", "OPEN[p] 'several  words here' CLOSE[/p]"},
        XMLLexCase{"text_at_end", "<p>tail", "OPEN[p] 'tail'"},
        XMLLexCase{"unclosed_tag_takes_the_rest", "<a b='1' <c>", "OPEN[a b='1' <c]"},
        XMLLexCase{"tag_to_end_of_stream", "<abc", "OPEN[abc]"},
        XMLLexCase{"lone_lt_at_end", "x<", "'x'"},
        XMLLexCase{"first_char_always_content", "<>x>", "OPEN[>x]"},
        XMLLexCase{"empty_tag_content", "<>", "OPEN[>]"},
        XMLLexCase{"kinds", "</x><?p?><!DOCTYPE d><e /><f>", "CLOSE[/x] TYPE[?p?] COMMENT[!DOCTYPE d] EMPTY[e /] OPEN[f]"},
        XMLLexCase{"variables_stay_text", "<v>~~name</v>", "OPEN[v] '~~name' CLOSE[/v]"},
        XMLLexCase{"control_chars_trimmed", "\x01\x02 a \x1f<x>", "'a' OPEN[x]"},
        XMLLexCase{"only_blanks", " \t \r\n ", ""},
        XMLLexCase{"empty", "", ""}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST(XMLLex, DelimitersAreSpacesAndAngles) {
  TVyxSimpleXMLLex L;
  const TCharSet D = L.GetDelimChars();
  for (unsigned char C : {'<', '>', ' ', '\t', '\r', '\n'}) EXPECT_TRUE(D.Contains(C)) << int(C);
  EXPECT_FALSE(D.Contains('a'));
  EXPECT_FALSE(D.Contains('/'));
}

TEST(XMLLex, NulBytesAreKept) {
  // The lengths 8 and 15 are given because a String made from the bare literal would stop at its
  // first NUL.
  EXPECT_EQ(Tokens(String("<a\0b>c\0d", 8)), String("OPEN[a\0b] 'c\0d'", 15));
}

}  // namespace
