// SPDX-License-Identifier: MIT
#include "game/KeyActions.h"

#include "platform/window/keys.h"
#include "shell/Event.h"

namespace brix {

namespace vk = platform::vk;

// Maps key events to game actions by virtual key code, with gamepad buttons handled as codes in
// the same switch. The character the event carries matters for keypad 2, 4, 6 and 8: if it is a
// digit the key counts as typing and gives no action, otherwise it steers. typesNothing works on
// the same two fields and tells whether a key from the navigation or keypad block came without a
// character.
KeyAction actionFor(const Event& event)
{
    const int code = event.x;                 // the virtual key
    const bool digit = event.key >= '0' && event.key <= '9';
    switch (code) {
    case vk::left:
    case vk::gamepadLeft:
        return KeyAction::left;
    case vk::right:
    case vk::gamepadRight:
        return KeyAction::right;
    case vk::up:
    case vk::gamepadUp:
        return KeyAction::up;
    case vk::down:
    case vk::gamepadDown:
        return KeyAction::down;
    // The keypad's arrows, when Num Lock leaves them arrows.
    case vk::numpad0 + 4:
        return digit ? KeyAction::none : KeyAction::left;
    case vk::numpad0 + 6:
        return digit ? KeyAction::none : KeyAction::right;
    case vk::numpad0 + 8:
        return digit ? KeyAction::none : KeyAction::up;
    case vk::numpad0 + 2:
        return digit ? KeyAction::none : KeyAction::down;
    case vk::home:
        return KeyAction::first;
    case vk::end:
        return KeyAction::last;
    case vk::space:
    case vk::enter:
    case vk::gamepadA:
        return KeyAction::press;
    case vk::insert:
    case vk::gamepadX:
    case vk::gamepadRightShoulder:
        return KeyAction::push;
    case vk::pageUp:
        return KeyAction::pageUp;
    case vk::pageDown:
        return KeyAction::pageDown;
    case vk::tab:
        return (event.modifiers & Event::SHIFT_MASK) ? KeyAction::previous : KeyAction::next;
    case vk::escape:
    case vk::gamepadB:
        return KeyAction::back;
    case vk::gamepadStart:
        return KeyAction::pause;
    case vk::gamepadBack:
        return KeyAction::quit;
    case vk::gamepadRemoved:
        return KeyAction::gamepadLost;
    default:
        return KeyAction::none;
    }
}

bool typesNothing(const Event& event)
{
    // The code ranges are needed beside the comparison: a capital letter's character equals its
    // virtual key code too (A is 65 in both), so equality alone would take typed capitals for keys
    // without a character.
    const int code = event.x;
    const bool navigation = code >= vk::pageUp && code <= vk::del;
    const bool keypad = code >= vk::numpad0 && code <= vk::divide;
    return (navigation || keypad) && event.key == code;
}

} // namespace brix
