// SPDX-License-Identifier: MIT
#include "sprites/AnimateSprite.h"

#include "graphics/FancyHelper.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace brix {

// Plays a sprite sheet as a grid of equal cells and shows one cell at a time, while also gliding
// the sprite and fading it over a number of ticks. The setters only record a grid, a frame step or
// a target with a step count; step does the work on each tick and then hands over to Sprite::step.
// A tick with nothing to advance, move or fade counts as still, so setters that place the sprite
// directly also reset the targets. paint and isOpaqueAt both map the current frame to its cell in
// the sheet.
AnimateSprite::AnimateSprite() = default;

AnimateSprite::AnimateSprite(Image* image, int columns, int rows) { setFrames(image, columns, rows); }

// The image goes first because setGrid measures the cell size from it.
void AnimateSprite::setFrames(Image* image, int columns, int rows)
{
    setImage(image);
    setGrid(columns, rows);
}

void AnimateSprite::setGrid(int columns, int rows)
{
    // A grid of 0 would divide by zero; a damaged layout gets one cell
    // instead, and no more cells than the frame count can count.
    columns_ = std::clamp(columns, 1, maxGrid);
    // Cell sizes are whole pixels: a sheet 100 wide in 3 columns gives cells of 33, and the last
    // pixel column is never shown.
    rows_ = std::clamp(rows, 1, maxGrid);
    frameCount_ = columns_ * rows_;
    lastFrame_ = frameCount_ - 1;
    if (image_) {
        width_ = image_->getWidth() / columns_;
        height_ = image_->getHeight() / rows_;
    }
    if (frame_ > lastFrame_)
        frame_ = lastFrame_;
}

// Reads p as x, y, columns, rows, then optionally the frame, then delay, ping-pong flag and frame
// step together. Missing numbers among the first four count as 0. With {10, 20, 4, 2, -1} the
// sprite stands at 10,20 with 8 cells, hidden, on frame 0. The grid must be set before the frame,
// which is clamped to the frame count.
bool AnimateSprite::init(std::span<Image* const> images, std::span<const int32_t> p)
{
    auto number = [&](size_t i) { return i < p.size() ? p[i] : 0; };
    setImage(images.empty() ? nullptr : images[0]);
    setLocation(number(0), number(1));
    setGrid(number(2), number(3));
    if (p.size() >= 5) {
        setVisible(p[4] != -1);
        setFrame(p[4]);
    }
    if (p.size() >= 8) {
        setFrameDelay(p[5]);
        setPingPong(p[6] != 0);
        setAnimation(p[7], true);
    }
    return true;
}

void AnimateSprite::setFrame(int frame)
{
    // Negative frames (a "hidden" -1 from the layout) would address pixels
    // left of the sheet; they show frame 0.
    if (frame >= frameCount_)
        frame = frameCount_ - 1;
    if (frame < 0)
        frame = 0;
    if (frame == frame_)
        return;
    frame_ = frame;
    invalidate();
}

void AnimateSprite::setPingPong(bool on)
{
    pingPong_ = on;
    pending_ = false;
}

// Only a run that ends by itself marks the sprite pending; looping and ping-pong runs have no end
// to wait for.
void AnimateSprite::setAnimation(int frameStep, bool looping)
{
    frameStep_ = frameStep;
    looping_ = looping;
    if (!looping && !pingPong_)
        pending_ = true;
}

void AnimateSprite::moveTo(int x, int y, int steps)
{
    targetX_ = x;
    targetY_ = y;
    // With 0 steps the target would never be reached while the sprite was
    // repainted on every tick; it jumps there on the next tick instead.
    moveSteps_ = steps < 1 ? 1 : steps;
    pending_ = true;
}

void AnimateSprite::fadeTo(int alpha, int steps)
{
    targetAlpha_ = alpha;
    pending_ = true;
    // A step count of -1 keeps the count of a fade still under way; when none is left, the fade
    // takes one tick.
    if (steps != -1)
        fadeSteps_ = steps;
    if (fadeSteps_ == 0)
        fadeSteps_ = 1;
}

// The target follows the new place, otherwise step would go on seeing a distance to cover and
// never be still.
void AnimateSprite::setLocation(int x, int y)
{
    Sprite::setLocation(x, y);
    targetX_ = x_;
    targetY_ = y_;
}

void AnimateSprite::moveBy(int dx, int dy)
{
    Sprite::moveBy(dx, dy);
    targetX_ = x_;
    targetY_ = y_;
}

void AnimateSprite::setColorScales(int alpha, int red, int green, int blue)
{
    targetAlpha_ = alpha;
    Sprite::setColorScales(alpha, red, green, blue);
}

bool AnimateSprite::isAtRest() const
{
    // What step calls still, for every tick to come.
    const int alphaNow = effects_ ? effects_->alphaScale : targetAlpha_;
    const bool animating = frameStep_ != 0 && frameCount_ > 0;
    return !animating && !pending_ && x_ == targetX_ && y_ == targetY_ && alphaNow == targetAlpha_ && moveSteps_ < 1
        && fadeSteps_ < 1 && Sprite::isAtRest();
}

