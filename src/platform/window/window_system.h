// SPDX-License-Identifier: MIT
#pragma once

// Our window system. Every on-screen component owns a window of ours: a
// top-level window is a native window of the backend with a backing surface
// as large as its client area; a child window is a rectangle inside its
// top-level window, with z-order, visibility, hit testing, focus and mouse
// capture kept here. Windows talk through messages: a routing procedure per
// window class, a queue per process, the usual get / translate / dispatch loop.
// This class is the face over four parts it owns: the WindowTree, the
// MessageQueue, the InputRouter and the DisplayFront, each in a file of its
// own with the calls here that use it.
//
// Threads: the thread that makes the WindowSystem is the window thread. It
// alone creates and destroys windows, runs the loop and sends messages.
// postMessage, postQuitMessage, invalidate, drawTarget, the read-only queries,
// showWindow and setTitle (done later on the window thread, in order) and
// onWindowThread may be called from any thread. Any other call made off the
// window thread is the caller's bug, and checked: a debug build stops there
// and names the call; a release build refuses it (the result says so) and
// says so once on stderr. A caller on any thread hands its work over with
// onWindowThread.

#include "platform/window/display.h"
#include "platform/window/keys.h"
#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"
#include "platform/window/window_backend.h"
#include "platform/window/display_front.h"
#include "platform/window/input_router.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_tree.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

class WindowSurface;

// Window styles.
namespace style {
inline constexpr uint32_t child = 1u << 0;        // a rectangle inside its parent
inline constexpr uint32_t popup = 1u << 1;        // a top-level window
inline constexpr uint32_t caption = 1u << 2;      // with a title bar and borders
inline constexpr uint32_t sysMenu = 1u << 3;
inline constexpr uint32_t minimizeBox = 1u << 4;
inline constexpr uint32_t maximizeBox = 1u << 5;
inline constexpr uint32_t clipChildren = 1u << 6; // (always in effect: a window never paints over its children)
inline constexpr uint32_t visible = 1u << 7;
} // namespace style

enum class ShowCommand {
    hide,
    show,
    minimize,
    restore,
    maximize
};

// setWindowPos flags.
namespace pos {
inline constexpr uint32_t noSize = 1u << 0;
inline constexpr uint32_t noMove = 1u << 1;
inline constexpr uint32_t noZOrder = 1u << 2;
inline constexpr uint32_t noActivate = 1u << 3;
inline constexpr uint32_t topmost = 1u << 4;     // into the topmost band
inline constexpr uint32_t notTopmost = 1u << 5;  // out of it
} // namespace pos

// Where drawing into a window goes: the top-level window's backing surface,
// the window's client origin on it, and the part of it the window may touch.
// It keeps the surface alive, so a context held by another thread stays safe
// after the window is gone; what it draws then reaches no screen.
struct DrawTarget {
    std::shared_ptr<WindowSurface> surface;
    int originX = 0;                   // the window's client (0, 0) in surface coordinates
    int originY = 0;
    RegionData clip;                   // surface coordinates

    explicit operator bool() const { return surface != nullptr; }
    Surface pixels() const;            // the whole backing surface
    void changed(const Rect& surfaceRect) const;   // report drawn pixels (any thread, right after drawing)
    void changed(const RegionData& surfaceRegion) const;
};

struct PaintInfo {
    DrawTarget target;                 // clip: the invalidated part of the window's visible area
    RegionData region;                 // the same area in client coordinates
    Rect bounds;                       // its bounding box, in client coordinates
    bool erased = false;               // the background was erased by eraseBackground
};


struct WindowSpec {
    std::string_view className;
    std::string_view title;
    uint32_t style = 0;
    bool topmost = false;
    Rect rect;                         // client area: in the parent's client coordinates, on the screen for a top-level
    WindowId parent = WindowId::none;
    int controlId = 0;
    void* param = nullptr;
};

class WindowSystem final {
public:
    explicit WindowSystem(std::unique_ptr<WindowBackend> backend);   // the calling thread becomes the window thread
    ~WindowSystem();                                                 // destroys the windows that remain
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The process's window system: the first one made, until it goes.
    static WindowSystem* current();

    WindowBackend& backend() { return *backend_; }
    bool displayLost() const { return backend_->displayLost(); }   // the display went away while the program ran
    bool windowDestroyed() const { return backend_->windowDestroyed(); } // ... as another program destroyed our window
    bool isWindowThread() const { return std::this_thread::get_id() == windowThread_; }

