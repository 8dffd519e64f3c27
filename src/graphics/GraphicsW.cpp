// SPDX-License-Identifier: MIT
#include "graphics/GraphicsW.h"

#include "graphics/Image.h"
#include "graphics/RecycledBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace brix {

namespace {

// Draws through a device context held in a shared CDC. takeDC keeps the CDC and saves the DC's
// state; dispose or the destructor restores that state and lets go, under one lock common to all
// contexts. Methods that draw through the DC ask dc() for it and return without drawing when it
// gives null. Curves are flattened into short line segments here, so the DC sees only lines and
// polygons. Derived contexts hook in through the virtual ensureDC and setPixel.
int clampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::vector<platform::Point> pointsOf(const Polygon& polygon)
{
    std::vector<platform::Point> points;
    // Missing coordinates give an empty list rather than an error. The points are passed on as
    // given, with no translation added.
    if (!polygon.xpoints || !polygon.ypoints || polygon.npoints <= 0)
        return points;
    points.reserve(static_cast<size_t>(polygon.npoints));
    for (int i = 0; i < polygon.npoints; ++i)
        points.push_back({ polygon.xpoints[i], polygon.ypoints[i] });
    return points;
}

// A sample truncated toward zero, except that one a rounding error away from
// a whole number is that number: the sum of the weights is 1 only up to the
// last bit, and that bit differs where doubles are computed wider (x87).
long long truncatedSample(double v)
{
    // So 2.99999999999 becomes 3, while 2.7 gives 2 and -2.7 gives -2.
    const double whole = std::round(v);
    return static_cast<long long>(std::abs(v - whole) < 1e-7 ? whole : std::trunc(v));
}

// The Bezier curve of the control points (x, y pairs) sampled at t = 0, 1/50,
// ... while t < 1, each sample scaled and truncated.
std::vector<platform::Point> curveSamples(const int32_t* points, int count, int scale)
{
    std::vector<double> binomial(static_cast<size_t>(count), 1.0);
    // Builds one row of Pascal's triangle, each entry from the one before: for count = 4 it is 1,
    // 3, 3, 1.
    for (int i = 1; i < count; ++i)
        binomial[static_cast<size_t>(i)] = binomial[static_cast<size_t>(i - 1)] * (count - i) / i;
    std::vector<platform::Point> samples;
    // Fifty steps, plus one in case the repeated additions leave t just under 1. The end point is
    // not sampled reliably, so callers add the last control point themselves.
    samples.reserve(51);
    for (double t = 0.0; t < 1.0; t += 1.0 / 50) {
        double x = 0.0;
        double y = 0.0;
        for (int i = 0; i < count; ++i) {
            const double weight = binomial[static_cast<size_t>(i)] * std::pow(t, i) * std::pow(1.0 - t, count - 1 - i);
            x += weight * points[2 * i];
            y += weight * points[2 * i + 1];
        }
        // Scaling comes before truncation: 1.5 at scale 3 gives 4, where truncating first would
        // give 3. The translation is left to the callers, so the rounding does not depend on where
        // the curve is placed.
        samples.push_back({ clampToInt(truncatedSample(x * scale)), clampToInt(truncatedSample(y * scale)) });
    }
    return samples;
}

// A clip read on its way into a caller's region, kept per thread.
struct RegionScratch {
    platform::RegionData region;
};

RegionScratch& regionScratch()
{
    // The last call's contents are still in here, so a user must overwrite the region before
    // reading it.
    thread_local RegionScratch scratch;
    return scratch;
}

} // namespace

void* GraphicsW::operator new(std::size_t size) { return takeRecycledBlock(size); }

// The virtual destructor makes delete pass the size of the actual class, so a derived context's
// block goes back under the size it was taken with.
void GraphicsW::operator delete(void* p, std::size_t size) noexcept { giveRecycledBlock(p, size); }

lang::Object& graphicsLock()
{
    static lang::Object lock;
    return lock;
}

GraphicsW::GraphicsW(lang::Ref<CDC> dc) { takeDC(std::move(dc)); }

GraphicsW::~GraphicsW()
{
    lang::Synchronized guard(graphicsLock());
    if (cdc_) {
        if (auto* d = dc())
            d->restore(savedState_);
        // Cleared here because the member's own destructor would run only after guard has released
        // the lock.
        cdc_ = nullptr;
    }
    memoryDC_ = nullptr;
}

void GraphicsW::takeDC(lang::Ref<CDC> dc)
{
    // An earlier DC is not restored here, so call this only while none is held; savedState_ has
    // room for one state.
    cdc_ = std::move(dc);
    if (auto* d = this->dc())
        savedState_ = d->save();
}

