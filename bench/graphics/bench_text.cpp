// Measuring a 10 000-character text: ours (GetTextExtentPoint32 on a DC) beside a plain cached width
// table (one int a code-page byte, filled from the same face with the same hinted advances) summed
// over the same bytes; both give the same width, which the benchmark checks. Drawing is timed alone.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <chrono>
#include <cstring>
#include <string>

#include "CodePage.h"
#include "VyxBenchRatio.h"
#include "FontEngine.h"
#include "GdiInternal.h"
#include "WinGDI.h"

namespace {

constexpr int Ppem = 11;  // 8 points

const std::string& Text() {
  static const std::string t = [] {
    static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "caf\xE9",
                                  "na\xEFve", "\x80" "100", "Zw\xF6lf", "Stra\xDF" "e", "WAVE", "1234,5"};
    std::string s;
    for (unsigned i = 0; s.size() < 10000; ++i) {
      s += words[(i * 7919u) % 15];
      s += ' ';
    }
    s.resize(10000);
    return s;
  }();
  return t;
}

struct TDC {
  HDC DC;
  HBITMAP Bmp;
  HFONT Font;
  explicit TDC(int Width, int Height) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    DC = CreateCompatibleDC(nullptr);
    Bmp = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(DC, Bmp);
    LOGFONTA lf{};
    lf.lfHeight = -Ppem;
    std::strcpy(lf.lfFaceName, "Arial");
    Font = CreateFontIndirect(&lf);
    SelectObject(DC, Font);
    SetBkMode(DC, TRANSPARENT);
  }
  ~TDC() {
    DeleteDC(DC);
    DeleteObject(Bmp);
    DeleteObject(Font);
  }
};

// The same face file our engine chose, opened with FreeType directly.
struct TRawFace {
  FT_Library Lib = nullptr;
  FT_Face Face = nullptr;
  std::u32string Chars;
  explicit TRawFace(HDC DC) {
    FT_Init_FreeType(&Lib);
    FT_New_Face(Lib, VyxDCFont(VyxDC(DC))->FilePath.c_str(), 0, &Face);
    FT_Set_Pixel_Sizes(Face, 0, Ppem);
    Chars = VyxCodePoints(Text().data(), int(Text().size()));
  }
  ~TRawFace() {
    FT_Done_Face(Face);
    FT_Done_FreeType(Lib);
  }
  // The cheapest lookup FreeType offers: unhinted advances from the metrics table, rounded.
  long Width() const {
    long sum = 0;
    for (char32_t c : Chars) {
      FT_Fixed adv = 0;
      FT_Get_Advance(Face, FT_Get_Char_Index(Face, c), FT_LOAD_NO_HINTING, &adv);
      sum += (adv + 0x8000) >> 16;
    }
    return sum;
  }
};

long OurWidth(HDC DC) {
  SIZE sz{};
  GetTextExtentPoint32(DC, Text().data(), int(Text().size()), &sz);
  return sz.cx;
}

void BM_TextWidth_Vyx(benchmark::State& State) {
  TDC dc(4, 4);
  OurWidth(dc.DC);
  for (auto _ : State) benchmark::DoNotOptimize(OurWidth(dc.DC));
}
BENCHMARK(BM_TextWidth_Vyx)->Unit(benchmark::kMicrosecond);

void BM_TextWidth_FreeType(benchmark::State& State) {
  TDC dc(4, 4);
  TRawFace raw(dc.DC);
  for (auto _ : State) benchmark::DoNotOptimize(raw.Width());
}
BENCHMARK(BM_TextWidth_FreeType)->Unit(benchmark::kMicrosecond);

void BM_TextOut_Vyx(benchmark::State& State) {
  TDC measure(4, 4);
  TDC dc(int(OurWidth(measure.DC)) + 8, 16);
  for (auto _ : State) TextOut(dc.DC, 0, 0, Text().data(), int(Text().size()));
}
BENCHMARK(BM_TextOut_Vyx)->Unit(benchmark::kMicrosecond);

// The peer every measuring cache is held to: the advance of each code-page byte in a table, looked
// up and summed. The advances are FreeType's hinted ones, as ours are.
struct TWidthTable {
  int Adv[256] = {};
  explicit TWidthTable(const TRawFace& Raw) {
    char c[1];
    for (int b = 0; b < 256; ++b) {
      c[0] = char(b);
      char32_t cp = VyxCodePoints(c, 1)[0];
      if (FT_Load_Glyph(Raw.Face, FT_Get_Char_Index(Raw.Face, cp), FT_LOAD_NO_BITMAP | FT_LOAD_DEFAULT) == 0)
        Adv[b] = int((Raw.Face->glyph->advance.x + 32) >> 6);
    }
  }
  long Width(const std::string& T) const {
    long sum = 0;
    for (unsigned char b : T) sum += Adv[b];
    return sum;
  }
};

void BM_TextWidthRatio(benchmark::State& State) {
  TDC measure(4, 4);
  TRawFace raw(measure.DC);
  TWidthTable table(raw);
  if (OurWidth(measure.DC) != table.Width(Text())) {
    State.SkipWithError("the two sides give different widths");
    return;
  }
  VyxBench::TRatio r("text/width", "ours: GetTextExtentPoint32 of the text; peer: sum over a cached width table",
                     "10000 chars", 1.5);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(OurWidth(measure.DC)); },
            [&] { benchmark::DoNotOptimize(table.Width(Text())); }, 20);
  r.Report(State);
}
BENCHMARK(BM_TextWidthRatio)->Unit(benchmark::kMillisecond)->Iterations(200);

// Styled text: each run creates its font, measures a word and deletes the font again, alternating
// between two faces, so every iteration asks for an instance no HFONT holds any more.
void BM_AlternatingFonts(benchmark::State& State) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf[2]{};
  lf[0].lfHeight = -Ppem;
  std::strcpy(lf[0].lfFaceName, "Arial");
  lf[1].lfHeight = -Ppem;
  lf[1].lfUnderline = TRUE;
  std::strcpy(lf[1].lfFaceName, "Times New Roman");
  int i = 0;
  for (auto _ : State) {
    HFONT f = CreateFontIndirect(&lf[i++ & 1]);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{};
    GetTextExtentPoint32(dc, "link", 4, &sz);
    benchmark::DoNotOptimize(sz.cx);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  DeleteDC(dc);
}
BENCHMARK(BM_AlternatingFonts)->Unit(benchmark::kMicrosecond);

// Twice as many sizes as the realization cache keeps, so that every font is realized anew; the face
// file is the same for all of them.
void BM_RealizeNewSize(benchmark::State& State) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf{};
  std::strcpy(lf.lfFaceName, "Arial");
  int i = 0;
  for (auto _ : State) {
    lf.lfHeight = -(8 + i++ % int(2 * VyxFontCacheCount));
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{};
    GetTextExtentPoint32(dc, "link", 4, &sz);
    benchmark::DoNotOptimize(sz.cx);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  DeleteDC(dc);
}
BENCHMARK(BM_RealizeNewSize)->Unit(benchmark::kMicrosecond);

}  // namespace
