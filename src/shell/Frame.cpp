// SPDX-License-Identifier: MIT
#include "shell/Frame.h"

#include "graphics/Graphics.h"
#include "shell/FullscreenMode.h"

namespace brix {

using platform::WindowId;
using platform::WindowSystem;

namespace {

// Integer halves truncate toward zero, so odd sizes lean the same way everywhere.
int centredStart(int low, int high, int length)
{
    return low + (high - low) / 2 - length / 2;
}

} // namespace

Frame::Frame() = default;

platform::Rect Frame::centredClientRect(int width, int height) const
{
    WindowSystem& system = windowSystem();
    const platform::Rect work = system.workArea();
    int left = centredStart(work.left, work.right, width);
    int top = centredStart(work.top, work.bottom, height);
    const platform::Insets frame = system.frameExtents(windowHandle());
    if (left - frame.left < 0)
        left = frame.left;
    if (top - frame.top < 0)
        top = frame.top;
    return { left, top, left + width, top + height };
}

bool Frame::create(Component* parent, const lang::Rectangle& rect)
{
    WindowSystem& system = windowSystem();
    const int width = rect.width;
    const int height = rect.height;
    const platform::Rect work = system.workArea();
    int left = fullscreen_ ? 0 : centredStart(work.left, work.right, width);
    int top = fullscreen_ ? 0 : centredStart(work.top, work.bottom, height);
    const int depth = system.desktopMode().bitsPerPixel;
    if (depth != 16 && depth != 24 && depth != 32)
        restoreDisplayOnLeave_ = false;
    using namespace platform::style;
    parent_ = parent;
    system.createWindow({ .className = windowClassName,
        .title = "",
        .style = popup | clipChildren | caption | sysMenu | minimizeBox | maximizeBox,
        .topmost = fullscreen_,
        .rect = { left, top, left + width, top + height },
        .parent = parent ? parent->windowHandle() : WindowId::none,
        .param = this });
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return false;
    windowWasCreated_ = true;
    // Full screen chosen before the window existed takes effect now.
    if (fullscreen_ && !system.enterFullscreen(window, fullscreenMode_)) {
        fullscreen_ = false;
        system.setWindowPos(window, 0, 0, 0, 0, platform::pos::noSize | platform::pos::noMove | platform::pos::notTopmost);
    }
    return true;
}

void Frame::setFullscreen(bool on, bool force)
{
    if (on == fullscreen_)
        return;
    WindowSystem& system = windowSystem();
    const WindowId window = windowHandle();
    const int width = size_.width;
    const int height = size_.height;
    if (on) {
        const auto modes = system.displayModes();
        const auto best = preferredFullscreenMode(modes, frameWidth_, frameHeight_,
            [&system](const platform::DisplayMode& mode) { return system.testDisplayMode(mode); });
        if (!best) {
            system.messageBox(WindowId::none, fullscreenFailedText, fullscreenFailedCaption,
                platform::MessageBoxButtons::ok, platform::MessageBoxIcon::error);
            return;
        }
        fullscreenMode_ = *best;
        if (window == WindowId::none) {
            fullscreen_ = true; // switched when the window is made
            return;
        }
        if (!system.enterFullscreen(window, *best))
            return; // stays windowed, as quietly as the switch failed
        fullscreen_ = true;
    } else {
        if (!restoreDisplayOnLeave_ && !force)
            return;
        if (window != WindowId::none)
            system.leaveFullscreen(window);
        fullscreen_ = false;
    }
    if (window == WindowId::none)
        return;
    if (fullscreen_) {
        // The switched display already shows the client area on the whole screen.
        system.setWindowPos(window, 0, 0, 0, 0, platform::pos::noSize | platform::pos::noMove | platform::pos::topmost);
    } else {
        const platform::Rect client = centredClientRect(width, height);
        system.setWindowPos(window, client.left, client.top, 0, 0, platform::pos::noSize | platform::pos::notTopmost);
    }
}

void Frame::setLocation(int x, int y)
{
    const WindowId window = windowHandle();
    if (window != WindowId::none)
        windowSystem().setWindowPos(window, x, y, 0, 0, platform::pos::noSize | platform::pos::noZOrder);
}

void Frame::paintBackground(Graphics& g)
{
    g.setColor(background_);
    g.fillRect(0, 0, bounds_.width, bounds_.height);
}

void Frame::fillMinMaxInfo(platform::MinMaxInfo& info) const
{
    const platform::Insets frame = windowSystem().frameExtents(windowHandle());
    const int left = -frame.left;
    const int top = -frame.top;
    const int width = frameWidth_ + frame.left + frame.right;
    const int height = frameHeight_ + frame.top + frame.bottom;
    if (fullscreen_) {
        info.maxPositionX = left;
        info.maxPositionY = top;
    }
    info.maxSizeWidth = width;
    info.maxSizeHeight = height;
    info.minTrackWidth = info.minTrackHeight = 0;
    info.maxTrackWidth = info.maxTrackHeight = 0;
}

} // namespace brix
