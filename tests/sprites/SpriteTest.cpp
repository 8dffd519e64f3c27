// SPDX-License-Identifier: MIT
#include "SpriteFixtures.h"

#include "graphics/FancyHelper.h"
#include "sprites/Sprite.h"
#include "graphics/Image.h"
#include "sprites/SpriteArray.h"

#include <gtest/gtest.h>

#include <thread>

using namespace brix;
using brix::test::Canvas;
using lang::Rectangle;

namespace {

// Steps once and reports what the step gave.
struct Stepped {
    // What step returned; area says something about the step only when this is true.
    bool changed;
    Rectangle area;
};

// The collector starts empty on each call, so area holds this step's own output and nothing from
// earlier ones.
Stepped stepOnce(Sprite& sprite, int tick = 0)
{
    Rectangle out;
    const bool changed = sprite.step(tick, out);
    return { changed, out };
}

// Setting the image can mark an area as dirty. The step at the end uses that up, so a test sees
// only the changes it makes itself.
lang::Ref<Sprite> spriteOf(int width, int height, uint32_t colour = 0xFF00FF00)
{
    auto sprite = lang::make<Sprite>();
    // The reference returned by makeFilled ends with this statement, so the helper relies on the
    // sprite keeping the image alive.
    sprite->setImage(test::makeFilled(width, height, colour).get());
    stepOnce(*sprite); // start from a clean slate
    return sprite;
}

} // namespace

TEST(SpriteTest, NewSpriteIsVisibleAtTheOriginWithoutImage)
{
    Sprite sprite;
    EXPECT_TRUE(sprite.isVisible());
    // Both flags start out true: a new sprite needs no step before it counts as shown.
    EXPECT_TRUE(sprite.isShownNow());
    EXPECT_EQ(sprite.getX(), 0);
    EXPECT_EQ(sprite.getWidth(), 0);
    EXPECT_EQ(sprite.getFancyHelper(), nullptr);
    EXPECT_TRUE(sprite.isInstanceOf("SpriteBase"));
    EXPECT_FALSE(stepOnce(sprite).changed);
}

TEST(SpriteTest, MoveDirtiesOldAndNewPlaceOnce)
{
    auto sprite = spriteOf(10, 10);
    sprite->setLocation(20, 0);
    const Stepped first = stepOnce(*sprite);
    EXPECT_TRUE(first.changed);
    // The old place (0, 0, 10, 10) and the new one (20, 0, 10, 10) are joined into one box, gap
    // included.
    EXPECT_EQ(first.area, Rectangle(0, 0, 30, 10));
    EXPECT_FALSE(stepOnce(*sprite).changed);

    sprite->moveBy(0, 5);
    // moveBy is relative: the sprite goes from (20, 0) to (20, 5), and the two places together are
    // 15 high.
    EXPECT_EQ(stepOnce(*sprite).area, Rectangle(20, 0, 10, 15));
}

TEST(SpriteTest, StepMergesIntoWhatTheCallerCollected)
{
    auto sprite = spriteOf(10, 10);
    sprite->setLocation(50, 50);
    Rectangle out(0, 0, 5, 5);
    ASSERT_TRUE(sprite->step(0, out));
    // Three areas are joined: the caller's 5 by 5, the old place at the origin and the new place,
    // which ends at 60, 60.
    EXPECT_EQ(out, Rectangle(0, 0, 60, 60));

    // An empty collector is taken over, not pulled to the origin.
    sprite->moveBy(1, 0);
    Rectangle empty(0, 0, 0, 0);
    ASSERT_TRUE(sprite->step(0, empty));
    // The move by one pixel covers x 50 to 60, hence width 11. Had the empty rectangle been joined
    // as a point at the origin, the result would start at 0, 0.
    EXPECT_EQ(empty, Rectangle(50, 50, 11, 10));
}

