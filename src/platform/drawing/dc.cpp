// SPDX-License-Identifier: MIT
#include "platform/drawing/dc.h"

#include "platform/drawing/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Draws rectangles, lines, polygons, glyph text and block copies into a surface of 32-bit pixels,
// clipped to a region. Callers speak in the context's own coordinates; origin_ is added when a
// pixel or a report is addressed. Pixel writes are limited by visibleClip(), the cached overlap of
// the surface, the initial clip and the selected clip, while state_ holds what save() and
// restore() keep. Drawing ends in reportDrawn(), which tells the change listener which parts may
// have changed, and a DrawnBatch gathers the reports of a compound shape into one area.
constexpr uint32_t opaque = 0xFF000000u;

int clampToInt(long v) { return static_cast<int>(std::clamp<long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())); }

uint32_t opaqueWord(uint32_t rgb) { return opaque | (rgb & 0xFFFFFFu); }

// Colour over the pixel by coverage k (1..254), in straight 8-bit channels.
uint32_t coverPixel(uint32_t color, uint32_t pixel, uint32_t k)
{
    // Adding 127 rounds the division to nearest: 200 over 100 at coverage 128 gives 38427 / 255,
    // which is 150. The weights add up to 255, so a channel cannot exceed its byte.
    const uint32_t rest = 255 - k;
    auto channel = [&](int shift) {
        const uint32_t c = (color >> shift) & 0xFF;
        const uint32_t d = (pixel >> shift) & 0xFF;
        return ((c * k + d * rest + 127) / 255) << shift;
    };
    return opaque | channel(16) | channel(8) | channel(0);
}

} // namespace

DeviceContext::DeviceContext() = default;

DeviceContext::DeviceContext(const Surface& surface, Point origin)
    : surface_(surface)
    , origin_(origin)
{
}

Surface DeviceContext::selectSurface(const Surface& surface)
{
    const Surface previous = surface_;
    surface_ = surface;
    clipChanged();
    return previous;
}

// Clip regions are kept in the context's coordinates and are not moved here, so on the surface
// they travel with the origin.
void DeviceContext::setOrigin(Point origin)
{
    origin_ = origin;
    clipChanged();
}

// The initial clip lies outside state_, so save() and restore() leave it alone, and selecting
// another clip cannot widen drawing beyond it.
void DeviceContext::setInitialClip(const RegionData& region)
{
    initialClip_.assign(region);
    hasInitialClip_ = true;
    clipChanged();
}

void DeviceContext::clearInitialClip()
{
    initialClip_.clear();
    hasInitialClip_ = false;
    clipChanged();
}

// Returns the new depth, the level that restore() takes to come back to this state. Slots above
// depth_ stay in saved_ and are assigned over, which reuses their storage.
int DeviceContext::save()
{
    if (depth_ < saved_.size())
        saved_[depth_] = state_;
    else
        saved_.push_back(state_);
    return static_cast<int>(++depth_);
}

bool DeviceContext::restore(int level)
{
    const long depth = static_cast<long>(depth_);
    // A positive level names a saved state, a negative one counts back from the newest: at depth
    // 3, level 1 gives index 0 and level -1 index 2. All states from that index up are given up.
    const long index = level > 0 ? level - 1L : depth + level;
    if (level == 0 || index < 0 || index >= depth)
        return false;
    // Copied, not moved, and before the loop below lets go of the font in this same slot.
    state_ = saved_[static_cast<size_t>(index)];
    // The states given up keep their clip storage for the next saves, but
    // not their fonts.
    for (size_t i = static_cast<size_t>(index); i < depth_; ++i)
        saved_[i].font.reset();
    depth_ = static_cast<size_t>(index);
    clipChanged();
    return true;
}

Rect DeviceContext::surfaceBounds() const
{
    if (!hasSurface())
        return {};
    // With the origin at (10, 20), a surface of 100 by 50 spans -10..90 and -20..30 here. Drawing
    // stays inside these bounds, since visibleClip() starts from them.
    return { -origin_.x, -origin_.y, surface_.width - origin_.x, surface_.height - origin_.y };
}

