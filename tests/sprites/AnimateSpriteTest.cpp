// SPDX-License-Identifier: MIT
#include "SpriteFixtures.h"

#include "graphics/FancyHelper.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brix;
using brix::test::Canvas;
using lang::Rectangle;

namespace {

// Drives animated and button sprites with hand-made tick numbers and compares frame, place, fade
// and pending state after the steps. Most tests build a small sheet, hand its raw pointer to a
// sprite and keep the sheet's own reference in a local for the length of the test. Ticks are
// passed in, not taken from a clock, so a delay or a tween gives the same values on each run. This
// helper drops the dirty rectangle and keeps only the sprite's answer whether something has to be
// repainted; tests about dirty areas call step themselves.
bool stepAt(Sprite& sprite, int tick)
{
    Rectangle out;
    return sprite.step(tick, out);
}

// The frames shown after each of `ticks` steps, ticks counted from 1.
std::vector<int> framesOver(AnimateSprite& sprite, int ticks)
{
    std::vector<int> frames;
    for (int tick = 1; tick <= ticks; ++tick) {
        // The step comes before the reading, so the start frame is not recorded: a sprite set to
        // frame 7 with step 1 gives 8 as its first entry.
        stepAt(sprite, tick);
        frames.push_back(sprite.getFrame());
    }
    return frames;
}

} // namespace

TEST(AnimateSpriteTest, FramesAreCellsOfTheSheet)
{
    // The cell size is not passed to the sprite but derived from the grid: 100 / 5 = 20 wide and
    // 40 / 2 = 20 high, with 5 * 2 = 10 frames.
    auto sheet = test::makeSheet(5, 2, 20, 20); // 100 x 40
    AnimateSprite sprite(sheet.get(), 5, 2);
    EXPECT_EQ(sprite.getWidth(), 20);
    EXPECT_EQ(sprite.getHeight(), 20);
    EXPECT_EQ(sprite.getFrameCount(), 10);

    sprite.setLocation(3, 4);
    sprite.setFrame(7);
    Canvas canvas(30, 30);
    stepAt(sprite, 0);
    sprite.paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 400); // one cell only
    EXPECT_EQ(test::cellOf(canvas.at(3, 4)), 7);
    EXPECT_EQ(test::columnOf(canvas.at(3, 4)), 0);
    // With the cell at (3, 4), its last pixel is (3 + 19, 4 + 19) = (22, 23), so column 19 shows
    // that the cell is neither shifted nor scaled.
    EXPECT_EQ(test::columnOf(canvas.at(22, 23)), 19);

    sprite.setFrame(12); // past the end: the last frame
    EXPECT_EQ(sprite.getFrame(), 9);
    sprite.setFrame(-1); // a "hidden" frame number from the layout
    EXPECT_EQ(sprite.getFrame(), 0);
}

TEST(AnimateSpriteTest, IsOpaqueAtLooksInTheCurrentCell)
{
    // Cell 1 (right half) is opaque, cell 0 transparent.
    auto sheet = test::makeImage(8, 4, [](int x, int) { return x >= 4 ? 0xFF000000u : 0u; });
    AnimateSprite sprite(sheet.get(), 2, 1);
    sprite.setLocation(10, 10);
    // Canvas point (11, 11) is (1, 1) inside the cell. Frame 0 looks that up at sheet column 1,
    // which is transparent, and frame 1 at column 4 + 1 = 5, which is opaque.
    EXPECT_FALSE(sprite.isOpaqueAt(11, 11));
    sprite.setFrame(1);
    EXPECT_TRUE(sprite.isOpaqueAt(11, 11));
    // The cell is 8 / 2 = 4 wide and covers x from 10 to 13, while the whole sheet would reach 17.
    EXPECT_FALSE(sprite.isOpaqueAt(14, 11)); // outside the cell, though inside the sheet
}

