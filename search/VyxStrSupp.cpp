#include "VyxStrSupp.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<bool, 256> MakeDelimiters() {
  std::array<bool, 256> D{};
  for (int C = 0; C < 32; ++C) D[size_t(C)] = true;
  for (char C : String(" !\"#$%&'()*+,-./:;<=>?@[\\]^`{|}")) D[Byte(C)] = true;
  D[166] = true;
  return D;
}
constexpr std::array<bool, 256> Delimiters = MakeDelimiters();

const std::array<Byte, 256>& UpperTable() {
  static const std::array<Byte, 256> T = [] {
    std::array<Byte, 256> U{};
    for (int C = 0; C < 256; ++C) U[size_t(C)] = Byte(VyxHLUpperChar(Char(C)));
    return U;
  }();
  return T;
}
const std::array<Byte, 256>& IdentityTable() {
  static const std::array<Byte, 256> T = [] {
    std::array<Byte, 256> U{};
    for (int C = 0; C < 256; ++C) U[size_t(C)] = Byte(C);
    return U;
  }();
  return T;
}

constexpr Int64 BlockSize = 1 << 16;

// Leftmost occurrence of P in the folded bytes Text[From, To) (Horspool on the folded values). The
// shift table is indexed by the raw byte, folding already applied, so each step is one lookup.
Int64 FindFolded(const Byte* Text, Int64 From, Int64 To, const String& P, const std::array<Byte, 256>& Fold,
                 const std::array<Int64, 256>& Shift) {
  const Int64 M = Int64(P.size());
  if (M == 0 || To - From < M) return -1;
  const Byte Last = Byte(P[size_t(M - 1)]);
  const Byte* Pat = reinterpret_cast<const Byte*>(P.data());
#if defined(__SSE2__)
  // Sixteen candidate starts at a time: those whose first and last bytes fold to the pattern's,
  // each then checked in full. Used when at most two bytes fold to each of the two.
  if (M >= 2) {
    Byte First[2], End[2];
    int NF = 0, NE = 0;
    for (int C = 0; C < 256; ++C) {
      if (Fold[size_t(C)] == Pat[0] && NF++ < 2) First[NF - 1] = Byte(C);
      if (Fold[size_t(C)] == Last && NE++ < 2) End[NE - 1] = Byte(C);
    }
    if (NF == 0 || NE == 0) return -1;  // no byte folds to it: nothing can match
    if (NF <= 2 && NE <= 2) {
      if (NF == 1) First[1] = First[0];
      if (NE == 1) End[1] = End[0];
      const __m128i F0 = _mm_set1_epi8(char(First[0])), F1 = _mm_set1_epi8(char(First[1]));
      const __m128i E0 = _mm_set1_epi8(char(End[0])), E1 = _mm_set1_epi8(char(End[1]));
      Int64 J = From;
      for (; J + M - 1 + 16 <= To; J += 16) {
        __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + J));
        __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + J + M - 1));
        __m128i Hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(A, F0), _mm_cmpeq_epi8(A, F1)),
                                    _mm_or_si128(_mm_cmpeq_epi8(B, E0), _mm_cmpeq_epi8(B, E1)));
        for (unsigned Mask = unsigned(_mm_movemask_epi8(Hit)); Mask; Mask &= Mask - 1) {
          const Int64 At = J + __builtin_ctz(Mask);
          Int64 I = 1;
          while (I < M - 1 && Fold[Text[At + I]] == Pat[I]) ++I;
          if (I >= M - 1) return At;
        }
      }
      From = J;  // the last few starts below
    }
  }
#endif
  for (Int64 J = From; J + M <= To;) {
    Byte C = Text[J + M - 1];
    if (Fold[C] == Last) {
      Int64 I = M - 2;
      while (I >= 0 && Fold[Text[J + I]] == Pat[I]) --I;
      if (I < 0) return J;
    }
    J += Shift[C];
  }
  return -1;
}

// Case-sensitive search of Text[From, To), the same answer as FindFolded with no folding.
Int64 FindExact(const Byte* Text, Int64 From, Int64 To, const String& P) {
  if (To - From < Int64(P.size())) return -1;
  const void* Hit = memmem(Text + From, size_t(To - From), P.data(), P.size());
  return Hit ? static_cast<const Byte*>(Hit) - Text : -1;
}

}  // namespace

Boolean VyxHLEmpty(const String& S) {
  for (Char C : S)
    if (C != ' ') return false;
  return true;
}

Boolean VyxHLIsSpace(Char C) { return Delimiters[Byte(C)]; }

Char VyxHLUpperChar(Char C) { return VyxHLIsSpace(C) ? C : CharUpper1252(C); }

String VyxHLUpperCase(const String& S) {
  String R = S;
  CharUpperBuff1252(R.data(), R.size());
  return R;
}

// The expression and the text are folded by the same table, so a character whose capital has no
// code-page form still matches itself.
String VyxHLWUpperCase(const String& S) { return VyxHLUpperCase(S); }

String VyxHLSlashAdd(const String& S) {
  if (!S.empty() && S.back() == '\\') return S;
  return S + '\\';
}

