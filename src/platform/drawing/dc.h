// SPDX-License-Identifier: MIT
#pragma once

// Our software device context: the stand-in for a GDI DC over a 32-bit
// surface. It draws in DC coordinates; the origin says where DC (0, 0) lies on
// the surface, so that a child window's context can draw into its top-level
// window's backing surface at an offset. Every drawing operation is clipped by
//   - the surface bounds,
//   - the initial clip the DC was made with (a window's invalidated area, a
//     child window's bounds), when one is set,
//   - the selectable clip region (IntersectClipRect, ExcludeClipRect,
//     SelectClipRgn), when one is set.
// Clip regions are in DC coordinates.
//
// Pixels drawn by the DC (fills, text, lines, polygons) become opaque; a blit
// copies whole words. Colours are 0x00RRGGBB words; an alpha byte is ignored.
//
// A DC with no surface (the screen DC) draws nothing but measures text.
// One DC is used by one thread at a time.

#include "platform/drawing/font.h"
#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Pen {
    bool visible = true;       // false: the null pen
    uint32_t color = 0;        // one pixel wide, solid
};

struct Brush {
    bool visible = true;       // false: the null brush
    uint32_t color = 0xFFFFFF;
};

enum class BackgroundMode {
    transparent,
    opaque
};
enum class TextAlign {
    top,
    baseline
}; // vertical reference of textOut; text always starts at x

// The points of a line from (x1, y1) up to but not including (x2, y2), one
// per step along the longer axis (a Bresenham walk: GDI's LineDDA rule).
template <class Plot>
void lineDDA(int x1, int y1, int x2, int y2, Plot&& plot);

class DeviceContext {
public:
    DeviceContext();                                              // no surface: measures only
    explicit DeviceContext(const Surface& surface, Point origin = {});
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Surface
    Surface selectSurface(const Surface& surface);               // returns the previous one; {} selects none
    const Surface& surface() const { return surface_; }
    bool hasSurface() const { return surface_.isValid(); }
    Point origin() const { return origin_; }
    void setOrigin(Point origin);

    // Told of every change a drawing operation makes, right after it, as
    // rectangles in surface coordinates inside the visible clip. A window's
    // context reports to the window's surface, which sends the change to the
    // screen. Not part of the saved state.
    using ChangeListener = std::function<void(const Rect& surfaceRect)>;
    void setChangeListener(ChangeListener listener) { changeListener_ = std::move(listener); }

    // Initial clip (not part of the saved state; the selectable clip never reaches past it)
    void setInitialClip(const RegionData& region);
    void setInitialClip(const Rect& rect) { setInitialClip(RegionData(rect)); }
    void clearInitialClip();

    // Saved states (SaveDC / RestoreDC): clip region, font, pen, brush,
    // colours, modes and the current position.
    int save();                                                   // returns the new depth, 1 for the first save
    bool restore(int level);                                      // level > 0: that save; < 0: relative; false when there is none

    // Clip
    void intersectClipRect(const Rect& rect);
    void excludeClipRect(const Rect& rect);
    void selectClipRegion(const RegionData* region);              // a copy; null removes the selectable clip
    bool getClipRegion(RegionData& out) const;                    // the selectable clip; false (out empty) when none
    Rect clipBox() const;                                         // bounds of what can be drawn; empty when nothing
    const RegionData& visibleClip() const;                        // what can be drawn, DC coordinates, disjoint

    // Objects and modes
    // Null selects the system font, which is opened only when text is drawn
    // or measured with it (a context made for pictures alone never opens
    // it); returns the previous, null for the system font.
    std::shared_ptr<const Font> selectFont(std::shared_ptr<const Font> font);
    const Font& font() const { return state_.font ? *state_.font : *Font::systemFont(); } // kept to exit
    const std::shared_ptr<const Font>& fontHandle() const { return state_.font; }        // null for the system font
    Pen selectPen(const Pen& pen);                                // returns the previous
    Brush selectBrush(const Brush& brush);
    uint32_t setTextColor(uint32_t rgb);                          // each returns the previous value
    uint32_t setBackgroundColor(uint32_t rgb);
    BackgroundMode setBackgroundMode(BackgroundMode mode);
    TextAlign setTextAlign(TextAlign align);
    uint32_t textColor() const { return state_.textColor; }
    uint32_t backgroundColor() const { return state_.backgroundColor; }
    BackgroundMode backgroundMode() const { return state_.backgroundMode; }
    TextAlign textAlign() const { return state_.textAlign; }