TEST(SpriteTest, HiddenSpritesDirtyNothingUntilShown)
{
    auto sprite = spriteOf(10, 10);
    sprite->setVisible(false);
    // Hiding takes effect in the step, which reports the place to be painted over.
    EXPECT_EQ(stepOnce(*sprite).area, Rectangle(0, 0, 10, 10)); // the area it leaves
    EXPECT_FALSE(sprite->isShownNow());

    sprite->setLocation(40, 40);
    sprite->setTag(3);
    // Moving and tagging a hidden sprite leaves nothing behind for later steps either.
    EXPECT_FALSE(stepOnce(*sprite).changed);

    sprite->setVisible(true);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_FALSE(sprite->isShownNow()); // only step shows it
    const Stepped shown = stepOnce(*sprite);
    EXPECT_TRUE(shown.changed);
    // Only the new place is reported; the one at the origin was already given up when the sprite
    // was hidden.
    EXPECT_EQ(shown.area, Rectangle(40, 40, 10, 10));
    EXPECT_TRUE(sprite->isShownNow());

    sprite->setVisible(true); // no change, no repaint
    EXPECT_FALSE(stepOnce(*sprite).changed);
}

TEST(SpriteTest, UpdateAddsTheAreaToTheRegion)
{
    auto sprite = spriteOf(10, 10);
    sprite->setLocation(100, 100);
    lang::Region region;
    region.addRect(0, 0, 1, 1);
    Rectangle out;
    EXPECT_TRUE(sprite->update(0, out, region));
    // The step joins the old place at the origin with the new one into (0, 0, 110, 110). The
    // region must therefore contain 105, 105, while 110, 110 is the first point beyond the edge.
    EXPECT_TRUE(region.intersects(Rectangle(105, 105, 1, 1)));
    EXPECT_TRUE(region.intersects(Rectangle(0, 0, 1, 1)));        // what it held before
    EXPECT_FALSE(region.intersects(Rectangle(110, 110, 1, 1)));
}

TEST(SpriteTest, PaintFollowsShownNowNotVisible)
{
    Canvas canvas(4, 4);
    auto sprite = spriteOf(2, 2, 0xFFFF0000);
    sprite->setVisible(false);
    // Painting goes by the state the last step left, so a picture painted between two steps still
    // matches the areas reported so far.
    sprite->paint(*canvas.g); // still shown until the next step
    EXPECT_EQ(canvas.at(1, 1), 0xFFFF0000u);

    canvas.clear();
    stepOnce(*sprite);
    sprite->paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 0);
}

TEST(SpriteTest, ClipRectangleCutsBoundsAndPaint)
{
    Canvas canvas(12, 12);
    auto sprite = spriteOf(10, 10, 0xFF0000FF);
    const Rectangle clip(5, 5, 2, 2);
    sprite->setClip(&clip);
    // The bounds are the 10 by 10 image cut to the clip, not the full image area.
    EXPECT_EQ(sprite->getBounds(), Rectangle(5, 5, 2, 2));
    // Old and new bounds are joined, so the pixels that the clip now hides are repainted too.
    EXPECT_EQ(stepOnce(*sprite).area, Rectangle(0, 0, 10, 10)); // the unclipped area it had before
    sprite->paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 4);
    EXPECT_EQ(canvas.at(5, 5), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(6, 6), 0xFF0000FFu);

    auto kept = sprite->getClip();
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, clip);
    sprite->setClip(nullptr);
    EXPECT_EQ(sprite->getClip(), nullptr);
    // Removing the clip brings the full bounds back, because the sprite's own size was never
    // changed.
    EXPECT_EQ(sprite->getBounds(), Rectangle(0, 0, 10, 10));
}

TEST(SpriteTest, ExcludeRectangleLeavesAHole)
{
    Canvas canvas(10, 10);
    auto sprite = spriteOf(10, 10, 0xFF0000FF);
    const Rectangle hole(2, 2, 3, 3);
    sprite->setExclude(&hole);
    // Unlike the clip, the hole does not change the bounds, so a caller that needs the change on
    // screen has to mark the area itself.
    EXPECT_FALSE(stepOnce(*sprite).changed); // excluding does not repaint
    sprite->paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 100 - 9);
    EXPECT_EQ(canvas.at(3, 3), 0u);
    // The hole covers 2 to 4 in both directions, so 5, 5 is the first diagonal pixel painted
    // again.
    EXPECT_EQ(canvas.at(5, 5), 0xFF0000FFu);
}

TEST(SpriteTest, ContainsIsHalfOpen)
{
    auto sprite = spriteOf(10, 5);
    sprite->setLocation(10, 20);
    // At 10, 20 with size 10 by 5 the sprite covers x 10 to 19 and y 20 to 24; the right and
    // bottom edges already belong to the neighbour.
    EXPECT_TRUE(sprite->contains(10, 20));
    EXPECT_TRUE(sprite->contains(19, 24));
    EXPECT_FALSE(sprite->contains(20, 20));
    EXPECT_FALSE(sprite->contains(10, 25));
}

