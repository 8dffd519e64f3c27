// SPDX-License-Identifier: MIT
// The input router; then the window system's native events, which become
// messages through it, and its focus, capture and keyboard calls.
#include "platform/window/input_router.h"

#include "platform/drawing/utf8.h"
#include "platform/system/clock.h"
#include "platform/window/display_front.h"
#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {

// Turns native events into messages for the right window and keeps the input state that programs
// ask about. handleNative sends mouse and key events to the router, which picks a target and
// queues a message carrying the input bits of that moment. When a message is passed to take, its
// bits and key text become the current state, from which keyboardState, typedText and translateKey
// answer. Window events update the tree, the capture or the display front, and then send or queue
// a message. The tree and queue are used under the window system's lock, which is let go before a
// message is sent directly.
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
    for (size_t i = 0; i < text.size() && count < 2;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[count++] = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins the two bytes of a character: C3 A9 gives 3 shifted up by 6 plus 29 hex, which
            // is E9. C4 80 gives 100 hex, which no longer fits in a byte and ends the run, as do
            // longer sequences.
            const uint32_t code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code > 0xFF)
                break;
            out[count++] = static_cast<uint8_t>(code);
            i += 2;
        } else {
            break;
        }
    }
    return count;
}


// The middle button has no message of its own and gives none. It still shows as held in the key
// flags of other mouse messages.
Message mouseMessageFor(const NativeEvent& event)
{
    const bool left = event.button == NativeEvent::Button::left;
    const bool right = event.button == NativeEvent::Button::right;
    switch (event.kind) {
    case NativeEvent::Kind::mouseMove:
        return Message::mouseMove;
    case NativeEvent::Kind::buttonDown:
        return left ? Message::leftButtonDown : right ? Message::rightButtonDown
                                                      : Message::none;
    case NativeEvent::Kind::buttonUp:
        return left ? Message::leftButtonUp : right ? Message::rightButtonUp
                                                    : Message::none;
    default:
        return Message::none;
    }
}

} // namespace

// The router

void InputRouter::forget(WindowId window)
{
    // Clearing both keeps later keys from being aimed at a window that is gone. The capture is
    // held by the window system, not here.
    if (focus_ == window)
        focus_ = WindowId::none;
    if (active_ == window)
        active_ = WindowId::none;
}

// The caller holds the lock, as both the tree and the queue are used. The capture is passed in
// because the router does not keep it.
void InputRouter::routeMouse(WindowTree& tree, MessageQueue& queue, WindowId capture, const NativeEvent& event) const
{
    using Window = WindowTree::Window;
    Window* top = tree.find(event.window);
    // An event that names no known window goes to the active one, or failing that to the last
    // top-level window in the list.
    if (!top && !tree.topLevels().empty())
        top = tree.find(active_) ? tree.find(active_) : tree.find(tree.topLevels().back());
    if (!top || !top->isTopLevel())
        return;
    int x, y;
    // From here on the position is in surface points, no longer in output pixels.
    outputToSurface(top->placement, event.x, event.y, x, y);
    // If the capturing window is no longer in the tree, holder is null and the event is routed by
    // position as if nothing were captured.
    Window* holder = capture == WindowId::none ? nullptr : tree.find(capture);
    WindowId target = WindowId::none;
    if (holder) {
        // The holder may be in another top-level window: its client area
        // lies elsewhere on the screen.
        target = capture;
        const Window* holderTop = tree.topOf(holder);
        if (holderTop != top) {
            // Moves the point into the holder's top-level window by way of the screen: with the
            // event's window at 500 and the holder's at 200, x = 10 becomes 310.
            x += top->rect.left - holderTop->rect.left;
            y += top->rect.top - holderTop->rect.top;
        }
    } else {
        target = tree.hitTest(*top, x, y);
        if (target == WindowId::none)
            return;
    }
    int ox, oy;
    tree.originOf(*tree.find(target), ox, oy);
    // Makes the point relative to the target's own origin: 310 in a child that starts at 40
    // becomes 270. Under capture the result may be negative or past the window's size.
    x -= ox;
    y -= oy;
    const Message message = mouseMessageFor(event);
    const uint32_t now = tickCount();
    // Queued ahead of the move so the window can choose its cursor first. While the mouse is
    // captured no cursor query is made.
    if (message == Message::mouseMove && !holder)
        queue.push({ target, Message::setCursor, CursorQuery { target, hit::client, Message::mouseMove }, now, event.input });
    if (message != Message::none)
        queue.push({ target, message, MousePoint { x, y, mouseKeysFor(event.input) }, now, event.input });
}

