// SPDX-License-Identifier: MIT
// The window system's input routing: native events become messages for the
// window they belong to (the one under the mouse or holding the capture, the
// focus window for keys), and the state of the keyboard and the mouse as of
// the message being handled.
#include "platform/window_system.h"

#include "platform/clock.h"
#include "platform/display_front.h"
#include "platform/window_surface.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {

// The Alt, Caps Lock and Num Lock bits have no counterpart here and are dropped. Input bits 0x21
// (shift and left button) come out as mousekeys::shift and mousekeys::leftButton together.
uint32_t mouseKeysFor(uint32_t bits)
{
    uint32_t keys = 0;
    if (bits & input::leftButton)
        keys |= mousekeys::leftButton;
    if (bits & input::rightButton)
        keys |= mousekeys::rightButton;
    if (bits & input::middleButton)
        keys |= mousekeys::middleButton;
    if (bits & input::shift)
        keys |= mousekeys::shift;
    if (bits & input::control)
        keys |= mousekeys::control;
    return keys;
}

// The first one or two characters of UTF-8 text that Latin-1 can hold; a
// character beyond it ends the run.
int latin1From(const std::string& text, uint8_t out[2])
{
    int count = 0;
    // Characters already written stay when the run ends early, and the count tells the caller how
    // many bytes of out are valid.
    for (size_t i = 0; i < text.size() && count < 2;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[count++] = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Two-byte form: five bits of the lead byte, then six of the next. The bytes C3 A9
            // give (3 << 6) | 0x29 = 0xE9, which fits; C4 80 gives 0x100 and ends the run.
            const uint32_t code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code > 0xFF)
                break;
            out[count++] = static_cast<uint8_t>(code);
            i += 2;
        } else {
            // Longer sequences, stray continuation bytes and a two-byte character cut off by the
            // end of the text all stop here.
            break;
        }
    }
    return count;
}


} // namespace

// Native events

WindowId WindowSystem::keyTarget(WindowId top) const
{
    // The lock ends with this method, so routeKey calls enqueue without holding it.
    std::lock_guard lock(mutex_);
    // A focus id that the tree does not find gives null and falls through to the other choices.
    const Window* focused = tree_.find(focus_);
    if (focused && (top == WindowId::none || tree_.topOf(const_cast<Window*>(focused))->id == top))
        return focus_;
    if (tree_.find(top))
        return top;
    if (tree_.find(active_))
        return active_;
    // back() must not be called on an empty list, hence the test.
    return tree_.topLevels().empty() ? WindowId::none : tree_.topLevels().back();
}

// Turns the event's point from output pixels into the top-level's surface coordinates, then into
// those of the receiving window. routeMouse calls it with the lock taken, so messages are pushed
// straight onto queue_.
void WindowSystem::sendMouseMessage(Window& top, const NativeEvent& event)
{
    // mutex_ is held.
    WindowId target = WindowId::none;
    int x, y;
    outputToSurface(top.placement, event.x, event.y, x, y);
    // A capture id that is no longer in the tree does not count, and the event goes by hit test
    // instead.
    const bool captured = capture_ != WindowId::none && tree_.find(capture_);
    if (captured) {
        target = capture_;
        Window* holder = tree_.find(capture_);
        Window* holderTop = tree_.topOf(holder);
        int ox, oy;
        tree_.originOf(*holder, ox, oy);
        // The point is relative to the top-level that got the event, so it is first rebased to the
        // holder's. With top at left 300 and holderTop at left 100, x = 10 becomes 210; a holder
        // whose origin is at 50 then gets 160. A captured point may be negative or lie beyond the
        // holder's size.
        if (holderTop != &top) {
            x += top.rect.left - holderTop->rect.left;
            y += top.rect.top - holderTop->rect.top;
        }
        x -= ox;
        y -= oy;
    } else {
        target = tree_.hitTest(top, x, y);
        if (target == WindowId::none)
            return;
        int ox, oy;
        tree_.originOf(*tree_.find(target), ox, oy);
        x -= ox;
        y -= oy;
    }
    Message message = Message::none;
    switch (event.kind) {
    case NativeEvent::Kind::mouseMove:
        message = Message::mouseMove;
        break;
    case NativeEvent::Kind::buttonDown:
        // Only the left and right buttons have messages. For another button message stays none and
        // nothing is pushed.
        message = event.button == NativeEvent::Button::left ? Message::leftButtonDown
            : event.button == NativeEvent::Button::right    ? Message::rightButtonDown
                                                            : Message::none;
        break;
    case NativeEvent::Kind::buttonUp:
        message = event.button == NativeEvent::Button::left ? Message::leftButtonUp
            : event.button == NativeEvent::Button::right    ? Message::rightButtonUp
                                                            : Message::none;
        break;
    default:
        break;
    }
    const uint32_t now = tickCount();
    // The cursor query goes into the queue ahead of its move, and both carry the same time.
    if (message == Message::mouseMove && !captured)
        queue_.push({ target, Message::setCursor, CursorQuery { target, hit::client, Message::mouseMove }, now, event.input });
    if (message != Message::none)
        queue_.push({ target, message, MousePoint { x, y, mouseKeysFor(event.input) }, now, event.input });
}

