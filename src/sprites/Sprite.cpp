// SPDX-License-Identifier: MIT
#include "sprites/Sprite.h"

#include "graphics/FancyHelper.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "shell/LoopActivity.h"

namespace brix {

// Draws one image at a canvas position and gathers the rectangle that must be repainted after it
// changes. Setters such as setLocation and setClip call invalidate before and after the change,
// and invalidate passes the current bounds to addDirty. A later step hands the gathered area to
// its caller, and update adds it to the region. Painting follows shownNow_, which step copies from
// visible_, so a step must come between a change of visibility and the paint that shows it. The
// bounds come from the virtual getBounds, so a subclass that measures itself differently keeps the
// same flow.
Sprite::Sprite() = default;

Sprite::~Sprite() = default;

bool Sprite::init(std::span<Image* const> images, std::span<const int32_t> numbers)
{
    setImage(images.empty() ? nullptr : images[0]);
    setLocation(numbers.size() > 0 ? numbers[0] : 0, numbers.size() > 1 ? numbers[1] : 0);
    return true;
}

void Sprite::setImage(Image* image)
{
    invalidate();
    image_ = lang::Ref(image);
    // Without an image the size is -1, which getBounds turns into an empty rectangle, so the
    // second invalidate adds nothing and just the old image's area is repainted.
    width_ = image ? image->getWidth() : -1;
    height_ = image ? image->getHeight() : -1;
    invalidate();
}

void Sprite::paint(Graphics& g)
{
    if (!image_ || !shownNow_)
        return;
    lang::Ref<Graphics> clipped;
    Graphics* target = &g;
    // The clip and the exclusion go on a child context, so that g keeps its own clip for whatever
    // is painted after this sprite.
    if (clip_ || exclude_) {
        clipped = g.create();
        if (clip_)
            clipped->clipRect(clip_->x, clip_->y, clip_->width, clip_->height);
        if (exclude_)
            clipped->excludeClipRect(exclude_->x, exclude_->y, exclude_->width, exclude_->height);
        target = clipped.get();
    }
    drawWithEffects(*target, *image_, x_, y_);
    if (clipped)
        clipped->dispose();
}

void Sprite::drawWithEffects(Graphics& g, Image& image, int x, int y) const
{
    FancyHelper* contextEffects = effects_ ? g.getFancyHelper() : nullptr;
    if (!contextEffects) {
        g.drawImage(&image, x, y);
        return;
    }
    // Effects need the software blend, which only runs for transparent sources.
    image.setTransparent(true);
    // The helper belongs to the context, not to this sprite: it is loaded for one draw and reset
    // right after, or the next image drawn there would take on these scales and this shadow.
    contextEffects->copyFrom(*effects_);
    g.drawImage(&image, x, y);
    contextEffects->reset();
}

bool Sprite::update(int tick, lang::Rectangle& out, lang::Region& region)
{
    if (!step(tick, out))
        return false;
    region.addRect(out);
    return true;
}

bool Sprite::isAtRest() const { return !dirty_.load() && shownNow_ == visible_; }

bool Sprite::step(int, lang::Rectangle& out)
{
    shownNow_ = visible_;
    // The first look at the flag takes no monitor, which keeps unchanged sprites cheap. The flag
    // is read again under the monitor because the area may have been taken in between.
    if (!dirty_.load(std::memory_order_acquire))
        return false;
    lang::Synchronized guard(dirtyArea_);
    if (!dirty_.load(std::memory_order_relaxed))
        return false;
    // The area is merged into out, not assigned, so a non-empty rectangle already in out is kept
    // and grows.
    mergeDirty(out, dirtyArea_);
    dirty_.store(false, std::memory_order_relaxed);
    dirtyArea_.set(0, 0, 0, 0);
    return true;
}

void Sprite::mergeDirty(lang::Rectangle& target, const lang::Rectangle& r)
{
    // An empty target is replaced because a union would count its corner: merging (5, 5, 10, 10)
    // into an all-zero target gives just that rectangle, not one stretched to the origin.
    if (target.width == 0 || target.height == 0)
        target.set(r);
    else if (r.width > 0 || r.height > 0)
        target.add(r);
}

void Sprite::addDirty(const lang::Rectangle& r)
{
    lang::Synchronized guard(dirtyArea_);
    mergeDirty(dirtyArea_, r);
    // Sequentially consistent with isAtRest's load: a resting loop either
    // sees this sprite changed or is poked.
    dirty_.store(true);
    noteLoopActivity();
}

void Sprite::invalidate()
{
    // A hidden sprite adds no area and also skips getBounds, so hitBounds_ keeps its last value
    // until the bounds are next computed.
    if (!visible_)
        return;
    const lang::Rectangle& bounds = getBounds();
    if (bounds.width > 0)
        addDirty(bounds);
}

void Sprite::setLocation(int x, int y)
{
    // Both places need repainting: a sprite 10 wide that moves from x 0 to x 5 leaves a dirty area
    // from 0 to 15.
    invalidate();
    x_ = x;
    y_ = y;
    invalidate();
}

void Sprite::moveBy(int dx, int dy)
{
    invalidate();
    x_ += dx;
    y_ += dy;
    invalidate();
}

void Sprite::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    // Since invalidate ignores hidden sprites, this call covers the area when hiding and the one
    // after the assignment covers it when showing.
    invalidate();
    visible_ = visible;
    invalidate();
}

bool Sprite::contains(int x, int y) const { return hitBounds_.contains(x, y); }