void DeviceContext::clipBase(RegionData& out) const
{
    out.assign(surfaceBounds());
    if (hasInitialClip_)
        out.intersect(initialClip_);
}

void DeviceContext::intersectClipRect(const Rect& rect)
{
    if (state_.hasClip) {
        state_.clip.intersect(rect);
    } else {
        state_.clip.assign(rect);
        state_.hasClip = true;
    }
    clipChanged();
}

void DeviceContext::excludeClipRect(const Rect& rect)
{
    if (!state_.hasClip) {
        // Subtraction needs a region to start from, so the surface and initial clip of this moment
        // become the clip. It does not grow again if either grows later.
        clipBase(state_.clip);
        state_.hasClip = true;
    }
    state_.clip.subtract(rect);
    clipChanged();
}

void DeviceContext::selectClipRegion(const RegionData* region)
{
    // Null removes the clip, while an empty region is a clip that lets nothing through.
    if (region)
        state_.clip.assign(*region);
    else
        state_.clip.clear();
    state_.hasClip = region != nullptr;
    clipChanged();
}

bool DeviceContext::getClipRegion(RegionData& out) const
{
    if (!state_.hasClip) {
        out.clear();
        return false;
    }
    out.assign(state_.clip);
    return true;
}

const RegionData& DeviceContext::visibleClip() const
{
    // Worked out on first use after a change and kept until the next. Whatever changes the
    // surface, the origin or a clip must call clipChanged(), or drawing goes on with the old
    // region.
    if (visibleDirty_) {
        clipBase(visible_);
        if (state_.hasClip)
            visible_.intersect(state_.clip);
        visibleDirty_ = false;
    }
    return visible_;
}

Rect DeviceContext::clipBox() const { return visibleClip().bounds(); }

std::shared_ptr<const Font> DeviceContext::selectFont(std::shared_ptr<const Font> font)
{
    return std::exchange(state_.font, std::move(font));
}

Pen DeviceContext::selectPen(const Pen& pen) { return std::exchange(state_.pen, pen); }

Brush DeviceContext::selectBrush(const Brush& brush) { return std::exchange(state_.brush, brush); }

uint32_t DeviceContext::setTextColor(uint32_t rgb) { return std::exchange(state_.textColor, rgb & 0xFFFFFFu); }

uint32_t DeviceContext::setBackgroundColor(uint32_t rgb)
{
    return std::exchange(state_.backgroundColor, rgb & 0xFFFFFFu);
}

BackgroundMode DeviceContext::setBackgroundMode(BackgroundMode mode) { return std::exchange(state_.backgroundMode, mode); }

TextAlign DeviceContext::setTextAlign(TextAlign align) { return std::exchange(state_.textAlign, align); }

// Calls span(piece) for every part of area (DC coordinates) that may be drawn.
template <class Span>
void DeviceContext::forEachVisible(const Rect& area, Span&& span) const
{
    if (area.isEmpty())
        return;
    for (const Rect& r : visibleClip().rects()) {
        const Rect piece = r.intersected(area);
        if (!piece.isEmpty())
            span(piece);
    }
}

void DeviceContext::reportDrawn(const Rect& area)
{
    if (!changeListener_ || area.isEmpty())
        return;
    // While a batch lives the area just widens its bounds; the listener hears nothing until the
    // outermost batch ends.
    if (batchingDrawn_) {
        drawnBounds_ = drawnBounds_.united(area);
        return;
    }
    // The listener gets surface coordinates, one call for each visible piece, so the parts of a
    // drawing that the clip cut away are not reported.
    forEachVisible(area, [&](const Rect& piece) {
        changeListener_({ piece.left + origin_.x, piece.top + origin_.y, piece.right + origin_.x, piece.bottom + origin_.y });
    });
}

