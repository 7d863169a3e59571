// The plain search and the wildcard matcher against a direct byte-by-byte transcription of their
// rules (backtracking, one stream read at a time), on many small random texts and patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "VyxStrSupp.h"
#include "VyxWildcardUnit.h"

namespace {

// Compares the plain stream search and the wildcard matcher with slow reference versions that read
// one byte at a time. RefFindWildcard turns a template into tokens and RefInternal matches them
// recursively, calling RefFindInStream where a constant may start further on. The stream position
// is the state they share: each step reads from it and moves it, so the reference and the tested
// code each get a stream of their own over the same text. Seeds are fixed, and minimum hit counts
// keep the random tests from passing on misses alone.
int ReadByte(TStream* S) {
  Byte B;
  // A byte comes back as 0 to 255, so -1 can only mean that nothing was read.
  return S->Read(&B, 1) == 1 ? B : -1;
}

Integer RefFindInStream(TStream* Stream, const String& S, bool MatchCase, bool Across) {
  if (S.empty()) return -1;
  const bool Delim = S == "\x01";
  Int64 Cand = Stream->GetPosition();
  size_t I = 0;
  for (int C; (C = ReadByte(Stream)) >= 0;) {
    Char B = Char(C);
    // Only the text byte is raised here, so without MatchCase the pattern must already be in
    // capitals to match.
    if (!Delim && !MatchCase) B = VyxHLUpperChar(B);
    if ((Delim && VyxHLIsSpace(B)) || (!Delim && B == S[I])) {
      ++I;
    } else if (I > 0) {
      ++Cand;
      Stream->SetPosition(Cand);
      I = 0;
    } else {
      ++Cand;
    }
    // With Across off, the first whitespace ends the search. This comes before the test for a full
    // match, so a pattern that ends in whitespace fails as well. A search for whitespace itself is
    // exempt.
    if (!Across && VyxHLIsSpace(B) && !Delim) return -1;
    if (I == S.size()) {
      // On success the stream stands at the start of the match, not behind it; callers step over
      // the text themselves.
      Stream->SetPosition(Cand);
      return Integer(Cand);
    }
  }
  return -1;
}

// Matches the tokens from Index on at the stream position and returns where the match starts, or
// -1. Search lets a constant begin further on; Across lets that search pass whitespace.
Integer RefInternal(TStream* S, const TVyxWCTemplateTokens& T, size_t Index, Integer& EndPos, bool Search,
                    bool Across, bool MatchCase) {
  EndPos = Integer(S->GetPosition());
  // With no tokens left, the current position is the end of the match, and each level above passes
  // it back through E.
  if (Index == T.size()) return EndPos;
  const TVyxWCTemplateToken& Tok = T[Index];
  Integer E = 0;
  switch (Tok.TokenType) {
    case ttConst:
      if (Search) {
        Integer P = RefFindInStream(S, Tok.Text, MatchCase, Across);
        while (P >= 0) {
          S->SetPosition(P + Int64(Tok.Text.size()));
          if (RefInternal(S, T, Index + 1, E, false, true, MatchCase) >= 0) {
            EndPos = E;
            return P;
          }
          // A failed attempt may leave the stream anywhere, so the position is set again, one past
          // the last start so that overlapping occurrences count. For the tokens "a", any symbol,
          // "b" on "aaxb", the start 0 fails on x; the start 1 then succeeds and ends at 4.
          S->SetPosition(P + 1);
          P = RefFindInStream(S, Tok.Text, MatchCase, Across);
        }
        return -1;
      } else {
        Integer P = Integer(S->GetPosition());
        for (Char L : Tok.Text) {
          int C = ReadByte(S);
          // Unlike in the search, both sides are raised here, so the pattern's own case does not
          // matter. The byte 1 in a constant accepts any whitespace character.
          bool Ok = C >= 0 && (L == '\x01' ? VyxHLIsSpace(Char(C))
                                           : MatchCase ? Char(C) == L : VyxHLUpperChar(Char(C)) == VyxHLUpperChar(L));
          if (!Ok) {
            S->SetPosition(P);
            return -1;
          }
        }
        if (RefInternal(S, T, Index + 1, E, false, true, MatchCase) >= 0) {
          EndPos = E;
          return P;
        }
        return -1;
      }
    case ttAnySymbols: {
      Integer P = Integer(S->GetPosition());
      // The rest is searched for with Across off, so this token does not stretch a match over
      // whitespace. As the last token it takes no characters, since the recursion ends at once.
      if (RefInternal(S, T, Index + 1, E, true, false, MatchCase) >= 0) {
        EndPos = E;
        return P;
      }
      return -1;
    }
    case ttAnySymbol: {
      // Exactly one byte is needed, whatever its value, so at the end of the stream this fails.
      if (S->GetPosition() >= S->GetSize()) return -1;
      Integer P = Integer(S->GetPosition());
      S->SetPosition(P + 1);
      if (RefInternal(S, T, Index + 1, E, false, true, MatchCase) >= 0) {
        EndPos = E;
        return P;
      }
      return -1;
    }
  }
  return -1;
}

Integer RefFindWildcard(const String& Template, TStream* S, String& Found, bool WholeWords, bool MatchCase) {
  Found.clear();
  if (Template.empty()) return 0;
  TVyxWCTemplateTokens T = TVyxWildcardProcessor::MakeTokens(Template, WholeWords, '?', '*');
  Integer EndPos = 0;
  Integer Start = RefInternal(S, T, 0, EndPos, true, true, MatchCase);
  // A match at offset 0 is returned as 1, so 0 is left to mean an empty template and -1 no match.
  if (Start >= 0) ++Start;
  if (WholeWords) --EndPos;
  if (Start >= 0 && Start < EndPos) {
    S->SetPosition(Start);
    if (EndPos >= S->GetSize()) EndPos = Integer(S->GetSize()) - 1;
    for (Integer I = Start; I < EndPos; ++I) Found += Char(ReadByte(S));
  }
  return Start;
}

String RandomText(std::mt19937& Rng, const char* Alphabet, size_t MaxLen) {
  String S;
  // Lengths run from 0 to MaxLen inclusive, so empty texts and patterns come up too.
  size_t Len = Rng() % (MaxLen + 1);
  size_t N = std::strlen(Alphabet);
  for (size_t I = 0; I < Len; ++I) S += Alphabet[Rng() % N];
  return S;
}

TEST(WildcardReference, PlainSearchAgrees) {
  std::mt19937 Rng(7);
  int Found = 0;
  for (int N = 0; N < 20000; ++N) {
    String Text = RandomText(Rng, "abA .\xE9", 16);
    // One pattern in ten is the byte 1, which stands for any whitespace. The others may hold \xC9
    // where the text holds \xE9, so hits between those two depend on how case is folded.
    String S = Rng() % 10 == 0 ? String("\x01") : RandomText(Rng, "abA.\xC9", 3);
    bool MatchCase = Rng() % 2, Across = Rng() % 2;
    Int64 From = Text.empty() ? 0 : Int64(Rng() % Text.size());
    TStringStream A(Text), B(Text);
    A.SetPosition(From);
    B.SetPosition(From);
    Integer Want = RefFindInStream(&A, S, MatchCase, Across);
    Integer Got = VyxHLFindInStream(&B, S, MatchCase, Across);
    ASSERT_EQ(Got, Want) << "[" << Text << "] [" << S << "] from " << From << " case " << MatchCase << " across "
                         << Across;
    // Positions are compared only after a hit; where a failed search leaves the stream is not part
    // of the agreement.
    if (Want >= 0) {
      ASSERT_EQ(B.GetPosition(), A.GetPosition());
      ++Found;
    }
  }
  EXPECT_GT(Found, 2000);
}

// Texts long enough for the search to take sixteen starts at a time, in memory and not, with
// letters whose capitals are other bytes of the code page.
TEST(WildcardReference, PlainSearchOverLongTextsAgrees) {
  std::mt19937 Rng(5);
  int Found = 0;
  for (int N = 0; N < 4000; ++N) {
    String Text = RandomText(Rng, "abAB .\xE9\xC9\xFF\x9F", 200);
    String S = RandomText(Rng, "abAB\xC9\x9F", 1 + Rng() % 4);
    // RandomText may return nothing, and an empty pattern would only test the early exit.
    if (S.empty()) S = "A";
    bool MatchCase = Rng() % 2, Across = Rng() % 4 != 0;
    Int64 From = Text.empty() ? 0 : Int64(Rng() % Text.size());
    TStringStream A(Text), B(Text);
    TCustomMemoryStream C(Text.data(), Int64(Text.size()));
    A.SetPosition(From);
    B.SetPosition(From);
    C.SetPosition(From);
    Integer Want = RefFindInStream(&A, S, MatchCase, Across);
    ASSERT_EQ(VyxHLFindInStream(&B, S, MatchCase, Across), Want) << "[" << Text << "] [" << S << "] " << From;
    ASSERT_EQ(VyxHLFindInStream(&C, S, MatchCase, Across), Want) << "[" << Text << "] [" << S << "] " << From;
    if (Want >= 0) ++Found;
  }
  EXPECT_GT(Found, 1000);
}

// A stream that is not in memory is searched a block at a time: occurrences that start just before,
// on and after a block boundary (64 KB) are found where the search over memory finds them.
TEST(WildcardReference, PlainSearchAcrossBlocksAgrees) {
  // Must equal the block size of the tested search, or the shifts below no longer fall on its
  // boundaries.
  const Int64 Block = 1 << 16;
  for (size_t M : {size_t(1), size_t(2), size_t(7), size_t(30)}) {
    String Pat;
    // The letters K to O repeat, so length 7 gives "KLMNOKL". The filler x is not among them in
    // either case, so the text holds exactly one occurrence.
    for (size_t I = 0; I < M; ++I) Pat += Char('K' + I % 5);
    for (Int64 Boundary : {Block, 2 * Block})
      for (Int64 Shift = -Int64(M) - 1; Shift <= 1; ++Shift)
        for (bool MatchCase : {true, false}) {
          SCOPED_TRACE("length " + std::to_string(M) + " at " + std::to_string(Boundary + Shift) +
                       (MatchCase ? " case" : " any case"));
          String Text(size_t(3 * Block + 100), 'x');
          // When case is ignored the text gets small letters and the pattern stays in capitals,
          // the form the search expects.
          String Put = MatchCase ? Pat : LowerCase(Pat);
          Text.replace(size_t(Boundary + Shift), M, Put);
          TStringStream File(Text);
          TCustomMemoryStream Mem(Text.data(), Int64(Text.size()));
          // The last start is the occurrence itself, which must still be found at its own first
          // byte.
          for (Int64 From : {Int64(0), Boundary - Block / 2, Boundary + Shift}) {
            File.SetPosition(From);
            Mem.SetPosition(From);
            Integer Want = VyxHLFindInStream(&Mem, Pat, MatchCase, true);
            // Checks the memory search against the known place first, so that two equal wrong
            // answers cannot pass.
            ASSERT_EQ(Want, Integer(Boundary + Shift));
            ASSERT_EQ(VyxHLFindInStream(&File, Pat, MatchCase, true), Want) << "from " << From;
            ASSERT_EQ(File.GetPosition(), Mem.GetPosition());
          }
          // Past the only occurrence there is none, in either.
          File.SetPosition(Boundary + Shift + 1);
          EXPECT_EQ(VyxHLFindInStream(&File, Pat, MatchCase, true), -1);
        }
  }
}

TEST(WildcardReference, WildcardSearchAgrees) {
  std::mt19937 Rng(11);
  int Found = 0;
  for (int N = 0; N < 20000; ++N) {
    String Text = RandomText(Rng, "aab .A?", 18);
    String Template = RandomText(Rng, "ab*?.A", 5);
    bool WholeWords = Rng() % 2, MatchCase = Rng() % 2;
    TStringStream A(Text), B(Text);
    TVyxWildcardProcessor P;
    P.SetMatchCase(MatchCase);
    // Successive calls, each going on where the last one left the stream.
    for (int Call = 0; Call < 6; ++Call) {
      String WantText, GotText;
      Integer Want = RefFindWildcard(Template, &A, WantText, WholeWords, MatchCase);
      Integer Got = P.FindWildcard(Template, &B, GotText, WholeWords, '?', '*');
      ASSERT_EQ(Got, Want) << "[" << Text << "] [" << Template << "] whole " << WholeWords << " case " << MatchCase
                           << " call " << Call;
      ASSERT_EQ(GotText, WantText) << "[" << Text << "] [" << Template << "]";
      // Stops on no match and on an empty template, which returns 0 on each call.
      if (Want <= 0) break;
      ++Found;
      // The next call starts from this position, so a difference here would spoil the calls that
      // follow.
      ASSERT_EQ(B.GetPosition(), A.GetPosition()) << "[" << Text << "] [" << Template << "]";
    }
  }
  EXPECT_GT(Found, 5000);
}

}  // namespace
