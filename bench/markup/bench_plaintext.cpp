// A 1 MB plain-text document in 16 pieces of about 64 KB, each laid out 800 pixels wide with word
// wrap in DejaVu Sans 13 px and painted black on white into a bitmap as tall as the text, beside Pango
// doing the same through pangocairo in this process. Two pairs: without PNG on either side, and with
// each bitmap encoded to PNG in memory on both sides.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "PngImage.h"
#include "VyxBenchRatio.h"
#include "VyxParser.h"
#include "VyxPlainTextParser.h"

namespace {

constexpr Integer PageWidth = 800;
constexpr size_t DocumentSize = 1 << 20;
constexpr size_t PieceCount = 16;

// Paragraphs of 40 to 120 words from a small vocabulary, CR LF between them; the same every run.
std::vector<std::string> MakePieces() {
  static const char* const Words[] = {"the",   "quick",   "brown",    "fox",  "jumps",  "over",   "lazy",
                                      "dog",   "markup",  "engine",   "paints", "every", "paragraph",
                                      "with",  "word",    "wrap",     "and",  "alignment", "at", "known",
                                      "widths"};
  uint32_t Seed = 7;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) % N;
  };
  std::vector<std::string> Out(1);
  size_t Total = 0;
  while (Total < DocumentSize) {
    std::string Para;
    for (uint32_t I = 0, N = 40 + Next(81); I < N; ++I) {
      if (I) Para += ' ';
      Para += Words[Next(sizeof Words / sizeof *Words)];
    }
    if (Out.back().size() >= DocumentSize / PieceCount) Out.emplace_back();
    if (!Out.back().empty()) Out.back() += "\r\n";
    Out.back() += Para;
    Total += Para.size() + 2;
  }
  return Out;
}

const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> p = MakePieces();
  return p;
}

// Parse, measure and paint one piece; the bitmap is as tall as the text.
void RenderPiece(TVyxParser* Parser, const std::string& Text, TFont* Font, bool Png) {
  TStringStream S(Text);
  std::unique_ptr<TVyxParsedTextList> Root(Parser->Parse(&S, {}, {}, {}, {}));
  TBitmap Bmp;
  TCanvas* C = Bmp.GetCanvas();
  const TRect Measure = Root->GetClientRect(C, TRect(0, 0, PageWidth, 1 << 20), Font, false, true);
  Bmp.SetSize(PageWidth, std::max(1, Measure.Height()));
  C = Bmp.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, PageWidth, Bmp.GetHeight()));
  Root->Render(C, TRect(0, 0, PageWidth, Bmp.GetHeight()), TPoint(), Font, clWhite, false, true, false);
  if (Png) {
    TPngImage P;
    P.Assign(&Bmp);
    TMemoryStream M;
    P.SaveToStream(&M);
    benchmark::DoNotOptimize(M.GetSize());
  }
  benchmark::DoNotOptimize(C->GetPixels(10, 10));
}

// The same piece through Pango: layout at the width, then a white image surface as tall as the
// text with the layout drawn in black.
cairo_status_t AppendPng(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

void PangoPiece(PangoContext* Ctx, const PangoFontDescription* Font, const std::string& Text, bool Png) {
  PangoLayout* layout = pango_layout_new(Ctx);
  pango_layout_set_font_description(layout, Font);
  pango_layout_set_width(layout, PageWidth * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_text(layout, Text.data(), int(Text.size()));
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, std::max(1, h));
  cairo_t* cr = cairo_create(surf);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surf);
  if (Png) {
    std::string out;
    cairo_surface_write_to_png_stream(surf, &AppendPng, &out);
    benchmark::DoNotOptimize(out.size());
  }
  benchmark::DoNotOptimize(cairo_image_surface_get_data(surf)[10]);
  cairo_destroy(cr);
  cairo_surface_destroy(surf);
  g_object_unref(layout);
}

struct TPango {
  PangoFontMap* Map = pango_cairo_font_map_new();
  PangoContext* Ctx = pango_font_map_create_context(Map);
  PangoFontDescription* Font = pango_font_description_from_string("DejaVu Sans 13px");
  TPango() {
    // Whole-pixel metrics and grey antialiasing, as our engine draws.
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(Ctx, o);
    cairo_font_options_destroy(o);
    pango_cairo_context_set_resolution(Ctx, 96);
  }
  ~TPango() {
    pango_font_description_free(Font);
    g_object_unref(Ctx);
    g_object_unref(Map);
  }
};

template <bool Png>
void BM_MarkupPage(benchmark::State& State) {
  std::unique_ptr<TVyxParser> Parser(CreateParser(TVyxPlainTextParser::StaticClass()));
  TFont Font;
  Font.SetName("DejaVu Sans");
  Font.SetSize(10);  // 13 pixels
  TPango pango;
  size_t bytes = 0;
  for (const auto& p : Pieces()) bytes += p.size();
  VyxBench::TRatio r(Png ? "markup/page+png" : "markup/page",
                     Png ? "ours: parse, measure, paint, PNG in memory; peer: pangocairo layout, paint, PNG in memory"
                         : "ours: parse, measure, paint a bitmap; peer: pangocairo layout and paint an image surface",
                     std::to_string(bytes) + " bytes in 16 pieces", Png ? 0 : 0.3);
  for (auto _ : State)
    r.Round(
        [&] {
          for (const auto& p : Pieces()) RenderPiece(Parser.get(), p, &Font, Png);
        },
        [&] {
          for (const auto& p : Pieces()) PangoPiece(pango.Ctx, pango.Font, p, Png);
        });
  r.Report(State);
  State.SetBytesProcessed(int64_t(bytes) * State.iterations());
}

}  // namespace

BENCHMARK(BM_MarkupPage<false>)->Name("BM_MarkupPage")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkupPage<true>)->Name("BM_MarkupPagePng")->Unit(benchmark::kMillisecond)->Iterations(3);
