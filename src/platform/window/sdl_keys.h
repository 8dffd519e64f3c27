// SPDX-License-Identifier: MIT
#pragma once

// SDL key events in our terms. Private to the SDL backend.

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

int virtualKeyFor(SDL_Keycode key, SDL_Scancode scancode);     // 0 when the key has none
bool isExtendedKey(SDL_Scancode scancode);
uint32_t inputBitsFor(Uint16 modifiers);                        // shift, control, alt, locks

} // namespace platform::sdl
