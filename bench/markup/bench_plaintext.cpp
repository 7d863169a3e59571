// A 1 MB plain-text document read, measured and painted 800 pixels wide, beside pango-view laying
// out and rendering the same text to PNGs at the same width; prints pango-view's time over ours.
//
// The document goes through both in 16 pieces of about 64 KB: one piece fits the largest image
// pango-view can write, and both sides then make the same 16 images.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "PngImage.h"
#include "VyxParser.h"
#include "VyxPlainTextParser.h"

namespace {

constexpr Integer PageWidth = 800;
constexpr size_t DocumentSize = 1 << 20;
constexpr size_t Pieces = 16;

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
    if (Out.back().size() >= DocumentSize / Pieces) Out.emplace_back();
    if (!Out.back().empty()) Out.back() += "\r\n";
    Out.back() += Para;
    Total += Para.size() + 2;
  }
  return Out;
}

struct TInput {
  std::vector<std::string> Pieces = MakePieces();
  std::filesystem::path Dir;
  std::vector<std::string> Files;
  TInput() {
    std::string Tmpl = (std::filesystem::temp_directory_path() / "vyx-markup-bench-XXXXXX").string();
    if (!mkdtemp(Tmpl.data())) return;
    Dir = Tmpl;
    for (size_t I = 0; I < Pieces.size(); ++I) {
      Files.push_back((Dir / ("piece" + std::to_string(I) + ".txt")).string());
      if (FILE* F = std::fopen(Files.back().c_str(), "wb")) {
        std::fwrite(Pieces[I].data(), 1, Pieces[I].size(), F);
        std::fclose(F);
      }
    }
  }
  ~TInput() {
    std::error_code E;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, E);
  }
};

TInput& Input() {
  static TInput In;
  return In;
}

double OurSeconds = 0;  // per document, from the first benchmark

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

void MarkupPipeline(benchmark::State& State, bool Png) {
  TInput& In = Input();
  std::unique_ptr<TVyxParser> Parser(CreateParser(TVyxPlainTextParser::StaticClass()));
  TFont Font;
  Font.SetName("DejaVu Sans");
  Font.SetSize(10);  // 13 pixels, as pango-view is asked for below
  size_t Bytes = 0;
  for (auto _ : State)
    for (const auto& P : In.Pieces) {
      RenderPiece(Parser.get(), P, &Font, Png);
      Bytes += P.size();
    }
  State.SetBytesProcessed(int64_t(Bytes));
}

void BM_Markup_ParseMeasurePaint(benchmark::State& State) {
  const auto T0 = std::chrono::steady_clock::now();
  MarkupPipeline(State, false);
  const std::chrono::duration<double> D = std::chrono::steady_clock::now() - T0;
  if (State.iterations() > 0) OurSeconds = D.count() / double(State.iterations());
}

void BM_Markup_ParseMeasurePaintPng(benchmark::State& State) { MarkupPipeline(State, true); }

void BM_PangoView(benchmark::State& State) {
  TInput& In = Input();
  if (std::system("pango-view --version > /dev/null 2>&1") != 0 || In.Files.empty()) {
    State.SkipWithError("pango-view (pango1.0-tools) is not installed");
    return;
  }
  const std::string Out = (In.Dir / "out.png").string();
  const auto T0 = std::chrono::steady_clock::now();
  for (auto _ : State)
    for (const auto& F : In.Files) {
      const std::string Cmd = "pango-view -q --pixels --margin=0 --width=" + std::to_string(PageWidth) +
                              " --wrap=word --font='DejaVu Sans 13px' -o '" + Out + "' '" + F + "'";
      if (std::system(Cmd.c_str()) != 0) {
        State.SkipWithError("pango-view failed");
        return;
      }
    }
  const std::chrono::duration<double> D = std::chrono::steady_clock::now() - T0;
  const double Pango = D.count() / double(State.iterations());
  if (OurSeconds > 0) {
    State.counters["pango_over_ours"] = Pango / OurSeconds;
    std::fprintf(stderr, "pango-view %.3f s, markupcore %.3f s per 1 MB document: pango-view / ours = %.2f\n",
                 Pango, OurSeconds, Pango / OurSeconds);
  }
}

}  // namespace

BENCHMARK(BM_Markup_ParseMeasurePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Markup_ParseMeasurePaintPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PangoView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
