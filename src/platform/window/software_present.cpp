// SPDX-License-Identifier: MIT
#include "platform/window/software_present.h"

#include "platform/window/window_surface.h"

#include <algorithm>

namespace platform {

// Draws a window's staged picture, scaled, into an output surface, and redraws only the changed
// parts while that surface still holds the previous frame. present() decides this by comparing the
// new presentation with last_, the one it drew before. The rectangles it draws are appended to
// written and counted in the stats.
bool samePlacement(const Placement& a, const Placement& b)
{
    return a.srcWidth == b.srcWidth && a.srcHeight == b.srcHeight && a.outWidth == b.outWidth
        && a.outHeight == b.outHeight && a.picture == b.picture && a.filter == b.filter
        && a.integerScale == b.integerScale;
}

namespace {

// Four bytes a pixel; the cast comes first so that the product is computed in 64 bits.
uint64_t bytesOf(const Rect& r) { return r.isEmpty() ? 0 : static_cast<uint64_t>(r.width()) * r.height() * 4; }

void fill(const Surface& out, const Rect& r, uint32_t colour)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(out.row(y) + r.left, out.row(y) + r.right, colour);
}

} // namespace

PresentStats SoftwarePresenter::present(WindowSurface& surface, const Presentation& how, const Surface& out, bool fresh,
    std::vector<Rect>& written)
{
    PresentStats stats;
    const Placement& place = how.placement;
    // A surface of another size than the placement's belongs to a resize the
    // window system has not heard of yet; it hands a new placement soon.
    if (!out.isValid() || out.width != place.outWidth || out.height != place.outHeight || place.picture.isEmpty()) {
        // Forgetting the last frame makes the next valid call draw everything.
        hasLast_ = false;
        return stats;
    }
    const bool whole = fresh || !hasLast_ || !samePlacement(place, last_.placement);
    // A new letterbox colour alone repaints the bars and leaves the picture to the partial path.
    const bool bars = whole || how.letterbox != last_.letterbox;
    last_ = how;
    hasLast_ = true;
    const Rect outBounds { 0, 0, out.width, out.height };
    if (bars) {
        // Forces the bars opaque: 0x00102030 becomes 0xFF102030.
        const uint32_t colour = how.letterbox | 0xFF000000u;
        for (const Rect& bar : place.letterbox()) {
            const Rect r = bar.intersected(outBounds);
            if (r.isEmpty())
                continue;
            fill(out, r, colour);
            written.push_back(r);
            stats.bytes += bytesOf(r);
            ++stats.uploads;
        }
    }
    if (whole) {
        // What was staged is part of the whole picture drawn just below.
        surface.takeChanges([](const Rect&, const Surface&) { });
        surface.withStaging([&](const Surface& staging) {
            const Rect r = place.picture.intersected(outBounds);
            scaleRect(staging, out, place, r);
            written.push_back(r);
            stats.bytes += bytesOf(r);
            ++stats.uploads;
        });
    } else {
        // Changes come in the staging surface's coordinates, so each is mapped to the output and
        // clipped before scaling.
        surface.takeChanges([&](const Rect& changed, const Surface& staging) {
            const Rect r = place.toOutput(changed).intersected(outBounds);
            if (r.isEmpty())
                return;
            scaleRect(staging, out, place, r);
            written.push_back(r);
            stats.bytes += bytesOf(r);
            ++stats.uploads;
        });
    }
    // Counts as a present even when nothing had changed and uploads is 0.
    stats.presents = 1;
    return stats;
}

} // namespace platform
