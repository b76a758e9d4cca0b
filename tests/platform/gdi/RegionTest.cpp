/*
 * Checks how regions are built from rectangles, combined, moved and queried. Whatever way a region
 * is made, its rectangles come out disjoint and ordered from top to bottom, with the right and
 * bottom edges outside it. Some tests compare gdi::Region values directly, while others go through
 * CRgn, whose calls also return the kind of region that results. The tests share no state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Rgn.h"

namespace {

using gdi::Region;

TEST(RegionTest, OverlappingRectanglesBecomeDisjointBands) {
  const std::vector<CRect> input = {{0, 0, 10, 10}, {5, 5, 15, 15}};
  Region r = Region::FromRects(input);
  // The list is cut at each y where an edge lies: rows 0-4 hold only the first square, rows 5-9
  // hold both and merge into x 0-15, and rows 10-14 hold only the second.
  const std::vector<CRect> expected = {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}};
  EXPECT_EQ(r.Rects(), expected);
  EXPECT_EQ(r.Bounds(), CRect(0, 0, 15, 15));
}

TEST(RegionTest, RowRunsOfAMaskMergeIntoTallRectangles) {
  // One run per row, as a mask scan produces them; equal runs stack into one rectangle.
  std::vector<CRect> rows;
  for (int y = 0; y < 4; ++y) rows.push_back(CRect(2, y, 8, y + 1));
  rows.push_back(CRect(0, 4, 8, 5));
  Region r = Region::FromRects(rows);
  // Rows 0-3 have the same x range and join into one rectangle; row 4 touches them but starts at x
  // 0, so it stays separate.
  const std::vector<CRect> expected = {{2, 0, 8, 4}, {0, 4, 8, 5}};
  EXPECT_EQ(r.Rects(), expected);
}

TEST(RegionTest, RunTouchingTheRightEdgeKeepsTheLastColumn) {
  const int width = 20;
  const std::vector<CRect> runs = {{15, 0, width, 1}};
  CRgn rgn;
  ASSERT_TRUE(rgn.CreateFromRects(runs));
  EXPECT_TRUE(rgn.PtInRegion(width - 1, 0));
  EXPECT_FALSE(rgn.PtInRegion(width, 0));
  EXPECT_FALSE(rgn.PtInRegion(14, 0));
}

TEST(RegionTest, BooleanOperations) {
  const Region a(CRect(0, 0, 10, 10));
  const Region b(CRect(5, 0, 15, 10));
  EXPECT_EQ(a.Union(b), Region(CRect(0, 0, 15, 10)));
  EXPECT_EQ(a.Intersect(b), Region(CRect(5, 0, 10, 10)));
  EXPECT_EQ(a.Subtract(b), Region(CRect(0, 0, 5, 10)));
  const std::vector<CRect> both = {{0, 0, 5, 10}, {10, 0, 15, 10}};
  // The shared strip x 5-10 drops out and leaves two pieces, so the result cannot be written as a
  // single rectangle.
  EXPECT_EQ(a.Xor(b), Region::FromRects(both));
  EXPECT_TRUE(a.Intersect(Region(CRect(20, 20, 30, 30))).Empty());
}

TEST(RegionTest, HoleCutByDifferenceIsNotContained) {
  Region frame = Region(CRect(0, 0, 10, 10)).Subtract(Region(CRect(3, 3, 7, 7)));
  EXPECT_TRUE(frame.Contains(0, 0));
  EXPECT_TRUE(frame.Contains(2, 5));
  EXPECT_FALSE(frame.Contains(3, 3));
  EXPECT_FALSE(frame.Contains(6, 6));
  EXPECT_TRUE(frame.Contains(7, 6));
  // Full-width bands above and below the hole, plus one piece on either side of it in rows 3-6.
  EXPECT_EQ(frame.Rects().size(), 4u);
}

TEST(RegionTest, OffsetMovesEveryRectangleAndTheBox) {
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(rgn.OffsetRgn(10, 20), SIMPLEREGION);
  CRect box;
  EXPECT_EQ(rgn.GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(10, 20, 14, 24));
  EXPECT_TRUE(rgn.PtInRegion(13, 23));
  EXPECT_FALSE(rgn.PtInRegion(3, 3));
}

TEST(RegionTest, RectangleRegionExcludesRightAndBottom) {
  // A control region of (0, 0)-(251, 51) shows 251 x 51 pixels, whatever size it is given later.
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 251, 51);
  EXPECT_TRUE(rgn.PtInRegion(250, 50));
  EXPECT_FALSE(rgn.PtInRegion(251, 10));
  EXPECT_FALSE(rgn.PtInRegion(10, 51));
}

TEST(RegionTest, RoundRectCutsCornersSymmetrically) {
  CRgn rgn;
  rgn.CreateRoundRectRgn(0, 0, 40, 20, 10, 10);
  CRect box;
  rgn.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 40, 20));
  for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 19}, {39, 19}}) EXPECT_FALSE(rgn.PtInRegion(x, y)) << x << "," << y;
  EXPECT_TRUE(rgn.PtInRegion(0, 10));
  EXPECT_TRUE(rgn.PtInRegion(39, 10));
  EXPECT_TRUE(rgn.PtInRegion(20, 0));
  // With an exclusive right edge, a row inset by n runs from n to 40 - n.
  EXPECT_TRUE(rgn.PtInRegion(20, 19));
  // Mirror images: every row is as wide on the left as on the right.
  for (const CRect& r : rgn.Region().Rects()) EXPECT_EQ(r.left, 40 - r.right);
}

TEST(RegionTest, CombineWithAnUncreatedRegionFails) {
  CRgn a, b, out;
  a.CreateRectRgn(0, 0, 5, 5);
  // An uncreated region is an error here, not an empty operand; RGN_COPY below reads only its
  // first source, so it accepts a null second one.
  EXPECT_EQ(out.CombineRgn(&a, &b, RGN_OR), RGN_ERROR);
  EXPECT_EQ(out.CombineRgn(&a, nullptr, RGN_COPY), SIMPLEREGION);
  b.CreateRectRgn(10, 0, 15, 5);
  EXPECT_EQ(out.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(out.CombineRgn(&a, &b, RGN_AND), NULLREGION);
}

}  // namespace
