// SPDX-License-Identifier: MIT
// The window system's display front: where a top-level window's picture sits
// in its native client area and how points map between the two, presenting
// changed surfaces, the display's modes and full screen.
#include "platform/window/display_front.h"
#include "platform/window/window_system.h"

#include "platform/system/clock.h"
#include "platform/window/window_surface.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Rounds toward minus infinity, where C++ division rounds toward zero; b must be positive.
// floorDiv(-1, 4) is -((1 + 3) / 4) = -1, while plain division gives 0 and would fold points just
// left of the picture onto its first column.
int floorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

} // namespace

// The present pass

void DisplayFront::forget(WindowId window)
{
    std::erase(exposed_, window);
}

// Picks the shown top-level windows that have a surface and were either exposed or drawn into. The
// exposure counts by itself because a new placement or letterbox colour leaves the surface's own
// pixels unchanged.
void DisplayFront::takeTargets(const WindowTree& tree, std::vector<Target>& targets)
{
    targets.clear();
    for (WindowId id : tree.topLevels()) {
        const WindowTree::Window* w = tree.find(id);
        if (!w || !w->shown || !w->surface)
            continue;
        const bool exposed = std::find(exposed_.begin(), exposed_.end(), id) != exposed_.end();
        if (exposed || w->surface->hasChanges())
            targets.push_back({ id, w->surface, { w->placement, w->letterbox } });
    }
    // Emptied as a whole, so entries for windows skipped above go too. An exposure that arrives
    // after this belongs to the next pass.
    exposed_.clear();
}

// Output pixels and surface points

void outputToSurface(const Placement& p, int ox, int oy, int& sx, int& sy)
{
    if (p.toSource(ox, oy, sx, sy))
        return;
    const Rect& pic = p.picture;
    // Must come before the clamps below: with an empty picture their upper bound would lie under
    // the lower one, which std::clamp does not allow.
    if (pic.isEmpty()) {
        sx = sy = -1;
        return;
    }
    // At 1:1 a point outside keeps its true distance: with pic.left 100, ox 90 gives -10, not just
    // -1.
    if (p.filter == ScaleFilter::sharp && p.integerScale == 1) {
        sx = ox - pic.left;
        sy = oy - pic.top;
        return;
    }
    // When scaled, the nearest picture pixel is mapped first, then each axis that lies outside is
    // replaced by -1 or the source size. Beside the picture, sy thus still follows the pointer
    // while sx reads as outside.
    if (!p.toSource(std::clamp(ox, pic.left, pic.right - 1), std::clamp(oy, pic.top, pic.bottom - 1), sx, sy))
        sx = sy = 0;
    if (ox < pic.left)
        sx = -1;
    else if (ox >= pic.right)
        sx = p.srcWidth;
    if (oy < pic.top)
        sy = -1;
    else if (oy >= pic.bottom)
        sy = p.srcHeight;
}

// With a 640 wide source shown 1280 wide from left 100, sx 10 gives 120 and sx -1 gives 98. The
// product is formed in long long so that large coordinates do not overflow int.
void surfaceToOutput(const Placement& p, int sx, int sy, int& ox, int& oy)
{
    if (p.srcWidth <= 0 || p.srcHeight <= 0) {
        ox = sx;
        oy = sy;
        return;
    }
    ox = p.picture.left + floorDiv(static_cast<long long>(sx) * p.picture.width(), p.srcWidth);
    oy = p.picture.top + floorDiv(static_cast<long long>(sy) * p.picture.height(), p.srcHeight);
}


// Adds plain offsets only, without the placement or pixelsPerPoint; clientToScreen is the one that
// accounts for scaling.
bool WindowSystem::screenOffset(WindowId window, int& dx, int& dy) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    Window* top = tree_.topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    tree_.originOf(*w, dx, dy);
    dx += top->rect.left;
    dy += top->rect.top;
    return true;
}

// Goes from client to surface point, to output pixel, to screen point. x and y stay untouched when
// it returns false.
bool WindowSystem::clientToScreen(WindowId window, int& x, int& y) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    const Window* top = tree_.topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    int dx, dy;
    tree_.originOf(*w, dx, dy);
    int ox, oy;
    surfaceToOutput(top->placement, x + dx, y + dy, ox, oy);
    // floor, not a bare cast: at 2 pixels per point, output pixel -1 belongs to point -1, and a
    // cast would make it 0.
    x = top->rect.left + static_cast<int>(std::floor(ox / top->pixelsPerPoint));
    y = top->rect.top + static_cast<int>(std::floor(oy / top->pixelsPerPoint));
    return true;
}

// Takes clientToScreen's steps in reverse. The window's origin comes off last, because
// outputToSurface answers in the top-level surface's coordinates.
bool WindowSystem::screenToClient(WindowId window, int& x, int& y) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    const Window* top = tree_.topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    const int ox = static_cast<int>(std::floor((x - top->rect.left) * top->pixelsPerPoint));
    const int oy = static_cast<int>(std::floor((y - top->rect.top) * top->pixelsPerPoint));
    int sx, sy;
    outputToSurface(top->placement, ox, oy, sx, sy);
    int dx, dy;
    tree_.originOf(*w, dx, dy);
    x = sx - dx;
    y = sy - dy;
    return true;
}


