/*
 * Checks the rectangle helpers against fixed numbers: hit testing, size and corners, emptiness,
 * intersection, union, subtraction and in-place changes. Rectangles are half-open: left and top
 * belong to them, right and bottom do not, and one whose right or bottom does not exceed its left
 * or top is empty. The two-rectangle operations share a table type and compare both the returned
 * flag and the rectangle written.
 */
#include <gtest/gtest.h>

#include "Types.h"

namespace {

TEST(Rect, PtInRectExcludesRightAndBottomEdges) {
  const TRect r = Rect(10, 20, 30, 40);
  struct Case {
    TPoint P;
    bool In;
  } cases[] = {
      {{10, 20}, true},  {{29, 39}, true},  {{30, 20}, false}, {{10, 40}, false},
      {{9, 25}, false},  {{15, 19}, false}, {{30, 40}, false}, {{20, 30}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << "," << c.P.Y);
    EXPECT_EQ(PtInRect(r, c.P), c.In);
  }
  EXPECT_FALSE(PtInRect(Rect(5, 5, 5, 9), Point(5, 6)));  // empty rectangles hold nothing
}

TEST(Rect, BoundsWidthHeightAndCorners) {
  TRect r = Bounds(3, 4, 10, 20);
  EXPECT_EQ(r, Rect(3, 4, 13, 24));
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(r.TopLeft(), Point(3, 4));
  EXPECT_EQ(r.BottomRight(), Point(13, 24));
  // Halfway between the edges: (3 + 13) / 2 = 8 and (4 + 24) / 2 = 14.
  EXPECT_EQ(CenterPoint(r), Point(8, 14));
  EXPECT_EQ(Rect(Point(1, 2), Point(3, 4)), Rect(1, 2, 3, 4));
}

TEST(Rect, IsRectEmpty) {
  EXPECT_TRUE(IsRectEmpty(Rect(0, 0, 0, 10)));
  EXPECT_TRUE(IsRectEmpty(Rect(0, 0, 10, 0)));
  EXPECT_TRUE(IsRectEmpty(Rect(5, 5, 2, 9)));  // inverted
  EXPECT_FALSE(IsRectEmpty(Rect(0, 0, 1, 1)));
}

// Expected is compared even when Result is false, since the operations must then write an all-zero
// rectangle.
struct TwoRectCase {
  const char* Id;
  TRect A, B;
  bool Result;
  TRect Expected;
};

TEST(Rect, IntersectRect) {
  const TwoRectCase cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
      {"touching edges give nothing", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},
      {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, {0, 0, 0, 0}},
      {"empty source", {0, 0, 0, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // Filled with 99s so that a result left unwritten on failure cannot pass for the expected
    // zeros.
    TRect d(99, 99, 99, 99);
    EXPECT_EQ(IntersectRect(d, c.A, c.B), c.Result);
    EXPECT_EQ(d, c.Expected);
  }
}

TEST(Rect, UnionRect) {
  const TwoRectCase cases[] = {
      {"two", {0, 0, 10, 10}, {5, 20, 15, 25}, true, {0, 0, 15, 25}},
      {"first empty is ignored", {-50, -50, -50, -50}, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
      {"second empty is ignored", {1, 2, 3, 4}, {100, 100, 100, 200}, true, {1, 2, 3, 4}},
      {"both empty", {1, 1, 1, 1}, {5, 5, 4, 4}, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TRect d;
    EXPECT_EQ(UnionRect(d, c.A, c.B), c.Result);
    EXPECT_EQ(d, c.Expected);
  }
}

// The result must be one rectangle, so B cuts something off only if it spans A fully in one
// direction and covers an edge in the other. A hole or a middle band would leave several pieces,
// and A stays whole.
TEST(Rect, SubtractRect) {
  const TwoRectCase cases[] = {
      {"cut off the top", {0, 0, 10, 10}, {-5, -5, 15, 4}, true, {0, 4, 10, 10}},
      {"cut off the right", {0, 0, 10, 10}, {6, -1, 20, 11}, true, {0, 0, 6, 10}},
      {"hole in the middle keeps all", {0, 0, 10, 10}, {3, 3, 6, 6}, true, {0, 0, 10, 10}},
      {"band through the middle keeps all", {0, 0, 10, 10}, {-1, 4, 11, 6}, true, {0, 0, 10, 10}},
      {"covered", {0, 0, 10, 10}, {-1, -1, 11, 11}, false, {0, 0, 0, 0}},
      {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, true, {0, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TRect d;
    EXPECT_EQ(SubtractRect(d, c.A, c.B), c.Result);
    EXPECT_EQ(d, c.Expected);
  }
}

TEST(Rect, OffsetInflateSetCopy) {
  TRect r = Rect(1, 2, 3, 4);
  OffsetRect(r, 10, -2);
  EXPECT_EQ(r, Rect(11, 0, 13, 2));
  // Each side moves outward: left 11 - 2 = 9, right 13 + 2 = 15, top 0 - 1 = -1, bottom 2 + 1 = 3.
  InflateRect(r, 2, 1);
  EXPECT_EQ(r, Rect(9, -1, 15, 3));
  InflateRect(r, -3, -2);  // a negative amount shrinks, and may invert
  EXPECT_EQ(r, Rect(12, 1, 12, 1));
  EXPECT_TRUE(IsRectEmpty(r));
  TRect c;
  CopyRect(c, Rect(5, 6, 7, 8));
  EXPECT_TRUE(EqualRect(c, Rect(5, 6, 7, 8)));
  SetRect(c, 0, 1, 2, 3);
  EXPECT_EQ(c, Rect(0, 1, 2, 3));
  SetRectEmpty(c);
  EXPECT_EQ(c, TRect());
}

}  // namespace