    // Window classes.
    bool registerClass(std::string_view name, WindowProc proc);      // false when the name is taken
    bool unregisterClass(std::string_view name);                     // false when unknown or still in use
    bool isClassRegistered(std::string_view name) const;

    // Windows.
    WindowId createWindow(const WindowSpec& spec);                   // none on failure
    bool destroyWindow(WindowId window);
    bool isWindow(WindowId window) const;
    WindowId parentOf(WindowId window) const;
    WindowId topLevelOf(WindowId window) const;
    bool isDescendant(WindowId ancestor, WindowId window) const;     // strictly below ancestor
    void* userData(WindowId window) const;
    void setUserData(WindowId window, void* data);
    bool setTitle(WindowId window, std::string_view title);          // any thread
    bool setIcon(WindowId window, const uint32_t* argb, int width, int height);
    bool showWindow(WindowId window, ShowCommand command);           // any thread
    bool isVisible(WindowId window) const;                           // shown, and so are its ancestors
    bool isMinimized(WindowId window) const;                         // its top-level window is minimised
    bool setWindowPos(WindowId window, int x, int y, int width, int height, uint32_t flags);
    Rect windowRect(WindowId window) const;                          // client area in the parent (screen for a top-level)
    Rect clientRect(WindowId window) const;                          // 0, 0, width, height
    Insets frameExtents(WindowId window) const;                      // decorations of a top-level window
    bool clientToScreen(WindowId window, int& x, int& y) const;
    bool screenToClient(WindowId window, int& x, int& y) const;

    // Painting.
    bool invalidate(WindowId window, const Rect* rect, bool erase);  // any thread; null rect: the whole client area
    bool validate(WindowId window);
    bool hasUpdate(WindowId window) const;
    bool beginPaint(WindowId window, PaintInfo& info);               // sends eraseBackground when asked for
    void endPaint(WindowId window, const PaintInfo& info);
    DrawTarget drawTarget(WindowId window) const;                    // any thread: the window's visible area

    // Messages.
    bool getMessage(MessageRecord& out);                             // waits; false for quit
    bool peekMessage(MessageRecord& out, bool remove);               // never waits
    void waitMessage();                                              // until something may be there
    int64_t dispatchMessage(const MessageRecord& record);
    int64_t sendMessage(WindowId window, Message message, const MessageData& data = {});
    bool postMessage(WindowId window, Message message, MessageData data = {});   // any thread
    void postQuitMessage(int exitCode);                              // any thread
    int64_t defaultWindowProc(WindowId window, Message message, const MessageData& data);
    bool setTimer(WindowId window, uint32_t id, uint32_t periodMs);  // replaces a timer of the same id
    bool killTimer(WindowId window, uint32_t id);
    void runOnWindowThread(std::function<void()> task);              // any thread; always later, in order
    void onWindowThread(std::function<void()> task);                 // any thread; at once when called on it

