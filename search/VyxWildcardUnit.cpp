#include "VyxWildcardUnit.h"

#include <map>
#include <unordered_map>

#include "VyxStrSupp.h"

VYX_IMPLEMENT_CLASS(TVyxWildcardProcessor)

namespace {

// The recursive matcher, with every sub-result remembered: the plain backtracking search takes
// time exponential in the number of "*" on long runs without delimiters; remembering the answer of
// each (token, position) keeps it to about tokens x positions. The answers are the same.
class TMatcher {
 public:
  TMatcher(TVyxStreamBytes& Bytes, const TVyxWCTemplateTokens& Tokens, bool MatchCase)
      : B(Bytes), T(Tokens), N(Integer(Tokens.size())), MatchCase(MatchCase), Runs(Tokens.size() + 1) {}

  // Tokens[Idx..] in search mode from Q; the start found, End its end, or -1.
  Int64 Search(Integer Idx, Int64 Q, bool Across, Int64& End) {
    if (Idx == N) {
      End = Q;
      return Q;
    }
    const TVyxWCTemplateToken& Tok = T[size_t(Idx)];
    if (Tok.TokenType != ttConst) {
      End = Anchored(Idx, Q);
      return End >= 0 ? Q : -1;
    }
    if (Across) return ScanLiteral(Idx, Q, true, End);
    // Without crossing a delimiter: look for a known answer covering Q first.
    auto& Known = Runs[size_t(Idx)];
    auto It = Known.upper_bound(Q);
    if (It != Known.begin()) {
      --It;
      if (Q <= It->second.Last) {
        End = It->second.End;
        return It->second.Start;
      }
    }
    Int64 Start = ScanLiteral(Idx, Q, false, End);
    Int64 Last = Start >= 0 ? Start : LastScanned;
    Known[Q] = {Last, Start, End};
    return Start;
  }

  // Tokens[Idx..] right at Q; the end of the match or -1.
  Int64 Anchored(Integer Idx, Int64 Q) {
    if (Idx == N) return Q;
    uint64_t Key = uint64_t(Q) * uint64_t(N + 1) + uint64_t(Idx);
    if (auto It = Memo.find(Key); It != Memo.end()) return It->second;
    Int64 R = -1;
    const TVyxWCTemplateToken& Tok = T[size_t(Idx)];
    switch (Tok.TokenType) {
      case ttConst:
        if (Compare(Tok.Text, Q)) R = Anchored(Idx + 1, Q + Int64(Tok.Text.size()));
        break;
      case ttAnySymbols: {
        Int64 End = -1;
        if (Search(Idx + 1, Q, false, End) >= 0) R = End;
        break;
      }
      case ttAnySymbol:
        if (Q < B.Size()) R = Anchored(Idx + 1, Q + 1);
        break;
    }
    Memo[Key] = R;
    return R;
  }

 private:
  struct TKnown {
    Int64 Last;   // the answer holds for every start from the key up to here
    Int64 Start;  // the answer: -1 or the literal's position
    Int64 End;
  };

  bool Compare(const String& Lit, Int64 Q) {
    for (size_t I = 0; I < Lit.size(); ++I) {
      int C = B.At(Q + Int64(I));
      if (C < 0) return false;
      Char L = Lit[I];
      if (L == '\x01') {
        if (!VyxHLIsSpace(Char(C))) return false;
      } else if (MatchCase ? Char(C) != L : VyxHLUpperChar(Char(C)) != VyxHLUpperChar(L)) {
        return false;
      }
    }
    return true;
  }

  // The literal at Idx searched forward from Q, each occurrence tried with the rest anchored after it.
  Int64 ScanLiteral(Integer Idx, Int64 Q, bool Across, Int64& End) {
    const String& Lit = T[size_t(Idx)].Text;
    Int64 From = Q;
    for (;;) {
      Int64 Stop = 0;
      Int64 P = B.Find(From, Lit, MatchCase, Across, Stop);
      if (P < 0) {
        // No answer up to the end of the run (or of the stream, for a search that crosses runs).
        bool Anywhere = Across || (Lit.size() == 1 && Lit[0] == '\x01');
        LastScanned = Anywhere ? B.Size() : B.NextDelimiter(Q) - 1;
        return -1;
      }
      // Another search that reaches a start covered by an earlier answer takes that answer.
      if (!Across) {
        auto& Known = Runs[size_t(Idx)];
        auto It = Known.upper_bound(P);
        if (It != Known.begin()) {
          --It;
          if (It->first > Q && P <= It->second.Last) {
            End = It->second.End;
            LastScanned = It->second.Last;
            return It->second.Start;
          }
        }
      }
      Int64 E = Anchored(Idx + 1, P + Int64(Lit.size()));
      if (E >= 0) {
        End = E;
        return P;
      }
      From = P + 1;
    }
  }