TEST(AnimateSpriteTest, FrameSequences)
{
    struct Case {
        const char* name;
        int frames, start, step, delay;
        bool looping, pingPong;
        int ticks;
        std::vector<int> expected;
    };
    // A delay of 0 advances on every tick. A one-shot does not clamp to the last frame but stops
    // where the next step would leave the sheet: from 31 a step of 5 would give 36 of 35 frames,
    // so it stays at 31, not 34. Ping-pong spends one tick turning round, which shows the end
    // frame twice: 2, 4, 4, 2.
    const std::vector<Case> cases = {
        { "looping wraps", 10, 7, 1, 0, true, false, 5, { 8, 9, 0, 1, 2 } },
        { "delay 3 advances on ticks divisible by 3", 10, 9, 1, 3, true, false, 6, { 9, 9, 0, 0, 0, 1 } },
        { "one-shot stops on the last frame", 5, 2, 1, 0, false, false, 5, { 3, 4, 4, 4, 4 } },
        { "backwards one-shot stops on frame 0", 5, 2, -1, 0, false, false, 4, { 1, 0, 0, 0 } },
        { "backwards looping wraps to the end", 5, 1, -1, 0, true, false, 3, { 0, 4, 3 } },
        { "ping-pong doubles the end frames", 5, 0, 2, 0, true, true, 7, { 2, 4, 4, 2, 0, 0, 2 } },
        { "step 5 through 35 frames", 35, 1, 5, 0, false, false, 8, { 6, 11, 16, 21, 26, 31, 31, 31 } },
    };
    for (const Case& c : cases) {
        auto sheet = test::makeSheet(c.frames, 1, 2, 2);
        AnimateSprite sprite(sheet.get(), c.frames, 1);
        sprite.setFrame(c.start);
        sprite.setFrameDelay(c.delay);
        sprite.setPingPong(c.pingPong);
        sprite.setAnimation(c.step, c.looping);
        // A failed row does not end the loop, so the name is what tells which row went wrong.
        EXPECT_EQ(framesOver(sprite, c.ticks), c.expected) << c.name;
    }
}

TEST(AnimateSpriteTest, FiniteAnimationIsPendingUntilItStops)
{
    auto sheet = test::makeSheet(4, 1, 2, 2);
    AnimateSprite sprite(sheet.get(), 4, 1);
    sprite.setFrameDelay(2);
    sprite.setAnimation(1, false);
    EXPECT_TRUE(sprite.isPending());
    std::vector<bool> pending;
    // With a delay of 2 only even ticks count. Frame 3 is reached on tick 6, but the sprite stays
    // pending until tick 8, because the end is noticed only when the next advance is due.
    for (int tick = 1; tick <= 8; ++tick) {
        stepAt(sprite, tick);
        pending.push_back(sprite.isPending());
    }
    // Frames 1, 2, 3 on ticks 2, 4, 6; tick 8 finds the end and stops.
    EXPECT_EQ(pending, (std::vector<bool> { true, true, true, true, true, true, true, false }));
    EXPECT_EQ(sprite.getFrame(), 3);
    EXPECT_EQ(sprite.getFrameStep(), 0);

    // Looping and ping-pong animations never make a sprite pending.
    sprite.setAnimation(1, true);
    EXPECT_FALSE(sprite.isPending());
    sprite.setPingPong(true);
    // Looping is off here, so it is the ping-pong flag alone that keeps the sprite from being
    // pending.
    sprite.setAnimation(1, false);
    EXPECT_FALSE(sprite.isPending());
}

