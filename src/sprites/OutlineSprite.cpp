// SPDX-License-Identifier: MIT
#include "sprites/OutlineSprite.h"

#include "graphics/Graphics.h"

#include <algorithm>

namespace brix {

// Paints a rectangle as two nested frames, the inner one inset by the outer one's thickness, and
// marks both the old and the new area for repainting when its size changes; sizes are held at 0 or
// above because Sprite takes -1 to mean that there is no image.
OutlineSprite::OutlineSprite(int width, int height, Color outer, int outerThickness, Color inner, int innerThickness)
    : outer_(outer)
    , inner_(inner)
    , outerThickness_(std::max(outerThickness, 1))
    , innerThickness_(std::max(innerThickness, 0))
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void OutlineSprite::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    invalidate();
    width_ = width;
    height_ = height;
    invalidate();
}

void OutlineSprite::setBounds(int x, int y, int width, int height)
{
    setLocation(x, y);
    setSize(width, height);
}

namespace {

void frame(Graphics& g, int x, int y, int w, int h, int t)
{
    if (w <= 0 || h <= 0)
        return;
    // Half of each side, rounded up, is the limit, so opposite bands can meet but not leave the
    // rectangle: 10 x 6 with t = 8 gives t = 3, and top and bottom fill it.
    t = std::min({ t, (w + 1) / 2, (h + 1) / 2 });
    g.fillRect(x, y, w, t);
    g.fillRect(x, y + h - t, w, t);
    g.fillRect(x, y + t, t, h - 2 * t);
    g.fillRect(x + w - t, y + t, t, h - 2 * t);
}

} // namespace

void OutlineSprite::paint(Graphics& g)
{
    if (!shownNow_)
        return;
    g.setColor(outer_);
    frame(g, x_, y_, width_, height_, outerThickness_);
    if (innerThickness_ > 0) {
        const int inset = outerThickness_;
        g.setColor(inner_);
        // A rectangle no wider than both outer bands leaves nothing here: width 4 with thickness 2
        // gives 0, and frame returns.
        frame(g, x_ + inset, y_ + inset, width_ - 2 * inset, height_ - 2 * inset, innerThickness_);
    }
}

lang::NonNullRef<Sprite> OutlineSprite::clone() const
{
    auto copy = lang::makeNonNull<OutlineSprite>(width_, height_, outer_, outerThickness_, inner_, innerThickness_);
    copySpriteTo(*copy);
    return copy;
}

} // namespace brix