// Gathers the reports of the draws made while it lives into one, of their
// bounds, so that a polygon or a line of text is not reported span by span.
class DrawnBatch {
public:
    // Batches nest: polygon() opens one and fillPolygon() another. The flag is read before it is
    // set, so the first one alone counts as outermost and reports.
    explicit DrawnBatch(DeviceContext& dc)
        : dc_(dc)
        , outermost_(!dc.batchingDrawn_)
    {
        dc_.batchingDrawn_ = true;
    }
    ~DrawnBatch()
    {
        if (!outermost_)
            return;
        // Cleared first, or reportDrawn() would add the area to the bounds instead of telling the
        // listener.
        dc_.batchingDrawn_ = false;
        dc_.reportDrawn(std::exchange(dc_.drawnBounds_, Rect {}));
    }
    DrawnBatch(const DrawnBatch&) = delete;
    DrawnBatch& operator=(const DrawnBatch&) = delete;

private:
    DeviceContext& dc_;
    const bool outermost_;
};

void DeviceContext::fillRect(const Rect& rect, uint32_t rgb)
{
    const uint32_t word = opaqueWord(rgb);
    forEachVisible(rect, [&](const Rect& piece) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            uint32_t* row = surface_.row(y + origin_.y) + origin_.x;
            std::fill(row + piece.left, row + piece.right, word);
        }
    });
    reportDrawn(rect);
}

void DeviceContext::setPixel(int x, int y, uint32_t rgb)
{
    if (visibleClip().contains(x, y)) {
        surface_.row(y + origin_.y)[x + origin_.x] = opaqueWord(rgb);
        reportDrawn({ x, y, x + 1, y + 1 });
    }
}

uint32_t DeviceContext::getPixel(int x, int y) const
{
    // Outside the visible clip the result is 0, which differs from a black pixel drawn here,
    // 0xFF000000.
    if (!visibleClip().contains(x, y))
        return 0;
    return surface_.row(y + origin_.y)[x + origin_.x];
}

bool DeviceContext::bitBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy)
{
    if (w <= 0 || h <= 0 || !hasSurface() || !src.hasSurface())
        return false;
    // Where the source surface lies, seen in this DC's coordinates.
    const long shiftX = static_cast<long>(x) - sx;
    const long shiftY = static_cast<long>(y) - sy;
    // Adding the shift takes a source coordinate to its place here: x = 10 and sx = 3 shift by 7,
    // so source column 5 lands in column 12.
    const Rect srcBounds = src.surfaceBounds();
    const Rect fromSource { clampToInt(srcBounds.left + shiftX), clampToInt(srcBounds.top + shiftY),
        clampToInt(srcBounds.right + shiftX), clampToInt(srcBounds.bottom + shiftY) };
    // Parts of the request that lie off the source surface leave the destination as it was. The
    // source's clip plays no part, just its bounds.
    const Rect area = Rect { x, y, clampToInt(static_cast<long>(x) + w), clampToInt(static_cast<long>(y) + h) }.intersected(fromSource);
    const bool sameSurface = src.surface_.pixels == surface_.pixels;
    forEachVisible(area, [&](const Rect& piece) {
        const size_t bytes = static_cast<size_t>(piece.width()) * sizeof(uint32_t);
        const long srcX = piece.left - shiftX + src.origin_.x;
        const long srcY = piece.top - shiftY + src.origin_.y;
        const int rows = piece.height();
        if (!sameSurface) {
            for (int i = 0; i < rows; ++i)
                std::memcpy(surface_.row(piece.top + i + origin_.y) + piece.left + origin_.x,
                    src.surface_.row(static_cast<int>(srcY) + i) + srcX, bytes);
            return;
        }
        // Within one surface the rows may overlap: copy away from the overlap.
        const bool upwards = piece.top + origin_.y > srcY;
        for (int k = 0; k < rows; ++k) {
            const int i = upwards ? rows - 1 - k : k;
            std::memmove(surface_.row(piece.top + i + origin_.y) + piece.left + origin_.x,
                src.surface_.row(static_cast<int>(srcY) + i) + srcX, bytes);
        }
    });
    reportDrawn(area);
    return true;
}

void DeviceContext::moveTo(int x, int y) { state_.position = { x, y }; }