TEST(AnimateSpriteTest, MoveTweenCoversTheRemainingDistanceEvenly)
{
    auto sheet = test::makeSheet(1, 1, 4, 4);
    AnimateSprite sprite(sheet.get(), 1, 1);
    stepAt(sprite, 0);
    sprite.moveTo(100, -7, 4);
    EXPECT_TRUE(sprite.isPending());
    std::vector<int> xs;
    std::vector<int> ys;
    for (int tick = 1; tick <= 4; ++tick) {
        stepAt(sprite, tick);
        xs.push_back(sprite.getX());
        ys.push_back(sprite.getY());
        // A move stops being pending on the very tick that reaches the target, unlike a frame
        // animation, which needs one more due tick.
        EXPECT_EQ(sprite.isPending(), tick < 4) << tick;
    }
    // The exact y places are -1.75, -3.5, -5.25 and -7. Rounding must not add up from step to
    // step, or four steps of -1 would end at -4 instead of the target.
    EXPECT_EQ(xs, (std::vector<int> { 25, 50, 75, 100 }));
    EXPECT_EQ(ys, (std::vector<int> { -1, -3, -5, -7 })); // truncating towards zero
    EXPECT_FALSE(stepAt(sprite, 5)); // at rest: nothing to repaint
}

TEST(AnimateSpriteTest, MoveTweenDirtiesEveryPlaceItPasses)
{
    auto sheet = test::makeSheet(1, 1, 10, 10);
    AnimateSprite sprite(sheet.get(), 1, 1);
    stepAt(sprite, 0);
    sprite.moveTo(0, 20, 2);
    Rectangle out;
    ASSERT_TRUE(sprite.step(1, out));
    // The dirty area joins the old place (y 0 to 9) and the new one (y 10 to 19). Without the old
    // place the sprite would leave a trail on the screen.
    EXPECT_EQ(out, Rectangle(0, 0, 10, 20));
    // Emptied so that the second result can hold nothing left over from the first step.
    out.set(0, 0, 0, 0);
    ASSERT_TRUE(sprite.step(2, out));
    EXPECT_EQ(out, Rectangle(0, 10, 10, 20));
}

TEST(AnimateSpriteTest, MoveToWithoutStepsJumpsOnTheNextTick)
{
    auto sheet = test::makeSheet(1, 1, 4, 4);
    AnimateSprite sprite(sheet.get(), 1, 1);
    // A step count of 0 is valid input: the move is completed by one step, and nothing stays
    // pending after it.
    sprite.moveTo(30, 40, 0);
    stepAt(sprite, 1);
    EXPECT_EQ(sprite.getX(), 30);
    EXPECT_EQ(sprite.getY(), 40);
    EXPECT_FALSE(sprite.isPending());
}

TEST(AnimateSpriteTest, SetLocationStopsARunningMove)
{
    auto sheet = test::makeSheet(1, 1, 4, 4);
    AnimateSprite sprite(sheet.get(), 1, 1);
    sprite.moveTo(100, 0, 10);
    stepAt(sprite, 1);
    // The move has done one of its ten steps, so x would be 10 by now. Setting the place must also
    // replace the target, or the next steps would pull the sprite on towards 100.
    sprite.setLocation(5, 5);
    EXPECT_EQ(sprite.getTargetX(), 5);
    // Nine steps of the old move would be left, so ten more ticks are enough to show that it does
    // not resume.
    for (int tick = 2; tick < 12; ++tick)
        stepAt(sprite, tick);
    EXPECT_EQ(sprite.getX(), 5);
    EXPECT_EQ(sprite.getY(), 5);
}

