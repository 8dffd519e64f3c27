// SPDX-License-Identifier: MIT
#pragma once

// Where keyboard and mouse input goes, and the state of both as of the
// message being handled. Window thread only. The routing calls read the
// window tree and fill the message queue, so the window system holds its
// lock around them. The mouse capture is the window system's to keep (taking
// and losing it sends messages); routing is told who holds it.

#include "platform/window/keys.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_tree.h"

#include <cstdint>

namespace platform {

class InputRouter {
public:
    WindowId focus() const { return focus_; }                // the window that has the keyboard
    void setFocus(WindowId window) { focus_ = window; }
    WindowId active() const { return active_; }              // the active top-level window
    void setActive(WindowId window) { active_ = window; }
    void forget(WindowId window);                            // a window goes: it has neither any more

    // A native mouse event becomes its message for the capture holder, or
    // else the window under the pointer, in that window's client coordinates;
    // an uncaptured move asks for the cursor first. Nothing when the pointer
    // is over no window of ours.
    void routeMouse(WindowTree& tree, MessageQueue& queue, WindowId capture, const NativeEvent& event) const;
    // A native key event becomes its message for the focus window when it is
    // in the event's top-level window (or the event names none), else the
    // top-level window, the active one, the topmost one.
    void routeKey(const WindowTree& tree, MessageQueue& queue, const NativeEvent& event) const;

    // The input state: the bits of the message being handled, and its key text.
    uint32_t input() const { return input_; }
    void take(const MessageRecord& record, const KeyText& keyText);   // a message leaves the queue to be handled
    KeyboardState keyboardState() const;
    // The characters a key-down message gives with the given keyboard state
    // (see WindowSystem::translateKey).
    int translateKey(int virtualKey, const KeyboardState& state, uint8_t out[2]) const;
    // The character (UTF-8) the layout typed with the key, under the same
    // condition as its text above; "" otherwise.
    std::string typedText(int virtualKey, const KeyboardState& state) const;

private:
    static bool typedUnder(const KeyText& text, const KeyboardState& state); // the text came with this state
    WindowId keyTarget(const WindowTree& tree, WindowId top) const;

    WindowId focus_ = WindowId::none;
    WindowId active_ = WindowId::none;
    uint32_t input_ = 0;
    int currentKey_ = 0;
    KeyText currentKeyText_;
};

} // namespace platform
