// SPDX-License-Identifier: MIT
#pragma once

// The top-level window: a picture of frameWidth by frameHeight, shown at an
// integer scale in a window centred on the desktop, or fitted to the whole
// screen (the desktop's own full screen; a switch of the display mode to the
// picture's size only where the desktop refuses that). Everything inside
// sees the picture's size alone. Its close, activation and destruction are
// passed on to the operations below, which the application's frame fills in.

#include "platform/system/locale.h"
#include "platform/window/display.h"
#include "shell/Component.h"

namespace brix {

// The largest integer scale (at least 1) at which a client area of width by
// height pixels, with its decorations, fits the work area (in screen units,
// pixelsPerPoint pixels each) leaving 16 units free on every side.
int fittingWindowScale(const platform::Rect& work, const platform::Insets& decorations, double pixelsPerPoint,
    int width, int height);

class Frame : public Component {
    LANG_CLASS(Frame, Component)

    static constexpr const char* fullscreenFailedText = N_("Unable to switch to Fullscreen mode.");
    static constexpr const char* fullscreenFailedCaption = N_("Error");

    Frame();

    virtual void setFullscreen(bool on, bool force);   // force: give the desktop its mode back even when it may not
    virtual void exit() { }
    virtual void windowDestroyed() { }
    virtual void windowClosing() { }
    virtual void windowActivated(bool) { }
    virtual void setLocation(int x, int y);            // on the screen; size and z-order kept

    // The window's integer scale: 0 or less picks the largest that fits the
    // work area; a larger one than fits is held to that. Applied at once when
    // windowed, on leaving full screen otherwise. Returns the scale chosen.
    int setWindowScale(int scale);
    int windowScale() const { return windowScale_; }
    int fittingScale() const;                           // the largest scale that fits the work area now

    bool create(Component* parent, const lang::Rectangle& bounds) override;
    int64_t windowProc(platform::Message message, const platform::MessageData& data) override;
    platform::WindowId getWindowHandle() const override { return windowHandle(); }
    void layout() override { repaint(); }
    void paintBackground(Graphics& g) override;

    bool isFullscreen() const { return fullscreen_; }
    bool isDesktopFullscreen() const { return fullscreen_ && desktopFullscreen_; }   // not by a mode switch
    bool windowWasCreated() const { return windowWasCreated_; }   // create made the window (it may be gone again)
    bool restoresDisplayOnLeave() const { return restoreDisplayOnLeave_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    void fillMinMaxInfo(platform::MinMaxInfo& info) const;   // for the min/max message

protected:
    // Where a windowed frame of this client size goes: centred in the work
    // area, its decorations kept on the screen.
    platform::Rect centredClientRect(int width, int height) const;
    void placeWindowed();                              // at its scale, centred, out of the topmost band
    void activationChanged(const platform::Activation& activation);

    int frameWidth_ = 640;
    int frameHeight_ = 480;
    bool fullscreen_ = false;
    bool restoreDisplayOnLeave_ = true;
    bool desktopFullscreen_ = false;                   // full screen is the desktop's, not a mode switch
    int windowScale_ = 1;
    platform::DisplayMode fullscreenMode_;             // the mode a switch of the display mode uses
    bool windowWasCreated_ = false;
};

} // namespace brix