void DeviceContext::lineTo(int x, int y)
{
    if (state_.pen.visible)
        drawLinePoints(state_.position.x, state_.position.y, x, y, state_.pen.color);
    state_.position = { x, y };
}

void DeviceContext::drawLinePoints(int x1, int y1, int x2, int y2, uint32_t rgb)
{
    if (!hasSurface())
        return;
    const RegionData& visible = visibleClip();
    const Rect bounds = visible.bounds();
    const uint32_t word = opaqueWord(rgb);
    Rect drawn;
    lineDDA(x1, y1, x2, y2, [&](int x, int y) {
        if (bounds.contains(x, y) && visible.contains(x, y)) {
            surface_.row(y + origin_.y)[x + origin_.x] = word;
            drawn = drawn.united({ x, y, x + 1, y + 1 });
        }
    });
    reportDrawn(drawn);
}

void DeviceContext::polygon(std::span<const Point> points)
{
    if (points.size() < 2)
        return;
    const DrawnBatch batch(*this);
    if (state_.brush.visible)
        fillPolygon(points, state_.brush.color);
    // The outline is drawn after the fill so that it lies on top; the modulo joins the last point
    // to the first.
    if (state_.pen.visible)
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            drawLinePoints(a.x, a.y, b.x, b.y, state_.pen.color);
        }
}

// Scan-line fill with the alternate (even-odd) rule: a pixel is filled when
// its centre lies inside, so shared edges of two polygons are filled once.
void DeviceContext::fillPolygon(std::span<const Point> points, uint32_t rgb)
{
    const Rect box = clipBox();
    if (box.isEmpty())
        return;
    const DrawnBatch batch(*this);
    int top = points[0].y;
    int bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, box.top);
    bottom = std::min(bottom, box.bottom);
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        // Points have whole coordinates and centres lie at a half, so a centre never meets a
        // corner. The half-open test then finds an even number of crossings on each row, and they
        // pair up as entry and exit.
        const double centre = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            if (a.y == b.y)
                continue;
            const double y0 = std::min(a.y, b.y);
            const double y1 = std::max(a.y, b.y);
            if (centre < y0 || centre >= y1)
                continue;
            crossings.push_back(a.x + (centre - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centres x + 0.5 lie in [from, to).
            const double from = std::ceil(crossings[i] - 0.5);
            // Crossings at 1.3 and 3.7 give 1 and 4, filling pixels 1 to 3, whose centres are 1.5
            // to 3.5.
            const double to = std::ceil(crossings[i + 1] - 0.5);
            const int left = static_cast<int>(std::max<double>(from, box.left));
            const int right = static_cast<int>(std::min<double>(to, box.right));
            if (left < right)
                fillRect({ left, y, right, y + 1 }, rgb);
        }
    }
}

void DeviceContext::drawGlyphs(int x, int baseline, std::string_view text, const Rect* limit)
{
    if (!hasSurface() || text.empty())
        return;
    const DrawnBatch batch(*this);
    const Font& font = this->font();
    const bool antialiased = fontSmoothingEnabled();
    const uint32_t color = state_.textColor;
    const uint32_t word = opaqueWord(color);
    long pen = x;
    for (size_t position = 0; position < text.size();) {
        const char32_t c = nextCharacter(text, position);
        const GlyphImage& glyph = font.glyph(c, antialiased);
        // Half the int range leaves room for adding glyph offsets without overflow. A glyph left
        // out still advances the pen below.
        if (glyph.width > 0 && pen > std::numeric_limits<int>::min() / 2 && pen < std::numeric_limits<int>::max() / 2) {
            const int gx = static_cast<int>(pen) + glyph.left;
            const int gy = baseline - glyph.top;
            Rect box { gx, gy, gx + glyph.width, gy + glyph.height };
            if (limit)
                box = box.intersected(*limit);
            // Reported ahead of the pixels, yet the batch above holds it back until the whole line
            // is drawn.
            reportDrawn(box);
            forEachVisible(box, [&](const Rect& piece) {
                for (int y = piece.top; y < piece.bottom; ++y) {
                    // Indexed from the glyph's own corner, not the clipped piece: with gx 10 and a
                    // piece starting at 13, reading begins at coverage column 3.
                    const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width;
                    uint32_t* row = surface_.row(y + origin_.y) + origin_.x;
                    for (int px = piece.left; px < piece.right; ++px) {
                        const uint32_t k = coverage[px - gx];
                        // Full coverage skips the blend and zero leaves the pixel alone, which
                        // keeps coverPixel() to the range 1..254.
                        if (k == 255)
                            row[px] = word;
                        else if (k)
                            row[px] = coverPixel(color, row[px], k);
                    }
                }
            });
        }
        pen += font.advance(c);
    }
    if (font.request().underline) {
        const int top = baseline + font.underlineTop();
        Rect line { x, top, clampToInt(pen), top + font.underlineThickness() };
        if (limit)
            line = line.intersected(*limit);
        fillRect(line, color);
    }
}

