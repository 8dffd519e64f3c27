// SPDX-License-Identifier: MIT
#include "runtime/Geometry.h"

#include <gtest/gtest.h>

using namespace lang;

// Checks rectangle arithmetic against results worked out by hand, and Region against the
// rectangles that were added to it. A Region with no rectangles intersects any non-empty rectangle
// tried here, so it acts as "no limit" until the first addRect, and clear brings that state back.
// Region is also tested point by point, because its stored rectangles may be cut differently from
// those added.
TEST(RectangleTest, ContainsAddIntersectAndHash)
{
    Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(9, 9));
    EXPECT_FALSE(r.contains(10, 0));

    Rectangle sum(0, 0, 10, 10);
    // The right edge is max(10, 20 + 5) = 25 and the bottom edge max(10, 5 + 10) = 15.
    sum.add(Rectangle(20, 5, 5, 10));
    EXPECT_EQ(sum, Rectangle(0, 0, 25, 15));
    Rectangle fromEmpty(30, 30, 5, 5);
    fromEmpty.add(Rectangle()); // an empty rectangle at the origin still pulls the box there
    EXPECT_EQ(fromEmpty, Rectangle(0, 0, 35, 35));

    Rectangle overlap(0, 0, 10, 10);
    overlap.intersect(Rectangle(5, 5, 10, 10));
    EXPECT_EQ(overlap, Rectangle(5, 5, 5, 5));
    Rectangle touching(0, 0, 10, 10);
    // The two share only the edge x = 10. The result is reset to all zeros and keeps no position.
    touching.intersect(Rectangle(10, 0, 5, 5));
    EXPECT_EQ(touching, Rectangle(0, 0, 0, 0));

    // Each field fills one byte here, x the highest and height the lowest.
    EXPECT_EQ(Rectangle(1, 2, 3, 4).hashCode(), 0x01020304);
    Rectangle a(1, 2, 3, 4), b(1, 2, 3, 4);
    EXPECT_TRUE(a.equals(&b));
    Object plain;
    EXPECT_FALSE(a.equals(&plain));
}

TEST(RegionTest, HoldsNothingUntilTheFirstRectangle)
{
    Region region;
    EXPECT_TRUE(region.intersects(Rectangle(500, 500, 1, 1)));
    // A rectangle without width intersects nothing, even while the region sets no limit.
    EXPECT_FALSE(region.intersects(Rectangle(0, 0, 0, 5)));
    region.addRect(0, 0, 10, 10);
    EXPECT_TRUE(region.intersects(Rectangle(5, 5, 10, 10)));
    // The region covers 0 to 9 on both axes, so a rectangle starting at 10 misses it; after the
    // offset it covers 10 to 19.
    EXPECT_FALSE(region.intersects(Rectangle(10, 10, 5, 5)));
    region.offset(10, 10);
    EXPECT_TRUE(region.intersects(Rectangle(10, 10, 5, 5)));
    region.clear();
    EXPECT_TRUE(region.intersects(Rectangle(500, 500, 1, 1)));
    EXPECT_EQ(region.getHandle(), nullptr);
}

TEST(RegionTest, RectanglesStayDisjointAndCoverTheUnion)
{
    // Overlapping additions must not leave overlapping rectangles: a clip
    // blends once per rectangle, and an overlap would blend twice.
    const Rectangle added[] = { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 2, 2, 3, 3 }, { -4, 8, 30, 2 }, { 9, 0, 1, 20 } };
    Region region;
    for (const Rectangle& r : added)
        region.addRect(r);
    auto rects = region.rects();
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].overlaps(rects[j])) << i << " " << j;
    // The grid leaves a margin around everything added, which spans x from -4 to 25 and y from 0
    // to 19, so stray coverage outside shows up too.
    for (int y = -6; y < 22; ++y)
        for (int x = -6; x < 32; ++x) {
            bool inAny = false;
            for (const Rectangle& r : added)
                inAny = inAny || r.contains(x, y);
            int covering = 0;
            for (const auto& r : rects)
                covering += r.contains(x, y);
            // Exactly one: (7, 7) lies in the first two added rectangles but may be covered only
            // once.
            EXPECT_EQ(covering, inAny ? 1 : 0) << x << "," << y;
        }

    // Touching halves merge back into one rectangle.
    Region halves;
    halves.addRect(0, 0, 5, 4);
    halves.addRect(5, 0, 5, 4);
    ASSERT_EQ(halves.rects().size(), 1u);
    EXPECT_EQ(halves.rects()[0], (platform::Rect { 0, 0, 10, 4 }));
}
