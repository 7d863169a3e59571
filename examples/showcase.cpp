// The showcase. Until the first visible component exists it shows what the run-time library does.
#include <cstdio>

#include "Classes.h"

int main() {
  std::printf("vyx run-time showcase (no visible components yet)\n");
  try {
    FindClass("TNoSuchClass");
  } catch (const Exception& E) {
    std::printf("%s: %s\n", E.ClassName().c_str(), E.Message().c_str());
  }
  return 0;
}
