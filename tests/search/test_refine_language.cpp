// The refine language: tokens, grouping, the compiled code and the errors of bad expressions.
#include <gtest/gtest.h>

#include <random>

#include "RefinePeer.h"
#include "VyxGrowthTest.h"
#include "RefineTestSupport.h"

namespace {

// Checks that refine expressions compile to the expected postfix code or fail with the expected
// message. Two tables go through Compile, which hands back a success flag, the code as text and
// the messages. The same call then runs beside a bison-built parser, on an exhaustive list of
// short token sequences and on random expressions, some of them damaged on purpose. Last come
// chains of one repeated operator, which check how compile time grows and how many codes come out.
struct CodeCase {
  const char* Id;
  const char* Expression;
  const char* Code;
};

class RefineCode : public testing::TestWithParam<CodeCase> {};

TEST_P(RefineCode, CompilesToPostfix) {
  const CodeCase& C = GetParam();
  TCompiled R = Compile(C.Expression);
  EXPECT_TRUE(R.Ok) << R.Messages;
  EXPECT_EQ(R.Code, C.Code);
  EXPECT_EQ(R.Messages, "");
}

// In the expected text 0 precedes each operand, and 1, 2, 3 and 4 stand for AND, OR, NEAR and NOT,
// written after what they apply to. Minus is AND with a negated right side, hence "4 1". The words
// AND and OR group to the left, AND first. The signs take in as much as they can on their right,
// so "a - b OR c" negates the whole of "b OR c", and "NOT a + b" negates the sum.
INSTANTIATE_TEST_SUITE_P(
    Table, RefineCode,
    testing::Values(
        CodeCase{"Word", "a", "0 w:a"},
        CodeCase{"And", "a AND b", "0 w:a 0 w:b 1"},
        CodeCase{"Plus", "a + b", "0 w:a 0 w:b 1"},
        CodeCase{"Or", "a OR b", "0 w:a 0 w:b 2"},
        CodeCase{"Bar", "a | b", "0 w:a 0 w:b 2"},
        CodeCase{"Near", "a NEAR b", "0 w:a 0 w:b 3"},
        CodeCase{"Not", "NOT a", "0 w:a 4"},
        CodeCase{"Minus", "a - b", "0 w:a 0 w:b 4 1"},
        CodeCase{"Parens", "(a OR b) AND c", "0 w:a 0 w:b 2 0 w:c 1"},
        // Grouping.
        CodeCase{"AndLeft", "a AND b AND c", "0 w:a 0 w:b 1 0 w:c 1"},
        CodeCase{"OrLeft", "a OR b OR c", "0 w:a 0 w:b 2 0 w:c 2"},
        CodeCase{"AndBeforeOr", "a OR b AND c", "0 w:a 0 w:b 0 w:c 1 2"},
        CodeCase{"AndThenOr", "a AND b OR c", "0 w:a 0 w:b 1 0 w:c 2"},
        CodeCase{"NotAnd", "NOT a AND b", "0 w:a 4 0 w:b 1"},
        CodeCase{"NotOr", "NOT a OR b", "0 w:a 4 0 w:b 2"},
        CodeCase{"NotPlus", "NOT a + b", "0 w:a 0 w:b 1 4"},
        CodeCase{"NotMinus", "NOT a - b", "0 w:a 0 w:b 4 1 4"},
        CodeCase{"NotNear", "NOT a NEAR b", "0 w:a 0 w:b 3 4"},
        CodeCase{"NotNot", "NOT NOT a", "0 w:a 4 4"},
        CodeCase{"AndPlus", "a AND b + c", "0 w:a 0 w:b 0 w:c 1 1"},
        CodeCase{"PlusAnd", "a + b AND c", "0 w:a 0 w:b 0 w:c 1 1"},
        CodeCase{"MinusOr", "a - b OR c", "0 w:a 0 w:b 0 w:c 2 4 1"},
        CodeCase{"OrMinus", "a OR b - c", "0 w:a 0 w:b 0 w:c 4 1 2"},
        CodeCase{"BarRight", "a | b | c", "0 w:a 0 w:b 0 w:c 2 2"},
        CodeCase{"PlusInParens", "(a + b) AND c", "0 w:a 0 w:b 1 0 w:c 1"},
        CodeCase{"NearAnd", "a NEAR b AND c", "0 w:a 0 w:b 3 0 w:c 1"},
        CodeCase{"NearOfPhrases", "\"a b\" NEAR 'c'", "0 w:a b 0 w:c 3"},
        // Tokens.
        CodeCase{"Empty", "", ""},
        CodeCase{"Blanks", "  \t \r ", ""},
        CodeCase{"KeywordCase", "a and b aNd c", "0 w:a 0 w:b 1 0 w:c 1"},
        CodeCase{"KeywordLike", "ANDROID OR OR1", "0 w:ANDROID 0 w:OR1 2"},
        CodeCase{"Hyphen", "e-mail", "0 w:e 0 w:mail 4 1"},
        CodeCase{"PhraseNear", "a NEAR \"b c\"", "0 w:a 0 w:b c 3"},
        CodeCase{"Apostrophe", "\"don't\"", "0 w:don't"},
        CodeCase{"Phrases", "\"a b\" AND \"c\"", "0 w:a b 0 w:c 1"},
        CodeCase{"EmptyPhrase", "''", "0 w:"},
        CodeCase{"Wildcards", "a*b?", "0 w:a*b?"},
        CodeCase{"WordBytes", "\xE9t\xE9 AND _x.y", "0 w:\xE9t\xE9 0 w:_x.y 1"},
        CodeCase{"PhraseOverLines", "\"a\nb\"", "0 w:a\nb"},
        CodeCase{"KeywordInPhrase", "'a AND b'", "0 w:a AND b"}),
    [](const testing::TestParamInfo<CodeCase>& I) { return String(I.param.Id); });

// The tables compare text, where a number does not show its variant type. The five codes here are
// 0, "a", 0, "b" and 1: the 0 before an operand is an Integer and the operator is a Byte, which
// keeps the two kinds of number apart.
TEST(RefineCode, CodeKinds) {
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile("a AND b", &Code));
  ASSERT_EQ(Code.GetCount(), 5);
  EXPECT_EQ(VarType(Code.GetCode(0)), varInteger);
  EXPECT_EQ(VarType(Code.GetCode(1)), varString);
  EXPECT_EQ(VarType(Code.GetCode(4)), varByte);
}