// Scaled presentation

void WindowSystem::refreshOutput(WindowId window)
{
    // The backend is asked before mutex_ is taken, and the window is looked up only afterwards.
    int width = 0, height = 0;
    backend_->outputSize(window, width, height);
    const double ratio = backend_->pixelsPerPoint(window);
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w || !w->isTopLevel() || !w->surface)
            return;
        w->outputWidth = width;
        w->outputHeight = height;
        // clientToScreen divides by this, so it must stay above zero.
        w->pixelsPerPoint = ratio > 0 ? ratio : 1;
        const Placement next = fitPicture(w->surface->width(), w->surface->height(), width, height, scaling_);
        if (!samePlacement(next, w->placement)) {
            w->placement = next;
            display_.expose(window);
            changed = true;
        }
    }
    if (changed)
        requestPresent();
}

bool WindowSystem::setOutputSize(WindowId window, int width, int height)
{
    if (!checkWindowThread("setOutputSize") || width <= 0 || height <= 0 || topLevelOf(window) != window)
        return false;
    backend_->resizeClient(window, width, height);
    // Reads the size back from the backend, so the placement follows what the window really got,
    // not what was asked for.
    refreshOutput(window);
    return true;
}

void WindowSystem::outputSize(WindowId window, int& width, int& height) const
{
    const auto size = read(window, std::pair { 0, 0 }, [](const Window& w) { return std::pair { w.outputWidth, w.outputHeight }; });
    width = size.first;
    height = size.second;
}

Placement WindowSystem::placement(WindowId window) const
{
    return read(window, Placement {}, [](const Window& w) { return w.placement; });
}

double WindowSystem::pixelsPerPoint(WindowId window) const
{
    return read(window, 1.0, [](const Window& w) { return w.pixelsPerPoint; });
}

void WindowSystem::setScalingMode(ScalingMode mode)
{
    std::vector<WindowId> windows;
    {
        std::lock_guard lock(mutex_);
        scaling_ = mode;
        // The ids are copied because refreshOutput takes mutex_ itself and has to run after this
        // lock is released.
        windows = tree_.topLevels();
    }
    for (WindowId window : windows)
        refreshOutput(window);
}

bool WindowSystem::setLetterboxColour(WindowId window, uint32_t argb)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w || !w->isTopLevel())
            return false;
        // Alpha is forced to opaque before the comparison, so 0x00102030 and 0xFF102030 count as
        // the same colour and the second call repaints nothing.
        argb |= 0xFF000000u;
        if (w->letterbox == argb)
            return true;
        w->letterbox = argb;
        display_.expose(window);
    }
    requestPresent();
    return true;
}

bool WindowSystem::setDesktopFullscreen(WindowId window, bool on)
{
    if (!checkWindowThread("setDesktopFullscreen") || topLevelOf(window) != window)
        return false;
    const bool done = backend_->setDesktopFullscreen(window, on);
    // Runs even when the backend reports failure, so the stored size and placement match the
    // window either way.
    refreshOutput(window);
    return done;
}

void WindowSystem::requestPresent()
{
    if (display_.request())
        backend_->wake();
}

// Targets are collected under the lock, presented without it, and counted under it again, so other
// threads can use the tree while the backend draws.
void WindowSystem::presentPending()
{
    // A member, so its storage is reused between passes. It is used outside the lock, so two
    // passes must not overlap.
    std::vector<DisplayFront::Target>& targets = presentTargets_;
    {
        std::lock_guard lock(mutex_);
        display_.takeTargets(tree_, targets);
    }
    PresentStats sum;
    for (DisplayFront::Target& t : targets)
        sum += backend_->present(t.id, *t.surface, t.how);
    targets.clear(); // the surfaces are not held past the present
    std::lock_guard lock(mutex_);
    display_.count(sum);
}

// The display

std::vector<DisplayMode> WindowSystem::displayModes() const
{
    return backend_->displayModes();
}

DisplayMode WindowSystem::desktopMode() const
{
    return backend_->desktopMode();
}

Rect WindowSystem::workArea() const
{
    return backend_->workArea();
}

bool WindowSystem::testDisplayMode(const DisplayMode& mode) const
{
    return backend_->testDisplayMode(mode);
}

bool WindowSystem::enterFullscreen(WindowId window, const DisplayMode& mode)
{
    if (!checkWindowThread("enterFullscreen") || topLevelOf(window) != window)
        return false;
    return backend_->enterFullscreen(window, mode);
}

// From the wrong thread or for a child window this does nothing, and the caller is not told.
void WindowSystem::leaveFullscreen(WindowId window)
{
    if (checkWindowThread("leaveFullscreen") && topLevelOf(window) == window)
        backend_->leaveFullscreen(window);
}

PresentStats WindowSystem::presentStats() const
{
    // presentPending adds to these counts under the same lock, so a pass is seen entirely or not
    // at all.
    std::lock_guard lock(mutex_);
    return display_.stats();
}


} // namespace platform