bool AnimateSprite::step(int tick, lang::Rectangle& out)
{
    const int alphaNow = effects_ ? effects_->alphaScale : targetAlpha_;
    // The delay is tested against the tick number itself, not the time since the animation began:
    // with a delay of 3, frames change on ticks 0, 3, 6.
    const bool advance = frameStep_ != 0 && frameCount_ > 0 && (frameDelay_ == 0 || tick % frameDelay_ == 0);
    const bool still = !advance && x_ == targetX_ && y_ == targetY_ && alphaNow == targetAlpha_ && moveSteps_ < 1
        && fadeSteps_ < 1;
    if (!still) {
        invalidate();
        if (advance) {
            int frame = frame_ + frameStep_;
            const int oldStep = frameStep_;
            if (frame > lastFrame_) {
                // Turning round keeps the current frame for one more advance: with 4 frames and
                // step 1, the order is 2, 3, 3, 2.
                if (pingPong_) {
                    frameStep_ = -frameStep_;
                    frame -= oldStep;
                } else if (looping_) {
                    // The overshoot is kept: with 4 frames, frame 3 and step 2 give 5, which wraps
                    // to 1.
                    frame %= lastFrame_ + 1;
                } else {
                    frameStep_ = 0;
                    frame -= oldStep;
                }
            }
            if (frame < 0) {
                if (pingPong_) {
                    frame -= frameStep_;
                    frameStep_ = -frameStep_;
                } else if (looping_) {
                    frame += lastFrame_ + 1;
                } else {
                    frame -= frameStep_;
                    frameStep_ = 0;
                }
            }
            setFrame(frame);
        }
    }
    // A finite animation keeps the sprite pending between its advances too.
    bool busy = !looping_ && frameStep_ != 0 && !pingPong_;
    if (!still) {
        if (moveSteps_ == 1) {
            x_ = targetX_;
            y_ = targetY_;
            moveSteps_ = 0;
        } else if (moveSteps_ > 1) {
            // Dividing the remaining distance by the remaining steps absorbs the rounding: 0 to 10
            // in 3 steps goes 3, 6, then exactly 10.
            x_ += (targetX_ - x_) / moveSteps_;
            y_ += (targetY_ - y_) / moveSteps_;
            --moveSteps_;
            busy = true;
        }
        if (fadeSteps_ == 1) {
            if (effects_)
                effects_->alphaScale = targetAlpha_;
            fadeSteps_ = 0;
        } else if (fadeSteps_ > 1) {
            if (effects_)
                effects_->alphaScale = alphaNow + (targetAlpha_ - alphaNow) / fadeSteps_;
            --fadeSteps_;
            busy = true;
        }
        invalidate();
    }
    const bool changed = Sprite::step(tick, out);
    // Cleared only once the move, the fade and any finite animation have all ended, so the tick
    // that completes the last one ends the pending state.
    if (!busy)
        pending_ = false;
    return changed;
}

void AnimateSprite::paint(Graphics& g)
{
    if (!image_ || !shownNow_)
        return;
    lang::Ref<Graphics> cell = g.create();
    lang::Rectangle area(x_, y_, width_, height_);
    // A drop shadow falls beside the cell; let it through the cell clip.
    addShadowTo(area);
    cell->clipRect(area.x, area.y, area.width, area.height);
    if (clip_)
        cell->clipRect(clip_->x, clip_->y, clip_->width, clip_->height);
    // The whole sheet is drawn, shifted so that the current cell lands on the sprite's place; the
    // clip hides the rest. For column 1 and cells 32 wide, the sheet starts at x_ - 32.
    drawWithEffects(*cell, *image_, x_ - frameColumn() * width_, y_ - frameRow() * height_);
    cell->dispose();
}

bool AnimateSprite::isOpaqueAt(int x, int y) const
{
    if (!image_)
        return false;
    const int u = x - x_;
    const int v = y - y_;
    if (u < 0 || v < 0 || u >= width_ || v >= height_)
        return false;
    const uint32_t* pixels = image_->getPixels();
    const int sheetX = u + width_ * frameColumn();
    const int sheetY = v + height_ * frameRow();
    if (!pixels || sheetX >= image_->getWidth() || sheetY >= image_->getHeight())
        return false;
    // Pixels lie row by row with alpha in the top byte; even the faintest nonzero alpha counts as
    // opaque. The effects' alpha plays no part.
    return (pixels[static_cast<size_t>(sheetY) * image_->getWidth() + sheetX] & 0xFF000000u) != 0;
}

lang::NonNullRef<Sprite> AnimateSprite::clone() const
{
    auto copy = lang::makeNonNull<AnimateSprite>();
    copyAnimationTo(*copy);
    return copy;
}

// Assigns the fields directly, since setters such as setAnimation could change the pending state
// on the way.
void AnimateSprite::copyAnimationTo(AnimateSprite& copy) const
{
    copySpriteTo(copy);
    copy.columns_ = columns_;
    copy.rows_ = rows_;
    copy.frameCount_ = frameCount_;
    copy.frame_ = frame_;
    copy.lastFrame_ = lastFrame_;
    copy.frameStep_ = frameStep_;
    copy.frameDelay_ = frameDelay_;
    copy.targetX_ = targetX_;
    copy.targetY_ = targetY_;
    copy.targetAlpha_ = targetAlpha_;
    copy.looping_ = looping_;
    copy.pingPong_ = pingPong_;
    copy.pending_ = pending_;
}

} // namespace brix
