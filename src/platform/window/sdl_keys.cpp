// SPDX-License-Identifier: MIT
#include "platform/window/sdl_keys.h"

#include "platform/window/keys.h"
#include "platform/window/sdl_backend.h"

namespace platform::sdl {

// Translates SDL's view of a key, the layout's keycode and the physical scancode, into vk codes,
// and SDL's modifier mask into input bits. virtualKeyFor() tests the runs of consecutive codes
// first and leaves the rest to a switch. The keycode test for letters has to stay ahead of the
// scancode one: on a French layout the key in Q's place types A, and must give 'A'.
int virtualKeyFor(SDL_Keycode key, SDL_Scancode scancode)
{
    // Letters follow the layout, as the player sees them on the keys; a layout
    // without Latin letters falls back to the key's place.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    // On a Cyrillic layout the key in A's place has a keycode beyond SDLK_z, so it arrives here
    // and gives 'A'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // The digit row is digits on every layout, shifted or not.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return vk::f1 + (scancode - SDL_SCANCODE_F1);
    // SDL numbers F13 to F24 in a run apart from F1 to F12, while the vk codes are taken to run
    // on: F13 is vk::f1 + 12.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return vk::f1 + 12 + (scancode - SDL_SCANCODE_F13);
    // SDL puts the keypad's 0 after its 9, so the run starts at 1 and the switch takes the 0.
    // Keypad 5 gives numpad0 + 1 + 4.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return vk::numpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    // The digit row's 0 also follows the 9 in SDL's order, outside the run above.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::numpad0;
    case SDL_SCANCODE_LEFT: return vk::left;
    case SDL_SCANCODE_UP: return vk::up;
    case SDL_SCANCODE_RIGHT: return vk::right;
    case SDL_SCANCODE_DOWN: return vk::down;
    case SDL_SCANCODE_ESCAPE: return vk::escape;
    case SDL_SCANCODE_BACKSPACE: return vk::backspace;
    case SDL_SCANCODE_TAB: return vk::tab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    // Shares its code with the main Enter; isExtendedKey() tells the two apart.
    case SDL_SCANCODE_KP_ENTER: return vk::enter;
    case SDL_SCANCODE_SPACE: return vk::space;
    // Left and right share a code for Shift, Control and Alt, but the two meta keys keep their
    // own.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return vk::alt;
    case SDL_SCANCODE_LGUI: return vk::leftMeta;
    case SDL_SCANCODE_RGUI: return vk::rightMeta;
    case SDL_SCANCODE_APPLICATION: return vk::menu;
    case SDL_SCANCODE_CAPSLOCK: return vk::capsLock;
    case SDL_SCANCODE_PAUSE: return vk::pause;
    case SDL_SCANCODE_PAGEUP: return vk::pageUp;
    case SDL_SCANCODE_PAGEDOWN: return vk::pageDown;
    case SDL_SCANCODE_END: return vk::end;
    case SDL_SCANCODE_HOME: return vk::home;
    case SDL_SCANCODE_PRINTSCREEN: return vk::printScreen;
    case SDL_SCANCODE_INSERT: return vk::insert;
    case SDL_SCANCODE_DELETE: return vk::del;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::add;
    case SDL_SCANCODE_KP_MINUS: return vk::subtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::decimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::divide;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::numLock;
    case SDL_SCANCODE_SCROLLLOCK: return vk::scrollLock;
    // Punctuation goes by the key's place on a US keyboard, whatever character the layout prints
    // there.
    case SDL_SCANCODE_SEMICOLON: return vk::semicolon;
    case SDL_SCANCODE_EQUALS: return vk::equals;
    case SDL_SCANCODE_COMMA: return vk::comma;
    case SDL_SCANCODE_MINUS: return vk::minus;
    case SDL_SCANCODE_PERIOD: return vk::period;
    case SDL_SCANCODE_SLASH: return vk::slash;
    case SDL_SCANCODE_GRAVE: return vk::grave;
    case SDL_SCANCODE_LEFTBRACKET: return vk::leftBracket;
    case SDL_SCANCODE_BACKSLASH: return vk::backslash;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::rightBracket;
    case SDL_SCANCODE_APOSTROPHE: return vk::apostrophe;
    case SDL_SCANCODE_NONUSBACKSLASH: return vk::nonUsBackslash;
    default: return 0;
    }
}

// Separates keys that virtualKeyFor() folds together: the right Control and Alt from the left
// ones, and keypad Enter from Return. Both Shift keys answer false, so they stay indistinguishable
// here.
bool isExtendedKey(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return true;
    default:
        return false;
    }
}

// The KMOD masks for Shift, Control and Alt cover both sides, so either key sets the bit. Left
// Control with Num Lock on gives control | numLock; modifiers not tested here, such as the meta
// keys, are dropped.
uint32_t inputBitsFor(Uint16 modifiers)
{
    uint32_t bits = 0;
    if (modifiers & KMOD_SHIFT)
        bits |= input::shift;
    if (modifiers & KMOD_CTRL)
        bits |= input::control;
    if (modifiers & KMOD_ALT)
        bits |= input::alt;
    if (modifiers & KMOD_CAPS)
        bits |= input::capsLock;
    if (modifiers & KMOD_NUM)
        bits |= input::numLock;
    return bits;
}

} // namespace platform::sdl

namespace platform {

// SDL answers an unknown name with its unknown keycode and scancode, which match no range or case
// and so end as 0.
int virtualKeyForKeyName(const char* sdlKeyName)
{
    return sdl::virtualKeyFor(SDL_GetKeyFromName(sdlKeyName), SDL_GetScancodeFromName(sdlKeyName));
}

} // namespace platform