struct BadCase {
  const char* Id;
  const char* Expression;
  const char* Messages;
};

class RefineBad : public testing::TestWithParam<BadCase> {};

TEST_P(RefineBad, IsRejectedWithAMessage) {
  const BadCase& C = GetParam();
  TCompiled R = Compile(C.Expression);
  EXPECT_FALSE(R.Ok);
  // A rejected expression must leave no code behind, even if valid operands came before the error,
  // as in "a OR".
  EXPECT_EQ(R.Code, "");
  EXPECT_EQ(R.Messages, C.Messages);
}

// The line in a message is the one the reader had reached when the error showed: "a AND\n\nb c"
// fails on c, in the third line. The long word is a single token made of adjacent literals; it
// yields the lexer's own message, with no line number and no syntax error after it.
INSTANTIATE_TEST_SUITE_P(
    Table, RefineBad,
    testing::Values(
        BadCase{"NearChain", "a NEAR b NEAR c", "syntax error at line 1\n"},
        BadCase{"NearOfGroup", "(a) NEAR b", "syntax error at line 1\n"},
        BadCase{"NearNot", "a NEAR NOT b", "syntax error at line 1\n"},
        BadCase{"SideBySide", "a b", "syntax error at line 1\n"},
        BadCase{"WordBytes", "\xE9t\xE9 _x.y", "syntax error at line 1\n"},
        // The line feed that ends the input was read before the error shows.
        BadCase{"OpenParen", "(a", "syntax error at line 2\n"},
        BadCase{"LoneOperator", "AND", "syntax error at line 1\n"},
        BadCase{"KeywordAlone", "and", "syntax error at line 1\n"},
        BadCase{"TrailingOperator", "a OR", "syntax error at line 2\n"},
        BadCase{"CloseParen", "a)", "syntax error at line 1\n"},
        BadCase{"EmptyParens", "()", "syntax error at line 1\n"},
        BadCase{"ApostrophePhrases", "'don''t'", "syntax error at line 1\n"},
        BadCase{"LoneQuote", "\"", "syntax error at line 1\n"},
        BadCase{"LoneApostrophe", "a AND '", "syntax error at line 1\n"},
        BadCase{"OtherChar", "a # b", "syntax error at line 1\n"},
        BadCase{"HighByte", "a \x85", "syntax error at line 1\n"},
        BadCase{"SecondLine", "a AND\n\nb c", "syntax error at line 3\n"},
        BadCase{"LongWord", "a OR wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
                            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
                            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "token too long\n"}),
    [](const testing::TestParamInfo<BadCase>& I) { return String(I.param.Id); });