TEST(AnimateSpriteTest, FadeTweenNeedsEffects)
{
    auto sheet = test::makeSheet(1, 1, 4, 4);
    AnimateSprite sprite(sheet.get(), 1, 1);
    // Setting the scales gives the sprite the FancyHelper that the loop below reads without a null
    // check. From alpha 0 the fade then rises by 128 / 4 = 32 on each tick, and the fifth tick
    // shows that it stays at its goal.
    sprite.setColorScales(0, 128, 128, 128);
    sprite.fadeTo(128, 4);
    std::vector<int> alphas;
    for (int tick = 1; tick <= 5; ++tick) {
        stepAt(sprite, tick);
        alphas.push_back(sprite.getFancyHelper()->alphaScale);
    }
    EXPECT_EQ(alphas, (std::vector<int> { 32, 64, 96, 128, 128 }));
    EXPECT_FALSE(sprite.isPending());

    // Without a FancyHelper a fade ends without anything to show.
    AnimateSprite plain(sheet.get(), 1, 1);
    // The fade must still count down its three steps here, or the sprite would stay pending for
    // good. It does not create a helper on its way.
    plain.fadeTo(0, 3);
    for (int tick = 1; tick <= 3; ++tick)
        stepAt(plain, tick);
    EXPECT_EQ(plain.getFancyHelper(), nullptr);
    EXPECT_FALSE(plain.isPending());
}

TEST(AnimateSpriteTest, FadeToWithoutStepsTakesOneTick)
{
    auto sheet = test::makeSheet(1, 1, 4, 4);
    AnimateSprite sprite(sheet.get(), 1, 1);
    EXPECT_EQ(sprite.getAlpha(), 128);
    sprite.fadeTo(40, 0);
    // A step count of 0 is raised to 1, so one step is enough to reach alpha 40.
    EXPECT_EQ(sprite.getFadeSteps(), 1);
    stepAt(sprite, 1);
    EXPECT_EQ(sprite.getAlpha(), 40);
}

TEST(AnimateSpriteTest, CloneKeepsTheAnimationAndTheTarget)
{
    auto sheet = test::makeSheet(4, 2, 3, 3);
    AnimateSprite sprite(sheet.get(), 4, 2);
    sprite.setLocation(30, 40);
    sprite.setFrame(5);
    sprite.setFrameDelay(3);
    sprite.setAnimation(2, false);
    lang::Ref<Sprite> copy = sprite.clone();
    // The cast below is unchecked, so a copy of another type has to end the test here.
    ASSERT_TRUE(copy->isInstanceOf("AnimateSprite"));
    auto* animated = static_cast<AnimateSprite*>(copy.get());
    // The copy takes over the target but not the current place, so x reads 0 while the target is
    // 30.
    EXPECT_EQ(animated->getX(), 0);
    EXPECT_EQ(animated->getTargetX(), 30);
    EXPECT_EQ(animated->getFrame(), 5);
    EXPECT_EQ(animated->getFrameCount(), 8);
    EXPECT_EQ(animated->getFrameDelay(), 3);
    EXPECT_EQ(animated->getFrameStep(), 2);
    EXPECT_TRUE(animated->isPending());
    EXPECT_EQ(animated->getWidth(), 3);
}

TEST(AnimateSpriteTest, InitFromLayoutNumbers)
{
    auto sheet = test::makeSheet(3, 2, 5, 4);
    Image* images[] = { sheet.get() };
    AnimateSprite sprite;
    // The order is x, y, columns, rows, frame, delay, frame step and looping. The 15 x 8 image in
    // a grid of 3 x 2 gives cells of 5 x 4.
    const int32_t numbers[] = { 10, 20, 3, 2, 4, 2, 1, 1 };
    ASSERT_TRUE(sprite.init(images, numbers));
    EXPECT_EQ(sprite.getX(), 10);
    EXPECT_EQ(sprite.getY(), 20);
    EXPECT_EQ(sprite.getWidth(), 5);
    EXPECT_EQ(sprite.getHeight(), 4);
    EXPECT_EQ(sprite.getFrame(), 4);
    EXPECT_EQ(sprite.getFrameDelay(), 2);
    EXPECT_EQ(sprite.getFrameStep(), 1);
    EXPECT_TRUE(sprite.isLooping());

    AnimateSprite hidden;
    // The list may end early: delay, step and looping are left out here. With one cell the width
    // is that of the whole sheet, 3 * 5 = 15, and frame -1 hides the sprite while the stored frame
    // becomes 0.
    const int32_t hiddenNumbers[] = { 0, 0, 0, 0, -1 }; // a damaged grid of 0 x 0 gets one cell
    ASSERT_TRUE(hidden.init(images, hiddenNumbers));
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.getWidth(), 15);
    EXPECT_EQ(hidden.getFrame(), 0);
}

