/*
 * Evaluates compiled postfix code on a stack of match values. Run resets the state and steps
 * ExecuteCommand until the code is used up: a word searches the text and pushes its positions, and
 * an operator pops its operands and pushes one result. Detail collects each word's hits alongside
 * the stack, and ExecuteCode afterwards cuts it down to the positions still on the stack. The
 * current code and byte reader are set only while Run is active, so a command called outside a run
 * returns False.
 */
#include "VyxBaseRefine.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "VyxStrSupp.h"
#include "VyxWildcardUnit.h"

VYX_IMPLEMENT_CLASS(TYVyxRefineBaseParser)
VYX_IMPLEMENT_CLASS(TVyxRefineExecuter)

TYVyxRefineBaseParser::TYVyxRefineBaseParser(TYLex* Lex) : TYParser(Lex), Code(new TSegment) {}

TYVyxRefineBaseParser::~TYVyxRefineBaseParser() { delete Code; }

// ---- Match values ----

Variant VyxRefineMakeMatch(const std::vector<Integer>& Positions) {
  // An empty list must become Unassigned, because an array of any kind counts as a match.
  if (Positions.empty()) return Variant();
  Variant A = VarArrayCreate({1, Integer(Positions.size())}, varInteger);
  auto* P = static_cast<Integer*>(VarArrayLock(A));
  std::memcpy(P, Positions.data(), Positions.size() * sizeof(Integer));
  VarArrayUnlock(A);
  return A;
}

Boolean VyxRefineIsMatch(const Variant& V) { return VarIsArray(V); }

// Unassigned and other non-array values give an empty list, so the operators can treat "no match"
// as a list without positions.
std::vector<Integer> VyxRefineMatchPositions(const Variant& V) {
  std::vector<Integer> R;
  if (!VarIsArray(V) || VarArrayDimCount(V) != 1) return R;
  Integer Lo = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1);
  if (Hi < Lo) return R;
  R.resize(size_t(Hi - Lo + 1));
  if ((V.VType() & varTypeMask) == varInteger) {
    const auto* P = static_cast<const Integer*>(VarArrayLock(V));
    std::memcpy(R.data(), P, R.size() * sizeof(Integer));
    VarArrayUnlock(V);
  } else {
    for (Integer I = Lo; I <= Hi; ++I) R[size_t(I - Lo)] = Integer(VarArrayGet(V, {I}));
  }
  return R;
}

// ---- TVyxRefineExecuter ----

TVyxRefineExecuter::TVyxRefineExecuter() : FStack(new TSegment) {}

TVyxRefineExecuter::~TVyxRefineExecuter() { delete FStack; }

Boolean TVyxRefineExecuter::ExecuteCode(TSegment* Code, const String& Text) {
  // A read-only view serves as the memory stream: the text is not changed while the code runs.
  TCustomMemoryStream Stream(Text.data(), Int64(Text.size()));
  // The result has to be taken before Prune, which pops every value it is read from.
  Boolean Result = Run(Code, &Stream);
  Prune();
  return Result;
}

Boolean TVyxRefineExecuter::ExecuteCodeByStream(TSegment* Code, TStream* Stream) { return Run(Code, Stream); }

Boolean TVyxRefineExecuter::Run(TSegment* Code, TStream* Stream) {
  Detail.clear();
  FStack->Clear();
  FPC = 0;
  FCode = Code;
  FStream = Stream;
  TVyxStreamBytes Bytes(Stream);
  FBytes = &Bytes;
  while (ExecuteCommand()) {
  }
  // Bytes lives only in this call, so the pointer to it must not outlast the loop.
  FBytes = nullptr;
  FCode = nullptr;
  return FStack->GetCount() > 0 && VyxRefineIsMatch(FStack->GetLastCode());
}

void TVyxRefineExecuter::Prune() {
  // Positions are gathered from every value left, not just the top one that decides the result.
  std::unordered_set<Integer> Kept;
  while (FStack->GetCount() > 0) {
    Variant V = FStack->Pop();
    for (Integer P : VyxRefineMatchPositions(V)) Kept.insert(P);
  }
  // Items stay even when they lose all their positions, so Detail still has one item per word run.
  for (TVyxRefineDetailItem& Item : Detail)
    std::erase_if(Item.Positions, [&](const TVyxRefineDetailPositionItem& P) { return !Kept.count(P.Position); });
}

namespace {
// Every pair (r, l) with |r - l| < Nearest, r in R's order and, for each r, l in L's order. The
// positions of L are looked up sorted, so frequent words do not cost |R| x |L| comparisons.
std::vector<Integer> NearPairs(const std::vector<Integer>& R, const std::vector<Integer>& L, Integer Nearest) {
  std::vector<Integer> Pairs;
  if (R.empty() || L.empty() || Nearest <= 0) return Pairs;
  std::vector<std::pair<Integer, size_t>> Sorted;
  Sorted.reserve(L.size());
  for (size_t I = 0; I < L.size(); ++I) Sorted.push_back({L[I], I});
  std::sort(Sorted.begin(), Sorted.end());
  std::vector<size_t> Near;
  for (Integer r : R) {
    // Int64 keeps the window from overflowing near the Integer limits. With r = 100 and Nearest =
    // 50 it covers 51 to 149, both included.
    Int64 Lo = Int64(r) - Nearest + 1, Hi = Int64(r) + Nearest - 1;
    auto First = std::lower_bound(Sorted.begin(), Sorted.end(), Lo,
                                  [](const std::pair<Integer, size_t>& E, Int64 V) { return E.first < V; });
    Near.clear();
    for (auto It = First; It != Sorted.end() && It->first <= Hi; ++It) Near.push_back(It->second);
    // The window yields indexes in position order; sorting them restores L's own order.
    std::sort(Near.begin(), Near.end());
    for (size_t I : Near) {
      Pairs.push_back(r);
      Pairs.push_back(L[I]);
    }
  }
  return Pairs;
}

// Ok is needed because 0 is also the code of a word instruction.
Integer CodeAsInteger(const Variant& V, bool& Ok) {
  Ok = VarIsOrdinal(V);
  return Ok ? Integer(V) : 0;
}
}  // namespace

