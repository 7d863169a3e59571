/*
 * Checks the alignment, gradient and triangle helpers against worked numbers, then the
 * single-instance check and the notification and reference rules of the base component and base
 * graphic control. Alignment runs as a table of cases, with rounding and oversized boxes tested
 * apart. Each test builds its own objects and shares no state with the others, so the order they
 * run in doesn't matter.
 */
#include <gtest/gtest.h>

#include "VyxBaseGraphicControl.h"
#include "VyxDraw.h"

namespace {

// Alignment is a plain Integer so that the table can also hold 9 and -1, which name no alignment.
struct TAlignCase {
  const char* Id;
  Integer Alignment;
  TRect Expected;
};

class AlignRect : public ::testing::TestWithParam<TAlignCase> {};

// A 20 x 10 box inside (10, 10, 110, 60).
TEST_P(AlignRect, PlacesTheBox) {
  // Only the box's size may count, not its place at (3, 4). For Center, left is 10 + (100 - 20) /
  // 2 = 50 and top is 10 + (50 - 10) / 2 = 30; right alignment gives 110 - 20 = 90 and bottom 60 -
  // 10 = 50.
  const TRect R = VyxAlignRect(TVyxAlignment(GetParam().Alignment), TRect(3, 4, 23, 14), TRect(10, 10, 110, 60));
  EXPECT_EQ(R, GetParam().Expected);
}

// Each Id becomes part of a test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, AlignRect,
                         ::testing::Values(TAlignCase{"TopLeft", agTopLeft, TRect(10, 10, 30, 20)},
                                           TAlignCase{"TopCenter", agTopCenter, TRect(50, 10, 70, 20)},
                                           TAlignCase{"TopRight", agTopRight, TRect(90, 10, 110, 20)},
                                           TAlignCase{"CenterLeft", agCenterLeft, TRect(10, 30, 30, 40)},
                                           TAlignCase{"Center", agCenter, TRect(50, 30, 70, 40)},
                                           TAlignCase{"CenterRight", agCenterRight, TRect(90, 30, 110, 40)},
                                           TAlignCase{"BottomLeft", agBottomLeft, TRect(10, 50, 30, 60)},
                                           TAlignCase{"BottomCenter", agBottomCenter, TRect(50, 50, 70, 60)},
                                           TAlignCase{"BottomRight", agBottomRight, TRect(90, 50, 110, 60)},
                                           TAlignCase{"OutOfRangeIsTopLeft", 9, TRect(10, 10, 30, 20)},
                                           TAlignCase{"NegativeIsTopLeft", -1, TRect(10, 10, 30, 20)}),
                         [](const auto& Info) { return String(Info.param.Id); });

TEST(AlignRectEdges, OddDifferenceTruncatesAndLargeBoxOverhangs) {
  // The spare 11 - 4 = 7 halves to 3, so the odd pixel goes to the right and bottom.
  EXPECT_EQ(VyxAlignRect(agCenter, TRect(0, 0, 4, 4), TRect(0, 0, 11, 11)), TRect(3, 3, 7, 7));
  // Here the spare is 11 - 30 = -19, which halves to -9 because division truncates towards zero;
  // rounding down would give -10. The box keeps its size and overhangs on both sides.
  EXPECT_EQ(VyxAlignRect(agCenter, TRect(0, 0, 30, 30), TRect(0, 0, 11, 11)), TRect(-9, -9, 21, 21));
}

TEST(GradientGetColor, EndpointsAndMiddle) {
  const TColor A = TColor(0x000000), B = TColor(0xC86420);  // $00BBGGRR
  EXPECT_EQ(VyxGradientGetColor(A, B, 0, 4), A);
  EXPECT_EQ(VyxGradientGetColor(A, B, 4, 4), B);
  // Each channel is interpolated on its own: 200, 100 and 32 halve to 100, 50 and 16, or 0x64,
  // 0x32 and 0x10.
  EXPECT_EQ(VyxGradientGetColor(A, B, 2, 4), TColor(0x643210));
  // A quarter of the way down from B: 200 - 50 = 150, 100 - 25 = 75 and 32 - 8 = 24, or 0x96, 0x4B
  // and 0x18.
  EXPECT_EQ(VyxGradientGetColor(B, A, 1, 4), TColor(0x964B18));
  // A step past the last one is held at the end colour.
  EXPECT_EQ(VyxGradientGetColor(A, B, 9, 4), B);
  // Zero steps must give the end colour and not divide by zero.
  EXPECT_EQ(VyxGradientGetColor(A, B, 1, 0), B);
}

TEST(DrawTriangle, PointsDownOrUp) {
  TBitmap Bmp;
  Bmp.SetWidth(12);
  Bmp.SetHeight(8);
  TCanvas* C = Bmp.GetCanvas();
  // Fills the bitmap first so that pixels the triangle leaves untouched have a known colour.
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, 12, 8));
  VyxDrawTriangle(C, 1, 1, 9, clRed, true, true);  // apex down at (5, 5)
  EXPECT_EQ(ColorToRGB(C->GetPixels(5, 2)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(C->GetPixels(1, 4)), ColorToRGB(clWhite));  // a lower corner stays clear
  EXPECT_EQ(C->GetPen()->GetColor(), clBlack);                      // pen restored
}

TEST(CheckForSameClass, SecondInstanceRaisesWithTheClassName) {
  TComponent Owner(nullptr);
  // The owner frees both components. One instance must pass the check, and the second one created
  // below must make it raise.
  new TVyxCustomComponent(&Owner);
  EXPECT_NO_THROW(VyxCheckForSameClass(&Owner, TVyxCustomComponent::StaticClass(), false));
  new TVyxCustomComponent(&Owner);
  try {
    VyxCheckForSameClass(&Owner, TVyxCustomComponent::StaticClass(), false);
    FAIL() << "no error";
  } catch (const VyxEOneInstError& E) {
    EXPECT_NE(E.Message().find("TVyxCustomComponent"), String::npos) << E.Message();
  }
}

// Inherits the constructors and makes Change callable from the test.
struct TChangingComponent : TVyxCustomComponent {
  using TVyxCustomComponent::TVyxCustomComponent;
  using TVyxCustomComponent::Change;
};

TEST(CustomComponent, AboutIsNeverStoredAndChangeNotifies) {
  TChangingComponent C(nullptr);
  EXPECT_FALSE(IsStoredProp(&C, "About"));
  Integer N = 0;
  C.OnChange = [&](TObject* S) {
    EXPECT_EQ(S, &C);
    ++N;
  };
  C.Change();
  EXPECT_EQ(N, 1);
}

TEST(BaseGraphicControl, ImageListReferenceIsClearedOnFree) {
  TVyxBaseGraphicControl G(nullptr);
  auto* Images = new TCustomImageList(nullptr);
  G.SetImageList(Images);
  EXPECT_EQ(G.GetImageList(), Images);
  // The list is freed while the control still refers to it, so the control has to drop its pointer
  // by itself or it would dangle.
  delete Images;
  EXPECT_EQ(G.GetImageList(), nullptr);
  EXPECT_TRUE(G.GetTransparent());
  // csOpaque is the reverse of Transparent, and the two must move together.
  EXPECT_FALSE(G.ControlStyle().Contains(csOpaque));
  G.SetTransparent(false);
  EXPECT_TRUE(G.ControlStyle().Contains(csOpaque));
}

}  // namespace