Integer VyxHLPosEx(const String& SubStr, const String& S, Integer Offset) { return PosEx(SubStr, S, Offset); }

// ---- TVyxStreamBytes ----

TVyxStreamBytes::TVyxStreamBytes(TStream* Stream) : FStream(Stream) {
  if (!Stream) return;
  FSize = Stream->GetSize();
  if (auto* M = dynamic_cast<TCustomMemoryStream*>(Stream)) FMemory = static_cast<const Byte*>(M->GetMemory());
}

void TVyxStreamBytes::Load(Int64 Pos) {
  FBlockStart = Pos - Pos % BlockSize;
  FBlock.resize(size_t(std::min(BlockSize, FSize - FBlockStart)));
  FStream->SetPosition(FBlockStart);
  Int64 Got = FStream->Read(FBlock.data(), Int64(FBlock.size()));
  FBlock.resize(size_t(std::max<Int64>(Got, 0)));
  if (FBlock.empty()) FBlock.push_back(0);  // a stream shorter than it said: read as #0
}

Int64 TVyxStreamBytes::NextDelimiter(Int64 From) {
  // The matcher asks again and again from inside the same run: remember the last run found.
  if (From >= FRunStart && From <= FRunEnd) return FRunEnd;
  FRunStart = From;
  FRunEnd = ScanDelimiter(From);
  return FRunEnd;
}

Int64 TVyxStreamBytes::ScanDelimiter(Int64 From) {
  if (FMemory) {
    for (Int64 I = From; I < FSize; ++I)
      if (Delimiters[FMemory[I]]) return I;
    return FSize;
  }
  for (Int64 I = From; I < FSize; ++I)
    if (Delimiters[Byte(At(I))]) return I;
  return FSize;
}

Int64 TVyxStreamBytes::Find(Int64 From, const String& S, Boolean MatchCase, Boolean AcrossDelimiters,
                            Int64& Stop) {
  Stop = FSize;
  if (S.empty() || From >= FSize) return -1;
  if (From < 0) From = 0;
  if (S.size() == 1 && S[0] == '\x01') {  // the delimiter pattern
    Int64 D = NextDelimiter(From);
    return D < FSize ? D : -1;
  }
  Int64 To = FSize;
  if (!AcrossDelimiters) {
    // The byte-wise scan stops at the first delimiter it reads, so the occurrence must end before it.
    To = NextDelimiter(From);
    Stop = std::min(To + 1, FSize);
  }
  const auto& Fold = MatchCase ? IdentityTable() : UpperTable();
  const Int64 M = Int64(S.size());
  if (!MatchCase && (S != FShiftFor || !FShiftReady)) {
    // The table of the last pattern is kept: the executer asks for the same word hit after hit.
    FShiftFor = S;
    FShiftReady = true;
    FShift.fill(M);
    for (int C = 0; C < 256; ++C)
      for (Int64 I = M - 2; I >= 0; --I)
        if (Fold[size_t(C)] == Byte(S[size_t(I)])) {
          FShift[size_t(C)] = M - 1 - I;
          break;
        }
  }
  auto search = [&](const Byte* Text, Int64 A, Int64 B) {
    return MatchCase ? FindExact(Text, A, B, S) : FindFolded(Text, A, B, S, Fold, FShift);
  };
  if (FMemory) return search(FMemory, From, To);

  // Other streams block by block: each block is searched in place, and an occurrence across the
  // end of a block is looked for in the last M - 1 bytes joined to the first M - 1 of the next.
  Int64 J = From;
  std::vector<Byte> seam;
  while (J + M <= To) {
    if (J < FBlockStart || J >= FBlockStart + Int64(FBlock.size())) Load(J);
    const Int64 End = std::min(FBlockStart + Int64(FBlock.size()), To);
    if (J >= End) return -1;  // the stream ended early
    const Byte* Base = FBlock.data() - FBlockStart;
    if (End - J >= M) {
      Int64 Hit = search(Base, J, End);
      if (Hit >= 0) return Hit;
      J = End - M + 1;
    }
    if (End >= To) return -1;
    Int64 SeamStart = J;
    seam.assign(Base + J, Base + End);
    Load(End);
    if (FBlockStart != End || FBlock.empty()) return -1;
    Int64 More = std::min({M - 1, Int64(FBlock.size()), To - End});
    seam.insert(seam.end(), FBlock.begin(), FBlock.begin() + More);
    Int64 Hit = search(seam.data(), 0, Int64(seam.size()));
    if (Hit >= 0) return SeamStart + Hit;
    J = End;
  }
  return -1;
}

Integer VyxHLFindInStream(TStream* Stream, const String& S, Boolean MatchCase, Boolean AcrossDelimiters) {
  if (!Stream || S.empty()) return -1;
  TVyxStreamBytes Bytes(Stream);
  Int64 Stop = 0;
  Int64 R = Bytes.Find(Stream->GetPosition(), S, MatchCase, AcrossDelimiters, Stop);
  Stream->SetPosition(R >= 0 ? R : Stop);
  return Integer(R);
}