WindowId InputRouter::keyTarget(const WindowTree& tree, WindowId top) const
{
    const WindowTree::Window* focused = tree.find(focus_);
    // The focused window gets the key only if it lies in the top-level window the event came to,
    // or if the event names none. Otherwise the order is that top-level window, the active one,
    // then the last in the list.
    if (focused && (top == WindowId::none || tree.topOf(const_cast<WindowTree::Window*>(focused))->id == top))
        return focus_;
    if (tree.find(top))
        return top;
    if (tree.find(active_))
        return active_;
    return tree.topLevels().empty() ? WindowId::none : tree.topLevels().back();
}

void InputRouter::routeKey(const WindowTree& tree, MessageQueue& queue, const NativeEvent& event) const
{
    const WindowId target = keyTarget(tree, event.window);
    if (target == WindowId::none)
        return;
    const bool down = event.kind == NativeEvent::Kind::keyDown;
    KeyText text;
    // Only a press carries text; a release is queued with an empty KeyText.
    if (down) {
        text.count = latin1From(event.text, text.chars);
        if (!event.text.empty()) {
            size_t end = 0;
            // Moves end past the first character, so typed holds one whole character even if it
            // takes several bytes. The copy adds no terminator, hence the limit that leaves the
            // last byte free.
            nextCharacter(event.text, end);
            event.text.copy(text.typed, std::min(end, sizeof text.typed - 1));
        }
        text.layoutChar = event.layoutChar;
        text.input = event.input;
    }
    queue.push({ target, down ? Message::keyDown : Message::keyUp, KeyPress { event.virtualKey, event.keyData }, tickCount(),
                   event.input },
        text);
}

void InputRouter::take(const MessageRecord& record, const KeyText& keyText)
{
    // The state follows the messages taken, not the live devices: a key already released still
    // reads as down until its release message is taken.
    if (isInputMessage(record.message))
        input_ = record.input;
    if (record.message == Message::keyDown || record.message == Message::keyUp) {
        currentKey_ = std::get<KeyPress>(record.data).virtualKey;
        // A release replaces the text too, and since it carries none, the typed text of a key is
        // gone once its release is taken.
        currentKeyText_ = keyText;
    }
}

KeyboardState InputRouter::keyboardState() const
{
    KeyboardState state;
    // The input bits do not tell left from right, so a held modifier is reported under its plain
    // and its left code, and the right code is not set.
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
    // The low bit marks a lock as toggled on. It does not say that the key is held down.
    if (input_ & input::capsLock)
        state.keys[vk::capsLock] |= 0x01;
    if (input_ & input::numLock)
        state.keys[vk::numLock] |= 0x01;
    return state;
}

bool InputRouter::typedUnder(const KeyText& text, const KeyboardState& state)
{
    const uint32_t relevant = input::shift | input::capsLock | input::control | input::alt;
    const uint32_t asked = (state.isDown(vk::shift) ? input::shift : 0) | (state.isToggled(vk::capsLock) ? input::capsLock : 0)
        | (state.isDown(vk::alt) ? input::alt : 0);
    // Recorded text stands only for the state it was typed under: an 'A' typed with shift is not
    // given to a caller asking without shift. Num lock is outside the mask and makes no
    // difference.
    return (text.input & relevant) == asked;
}

