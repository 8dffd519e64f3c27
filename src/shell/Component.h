// SPDX-License-Identifier: MIT
#pragma once

// Anything on screen with a window of its own. Its window belongs to the
// window class "GHWND", whose routing procedure hands each message to the
// component's windowProc; the window holds a counted reference to the
// component from its first message to its last, so a component outlives its
// window. Mouse and key messages become Events and calls on the handlers.
//
// Threads: windows are made, destroyed and routed on the window thread.
// repaint, setVisible, setCursor and requestFocus may be called from any
// thread; the last two hand their work to the window thread by message.

#include "graphics/Color.h"
#include "platform/window/window_system.h"
#include "runtime/Geometry.h"
#include "runtime/Object.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace brix {

class Cursor;
class Event;
class Graphics;
class GraphicsW;

// The program's own window messages.
inline constexpr platform::Message WM_REQUEST_FOCUS = platform::userMessage(100);    // 1124: take the keyboard focus
inline constexpr platform::Message WM_REQUEST_DESTROY = platform::userMessage(101);  // 1125: destroy the window

class Component : public lang::Object {
    LANG_CLASS(Component, Object)

    static constexpr const char* windowClassName = "GHWND";

    Component();
    ~Component() override;                                              // releases the cursor; destroys a window left over

    virtual void setSize(int width, int height);                        // resizes the window in place; nothing without one
    virtual void layout() { }                                           // after every size message
    virtual lang::Dimension& getSize() { return size_; }
    virtual lang::Ref<lang::Dimension> getSizeCopy();
    virtual lang::Rectangle& getBounds() { return bounds_; }
    virtual lang::Rectangle& bounds() { return bounds_; }
    virtual Component* getParent() const { return parent_; }
    virtual bool mouseDown(Event& event, int x, int y);                 // the handlers answer true when they took the event
    virtual bool mouseUp(Event& event, int x, int y);
    virtual bool mouseMove(Event& event, int x, int y);
    virtual bool mouseDrag(Event& event, int x, int y);
    virtual bool keyDown(Event& event, int key);
    virtual bool keyUp(Event& event, int key);
    virtual void requestFocus();                                        // any thread
    virtual bool contains(int x, int y) const;                          // inside bounds
    virtual void paint(Graphics& g);
    virtual void update(Graphics& g);                                   // background fill, then paint
    virtual void repaint();                                             // the whole client area, background erased
    virtual void paintBackground(Graphics& g);                          // for the erase-background message
    virtual void moved() { }                                            // after every window-position change
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    virtual void setCursor(Cursor* cursor);                             // not null; any thread
    virtual lang::Ref<GraphicsW> getGraphics();                         // a context on the window
    virtual void setBackground(const Color& color) { background_.value = color.value; }
    virtual void setForeground(const Color& color) { foreground_.value = color.value; }
    virtual Color& getBackground() { return background_; }
    virtual Color& getForeground() { return foreground_; }
    virtual lang::Ref<lang::Point> getMousePosition();                  // in client coordinates
    virtual bool isMouseInside();
    virtual bool create(Component* parent, const lang::Rectangle& bounds);   // true when the window exists
    virtual int64_t windowProc(platform::Message message, const platform::MessageData& data);
    virtual platform::WindowId getWindowHandle() const;                 // the top-level window

    platform::WindowId windowHandle() const { return windowHandle_.load(); }   // this component's own window
    bool isMouseCaptured() const { return mouseCaptured_; }
    int32_t clickCount() const { return clickCount_; }

    // Process-wide state of the window layer.
    static platform::WindowSystem& windowSystem();                      // the one in use; it must exist
    static bool registerWindowClass(platform::WindowSystem& system);    // "GHWND"
    static void unregisterWindowClass(platform::WindowSystem& system);
    static platform::WindowId focusWindow();                            // the last window that asked for the focus
    static uint32_t doubleClickTime();
    static void setDoubleClickTime(uint32_t ms);

protected:
    int64_t defaultProc(platform::Message message, const platform::MessageData& data);

    std::atomic<platform::WindowId> windowHandle_ { platform::WindowId::none };
    Component* parent_ = nullptr;                                       // not counted
    lang::Dimension size_;
    lang::Rectangle bounds_;
    Color background_;
    Color foreground_;
    uint32_t lastMouseDownTime_ = 0;
    int32_t clickCount_ = 0;
    bool mouseCaptured_ = false;
    bool pressLost_ = false;                                            // the capture went before the release came

private:
    static int64_t route(platform::WindowSystem& system, platform::WindowId window, platform::Message message,
        const platform::MessageData& data);
    void windowCreated(const platform::CreateInfo& info);
    void windowMoved(const platform::WindowPosition& position);
    void windowSized(const platform::SizeChange& change);
    void windowDetached();                                              // the last message: the window lets go
    bool showCursor(const platform::CursorQuery& query);                // true when ours is shown
    bool handleOwnMessage(platform::Message message);                   // the program's own messages
    void handleMouse(platform::Message message, const platform::MousePoint& point);
    void handleMouseMove(int x, int y, uint32_t held);
    void handleButtonDown(bool left, int x, int y, uint32_t held);
    void handleButtonUp(bool left, int x, int y);
    void handleCaptureChanged();
    void handleKeyDown(const platform::KeyPress& key);
    void handleKeyUp(const platform::KeyPress& key);
    void paintWindow();
    void eraseBackground(const platform::DrawTarget& target);
    Cursor* currentCursor() const;

    mutable std::mutex cursorMutex_;                                    // the cursor is set from any thread
    lang::Ref<Cursor> cursor_;
};

} // namespace brix
