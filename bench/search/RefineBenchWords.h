// The generated text of the refine benchmark and the words it searches for.
#pragma once

#include <cstdint>
#include <vector>

#include "System.h"

// Words of the vocabulary have the form consonant-vowel syllables; these occur at a middling rate.
inline const char* const VyxBenchPlainWord = "tomavi";
inline const char* const VyxBenchAndWords[3] = {"tomavi", "keluso", "ranipe"};

// Size bytes of text: vocabulary words drawn with a skewed frequency, blanks and line feeds.
inline String VyxBenchText(size_t Size) {
  static const char Cons[] = "bdfgklmnprstvz";
  static const char Vow[] = "aeiou";
  uint64_t X = 0x9E3779B97F4A7C15ull;
  auto Next = [&X] {
    X ^= X << 13;
    X ^= X >> 7;
    X ^= X << 17;
    return X;
  };
  std::vector<String> Vocab;
  for (int I = 0; I < 4000; ++I) {
    String W;
    int Syl = 1 + int(Next() % 4);
    for (int K = 0; K < Syl; ++K) {
      W += Cons[Next() % 14];
      W += Vow[Next() % 5];
    }
    Vocab.push_back(W);
  }
  // The searched words take places in the middle of the frequency ranking.
  Vocab[400] = VyxBenchAndWords[0];
  Vocab[700] = VyxBenchAndWords[1];
  Vocab[900] = VyxBenchAndWords[2];
  String T;
  T.reserve(Size + 64);
  size_t Line = 0;
  while (T.size() < Size) {
    // Rank by the smallest of three draws: low ranks are much more frequent.
    uint64_t R = std::min({Next() % 4000, Next() % 4000, Next() % 4000});
    const String& W = Vocab[size_t(R)];
    T += W;
    Line += W.size() + 1;
    if (Line > 70) {
      T += '\n';
      Line = 0;
    } else {
      T += ' ';
    }
  }
  T.resize(Size);
  return T;
}