void DeviceContext::textOut(int x, int y, std::string_view text)
{
    const TextMetrics& metrics = textMetrics();
    // With an ascent of 12 and a descent of 4, y = 100 as the top gives baseline 112 and a
    // background from 100 to 116.
    const int baseline = state_.textAlign == TextAlign::baseline ? y : y + metrics.ascent;
    if (state_.backgroundMode == BackgroundMode::opaque && !text.empty())
        fillRect({ x, baseline - metrics.ascent, x + font().textWidth(text), baseline + metrics.descent },
            state_.backgroundColor);
    drawGlyphs(x, baseline, text, nullptr);
}

namespace {

// The part of a line that fits into width, its last visible word cut and
// ended with "..." when the whole line does not fit.
std::string fittedLine(const Font& font, std::string_view line, int width)
{
    if (font.textWidth(line) <= width)
        return std::string(line);
    const std::string_view ellipsis = "...";
    const int ellipsisWidth = font.textWidth(ellipsis);
    // Whole characters only: the ends of the kept characters, in bytes.
    std::vector<size_t> ends { 0 };
    std::vector<int> widths { 0 };
    for (size_t position = 0; position < line.size();) {
        const int next = widths.back() + font.advance(nextCharacter(line, position));
        if (next > width)
            break;
        ends.push_back(position);
        widths.push_back(next);
    }
    // With characters and dots 10 wide and a width of 55, five characters fit at first, then three
    // are given up until 20 + 30 fits: two characters and the dots. If the dots alone are too
    // wide, they are still returned.
    while (ends.size() > 1 && widths.back() + ellipsisWidth > width) {
        ends.pop_back();
        widths.pop_back();
    }
    size_t end = ends.back();
    while (end > 0 && line[end - 1] == ' ')
        --end;
    std::string fitted(line.substr(0, end));
    fitted += ellipsis;
    return fitted;
}

} // namespace

int DeviceContext::drawTextInRect(std::string_view text, const Rect& rect)
{
    const TextMetrics& metrics = textMetrics();
    int lines = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = text.size();
        const long top = static_cast<long>(rect.top) + static_cast<long>(lines) * metrics.height;
        // Lines below the rectangle are not drawn but are still counted, so the result is the
        // height of the whole text.
        if (top < rect.bottom) {
            const std::string line = fittedLine(font(), text.substr(begin, end - begin), rect.width());
            const int y = static_cast<int>(top);
            if (state_.backgroundMode == BackgroundMode::opaque)
                fillRect(Rect { rect.left, y, rect.left + font().textWidth(line), y + metrics.height }.intersected(rect),
                    state_.backgroundColor);
            drawGlyphs(rect.left, y + metrics.ascent, line, &rect);
        }
        ++lines;
        // "\r\n" is one break; a lone "\r" or "\n" is one too.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        // A break at the very end opens no further line: "a\n" counts one line, "a\n\nb" three.
        begin = end + 1;
    }
    return lines * metrics.height;
}

Size DeviceContext::textExtent(std::string_view text) const
{
    // The height is one line's, whatever the text holds; drawTextInRect() is the one that splits
    // at breaks.
    return { font().textWidth(text), font().metrics().height };
}

} // namespace platform