    // Keyboard and mouse, as of the input message being handled.
    bool setFocus(WindowId window);
    WindowId focus() const;
    WindowId setCapture(WindowId window);                            // returns the previous holder
    bool releaseCapture();
    WindowId capture() const;
    bool cursorPosition(int& x, int& y) const;                       // on the screen
    uint32_t inputState() const { return router_.input(); }
    bool isKeyDown(int virtualKey) const;
    KeyboardState keyboardState() const;
    // The characters a key-down message gives with the given keyboard state
    // (at most two, Latin-1): the layout's own text for the key when the state
    // is the one it was typed with, otherwise the key's character under that
    // state. Returns how many were written to `out`.
    int translateKey(int virtualKey, uint32_t keyData, const KeyboardState& state, uint8_t out[2]) const;
    // The one character the key typed, in UTF-8, whatever its script: the
    // layout's text for the key when the state is the one it was typed
    // with; "" otherwise (then translateKey says what the key gives).
    std::string typedText(int virtualKey, const KeyboardState& state) const;
    uint32_t doubleClickTime() const;
    NativeCursor* systemCursor(SystemCursor which);
    NativeCursor* createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY);
    void setCursor(NativeCursor* cursor);

    // Scaled presentation. A top-level window's client area keeps the size
    // of its backing surface for everything that draws into it or reads the
    // mouse; its native client area (its output, in pixels) may be larger or
    // smaller. The picture sits there as fitPicture places it, between bars
    // of the letterbox colour, and mouse positions are mapped back: a press
    // on a bar reaches no window. Window thread, except where marked.
    bool setOutputSize(WindowId window, int width, int height);     // a windowed top-level window's client area, in pixels
    void outputSize(WindowId window, int& width, int& height) const;   // any thread
    Placement placement(WindowId window) const;                       // any thread
    double pixelsPerPoint(WindowId window) const;                     // output pixels per unit of screen coordinates
    bool setLetterboxColour(WindowId window, uint32_t argb);          // any thread
    void setScalingMode(ScalingMode mode);                            // how every fit chooses; refits the windows
    // Cover the whole screen, picture fitted, without a mode switch; false
    // when the desktop refuses.
    bool setDesktopFullscreen(WindowId window, bool on);

    // The display.
    std::vector<DisplayMode> displayModes() const;
    DisplayMode desktopMode() const;
    Rect workArea() const;
    bool testDisplayMode(const DisplayMode& mode) const;
    bool enterFullscreen(WindowId window, const DisplayMode& mode);
    void leaveFullscreen(WindowId window);
    // The text is wrapped to lines of at most messageLineLength characters
    // (a longer word, such as a path, is broken after a '/' where it can be).
    // An error also goes to the terminal, once, whether or not the box can
    // be shown; any other message only when it cannot (as off the window
    // thread, where no box is shown).
    MessageBoxResult messageBox(WindowId owner, std::string_view text, std::string_view caption,
        MessageBoxButtons buttons, MessageBoxIcon icon = MessageBoxIcon::none);
    static constexpr size_t messageLineLength = 60;
    static std::string wrapMessage(std::string_view text, size_t lineLength = messageLineLength);

    PresentStats presentStats() const;

private:
    int boxScale(WindowId owner) const; // the whole multiple the owner's picture is shown at
    using Window = WindowTree::Window;

    // True on the window thread; off it see "Threads" above: `call` names
    // the call that was made on the wrong thread.
    bool checkWindowThread(const char* call) const;

    // The windows (window_system.cpp).
    template <class T, class Get>
    T read(WindowId window, T fallback, Get get) const;      // get(window) under mutex_, or fallback without one
    void destroyTree(WindowId window);
    bool applyShowLocked(Window& window, ShowCommand command, WindowPos& pos);   // true when it changed
    void showNative(WindowId window, ShowCommand command);
    int64_t setCursorDefault(WindowId window, const CursorQuery& query);
    void positionChangedDefault(WindowId window, const WindowPos& pos);   // the move and size messages
    void sysCommandDefault(WindowId window, SysCommand command);

    // The message loop (message_queue.cpp).
    void enqueue(const MessageRecord& record);
    void enqueue(const MessageRecord& record, const KeyText& keyText);
    void processNative();                                    // pump, run tasks, present
    bool nextMessage(MessageRecord& out, bool remove);
    bool takeQueued(MessageRecord& out, bool remove);        // mutex_ held

    // Native events and input routing (input_router.cpp).
    void handleNative(const NativeEvent& event);
    void windowActivated(WindowId window, bool active, bool otherIsOurs);
    void windowMoved(WindowId window, int x, int y);         // by the user, to this screen position
    void windowMinimized(WindowId window, bool minimize);    // or restored
    void windowExposed(WindowId window);
    void closeAllTopLevels();
    void loseCapture();

    // The display front (display_front.cpp).
    bool screenOffset(WindowId window, int& dx, int& dy) const; // where the client area's (0, 0) lies on the screen
    void refreshOutput(WindowId window);                     // ask the backend what the client area is now
    void presentPending();
    void requestPresent();

    std::unique_ptr<WindowBackend> backend_;
    const std::thread::id windowThread_;

    mutable std::mutex mutex_;                               // guards the classes, the tree and the queue (not its timers)
    std::unordered_map<std::string, WindowProc> classes_;
    WindowTree tree_;
    MessageQueue queue_;

    // Input routing; window thread only, as are the queue's timers.
    WindowId capture_ = WindowId::none;                      // kept here: taking and losing it sends messages
    InputRouter router_;
    std::unordered_map<SystemCursor, NativeCursor*> systemCursors_;

    DisplayFront display_;                                   // its exposed list and figures guarded by mutex_
    ScalingMode scaling_ = ScalingMode::automatic;           // guarded by mutex_
    std::vector<DisplayFront::Target> presentTargets_;       // the window thread's, reused by every present
};

template <class T, class Get>
T WindowSystem::read(WindowId window, T fallback, Get get) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    return w ? get(*w) : fallback;
}

} // namespace platform