// ---- The bison-built peer ----

void ExpectSameAsPeer(const String& Expression) {
  std::string PeerCode;
  bool PeerOk = RefinePeerParse(Expression, PeerCode);
  TCompiled R = Compile(Expression);
  // An ASSERT_ in a helper ends only the helper, so callers must test HasFatalFailure to stop.
  // Only the verdict and the code are compared with the peer, not the wording of errors.
  ASSERT_EQ(R.Ok, PeerOk) << "[" << Expression << "] " << R.Messages;
  if (PeerOk) {
    ASSERT_EQ(R.Code, PeerCode) << "[" << Expression << "]";
  }
}

// The expected total in the enumeration test assumes exactly 12 entries here; adding a token means
// changing that sum as well.
const std::vector<String> PeerAlphabet = {"a", "b", "\"c d\"", "AND", "OR", "NOT", "NEAR", "+", "-", "|", "(", ")"};

TEST(RefinePeer, AgreesOnEveryShortExpression) {
  // Every sequence of up to four tokens.
  std::vector<size_t> Idx;
  size_t Count = 0;
  for (size_t Len = 0; Len <= 4; ++Len) {
    // Idx works as a counter in base 12 with its lowest digit first, each digit choosing one
    // token.
    Idx.assign(Len, 0);
    for (;;) {
      String E;
      // The blank after each token keeps neighbours apart; without it "a" and "b" would merge into
      // the word "ab".
      for (size_t I : Idx) E += PeerAlphabet[I] + " ";
      ExpectSameAsPeer(E);
      if (HasFatalFailure()) return;
      ++Count;
      // Adds one with carry. {11, 0} becomes {0, 1}: the first digit reaches 12, goes back to 0
      // and K moves on. From {11, 11} the carry runs off the end, K equals Len and this length is
      // done. With Len 0 that happens at once, so the empty expression is checked once.
      size_t K = 0;
      while (K < Len && ++Idx[K] == PeerAlphabet.size()) Idx[K++] = 0;
      if (K == Len) break;
    }
  }
  // The sum of 12 to the powers 0 to 4, 22621 in all, proves that the counter skipped nothing.
  EXPECT_EQ(Count, 1u + 12 + 144 + 1728 + 20736);
}