void GraphicsW::dispose()
{
    lang::Synchronized guard(graphicsLock());
    if (!cdc_)
        return;
    if (auto* d = dc())
        d->restore(savedState_);
    cdc_ = nullptr;
}

platform::Rect GraphicsW::translated(int x, int y, int w, int h) const
{
    const long long left = static_cast<long long>(x) + translateX_;
    const long long top = static_cast<long long>(y) + translateY_;
    // With translation 5, x = 10 and w = 20 give edges 15 and 35. Callers that need only a point
    // pass zero sizes and read left and top.
    return { clampToInt(left), clampToInt(top), clampToInt(left + w), clampToInt(top + h) };
}

bool GraphicsW::drawImage(Image* image, int x, int y)
{
    if (!image || !image->isLoaded())
        return false;
    platform::DeviceContext* target = dc();
    if (!target)
        return false;
    // peekDC neither makes a DC nor marks the image as written, as getDC would; a written image
    // can no longer be put aside.
    CDC* own = image->peekDC();
    platform::DeviceContext* source = own ? own->get() : nullptr;
    platform::DeviceContext* borrowed = nullptr;
    if (!source) {
        image->ensureDIB();
        borrowed = getMemoryDC()->get();
        borrowed->selectSurface(image->surface());
        source = borrowed;
    }
    const platform::Rect at = translated(x, y, 0, 0);
    target->bitBlt(at.left, at.top, image->getWidth(), image->getHeight(), *source, 0, 0);
    // The memory DC outlives this call, so it must not keep pointing at pixels the image may free
    // later.
    if (borrowed)
        borrowed->selectSurface({});
    return true;
}

int GraphicsW::setDrawMode(int mode) { return std::exchange(drawMode_, mode); }

void GraphicsW::clipRect(int x, int y, int w, int h)
{
    if (auto* d = dc())
        d->intersectClipRect(translated(x, y, w, h));
}

void GraphicsW::excludeClipRect(int x, int y, int w, int h)
{
    if (auto* d = dc())
        d->excludeClipRect(translated(x, y, w, h));
}

void GraphicsW::setClip(const lang::Region& region)
{
    if (auto* d = dc())
        d->selectClipRegion(region.getHandle());
}

lang::Ref<lang::Region> GraphicsW::getClip()
{
    auto clip = lang::make<lang::Region>(platform::RegionData());
    copyClip(*clip);
    return clip;
}

void GraphicsW::copyClip(lang::Region& out)
{
    auto* d = dc();
    if (!d) {
        out.assign(platform::RegionData());
        return;
    }
    RegionScratch& scratch = regionScratch();
    // Either branch refills the scratch region; without a clip region, the clip box stands in for
    // it.
    if (!d->getClipRegion(scratch.region))
        scratch.region.assign(d->clipBox());
    out.assign(scratch.region);
}

void GraphicsW::getClipBounds(lang::Rectangle& bounds)
{
    platform::Rect box;
    if (auto* d = dc())
        box = d->clipBox();
    bounds.set(box.left, box.top, box.width(), box.height());
}

lang::Ref<Graphics> GraphicsW::create()
{
    ensureDC();
    // The new context shares the DC and saves its current state, so clips made through it are
    // undone when it goes. Only the translation is carried over, not colour, font or draw mode.
    auto made = lang::make<GraphicsW>(cdc_);
    made->translate(translateX_, translateY_);
    return made;
}

void GraphicsW::fillRect(int x, int y, int w, int h)
{
    if (auto* d = dc()) {
        d->setBackgroundColor(rgbOf(color_.value));
        d->fillOpaque(translated(x, y, w, h));
    }
}

void GraphicsW::drawString(const lang::String& text, int x, int y)
{
    drawChars(text.chars(), 0, text.length(), x, y);
}

void GraphicsW::drawChars(const char* chars, int offset, int count, int x, int y)
{
    platform::DeviceContext* d = dc();
    if (!d)
        return;
    d->setTextColor(rgbOf(color_.value));
    // Set on each call because drawStringInRect leaves the same DC on top alignment. Here y is the
    // text's baseline.
    d->setTextAlign(platform::TextAlign::baseline);
    d->setBackgroundMode(platform::BackgroundMode::transparent);
    if (!chars || offset < 0 || count <= 0)
        return;
    const platform::Rect at = translated(x, y, 0, 0);
    d->textOut(at.left, at.top, std::string_view(chars + offset, static_cast<size_t>(count)));
}