TEST(SpriteTest, CloneCopiesLookButNotPlaceOrEffects)
{
    auto sprite = spriteOf(8, 6);
    sprite->setLocation(40, 50);
    sprite->setTag(7);
    sprite->setColorScales(64, 128, 128, 128);
    const Rectangle clip(40, 50, 4, 4);
    sprite->setClip(&clip);

    lang::Ref<Sprite> copy = sprite->clone();
    EXPECT_TRUE(copy->isInstanceOf("Sprite"));
    EXPECT_EQ(copy->getX(), 0);
    EXPECT_EQ(copy->getY(), 0);
    EXPECT_EQ(copy->getTag(), 0);
    // The image is shared, being the same pointer in both sprites, while position, tag and effects
    // start afresh.
    EXPECT_EQ(copy->getImage(), sprite->getImage());
    EXPECT_EQ(copy->getWidth(), 8);
    EXPECT_EQ(copy->getHeight(), 6);
    EXPECT_EQ(copy->getFancyHelper(), nullptr);
    ASSERT_TRUE(copy->getClip());
    EXPECT_NE(copy->getClip().get(), sprite->getClip().get()); // a copy, not a share
    // The clip keeps its coordinates even though the copy sits at the origin.
    EXPECT_EQ(*copy->getClip(), clip);
}

TEST(SpriteTest, EffectsApplyWhenDrawingIntoAnImage)
{
    Canvas canvas(4, 4);
    auto sprite = spriteOf(2, 2, 0xFF800000);
    sprite->setColorScales(128, 256, 128, 128);
    sprite->paint(*canvas.g);
    // 128 is the neutral scale, so 256 doubles red: 0x80 becomes 256 and is capped at 0xFF.
    EXPECT_EQ(canvas.at(0, 0), 0xFFFF0000u);
    // The context's effects are reset after the draw.
    EXPECT_EQ(canvas.g->getFancyHelper()->redScale, 128);
}

TEST(SpriteTest, DropShadowIsPartOfTheRepaintedArea)
{
    Canvas canvas(8, 8);
    // A shadow darkens what lies under it, so it takes a light background to measure it.
    canvas.g->setColor(Color(255, 255, 255));
    canvas.g->fillRect(0, 0, 8, 8);
    auto sprite = spriteOf(2, 2, 0xFF000000);
    EXPECT_TRUE(sprite->setShadow(3, 3, true));
    // The 2 by 2 image and its shadow, shifted by 3, together reach from 0 to 5.
    EXPECT_EQ(sprite->getBounds(), Rectangle(0, 0, 5, 5));
    EXPECT_TRUE(sprite->contains(1, 1));
    EXPECT_FALSE(sprite->contains(4, 4)); // the shadow is not hit
    sprite->paint(*canvas.g);
    // The black shadow is half transparent here, so white drops to the middle grey.
    EXPECT_EQ(canvas.at(3, 3), 0xFF808080u);
    EXPECT_EQ(canvas.at(0, 0), 0xFF000000u);
}

TEST(SpriteTest, FindEdgeScansFromEachSide)
{
    // A 6 x 6 image with an opaque block at columns 2..3, rows 1..4.
    auto image = test::makeImage(6, 6, [](int x, int y) { return x >= 2 && x <= 3 && y >= 1 && y <= 4 ? 0xFF000000u : 0x10000000u; });
    Sprite sprite;
    sprite.setImage(image.get());
    sprite.setLocation(100, 200);

    struct Case {
        // T and B scan a column from the top or the bottom, L and R a row from the left or the
        // right.
        char side;
        int x, y;
        bool found;
        int expected;
    };
    // Coordinates include the sprite's location. Column 102 is image column 2, whose first opaque
    // row is 1, hence 201. Column 100 and row 200 meet only background, so nothing is found there.
    const Case cases[] = {
        { 'T', 102, 0, true, 201 },
        { 'B', 103, 0, true, 204 },
        { 'L', 0, 203, true, 102 },
        { 'R', 0, 203, true, 103 },
        { 'T', 100, 0, false, 0 },
        { 'L', 0, 200, false, 0 },
    };
    for (const Case& c : cases) {
        // findEdge writes its result into its arguments, so each case works on copies: y receives
        // it for T and B, x for L and R.
        int x = c.x;
        int y = c.y;
        EXPECT_EQ(sprite.findEdge(x, y, c.side, 0x10), c.found) << c.side << " " << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(c.side == 'T' || c.side == 'B' ? y : x, c.expected) << c.side;
        }
    }
    // The low alpha of the background counts once the threshold is below it.
    int x = 100;
    int y = 0;
    // A pixel counts when its alpha is above the threshold. The background's 0x10 fails against
    // 0x10 but passes against 0x0F, so the scan stops at the first row.
    EXPECT_TRUE(sprite.findEdge(x, y, 'T', 0x0F));
    EXPECT_EQ(y, 200);
}