std::string InputRouter::typedText(int virtualKey, const KeyboardState& state) const
{
    // Text is known only for the key of the last key message taken; any other key gives an empty
    // string.
    if (currentKey_ != virtualKey || currentKeyText_.typed[0] == '\0' || !typedUnder(currentKeyText_, state))
        return {};
    return currentKeyText_.typed;
}

int InputRouter::translateKey(int virtualKey, const KeyboardState& state, uint8_t out[2]) const
{
    const bool control = state.isDown(vk::control);
    const bool alt = state.isDown(vk::alt);
    const bool shift = state.isDown(vk::shift);
    const bool caps = state.isToggled(vk::capsLock);
    // Control with alt is left to the code below. With control alone, keys not listed here give no
    // character.
    if (control && !alt) {
        // Control characters, as a terminal would make them.
        if (virtualKey >= 'A' && virtualKey <= 'Z') {
            // Letters map to 1 through 26, so control with C gives 3.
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
    // For a key other than the current one the recorded text must not be used, so an empty one
    // takes its place.
    const KeyText& text = currentKey_ == virtualKey ? currentKeyText_ : none;
    if (text.count > 0 && typedUnder(text, state)) {
        out[0] = text.chars[0];
        // Both bytes are copied even if only one counts; the caller may read no more than the
        // returned number.
        out[1] = text.chars[1];
        return text.count;
    }
    int c = text.layoutChar;
    // Letters are brought to lower case first, so the case depends on shift and caps lock alone.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
        // Shift and caps lock cancel each other: either one alone turns 'a' (97) into 'A' (65),
        // both together leave it small.
        out[0] = static_cast<uint8_t>(shift != caps ? c - ('a' - 'A') : c);
        return 1;
    }
    const bool control_key = c == vk::backspace || c == vk::tab || c == vk::enter || c == vk::escape;
    // Lets through the four named control keys and printable Latin-1. The codes from 127 to 159
    // are control characters and give nothing.
    if (control_key || (c >= 32 && c < 127) || (c >= 160 && c <= 255)) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    return 0;
}

// The window system's native events

void WindowSystem::handleNative(const NativeEvent& event)
{
    using Kind = NativeEvent::Kind;
    switch (event.kind) {
    case Kind::mouseMove:
    case Kind::buttonDown:
    case Kind::buttonUp: {
        // The router takes no lock of its own, so it is held here. The window cases below lock
        // inside the methods they call, around their own changes.
        std::lock_guard lock(mutex_);
        router_.routeMouse(tree_, queue_, capture_, event);
        break;
    }
    case Kind::keyDown:
    case Kind::keyUp: {
        std::lock_guard lock(mutex_);
        router_.routeKey(tree_, queue_, event);
        break;
    }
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
        // Only asks: the window gets a command in the queue, and nothing is resized here. A close
        // request is handled the same way and destroys nothing by itself.
        if (isWindow(event.window))
            enqueue({ event.window, Message::sysCommand, SysCommand::maximize, tickCount(), router_.input() });
        break;
    case Kind::closeRequest:
        if (isWindow(event.window))
            enqueue({ event.window, Message::close, {}, tickCount(), router_.input() });
        break;
    case Kind::exposed:
        windowExposed(event.window);
        break;
    case Kind::quitRequest:
        closeAllTopLevels();
        break;
    }
}

void WindowSystem::windowActivated(WindowId window, bool active, bool otherIsOurs)
{
    if (!isWindow(window))
        return;
    if (active) {
        router_.setActive(window);
    } else {
        // The capture ends if its holder is this window or lies inside it. Its captureChanged
        // message is queued before the activate message below.
        if (capture_ != WindowId::none && topLevelOf(capture_) == window)
            loseCapture();
        // Another window may have been activated before this event came. Then the active window is
        // already the new one and must not be cleared.
        if (router_.active() == window)
            router_.setActive(WindowId::none);
    }
    enqueue({ window, Message::activate, Activation { active, otherIsOurs }, tickCount(), router_.input() });
}

void WindowSystem::windowMoved(WindowId window, int x, int y)
{
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        // A report of the position the tree already holds ends here, so the window gets no message
        // for a move that changed nothing.
        if (!w || !w->isTopLevel() || (w->rect.left == x && w->rect.top == y))
            return;
        w->rect = offsetRect(w->rect, x - w->rect.left, y - w->rect.top);
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), true, false };
    }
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
        // A restored window is marked changed as a whole, so the next present pass shows all of
        // it. The pass is requested below, once the lock is released.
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
    std::lock_guard lock(mutex_);
    if (tree_.find(window))
        display_.expose(window);
    // Sets the request without asking whether the loop must be woken, as this runs on the window
    // thread ahead of the pass.
    display_.requestQuietly();
}