void GraphicsW::drawLine(int x1, int y1, int x2, int y2)
{
    // Each point goes to the virtual setPixel with no translation added; an image context adds its
    // own there. The base version ends in an empty blendPixel and draws nothing.
    platform::lineDDA(x1, y1, x2, y2, [this](int x, int y) { setPixel(x, y); });
}

void GraphicsW::drawPolygon(const Polygon& polygon)
{
    platform::DeviceContext* d = dc();
    if (!d)
        return;
    const auto points = pointsOf(polygon);
    const platform::Pen previous = d->selectPen({ true, rgbOf(color_.value) });
    d->selectBrush({ false, 0 }); // the null brush stays selected afterwards
    d->polygon(points);
    d->selectPen(previous);
}

void GraphicsW::fillPolygon(const Polygon& polygon)
{
    platform::DeviceContext* d = dc();
    if (!d)
        return;
    const auto points = pointsOf(polygon);
    const platform::Brush previous = d->selectBrush({ true, rgbOf(color_.value) });
    d->selectPen({ false, 0 }); // the null pen stays selected afterwards
    d->polygon(points);
    d->selectBrush(previous);
}

void GraphicsW::drawStringInRect(const lang::String& text, const lang::Rectangle& rect)
{
    platform::DeviceContext* d = dc();
    if (!d)
        return;
    d->setTextColor(rgbOf(color_.value));
    d->setBackgroundMode(platform::BackgroundMode::transparent);
    d->setTextAlign(platform::TextAlign::top);
    const long long right = static_cast<long long>(rect.x) + rect.width;
    const long long bottom = static_cast<long long>(rect.y) + rect.height;
    d->drawTextInRect(text.view(), { rect.x, rect.y, clampToInt(right), clampToInt(bottom) });
}

void GraphicsW::setFont(Font* font)
{
    if (auto* d = dc()) {
        cdc_->markFontSelected();
        d->selectFont(font ? font->handle() : nullptr);
    }
    // Replaced only after the new font is selected, so the old one stays referenced while the DC
    // still uses it.
    font_ = lang::Ref(font);
}

void GraphicsW::drawCurve(const int32_t* points, int count, int dx, int dy, int scale)
{
    platform::DeviceContext* d = dc();
    if (!d || !points || count < 2)
        return;
    // dx and dy are in curve units and scale with the points: translation 10, dx 3 and scale 2
    // give 16. The line uses whichever pen the DC has selected, not color_.
    const long long offsetX = translateX_ + static_cast<long long>(dx) * scale;
    const long long offsetY = translateY_ + static_cast<long long>(dy) * scale;
    auto scaled = [&](int i) {
        return platform::Point { clampToInt(offsetX + static_cast<long long>(scale) * points[2 * i]),
            clampToInt(offsetY + static_cast<long long>(scale) * points[2 * i + 1]) };
    };
    const platform::Point start = scaled(0);
    d->moveTo(start.x, start.y);
    for (const platform::Point& p : curveSamples(points, count, scale))
        d->lineTo(clampToInt(p.x + offsetX), clampToInt(p.y + offsetY));
    const platform::Point end = scaled(count - 1);
    d->lineTo(end.x, end.y);
}

void GraphicsW::fillCurve(const int32_t* points, int count, int scale)
{
    platform::DeviceContext* d = dc();
    if (!d || !points || count < 2)
        return;
    std::vector<platform::Point> outline;
    auto moved = [&](long long x, long long y) {
        outline.push_back({ clampToInt(x + translateX_), clampToInt(y + translateY_) });
    };
    moved(static_cast<long long>(scale) * points[0], static_cast<long long>(scale) * points[1]);
    for (const platform::Point& p : curveSamples(points, count, scale))
        moved(p.x, p.y);
    // The points are x, y pairs, so for count = 4 the last one is at indexes 6 and 7.
    moved(static_cast<long long>(scale) * points[2 * (count - 1)], static_cast<long long>(scale) * points[2 * count - 1]);
    const platform::Brush previous = d->selectBrush({ true, 0x000000 });
    d->polygon(outline);
    d->selectBrush(previous);
}

void GraphicsW::getTranslation(int& x, int& y) const
{
    x = translateX_;
    y = translateY_;
}

void GraphicsW::translate(int dx, int dy)
{
    // Moves add up, and a clip already set stays where it is.
    translateX_ += dx;
    translateY_ += dy;
}

CDC* GraphicsW::getMemoryDC()
{
    if (!memoryDC_)
        memoryDC_ = lang::make<CDC>(std::make_unique<platform::DeviceContext>());
    return memoryDC_.get();
}

CDC* GraphicsW::getDC()
{
    // An image context takes its DC here on demand; a plain context returns null after dispose.
    ensureDC();
    return cdc_.get();
}

} // namespace brix
