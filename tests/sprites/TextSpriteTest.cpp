// SPDX-License-Identifier: MIT
#include "SpriteFixtures.h"

#include "graphics/Font.h"
#include "sprites/TextSprite.h"

#include <gtest/gtest.h>

#include <set>

using namespace brix;
using brix::test::Canvas;
using lang::Rectangle;

namespace {

// Goes through the default face instead of a fixed font name, so the tests compare with measured
// metrics or loose limits and not with exact pixel counts.
lang::Ref<Font> arial(int size = 16) { return lang::make<Font>(lang::String(getDefaultFace()), 0, size); }

// The opaque pixels of a canvas and the colours among them.
struct Ink {
    int pixels = 0;
    std::set<uint32_t> colours;
    // The smallest box around all counted pixels; it stays empty when there are none.
    Rectangle box;
};

// Skips fully transparent pixels and those equal to ignore, which is compared with its alpha.
// Colours are collected without alpha, so partly covered edge pixels count under their plain
// colour.
Ink inkOf(const Canvas& canvas, uint32_t ignore = 0)
{
    Ink ink;
    for (int y = 0; y < canvas.image->getHeight(); ++y)
        for (int x = 0; x < canvas.image->getWidth(); ++x) {
            const uint32_t p = canvas.at(x, y);
            if ((p >> 24) == 0 || p == ignore)
                continue;
            ++ink.pixels;
            ink.colours.insert(p & 0x00FFFFFF);
            // Joins one-pixel rectangles into the box the same way sprites join their dirty areas.
            // The first pixel has to replace the empty box, or the box would reach back to the
            // origin.
            Sprite::mergeDirty(ink.box, Rectangle(x, y, 1, 1));
        }
    return ink;
}

} // namespace

TEST(TextSpriteTest, SizeFollowsTheTextAndBoundsTheAlignment)
{
    auto font = arial();
    auto metrics = font->getMetrics();
    TextSprite text(font.get(), Color(0, 0, 0), Color(255, 255, 255), false, false);
    text.setText("Brixfall");
    // The sprite is 4 pixels wider and 2 higher than the measured text.
    const int width = metrics->stringWidth("Brixfall") + 4;
    const int height = metrics->getHeight() + 2;
    EXPECT_EQ(text.getWidth(), width);
    EXPECT_EQ(text.getHeight(), height);

    text.setLocation(100, 50);
    const struct {
        int alignment, left;
    } cases[] = { { 0, 100 }, { 1, 100 - width / 2 }, { 2, 100 - width } };
    for (const auto& c : cases) {
        text.setAlignment(c.alignment);
        // The location is near the baseline, not the top: with a height of 20 and y 50 the bounds
        // run from 32 to 52. Alignment moves only the left edge, by nothing, half the width or the
        // full width.
        EXPECT_EQ(text.getBounds(), Rectangle(c.left, 50 - height + 2, width, height)) << c.alignment;
    }
    text.setAlignment(0);
    text.setCaret(true);
    // No step has run, so the caret is not yet drawn; its room is added as soon as it is enabled.
    EXPECT_EQ(text.getBounds().width, width + metrics->stringWidth("|"));
}

TEST(TextSpriteTest, WithoutFontThereIsNothing)
{
    TextSprite text;
    text.setText("hello");
    EXPECT_EQ(text.getWidth(), 0);
    Rectangle out;
    // Without a font, both the step and the paint have to run through quietly.
    text.step(0, out);
    Canvas canvas(40, 40);
    text.paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 0);
}

TEST(TextSpriteTest, CaretTogglesEveryTwentyTicks)
{
    auto font = arial();
    TextSprite text(font.get(), Color(0, 0, 0), Color(255, 255, 255), false, false);
    text.setText("name");
    text.setCaret(true);
    Rectangle out;
    text.step(0, out);
    std::vector<int> toggles;
    bool shown = text.isCaretShown();
    EXPECT_TRUE(shown); // tick 0 turned it on
    for (int tick = 1; tick <= 100; ++tick) {
        // step merges into the rectangle it gets, so it is emptied to keep one tick's area out of
        // the next.
        out.set(0, 0, 0, 0);
        const bool changed = text.step(tick, out);
        // A repaint must come exactly with a toggle: a missing one leaves a stale caret on screen,
        // and an extra one repaints for nothing.
        if (text.isCaretShown() != shown) {
            toggles.push_back(tick);
            shown = text.isCaretShown();
            EXPECT_TRUE(changed) << tick;
        } else {
            EXPECT_FALSE(changed) << tick;
        }
    }
    EXPECT_EQ(toggles, (std::vector<int> { 20, 40, 60, 80, 100 }));

    text.setCaret(false);
    EXPECT_FALSE(text.isCaretShown());
}

