// The markup tag lexer on well-formed and broken markup, through the storage package's names.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "VyxGrowthTest.h"
#include "VyxStorHTMLLex.h"

namespace {

// One line a token: T"text", G<name>[attr=value@pos|...] or E.
String Dump(const String& Input) {
  TStringStream s(Input);
  TVyxStorHTMLLex lex;
  String out;
  // The bound turns a lexer that never reports the end into a failed comparison instead of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    // The caller owns the token that GetToken returns.
    std::unique_ptr<TVyxStorToken> t(lex.GetToken(&s));
    if (t->TokenType == ttEOF) return out + "E";
    if (t->TokenType == ttTEXT) {
      out += "T\"" + static_cast<TVyxStorTextToken*>(t.get())->Text + "\" ";
      continue;
    }
    // What is neither end nor text is taken to be a tag, and the cast relies on that.
    auto* tag = static_cast<TVyxWebTagToken*>(t.get());
    out += "G<" + tag->Text + ">[";
    for (Integer i = 0; i < tag->Attributes->Count(); ++i) {
      String line = tag->Attributes->Get(i);
      out += (i ? "|" : "") + line;
      // The object slot of a name=value line holds the value's offset in the input as a plain
      // integer, not an object. The content of a comment has no value, so its line is printed
      // without one.
      if (line.find('=') != String::npos)
        out += "@" + IntToStr(Integer(reinterpret_cast<intptr_t>(tag->Attributes->GetObject(i))));
    }
    out += "] ";
  }
  return out + "(no end)";
}

// Id becomes part of the test's name, so it must be unique and use letters, digits and
// underscores.
struct LexCase {
  const char* Id;
  const char* Input;
  const char* Tokens;
};

class TagLex : public testing::TestWithParam<LexCase> {};

TEST_P(TagLex, Tokens) { EXPECT_EQ(Dump(GetParam().Input), GetParam().Tokens); }

// Offsets count from 0 and point past an opening quote: x.htm in <a href="x.htm"> is at 9. A later
// attribute of the same name, in whatever case, replaces value and offset but keeps the first
// one's place. An empty value removes the line, so in <a x=1 y=2 X="" z=3> just y at 9 and z at 18
// remain.
INSTANTIATE_TEST_SUITE_P(
    Markup, TagLex,
    testing::Values(
        LexCase{"empty", "", "E"},
        LexCase{"words_and_blanks", "a  b\r\n<b>c</b>", "T\"a\" T\" \" T\"b\" T\" \" G<b>[] T\"c\" G</b>[] E"},
        LexCase{"double_quoted", "<a href=\"x.htm\">", "G<a>[href=x.htm@9] E"},
        LexCase{"single_quoted_keeps_double", "<a href='x\"y'>", "G<a>[href=x\"y@9] E"},
        LexCase{"unquoted_and_empty", "<img src=pic.gif alt=\"\">", "G<img>[src=pic.gif@9] E"},
        LexCase{"later_write_replaces", "<a HREF=1 href=2>", "G<a>[href=2@15] E"},
        LexCase{"valueless_dropped", "<a b c=1>", "G<a>[c=1@7] E"},
        LexCase{"quote_ends_at_line_break", "<a t=\"x\ny=2\">", "G<a>[t=x@6|y=2\"@10] E"},
        LexCase{"empty_comment", "<!---->", "G<!-->[] E"},
        LexCase{"tight_comment", "<!--a-->", "G<!-->[] E"},
        LexCase{"spaced_comment", "<!-- a -->", "G<!-->[    a --] E"},
        LexCase{"cut_off_tag", "x<b", "T\"x\" E"},
        LexCase{"lone_less_than", "1 < 2>", "T\"1\" T\" \" G<>[] E"},
        LexCase{"blank_after_less_than", "< /p>", "G<>[] E"},
        LexCase{"declaration", "<?xml version=\"1.0\"?>", "G<?xml>[version=1.0@15] E"},
        LexCase{"self_closing", "<br/>", "G<br/>[] E"},
        LexCase{"unterminated_quote", "<a t=\"abc", "G<a>[t=abc@6] E"},
        LexCase{"markup_chars_in_text", "x>y&z=\"q\"", "T\"x>y&z=\"q\"\" E"},
        LexCase{"empty_value_removes_earlier", "<a x=1 y=2 X=\"\" z=3>", "G<a>[y=2@9|z=3@18] E"},
        LexCase{"readded_after_removal", "<a x=1 x=\"\" x=3>", "G<a>[x=3@14] E"},
        LexCase{"name_with_equals_adds", "<a \"x=y\"=1 x=2>", "G<a>[x=2@13] E"},
        LexCase{"duplicate_keeps_first_place", "<a x=1 y=2 x=3>", "G<a>[x=3@13|y=2@9] E"}),
    [](const testing::TestParamInfo<LexCase>& I) { return String(I.param.Id); });

}  // namespace