TEST(SpriteTest, IsOpaqueAtReadsTheImageAlpha)
{
    auto image = test::makeImage(4, 4, [](int x, int) { return x < 2 ? 0x01000000u : 0x00FFFFFFu; });
    Sprite sprite;
    sprite.setImage(image.get());
    sprite.setLocation(10, 10);
    // Any alpha above zero is enough, here 1. A pixel with alpha 0 fails even though its colour is
    // white, and so does each point outside the image.
    EXPECT_TRUE(sprite.isOpaqueAt(11, 13));
    EXPECT_FALSE(sprite.isOpaqueAt(12, 13));
    EXPECT_FALSE(sprite.isOpaqueAt(9, 10));
    EXPECT_FALSE(sprite.isOpaqueAt(14, 10));
}

TEST(SpriteTest, SuspendFreesThePixelsAndKeepsTheRest)
{
    auto sprite = spriteOf(3, 3);
    sprite->setLocation(5, 5);
    // Uses up the dirt from the move, so that the later step can show that suspending adds none.
    stepOnce(*sprite);
    sprite->suspend();
    EXPECT_FALSE(sprite->getImage()->isLoaded());
    EXPECT_EQ(sprite->getWidth(), 3);
    EXPECT_FALSE(stepOnce(*sprite).changed);
    Canvas canvas(10, 10);
    sprite->paint(*canvas.g); // harmless without pixels
    EXPECT_EQ(canvas.countOpaque(), 0);
}

TEST(SpriteTest, DirtyAreaSurvivesConcurrentInvalidation)
{
    // A thread that is not the renderer marks areas while the renderer steps:
    // every area marked must reach some step's output.
    Sprite sprite;
    Rectangle collected;
    // The thread holds a reference to the sprite, so it must be joined before the sprite goes out
    // of scope. Only the main thread touches collected.
    std::thread marker([&sprite] {
        // i % 100 runs over columns 0 to 99 and i / 20 over rows 0 to 99, so all the marks
        // together span exactly 100 by 100.
        for (int i = 0; i < 2000; ++i)
            sprite.addDirty(Rectangle(i % 100, i / 20, 1, 1));
    });
    for (int tick = 0; tick < 2000; ++tick)
        sprite.step(tick, collected);
    marker.join();
    // Marks made after the loop's last step are still waiting; this step, run after the join,
    // gathers them.
    sprite.step(0, collected);
    EXPECT_EQ(collected, Rectangle(0, 0, 100, 100));
}

TEST(SpriteArrayTest, HoldsSpritesByIndex)
{
    SpriteArray sprites(3);
    Sprite a;
    sprites.set(1, &a);
    EXPECT_EQ(sprites.at(1), &a);
    // A slot that was never set reads as null.
    EXPECT_EQ(sprites.at(0), nullptr);
    EXPECT_TRUE(sprites.isInstanceOf("ObjectArray"));
}

TEST(ImageArrayTest, ListsTheImagesForInit)
{
    ImageArray images(2);
    auto image = test::makeFilled(3, 2, 0xFF000000);
    images.set(1, image.get());
    EXPECT_TRUE(images.isInstanceOf("ObjectArray"));
    const std::vector<Image*> list = imagesOf(images);
    ASSERT_EQ(list.size(), 2u);
    // Empty slots stay in the list as null, so positions in the list match those in the array.
    EXPECT_EQ(list[0], nullptr);
    Sprite sprite;
    // The span skips the null entry so that the real image comes first; the two numbers become the
    // position.
    sprite.init(std::span<Image* const>(list).subspan(1), std::vector<int32_t> { 4, 5 });
    EXPECT_EQ(sprite.getWidth(), 3);
    EXPECT_EQ(sprite.getX(), 4);
}
