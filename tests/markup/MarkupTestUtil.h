// Shared pieces of the markup tests: a canvas with a fixed, non-antialiased monospace test font, a
// leaf of known size that counts its measurements, a recording writer and a tree dump.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "VyxText.h"
#include "VyxWriter.h"

namespace markuptest {

// DejaVu Sans Mono at 10 points, non-antialiased: every character 8 pixels wide, text 15 high;
// at 5 points (half size) 4 wide and 8 high.
constexpr Integer CW = 8;
constexpr Integer CH = 15;
constexpr Integer HalfCH = 8;
inline const char* const TestFace = "DejaVu Sans Mono";

inline void SetTestFont(TFont* F, Integer Size = 10) {
  F->SetName(TestFace);
  F->SetSize(Size);
  F->SetStyle(TFontStyles());
  F->SetColor(clBlack);
  F->SetQuality(fqNonAntialiased);
}

// A white bitmap to measure and paint on, and the host's base font.
struct TSurface {
  TBitmap Bitmap;
  TFont Font;
  explicit TSurface(Integer W = 200, Integer H = 100) : Bitmap(W, H) {
    SetTestFont(&Font);
    SetTestFont(Canvas()->GetFont());
    Clear();
  }
  TCanvas* Canvas() { return Bitmap.GetCanvas(); }
  void Clear() {
    Canvas()->GetBrush()->SetStyle(bsSolid);
    Canvas()->GetBrush()->SetColor(clWhite);
    Canvas()->FillRect(TRect(0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()));
  }
  TColor Pixel(Integer X, Integer Y) { return Canvas()->GetPixels(X, Y); }
};

// A leaf of fixed size that counts how often it is measured and records where it was painted.
class TProbe : public TVyxPieceOfText {
  VYX_CLASS(TProbe, TVyxPieceOfText)
  explicit TProbe(TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent) {}
  TProbe(TVyxParsedTextList* Parent, Integer W, Integer H) : TVyxPieceOfText(Parent), W(W), H(H) {}
  void CalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) override {
    ++Measured;
    FClientWidth = W;
    FClientHeight = H;
  }
  void Render(TCanvas*, const TRect&, const TPoint& Origin, TFont*, TColor, Boolean, Boolean, Boolean) override {
    Painted.push_back(Origin);
  }
  TVyxVAlign GetVAlignInContainer() const override { return VAlign; }
  Integer W = 0, H = 0, Measured = 0;
  TVyxVAlign VAlign = vaTop;
  std::vector<TPoint> Painted;
};

// Logs every writer call as one line.
class TRecordingWriter : public TVyxWriter {
  VYX_CLASS(TRecordingWriter, TVyxWriter)
  TRecordingWriter() = default;
  std::vector<std::string> Calls;
  std::string Joined() const {
    std::string S;
    for (const auto& C : Calls) S += (S.empty() ? "" : "|") + C;
    return S;
  }
  void Log(const std::string& S) { Calls.push_back(S); }
  void WriteDocumentStart() override { Log("DocStart"); }
  void WriteDocumentEnd() override { Log("DocEnd"); }
  void WriteOpenTable(Integer, Integer, Integer, Integer, Integer, Integer, TColor) override { Log("Table"); }
  void WriteCloseTable() override { Log("/Table"); }
  void WriteOpenTableRow() override { Log("Row"); }
  void WriteCloseTableRow() override { Log("/Row"); }
  void WriteOpenTableData(Integer, Integer, Integer, Integer, Integer, Integer, TColor) override { Log("Cell"); }
  void WriteCloseTableData() override { Log("/Cell"); }
  void WriteImage(const String& Src, Integer W, Integer H) override {
    Log("Image(" + Src + "," + std::to_string(W) + "," + std::to_string(H) + ")");
  }
  void WriteHLine() override { Log("HLine"); }
  void WriteLineBreak() override { Log("Break"); }
  void WriteOpenList(Integer T) override { Log("List(" + std::to_string(T) + ")"); }
  void WriteCloseList(Integer T) override { Log("/List(" + std::to_string(T) + ")"); }
  void WriterListBullet(Integer T, Integer I) override { Log("Bullet(" + std::to_string(T) + "," + std::to_string(I) + ")"); }
  void WriteOpenLink(const String& H) override { Log("Link(" + H + ")"); }
  void WriteCloseLink() override { Log("/Link"); }
  void WriteText(const String& Text, Boolean Link, const String& HREF, const String& Face, const String& Size,
                 TColor Color, TFontStyles Style, Integer Sub, Integer TS, TColor LC, Integer LD, TColor SC,
                 Integer SD) override {
    Log("Text(" + Text + "," + std::to_string(Link) + "," + HREF + "," + Face + "," + Size + "," +
        std::to_string(Color) + "," + std::to_string(Style.Bits) + "," + std::to_string(Sub) + "," +
        std::to_string(TS) + "," + std::to_string(LC) + "," + std::to_string(LD) + "," + std::to_string(SC) +
        "," + std::to_string(SD) + ")");
  }
  void WriteOpenParagraph() override { Log("P"); }
  void WriteCloseParagraph() override { Log("/P"); }
  void WriteOpenTree() override { Log("Tree"); }
  void WriteCloseTree() override { Log("/Tree"); }
  void WriterOpenTreeItem() override { Log("Item"); }
  void WriterCloseTreeItem() override { Log("/Item"); }
  void WriteEmbdControl(const String& C, const String& N, Integer H, Integer W) override {
    Log("Control(" + C + "," + N + "," + std::to_string(H) + "," + std::to_string(W) + ")");
  }
  void WriteBlank() override { Log("Blank"); }
  void WriteHiddenText(const String& T) override { Log("Hidden(" + T + ")"); }
};

// One line per node: indentation, class, position in parent, measured size, and the text of runs.
inline std::string Dump(TVyxBaseText* N, int Depth = 0) {
  std::string S(size_t(Depth * 2), ' ');
  S += N->ClassName() + " @" + std::to_string(N->GetPosInParent().X) + "," +
       std::to_string(N->GetPosInParent().Y) + " " + std::to_string(N->GetClientWidth()) + "x" +
       std::to_string(N->GetClientHeight());
  if (auto* T = dynamic_cast<TVyxText*>(N)) S += " '" + T->GetText() + "'";
  S += "\n";
  if (auto* L = dynamic_cast<TVyxParsedTextList*>(N))
    for (Integer I = 0; I < L->GetCount(); ++I) S += Dump(L->GetSubItem(I), Depth + 1);
  return S;
}

// A paragraph of one run per word, each word with its trailing blank as the readers make them;
// "|" in Words stands for a line break.
inline TVyxParagraph* AddParagraph(TVyxParsedTextList* Parent, const std::vector<std::string>& Words,
                                   const String& Align = "") {
  auto* P = static_cast<TVyxParagraph*>(Parent->AddSubitem(new TVyxParagraph(Parent, Align)));
  for (const auto& W : Words) {
    if (W == "|") P->AddSubitem(new TVyxLineBreak(P));
    else P->AddSubitem(new TVyxText(W, P));
  }
  return P;
}

}  // namespace markuptest
