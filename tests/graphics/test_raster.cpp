/*
 * Checks the GDI drawing functions pixel by pixel: shapes, lines, raster operations, blits,
 * clipping, DIBs and paths. Tests draw on a TTestSurface, a small 32-bit bitmap with its own DC,
 * and then compare single pixels through At, the whole surface as text through Picture, or the
 * bounds of what was painted through Ink. Pixels are $00RRGGBB with alpha on top, while a COLORREF
 * has red in the low byte, so Px converts between the two. TSelect selects a created object for
 * the length of a scope.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"

namespace {

// Owns Obj: the destructor puts the old object back first, so that Obj is no longer selected when
// it is deleted. Declare it after the surface, because the DC must still exist at that point.
struct TSelect {
  HDC DC;
  HGDIOBJ Obj, Old;
  TSelect(HDC ADC, HGDIOBJ AObj) : DC(ADC), Obj(AObj), Old(SelectObject(ADC, AObj)) {}
  ~TSelect() {
    SelectObject(DC, Old);
    DeleteObject(Obj);
  }
};

TEST(Raster, OnePixelFrameWithClearBrush) {
  TTestSurface s(6, 5);
  TSelect pen(s.DC, CreatePen(PS_SOLID, 1, 0));
  SelectObject(s.DC, GetStockObject(NULL_BRUSH));
  // Right and bottom are exclusive: the frame covers columns 1 to 4 and rows 1 to 3.
  Rectangle(s.DC, 1, 1, 5, 4);
  EXPECT_EQ(s.Picture(),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
}

TEST(Raster, RectangleWithoutPenFillsOnePixelLess) {
  TTestSurface s(6, 5);
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  Rectangle(s.DC, 1, 1, 5, 4);
  // Without a pen the fill also loses the last column and row of the outline, leaving columns 1 to
  // 3 and rows 1 to 2.
  EXPECT_EQ(s.Ink(), TRect(1, 1, 4, 3));
}

TEST(Raster, FillRectExcludesRightAndBottom) {
  TTestSurface s(6, 6);
  RECT r{1, 2, 4, 5};
  FillRect(s.DC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.Ink(), TRect(1, 2, 4, 5));
  RECT empty{4, 4, 4, 6};
  // An empty rectangle is a success that paints nothing, so the ink stays as it was.
  EXPECT_TRUE(FillRect(s.DC, &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(s.Ink(), TRect(1, 2, 4, 5));
}

struct TLineCase {
  const char* Id;
  POINT From, To;
};

class LineTest : public ::testing::TestWithParam<TLineCase> {};

// Every direction: the start pixel is drawn, the end pixel is not.
TEST_P(LineTest, LeavesOutTheLastPixel) {
  TTestSurface s(11, 11);
  TSelect pen(s.DC, CreatePen(PS_SOLID, 1, 0));
  auto [id, a, b] = GetParam();
  MoveToEx(s.DC, a.X, a.Y, nullptr);
  LineTo(s.DC, b.X, b.Y);
  EXPECT_NE(s.At(a.X, a.Y), 0xFFFFFFu);
  EXPECT_EQ(s.At(b.X, b.Y), 0xFFFFFFu);
  // A line has one pixel for each step along its longer axis: from (2, 0) to (5, 10) that is 10,
  // with the start counted and the end left out.
  int n = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
  int count = 0;
  for (int i = 0; i < 121; ++i) count += s.Bits[i] != 0xFFFFFF;
  EXPECT_EQ(count, n);
  POINT p;
  // The current position moves to the end point although that pixel is not drawn, so a following
  // LineTo would start there and close the gap.
  GetCurrentPositionEx(s.DC, &p);
  EXPECT_EQ(p, b);
}

INSTANTIATE_TEST_SUITE_P(Raster, LineTest,
                         ::testing::Values(TLineCase{"Right", {1, 5}, {9, 5}}, TLineCase{"Left", {9, 5}, {1, 5}},
                                           TLineCase{"Down", {5, 1}, {5, 9}}, TLineCase{"Up", {5, 9}, {5, 1}},
                                           TLineCase{"Diagonal", {1, 1}, {9, 9}}, TLineCase{"Steep", {2, 0}, {5, 10}},
                                           TLineCase{"Shallow", {0, 7}, {10, 3}}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Raster, EllipseStaysInsideItsRectangleAndTouchesEachSide) {
  for (int w : {1, 3}) {
    SCOPED_TRACE(w);
    TTestSurface s(24, 20);
    // PS_INSIDEFRAME keeps a wide pen within the rectangle, so widths 1 and 3 must give the same
    // bounds. A centred pen of width 3 would spill over by one pixel.
    TSelect pen(s.DC, CreatePen(PS_INSIDEFRAME, w, 0));
    Ellipse(s.DC, 3, 2, 21, 17);
    EXPECT_EQ(s.Ink(), TRect(3, 2, 21, 17));
    EXPECT_EQ(s.At(3, 2), 0xFFFFFFu);  // corners stay clear
    EXPECT_EQ(s.At(20, 16), 0xFFFFFFu);
  }
}

TEST(Raster, SmallEllipseIsSymmetric) {
  TTestSurface s(8, 8);
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  Ellipse(s.DC, 1, 1, 7, 7);  // the 6 x 6 circle Windows draws
  EXPECT_EQ(s.Picture(),
            "........\n"
            "...##...\n"
            "..####..\n"
            ".######.\n"
            ".######.\n"
            "..####..\n"
            "...##...\n"
            "........\n");
}

TEST(Raster, RoundRectStaysInside) {
  TTestSurface s(20, 12);
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  RoundRect(s.DC, 2, 1, 18, 11, 6, 6);
  EXPECT_EQ(s.Ink(), TRect(2, 1, 18, 11));
  // The corner is cut away by the rounding, while the middles of the top and left sides still
  // reach the edge.
  EXPECT_EQ(s.At(2, 1), 0xFFFFFFu);
  EXPECT_NE(s.At(10, 1), 0xFFFFFFu);
  EXPECT_NE(s.At(2, 6), 0xFFFFFFu);
}

TEST(Raster, WidePenIsCentredOnTheOutline) {
  TTestSurface s(20, 20);
  TSelect pen(s.DC, CreatePen(PS_SOLID, 3, 0));
  SelectObject(s.DC, GetStockObject(NULL_BRUSH));
  Rectangle(s.DC, 5, 5, 15, 15);
  // The outline runs along 5 and 14. A pen of 3 adds one pixel on either side, so it covers 4 to 6
  // and 13 to 15, and (7, 7) is the first clear pixel inside.
  EXPECT_EQ(s.Ink(), TRect(4, 4, 16, 16));
  EXPECT_EQ(s.At(7, 7), 0xFFFFFFu);
  EXPECT_NE(s.At(6, 10), 0xFFFFFFu);
}

TEST(Raster, DottedPenAlternatesAndFillsGapsWhenOpaque) {
  TTestSurface s(12, 3);
  TSelect pen(s.DC, CreatePen(PS_DOT, 1, 0));
  SetBkMode(s.DC, TRANSPARENT);
  MoveToEx(s.DC, 0, 1, nullptr);
  LineTo(s.DC, 12, 1);
  // A row of Picture is 12 characters and a line break, so row 1 starts at 13. Dots and gaps are
  // three pixels each.
  EXPECT_EQ(s.Picture().substr(13, 12), "###...###...");
  SetBkMode(s.DC, OPAQUE);
  SetBkColor(s.DC, RGB(255, 0, 0));
  MoveToEx(s.DC, 0, 2, nullptr);
  LineTo(s.DC, 12, 2);
  // Pixel 4 lies in the first gap, 3 to 5, which the opaque mode fills with the background colour.
  EXPECT_EQ(s.At(4, 2), Px(RGB(255, 0, 0)));
  EXPECT_EQ(s.At(1, 2), 0u);
}

TEST(Raster, HatchBrushPaintsOnlyItsLinesWhenTransparent) {
  TTestSurface s(8, 8);
  TSelect br(s.DC, CreateHatchBrush(HS_CROSS, 0));
  SetBkMode(s.DC, TRANSPARENT);
  RECT r{0, 0, 8, 8};
  FillRect(s.DC, &r, static_cast<HBRUSH>(GetCurrentObject(s.DC, OBJ_BRUSH)));
  int ink = 0;
  for (int i = 0; i < 64; ++i) ink += s.Bits[i] == 0;
  // That is 8 + 8 - 1, as the crossing point is shared.
  EXPECT_EQ(ink, 15);  // one row and one column of the 8 x 8 pattern
}

struct TRop2Case {
  const char* Id;
  int Mode;
  uint32_t Expected;  // pen 0x0000FF00 over destination 0x00FF00FF... per channel below
};

// Pen $00F0F0 over destination $0F0F0F: each mode's truth table on the channel bits.
class Rop2Test : public ::testing::TestWithParam<TRop2Case> {};

// Pen and destination are bitwise opposites, so results are easy to derive: a mask (and) gives 0,
// a merge (or) gives $FFFFFF, and R2_MERGEPENNOT, pen or not destination, gives $F0F0F0 again.
// Both are greys, so the order of the colour bytes does not matter.
TEST_P(Rop2Test, CombinesPenAndDestination) {
  TTestSurface s(2, 1, 0x0F0F0F);
  TSelect pen(s.DC, CreatePen(PS_SOLID, 1, 0xF0F0F0));
  SetROP2(s.DC, GetParam().Mode);
  MoveToEx(s.DC, 0, 0, nullptr);
  LineTo(s.DC, 2, 0);
  EXPECT_EQ(s.At(0, 0), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Raster, Rop2Test,
                         ::testing::Values(TRop2Case{"Black", R2_BLACK, 0}, TRop2Case{"White", R2_WHITE, 0xFFFFFF},
                                           TRop2Case{"Nop", R2_NOP, 0x0F0F0F}, TRop2Case{"Not", R2_NOT, 0xF0F0F0},
                                           TRop2Case{"Copy", R2_COPYPEN, 0xF0F0F0},
                                           TRop2Case{"NotCopy", R2_NOTCOPYPEN, 0x0F0F0F},
                                           TRop2Case{"Xor", R2_XORPEN, 0xFFFFFF}, TRop2Case{"NotXor", R2_NOTXORPEN, 0},
                                           TRop2Case{"Mask", R2_MASKPEN, 0}, TRop2Case{"Merge", R2_MERGEPEN, 0xFFFFFF},
                                           TRop2Case{"MergePenNot", R2_MERGEPENNOT, 0xF0F0F0},
                                           TRop2Case{"MaskNotPen", R2_MASKNOTPEN, 0x0F0F0F}),
                         [](const auto& I) { return std::string(I.param.Id); });

struct TRop3Case {
  const char* Id;
  DWORD Rop;
  uint32_t Expected[4];
};

// Source, destination and pattern on a 2 x 2 patch: S = [A A; 0 0] rows, D = [A 0; A 0] columns,
// where A = $FFFFFF; the brush (pattern) is $0000FF.
class Rop3Test : public ::testing::TestWithParam<TRop3Case> {};

TEST_P(Rop3Test, EveryRasterOperationOnA2x2Patch) {
  TTestSurface src(2, 2, 0), dst(2, 2, 0);
  // Bits runs row by row, so by index the source is A A 0 0 and the destination A 0 A 0. The four
  // pixels thus meet each combination of the two once. SRCERASE, source and not destination, is
  // left with index 1 alone.
  src.At(0, 0) = src.At(1, 0) = 0xFFFFFF;
  dst.At(0, 0) = dst.At(0, 1) = 0xFFFFFF;
  TSelect br(dst.DC, CreateSolidBrush(RGB(255, 0, 0)));
  ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 2, 2, src.DC, 0, 0, GetParam().Rop));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dst.Bits[i] & 0xFFFFFF, GetParam().Expected[i]);  // the alpha byte: RasterOpsTakeAll32Bits
  }
}

constexpr uint32_t A = 0xFFFFFF, P = 0xFF0000;  // P: the brush $0000FF as a pixel
INSTANTIATE_TEST_SUITE_P(
    Raster, Rop3Test,
    ::testing::Values(TRop3Case{"SrcCopy", SRCCOPY, {A, A, 0, 0}}, TRop3Case{"SrcPaint", SRCPAINT, {A, A, A, 0}},
                      TRop3Case{"SrcAnd", SRCAND, {A, 0, 0, 0}}, TRop3Case{"SrcInvert", SRCINVERT, {0, A, A, 0}},
                      TRop3Case{"SrcErase", SRCERASE, {0, A, 0, 0}}, TRop3Case{"NotSrcCopy", NOTSRCCOPY, {0, 0, A, A}},
                      TRop3Case{"NotSrcErase", NOTSRCERASE, {0, 0, 0, A}}, TRop3Case{"MergeCopy", MERGECOPY, {P, P, 0, 0}},
                      TRop3Case{"MergePaint", MERGEPAINT, {A, 0, A, A}}, TRop3Case{"PatCopy", PATCOPY, {P, P, P, P}},
                      TRop3Case{"PatInvert", PATINVERT, {A ^ P, P, A ^ P, P}},
                      TRop3Case{"DstInvert", DSTINVERT, {0, A, 0, A}}, TRop3Case{"Blackness", BLACKNESS, {0, 0, 0, 0}},
                      TRop3Case{"Whiteness", WHITENESS, {A, A, A, A}}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(Raster, ChordFillsTheSegmentOnTheArcsSide) {
  // The arc from (2, 60) to (60, 10) counter-clockwise is the short, lower-right side: the fill lies
  // there, and the ellipse's centre stays white.
  TTestSurface s(64, 64);
  // With no pen only the fill leaves ink, so the two sample points tell which side of the chord
  // was filled. Swapping the two radial points must swap the results.
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  Chord(s.DC, 5, 7, 58, 50, 2, 60, 60, 10);
  EXPECT_EQ(s.At(31, 28), 0xFFFFFFu);
  EXPECT_EQ(s.At(48, 38), 0u);
  TTestSurface l(64, 64);
  SelectObject(l.DC, GetStockObject(NULL_PEN));
  SelectObject(l.DC, GetStockObject(BLACK_BRUSH));
  Chord(l.DC, 5, 7, 58, 50, 60, 10, 2, 60);  // the long side: the centre is filled
  EXPECT_EQ(l.At(31, 28), 0u);
  EXPECT_EQ(l.At(48, 38), 0xFFFFFFu);
}

TEST(Raster, SetPixelFollowsTheRop2Mode) {
  TTestSurface s(2, 1);
  SetROP2(s.DC, R2_XORPEN);
  // SetPixel returns the colour that was stored, not the one passed in: white xor red is cyan.
  EXPECT_EQ(SetPixel(s.DC, 0, 0, RGB(255, 0, 0)), RGB(0, 255, 255));
  SetROP2(s.DC, R2_NOP);
  SetPixelV(s.DC, 1, 0, RGB(255, 0, 0));
  EXPECT_EQ(s.At(0, 0), 0x00FFFFu);
  EXPECT_EQ(s.At(1, 0), 0xFFFFFFu);
}

TEST(Raster, DrawingLeavesAlphaZero) {
  TTestSurface s(8, 8, 0xFF123456);
  SelectObject(s.DC, GetStockObject(BLACK_PEN));
  SelectObject(s.DC, GetStockObject(GRAY_BRUSH));
  Rectangle(s.DC, 0, 0, 4, 4);
  Ellipse(s.DC, 4, 4, 8, 8);
  MoveToEx(s.DC, 0, 7, nullptr);
  LineTo(s.DC, 4, 7);
  SetPixel(s.DC, 7, 0, RGB(1, 2, 3));
  PatBlt(s.DC, 5, 0, 1, 3, PATCOPY);
  // The surface starts with alpha $FF, so a zero alpha byte marks a pixel that was drawn on. The
  // samples cover fill, outline, ellipse, line, single pixel and PatBlt in turn.
  EXPECT_EQ(s.At(1, 1), 0x808080u);
  EXPECT_EQ(s.At(0, 0) >> 24, 0u);
  EXPECT_EQ(s.At(6, 6) >> 24, 0u);
  EXPECT_EQ(s.At(2, 7) >> 24, 0u);
  EXPECT_EQ(s.At(7, 0), 0x010203u);
  EXPECT_EQ(s.At(5, 1), 0x808080u);
  EXPECT_EQ(s.At(7, 7), 0xFF123456u);  // untouched
}

TEST(Raster, SrcCopyBetween32BitSurfacesKeepsAlpha) {
  TTestSurface a(2, 1, 0x80FF0000), b(2, 1, 0);
  BitBlt(b.DC, 0, 0, 2, 1, a.DC, 0, 0, SRCCOPY);
  EXPECT_EQ(b.At(0, 0), 0x80FF0000u);
  BitBlt(b.DC, 0, 0, 2, 1, a.DC, 0, 0, SRCPAINT);
  // Or-ing the pixel with an equal one changes nothing, alpha included.
  EXPECT_EQ(b.At(0, 0), 0x80FF0000u);
}

TEST(Raster, RasterOpsTakeAll32Bits) {
  // Source alpha $80, destination alpha $41: each operation works on the alpha byte like on the others.
  struct {
    DWORD Rop;
    uint32_t Alpha;
  } cases[] = {{SRCPAINT, 0xC1}, {SRCAND, 0x00}, {SRCINVERT, 0xC1}, {NOTSRCCOPY, 0x7F}, {DSTINVERT, 0xBE},
               {WHITENESS, 0xFF}, {BLACKNESS, 0x00}, {PATCOPY, 0x00}, {PATINVERT, 0x41}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Rop);
    TTestSurface a(1, 1, 0x80102030), b(1, 1, 0x41FFFFFF);
    // For alpha alone: $80 or $41 is $C1, $80 and $41 is 0, and not $41 is $BE. The DC's default
    // brush has alpha 0, so PATCOPY clears the byte and PATINVERT keeps $41.
    ASSERT_TRUE(BitBlt(b.DC, 0, 0, 1, 1, a.DC, 0, 0, c.Rop));
    EXPECT_EQ(b.At(0, 0) >> 24, c.Alpha);
  }
  // A 24-bit source has no alpha: SRCCOPY from it clears the byte.
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC m = CreateCompatibleDC(nullptr);
  HBITMAP h = CreateDIBSection(m, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(m, h);
  TTestSurface d(1, 1, 0x41FFFFFF);
  BitBlt(d.DC, 0, 0, 1, 1, m, 0, 0, SRCCOPY);
  // The new section is zero-filled, so the colour becomes black, and the old alpha $41 must go
  // with it.
  EXPECT_EQ(d.At(0, 0), 0u);
  // The bitmap is taken out of the DC before either of them is deleted.
  SelectObject(m, old);
  DeleteObject(h);
  DeleteDC(m);
}

TEST(Raster, ClippingWithAWindowOrigin) {
  TTestSurface s(10, 10);
  SetWindowOrgEx(s.DC, 5, 5, nullptr);  // logical (5,5) is device (0,0)
  IntersectClipRect(s.DC, 6, 6, 9, 9);  // logical: device (1,1)-(4,4)
  RECT all{0, 0, 20, 20};
  FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(s.Ink(), TRect(1, 1, 4, 4));
  RECT box;
  EXPECT_EQ(GetClipBox(s.DC, &box), SIMPLEREGION);
  // The clip box is reported in logical coordinates: device 1 to 4 plus the origin 5 gives 6 to 9.
  EXPECT_EQ(box, TRect(6, 6, 9, 9));
  // A clip region is in device coordinates, whatever the window origin.
  HRGN r = CreateRectRgn(8, 8, 10, 10);
  SelectClipRgn(s.DC, r);
  // SelectClipRgn works on a copy, so the region can be deleted at once while the clipping stays
  // in force.
  DeleteObject(r);
  FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(s.At(8, 8), 0x808080u);
  // The region replaced the earlier clip and did not join it, so the grey fill passes this pixel
  // by.
  EXPECT_EQ(s.At(2, 2), 0u);
  EXPECT_EQ(GetClipBox(s.DC, &box), SIMPLEREGION);
  // Device 8 to 10 plus the origin 5.
  EXPECT_EQ(box, TRect(13, 13, 15, 15));
  SelectClipRgn(s.DC, nullptr);
  // With a live handle a DC without clipping would answer 0; -1 is the error for the dead one.
  EXPECT_EQ(GetClipRgn(s.DC, r), -1);  // r is deleted
}

TEST(Raster, ExcludeClipRectAndSaveRestore) {
  TTestSurface s(6, 6);
  int saved = SaveDC(s.DC);
  ExcludeClipRect(s.DC, 1, 1, 5, 5);
  SetViewportOrgEx(s.DC, 1, 0, nullptr);
  // Undoes the changed clip and the moved viewport together; the origin checked below is the one
  // from before SaveDC.
  ASSERT_TRUE(RestoreDC(s.DC, saved));
  POINT org;
  GetViewportOrgEx(s.DC, &org);
  EXPECT_EQ(org, TPoint(0, 0));
  ExcludeClipRect(s.DC, 1, 1, 5, 5);
  RECT all{0, 0, 6, 6};
  FillRect(s.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The excluded square stays white while the border around it is painted.
  EXPECT_EQ(s.At(2, 2), 0xFFFFFFu);
  EXPECT_EQ(s.At(0, 0), 0u);
  // No state was saved at level 5, so there is nothing to go back to.
  EXPECT_FALSE(RestoreDC(s.DC, 5));
}

TEST(Raster, FocusRectTwiceRestores) {
  TTestSurface s(7, 5, 0x336699);
  RECT r{1, 1, 6, 4};
  // The dotted frame is drawn by xor, so the second identical call must cancel the first on any
  // ground colour.
  DrawFocusRect(s.DC, &r);
  EXPECT_NE(s.Picture(0x336699), TTestSurface(7, 5, 0x336699).Picture(0x336699));
  DrawFocusRect(s.DC, &r);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(s.Bits[i], 0x336699u);
}

TEST(Raster, DrawEdgeSunkenColoursAndAdjust) {
  TTestSurface s(6, 6, 0xC0C0C0);
  RECT r{0, 0, 6, 6};
  DrawEdge(s.DC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // A sunken edge is two pixels deep, one outer and one inner, and BF_ADJUST shrinks the rectangle
  // by that depth on each side: 0 to 6 becomes 2 to 4.
  EXPECT_EQ(r, TRect(2, 2, 4, 4));
  EXPECT_EQ(s.At(2, 0), 0x808080u);  // outer top: shadow
  EXPECT_EQ(s.At(5, 3), 0xFFFFFFu);  // outer right: highlight
  EXPECT_EQ(s.At(2, 1), 0u);         // inner top: dark shadow
  EXPECT_EQ(s.At(4, 3), 0xC0C0C0u);  // inner right: light
}

TEST(Raster, PieAndChordStayInsideTheEllipse) {
  for (bool pie : {true, false}) {
    TTestSurface s(21, 21);
    SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
    // The upper half, counter-clockwise from the right to the left.
    if (pie) Pie(s.DC, 0, 0, 21, 21, 20, 10, 0, 10);
    else Chord(s.DC, 0, 0, 21, 21, 20, 10, 0, 10);
    TRect ink = s.Ink();
    // The radial points lie on row 10, the middle of 21, so the painted part may reach only just
    // below it; row 16 must stay clear.
    EXPECT_LE(ink.Bottom, 12);
    EXPECT_EQ(ink.Top, 0);
    EXPECT_EQ(s.At(10, 16), 0xFFFFFFu);
  }
}

TEST(Raster, StretchBltNearestAndMirrored) {
  TTestSurface src(2, 1, 0), dst(4, 2);
  src.At(1, 0) = 0xFFFFFF;
  StretchBlt(dst.DC, 0, 0, 4, 2, src.DC, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.Picture(), "##..\n##..\n");
  // The negative width runs leftwards from column 3 to column 0, so the black source pixel lands
  // on the right.
  StretchBlt(dst.DC, 3, 0, -4, 2, src.DC, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.Picture(), "..##\n..##\n");
}

TEST(Raster, OverlappingBlitWithinOneSurface) {
  TTestSurface s(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) s.At(x, y) = uint32_t(y * 16 + x);
  // Each value tells where its pixel came from. Source and target overlap, so rows must not be
  // read after they were overwritten: a plain copy from the top would spread row 0 over the
  // surface.
  BitBlt(s.DC, 0, 1, 4, 3, s.DC, 0, 0, SRCCOPY);  // scroll down one row
  for (int y = 1; y < 4; ++y) EXPECT_EQ(s.At(2, y), uint32_t((y - 1) * 16 + 2));
  BitBlt(s.DC, 1, 0, 3, 1, s.DC, 0, 0, SRCCOPY);  // and right one column
  // Row 0 was 0 1 2 3 and becomes 0 0 1 2; copying from the left without care would give 0
  // throughout.
  EXPECT_EQ(s.At(3, 0), 2u);
  EXPECT_EQ(s.At(1, 0), 0u);
  BitBlt(s.DC, 0, 0, 4, 3, s.DC, 0, 1, NOTSRCCOPY);  // up, through the general path
  // Row 1 still held 0 1 2 3 from the scroll, so the pixel is the inverse of 2.
  EXPECT_EQ(s.At(2, 0), ~uint32_t(2));  // all 32 bits inverted
}

TEST(Raster, TransparentBltComparesRGBOnly) {
  TTestSurface src(3, 1, 0xFF7F007F), dst(3, 1, 0x112233);
  src.At(1, 0) = 0x00ABCDEF;
  ASSERT_TRUE(TransparentBlt(dst.DC, 0, 0, 3, 1, src.DC, 0, 0, 3, 1, RGB(0x7F, 0, 0x7F)));
  // The source pixel has alpha $FF and the key has none, yet they match and the destination shows
  // through.
  EXPECT_EQ(dst.At(0, 0), 0x112233u);
  EXPECT_EQ(dst.At(1, 0), 0xABCDEFu);
}

TEST(Raster, MonochromeSourceTakesTextAndBackgroundColours) {
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(2, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, bm);
  SetPixel(mono, 1, 0, RGB(255, 255, 255));
  TTestSurface dst(2, 1);
  SetTextColor(dst.DC, RGB(255, 0, 0));
  SetBkColor(dst.DC, RGB(0, 0, 255));
  // Black source pixels take the destination's text colour and white ones its background colour,
  // so the two-pixel bitmap comes out red and blue.
  BitBlt(dst.DC, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), Px(RGB(255, 0, 0)));
  EXPECT_EQ(dst.At(1, 0), Px(RGB(0, 0, 255)));
  // And back: the source's background colour becomes white.
  SetBkColor(dst.DC, RGB(0, 0, 255));
  BitBlt(mono, 0, 0, 2, 1, dst.DC, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(255, 255, 255));
  SelectObject(mono, old);
  DeleteObject(bm);
  DeleteDC(mono);
}

TEST(Raster, MaskBltChoosesOperationByMask) {
  TTestSurface src(2, 1, 0x00FF00), dst(2, 1, 0x0000FF);
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, mask);
  SetPixel(m, 0, 0, RGB(255, 255, 255));
  // MaskBlt takes the mask as a bitmap handle; the DC served only to set its first pixel and is
  // given up before the call.
  SelectObject(m, old);
  DeleteDC(m);
  // Where the mask is white the first operation applies, elsewhere the second. Pixel 0 is copied
  // from the source, and pixel 1 keeps its destination colour.
  ASSERT_TRUE(MaskBlt(dst.DC, 0, 0, 2, 1, src.DC, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(dst.At(0, 0), 0x00FF00u);
  EXPECT_EQ(dst.At(1, 0), 0x0000FFu);
  DeleteObject(mask);
}

TEST(Raster, DIBSectionsAndTheirDescription) {
  for (int sign : {1, -1}) {
    BITMAPINFO bi{};
    // A positive height means bottom-up rows, a negative one top-down; the test runs through both.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, sign * 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    DIBSECTION ds{};
    EXPECT_EQ(GetObject(b, sizeof(ds), &ds), int(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, sign * 2);
    // Three pixels of four bytes each.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    // Top row: first in memory for top-down, last for bottom-up.
    auto* px = static_cast<uint32_t*>(bits);
    // The bottom-up section has one row of three pixels below the top one in memory, hence index
    // 3.
    EXPECT_EQ(px[sign < 0 ? 0 : 3], 0x010203u);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
  }
}

TEST(Raster, GetAndSetDIBitsRoundTrip) {
  TTestSurface s(3, 2);
  s.At(0, 0) = 0x112233;
  s.At(2, 1) = 0x445566;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Three 24-bit pixels need 9 bytes, and DIB rows are padded to a multiple of 4, so a line takes
  // 12.
  std::vector<uint8_t> buf(12 * 2);
  ASSERT_EQ(GetDIBits(s.DC, s.Bmp, 0, 2, buf.data(), &bi, DIB_RGB_COLORS), 2);
  // Bottom-up: the first line is the bottom row.
  EXPECT_EQ(buf[6], 0x66);
  // Bytes go blue, green, red: 6 to 8 are the third pixel of the bottom row, and byte 12 is the
  // blue of the first pixel in the top row.
  EXPECT_EQ(buf[8], 0x44);
  EXPECT_EQ(buf[12], 0x33);
  // Wiped so that the values checked below can only come from the buffer.
  std::fill(s.Bits, s.Bits + 6, 0u);
  ASSERT_EQ(SetDIBits(s.DC, s.Bmp, 0, 2, buf.data(), &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(s.At(0, 0), 0x112233u);
  EXPECT_EQ(s.At(2, 1), 0x445566u);
}

TEST(Raster, DeletingASelectedObjectKeepsTheDCWorking) {
  TTestSurface s(4, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(s.DC, pen);
  // Deleting succeeds while the pen is selected, and the DC goes on drawing with it, but the
  // handle itself is dead: selecting it again fails.
  ASSERT_TRUE(DeleteObject(pen));
  MoveToEx(s.DC, 0, 0, nullptr);
  LineTo(s.DC, 4, 0);
  EXPECT_EQ(s.At(0, 0), Px(RGB(255, 0, 0)));
  EXPECT_EQ(SelectObject(s.DC, pen), nullptr);
  SelectObject(s.DC, old);
}

TEST(Raster, InvalidHandlesFail) {
  HDC bogus = reinterpret_cast<HDC>(intptr_t(0x1234));
  EXPECT_FALSE(LineTo(bogus, 1, 1));
  EXPECT_EQ(GetPixel(bogus, 0, 0), CLR_INVALID);
  // BLACKNESS needs no source, so the null source DC is not the reason for the failure.
  EXPECT_FALSE(BitBlt(bogus, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(SelectObject(bogus, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetObject(bogus, 0, nullptr), 0);
  EXPECT_FALSE(DeleteDC(bogus));
  // Deleting a stock object reports success but has no effect, as the next check shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects survive
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
}

TEST(Raster, DeviceCapsOfTheScreenFormat) {
  TTestSurface s(4, 3);
  EXPECT_EQ(GetDeviceCaps(s.DC, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(s.DC, BITSPIXEL), 32);
  // For a DC with a bitmap selected, the horizontal resolution is the width of that surface.
  EXPECT_EQ(GetDeviceCaps(s.DC, HORZRES), 4);
}

TEST(Raster, PathsStrokeAndFill) {
  TTestSurface s(10, 10);
  SelectObject(s.DC, GetStockObject(BLACK_BRUSH));
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  ASSERT_TRUE(BeginPath(s.DC));
  POINT tri[] = {{0, 0}, {8, 0}, {8, 8}};
  Polygon(s.DC, tri, 3);
  // With no ink the bounds come back inverted: left and top at the surface size, right and bottom
  // at 0.
  EXPECT_EQ(s.Ink(), TRect(10, 10, 0, 0));  // nothing drawn while the path is open
  ASSERT_TRUE(EndPath(s.DC));
  ASSERT_TRUE(FillPath(s.DC));
  // The triangle lies above the diagonal, so (7, 1) is inside and (1, 7) outside.
  EXPECT_EQ(s.At(7, 1), 0u);
  EXPECT_EQ(s.At(1, 7), 0xFFFFFFu);
  EXPECT_FALSE(StrokePath(s.DC));  // the path was used up
}

}  // namespace

namespace {

TEST(Raster, PatternBrushTilesFromTheBrushOrigin) {
  TTestSurface pat(2, 2, 0);
  pat.At(0, 0) = 0xFF0000;
  HBRUSH br = CreatePatternBrush(pat.Bmp);
  TTestSurface s(4, 4);
  RECT r{0, 0, 4, 4};
  FillRect(s.DC, &r, br);
  // With the origin at (0, 0), red falls on even columns of even rows. Moving the origin right by
  // one shifts it to odd columns, so (3, 2) turns red.
  EXPECT_EQ(s.At(2, 2), 0xFF0000u);
  EXPECT_EQ(s.At(3, 2), 0u);
  SetBrushOrgEx(s.DC, 1, 0, nullptr);
  FillRect(s.DC, &r, br);
  EXPECT_EQ(s.At(3, 2), 0xFF0000u);
  DeleteObject(br);
}

TEST(Raster, EightBitDIBTakesTheNearestPaletteColour) {
  // BITMAPINFO itself has room for one colour only, so the header and both palette entries are
  // laid out in a byte buffer.
  std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bi->bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  bi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  bi->bmiColors[1] = RGBQUAD{0, 0, 200, 0};  // a dark red
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  // The palette has no pure red. The dark red is 55 away and black 255, so index 1 is stored and
  // its colour returned.
  EXPECT_EQ(SetPixel(dc, 1, 0, RGB(255, 0, 0)), RGB(200, 0, 0));
  EXPECT_EQ(static_cast<uint8_t*>(bits)[1], 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
}

TEST(Raster, ArcDirectionChoosesTheHalf) {
  for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
    SCOPED_TRACE(dir);
    TTestSurface s(21, 21);
    SetArcDirection(s.DC, dir);
    Arc(s.DC, 0, 0, 21, 21, 20, 10, 0, 10);  // right to left
    TRect ink = s.Ink();
    // Both arcs share the end points on row 10, the middle of 21, so the bounds allow for that row
    // and a little more.
    if (dir == AD_COUNTERCLOCKWISE) EXPECT_LE(ink.Bottom, 12);  // over the top
    else EXPECT_GE(ink.Top, 9);                                 // under the bottom
  }
}

TEST(Raster, GetDIBitsDescribesTheBitmap) {
  TTestSurface s(5, 3);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // Without a buffer and with a zero bit count, the call fills in the header instead of copying
  // pixels. The image size is 5 x 4 bytes x 3 rows, or 60.
  EXPECT_EQ(GetDIBits(s.DC, s.Bmp, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 3);
  EXPECT_EQ(bi.bmiHeader.biWidth, 5);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 60u);
}

}  // namespace
