// 10 000 repaints of a rich-text label showing a 50-line document (measured and painted through
// the document's measurement cache), beside the same text drawn by DrawText with DT_WORDBREAK
// in the same rectangle, font and run. The label's time over DrawText's is printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "Forms.h"
#include "VyxTextLabel.h"

namespace {

constexpr Integer W = 640, H = 900;

String FiftyLines() {
  String S;
  for (Integer I = 0; I < 50; ++I)
    S += Format("Line %d of the document: a sentence long enough to wrap once or twice at this width.\r\n", {I + 1});
  return S;
}

double DrawTextSeconds = 0;

void DrawTextRepaint(benchmark::State& State) {
  TBitmap Bmp;
  Bmp.SetWidth(W);
  Bmp.SetHeight(H);
  TCanvas* C = Bmp.GetCanvas();
  C->GetFont()->SetName("Arial");
  C->GetFont()->SetSize(9);
  const String Text = FiftyLines();
  const auto T0 = std::chrono::steady_clock::now();
  for (auto _ : State) {
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, W, H));
    TRect R(0, 0, W, H);
    DrawText(C->GetHandle(), Text.c_str(), Integer(Text.size()), &R, DT_WORDBREAK | DT_NOPREFIX);
  }
  DrawTextSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count() /
                    double(State.iterations());
}

void LabelRepaint(benchmark::State& State) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, W, H);
  Form.SetColor(clWhite);
  Form.GetFont()->SetName("Arial");
  Form.GetFont()->SetSize(9);
  auto* L = new TVyxTextLabel(&Form);
  L->SetParent(&Form);
  L->SetBounds(0, 0, W, H);
  L->GetLines()->SetText(FiftyLines());
  TBitmap Bmp;
  Bmp.SetWidth(W);
  Bmp.SetHeight(H);
  const auto T0 = std::chrono::steady_clock::now();
  for (auto _ : State) Form.PaintTo(Bmp.GetCanvas(), 0, 0);
  const double Label = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count() /
                       double(State.iterations());
  if (DrawTextSeconds > 0) {
    State.counters["vs_DrawText"] = Label / DrawTextSeconds;
    std::printf("label repaint / DrawText repaint: %.2f\n", Label / DrawTextSeconds);
  }
}

}  // namespace

BENCHMARK(DrawTextRepaint)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LabelRepaint)->Iterations(10000)->Unit(benchmark::kMicrosecond);
