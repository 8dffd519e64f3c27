// SPDX-License-Identifier: MIT
#pragma once

// The backing surface of a top-level window and the path from it to the
// screen. Drawing goes into `pixels`; whoever draws reports each changed
// rectangle with `changed`, on its own thread, right after drawing. That copies
// the rectangle into a staging copy, under the surface's lock, and asks the
// window thread to present. Presenting uploads only the staged rectangles, so
// the window thread never reads pixels that another thread may be writing.

#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

// Rectangles to upload for a changed region: neighbours are merged into their
// bounding box while that sends few pixels that did not change, because each
// upload has a fixed cost. Every pixel of `changed` is covered.
std::vector<Rect> mergeForUpload(std::span<const Rect> changed);
void mergeForUpload(std::span<const Rect> changed, std::vector<Rect>& out); // into out, reusing its storage

class WindowSurface {
public:
    WindowSurface(int width, int height);
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Surface pixels() { return { backing_.data(), width_, height_, width_ }; }   // for drawing
    Rect bounds() const { return { 0, 0, width_, height_ }; }

    // Any thread, right after drawing into r (clipped to the surface).
    void changed(const Rect& r);
    void changed(const RegionData& region);
    // Stage the whole surface again (after the screen lost its copy).
    void changedAll() { changed(bounds()); }

    // Called, on the changing thread, when a change is staged while none was
    // waiting; the window system sets it to wake its loop. Cleared when the
    // window goes, so late drawing by another thread goes nowhere.
    void setPresentRequest(std::function<void()> request);

    // Window thread: hand the staged rectangles (merged) and the staging
    // pixels to upload(const Rect&, const Surface& staging), then forget
    // them. Returns the bytes handed over.
    template <class Upload> uint64_t takeChanges(Upload&& upload);
    bool hasChanges() const;

    // The staging copy, for presenting everything again (an exposed window);
    // read it only inside `withStaging`.
    void withStaging(const std::function<void(const Surface&)>& use);

private:
    void stage(const Rect& r);                // the lock is held; r inside the surface

    const int width_;
    const int height_;
    std::vector<uint32_t> backing_;

    mutable std::mutex mutex_;                // guards everything below
    std::vector<uint32_t> staging_;
    RegionData pending_;
    std::vector<Rect> uploads_;
    std::function<void()> presentRequest_;
};

template <class Upload>
uint64_t WindowSurface::takeChanges(Upload&& upload)
{
    std::lock_guard lock(mutex_);
    if (pending_.isEmpty())
        return 0;
    const Surface staging { staging_.data(), width_, height_, width_ };
    uint64_t bytes = 0;
    mergeForUpload(pending_.rects(), uploads_);
    for (const Rect& r : uploads_) {
        upload(r, staging);
        bytes += static_cast<uint64_t>(r.width()) * r.height() * sizeof(uint32_t);
    }
    pending_.clear();
    return bytes;
}

} // namespace platform
