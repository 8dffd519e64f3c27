// SPDX-License-Identifier: MIT
#pragma once

// Device contexts on windows: a window's drawing goes into its top-level
// window's backing surface, from the window's client origin, clipped to the
// part of the window that shows. Everything drawn is reported to the surface
// as it is drawn, so it reaches the screen.
//   WindowDC  any time, from any thread (a window's getGraphics)
//   CPaintDC  while handling a paint message: clipped further to the
//             invalidated area; ends the paint when it goes

#include "graphics/CDC.h"
#include "platform/window/window_system.h"

#include <memory>

namespace brix {

namespace detail {
// Keeps the window's surface alive for as long as the device context on it.
struct HeldTarget {
    explicit HeldTarget(platform::DrawTarget target)
        : held(std::move(target))
    {
    }
    platform::DrawTarget held;
};
} // namespace detail

class WindowDC : private detail::HeldTarget, public CDC {
    LANG_CLASS(WindowDC, CDC)

    explicit WindowDC(platform::DrawTarget target);   // an empty target draws nothing

    // A device context over a target, in the window's client coordinates.
    static std::unique_ptr<platform::DeviceContext> deviceContextFor(const platform::DrawTarget& target);
};

class CPaintDC : public CDC {
    LANG_CLASS(CPaintDC, CDC)

    CPaintDC(platform::WindowSystem& system, platform::WindowId window);   // begins the paint
    ~CPaintDC() override;                                                   // ends it

    const platform::PaintInfo& paintInfo() const { return info_; }

private:
    CPaintDC(platform::WindowSystem& system, platform::WindowId window, platform::PaintInfo info);

    platform::WindowSystem& system_;
    platform::WindowId window_;
    platform::PaintInfo info_;
};

} // namespace brix
