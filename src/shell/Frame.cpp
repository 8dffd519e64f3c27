// SPDX-License-Identifier: MIT
#include "shell/Frame.h"

#include "graphics/Graphics.h"
#include "shell/FullscreenMode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brix {

using platform::WindowId;
using platform::WindowSystem;

namespace {

// Integer halves truncate toward zero, so odd sizes lean the same way everywhere.
int centredStart(int low, int high, int length)
{
    return low + (high - low) / 2 - length / 2;
}

// Free space a window leaves on every side of the work area.
constexpr int workAreaMargin = 16;

// Decorations a window manager is likely to add, for a window not yet shown
// (the real ones are known only once it is).
constexpr platform::Insets likelyDecorations { 4, 32, 4, 4 };

} // namespace

int fittingWindowScale(const platform::Rect& work, const platform::Insets& decorations, double pixelsPerPoint,
    int width, int height)
{
    if (width <= 0 || height <= 0 || pixelsPerPoint <= 0)
        return 1;
    const double freeWidth = (work.width() - 2 * workAreaMargin - decorations.left - decorations.right) * pixelsPerPoint;
    const double freeHeight = (work.height() - 2 * workAreaMargin - decorations.top - decorations.bottom) * pixelsPerPoint;
    const int scale = static_cast<int>(std::min(std::floor(freeWidth / width), std::floor(freeHeight / height)));
    return std::max(scale, 1);
}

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
    const bool wantsFullscreen = std::exchange(fullscreen_, false);
    const int left = centredStart(work.left, work.right, width);
    const int top = centredStart(work.top, work.bottom, height);
    const int depth = system.desktopMode().bitsPerPixel;
    if (depth != 16 && depth != 24 && depth != 32)
        restoreDisplayOnLeave_ = false;
    using namespace platform::style;
    parent_ = parent;
    system.createWindow({ .className = windowClassName,
        .title = "",
        .style = popup | clipChildren | caption | sysMenu | minimizeBox | maximizeBox,
        .rect = { left, top, left + width, top + height },
        .parent = parent ? parent->windowHandle() : WindowId::none,
        .param = this });
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return false;
    windowWasCreated_ = true;
    setWindowScale(0);
    // Full screen chosen before the window existed takes effect now.
    if (wantsFullscreen)
        setFullscreen(true, false);
    return true;
}

int Frame::fittingScale() const
{
    WindowSystem& system = windowSystem();
    const WindowId window = windowHandle();
    platform::Insets decorations = system.frameExtents(window);
    if (decorations.left == 0 && decorations.top == 0 && decorations.right == 0 && decorations.bottom == 0
        && !system.isVisible(window))
        decorations = likelyDecorations;
    return fittingWindowScale(system.workArea(), decorations, system.pixelsPerPoint(window), frameWidth_, frameHeight_);
}

int Frame::setWindowScale(int scale)
{
    const int largest = fittingScale();
    windowScale_ = scale <= 0 ? largest : std::min(scale, largest);
    if (!fullscreen_)
        placeWindowed();
    return windowScale_;
}

void Frame::placeWindowed()
{
    WindowSystem& system = windowSystem();
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return;
    const int scale = std::max(windowScale_, 1);
    system.setOutputSize(window, frameWidth_ * scale, frameHeight_ * scale);
    // Centred in screen units, which a scaled desktop counts in points.
    const double ratio = system.pixelsPerPoint(window);
    const platform::Rect client = centredClientRect(static_cast<int>(std::lround(frameWidth_ * scale / ratio)),
        static_cast<int>(std::lround(frameHeight_ * scale / ratio)));
    system.setWindowPos(window, client.left, client.top, 0, 0, platform::pos::noSize | platform::pos::notTopmost);
}

void Frame::setFullscreen(bool on, bool force)
{
    if (on == fullscreen_)
        return;
    WindowSystem& system = windowSystem();
    const WindowId window = windowHandle();
    if (on) {
        if (window == WindowId::none) {
            fullscreen_ = true; // entered when the window is made
            return;
        }
        // The desktop's own full screen: the picture fitted to the screen as
        // it is, no mode switch. Switching the mode is the way left when the
        // desktop will not have it.
        if (system.setDesktopFullscreen(window, true)) {
            desktopFullscreen_ = true;
        } else {
            const auto modes = system.displayModes();
            const auto best = preferredFullscreenMode(modes, frameWidth_, frameHeight_,
                [&system](const platform::DisplayMode& mode) { return system.testDisplayMode(mode); });
            if (!best) {
                system.messageBox(WindowId::none, platform::translate(fullscreenFailedText),
                    platform::translate(fullscreenFailedCaption),
                    platform::MessageBoxButtons::ok, platform::MessageBoxIcon::error);
                return;
            }
            fullscreenMode_ = *best;
            if (!system.enterFullscreen(window, *best))
                return; // stays windowed, as quietly as the switch failed
            desktopFullscreen_ = false;
        }
        fullscreen_ = true;
        system.setWindowPos(window, 0, 0, 0, 0, platform::pos::noSize | platform::pos::noMove | platform::pos::topmost);
        return;
    }
    if (!restoreDisplayOnLeave_ && !force)
        return;
    if (window != WindowId::none) {
        if (desktopFullscreen_)
            system.setDesktopFullscreen(window, false);
        else
            system.leaveFullscreen(window);
    }
    fullscreen_ = false;
    desktopFullscreen_ = false;
    // Back to the window at its scale, centred.
    placeWindowed();
}

// What only a top-level window hears of: its activation, the user's close
// and maximise, the limits of its size, its end.
int64_t Frame::windowProc(platform::Message message, const platform::MessageData& data)
{
    using platform::Message;
    const lang::Ref<Frame> protect(this);
    switch (message) {
    case Message::activate:
        activationChanged(std::get<platform::Activation>(data));
        break;
    case Message::close:
        windowClosing();
        return 0;
    case Message::getMinMaxInfo:
        fillMinMaxInfo(*std::get<platform::MinMaxInfo*>(data));
        return 0;
    case Message::sysCommand:
        if (std::get<platform::SysCommand>(data) == platform::SysCommand::maximize) {
            setFullscreen(true, false);
            return 0;
        }
        break;
    case Message::destroy: {
        const int64_t result = Component::windowProc(message, data);
        windowDestroyed();
        return result;
    }
    default:
        break;
    }
    return Component::windowProc(message, data);
}

void Frame::activationChanged(const platform::Activation& activation)
{
    // Losing the keyboard to a window of our own (a message box) is no
    // switch to another program.
    if (activation.active || !activation.otherIsOurs)
        windowActivated(activation.active);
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
