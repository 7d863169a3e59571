/*
 * Offers helpers for searching, replacing, splitting and padding 8-bit strings. The word functions
 * share one scanner that returns 0-based spans, while their own word numbers and positions count
 * from 1. Case-insensitive searches run on an upper-cased copy and apply the positions found to
 * the original, which relies on upper-casing keeping every character at its place.
 */
#include "VyxStringsSupport.h"

#include <cstring>

namespace VyxStringsSupport {
String ReplaceStr(const String& S, const String& Find, const String& Replacement) {
  // An empty Find would match at every position without moving Pos forward, so S is returned as it
  // is.
  if (S.empty() || Find.empty()) return S;
  String Upper = WUpperCase(S);
  String R;
  size_t Pos = 0;
  for (;;) {
    size_t Hit = Upper.find(Find, Pos);
    if (Hit == String::npos) break;
    R.append(S, Pos, Hit - Pos);
    R += Replacement;
    // Continues behind the match in S, so inserted replacements are not searched again.
    Pos = Hit + Find.size();
  }
  R.append(S, Pos, String::npos);
  return R;
}
}  // namespace VyxStringsSupport

String WUpperCase(const String& S) { return AnsiUpperCase(S); }

String DelSpace1(const String& S) {
  String R;
  for (char C : S)
    if (!(C == ' ' && !R.empty() && R.back() == ' ')) R += C;
  return R;
}

namespace {
// 0-based start and length of every word.
std::vector<std::pair<size_t, size_t>> Words(const String& S, const TSysCharSet& Delims) {
  // Runs of delimiters count as one, and those at either end produce no empty words: ",a,,b" has
  // two words.
  std::vector<std::pair<size_t, size_t>> W;
  size_t I = 0;
  while (I < S.size()) {
    while (I < S.size() && Delims.Contains(S[I])) ++I;
    size_t Start = I;
    while (I < S.size() && !Delims.Contains(S[I])) ++I;
    if (I > Start) W.emplace_back(Start, I - Start);
  }
  return W;
}
}  // namespace

Integer WordCount(const String& S, const TSysCharSet& WordDelims) { return Integer(Words(S, WordDelims).size()); }

Integer WordPosition(Integer N, const String& S, const TSysCharSet& WordDelims) {
  auto W = Words(S, WordDelims);
  // The span starts at 0 but the result counts from 1, which leaves 0 free to mean that there is
  // no such word.
  return N >= 1 && size_t(N) <= W.size() ? Integer(W[N - 1].first + 1) : 0;
}

String ExtractWord(Integer N, const String& S, const TSysCharSet& WordDelims) {
  auto W = Words(S, WordDelims);
  return N >= 1 && size_t(N) <= W.size() ? S.substr(W[N - 1].first, W[N - 1].second) : String();
}

String CenterStr(const String& S, Integer Len) {
  Integer L = Length(S);
  if (L >= Len) return S;
  // The left half is worked out first and the right side takes the rest: "abc" in 6 gets 3 - 1 = 2
  // blanks before and 1 after.
  String R = MakeStr(' ', Len / 2 - L / 2) + S;
  return R + MakeStr(' ', Len - Length(R));
}

// Zero and negative counts give an empty string, since a negative N cast to size_t would ask for a
// huge one.
String MakeStr(Char C, Integer N) { return N <= 0 ? String() : String(size_t(N), C); }

String GetYear() {
  Word Y, M, D;
  DecodeDate(Date(), Y, M, D);
  return IntToStr(Integer(Y));
}

String CheckName(TStrings* List, const String& Name) {
  if (!List || List->IndexOf(Name) < 0) return Name;
  // With "Page" and "Page1" in the list the result is "Page2". The name is only returned; adding
  // it to List is left to the caller.
  for (Integer I = 1;; ++I) {
    String Candidate = Name + IntToStr(I);
    if (List->IndexOf(Candidate) < 0) return Candidate;
  }
}

String SetHighLight(const String& S, const String& Words, const String& Before, const String& After) {
  if (S.empty()) return S;
  String R = S;
  TSysCharSet Blank{' '};
  for (Integer W = 1; W <= WordCount(Words, Blank); ++W) {
    String Word = WUpperCase(ExtractWord(W, Words, Blank));
    size_t Pos = 0;
    for (;;) {
      // The upper-cased copy is made anew each round because every insertion changes the length of
      // R.
      size_t Hit = WUpperCase(R).find(Word, Pos);
      if (Hit == String::npos) break;
      String Marked = Before + R.substr(Hit, Word.size()) + After;
      R.replace(Hit, Word.size(), Marked);
      // Moves past the whole marked piece; otherwise the same word would be found inside its own
      // marks forever.
      Pos = Hit + Marked.size();
    }
  }
  return Trim(R);
}

Boolean IsAnyStr(const String& S, const std::vector<String>& Values, Boolean IgnoreCase) {
  for (const String& V : Values)
    if (IgnoreCase ? AnsiSameText(S, V) : S == V) return true;
  return false;
}

Boolean IsAnyStr(const String& S, std::initializer_list<String> Values, Boolean IgnoreCase) {
  return IsAnyStr(S, std::vector<String>(Values), IgnoreCase);
}

// Len counts the bytes to copy from Offset on, not the size of Buf, so the buffer must hold at
// least Offset + Len bytes. Zero bytes are copied like any others.
String VyxWebBufToStr(const void* Buf, Integer Len, Integer Offset) {
  if (!Buf || Len <= 0) return String();
  return String(static_cast<const char*>(Buf) + Offset, size_t(Len));
}

// The pointer belongs to S and is valid only while S exists unchanged, which is why int_Free has
// nothing to release.
const char* int_Ref(const String& S) { return S.empty() ? nullptr : S.c_str(); }

const char* int_RefA(const String& S, const char*& P) {
  P = int_Ref(S);
  return P;
}