// Unlike releaseCapture, this queues captureChanged instead of sending it, so the former holder
// learns of the loss when the queue is handled. capture_ is cleared before that.
void WindowSystem::loseCapture()
{
    const WindowId holder = std::exchange(capture_, WindowId::none);
    backend_->captureMouse(false);
    std::lock_guard lock(mutex_);
    queue_.push({ holder, Message::captureChanged, CaptureChange {}, tickCount(), input_ });
}

// Takes no lock itself; the handlers that need mutex_ take it on their own. Mouse and key messages
// carry the event's own input bits, while the window messages queued here carry input_, the state
// as last known.
void WindowSystem::handleNative(const NativeEvent& event)
{
    using Kind = NativeEvent::Kind;
    switch (event.kind) {
    case Kind::mouseMove:
    case Kind::buttonDown:
    case Kind::buttonUp:
        routeMouse(event);
        break;
    case Kind::keyDown:
    case Kind::keyUp:
        routeKey(event);
        break;
    case Kind::activated:
    case Kind::deactivated:
        windowActivated(event.window, event.kind == Kind::activated, event.otherIsOurs);
        break;
    case Kind::moved:
        windowMoved(event.window, event.x, event.y);
        break;
    case Kind::minimized:
    case Kind::restored:
        windowMinimized(event.window, event.kind == Kind::minimized);
        break;
    case Kind::resized:
        refreshOutput(event.window);
        break;
    case Kind::maximizeRequest:
        // Requests for a window that is gone are dropped.
        if (isWindow(event.window))
            enqueue({ event.window, Message::sysCommand, SysCommand::maximize, tickCount(), input_ });
        break;
    case Kind::closeRequest:
        if (isWindow(event.window))
            enqueue({ event.window, Message::close, {}, tickCount(), input_ });
        break;
    case Kind::exposed:
        windowExposed(event.window);
        break;
    case Kind::quitRequest:
        closeAllTopLevels();
        break;
    }
}

void WindowSystem::routeMouse(const NativeEvent& event)
{
    std::lock_guard lock(mutex_);
    Window* top = tree_.find(event.window);
    // An event naming a window not in the tree goes to the active window, or failing that to the
    // last in the top-level list. With no top-levels, top stays null and the event is dropped.
    if (!top && !tree_.topLevels().empty())
        top = tree_.find(active_) ? tree_.find(active_) : tree_.find(tree_.topLevels().back());
    if (top && top->isTopLevel())
        sendMouseMessage(*top, event);
}

void WindowSystem::routeKey(const NativeEvent& event)
{
    const WindowId target = keyTarget(event.window);
    if (target == WindowId::none)
        return;
    const bool down = event.kind == NativeEvent::Kind::keyDown;
    KeyText text;
    // Only a key press has characters; a release carries an empty KeyText. The input bits are
    // stored with the characters so that translateKey can tell which modifiers they were made
    // with.
    if (down) {
        text.count = latin1From(event.text, text.chars);
        text.layoutChar = event.layoutChar;
        text.input = event.input;
    }
    enqueue({ target, down ? Message::keyDown : Message::keyUp, KeyPress { event.virtualKey, event.keyData }, tickCount(),
                event.input },
        text);
}

