// Text functions of the search language: the delimiter set, code-page upper-casing and the plain
// substring search over a stream.
#pragma once

#include <array>

#include <vector>

#include "Classes.h"

// True when S is empty or holds only blanks.
Boolean VyxHLEmpty(const String& S);
// The word delimiters: every code below 32, the blank, ! " # $ % & ' ( ) * + , - . / : ; < = > ?
// @ [ \ ] ^ ` { | } and the byte 166. "_", "~", letters, digits and every other byte are word characters.
Boolean VyxHLIsSpace(Char C);
// A delimiter unchanged, any other character upper-cased on the code page.
Char VyxHLUpperChar(Char C);
String VyxHLUpperCase(const String& S);
String VyxHLWUpperCase(const String& S);
// The first occurrence of S at or after the stream's position, as a 0-based offset; the stream is
// left at it. -1 when there is none. S equal to the single character #1 matches any one delimiter.
// Unless MatchCase, the stream's bytes are upper-cased and S is compared as given. Without
// AcrossDelimiters the search ends at the first delimiter, even one that would complete S.
Integer VyxHLFindInStream(TStream* Stream, const String& S, Boolean MatchCase, Boolean AcrossDelimiters);
// S with a backslash appended unless it already ends with one.
String VyxHLSlashAdd(const String& S);
// Pos from Offset (1-based); 0 when absent or Offset is out of range.
Integer VyxHLPosEx(const String& SubStr, const String& S, Integer Offset = 1);

// Random access to the bytes of a stream: straight over the memory of a memory stream, through a
// small block cache for any other stream, so that long streams are never read whole.
class TVyxStreamBytes {
 public:
  explicit TVyxStreamBytes(TStream* Stream);
  TStream* GetStream() const { return FStream; }
  Int64 Size() const { return FSize; }
  // The byte at Pos, or -1 outside the stream.
  int At(Int64 Pos) {
    if (Pos < 0 || Pos >= FSize) return -1;
    if (FMemory) return FMemory[Pos];
    if (Pos < FBlockStart || Pos >= FBlockStart + Int64(FBlock.size())) Load(Pos);
    return FBlock[size_t(Pos - FBlockStart)];
  }
  const Byte* Memory() const { return FMemory; }
  // Leftmost occurrence of S at or after From (see VyxHLFindInStream). Stop receives where the
  // byte-wise scan would have left the stream when there is none.
  Int64 Find(Int64 From, const String& S, Boolean MatchCase, Boolean AcrossDelimiters, Int64& Stop);
  // The first delimiter at or after From, or Size().
  Int64 NextDelimiter(Int64 From);

 private:
  void Load(Int64 Pos);
  Int64 ScanDelimiter(Int64 From);

  TStream* FStream;
  Int64 FSize = 0;
  const Byte* FMemory = nullptr;
  std::vector<Byte> FBlock;
  Int64 FBlockStart = 0;
  Int64 FRunStart = -1, FRunEnd = -2;  // no delimiter in [FRunStart, FRunEnd); FRunEnd is one or the end
  // The folded search's shift table for the pattern FShiftFor.
  String FShiftFor;
  bool FShiftReady = false;
  std::array<Int64, 256> FShift{};
};