// A random expression from the grammar, at most Depth levels deep, as a list of tokens.
void Generate(std::mt19937& Rng, int Depth, std::vector<String>& Out) {
  // Three terms in four are a word, a or b with equal chance; the fourth is a phrase.
  auto Term = [&] { Out.push_back(Rng() % 4 ? (Rng() % 2 ? "a" : "b") : "\"c d\""); };
  // At depth 0 only a term is possible, which ends the recursion. Each recursive call passes a
  // smaller depth.
  switch (Depth <= 0 ? 0 : Rng() % 6) {
    case 0: Term(); break;
    // Operands are joined without parentheses, so how they group is left to the two parsers, which
    // is what the test compares.
    case 1: {
      static const char* Ops[] = {"AND", "OR", "+", "-", "|"};
      Generate(Rng, Depth - 1, Out);
      Out.push_back(Ops[Rng() % 5]);
      Generate(Rng, Depth - 1, Out);
      break;
    }
    case 2: Out.push_back("NOT"); Generate(Rng, Depth - 1, Out); break;
    case 3: Out.push_back("("); Generate(Rng, Depth - 1, Out); Out.push_back(")"); break;
    // NEAR gets bare terms on both sides, since groups, NOT and a second NEAR beside it are syntax
    // errors.
    case 4: Term(); Out.push_back("NEAR"); Term(); break;
    default: Generate(Rng, Depth - 1, Out); break;
  }
}

TEST(RefinePeer, AgreesOnRandomExpressions) {
  // The seed is fixed and the standard defines the output of mt19937, so a failing expression
  // comes up again on the next run.
  std::mt19937 Rng(20261221);
  int Accepted = 0;
  for (int N = 0; N < 20000; ++N) {
    std::vector<String> Tokens;
    Generate(Rng, 6, Tokens);
    // One in three gets a token replaced, dropped or doubled, to compare the errors as well.
    if (Rng() % 3 == 0) {
      // Generate puts out at least one token on every path, so the modulus is not zero.
      size_t I = Rng() % Tokens.size();
      switch (Rng() % 3) {
        case 0: Tokens[I] = PeerAlphabet[Rng() % PeerAlphabet.size()]; break;
        // Dropping the only token leaves the empty expression, which is valid input too.
        case 1: Tokens.erase(Tokens.begin() + long(I)); break;
        default: Tokens.insert(Tokens.begin() + long(I), Tokens[I]); break;
      }
    }
    String E;
    for (const String& T : Tokens) E += T + " ";
    ExpectSameAsPeer(E);
    if (HasFatalFailure()) return;
    std::string Ignored;
    // The bool adds 0 or 1. About two thirds of the 20000 expressions stay undamaged, some 13300,
    // which leaves room above the limit checked below.
    Accepted += RefinePeerParse(E, Ignored);
  }
  EXPECT_GT(Accepted, 10000);  // the comparison covered real groupings, not only errors
}

}  // namespace

namespace {
// Chain(3, "AND") gives "w0 AND w1 AND w2". The first word is there even when Words is 0.
String Chain(size_t Words, const char* Op) {
  String s = "w0";
  for (size_t i = 1; i < Words; ++i) s += String(" ") + Op + " w" + IntToStr(Integer(i));
  return s;
}
}  // namespace

class RefineChainGrowth : public testing::TestWithParam<const char*> {};

TEST_P(RefineChainGrowth, CompilesInLinearTime) {
  const char* op = GetParam();
  // An ASSERT_ expands to a plain return, so this lambda must return void.
  auto compile = [](const String& Expression) {
    TSegment Code;
    ASSERT_TRUE(VyxRefineCompile(Expression, &Code));
  };
  EXPECT_LE(vyxtest::GrowthRatio([op](size_t n) { return Chain(n, op); }, compile, 4000), 3.0);
  // The code is the same postfix as before: w0 w1 op w2 op ...
  TSegment Code;
  ASSERT_TRUE(VyxRefineCompile(Chain(3, op), &Code));
  // Three words take two codes each and the two operators one each: 6 + 2 = 8.
  EXPECT_EQ(Code.GetCount(), 8);
}

// The right-grouping operators ('|', '+') stack their operands, and the parser's stack bounds
// how long such a chain may be; the left-grouping ones reduce as they go, without bound.
INSTANTIATE_TEST_SUITE_P(Operators, RefineChainGrowth, testing::Values("AND", "OR"),
                         [](const testing::TestParamInfo<const char*>& I) { return String(I.param); });