void WindowSystem::windowActivated(WindowId window, bool active, bool otherIsOurs)
{
    if (!isWindow(window))
        return;
    if (active) {
        active_ = window;
    } else {
        // Only a capture held inside the deactivated window is lost. Its captureChanged is queued
        // before the activate message below.
        if (capture_ != WindowId::none && topLevelOf(capture_) == window)
            loseCapture();
        // If another window's activation came first, active_ already names that one and must be
        // left alone.
        if (active_ == window)
            active_ = WindowId::none;
    }
    enqueue({ window, Message::activate, Activation { active, otherIsOurs }, tickCount(), input_ });
}

void WindowSystem::windowMoved(WindowId window, int x, int y)
{
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        // A position the window already has sends no message.
        if (!w || !w->isTopLevel() || (w->rect.left == x && w->rect.top == y))
            return;
        // Shifts the rectangle by the difference, keeping its size: from left 10 to x = 30 both
        // sides move by 20.
        w->rect = offsetRect(w->rect, x - w->rect.left, y - w->rect.top);
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), true, false };
    }
    // Sent only after the block above has released the lock, from the copy of the position taken
    // under it.
    sendMessage(window, Message::windowPosChanged, pos);
}

void WindowSystem::windowMinimized(WindowId window, bool minimize)
{
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w || !w->isTopLevel() || w->minimized == minimize)
            return;
        w->minimized = minimize;
        // A restored window is marked for redrawing in full; the present is then requested below,
        // once the lock is released.
        if (!minimize)
            tree_.invalidateWhole(*w);
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), false, true };
    }
    if (!minimize)
        requestPresent();
    sendMessage(window, Message::windowPosChanged, pos);
}

void WindowSystem::windowExposed(WindowId window)
{
    // Nothing is presented here: the window is only noted and the request flag set, both under the
    // lock.
    std::lock_guard lock(mutex_);
    if (tree_.find(window))
        exposed_.push_back(window);
    presentRequested_ = true;
}

void WindowSystem::closeAllTopLevels()
{
    const uint32_t now = tickCount();
    std::lock_guard lock(mutex_);
    // The close messages are only queued, so no window handles one while this loop walks the list.
    for (WindowId id : tree_.topLevels())
        queue_.push({ id, Message::close, {}, now, input_ });
}

// Keyboard and mouse

bool WindowSystem::setFocus(WindowId window)
{
    // WindowId::none is accepted and clears the focus. A refused call leaves the focus as it was.
    if (!isWindowThread() || (window != WindowId::none && !isWindow(window)))
        return false;
    focus_ = window;
    return true;
}

WindowId WindowSystem::focus() const
{
    return focus_;
}

WindowId WindowSystem::setCapture(WindowId window)
{
    if (!isWindowThread() || !isWindow(window))
        return WindowId::none;
    // The new holder is in place before the old one is told, so a handler that calls capture()
    // sees the new window. A window that takes the capture again gets no message.
    const WindowId previous = std::exchange(capture_, window);
    backend_->captureMouse(true);
    if (previous != WindowId::none && previous != window)
        sendMessage(previous, Message::captureChanged, CaptureChange { window });
    return previous;
}

bool WindowSystem::releaseCapture()
{
    if (!isWindowThread())
        return false;
    // Cleared before the message goes out, so a handler that releases again finds no holder and
    // returns true without a second message.
    const WindowId previous = std::exchange(capture_, WindowId::none);
    if (previous == WindowId::none)
        return true;
    backend_->captureMouse(false);
    sendMessage(previous, Message::captureChanged, CaptureChange {});
    return true;
}

WindowId WindowSystem::capture() const
{
    return capture_;
}

bool WindowSystem::cursorPosition(int& x, int& y) const
{
    return backend_->cursorPosition(x, y);
}

bool WindowSystem::isKeyDown(int virtualKey) const
{
    return keyboardState().isDown(virtualKey);
}

