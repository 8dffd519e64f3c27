// SPDX-License-Identifier: MIT
#pragma once

// What a key or a gamepad button (which the platform layer sends as keys of
// its own) asks of the game, wherever it is.

namespace brix {

class Event;

enum class KeyAction {
    none,
    left,
    right,
    up,
    down,     // arrows, keypad arrows, D-pad, left stick
    first,
    last,               // Home, End
    press,                     // Space, Return, gamepad A
    push,                      // Page Up, Insert, gamepad X or right shoulder
    pageUp,
    pageDown,          // a slider's tenth (Page Up also pushes while playing)
    next,
    previous,            // Tab, Shift+Tab
    back,                      // Escape, gamepad B
    pause,                     // gamepad Start
    quit,                      // gamepad Back/Select
    gamepadLost,               // a gamepad was unplugged
};

KeyAction actionFor(const Event& event);
bool typesNothing(const Event& event);   // a key without a character, reported as its code

} // namespace brix
