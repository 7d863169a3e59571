// Our side of the RTF comparison, started the way unrtf is: reads the file named on the command
// line, scans and analyses it, and prints the number of tape cells.
#include <cstdio>

#include "VyxSimpleRTFParser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rtf_tables FILE\n");
    return 2;
  }
  try {
    TMemoryStream S;
    S.LoadFromFile(argv[1]);
    TVyxSimpleRTFParser P;
    P.Parse(&S, {}, {}, {}, {});
    std::printf("%d\n", P.Tape()->Count());
  } catch (Exception& E) {
    std::fprintf(stderr, "rtf_tables: %s\n", E.Message().c_str());
    return 1;
  }
  return 0;
}
