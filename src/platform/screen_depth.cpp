#include "platform/screen_depth.h"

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
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return bits > 0 ? bits : 24;
}

} // namespace platform
