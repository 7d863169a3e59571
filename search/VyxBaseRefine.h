// The base of the refine parser, which collects the compiled code, and the evaluator that runs that
// code against a text and records where each word was found.
#pragma once

#include <vector>

#include "VyxYParser.h"

// Operator codes of the compiled code; a word is the integer 0 followed by its text.
constexpr Byte VyxRefineWordCode = 0;
constexpr Byte VyxRefineAndCode = 1;
constexpr Byte VyxRefineOrCode = 2;
constexpr Byte VyxRefineNearCode = 3;
constexpr Byte VyxRefineNotCode = 4;

class TYVyxRefineBaseParser : public TYParser {
  VYX_CLASS(TYVyxRefineBaseParser, TYParser)
  explicit TYVyxRefineBaseParser(TYLex* Lex);
  ~TYVyxRefineBaseParser() override;

  TSegment* Code;  // owned: the code of the last accepted expression
};

struct TVyxRefineDetailPositionItem {
  String Text;  // what a wildcard word matched; empty for a plain word
  Integer Position = 0;
  friend bool operator==(const TVyxRefineDetailPositionItem&, const TVyxRefineDetailPositionItem&) = default;
};

struct TVyxRefineDetailItem {
  String Word;
  std::vector<TVyxRefineDetailPositionItem> Positions;
  friend bool operator==(const TVyxRefineDetailItem&, const TVyxRefineDetailItem&) = default;
};

// One item per word operand, in the order the operands ran.
using TVyxRefineDetail = std::vector<TVyxRefineDetailItem>;

class TVyxStreamBytes;

class TVyxRefineExecuter : public TObject {
  VYX_CLASS(TVyxRefineExecuter, TObject)
  TVyxRefineExecuter();
  ~TVyxRefineExecuter() override;

  // Runs Code over a copy of Text. True when the last value left is a match; Detail is then pruned
  // to the positions that took part in the result.
  Boolean ExecuteCode(TSegment* Code, const String& Text);
  // Runs Code over the caller's stream, whose position it moves. Detail is not pruned.
  Boolean ExecuteCodeByStream(TSegment* Code, TStream* Stream);
  // Runs the instruction at the program counter; False when the counter is past the end.
  Boolean ExecuteCommand();
  // The values left by the last run (ExecuteCode empties it while pruning).
  const TSegment* GetValueStack() const { return FStack; }

  Integer NearestLength = 50;
  Boolean WholeWordsOnly = false;
  Boolean MatchCase = true;
  Char AnySingleCharacter = '?';
  Char AnySequenceCharacter = '*';

  TVyxRefineDetail Detail;

 private:
  Boolean Run(TSegment* Code, TStream* Stream);
  void Prune();
  void ExecuteWord(const String& W);

  TSegment* FStack;  // owned
  TSegment* FCode = nullptr;
  Integer FPC = 0;
  TStream* FStream = nullptr;
  TVyxStreamBytes* FBytes = nullptr;
};

// A match value: a variant array [1..n] of Integer positions; no match is Unassigned.
Variant VyxRefineMakeMatch(const std::vector<Integer>& Positions);
Boolean VyxRefineIsMatch(const Variant& V);
std::vector<Integer> VyxRefineMatchPositions(const Variant& V);
