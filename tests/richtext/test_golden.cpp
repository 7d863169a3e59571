// Pixels of a label painted with the plain-text reader and a real font, against golden PNGs.
// VYX_UPDATE_GOLDEN=1 writes the goldens afresh (look at them before keeping them); a mismatch
// writes <name>-FAILED.png into the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "Forms.h"
#include "PngImage.h"
#include "VyxTextLabel.h"

namespace {

// Both word wrap tests paint this same text, so the wrap flag is the only difference between their
// two set-ups.
const char* const Text =
    "Rich text wraps at the label's width when word wrap is on.\r\n"
    "A second paragraph.";

// Paints a form holding one label into a 200 x 90 bitmap. Setup runs after the common settings, so
// a test can override them, as the transparent and hidden cases do. The form is a local that owns
// the label, so both are gone on return: Setup must not keep the pointer, and whatever it links to
// the label has to live until this call ends.
std::unique_ptr<TBitmap> PaintLabel(const std::function<void(TVyxTextLabel*)>& Setup) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 200, 90);
  Form.SetColor(clWhite);
  // Glyph pixels depend on the font, so its name and size are fixed here instead of being left to
  // the system's default.
  Form.GetFont()->SetName("Arial");
  Form.GetFont()->SetSize(9);
  auto* L = new TVyxTextLabel(&Form);
  L->SetParent(&Form);
  L->SetBounds(8, 8, 150, 70);
  L->SetTransparent(false);
  // Keeps the label from taking the form's white. A background of its own makes the label's extent
  // visible in the pixels, so a wrong size shows even where there is no text.
  L->SetParentColor(false);
  L->SetColor(TColor(0xE0F0FF));
  Setup(L);
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetWidth(200);
  B->SetHeight(90);
  Form.PaintTo(B->GetCanvas(), 0, 0);
  return B;
}

// An empty TMPDIR counts as unset and gives /tmp. The trailing delimiter lets callers append a
// file name directly.
String TempDir() {
  const char* T = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(T && *T ? T : "/tmp");
}

// Compares pixel by pixel with no tolerance. In update mode it writes the golden and returns
// without comparing, so such a run proves nothing about the picture.
void ExpectGolden(const String& Name, TBitmap* Actual) {
  const String Path = String(VYX_TEST_SOURCE_DIR) + "/golden/" + Name + ".png";
  const char* Update = std::getenv("VYX_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites goldens; "0" or "true" still compares.
  if (Update && String(Update) == "1") {
    TPngImage P;
    P.Assign(Actual);
    P.SaveToFile(Path);
    return;
  }
  TPngImage G;
  // A golden that can't be loaded ends the check here, before any -FAILED.png is written.
  ASSERT_NO_THROW(G.LoadFromFile(Path)) << Path;
  TBitmap* E = G.GetBitmap();
  // The loop walks the golden's extent and reads the painted bitmap at the same coordinates, so
  // the sizes must agree first.
  ASSERT_EQ(E->GetWidth(), Actual->GetWidth());
  ASSERT_EQ(E->GetHeight(), Actual->GetHeight());
  Integer Diff = 0;
  for (Integer Y = 0; Y < E->GetHeight(); ++Y)
    for (Integer X = 0; X < E->GetWidth(); ++X)
      if ((ColorToRGB(E->GetCanvas()->GetPixels(X, Y)) & 0xFFFFFF) !=
          (ColorToRGB(Actual->GetCanvas()->GetPixels(X, Y)) & 0xFFFFFF))
        ++Diff;
  if (Diff) {
    TPngImage P;
    P.Assign(Actual);
    P.SaveToFile(TempDir() + Name + "-FAILED.png");
  }
  EXPECT_EQ(Diff, 0) << Name << ": see " << TempDir() << Name << "-FAILED.png";
}

TEST(LabelPixels, WordWrapOn) {
  auto B = PaintLabel([](TVyxTextLabel* L) { L->GetLines()->SetText(Text); });
  ExpectGolden("label-wordwrap-on", B.get());
}

TEST(LabelPixels, WordWrapOff) {
  auto B = PaintLabel([](TVyxTextLabel* L) {
    L->SetWordWrap(false);
    L->GetLines()->SetText(Text);
  });
  ExpectGolden("label-wordwrap-off", B.get());
}

TEST(LabelPixels, AutoSizeWithMargins) {
  auto B = PaintLabel([](TVyxTextLabel* L) {
    L->SetAutoSize(true);
    L->GetLines()->SetText("Auto size\r\nadds 2 pixels a side");
  });
  ExpectGolden("label-autosize", B.get());
}

TEST(LabelPixels, CentredAlignment) {
  auto B = PaintLabel([](TVyxTextLabel* L) {
    L->SetAlignment(agCenter);
    L->GetLines()->SetText("centre");
  });
  ExpectGolden("label-centred", B.get());
}

// Walks the extent of A and stops at the first difference, so B must be at least as large. Bitmaps
// from PaintLabel are all 200 x 90.
bool SamePixels(TBitmap* A, TBitmap* B) {
  for (Integer Y = 0; Y < A->GetHeight(); ++Y)
    for (Integer X = 0; X < A->GetWidth(); ++X)
      if (A->GetCanvas()->GetPixels(X, Y) != B->GetCanvas()->GetPixels(X, Y)) return false;
  return true;
}

// An index outside the container's items, a negative one included, paints the label's own lines
// and raises nothing from the paint.
TEST(LabelPixels, IndexOutsideTheItemsPaintsTheOwnLines) {
  auto Own = PaintLabel([](TVyxTextLabel* L) { L->GetLines()->SetText("own lines"); });
  // The container holds one item, so 0 is its only valid index: 1 is just past the end, -1 just
  // below the start and -1000 far below it.
  for (Integer Index : {-1, 1, -1000}) {
    SCOPED_TRACE(Index);
    TVyxTextContainer C(nullptr);
    C.GetItems()->Add()->GetLines()->SetText("item zero");
    std::unique_ptr<TBitmap> B;
    EXPECT_NO_THROW(B = PaintLabel([&](TVyxTextLabel* L) {
                      L->GetLines()->SetText("own lines");
                      L->SetContainer(&C);
                      L->SetIndex(Index);
                    }));
    // A throw inside PaintLabel would leave B null, so this guards the dereference that follows.
    ASSERT_TRUE(B);
    EXPECT_TRUE(SamePixels(B.get(), Own.get()));
  }
  TVyxTextContainer C(nullptr);
  C.GetItems()->Add()->GetLines()->SetText("item zero");
  // Counter-check with the index left at its default. Without it, the loop above would also pass
  // for a label that ignored its container.
  auto Item = PaintLabel([&](TVyxTextLabel* L) {
    L->GetLines()->SetText("own lines");
    L->SetContainer(&C);
  });
  EXPECT_FALSE(SamePixels(Item.get(), Own.get()));
}

TEST(LabelPixels, TransparentEmptyLabelLeavesTheFormAlone) {
  // A hidden label isn't painted, which gives the bare form to compare with.
  auto Blank = PaintLabel([](TVyxTextLabel* L) { L->SetVisible(false); });
  auto Empty = PaintLabel([](TVyxTextLabel* L) { L->SetTransparent(true); });
  EXPECT_TRUE(SamePixels(Empty.get(), Blank.get()));
}

}  // namespace
