// SPDX-License-Identifier: MIT
#pragma once

// A window backend with no display, for tests and automation. Native windows
// are records; presenting scales the staged rectangles into a screen image
// per window (the client area's pixels), as the SDL backend's software way
// does, so a test can see what reached the screen and what did not.
// Input is injected (on the window thread) and arrives at the next pump, as
// a real backend's would. The display, its modes, its scale, whether it
// grants the desktop full screen and the answers of message boxes are set by
// the test.

#include "platform/window/keys.h"
#include "platform/window/software_present.h"
#include "platform/window/window_backend.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class HeadlessBackend final : public WindowBackend {
public:
    struct NativeWindow {
        std::string title;
        Rect client;                       // on the screen, in points
        int outputWidth = 0;               // the client area in pixels
        int outputHeight = 0;
        bool framed = false;
        bool shown = false;
        bool minimized = false;
        bool topmost = false;
        bool fullscreen = false;           // by a switch of the display mode
        DisplayMode fullscreenMode;
        bool desktopFullscreen = false;    // covering the desktop, no mode switch
        Rect windowedClient;               // where it was before
        std::vector<uint32_t> screen;      // what has been presented, outputWidth x outputHeight
        bool screenFresh = true;           // the screen image was made anew since the last present
        SoftwarePresenter presenter;
        std::vector<Rect> written;         // of the last present, kept for its storage
        std::vector<uint32_t> icon;
        int iconWidth = 0;
    };
    struct ShownMessageBox {
        std::string text;
        std::string caption;
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
        int scale;
    };

    HeadlessBackend();

    // The test's controls.
    void inject(const NativeEvent& event);
    void moveMouse(WindowId window, int x, int y);                  // client pixels of a top-level window
    void pressButton(WindowId window, int x, int y, NativeEvent::Button button);
    void releaseButton(WindowId window, int x, int y, NativeEvent::Button button);
    // A key press (and release) with the characters the layout would give.
    void pressKey(WindowId window, int virtualKey, const std::string& text = {}, int layoutChar = 0);
    void releaseKey(WindowId window, int virtualKey);
    void setModifiers(uint32_t inputBits);                          // shift, control, alt, caps lock
    uint32_t inputBits() const { return input_; }

    void setDisplayModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    void setFailingModes(std::vector<DisplayMode> testFails, std::vector<DisplayMode> switchFails);
    void setDesktop(const DisplayMode& mode, const Rect& workArea);
    void setFrameExtents(const Insets& insets) { extents_ = insets; }
    void setDesktopScale(double pixelsPerPoint) { scale_ = pixelsPerPoint; }   // for windows made after
    void setDesktopFullscreenFails(bool fails) { desktopFullscreenFails_ = fails; }
    // The user (or the window manager) gives the client area a new size.
    void resizeByUser(WindowId window, int width, int height);
    void setMessageBoxAnswer(MessageBoxResult answer) { answer_ = answer; }
    void setDoubleClickTime(uint32_t ms) { doubleClickMs_ = ms; }
    void setCreateFails(bool fails) { createFails_ = fails; }

    const NativeWindow* window(WindowId id) const;
    uint32_t screenPixel(WindowId id, int x, int y) const;          // client pixels; 0 outside
    const std::vector<ShownMessageBox>& messageBoxes() const { return boxes_; }
    bool mouseCaptured() const { return captured_; }
    NativeCursor* currentCursor() const { return cursor_; }
    PresentStats stats() const { return stats_; }

    // WindowBackend
    bool createWindow(WindowId id, const std::string& title, const Rect& client, bool framed) override;
    void destroyWindow(WindowId id) override;
    void setTitle(WindowId id, const std::string& title) override;
    void setIcon(WindowId id, const uint32_t* argb, int width, int height) override;
    void show(WindowId id, NativeShow how) override;
    void move(WindowId id, int x, int y) override;
    void setTopmost(WindowId id, bool topmost) override;
    Insets frameExtents(WindowId id) const override;
    void outputSize(WindowId id, int& width, int& height) const override;
    double pixelsPerPoint(WindowId id) const override;
    void resizeClient(WindowId id, int width, int height) override;
    bool setDesktopFullscreen(WindowId id, bool on) override;
    PresentStats present(WindowId id, WindowSurface& surface, const Presentation& how) override;
    void pumpEvents(std::vector<NativeEvent>& sink) override;
    void waitEvents(int timeoutMs) override;
    void wake() override;
    void captureMouse(bool on) override { captured_ = on; }
    bool cursorPosition(int& x, int& y) const override;
    NativeCursor* systemCursor(SystemCursor which) override;
    NativeCursor* createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) override;
    void setCursor(NativeCursor* cursor) override { cursor_ = cursor; }
    uint32_t doubleClickTime() const override { return doubleClickMs_; }
    std::vector<DisplayMode> displayModes() override { return modes_; }
    DisplayMode desktopMode() override { return desktop_; }
    Rect workArea() override { return workArea_; }
    bool testDisplayMode(const DisplayMode& mode) override;
    bool enterFullscreen(WindowId id, const DisplayMode& mode) override;
    void leaveFullscreen(WindowId id) override;
    MessageBoxResult messageBox(WindowId owner, const std::string& text, const std::string& caption,
        MessageBoxButtons buttons, MessageBoxIcon icon, int scale) override;

private:
    void injectButton(NativeEvent::Kind kind, WindowId window, int x, int y, NativeEvent::Button button);
    void setOutput(NativeWindow& w, int width, int height);
    void injectMoved(WindowId id, const NativeWindow& w);

    std::map<uint32_t, NativeWindow> windows_;
    std::vector<NativeEvent> pending_;
    uint32_t input_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;

    std::vector<DisplayMode> modes_;
    std::vector<DisplayMode> testFails_;
    std::vector<DisplayMode> switchFails_;
    DisplayMode desktop_ { 1024, 768, 32 };
    Rect workArea_ { 0, 0, 1024, 768 };
    Insets extents_;
    double scale_ = 1;
    bool desktopFullscreenFails_ = false;
    MessageBoxResult answer_ = MessageBoxResult::ok;
    std::vector<ShownMessageBox> boxes_;
    uint32_t doubleClickMs_ = 500;
    bool createFails_ = false;
    bool captured_ = false;
    NativeCursor* cursor_ = nullptr;
    std::vector<std::vector<uint32_t>> cursors_;
    PresentStats stats_;

    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool woken_ = false;
};

} // namespace platform