TEST(ButtonSpriteTest, StatesShowFramesOrHide)
{
    auto sheet = test::makeSheet(3, 1, 6, 6);
    ButtonSprite button(sheet.get(), 3, 1, 2, 1, -1); // state 2: frame 2, state 1: frame 1, state 0 hidden
    button.setLocation(10, 10);
    EXPECT_FALSE(button.isVisible());
    EXPECT_EQ(button.getState(), 0);

    button.setState(1);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getFrame(), 1);
    EXPECT_TRUE(button.hitTest(12, 12));
    button.setState(2);
    EXPECT_EQ(button.getFrame(), 2);

    // Disabling hides this button because its inactive look has no frame. Enabling brings back
    // state 1, not the state 2 it had before.
    button.setEnabled(false);
    EXPECT_FALSE(button.isVisible());
    EXPECT_FALSE(button.hitTest(12, 12));
    button.setEnabled(true);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getState(), 1);

    button.setState(3); // no frame for state 3: hidden, yet the state is kept
    EXPECT_FALSE(button.isVisible());
    EXPECT_EQ(button.getState(), 3);
}

TEST(ButtonSpriteTest, InactiveButtonWithAFrameIsShownButNotHit)
{
    auto sheet = test::makeSheet(3, 1, 6, 6);
    ButtonSprite button(sheet.get(), 3, 1, 2, 1, 0);
    button.setState(0);
    EXPECT_TRUE(button.isVisible());
    EXPECT_TRUE(button.contains(1, 1));
    // A hit needs an active state as well as a point inside the button, so being visible is not
    // enough.
    EXPECT_FALSE(button.hitTest(1, 1));
}

TEST(ButtonSpriteTest, SuspendFallsBackFromPressedLooks)
{
    auto sheet = test::makeSheet(5, 1, 2, 2);
    // The frames are given for states 2, 1, 0, 3 and 4 in that order. Each state shows the frame
    // of its own number, so one expected value serves for both state and frame.
    ButtonSprite button(sheet.get(), 5, 1, 2, 1, 0, 3, 4);
    const struct {
        int before, after;
    } cases[] = { { 2, 1 }, { 4, 3 }, { 1, 1 }, { 3, 3 }, { 0, 0 } };
    for (const auto& c : cases) {
        button.setState(c.before);
        // Only states 2 and 4 change, each to the one below it; the others are kept, and the image
        // is still loaded afterwards.
        button.suspend();
        EXPECT_EQ(button.getState(), c.after) << c.before;
        EXPECT_EQ(button.getFrame(), c.after);
        EXPECT_TRUE(button.getImage()->isLoaded());
    }
}

TEST(ButtonSpriteTest, InitTakesGridFramesAndState)
{
    auto sheet = test::makeSheet(2, 2, 4, 4);
    Image* images[] = { sheet.get() };
    ButtonSprite button;
    EXPECT_FALSE(button.isVisible());
    // After x, y, columns and rows come the frames for states 2, 1 and 0, then the starting state.
    // So state 2 shows frame 3, and the -1 hides state 0.
    const int32_t numbers[] = { 5, 6, 2, 2, 3, 1, -1, 1 };
    ASSERT_TRUE(button.init(images, numbers));
    EXPECT_EQ(button.getX(), 5);
    EXPECT_EQ(button.getWidth(), 4);
    EXPECT_EQ(button.getState(), 1);
    EXPECT_EQ(button.getFrame(), 1);
    EXPECT_TRUE(button.isVisible());
    button.setState(2);
    EXPECT_EQ(button.getFrame(), 3);
    button.setState(0);
    EXPECT_FALSE(button.isVisible());
}
