// SPDX-License-Identifier: MIT
#include "graphics/GraphicsI.h"

#include "graphics/Blend.h"

#include <algorithm>
#include <cstdint>

namespace brix {

namespace {

// Draws into the pixels of one Image, partly by blending in software and partly through that
// image's device context. clip_ is kept in image coordinates, with the translation already added.
// clipRect narrows clip_ and a held DC's clip together, while a clip that one rectangle cannot
// express goes to the DC alone. Text, polygons, curves and fonts call ensureDC and then the base
// class, which draws nothing without a DC. Single pixels go through pixelAt, which checks the
// image's bounds but not the clip.
blend::Effects effectsOf(const FancyHelper& fx)
{
    blend::Effects effects;
    effects.redScale = fx.redScale;
    effects.greenScale = fx.greenScale;
    effects.blueScale = fx.blueScale;
    effects.alphaScale = fx.alphaScale;
    effects.shadowOn = fx.shadowOn != 0;
    effects.shadowDX = fx.shadowDX;
    effects.shadowDY = fx.shadowDY;
    return effects;
}

platform::Rect rectOf(const lang::Rectangle& r)
{
    // The far edges are added in 64 bits and capped: x = INT32_MAX - 10 with width 100 ends at
    // INT32_MAX instead of wrapping to a negative edge.
    return { r.x, r.y, static_cast<int>(std::min<long long>(static_cast<long long>(r.x) + r.width, INT32_MAX)),
        static_cast<int>(std::min<long long>(static_cast<long long>(r.y) + r.height, INT32_MAX)) };
}

// Gives the helper the view of the source that this draw reads.
bool viewSource(FancyHelper& fx, const Image& source, blend::Source& view)
{
    fx.srcPixels = source.getPixels();
    fx.srcWidth = source.getWidth();
    fx.srcHeight = source.getHeight();
    fx.srcStride = source.getStride() / 4;
    view = { fx.srcPixels, fx.srcWidth, fx.srcHeight, fx.srcStride };
    // A flushed image keeps its width and height, so the pointer, not the size, tells whether
    // there is anything to draw.
    return fx.srcPixels != nullptr;
}

} // namespace

GraphicsI::GraphicsI(Image* image)
    : image_(image)
{
    if (image_)
        clip_.set(0, 0, image_->getWidth(), image_->getHeight());
}

// image_ is released before the base destructor restores the DC's state. That order works because
// cdc_ holds its own reference to the CDC, even if the image goes with its last context.
GraphicsI::~GraphicsI() = default;

ARGB* GraphicsI::pixelAt(int x, int y) const
{
    if (!image_ || !image_->isLoaded())
        return nullptr;
    const long long px = static_cast<long long>(x) + translateX_;
    const long long py = static_cast<long long>(y) + translateY_;
    if (px < 0 || py < 0 || px >= image_->getWidth() || py >= image_->getHeight())
        return nullptr;
    // Rows have no padding, so the width serves as the stride: in an image 10 wide, (3, 2) is word
    // 23.
    return image_->getPixels() + py * image_->getWidth() + px;
}

void GraphicsI::ensureDC()
{
    if (hasDC() || !image_)
        return;
    // The image's DC is shared by its contexts. takeDC saves its state before the clip is
    // narrowed, so restoring that state later also undoes this clip. clip_ carries over the
    // clipRect calls made while no DC was held.
    takeDC(lang::Ref(image_->getDC()));
    dc()->intersectClipRect(rectOf(clip_));
}

bool GraphicsI::drawImage(Image* image, int x, int y)
{
    if (!image || !image_)
        return true;
    // An opaque image between two drawable surfaces is a plain copy.
    if (!image->isTransparent() && image->hasDIB() && image_->hasDIB() && drawMode_ != additiveDrawMode) {
        ensureDC();
        GraphicsW::drawImage(image, x, y);
        return true;
    }
    // Without effects of its own the context draws with the defaults; a
    // helper is made only for a context whose effects are set.
    FancyHelper defaults;
    FancyHelper& fx = fancy_ ? *fancy_ : defaults;
    blend::Source source;
    if (!viewSource(fx, *image, source))
        return true;
    const platform::Surface target = image_->surface();
    if (!target.isValid())
        return true;
    const blend::Effects effects = effectsOf(fx);
    const blend::Mode mode = drawMode_ == additiveDrawMode ? blend::Mode::additive : blend::Mode::normal;
    const bool targetTransparent = image_->isTransparent();
    const platform::Rect at = translated(x, y, 0, 0);
    if (platform::DeviceContext* d = dc()) {
        // The clip's rectangles are moved by the DC's origin before blending: with origin (5, 0),
        // columns 0 to 10 become 5 to 15.
        const platform::Point origin = d->origin();
        for (platform::Rect r : d->visibleClip().rects()) {
            r = { r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y };
            blend::drawImage(target, targetTransparent, source, at.left, at.top, r, effects, mode);
        }
        return true;
    }
    blend::drawImage(target, targetTransparent, source, at.left, at.top, rectOf(clip_), effects, mode);
    return true;
}

bool GraphicsI::drawImageShadow(Image* image, int x, int y)
{
    if (!image || !image_)
        return true;
    FancyHelper defaults;
    FancyHelper& fx = fancy_ ? *fancy_ : defaults;
    blend::Source source;
    if (!viewSource(fx, *image, source))
        return true;
    const platform::Rect at = translated(x, y, 0, 0);
    blend::drawShadow(image_->surface(), source, at.left, at.top, rectOf(clip_), fx.alphaScale);
    return true;
}

void GraphicsI::setPixel(int x, int y)
{
    if (ARGB* p = pixelAt(x, y))
        *p = color_.value;
}

void GraphicsI::blendPixel(int x, int y, ARGB value)
{
    ARGB* p = pixelAt(x, y);
    if (!p)
        return;
    const uint32_t alpha = value >> 24;
    if (alpha == 255) {
        *p = value;
        return;
    }
    const ARGB d = *p;
    auto channel = [&](int shift) {
        // The weights sum to 256, so the shift by 8 cannot exceed 255. Source 255 over 0 at alpha
        // 128 gives 32640 >> 8 = 127, and alpha 0 keeps the old channel exactly.
        return ((((value >> shift) & 0xFF) * alpha + ((d >> shift) & 0xFF) * (256 - alpha)) >> 8) << shift;
    };
    *p = 0xFF000000u | channel(16) | channel(8) | channel(0);
}

ARGB GraphicsI::getPixel(int x, int y) const
{
    // Outside the image the answer is 0, which a cleared pixel also gives, so callers cannot tell
    // the two apart.
    const ARGB* p = pixelAt(x, y);
    return p ? *p : 0;
}

void GraphicsI::clipRect(int x, int y, int w, int h)
{
    const platform::Rect r = translated(x, y, w, h);
    clip_.intersect(lang::Rectangle(r.left, r.top, r.width(), r.height()));
    if (auto* d = dc())
        d->intersectClipRect(r);
}

void GraphicsI::excludeClipRect(int x, int y, int w, int h)
{
    // A rectangle with a hole does not fit clip_, so the DC must exist to record it; clip_ stays
    // as it was.
    ensureDC();
    GraphicsW::excludeClipRect(x, y, w, h);
}

void GraphicsI::setClip(const lang::Region& region)
{
    ensureDC();
    GraphicsW::setClip(region);
}

lang::Ref<lang::Region> GraphicsI::getClip()
{
    ensureDC();
    return GraphicsW::getClip();
}

void GraphicsI::copyClip(lang::Region& out)
{
    ensureDC();
    GraphicsW::copyClip(out);
}

void GraphicsI::getClipBounds(lang::Rectangle& bounds)
{
    ensureDC();
    GraphicsW::getClipBounds(bounds);
}

lang::Ref<Graphics> GraphicsI::create()
{
    // The constructor sets the clip to the whole image, so clip_ is copied afterwards. An existing
    // helper is shared, not copied: effects changed through one context show in both. Colour, font
    // and draw mode start at their defaults.
    auto made = lang::make<GraphicsI>(image_.get());
    made->fancy_ = fancy_;
    if (cdc_)
        made->takeDC(cdc_);
    made->translateX_ = translateX_;
    made->translateY_ = translateY_;
    made->clip_.set(clip_);
    return made;
}

void GraphicsI::fillRect(int x, int y, int w, int h)
{
    if (!image_ || !image_->isLoaded())
        return;
    const platform::Rect r = translated(x, y, w, h);
    lang::Rectangle area(clip_);
    area.intersect(lang::Rectangle(r.left, r.top, r.width(), r.height()));
    const ARGB color = color_.value;
    const int red = (color >> 16) & 0xFF;
    const int green = (color >> 8) & 0xFF;
    const int blue = color & 0xFF;
    const ARGB word = fancy_ ? fancy_->tintColor(red, green, blue) : FancyHelper().tintColor(red, green, blue);
    blend::fill(image_->surface(), rectOf(area), word);
}

void GraphicsI::drawChars(const char* chars, int offset, int count, int x, int y)
{
    ensureDC();
    GraphicsW::drawChars(chars, offset, count, x, y);
}

void GraphicsI::drawPolygon(const Polygon& polygon)
{
    ensureDC();
    GraphicsW::drawPolygon(polygon);
}

void GraphicsI::fillPolygon(const Polygon& polygon)
{
    ensureDC();
    GraphicsW::fillPolygon(polygon);
}

void GraphicsI::drawStringInRect(const lang::String& text, const lang::Rectangle& rect)
{
    ensureDC();
    GraphicsW::drawStringInRect(text, rect);
}

void GraphicsI::setFont(Font* font)
{
    // The base class selects a font only into a DC it already holds, and ensureDC does not select
    // font_ later, so the DC has to come first.
    ensureDC();
    GraphicsW::setFont(font);
}

void GraphicsI::drawCurve(const int32_t* points, int count, int dx, int dy, int scale)
{
    ensureDC();
    GraphicsW::drawCurve(points, count, dx, dy, scale);
}

void GraphicsI::fillCurve(const int32_t* points, int count, int scale)
{
    ensureDC();
    GraphicsW::fillCurve(points, count, scale);
}

FancyHelper* GraphicsI::getFancyHelper()
{
    if (!fancy_)
        fancy_ = lang::make<FancyHelper>();
    return fancy_.get();
}

} // namespace brix
