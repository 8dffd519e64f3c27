// SPDX-License-Identifier: MIT
#include "platform/system/app_identity.h"

#include <SDL.h>

#include <cstdlib>

namespace platform {

void setAppIdentity(const AppIdentity& identity)
{
    // SDL_SetHint does not override a hint already set by its environment
    // variable: a hint set at normal priority loses to the variable.
    SDL_SetHint(SDL_HINT_APP_NAME, identity.name);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, identity.name);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, identity.name);
    // A game's stream: the sound server may treat it as such (ducking, routing).
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    // SDL 2 names windows only through these variables (the X11 class and
    // the Wayland application id); without them the desktop matches the
    // executable's name, which is not the desktop entry's id.
    setenv("SDL_VIDEO_X11_WMCLASS", identity.desktopId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", identity.desktopId, 0);
}

} // namespace platform
