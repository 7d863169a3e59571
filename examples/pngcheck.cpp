// Fails unless the PNG file named by its argument shows more than one colour: the showcase's
// picture must not be blank.
#include <cstdio>
#include <set>

#include "PngImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vyx_pngcheck file.png\n");
    return 2;
  }
  try {
    TPngImage Png;
    Png.LoadFromFile(argv[1]);
    TBitmap* B = Png.GetBitmap();
    std::set<TColor> Colours;
    for (Integer Y = 0; Y < B->GetHeight(); Y += 2)
      for (Integer X = 0; X < B->GetWidth(); X += 2) Colours.insert(B->GetCanvas()->GetPixels(X, Y));
    std::printf("%s: %dx%d, %zu colours\n", argv[1], int(B->GetWidth()), int(B->GetHeight()), Colours.size());
    return Colours.size() > 1 ? 0 : 1;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", argv[1], E.Message().c_str());
    return 1;
  }
}
