// SPDX-License-Identifier: MIT
#include "platform/window/window_surface.h"
#include "platform/window/window_tree.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// A 100 by 80 top-level window:
//   a    (10,10)-(60,60), with c at (5,5)-(15,15) inside it
//   b    (40,20)-(90,70), above a
//   gone (0,0)-(100,80), on top of everything but hidden
class WindowTreeTest : public ::testing::Test {
protected:
    WindowTreeTest()
    {
        top = add(WindowId::none, { 0, 0, 100, 80 });
        tree.find(top)->surface = std::make_shared<WindowSurface>(100, 80);
        a = add(top, { 10, 10, 60, 60 });
        c = add(a, { 5, 5, 15, 15 });
        b = add(top, { 40, 20, 90, 70 });
        gone = add(top, { 0, 0, 100, 80 });
        tree.find(gone)->shown = false;
    }

    WindowId add(WindowId parent, Rect rect)
    {
        auto window = std::make_unique<WindowTree::Window>();
        window->id = tree.newId();
        window->parent = parent;
        window->rect = rect;
        window->shown = true;
        return tree.insert(std::move(window)).id;
    }

    WindowTree tree;
    WindowId top, a, b, c, gone;
};

TEST_F(WindowTreeTest, AHitFindsTheTopmostShownWindowUnderThePoint)
{
    const struct {
        int x, y;
        WindowId expected;
    } cases[] = {
        { 12, 12, a },
        { 20, 20, c },     // a's child, in surface coordinates
        { 50, 30, b },     // where b covers a
        { 5, 5, top },     // the hidden window takes nothing
    };
    for (const auto& hit : cases)
        EXPECT_EQ(tree.hitTest(*tree.find(top), hit.x, hit.y), hit.expected) << hit.x << "," << hit.y;
    EXPECT_EQ(tree.hitTest(*tree.find(top), 100, 10), WindowId::none); // off the surface
}

TEST_F(WindowTreeTest, AWindowShowsWhatItsSiblingsAboveAndItsChildrenLeave)
{
    const RegionData visible = tree.visibleRegion(*tree.find(a));
    EXPECT_EQ(visible.area(), 50 * 50 - 20 * 40 - 10 * 10);
    EXPECT_TRUE(visible.contains(12, 12));
    EXPECT_FALSE(visible.contains(45, 30)); // under b
    EXPECT_FALSE(visible.contains(20, 20)); // c's
    EXPECT_TRUE(tree.visibleRegion(*tree.find(gone)).isEmpty());
}

TEST_F(WindowTreeTest, InvalidatingMarksOnlyWhatShowsAndClearingLeavesNothingToPaint)
{
    tree.invalidateWhole(*tree.find(top));
    EXPECT_TRUE(tree.find(gone)->update.isEmpty());
    EXPECT_EQ(tree.find(a)->update.area(), tree.visibleRegion(*tree.find(a)).area());
    EXPECT_TRUE(tree.find(a)->erase);
    ASSERT_NE(tree.nextToPaint(), nullptr);
    tree.clearUpdates(*tree.find(top));
    EXPECT_EQ(tree.nextToPaint(), nullptr);

    // Erasing a window from the tree takes it out of its parent's stacking.
    tree.erase(b);
    EXPECT_EQ(tree.find(b), nullptr);
    EXPECT_EQ(tree.hitTest(*tree.find(top), 50, 30), a);
}

} // namespace
