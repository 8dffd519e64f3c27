// SPDX-License-Identifier: MIT
#include "shell/WindowDC.h"

namespace brix {

// Turns a window's draw target into a device context that draws in client coordinates and reports
// its changes back to the target. WindowDC keeps the target in a base built before CDC, which is
// made from it. CPaintDC begins the paint before its CDC base exists, as the target comes from
// that call, and ends it with the same info.
std::unique_ptr<platform::DeviceContext> WindowDC::deviceContextFor(const platform::DrawTarget& target)
{
    if (!target)
        return std::make_unique<platform::DeviceContext>(platform::Surface {}, platform::Point {});
    auto dc = std::make_unique<platform::DeviceContext>(target.pixels(), platform::Point { target.originX, target.originY });
    platform::RegionData clip = target.clip;
    // With the client origin at x 100, a clip edge at 130 becomes 30.
    clip.offset(-target.originX, -target.originY);
    dc->setInitialClip(clip);
    dc->setChangeListener([target](const platform::Rect& surfaceRect) { target.changed(surfaceRect); });
    return dc;
}

WindowDC::WindowDC(platform::DrawTarget target)
    : HeldTarget(std::move(target))
    , CDC(deviceContextFor(held))
{
}

namespace {
platform::PaintInfo beginPaint(platform::WindowSystem& system, platform::WindowId window)
{
    platform::PaintInfo info;
    system.beginPaint(window, info);
    return info;
}
} // namespace

CPaintDC::CPaintDC(platform::WindowSystem& system, platform::WindowId window)
    : CPaintDC(system, window, beginPaint(system, window))
{
}

CPaintDC::CPaintDC(platform::WindowSystem& system, platform::WindowId window, platform::PaintInfo info)
    : CDC(WindowDC::deviceContextFor(info.target))
    , system_(system)
    , window_(window)
    , info_(std::move(info))
{
}

CPaintDC::~CPaintDC()
{
    system_.endPaint(window_, info_);
}

} // namespace brix
