// SPDX-License-Identifier: MIT
#include "shell/LoaderFrame.h"

#include "platform/window/keys.h"
#include "shell/Audio.h"
#include "shell/Event.h"
#include "shell/Thread.h"
#include "shell/User.h"

#include <algorithm>

namespace brix {

using platform::WindowId;

// Ties window events to the life of the canvas, the loader thread and the stored settings. A close
// request is handed to the canvas; exit() marks the run as clean and posts the request to destroy
// the window, and windowDestroyed() does the tear-down before it asks the message loop to quit.
// applyStartupDisplay() reads the mark left by the run before, so setUser() has to come first.
// Minimising and restoring share one flag, set in windowActivated() and used up in moved().
LoaderFrame::LoaderFrame() = default;

LoaderFrame::~LoaderFrame() = default;

void LoaderFrame::setUser(lang::Ref<User> user)
{
    user_ = std::move(user);
}

void LoaderFrame::exit()
{
    if (fullscreen_)
        setFullscreen(false, true);
    exiting_ = true;
    if (user_)
        user_->setInt(normalExitValue, 1);
    const WindowId window = windowHandle();
    if (window != WindowId::none)
        windowSystem().postMessage(window, WM_REQUEST_DESTROY);
}

void LoaderFrame::windowClosing()
{
    if (canvas_)
        canvas_->requestExit();
}

void LoaderFrame::windowDestroyed()
{
    // The order matters: the cancel flag is set before the join, which waits for the loader's
    // run() to return, and the canvas is disposed only after that, when the loader can no longer
    // be using it.
    stopLoading();
    if (loaderThread_) {
        loaderThread_->join();
        loaderThread_ = nullptr;
    }
    if (canvas_)
        canvas_->dispose();
    shutDownAudio();
    windowSystem().postQuitMessage(0);
}

void LoaderFrame::windowActivated(bool active)
{
    platform::WindowSystem& system = windowSystem();
    if (fullscreen_ && !active) {
        setFullscreen(false, true);
        system.showWindow(windowHandle(), platform::ShowCommand::minimize);
        // Set last: a moved() call that came before the window was minimised would otherwise use
        // up the flag and go straight back to full screen.
        wasFullscreenBeforeMinimize_ = true;
    }
    const WindowId focus = focusWindow();
    if (active && focus != WindowId::none && system.isDescendant(windowHandle(), focus))
        system.postMessage(focus, WM_REQUEST_FOCUS);
}

void LoaderFrame::moved()
{
    if (windowSystem().isMinimized(windowHandle())) {
        if (canvas_)
            canvas_->suspend();
    } else if (wasFullscreenBeforeMinimize_) {
        // Cleared before the switch, so that a moved() call caused by the switch itself does not
        // ask for full screen a second time.
        wasFullscreenBeforeMinimize_ = false;
        setFullscreen(true, false);
    }
}

bool LoaderFrame::keyDown(Event& event, int key)
{
    if (fullscreen_ && key == 27) {
        setFullscreen(false, false);
        return true;
    }
    const int step = windowScaleStep(event, key);
    if (step == 0)
        return false;
    // Full screen fits the picture to the screen; the steps are the window's.
    if (fullscreen_)
        return true;
    const int before = windowScale();
    // 0 means automatic and comes only from the reset key. At scale 1 the minus key gives max(1 -
    // 1, 1) = 1, so the scale stays as it was and nothing is stored.
    const int asked = step == resetScale ? 0 : std::max(before + step, 1);
    const int chosen = setWindowScale(asked);
    // A step the screen has no room for (or none below 1) leaves the stored
    // choice alone: an automatic size stays automatic.
    if (user_ && (asked == 0 || chosen != before))
        user_->setInt(windowScaleValue, asked == 0 ? 0 : chosen);
    return true;
}

int LoaderFrame::windowScaleStep(const Event& event, int key)
{
    if (!(event.modifiers & Event::CTRL_MASK))
        return 0;
    // By the key's own code (the main keyboard's = and -, the keypad's + and
    // -) or by the character it gives, for layouts that put them elsewhere.
    const int virtualKey = event.x;
    if (virtualKey == platform::vk::equals || virtualKey == platform::vk::add || key == '=' || key == '+')
        return 1;
    if (virtualKey == platform::vk::minus || virtualKey == platform::vk::subtract || key == '-')
        return -1;
    // The virtual-key code of the digit 0 is the character '0' itself. Only the key's code is
    // tested here, not the character it gives.
    if (virtualKey == '0' || virtualKey == platform::vk::numpad0)
        return resetScale;
    return 0;
}

void LoaderFrame::run()
{
}

void LoaderFrame::shutDownAudio()
{
    stopAudio();
}

void LoaderFrame::stopLoading()
{
    if (canvas_)
        canvas_->stop();
    loadingCancelled_ = true;
}

void LoaderFrame::setCanvas(FrameCanvas* canvas)
{
    if (canvas_) {
        canvas_->stop();
        canvas_->dispose();
        canvas_ = nullptr;
        loaderThread_ = nullptr;
        loadingCancelled_ = true;
    }
    canvas_ = lang::Ref(canvas);
    // Called after canvas_ is set, so an override already finds the new canvas through canvas().
    canvasChanged();
}

platform::ScalingMode LoaderFrame::scalingModeFor(const lang::String& value)
{
    // The match is exact: "Sharp" with a capital falls through to automatic.
    if (value.view() == "sharp")
        return platform::ScalingMode::sharp;
    if (value.view() == "smooth")
        return platform::ScalingMode::smooth;
    return platform::ScalingMode::automatic;
}

void LoaderFrame::applyStartupDisplay()
{
    if (!user_)
        return;
    const int depth = windowSystem().desktopMode().bitsPerPixel;
    // At any other desktop depth, such as 8 bits, the stored setting is not read and full screen
    // is wanted. At the listed depths the setting decides; when it is missing, 24 bits starts in
    // full screen and the others in a window.
    int wanted = 1;
    if (depth == 15 || depth == 16 || depth == 24 || depth == 32)
        wanted = user_->getInt(fullscreenValue, depth == 24 ? 1 : 0);
    // The window's scale first, so that leaving full screen finds it.
    setWindowScale(user_->getInt(windowScaleValue, 0));
    windowSystem().setScalingMode(scalingModeFor(user_->getString(scalingValue, "auto")));
    const int normal = user_->getInt(normalExitValue, 1);
    // A missing value reads as 1, so a first start counts as following a clean exit. After an
    // unclean one the mark stays 0 until exit() sets it to 1.
    if (normal == 0) {
        user_->setInt(fullscreenValue, 0);
        wanted = 0;
    } else {
        // Set before the switch to full screen, so that a crash during the switch already counts
        // as an unclean end.
        user_->setInt(normalExitValue, 0);
    }
    if (startupDisplayOverride_.value_or(wanted == 1))
        setFullscreen(true, false);
}

} // namespace brix
