// SPDX-License-Identifier: MIT
#pragma once

// The top-level window: a client area of frameWidth by frameHeight, centred
// on the desktop, or covering the screen after a switch of the display mode
// to that size. Its close, activation and destruction are passed on to the
// operations below, which the application's frame fills in.

#include "platform/display.h"
#include "shell/Component.h"

namespace brix {

class Frame : public Component {
    LANG_CLASS(Frame, Component)

    static constexpr const char* fullscreenFailedText = "Unable to switch to Fullscreen mode.";
    static constexpr const char* fullscreenFailedCaption = "Error";

    Frame();

    virtual void setFullscreen(bool on, bool force);   // force: give the desktop its mode back even when it may not
    virtual void exit() { }
    virtual void windowDestroyed() { }
    virtual void windowClosing() { }
    virtual void windowActivated(bool) { }
    virtual void setLocation(int x, int y);            // on the screen; size and z-order kept

    bool create(Component* parent, const lang::Rectangle& bounds) override;
    platform::WindowId getWindowHandle() const override { return windowHandle(); }
    void layout() override { repaint(); }
    void paintBackground(Graphics& g) override;

    bool isFullscreen() const { return fullscreen_; }
    bool windowWasCreated() const { return windowWasCreated_; }   // create made the window (it may be gone again)
    bool restoresDisplayOnLeave() const { return restoreDisplayOnLeave_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    void fillMinMaxInfo(platform::MinMaxInfo& info) const;   // for the min/max message

protected:
    // Where a windowed frame of this client size goes: centred in the work
    // area, its decorations kept on the screen.
    platform::Rect centredClientRect(int width, int height) const;

    int frameWidth_ = 640;
    int frameHeight_ = 480;
    bool fullscreen_ = false;
    bool restoreDisplayOnLeave_ = true;
    platform::DisplayMode fullscreenMode_;             // the mode full screen uses
    bool windowWasCreated_ = false;
};

} // namespace brix
