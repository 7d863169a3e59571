/*
 * Checks the GDI region calls by building small regions with known corners and comparing the
 * results with rectangles worked out by hand. RectsOf reads a region back as its list of
 * rectangles, so the combine and region data tests can compare exact shapes and their order; other
 * tests look through the bounding box, hit tests or a painted surface. Regions are plain handles,
 * so a test deletes what it creates after the last use. Rectangles are half-open throughout: the
 * right and bottom edges lie outside.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"

namespace {

// The first GetRegionData call has no buffer and returns the size in bytes; the second fills a
// buffer of that size. The rectangles follow the header, and copying them into a vector lets them
// outlive the buffer.
std::vector<TRect> RectsOf(HRGN R) {
  DWORD n = GetRegionData(R, 0, nullptr);
  std::vector<char> buf(n);
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(R, n, d), n);
  auto* r = reinterpret_cast<TRect*>(d->Buffer);
  return std::vector<TRect>(r, r + d->rdh.nCount);
}

struct TCombineCase {
  const char* Id;
  int Mode;
  int Type;
  std::vector<TRect> Rects;
};

class CombineRgnTest : public ::testing::TestWithParam<TCombineCase> {};

// Two overlapping squares: A = (0,0)-(4,4), B = (2,2)-(6,6).
TEST_P(CombineRgnTest, GivesBandedRectangles) {
  // d starts empty because CombineRgn writes into an existing region and does not create one.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, GetParam().Mode), GetParam().Type);
  EXPECT_EQ(RectsOf(d), GetParam().Rects);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

// Bands are cut where a square starts or ends. For Or, y 0-2 holds A alone (x 0-4), y 2-4 holds
// both (x 0-6) and y 4-6 holds B alone (x 2-6). Xor drops the shared x 2-4 from the middle band,
// which leaves two rectangles there.
INSTANTIATE_TEST_SUITE_P(
    Regions, CombineRgnTest,
    ::testing::Values(
        TCombineCase{"And", RGN_AND, SIMPLEREGION, {{2, 2, 4, 4}}},
        TCombineCase{"Or", RGN_OR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
        TCombineCase{"Xor", RGN_XOR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
        TCombineCase{"Diff", RGN_DIFF, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}}},
        TCombineCase{"Copy", RGN_COPY, SIMPLEREGION, {{0, 0, 4, 4}}}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(Regions, CombineIntoASourceAndEmptyResults) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(10, 10, 12, 12);
  // The destination is also the first source. The two squares lie apart, so their intersection is
  // empty.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
  EXPECT_EQ(box, TRect(0, 0, 0, 0));
  EXPECT_EQ(CombineRgn(a, a, b, 99), ERROR);
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_OR), ERROR);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Regions, HitTestsExcludeRightAndBottom) {
  HRGN r = CreateRectRgn(1, 1, 5, 3);
  // The region covers x 1-4 and y 1-2, so (4,2) is its last pixel while x = 5 and y = 3 are
  // already outside.
  struct { int X, Y; bool In; } cases[] = {{1, 1, true}, {4, 2, true}, {5, 2, false}, {4, 3, false}, {0, 1, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    EXPECT_EQ(bool(PtInRegion(r, c.X, c.Y)), c.In);
  }
  // touch starts at the excluded edge x = 5 and shares no pixel; over shares just (4,2).
  RECT touch{5, 0, 8, 8}, over{4, 2, 8, 8};
  EXPECT_FALSE(RectInRegion(r, &touch));
  EXPECT_TRUE(RectInRegion(r, &over));
  OffsetRgn(r, 10, 0);
  EXPECT_TRUE(PtInRegion(r, 11, 1));
  EXPECT_FALSE(PtInRegion(r, 1, 1));
  DeleteObject(r);
}

TEST(Regions, EllipticAndRoundRegionsStayInsideTheirRectangles) {
  // The unary plus turns both lambdas into plain function pointers, which gives the list a single
  // element type.
  for (auto* make : {+[] { return CreateEllipticRgn(2, 3, 12, 9); }, +[] { return CreateRoundRectRgn(2, 3, 12, 9, 4, 4); }}) {
    HRGN r = make();
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box, TRect(2, 3, 11, 8));  // one pixel in from the right and bottom, as in Windows
    EXPECT_FALSE(PtInRegion(r, 2, 3));  // the corner is cut off
    EXPECT_TRUE(PtInRegion(r, 7, 6));
    DeleteObject(r);
  }
}

TEST(Regions, EllipticRegionBoxesAsInWindows) {
  // A box one pixel wide shrinks to nothing once the right edge moves in by one, whatever its
  // height. Swapped corners, (64,64) to (0,0), must give the same region as ordered ones.
  struct {
    int L, T, R, B, Type;
    TRect Box;
  } cases[] = {{0, 0, 64, 64, COMPLEXREGION, {0, 0, 63, 63}}, {10, 10, 11, 11, NULLREGION, {0, 0, 0, 0}},
               {10, 10, 11, 30, NULLREGION, {0, 0, 0, 0}}, {64, 64, 0, 0, COMPLEXREGION, {0, 0, 63, 63}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.R);
    for (HRGN r : {CreateEllipticRgn(c.L, c.T, c.R, c.B), CreateRoundRectRgn(c.L, c.T, c.R, c.B, 20, 20)}) {
      RECT box{};
      EXPECT_EQ(GetRgnBox(r, &box), c.Type);
      EXPECT_EQ(box, c.Box);
      DeleteObject(r);
    }
  }
}

TEST(Regions, PolygonFillModes) {
  // A five-pointed star drawn in one stroke: its centre is inside only under WINDING.
  POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  // Two edges running the same way lie on either side of the centre: the even count is outside
  // under ALTERNATE, while the winding number of 2 is inside under WINDING.
  EXPECT_FALSE(PtInRegion(alt, 10, 10));
  EXPECT_TRUE(PtInRegion(wind, 10, 10));
  EXPECT_TRUE(PtInRegion(alt, 10, 3));
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST(Regions, RegionDataRoundTripAndEquality) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), u = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(u, a, b, RGN_OR);
  DWORD n = GetRegionData(u, 0, nullptr);
  std::vector<char> buf(n);
  GetRegionData(u, n, reinterpret_cast<RGNDATA*>(buf.data()));
  HRGN copy = ExtCreateRegion(nullptr, n, reinterpret_cast<RGNDATA*>(buf.data()));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(EqualRgn(u, copy));
  EXPECT_FALSE(EqualRgn(a, copy));
  for (HRGN h : {a, b, u, copy}) DeleteObject(h);
}

TEST(Regions, ExtCreateRegionUnionsOverlappingRectangles) {
  // Laid out like RGNDATA, header first and rectangles straight after, so that its address can be
  // passed as one.
  struct {
    RGNDATAHEADER h;
    RECT r[2];
  } data{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 0, {0, 0, 0, 0}}, {{0, 0, 4, 4}, {2, 0, 6, 4}}};
  HRGN r = ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RectsOf(r), (std::vector<TRect>{{0, 0, 6, 4}}));
  DeleteObject(r);
}

TEST(Regions, MalformedRegionDataIsRefused) {
  struct {
    RGNDATAHEADER h;
    RECT r[1];
  } data{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1000, 0, {0, 0, 0, 0}}, {{0, 0, 4, 4}}};
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);  // count too big
  // The count is valid again, so the header size is now the only field that differs from accepted
  // data.
  data.h.nCount = 1;
  data.h.dwSize = 20;
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);
  data.h.dwSize = sizeof(RGNDATAHEADER);
  data.h.iType = 2;
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, 8, reinterpret_cast<RGNDATA*>(&data)), nullptr);
}

TEST(Regions, StaleHandlesAreRefused) {
  HRGN r = CreateRectRgn(0, 0, 2, 2);
  ASSERT_TRUE(DeleteObject(r));
  EXPECT_FALSE(DeleteObject(r));
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  EXPECT_EQ(OffsetRgn(r, 1, 1), ERROR);
}

TEST(Regions, FillAndFrameRegion) {
  TTestSurface s(8, 6);
  HRGN r = CreateRectRgn(1, 1, 7, 5);
  HBRUSH black = CreateSolidBrush(0);
  FrameRgn(s.DC, r, black, 1, 1);
  EXPECT_EQ(s.Picture(),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
  FillRgn(s.DC, r, black);
  EXPECT_EQ(s.Ink(), TRect(1, 1, 7, 5));
  DeleteObject(black);
  DeleteObject(r);
}

}  // namespace