const lang::Rectangle& Sprite::getBounds()
{
    if (width_ != -1 && height_ != -1) {
        bounds_.set(x_, y_, width_, height_);
        if (clip_)
            bounds_.intersect(*clip_);
    } else {
        bounds_.set(x_, y_, 0, 0);
    }
    // Taken after the clip but before the shadow, so a press on the clipped-off part or on the
    // shadow does not count as a hit.
    hitBounds_.set(bounds_);
    addShadowTo(bounds_);
    return bounds_;
}

void Sprite::addShadowTo(lang::Rectangle& r) const
{
    // The shadow is drawn beside the image, so it belongs to the area that
    // must be repainted when the sprite changes.
    if (!effects_ || !effects_->shadowOn || r.isEmpty())
        return;
    // The union covers image and shadow: a 10 x 10 area at (0, 0) with a shadow offset of (3, 4)
    // becomes 13 x 14.
    lang::Rectangle shadow(r);
    shadow.translate(effects_->shadowDX, effects_->shadowDY);
    r.add(shadow);
}

void Sprite::setTag(int tag)
{
    invalidate();
    tag_ = tag;
    invalidate();
}

lang::NonNullRef<Sprite> Sprite::clone() const
{
    auto copy = lang::makeNonNull<Sprite>();
    copySpriteTo(*copy);
    return copy;
}

void Sprite::copySpriteTo(Sprite& copy) const
{
    copy.shownNow_ = shownNow_;
    copy.visible_ = visible_;
    copy.width_ = width_;
    copy.height_ = height_;
    copy.image_ = image_;
    // The copy gets rectangles of its own, since setClip and setExclude write into the existing
    // object; a shared one would change both sprites. The image itself is shared.
    copy.clip_ = clip_ ? lang::make<lang::Rectangle>(clip_->x, clip_->y, clip_->width, clip_->height) : nullptr;
    copy.exclude_ = exclude_ ? lang::make<lang::Rectangle>(exclude_->x, exclude_->y, exclude_->width, exclude_->height)
                             : nullptr;
}

void Sprite::setClip(const lang::Rectangle* clip)
{
    invalidate();
    if (!clip) {
        clip_ = nullptr;
    } else {
        if (!clip_)
            clip_ = lang::make<lang::Rectangle>();
        clip_->set(*clip);
    }
    invalidate();
}

lang::Ref<lang::Rectangle> Sprite::getClip() const { return clip_; }

void Sprite::setExclude(const lang::Rectangle* exclude)
{
    if (!exclude) {
        exclude_ = nullptr;
        return;
    }
    if (!exclude_)
        exclude_ = lang::make<lang::Rectangle>();
    exclude_->set(*exclude);
}

bool Sprite::findEdge(int& x, int& y, char side, int alphaThreshold) const
{
    if (!image_)
        return false;
    const uint32_t* pixels = image_->getPixels();
    const int w = image_->getWidth();
    const int h = image_->getHeight();
    if (!pixels || w <= 0 || h <= 0)
        return false;
    // The threshold is moved to the alpha byte so that pixels compare without shifting. The
    // comparison is strict: with 127, alpha 128 passes and 127 does not; with 0, every non-zero
    // alpha passes.
    const uint32_t limit = static_cast<uint32_t>(alphaThreshold) << 24;
    auto opaque = [&](int u, int v) { return (pixels[static_cast<size_t>(v) * w + u] & 0xFF000000u) > limit; };
    const int u = x - x_;
    const int v = y - y_;
    switch (side) {
    case 'T':
    case 'B':
        if (u < 0 || u >= w)
            return false;
        for (int i = 0; i < h; ++i) {
            // Rows count from the side asked for: with h 20, 'T' begins at row 0 and 'B' at row
            // 19. A hit in row 3 of a sprite at y 50 writes 53; without a hit, x and y stay
            // untouched.
            const int row = side == 'T' ? i : h - 1 - i;
            if (opaque(u, row)) {
                y = y_ + row;
                return true;
            }
        }
        return false;
    case 'L':
    case 'R':
        if (v < 0 || v >= h)
            return false;
        for (int i = 0; i < w; ++i) {
            const int column = side == 'L' ? i : w - 1 - i;
            if (opaque(column, v)) {
                x = x_ + column;
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

bool Sprite::isOpaqueAt(int x, int y) const
{
    if (!image_)
        return false;
    const uint32_t* pixels = image_->getPixels();
    const int u = x - x_;
    const int v = y - y_;
    // The test is against the image's own size, so neither the clip nor the visibility plays a
    // part.
    if (!pixels || u < 0 || v < 0 || u >= image_->getWidth() || v >= image_->getHeight())
        return false;
    return (pixels[static_cast<size_t>(v) * image_->getWidth() + u] & 0xFF000000u) != 0;
}

FancyHelper& Sprite::fancyHelper()
{
    if (!effects_)
        effects_ = lang::make<FancyHelper>();
    return *effects_;
}

void Sprite::setColorScales(int alpha, int red, int green, int blue)
{
    fancyHelper().setColorScales(alpha, red, green, blue);
    invalidate();
}

bool Sprite::setShadow(int dx, int dy, bool on)
{
    FancyHelper& effects = fancyHelper();
    effects.shadowDX = dx;
    effects.shadowDY = dy;
    effects.shadowOn = on;
    return true;
}

// Reading the alpha creates the helper when there is none, and from then on drawWithEffects takes
// the effects path where the context allows it.
int Sprite::getAlpha() { return fancyHelper().alphaScale; }

void Sprite::suspend()
{
    if (image_)
        image_->flush();
}

void Sprite::resume()
{
    if (image_)
        image_->reload();
}

} // namespace brix
