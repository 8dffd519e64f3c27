// SPDX-License-Identifier: MIT
#pragma once

// The application's frame: it holds the settings, the game canvas and the
// loader, and decides what closing, switching away and restoring mean. This
// file has its window behaviour and the start-up display decision; the
// loading itself runs on the loader thread (run()).

#include "shell/Frame.h"
#include "shell/FrameCanvas.h"
#include "platform/window/scaler.h"
#include "runtime/Object.h"

#include <atomic>
#include <optional>

namespace brix {

class Thread;
class User;

class LoaderFrame : public Frame, public lang::Runnable {
    LANG_CLASS_WITH(LoaderFrame, Frame, Runnable)

    static constexpr const char* fullscreenValue = "FULLSCREEN";   // 1: start in full screen
    static constexpr const char* normalExitValue = "NORMALEXIT";   // 0 while a run is going; 1 after a clean exit
    static constexpr const char* windowScaleValue = "WINDOWSCALE"; // the window's integer scale; 0: the largest that fits
    static constexpr const char* scalingValue = "SCALING";         // "sharp", "smooth" or "auto" (the default, also for anything else)
    static platform::ScalingMode scalingModeFor(const lang::String& value);

    LoaderFrame();
    ~LoaderFrame() override;

    void exit() override;                        // leave full screen, note the clean exit, destroy the window
    void windowClosing() override;               // asks the canvas to end the program; ignored without one
    void windowDestroyed() override;             // stop loading, join the loader, dispose the canvas, quit
    void windowActivated(bool active) override;  // switching away in full screen minimises and remembers it
    void moved() override;                       // minimised: suspend; restored: full screen again if it was
    bool keyDown(Event& event, int key) override;   // Escape leaves full screen; Ctrl with = + - 0 scales the window

    void run() override;                         // the loader (none yet in this frame)
    virtual void stopLoading();                  // stops the canvas and cancels loading
    virtual void setCanvas(FrameCanvas* canvas); // attaches (and keeps) the canvas, replacing one
    virtual void canvasChanged() { }

    // The display mode at start-up, and the guard against a crash in full
    // screen: a run that did not end through exit() makes the next start
    // windowed and turns the full-screen setting off.
    // A display chosen for this run (the command line's --fullscreen or
    // --windowed) decides the start alone; what the decision stores, it
    // still stores.
    void applyStartupDisplay();
    void setStartupDisplayOverride(std::optional<bool> fullscreen) { startupDisplayOverride_ = fullscreen; }

    void setUser(lang::Ref<User> user);          // the settings store (opened by init)
    User* user() const { return user_.get(); }
    FrameCanvas* canvas() const { return canvas_.get(); }
    bool isExiting() const { return exiting_; }
    bool wasFullscreenBeforeMinimize() const { return wasFullscreenBeforeMinimize_; }

    static constexpr int resetScale = 100;
    // +1 or -1 for a key that steps the window's scale, resetScale for the
    // one that makes it automatic again, 0 for any other key. The game
    // leaves these keys to the frame.
    static int windowScaleStep(const Event& event, int key);

protected:
    virtual void shutDownAudio();                // stops the audio kit (nothing when it never started)

    lang::Ref<Thread> loaderThread_;
    std::atomic<bool> loadingCancelled_ { true };
    bool wasFullscreenBeforeMinimize_ = false;
    lang::Ref<FrameCanvas> canvas_;
    std::atomic<bool> exiting_ { false };
    lang::Ref<User> user_;
    std::optional<bool> startupDisplayOverride_;
};

} // namespace brix