void WindowSystem::closeAllTopLevels()
{
    const uint32_t now = tickCount();
    std::lock_guard lock(mutex_);
    for (WindowId id : tree_.topLevels())
        queue_.push({ id, Message::close, {}, now, router_.input() });
}

void WindowSystem::loseCapture()
{
    // The caller has checked that a window holds the capture. The message is queued instead of
    // sent, unlike in releaseCapture, and its empty CaptureChange names no new holder.
    const WindowId holder = std::exchange(capture_, WindowId::none);
    backend_->captureMouse(false);
    std::lock_guard lock(mutex_);
    queue_.push({ holder, Message::captureChanged, CaptureChange {}, tickCount(), router_.input() });
}

// Keyboard and mouse

bool WindowSystem::setFocus(WindowId window)
{
    // WindowId::none is allowed and clears the focus; an id that is no window is refused and the
    // focus stays.
    if (!checkWindowThread("setFocus") || (window != WindowId::none && !isWindow(window)))
        return false;
    router_.setFocus(window);
    return true;
}

WindowId WindowSystem::focus() const
{
    return router_.focus();
}

WindowId WindowSystem::setCapture(WindowId window)
{
    if (!checkWindowThread("setCapture") || !isWindow(window))
        return WindowId::none;
    // The new holder is stored before the old one is told, so a handler that asks for the capture
    // already sees the change. Capturing again for the same window sends nothing.
    const WindowId previous = std::exchange(capture_, window);
    backend_->captureMouse(true);
    if (previous != WindowId::none && previous != window)
        sendMessage(previous, Message::captureChanged, CaptureChange { window });
    return previous;
}

bool WindowSystem::releaseCapture()
{
    if (!checkWindowThread("releaseCapture"))
        return false;
    const WindowId previous = std::exchange(capture_, WindowId::none);
    // Releasing when nothing is captured counts as success and sends no message.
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
    // Answers from the input messages taken so far, so it agrees with the message being handled
    // and not with the key's state at this instant.
    return keyboardState().isDown(virtualKey);
}

KeyboardState WindowSystem::keyboardState() const
{
    return router_.keyboardState();
}

int WindowSystem::translateKey(int virtualKey, uint32_t, const KeyboardState& state, uint8_t out[2]) const
{
    return router_.translateKey(virtualKey, state, out);
}

std::string WindowSystem::typedText(int virtualKey, const KeyboardState& state) const
{
    return router_.typedText(virtualKey, state);
}

uint32_t WindowSystem::doubleClickTime() const
{
    return backend_->doubleClickTime();
}

NativeCursor* WindowSystem::systemCursor(SystemCursor which)
{
    auto& slot = systemCursors_[which];
    // Each system cursor is fetched once and then reused; a null result is not kept as final, and
    // the next call asks the backend again.
    if (!slot)
        slot = backend_->systemCursor(which);
    return slot;
}

NativeCursor* WindowSystem::createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY)
{
    // Backends may read width times height pixels, so a null pointer or an empty size is turned
    // away first.
    if (!argb || width <= 0 || height <= 0)
        return nullptr;
    return backend_->createCursor(argb, width, height, hotX, hotY);
}

void WindowSystem::setCursor(NativeCursor* cursor)
{
    // A null cursor is ignored and the current one stays.
    if (checkWindowThread("setCursor") && cursor)
        backend_->setCursor(cursor);
}


} // namespace platform