TEST(TagLexTokens, NulOnlyRunYieldsNoToken) {
  // The explicit length 6 is needed because the literal would otherwise end at its first NUL.
  String in("\0\0\0<b>", 6);
  // NUL characters are dropped from text, and a run with nothing left makes no token, not an empty
  // one.
  EXPECT_EQ(Dump(in), "G<b>[] E");
  EXPECT_EQ(Dump(String("a\0b", 3)), "T\"ab\" E");
}

TEST(TagLexTokens, CloneAndPositions) {
  TStringStream s("<t B=2 a=1 b=2>");
  TVyxStorHTMLLex lex;
  std::unique_ptr<TVyxStorToken> t(lex.GetToken(&s));
  auto* tag = dynamic_cast<TVyxWebTagToken*>(t.get());
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->Is<TVyxStorTagToken>());
  // Counting from 0 in the input above, the 1 of a=1 stands at offset 9.
  EXPECT_EQ(tag->GetPosition("a"), 9);
  EXPECT_EQ(tag->GetPosition("missing"), -1);
  tag->Attributes->Add("A=1");  // equal to "a=1" when case is ignored
  // The clone is a separate token that the test must free, hence its own unique_ptr.
  std::unique_ptr<TVyxStorToken> c(tag->Clone());
  auto* clone = dynamic_cast<TVyxStorTagToken*>(c.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Text, "t");
  // The storage clone keeps its lines sorted and drops the duplicate.
  EXPECT_EQ(clone->Attributes->Text(), "a=1\r\nb=2\r\n");
  // Offsets are copied with the lines: b=2 replaced the earlier B=2, so 13 is the place of its
  // value and not 5.
  EXPECT_EQ(clone->GetPosition("b"), 13);
}

TEST(TagLexTokens, ManyAttributesInOneTagCostLinearTime) {
  // Every tenth name repeats an earlier one, in another case, and every seventh value is empty:
  // the lookups by name are exercised along with the plain additions.
  auto make = [](size_t n) {
    String s = "<t";
    for (size_t i = 0; i < n; ++i) {
      // For i = 9 this gives A4, which meets the earlier a4 once case is ignored.
      String name = (i % 10 == 9) ? "A" + IntToStr(Integer(i / 2)) : "a" + IntToStr(Integer(i));
      s += " " + name + (i % 7 == 6 ? String("=\"\"") : "=v" + IntToStr(Integer(i)));
    }
    return s + ">";
  };
  // The whole tag is one token, so a single GetToken call has to handle all n attributes.
  auto lex = [](const String& Input) {
    TStringStream s(Input);
    TVyxStorHTMLLex lex;
    std::unique_ptr<TVyxStorToken> t(lex.GetToken(&s));
    ASSERT_GT(static_cast<TVyxWebTagToken*>(t.get())->Attributes->Count(), 0);
  };
  double r = vyxtest::GrowthRatio(make, lex, 2000);
  EXPECT_LE(r, 3.0);
}

TEST(TagLexTokens, AttributeIndexAgreesWithTheListRules) {
  // Random tags over a few names that differ in case or hold '=', with empty values among them;
  // the expected lines come from the string list's own SetValue and IndexOfName.
  const char* const Names[] = {"a", "A", "b", "B", "c", "\"a=x\"", "\"b=\"", "\"\""};
  // The fixed seed makes the 300 tags the same on every run.
  std::mt19937 Rng(5);
  for (int Round = 0; Round < 300; ++Round) {
    String Input = "<t";
    TStringList Expected;
    const int Count = int(Rng() % 12);
    for (int I = 0; I < Count; ++I) {
      String Name = Names[Rng() % (sizeof Names / sizeof *Names)];
      // About one value in three is empty, which makes SetValue take the name out of the list
      // again.
      String Value = Rng() % 3 == 0 ? String() : "v" + IntToStr(I);
      Input += " " + Name + "=\"";
      // Taken after the opening quote, so it is the offset the lexer should report for this value.
      const Integer Pos = Integer(Input.size());
      Input += Value + "\"";
      // Quotes around a name belong to the markup, not to the name; a name of two quotes becomes
      // the empty name.
      String Plain = Name.front() == '"' ? Name.substr(1, Name.size() - 2) : Name;
      Expected.SetValue(Plain, Value);
      Integer At = Expected.IndexOfName(Plain);
      // After an empty value there may be no line left to carry an offset.
      if (At >= 0) Expected.PutObject(At, reinterpret_cast<TObject*>(intptr_t(Pos)));
    }
    Input += ">";
    String Want;
    // Spells the list in the format of Dump, so that lines, order and offsets are compared as one
    // string.
    for (Integer I = 0; I < Expected.Count(); ++I)
      Want += (I ? "|" : "") + Expected.Get(I) + "@" +
              IntToStr(Integer(reinterpret_cast<intptr_t>(Expected.GetObject(I))));
    SCOPED_TRACE(Input);
    EXPECT_EQ(Dump(Input), "G<t>[" + Want + "] E");
  }
}
