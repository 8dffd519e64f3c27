// SPDX-License-Identifier: MIT
#pragma once

// One mouse or keyboard event, made by the window procedure from a window
// message and handed to a component's handler. A handler that keeps an event
// (the canvas queues mouse events) takes its own reference.

#include "runtime/Object.h"

#include <cstdint>
#include <string>

namespace brix {

class Component;

class Event : public lang::Object {
    LANG_CLASS(Event, Object)

    // Kinds (id).
    static constexpr int32_t MOUSE_DOWN = 1;   // left or right button pressed
    static constexpr int32_t MOUSE_MOVE = 2;   // moved with no button held
    static constexpr int32_t MOUSE_UP = 3;     // released, or the capture was lost with a button held
    static constexpr int32_t MOUSE_DRAG = 4;   // moved with the left or right button held
    static constexpr int32_t KEY_PRESS = 5;
    static constexpr int32_t KEY_RELEASE = 6;

    // Modifier bits.
    static constexpr int32_t CTRL_MASK = 1;    // Ctrl was down, or the right button made the event
    static constexpr int32_t SHIFT_MASK = 2;   // Shift was down (left presses only)

    // Keys reported as their virtual-key code plus 1000.
    static constexpr int32_t LEFT = 1037;
    static constexpr int32_t UP = 1038;
    static constexpr int32_t RIGHT = 1039;
    static constexpr int32_t DOWN = 1040;
    static constexpr int32_t F1 = 1112;
    static constexpr int32_t F2 = 1113;
    static constexpr int32_t F3 = 1114;

    // The special code of a virtual key, or 0 when it is not one of the seven.
    static int32_t specialKeyFor(int virtualKey);

    Event(int32_t id, Component* source);      // source and target are both the component

    // The tick count events are stamped with. Tests put a fake clock in;
    // returns the previous source.
    using TickSource = uint32_t (*)();
    static uint32_t now();
    static TickSource setTickSource(TickSource source);

    int32_t id;
    int32_t x = 0;              // mouse: client x; key press: the virtual-key code
    int32_t y = 0;              // mouse: client y; key press: the key message's data word
    int32_t modifiers = 0;
    int32_t key = 0;            // keys: the translated key; 0 for the mouse
    std::string typed;          // key press: the one character the layout typed, in UTF-8; "" when none
    int32_t clickCount = 0;     // presses: consecutive presses; 0 otherwise
    uint32_t when = 0;          // tick count when made
    lang::Ref<Component> source;
    lang::Ref<Component> target;
};

} // namespace brix
