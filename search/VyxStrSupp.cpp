#include "VyxStrSupp.h"

#include <array>
#include <cstring>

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

// Leftmost occurrence of P in the folded bytes [From, To) (Horspool on the folded values).
template <class Get>
Int64 FindFolded(Get&& At, Int64 From, Int64 To, const String& P, const std::array<Byte, 256>& Fold) {
  const Int64 M = Int64(P.size());
  if (M == 0 || To - From < M) return -1;
  std::array<Int64, 256> Shift;
  Shift.fill(M);
  for (Int64 I = 0; I < M - 1; ++I) Shift[Byte(P[size_t(I)])] = M - 1 - I;
  const Byte Last = Byte(P[size_t(M - 1)]);
  for (Int64 J = From; J + M <= To;) {
    Byte C = Fold[Byte(At(J + M - 1))];
    if (C == Last) {
      Int64 I = M - 2;
      while (I >= 0 && Fold[Byte(At(J + I))] == Byte(P[size_t(I)])) --I;
      if (I < 0) return J;
    }
    J += Shift[C];
  }
  return -1;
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
  if (FMemory && MatchCase) {
    const void* Hit = memmem(FMemory + From, size_t(To - From), S.data(), S.size());
    return Hit ? static_cast<const Byte*>(Hit) - FMemory : -1;
  }
  const auto& Fold = MatchCase ? IdentityTable() : UpperTable();
  if (FMemory) return FindFolded([this](Int64 I) { return FMemory[I]; }, From, To, S, Fold);
  return FindFolded([this](Int64 I) { return Byte(At(I)); }, From, To, S, Fold);
}

Integer VyxHLFindInStream(TStream* Stream, const String& S, Boolean MatchCase, Boolean AcrossDelimiters) {
  if (!Stream || S.empty()) return -1;
  TVyxStreamBytes Bytes(Stream);
  Int64 Stop = 0;
  Int64 R = Bytes.Find(Stream->GetPosition(), S, MatchCase, AcrossDelimiters, Stop);
  Stream->SetPosition(R >= 0 ? R : Stop);
  return Integer(R);
}