void TVyxRefineExecuter::ExecuteWord(const String& W) {
  TVyxRefineDetailItem Item;
  Item.Word = W;
  std::vector<Integer> Found;
  bool Wild = W.find(AnySingleCharacter) != String::npos || W.find(AnySequenceCharacter) != String::npos;
  if (FStream && FBytes) {
    TVyxStreamBytes& B = *FBytes;
    if (Wild) {
      TVyxWildcardProcessor WP;
      WP.SetMatchCase(MatchCase);
      TVyxWCTemplateTokens Tokens =
          TVyxWildcardProcessor::MakeTokens(W, WholeWordsOnly, AnySingleCharacter, AnySequenceCharacter);
      Int64 Pos = 0;
      for (;;) {
        Int64 EndPos = 0;
        Int64 Start = WP.FindIn(B, Pos, Tokens, EndPos);
        if (Start < 0) {
          Pos = B.Size();
          break;
        }
        Pos = EndPos;
        ++Start;
        if (WholeWordsOnly) --EndPos;
        String Text;
        if (Start < EndPos) {
          if (EndPos >= B.Size()) EndPos = B.Size() - 1;
          Int64 Len = std::max<Int64>(EndPos - Start, 0);
          Text.resize(size_t(Len));
          for (Int64 I = 0; I < Len; ++I) Text[size_t(I)] = Char(B.At(Start + I));
          // The next search resumes right after the text taken. With WholeWordsOnly, a hit from 4
          // to 10 in a longer text becomes Start 5 and EndPos 9, giving four bytes, and Pos goes
          // back from 10 to 9.
          Pos = Start + Len;
        }
        if (Start <= 0) break;  // an occurrence at offset 0 ends the search
        Item.Positions.push_back({Text, Integer(Start)});
        Found.push_back(Integer(Start));
      }
      FStream->SetPosition(Pos);
    } else {
      Int64 Stop = 0;
      Int64 A = B.Find(0, W, MatchCase, true, Stop);
      const Int64 Len = Int64(W.size());
      while (A > 0) {
        bool Counts = true;
        if (WholeWordsOnly) {
          // A is at least 1 here, so the byte before the hit exists; a negative After counts as a
          // word end.
          int After = B.At(A + Len);
          Counts = VyxHLIsSpace(Char(B.At(A - 1))) && (After < 0 || VyxHLIsSpace(Char(After)));
        }
        if (Counts) {
          Item.Positions.push_back({String(), Integer(A)});
          Found.push_back(Integer(A));
        }
        // Advancing by one byte also finds overlapping hits: "aa" in " aaa" is found at 1 and 2.
        A = B.Find(A + 1, W, MatchCase, true, Stop);
      }
      FStream->SetPosition(A >= 0 ? A : Stop);
    }
  }
  // The item and the stack value are added even when nothing was found, so operators still get
  // their operand.
  Detail.push_back(std::move(Item));
  FStack->AddCode(VyxRefineMakeMatch(Found));
}

Boolean TVyxRefineExecuter::ExecuteCommand() {
  if (!FCode || FPC >= FCode->GetCount()) return false;
  bool Ok = false;
  Integer Op = CodeAsInteger(FCode->GetCode(FPC), Ok);
  ++FPC;
  if (!Ok) return true;  // not an instruction: skipped
  switch (Op) {
    case VyxRefineWordCode: {
      String W = VarToStr(FCode->GetCode(FPC));
      // Steps over the text, which would otherwise be read as the next instruction.
      ++FPC;
      ExecuteWord(W);
      break;
    }
    case VyxRefineAndCode: {
      // The right operand was pushed last, so it comes off first and its positions lead the
      // result.
      std::vector<Integer> R = VyxRefineMatchPositions(FStack->Pop());
      std::vector<Integer> L = VyxRefineMatchPositions(FStack->Pop());
      // Both sides need a position: {9} and {2, 5} give {9, 2, 5}, while an empty side gives no
      // match.
      if (!R.empty() && !L.empty()) R.insert(R.end(), L.begin(), L.end());
      else R.clear();
      FStack->AddCode(VyxRefineMakeMatch(R));
      break;
    }
    case VyxRefineOrCode: {
      std::vector<Integer> R = VyxRefineMatchPositions(FStack->Pop());
      std::vector<Integer> L = VyxRefineMatchPositions(FStack->Pop());
      // Positions found by both sides are kept twice.
      R.insert(R.end(), L.begin(), L.end());
      FStack->AddCode(VyxRefineMakeMatch(R));
      break;
    }
    case VyxRefineNearCode: {
      std::vector<Integer> R = VyxRefineMatchPositions(FStack->Pop());
      std::vector<Integer> L = VyxRefineMatchPositions(FStack->Pop());
      FStack->AddCode(VyxRefineMakeMatch(NearPairs(R, L, NearestLength)));
      break;
    }
    case VyxRefineNotCode: {
      Variant X = FStack->Pop();
      // Position 0 stands in for a match without a place in the text. For "a - b", with a at {2,
      // 5} and b absent, NOT yields {0} and the following AND yields {0, 2, 5}.
      FStack->AddCode(VyxRefineIsMatch(X) ? Variant() : VyxRefineMakeMatch({0}));
      break;
    }
    default:
      // An unknown code leaves the stack as it is, and the run goes on.
      break;
  }
  return true;
}
