// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform {

// What the environment says about the desktop session, for the choice of
// SDL's video driver.
struct SessionFacts {
    std::string askedDriver;     // SDL_VIDEODRIVER, empty when unset
    std::string xDisplay;        // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    bool waylandDecorations = false; // libdecor and one of its plugins are installed
};

SessionFacts sessionFacts();

// The drivers SDL should try, in order ("wayland,x11"), or empty for SDL's
// own order (X11 first). A Wayland session gets its own display when SDL can
// give the window a title bar there; XWayland otherwise. SDL_VIDEODRIVER
// always decides.
std::string preferredVideoDrivers(const SessionFacts& facts);

// Why no driver could open a window, in words for the player: SDL's own
// error is left over from whatever it tried last (often its udev loader).
std::string noDisplayReason(const SessionFacts& facts);

} // namespace platform
