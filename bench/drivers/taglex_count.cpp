// Reads an HTML file whole and cuts it into tokens with the tag lexer; prints the number of tags.
// Started by bench_internet the same way as its peer program.
#include <cstdio>
#include <memory>

#include "VyxWebHTMLLex.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  TMemoryStream S;
  S.LoadFromFile(argv[1]);
  S.SetPosition(0);
  TVyxWebHTMLLex Lex;
  long Tags = 0;
  for (;;) {
    std::unique_ptr<TVyxWebToken> T(Lex.GetToken(&S));
    if (!T || T->TokenType == ttEOF) break;
    if (T->TokenType == ttTAG) ++Tags;
  }
  std::printf("%ld\n", Tags);
  return 0;
}
