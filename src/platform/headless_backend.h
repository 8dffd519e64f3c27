// SPDX-License-Identifier: MIT
#pragma once

// A window backend with no display, for tests and automation. Native windows
// are records; presenting copies the staged rectangles into a screen image
// per window, so a test can see what reached the screen and what did not.
// Input is injected (on the window thread) and arrives at the next pump, as
// a real backend's would. The display, its modes and the answers of message
// boxes are set by the test.

#include "platform/keys.h"
#include "platform/window_backend.h"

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
        Rect client;
        bool framed = false;
        bool shown = false;
        bool minimized = false;
        bool topmost = false;
        bool fullscreen = false;
        DisplayMode fullscreenMode;
        std::vector<uint32_t> screen;      // what has been presented, width x height of the client area
        std::vector<uint32_t> icon;
        int iconWidth = 0;
    };
    struct ShownMessageBox {
        std::string text;
        std::string caption;
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
    };

    HeadlessBackend();

    // The test's controls.
    void inject(const NativeEvent& event);
    void moveMouse(WindowId window, int x, int y);                  // client coordinates of a top-level window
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
    void setMessageBoxAnswer(MessageBoxResult answer) { answer_ = answer; }
    void setDoubleClickTime(uint32_t ms) { doubleClickMs_ = ms; }
    void setCreateFails(bool fails) { createFails_ = fails; }

    const NativeWindow* window(WindowId id) const;
    uint32_t screenPixel(WindowId id, int x, int y) const;          // 0 outside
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
    PresentStats present(WindowId id, WindowSurface& surface) override;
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
        MessageBoxButtons buttons, MessageBoxIcon icon) override;

private:
    void injectButton(NativeEvent::Kind kind, WindowId window, int x, int y, NativeEvent::Button button);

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