TEST(TextSpriteTest, PreRenderedTextUsesTheGreyLevelsInTheMainColour)
{
    auto font = arial(20);
    TextSprite text(font.get(), Color(0x2040C0), Color(255, 255, 255), false, false);
    text.setFontSmoothing(false);
    text.setText("HIH");
    // Stops here on failure, because the lines below use the image without checking for null.
    ASSERT_TRUE(text.isPreRendered());
    Image* image = text.getImage();
    ASSERT_EQ(image->getWidth(), text.getWidth());
    ASSERT_EQ(image->getHeight(), text.getHeight());
    EXPECT_TRUE(image->isTransparent());

    std::set<uint32_t> alphas;
    int solid = 0;
    for (int i = 0; i < image->getWidth() * image->getHeight(); ++i) {
        const uint32_t p = image->getPixels()[i];
        // Every pixel carries the main colour, the transparent ones too; the shape of the letters
        // lies in the alpha alone.
        EXPECT_EQ(p & 0x00FFFFFF, 0x2040C0u);
        alphas.insert(p >> 24);
        solid += (p >> 24) == 255;
    }
    // Level 1 gives alpha 3 and level 64 gives 255, so each alpha above zero is one less than a
    // multiple of 4.
    for (uint32_t a : alphas)
        EXPECT_TRUE(a == 0 || (a + 1) % 4 == 0) << a; // 4 x level - 1
    EXPECT_GT(solid, 20); // the stems of H and I are fully covered

    // Drawn at (x, y - font height), into the bounds.
    text.setLocation(10, 40);
    Rectangle out;
    text.step(0, out);
    Canvas canvas(120, 60);
    text.paint(*canvas.g);
    const Ink ink = inkOf(canvas);
    // At least the fully covered pixels must arrive on the canvas; partly covered ones may add to
    // them.
    EXPECT_GT(ink.pixels, solid - 1);
    EXPECT_TRUE(ink.colours.count(0x2040C0));
    Rectangle bounds = text.getBounds();
    Rectangle inside = ink.box;
    // intersect changes the rectangle in place, hence the copy. If cutting to the bounds leaves
    // the box unchanged, no ink lies outside them.
    inside.intersect(bounds);
    EXPECT_EQ(inside, ink.box);
}

TEST(TextSpriteTest, SmoothedTextIsDrawnEveryPaintAndHoldsNoImage)
{
    auto font = arial(20);
    TextSprite text(font.get(), Color(0xFF0000), Color(255, 255, 255), false, false);
    text.setFontSmoothing(true);
    text.setText("HIH");
    // With smoothing on there is no stored picture, so the size and ink checks go through the
    // canvas instead of the image.
    EXPECT_FALSE(text.isPreRendered());
    text.setLocation(10, 40);
    Rectangle out;
    text.step(0, out);
    Canvas canvas(120, 60);
    text.paint(*canvas.g);
    const Ink ink = inkOf(canvas);
    EXPECT_GT(ink.pixels, 20);
    EXPECT_TRUE(ink.colours.count(0xFF0000));
    Rectangle inside = ink.box;
    inside.intersect(text.getBounds());
    EXPECT_EQ(inside, ink.box);
}

TEST(TextSpriteTest, BoxAndOutlineUseTheSecondColour)
{
    auto font = arial(16);
    // The box must look the same whether the text is smoothed or not.
    for (bool smoothing : { false, true }) {
        TextSprite boxed(font.get(), Color(0, 0, 0), Color(0x00FF00), false, true);
        boxed.setFontSmoothing(smoothing);
        boxed.setText("ok");
        boxed.setLocation(5, 30);
        Rectangle out;
        boxed.step(0, out);
        Canvas canvas(60, 40);
        boxed.paint(*canvas.g);
        const Rectangle bounds = boxed.getBounds();
        EXPECT_EQ(canvas.at(bounds.x, bounds.y), 0xFF00FF00u) << smoothing;
        // right() and bottom() lie one past the last pixel, hence the - 1. With both corners
        // filled and the ink box equal to the bounds, the box covers exactly the area that gets
        // repainted.
        EXPECT_EQ(canvas.at(bounds.right() - 1, bounds.bottom() - 1), 0xFF00FF00u) << smoothing;
        EXPECT_EQ(inkOf(canvas).box, bounds) << smoothing;
    }

    // The outline rings the text: second-colour pixels both sides of the main ones.
    TextSprite outlined(font.get(), Color(0, 0, 0), Color(0x0000FF), true, false);
    outlined.setFontSmoothing(false);
    outlined.setText("I");
    // Turning smoothing off is not enough to get a stored picture when the outline is on.
    EXPECT_FALSE(outlined.isPreRendered()); // outlines are always drawn
    outlined.setLocation(5, 30);
    Rectangle out;
    outlined.step(0, out);
    Canvas canvas(40, 40);
    outlined.paint(*canvas.g);
    // Only the presence of the second colour is checked, as its pixel count depends on the font.
    EXPECT_TRUE(inkOf(canvas).colours.count(0x0000FF));
}

TEST(TextSpriteTest, SuspendDropsTheRenderingAndResumeMakesItAgain)
{
    auto font = arial();
    TextSprite text(font.get(), Color(0, 0, 0), Color(255, 255, 255), false, false);
    text.setFontSmoothing(false);
    text.setText("abc");
    ASSERT_TRUE(text.isPreRendered());
    text.suspend();
    EXPECT_FALSE(text.isPreRendered());
    // The text and font survive the suspend, so resume can render again without a new setText.
    text.resume();
    EXPECT_TRUE(text.isPreRendered());

    text.setText("");
    Canvas canvas(60, 40);
    text.paint(*canvas.g);
    // Empty text paints nothing at all, although the sprite held a picture a moment before.
    EXPECT_EQ(canvas.countOpaque(), 0);
}

TEST(TextSpriteTest, InitTakesPlaceAndAlignment)
{
    TextSprite text;
    // The numbers are read in the order x, y, alignment; the image list may be empty because the
    // text needs none.
    const int32_t numbers[] = { 12, 34, 2 };
    ASSERT_TRUE(text.init({}, numbers));
    EXPECT_EQ(text.getX(), 12);
    EXPECT_EQ(text.getY(), 34);
    EXPECT_EQ(text.getAlignment(), 2);
}