  TVyxStreamBytes& B;
  const TVyxWCTemplateTokens& T;
  Integer N;
  bool MatchCase;
  std::unordered_map<uint64_t, Int64> Memo;
  std::vector<std::map<Int64, TKnown>> Runs;
  Int64 LastScanned = 0;
};

}  // namespace

TVyxWCTemplateTokens TVyxWildcardProcessor::MakeTokens(const String& Template, Boolean WholeWords, Char AnySingle,
                                                        Char AnySequence) {
  TVyxWCTemplateTokens Tokens;
  Tokens.push_back({"\x01", ttConst});
  String Run;
  auto Flush = [&] {
    if (!Run.empty()) Tokens.push_back({Run, ttConst});
    Run.clear();
  };
  for (Char C : Template) {
    if (C == AnySequence) {
      Flush();
      Tokens.push_back({"*", ttAnySymbols});
    } else if (C == AnySingle) {
      Flush();
      Tokens.push_back({"$", ttAnySymbol});
    } else {
      Run += C;
    }
  }
  Flush();
  if (WholeWords) Tokens.push_back({"\x01", ttConst});
  return Tokens;
}

Int64 TVyxWildcardProcessor::FindIn(TVyxStreamBytes& Bytes, Int64 From, const TVyxWCTemplateTokens& Tokens,
                                    Int64& EndPos) {
  TMatcher M(Bytes, Tokens, FMatchCase);
  EndPos = From;
  return M.Search(0, From, true, EndPos);
}

Integer TVyxWildcardProcessor::InternalFindWildcard(TStream* Stream, const TVyxWCTemplateTokens& Tokens, Integer Index,
                                                    Integer& EndPos, Boolean Search, Boolean AcrossDelimiters) {
  if (!Stream) return -1;
  TVyxStreamBytes Bytes(Stream);
  TMatcher M(Bytes, Tokens, FMatchCase);
  Int64 Pos = Stream->GetPosition();
  EndPos = Integer(Pos);
  if (Index < 0 || Index > Integer(Tokens.size())) return -1;
  Int64 End = Pos;
  Int64 R;
  if (Search) {
    R = M.Search(Index, Pos, AcrossDelimiters, End);
  } else {
    End = M.Anchored(Index, Pos);
    R = End >= 0 ? Pos : -1;
  }
  if (R >= 0) {
    EndPos = Integer(End);
    Stream->SetPosition(End);
  }
  return Integer(R);
}

Integer TVyxWildcardProcessor::FindWildcard(const String& Template, TStream* Stream, String& FoundText,
                                            Boolean WholeWords, Char AnySingle, Char AnySequence) {
  FoundText.clear();
  if (Template.empty() || !Stream) return 0;
  TVyxWCTemplateTokens Tokens = MakeTokens(Template, WholeWords, AnySingle, AnySequence);
  TVyxStreamBytes Bytes(Stream);
  Int64 EndPos = 0;
  Int64 Start = FindIn(Bytes, Stream->GetPosition(), Tokens, EndPos);
  if (Start < 0) {
    Stream->SetPosition(Bytes.Size());
    return -1;
  }
  Stream->SetPosition(EndPos);
  ++Start;  // past the opening delimiter
  if (WholeWords) --EndPos;  // the closing delimiter is not part of the text
  if (Start < EndPos) {
    if (EndPos >= Bytes.Size()) EndPos = Bytes.Size() - 1;
    Int64 Len = std::max<Int64>(EndPos - Start, 0);
    FoundText.resize(size_t(Len));
    for (Int64 I = 0; I < Len; ++I) FoundText[size_t(I)] = Char(Bytes.At(Start + I));
    Stream->SetPosition(Start + Len);
  }
  return Integer(Start);
}
