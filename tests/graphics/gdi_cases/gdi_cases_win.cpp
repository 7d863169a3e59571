// The Win32 side of the case table: draws every case and writes a dump that dump_to_png.py turns
// into the fixtures. Built with mingw-w64 and run under Wine by make_fixtures.sh.
#include <cstdio>
#include <cstring>

#include "gdi_cases.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gdi_cases OUT.dump\n");
    return 2;
  }
  int ids[31];
  for (int i = 0; i < 31; ++i) ids[i] = i;
  SetSysColors(31, ids, gdicases::kSysColors);
  FILE* f = fopen(argv[1], "wb");
  if (!f) return 1;
  for (auto& cs : gdicases::BuildCases()) {
    gdicases::Surface sf;
    uint32_t* bits = sf.bits;
    gdicases::Ctx c{sf.dc, bits, {}};
    cs.draw(c);
    GdiFlush();
    uint32_t n = uint32_t(cs.name.size()), nv = uint32_t(c.vals.size()), a = uint32_t(cs.kind);
    fwrite(&n, 4, 1, f);
    fwrite(cs.name.data(), 1, n, f);
    fwrite(&a, 4, 1, f);
    fwrite(&nv, 4, 1, f);
    for (long v : c.vals) {
      int32_t w = int32_t(v);
      fwrite(&w, 4, 1, f);
    }
    fwrite(bits, 4, gdicases::kSize * gdicases::kSize, f);
  }
  fclose(f);
  return 0;
}
