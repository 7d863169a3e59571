// Writing a 1920 x 1080 screen snapshot (flat panels, lines and text) as PNG in memory: ours
// (TPngImage at the fast level 1) beside libspng at level 1 with the same single filter. Both sides
// start from the same 32-bit bitmap rows, convert them to RGB and encode; the file sizes are printed.
#ifdef VYX_HAVE_SPNG
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GdiInternal.h"
#include "Graphics.h"
#include "PngImage.h"
#include "VyxBenchRatio.h"
#include "WinGDI.h"

namespace {

constexpr int W = 1920, H = 1080;

// What a window snapshot looks like: a few flat panels, a grid of lines and rows of text.
void PaintSnapshot(TBitmap& B) {
  B.SetPixelFormat(pf32bit);
  B.SetSize(W, H);
  TCanvas* c = B.GetCanvas();
  c->GetBrush()->SetColor(TColor(0xF0F0F0));
  c->FillRect(TRect(0, 0, W, H));
  const TColor panels[] = {TColor(0xFFFFFF), TColor(0xE8D8C8), TColor(0xC8E8F0), TColor(0x303030)};
  for (int i = 0; i < 12; ++i) {
    c->GetBrush()->SetColor(panels[i % 4]);
    c->FillRect(TRect(40 + (i % 4) * 470, 40 + (i / 4) * 340, 40 + (i % 4) * 470 + 440, 40 + (i / 4) * 340 + 310));
  }
  c->GetPen()->SetColor(TColor(0x808080));
  for (int x = 0; x < W; x += 37) {
    c->MoveTo(x, 0);
    c->LineTo(x, 30);
  }
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(9);
  for (int y = 50; y < H - 20; y += 16)
    c->TextOut(50 + (y % 3) * 10, y, "Snapshot text: the quick brown fox jumps over the lazy dog 0123456789 " +
                                         IntToStr(y) + " and a few more words to fill the panel rows");
}

std::vector<uint8_t> ToRgb(HBITMAP__* Img) {
  std::vector<uint8_t> rgb(size_t(W) * H * 3);
  for (int y = 0; y < H; ++y) {
    const uint32_t* s = Img->Row32(y);
    uint8_t* d = rgb.data() + size_t(y) * W * 3;
    for (int x = 0; x < W; ++x, d += 3) d[0] = uint8_t(s[x] >> 16), d[1] = uint8_t(s[x] >> 8), d[2] = uint8_t(s[x]);
  }
  return rgb;
}

size_t SpngWrite(HBITMAP__* Img) {
  std::vector<uint8_t> rgb = ToRgb(Img);
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  spng_ihdr ihdr{};
  ihdr.width = W;
  ihdr.height = H;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  spng_set_ihdr(ctx, &ihdr);
  size_t size = 0;
  int err = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  void* png = err ? nullptr : spng_get_png_buffer(ctx, &size, &err);
  std::free(png);
  spng_ctx_free(ctx);
  return err ? 0 : size;
}

size_t OurWrite(TPngImage& Png) {
  TMemoryStream m;
  Png.SaveToStream(&m);
  return size_t(m.GetSize());
}

void BM_PngSnapshotRatio(benchmark::State& State) {
  TBitmap b;
  PaintSnapshot(b);
  TPngImage png;
  png.Assign(&b);
  png.SetCompressionLevel(1);
  png.GetBitmap()->SetAlphaFormat(afIgnored);
  HBITMAP__* img = png.GetBitmap()->Image();
  size_t ours = OurWrite(png), peer = SpngWrite(img);
  if (!ours || !peer) {
    State.SkipWithError("a side failed to write the PNG");
    return;
  }
  VyxBench::TRatio r("png/snapshot",
                     "ours: TPngImage level 1 to memory; peer: libspng level 1, sub filter, to memory (both from "
                     "32-bit rows)",
                     "1920x1080, ours " + std::to_string(ours) + " B, peer " + std::to_string(peer) + " B", 1.5);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(OurWrite(png)); }, [&] { benchmark::DoNotOptimize(SpngWrite(img)); });
  r.Report(State);
}
BENCHMARK(BM_PngSnapshotRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
#endif
