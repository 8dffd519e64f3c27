// SPDX-License-Identifier: MIT
#pragma once

// A positioned image on the game canvas that keeps track of the screen area
// that must be repainted because it changed.
//
// Threads: the game changes sprites (position, visibility, frames) while the
// render thread steps and paints them, both under the canvas monitor. The one
// piece of state that may be touched from elsewhere is the dirty area, which
// addDirty and step read and change only under the dirty rectangle's own
// monitor. Visibility reaches paint only through step: setVisible changes the
// visible flag at once, the shown-now flag follows at the next step, and
// paint looks at shown-now alone, so a sprite hidden or shown between two
// ticks is repainted consistently with the area invalidated for it.
//
// All coordinates are canvas pixels; rectangles are half-open.

#include "runtime/Geometry.h"
#include "runtime/Ref.h"
#include "sprites/SpriteBase.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace brix {

class FancyHelper;
class Graphics;
class Image;

class Sprite : public SpriteBase {
    LANG_CLASS(Sprite, SpriteBase)

    Sprite();                                                     // no image, at (0, 0), size 0 x 0, visible
    ~Sprite() override;

    // Set-up
    virtual bool init(std::span<Image* const> images, std::span<const int32_t> numbers); // setImage(images[0]), setLocation(numbers[0], numbers[1])
    virtual void setImage(Image* image);                          // size becomes the image's (-1 x -1 without one)
    Image* getImage() const { return image_.get(); }

    // Per tick (render thread)
    virtual void paint(Graphics& g);                              // draws the image at (x, y) when shown-now
    virtual bool update(int tick, lang::Rectangle& out, lang::Region& region); // step; adds out to the region when it changed
    virtual bool step(int tick, lang::Rectangle& out);            // shown-now = visible; moves the dirty area into out
    // True when stepping changes nothing, now or at a later tick, until the
    // sprite is changed from outside: not marked changed, shown as it is
    // meant to be, and nothing of its own running (frames, tweens, a caret).
    virtual bool isAtRest() const;

    // Place and visibility (each invalidates the old and the new area)
    virtual void setLocation(int x, int y);
    virtual void moveBy(int dx, int dy);
    virtual void setVisible(bool visible);                        // no change when equal
    virtual bool contains(int x, int y) const;                    // in the bounds as last computed, shadow left out
    virtual const lang::Rectangle& getBounds();                   // recomputed: (x, y, width, height) cut by the clip, plus the drop shadow
    virtual bool isVisible() const { return visible_; }
    bool isShownNow() const { return shownNow_; }
    virtual int getX() const { return x_; }
    virtual int getY() const { return y_; }
    virtual int getWidth() const { return width_; }
    virtual int getHeight() const { return height_; }
    virtual void setTag(int tag);
    int getTag() const { return tag_; }

    // Copies: same class, image, size, flags and rectangles; at (0, 0), no effects
    virtual lang::NonNullRef<Sprite> clone() const;

    // Clipping (canvas coordinates)
    virtual void setClip(const lang::Rectangle* clip);            // only the part inside is shown; null drops it
    virtual lang::Ref<lang::Rectangle> getClip() const;           // null when there is none
    virtual void setExclude(const lang::Rectangle* exclude);      // the part inside is not drawn; does not invalidate

    // Pixels
    // The canvas coordinate of the first pixel whose alpha is above the
    // threshold, scanning the column through x ('T' down, 'B' up) or the row
    // through y ('L' rightwards, 'R' leftwards); y or x is written. The
    // column or row must lie within the image.
    virtual bool findEdge(int& x, int& y, char side, int alphaThreshold) const;
    virtual bool isOpaqueAt(int x, int y) const;                  // a non-zero alpha under the canvas point; false outside or unloaded

    // Effects (the sprite's FancyHelper, made on first use; they apply only when drawing into an image)
    virtual void setColorScales(int alpha, int red, int green, int blue); // invalidates
    virtual bool setShadow(int dx, int dy, bool on);              // does not invalidate
    virtual int getAlpha();
    FancyHelper* getFancyHelper() const { return effects_.get(); } // null until one is made
    FancyHelper& fancyHelper();                                   // made on first use

    // Image memory
    virtual void suspend();                                       // frees the image's pixels
    virtual void resume();                                        // decodes them again

    // Dirty area
    virtual void addDirty(const lang::Rectangle& r);              // under the dirty rectangle's monitor
    virtual void invalidate();                                    // adds the bounds while visible
    bool isDirty() const { return dirty_.load(std::memory_order_acquire); }

    // Merges r into target: target is taken over when it has zero width or
    // height, otherwise united with r when r has a width or height above 0.
    static void mergeDirty(lang::Rectangle& target, const lang::Rectangle& r);

protected:
    // The copy of clone: flags, size, image and rectangles into `copy`.
    void copySpriteTo(Sprite& copy) const;
    // Draws an image with this sprite's effects when the context takes them
    // (image contexts); otherwise plainly.
    void drawWithEffects(Graphics& g, Image& image, int x, int y) const;
    // Extends the bounds by the drop shadow, when one is on.
    void addShadowTo(lang::Rectangle& r) const;

    lang::Ref<Image> image_;
    lang::Ref<lang::Rectangle> clip_;
    lang::Ref<lang::Rectangle> exclude_;
    bool shownNow_ = true;
    int x_ = 0;
    int y_ = 0;
    int tag_ = 0;
    int width_ = 0;
    int height_ = 0;
    lang::Rectangle bounds_;
    lang::Rectangle hitBounds_;                                   // bounds_ without the shadow, for contains
    lang::Ref<FancyHelper> effects_;
    bool visible_ = true;

private:
    std::atomic<bool> dirty_ { false };
    lang::Rectangle dirtyArea_;                                   // guarded by its own monitor
};

} // namespace brix
