// SPDX-License-Identifier: MIT
#include "platform/window/screen_depth.h"

#include <SDL.h>

namespace platform {

int screenDepth()
{
    // Asking SDL without its video system up would start it as a side effect.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return 24;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 24;
    // The depth a program sees is the storage per pixel: a desktop of 24-bit
    // colour kept in 32-bit pixels (X11's usual RGB888) is a 32-bit desktop,
    // as the system the game was made for reports it; SDL_BITSPERPIXEL would
    // say 24 there.
    const int bits = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8;
    return bits > 0 ? bits : 24;
}

} // namespace platform
