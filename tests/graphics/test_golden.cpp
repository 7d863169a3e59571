// Pixels where painting itself is the behaviour, against small golden PNGs.
#include <gtest/gtest.h>

#include "Graphics.h"
#include "VyxImageTest.h"

namespace {

// Ends in a slash, so that a test can append the bare name of its picture.
const std::string Golden = std::string(VYX_TEST_SOURCE_DIR) + "/golden/";

// The four boxes are 16 pixels wide and start 18 apart, at x = 2, 20, 38 and 56. The last ends at
// 72, inside the 76 pixel bitmap.
TEST(Golden, BevelledFrames) {
  TBitmap b(76, 22);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, 76, 22));
  UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP};
  for (int i = 0; i < 4; ++i) {
    RECT r{2 + i * 18, 2, 18 + i * 18, 20};
    // BF_ADJUST shrinks r to the area inside the edge, so the copy taken next must follow this
    // call; otherwise the flat frame would cover the edge just drawn.
    DrawEdge(c->GetHandle(), &r, edges[i], BF_RECT | BF_ADJUST);
    RECT inner = r;
    DrawEdge(c->GetHandle(), &inner, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  }
  EXPECT_TRUE(vyxtest::MatchesGolden(&b, Golden + "bevel.png"));
}

TEST(Golden, TransparentDraw) {
  // A fuchsia-keyed sprite drawn plainly, transparently and stretched over a hatched ground.
  TBitmap sprite(8, 8);
  TCanvas* s = sprite.GetCanvas();
  s->GetBrush()->SetColor(clFuchsia);
  s->FillRect(TRect(0, 0, 8, 8));
  s->GetBrush()->SetColor(clNavy);
  s->GetPen()->SetColor(clYellow);
  // The ellipse does not reach the corners, which stay fuchsia and show whether the key colour is
  // dropped.
  s->Ellipse(0, 0, 8, 8);
  TBitmap b(48, 20);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 48, 20));
  c->GetBrush()->SetColor(clGray);
  c->GetBrush()->SetStyle(bsDiagCross);
  c->FillRect(TRect(0, 0, 48, 20));
  c->Draw(2, 6, &sprite);
  // Has to come after the first Draw, which is the plain one with its fuchsia corners showing. The
  // two draws below use the same sprite with transparency on.
  sprite.SetTransparent(true);
  c->Draw(12, 6, &sprite);
  // The 8 by 8 sprite becomes 24 by 16, three times as wide but twice as high, so uneven scaling
  // is covered too.
  c->StretchDraw(TRect(22, 2, 46, 18), &sprite);
  EXPECT_TRUE(vyxtest::MatchesGolden(&b, Golden + "transparent.png"));
}

TEST(Golden, Shapes) {
  TBitmap b(64, 32);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 64, 32));
  c->GetBrush()->SetColor(clSkyBlue);
  c->GetPen()->SetColor(clNavy);
  c->Ellipse(2, 2, 20, 14);
  c->RoundRect(22, 2, 42, 14, 8, 8);
  // The box has its centre at (53, 11). The radials point right to (62, 11) and up to (53, 2), and
  // the arc runs counterclockwise between them, giving the upper right quarter.
  c->Pie(44, 2, 62, 20, 62, 11, 53, 2);
  TPoint tri[] = {{2, 30}, {12, 17}, {22, 30}};
  c->GetBrush()->SetColor(clMoneyGreen);
  c->Polygon(tri, 3);
  c->GetPen()->SetWidth(3);
  c->GetPen()->SetColor(clMaroon);
  c->MoveTo(26, 20);
  c->LineTo(40, 28);
  // The width goes back to 1 before the dotted style is set, because GDI draws a simple dotted pen
  // wider than one pixel as a solid line.
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetStyle(psDot);
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(42, 22, 62, 31);
  EXPECT_TRUE(vyxtest::MatchesGolden(&b, Golden + "shapes.png"));
}

TEST(Golden, HelperReportsAndWritesTheDifference) {
  TBitmap a(3, 2), e(3, 2);
  a.GetCanvas()->SetPixels(1, 1, clRed);
  auto d = vyxtest::CompareImages(&a, &e);
  EXPECT_TRUE(d.SizeMatches);
  EXPECT_EQ(d.Differing, 1);
  EXPECT_EQ(d.MaxDelta, 255);
  EXPECT_EQ(d.Picture->GetCanvas()->GetPixels(1, 1), clRed);
  // The largest delta is 255, so a tolerance of 255 accepts it: a difference equal to the limit
  // does not count.
  EXPECT_EQ(vyxtest::CompareImages(&a, &e, 255).Differing, 0);
  TBitmap other(2, 2);
  EXPECT_FALSE(vyxtest::CompareImages(&a, &other).SizeMatches);
}

}  // namespace

namespace {

TEST(Golden, FrameControls) {
  TBitmap b(104, 18);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, 104, 18));
  HDC dc = c->GetHandle();
  struct {
    UINT Type, State;
  } items[] = {{DFC_BUTTON, DFCS_BUTTONPUSH},
               {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
               {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
               {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
               {DFC_CAPTION, DFCS_CAPTIONCLOSE},
               {DFC_CAPTION, DFCS_CAPTIONMAX | DFCS_INACTIVE},
               {DFC_SCROLL, DFCS_SCROLLUP},
               {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_PUSHED}};
  // Boxes of 12 pixels start 13 apart; the eighth runs from 92 to 104, exactly the bitmap's width.
  for (int i = 0; i < 8; ++i) {
    RECT r{1 + i * 13, 3, 13 + i * 13, 15};
    EXPECT_TRUE(DrawFrameControl(dc, &r, items[i].Type, items[i].State));
  }
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(DrawFrameControl(dc, &r, 99, 0));
  EXPECT_TRUE(DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
  // DFCS_ADJUSTRECT hands back the area inside the button's border: two pixels off each side turn
  // 0..10 into 2..8.
  EXPECT_EQ(r, TRect(2, 2, 8, 8));
  // The last call drew over the first control: repaint that spot for the picture.
  RECT first{1, 3, 13, 15};
  // Right edges are exclusive, so this clears x = 0 to 13 and leaves the second control, which
  // starts at 14, untouched.
  c->FillRect(TRect(0, 0, 14, 18));
  DrawFrameControl(dc, &first, DFC_BUTTON, DFCS_BUTTONPUSH);
  EXPECT_TRUE(vyxtest::MatchesGolden(&b, Golden + "framecontrols.png"));
}

}  // namespace
