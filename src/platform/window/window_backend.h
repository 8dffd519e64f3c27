// SPDX-License-Identifier: MIT
#pragma once

// What the window system needs from the machine: native top-level windows,
// their input, presenting, cursors and the display. Two implementations: the
// SDL one (sdl_backend.h) and a headless one for tests (headless_backend.h).
// Everything is called on the window thread, except wake().

#include "platform/window/display.h"
#include "platform/drawing/region.h"
#include "platform/window/scaler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class WindowId : uint32_t { none = 0 };

class WindowSurface;

// Space taken by a top-level window's decorations around its client area.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What presenting has sent to the screen.
struct PresentStats {
    uint64_t bytes = 0;                // pixel bytes uploaded
    uint64_t uploads = 0;              // rectangles uploaded
    uint64_t presents = 0;             // frames shown

    PresentStats& operator+=(const PresentStats& o)
    {
        bytes += o.bytes;
        uploads += o.uploads;
        presents += o.presents;
        return *this;
    }
};

enum class NativeShow {
    hide,
    show,
    minimize,
    restore
};

// How a top-level window's picture (its backing surface) reaches its client
// area on the screen: where it sits there, scaled, and the colour of the bars
// around it. Sizes are the client area's pixels.
struct Presentation {
    Placement placement;
    uint32_t letterbox = 0xFF000000;   // 0xAARRGGBB; alpha ignored
};

bool samePlacement(const Placement& a, const Placement& b);

// One thing that happened to a native window, in our terms. Mouse positions
// are in the client area of `window`, in its pixels (and may lie outside it
// while the mouse is captured); the window system maps them to its picture.
struct NativeEvent {
    enum class Kind {
        mouseMove,
        buttonDown,
        buttonUp,
        keyDown,
        keyUp,
        activated,
        deactivated,
        moved,           // x, y: the client origin on the screen
        minimized,
        restored,
        maximizeRequest, // the user asked to maximise (title bar or window manager key)
        closeRequest,
        exposed,         // the screen lost what was presented; present again
        resized,         // the client area has a new size in pixels (the user, the window manager, full screen)
        quitRequest,     // the session or a signal asks the program to end
    };
    enum class Button {
        left,
        right,
        middle
    };

    Kind kind = Kind::mouseMove;
    WindowId window = WindowId::none;  // none: the window that has the keyboard
    int x = 0;
    int y = 0;
    Button button = Button::left;
    int virtualKey = 0;                // keys: a code of platform/window/keys.h
    uint32_t keyData = 0;              // keys: the data word (keydata in keys.h)
    std::string text;                  // key down: the characters the layout gave (UTF-8), if any
    int layoutChar = 0;                // key down: the key's character without modifiers, 0 when none
    uint32_t input = 0;                // modifier and button state (platform::input bits) with this event applied
    bool otherIsOurs = false;          // (de)activation: the window on the other side belongs to this program
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Native top-level windows, created hidden. `client` is the client area
    // on the screen; a framed window has its decorations outside it and may
    // be resized by the user.
    virtual bool createWindow(WindowId id, const std::string& title, const Rect& client, bool framed) = 0;
    virtual void destroyWindow(WindowId id) = 0;
    virtual void setTitle(WindowId id, const std::string& title) = 0;
    virtual void setIcon(WindowId id, const uint32_t* argb, int width, int height) = 0;
    virtual void show(WindowId id, NativeShow how) = 0;
    virtual void move(WindowId id, int x, int y) = 0;
    virtual void setTopmost(WindowId id, bool topmost) = 0;
    virtual Insets frameExtents(WindowId id) const = 0;      // zero when unknown
    // The client area's size in pixels, and how many pixels make one unit of
    // screen coordinates (more than 1 on a scaled desktop that says so).
    virtual void outputSize(WindowId id, int& width, int& height) const = 0;
    virtual double pixelsPerPoint(WindowId id) const = 0;
    // Ask for a client area of this many pixels (a windowed window only).
    virtual void resizeClient(WindowId id, int width, int height) = 0;
    // Cover the whole screen without a change of display mode, or leave it;
    // false when the desktop would not have it.
    virtual bool setDesktopFullscreen(WindowId id, bool on) = 0;
    // Copy the surface's staged changes to the screen, placed and scaled as
    // `how` says (or show again what it shows, when nothing is staged). A
    // change of placement or letterbox colour redraws what it touches.
    virtual PresentStats present(WindowId id, WindowSurface& surface, const Presentation& how) = 0;

    // Hand every native event that has arrived to `sink`, in order.
    virtual void pumpEvents(std::vector<NativeEvent>& sink) = 0;
    // Block until an event arrives, wake() is called, or timeoutMs passes
    // (negative: no limit).
    virtual void waitEvents(int timeoutMs) = 0;
    virtual void wake() = 0;                                 // any thread

    virtual void captureMouse(bool on) = 0;
    virtual bool cursorPosition(int& x, int& y) const = 0;   // on the screen
    virtual NativeCursor* systemCursor(SystemCursor which) = 0;
    virtual NativeCursor* createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) = 0;
    virtual void setCursor(NativeCursor* cursor) = 0;
    virtual uint32_t doubleClickTime() const = 0;            // milliseconds

    virtual std::vector<DisplayMode> displayModes() = 0;     // of the primary display
    virtual DisplayMode desktopMode() = 0;
    virtual Rect workArea() = 0;                             // the desktop minus panels
    virtual bool testDisplayMode(const DisplayMode& mode) = 0;
    // The fallback full screen: a switch of the display mode.
    virtual bool enterFullscreen(WindowId id, const DisplayMode& mode) = 0;
    virtual void leaveFullscreen(WindowId id) = 0;

    // `scale`: the whole multiple the owner shows its picture at, which a
    // box drawn in the game's look takes too.
    virtual MessageBoxResult messageBox(WindowId owner, const std::string& text, const std::string& caption,
        MessageBoxButtons buttons, MessageBoxIcon icon, int scale)
        = 0;

    // The display went away under the program (its server killed): the
    // backend then sends one quitRequest, and draws and shows nothing more.
    virtual bool displayLost() const { return false; }
    // Lost as above because another program destroyed a window of ours
    // (the display itself lives on).
    virtual bool windowDestroyed() const { return false; }
};

} // namespace platform
