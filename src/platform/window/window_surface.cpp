// SPDX-License-Identifier: MIT
#include "platform/window/window_surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

long long areaOf(const Rect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

// Merging two rectangles costs the pixels of their bounding box that neither
// covers. An upload call costs about as much as this many pixels of copying,
// so waste below it is cheaper than a second call.
constexpr long long uploadCallCost = 1024;

bool worthMerging(const Rect& a, const Rect& b)
{
    const long long covered = areaOf(a) + areaOf(b) - areaOf(a.intersected(b));
    const long long waste = areaOf(a.united(b)) - covered;
    return waste <= std::max(uploadCallCost, covered / 4);
}

} // namespace

std::vector<Rect> mergeForUpload(std::span<const Rect> changed)
{
    std::vector<Rect> rects;
    mergeForUpload(changed, rects);
    return rects;
}

void mergeForUpload(std::span<const Rect> changed, std::vector<Rect>& rects)
{
    rects.clear();
    for (const Rect& r : changed) {
        if (!r.isEmpty())
            rects.push_back(r);
    }
    // Pairwise merging is quadratic; a region broken into this many pieces is
    // noise spread over the whole area, and one box serves it best.
    constexpr size_t manyPieces = 256;
    if (rects.size() > manyPieces) {
        Rect box;
        for (const Rect& r : rects)
            box = box.united(r);
        rects.assign(1, box);
        return;
    }
    // Each round tries every pair once; a box that grew is tried again by
    // the next round. Order does not matter, so a merged rectangle's slot
    // takes the last one.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size();) {
                if (worthMerging(rects[i], rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    // A box that grew over another rectangle swallows it on a later pass (no
    // waste), so the result never covers a pixel twice by containment.
}

WindowSurface::WindowSurface(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , backing_(static_cast<size_t>(width_) * height_, 0)
    , staging_(backing_.size(), 0)
{
}

void WindowSurface::stage(const Rect& r)
{
    const size_t bytes = static_cast<size_t>(r.width()) * sizeof(uint32_t);
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * width_ + r.left;
        std::memcpy(&staging_[at], &backing_[at], bytes);
    }
    pending_.unite(r);
}

void WindowSurface::changed(const Rect& rect)
{
    const Rect r = rect.intersected(bounds());
    if (r.isEmpty())
        return;
    std::function<void()> request;
    {
        std::lock_guard lock(mutex_);
        const bool wasIdle = pending_.isEmpty();
        stage(r);
        if (wasIdle)
            request = presentRequest_;
    }
    if (request)
        request();
}

void WindowSurface::changed(const RegionData& region)
{
    std::function<void()> request;
    {
        std::lock_guard lock(mutex_);
        const bool wasIdle = pending_.isEmpty();
        for (const Rect& given : region.rects()) {
            const Rect r = given.intersected(bounds());
            if (!r.isEmpty())
                stage(r);
        }
        if (wasIdle && !pending_.isEmpty())
            request = presentRequest_;
    }
    if (request)
        request();
}

void WindowSurface::setPresentRequest(std::function<void()> request)
{
    std::lock_guard lock(mutex_);
    presentRequest_ = std::move(request);
}

bool WindowSurface::hasChanges() const
{
    std::lock_guard lock(mutex_);
    return !pending_.isEmpty();
}

void WindowSurface::withStaging(const std::function<void(const Surface&)>& use)
{
    std::lock_guard lock(mutex_);
    use({ staging_.data(), width_, height_, width_ });
}

} // namespace platform