KeyboardState WindowSystem::keyboardState() const
{
    // Built anew from input_ on each call. Only the keys listed below can read as down; letters,
    // for example, read as up.
    KeyboardState state;
    // One input bit sets both the general code and the left-hand one, since input_ does not tell
    // left from right. The right-hand codes stay up.
    const auto set = [&](uint32_t bit, std::initializer_list<int> keys) {
        for (int key : keys)
            state.setDown(key, (input_ & bit) != 0);
    };
    set(input::shift, { vk::shift, vk::leftShift });
    set(input::control, { vk::control, vk::leftControl });
    set(input::alt, { vk::alt, vk::leftAlt });
    set(input::leftButton, { vk::leftButton });
    set(input::rightButton, { vk::rightButton });
    set(input::middleButton, { vk::middleButton });
    // Bit 0x01 is the toggle only; whether the key itself is held (0x80) is not set.
    if (input_ & input::capsLock)
        state.keys[vk::capsLock] |= 0x01;
    if (input_ & input::numLock)
        state.keys[vk::numLock] |= 0x01;
    return state;
}

int WindowSystem::translateKey(int virtualKey, uint32_t, const KeyboardState& state, uint8_t out[2]) const
{
    const bool control = state.isDown(vk::control);
    const bool alt = state.isDown(vk::alt);
    const bool shift = state.isDown(vk::shift);
    const bool caps = state.isToggled(vk::capsLock);
    // Control without Alt is settled entirely in this block and never reaches the typed text. With
    // Alt held as well, the key goes on below.
    if (control && !alt) {
        // Control characters, as a terminal would make them.
        if (virtualKey >= 'A' && virtualKey <= 'Z') {
            // Ctrl+C gives 67 - 65 + 1 = 3.
            out[0] = static_cast<uint8_t>(virtualKey - 'A' + 1);
            return 1;
        }
        switch (virtualKey) {
        case vk::backspace:
            out[0] = 127;
            return 1;
        case vk::enter:
            out[0] = '\n';
            return 1;
        case vk::escape:
            out[0] = 27;
            return 1;
        default:
            return 0;
        }
    }
    const KeyText none;
    // The stored text belongs to the key message being handled; a question about another key gets
    // an empty KeyText.
    const KeyText& text = currentKey_ == virtualKey ? currentKeyText_ : none;
    const uint32_t relevant = input::shift | input::capsLock | input::control | input::alt;
    const uint32_t asked = (shift ? input::shift : 0) | (caps ? input::capsLock : 0) | (alt ? input::alt : 0);
    // The characters are used only when the caller's state matches the modifiers they were made
    // with. If "a" was typed plain and the state asks for shift, the layout character below is
    // used and gives "A".
    if (text.count > 0 && (text.input & relevant) == asked) {
        out[0] = text.chars[0];
        out[1] = text.chars[1];
        return text.count;
    }
    int c = text.layoutChar;
    // Folded to lower case so that the case is decided in one place below.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
        // Shift and Caps Lock cancel out: for "q" either one alone gives 113 - 32 = 81, "Q", while
        // both together give "q".
        out[0] = static_cast<uint8_t>(shift != caps ? c - ('a' - 'A') : c);
        return 1;
    }
    // Backspace, tab, enter and escape have codes equal to their control characters, so they pass
    // although below 32. The remaining control ranges, 0 among them, give no character.
    const bool control_key = c == vk::backspace || c == vk::tab || c == vk::enter || c == vk::escape;
    if (control_key || (c >= 32 && c < 127) || (c >= 160 && c <= 255)) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    return 0;
}

uint32_t WindowSystem::doubleClickTime() const
{
    return backend_->doubleClickTime();
}

NativeCursor* WindowSystem::systemCursor(SystemCursor which)
{
    auto& slot = systemCursors_[which];
    // The backend is asked on first use and its cursor kept. A null answer is not remembered, so
    // the next call asks again.
    if (!slot)
        slot = backend_->systemCursor(which);
    return slot;
}

NativeCursor* WindowSystem::createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY)
{
    if (!argb || width <= 0 || height <= 0)
        return nullptr;
    return backend_->createCursor(argb, width, height, hotX, hotY);
}

void WindowSystem::setCursor(NativeCursor* cursor)
{
    // A null cursor is ignored and the current one stays.
    if (isWindowThread() && cursor)
        backend_->setCursor(cursor);
}


} // namespace platform
