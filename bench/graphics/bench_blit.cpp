// Blits of a 1920 x 1080 surface beside pixman doing the same work; prints our time over pixman's.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <map>
#include <string>

#include "GdiInternal.h"
#include "WinGDI.h"

namespace {

constexpr int W = 1920, H = 1080;

struct TSurface {
  HDC DC = nullptr;
  HBITMAP Bmp = nullptr;
  uint32_t* Bits = nullptr;
  pixman_image_t* Pix = nullptr;
  int Width, Height;
  TSurface(int AW, int AH, uint32_t Seed) : Width(AW), Height(AH) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), AW, -AH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    DC = CreateCompatibleDC(nullptr);
    Bmp = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(DC, Bmp);
    Bits = static_cast<uint32_t*>(bits);
    for (int i = 0; i < AW * AH; ++i) Bits[i] = (Seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFF;
    Pix = pixman_image_create_bits(PIXMAN_x8r8g8b8, AW, AH, Bits, AW * 4);
  }
  ~TSurface() {
    pixman_image_unref(Pix);
    DeleteDC(DC);
    DeleteObject(Bmp);
  }
};

void BM_BitBlt_Vyx(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2);
  for (auto _ : S) BitBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, SRCCOPY);
  benchmark::DoNotOptimize(b.Bits[7]);
}
void BM_BitBlt_Pixman(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2);
  for (auto _ : S) pixman_image_composite32(PIXMAN_OP_SRC, a.Pix, nullptr, b.Pix, 0, 0, 0, 0, 0, 0, W, H);
  benchmark::DoNotOptimize(b.Bits[7]);
}

void BM_StretchBlt_Vyx(benchmark::State& S) {
  TSurface a(W / 2, H / 2, 1), b(W, H, 2);
  SetStretchBltMode(b.DC, COLORONCOLOR);
  for (auto _ : S) StretchBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, W / 2, H / 2, SRCCOPY);
  benchmark::DoNotOptimize(b.Bits[7]);
}
void BM_StretchBlt_Pixman(benchmark::State& S) {
  TSurface a(W / 2, H / 2, 1), b(W, H, 2);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(a.Pix, &t);
  pixman_image_set_filter(a.Pix, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : S) pixman_image_composite32(PIXMAN_OP_SRC, a.Pix, nullptr, b.Pix, 0, 0, 0, 0, 0, 0, W, H);
  benchmark::DoNotOptimize(b.Bits[7]);
}

// A sprite sheet where one pixel in four is the key colour; pixman composites the same picture with
// those pixels made fully transparent.
void BM_Transparent_Vyx(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2);
  for (int i = 0; i < W * H; i += 4) a.Bits[i] = 0x7F007F;
  for (auto _ : S) TransparentBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, W, H, RGB(0x7F, 0, 0x7F));
  benchmark::DoNotOptimize(b.Bits[7]);
}
void BM_Transparent_Pixman(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2);
  for (int i = 0; i < W * H; ++i) a.Bits[i] = (i % 4 == 0) ? 0 : (a.Bits[i] | 0xFF000000u);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, a.Bits, W * 4);
  for (auto _ : S) pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, b.Pix, 0, 0, 0, 0, 0, 0, W, H);
  pixman_image_unref(src);
  benchmark::DoNotOptimize(b.Bits[7]);
}

BENCHMARK(BM_BitBlt_Vyx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitBlt_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt_Vyx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transparent_Vyx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transparent_Pixman)->Unit(benchmark::kMillisecond);

// Keeps the time of each run so that main can print the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& r : Runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const char* n : {"BitBlt", "StretchBlt", "Transparent"}) {
    std::string a = std::string("BM_") + n + "_Vyx", b = std::string("BM_") + n + "_Pixman";
    if (rep.Times.count(a) && rep.Times.count(b) && rep.Times[b] > 0)
      std::printf("%-12s ours / pixman = %.2f (target <= 1.5)\n", n, rep.Times[a] / rep.Times[b]);
  }
  benchmark::Shutdown();
  return 0;
}
