// Blits of a 1920 x 1080 surface: copies and stretches beside pixman doing the same work, and the
// colour-keyed TransparentBlt beside a plain and an SSE2 colour-keyed copy giving the same pixels.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <pixman.h>

#include <cstring>

#include "GdiInternal.h"
#include "VyxBenchRatio.h"
#include "WinGDI.h"

namespace {

// Each benchmark builds its surfaces, sets up both sides on them, then hands one call of each side
// per iteration to a TRatio, which times them and reports the ratio. A TSurface shows a single
// pixel buffer to GDI and to pixman alike, so both sides read and write the same memory. The
// transparent benchmark first runs each side once, untimed, and goes on only if their pixels
// agree.
constexpr int W = 1920, H = 1080;

// The bitmap owns the pixels; Bits and Pix only point into them, so neither may be used once Bmp
// is deleted.
struct TSurface {
  HDC DC = nullptr;
  HBITMAP Bmp = nullptr;
  uint32_t* Bits = nullptr;
  pixman_image_t* Pix = nullptr;
  int Width, Height;
  TSurface(int AW, int AH, uint32_t Seed) : Width(AW), Height(AH) {
    BITMAPINFO bi{};
    // The negative height puts the top row first, the order pixman reads. At 32 bits a pixel the
    // rows need no padding, so the stride is AW * 4 and the surface can be walked as one array.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), AW, -AH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    DC = CreateCompatibleDC(nullptr);
    Bmp = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(DC, Bmp);
    Bits = static_cast<uint32_t*>(bits);
    // The mask clears the unused top byte; seed 1 at i = 0 gives 0x9E3779B1, stored as 0x3779B1.
    for (int i = 0; i < AW * AH; ++i) Bits[i] = (Seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFF;
    Pix = pixman_image_create_bits(PIXMAN_x8r8g8b8, AW, AH, Bits, AW * 4);
  }
  ~TSurface() {
    // Pix goes first as it borrows the bitmap's memory, and the DC before the bitmap still
    // selected into it.
    pixman_image_unref(Pix);
    DeleteDC(DC);
    DeleteObject(Bmp);
  }
};

// The colour-keyed copy TransparentBlt does at 1:1, written plainly: every pixel not of the key.
void KeyedCopyPlain(const uint32_t* Src, uint32_t* Dst, int N, uint32_t Key) {
  for (int i = 0; i < N; ++i)
    if ((Src[i] & 0xFFFFFF) != Key) Dst[i] = Src[i] & 0xFFFFFF;
}

// The same with SSE2, four pixels at a time.
void KeyedCopySse2(const uint32_t* Src, uint32_t* Dst, int N, uint32_t Key) {
  int i = 0;
  // Sources are masked before the compare, so Key must have a zero top byte to match anything.
  const __m128i rgb = _mm_set1_epi32(0xFFFFFF), key = _mm_set1_epi32(int(Key));
  for (; i + 4 <= N; i += 4) {
    __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + i)), rgb);
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Dst + i));
    __m128i k = _mm_cmpeq_epi32(s, key);
    // k is all ones in lanes equal to the key: those get the old destination back, the others the
    // masked source.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + i), _mm_or_si128(_mm_and_si128(k, d), _mm_andnot_si128(k, s)));
  }
  // The last 0 to 3 pixels: with N = 10 the loop stops at i = 8 and two are left.
  KeyedCopyPlain(Src + i, Dst + i, N - i, Key);
}

void BM_BitBltRatio(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2);
  VyxBench::TRatio r("blit/copy", "ours: BitBlt SRCCOPY; peer: pixman_image_composite32 PIXMAN_OP_SRC", "1920x1080", 1.5);
  for (auto _ : S)
    r.Round([&] { BitBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, SRCCOPY); },
            [&] { pixman_image_composite32(PIXMAN_OP_SRC, a.Pix, nullptr, b.Pix, 0, 0, 0, 0, 0, 0, W, H); });
  benchmark::DoNotOptimize(b.Bits[7]);
  r.Report(S);
}
BENCHMARK(BM_BitBltRatio)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StretchBltRatio(benchmark::State& S) {
  TSurface a(W / 2, H / 2, 1), b(W, H, 2);
  SetStretchBltMode(b.DC, COLORONCOLOR);
  pixman_transform_t t;
  // Pixman's transform maps destination to source, so enlarging twice takes 0.5: destination x =
  // 1000 reads near source x = 500.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(a.Pix, &t);
  pixman_image_set_filter(a.Pix, PIXMAN_FILTER_NEAREST, nullptr, 0);
  VyxBench::TRatio r("blit/stretch", "ours: StretchBlt 2x COLORONCOLOR; peer: pixman nearest-filter 2x scale",
                     "960x540 -> 1920x1080", 1.5);
  for (auto _ : S)
    r.Round([&] { StretchBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, W / 2, H / 2, SRCCOPY); },
            [&] { pixman_image_composite32(PIXMAN_OP_SRC, a.Pix, nullptr, b.Pix, 0, 0, 0, 0, 0, 0, W, H); });
  benchmark::DoNotOptimize(b.Bits[7]);
  r.Report(S);
}
BENCHMARK(BM_StretchBltRatio)->Unit(benchmark::kMillisecond)->Iterations(40);

// A sprite sheet where one pixel in four is the key colour, copied 1:1 without those pixels.
template <bool Simd>
void BM_TransparentRatio(benchmark::State& S) {
  TSurface a(W, H, 1), b(W, H, 2), c(W, H, 2);
  // This key reads the same with red and blue swapped, so RGB(), which keeps red in the low byte,
  // matches the surface's 0xRRGGBB.
  for (int i = 0; i < W * H; i += 4) a.Bits[i] = 0x7F007F;
  TransparentBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, W, H, RGB(0x7F, 0, 0x7F));
  (Simd ? KeyedCopySse2 : KeyedCopyPlain)(a.Bits, c.Bits, W * H, 0x7F007F);
  // b and c start from the same seed, so pixels skipped for the key must agree too.
  if (std::memcmp(b.Bits, c.Bits, size_t(W) * H * 4) != 0) {
    S.SkipWithError("the two sides give different pixels");
    return;
  }
  VyxBench::TRatio r(Simd ? "blit/transparent-sse2" : "blit/transparent-plain",
                     Simd ? "ours: TransparentBlt 1:1; peer: colour-keyed copy, SSE2 loop"
                          : "ours: TransparentBlt 1:1; peer: colour-keyed copy, plain loop",
                     "1920x1080", 0);
  for (auto _ : S)
    r.Round([&] { TransparentBlt(b.DC, 0, 0, W, H, a.DC, 0, 0, W, H, RGB(0x7F, 0, 0x7F)); },
            [&] { (Simd ? KeyedCopySse2 : KeyedCopyPlain)(a.Bits, c.Bits, W * H, 0x7F007F); });
  benchmark::DoNotOptimize(b.Bits[7]);
  r.Report(S);
}
BENCHMARK(BM_TransparentRatio<false>)->Name("BM_TransparentRatio_Plain")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TransparentRatio<true>)->Name("BM_TransparentRatio_Sse2")->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