    // Drawing
    void fillRect(const Rect& rect, uint32_t rgb);
    void fillOpaque(const Rect& rect) { fillRect(rect, state_.backgroundColor); } // ExtTextOut's opaque fill
    void setPixel(int x, int y, uint32_t rgb);
    uint32_t getPixel(int x, int y) const;                        // the word; 0 outside the surface or the clip
    // Copies a w by h block from src (its DC coordinates sx, sy) to (x, y).
    // Only this DC's clip applies; parts outside either surface are skipped.
    bool bitBlt(int x, int y, int w, int h, const DeviceContext& src, int sx, int sy);
    void moveTo(int x, int y);
    void lineTo(int x, int y);                                    // with the pen, last point excluded
    Point currentPosition() const { return state_.position; }
    void polygon(std::span<const Point> points);                  // brush fills (alternate rule), pen outlines

    // Text with the selected font, the text colour and the background mode.
    void textOut(int x, int y, std::string_view text);            // starts at x; y per the text align
    // Into a rectangle from its top left corner: lines break only at line
    // breaks of the text, a line that does not fit ends its last visible word
    // in "...", '&' is drawn as is, and nothing leaves the rectangle.
    // Returns the height of the text.
    int drawTextInRect(std::string_view text, const Rect& rect);
    Size textExtent(std::string_view text) const;                 // sum of advances by the cell height
    const TextMetrics& textMetrics() const { return font().metrics(); }
    bool glyphOutline(char32_t c, GlyphOutline& out) const { return font().glyphOutline(c, out); }

private:
    // The clip is kept as a list even while none is set, so that saving,
    // restoring and narrowing it reuse the storage instead of allocating.
    struct State {
        RegionData clip;
        bool hasClip = false;
        Pen pen;
        Brush brush;
        uint32_t textColor = 0;
        uint32_t backgroundColor = 0xFFFFFF;
        BackgroundMode backgroundMode = BackgroundMode::opaque;
        TextAlign textAlign = TextAlign::top;
        Point position;
        std::shared_ptr<const Font> font;
    };

    Rect surfaceBounds() const;                                   // the surface in DC coordinates
    void clipBase(RegionData& out) const;                         // the initial clip, or the surface bounds
    void clipChanged() { visibleDirty_ = true; }
    template <class Span> void forEachVisible(const Rect& area, Span&& span) const;
    void reportDrawn(const Rect& area);                           // area in DC coordinates
    friend class DrawnBatch;
    void drawLinePoints(int x1, int y1, int x2, int y2, uint32_t rgb);
    void fillPolygon(std::span<const Point> points, uint32_t rgb);
    void drawGlyphs(int x, int baseline, std::string_view text, const Rect* limit);

    Surface surface_;
    Point origin_;
    RegionData initialClip_;
    bool hasInitialClip_ = false;
    State state_;
    std::vector<State> saved_;                                    // the first depth_ are the saved states; the rest keep their storage
    size_t depth_ = 0;
    ChangeListener changeListener_;
    bool batchingDrawn_ = false;                                  // many small draws report their bounds once
    Rect drawnBounds_;
    mutable RegionData visible_;
    mutable bool visibleDirty_ = true;
};

template <class Plot>
void lineDDA(int x1, int y1, int x2, int y2, Plot&& plot)
{
    const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    int x = x1;
    int y = y1;
    if (dx >= dy) {
        // The minor coordinate steps once the true line is more than half a
        // pixel away; at exactly half it waits one step.
        long error = 2L * dy - dx;
        for (int i = 0; i < dx; ++i) {
            plot(x, y);
            if (error > 0) {
                y += sy;
                error -= 2L * dx;
            }
            error += 2L * dy;
            x += sx;
        }
    } else {
        long error = 2L * dx - dy;
        for (int i = 0; i < dy; ++i) {
            plot(x, y);
            if (error > 0) {
                x += sx;
                error -= 2L * dy;
            }
            error += 2L * dx;
            y += sy;
        }
    }
}

} // namespace platform
