// refine_count [-i] EXPRESSION FILE: runs a refine expression over FILE through a file stream and
// prints the number of hits of its first word, so that it can be timed beside grep -c, started the
// same way. -i ignores case (the expression is upper-cased first, as the refine component does).
#include <cstdio>
#include <cstring>

#include "SysUtils.h"
#include "VyxBaseRefine.h"
#include "VyxREFINEParser.h"

int main(int argc, char** argv) {
  bool noCase = argc > 1 && std::strcmp(argv[1], "-i") == 0;
  int at = noCase ? 2 : 1;
  if (argc - at != 2) {
    std::fprintf(stderr, "usage: refine_count [-i] EXPRESSION FILE\n");
    return 2;
  }
  try {
    String expr = noCase ? UpperCase(argv[at]) : String(argv[at]);
    TSegment code;
    if (!VyxRefineCompile(expr, &code)) {
      std::fprintf(stderr, "refine_count: the expression does not compile\n");
      return 2;
    }
    TFileStream file(argv[at + 1], fmOpenRead | fmShareDenyNone);
    TVyxRefineExecuter e;
    e.MatchCase = !noCase;
    bool found = e.ExecuteCodeByStream(&code, &file);
    std::printf("%zu\n", e.Detail.empty() ? size_t(0) : e.Detail[0].Positions.size());
    return found ? 0 : 1;
  } catch (const Exception& E) {
    std::fprintf(stderr, "refine_count: %s\n", E.Message().c_str());
    return 2;
  }
}
