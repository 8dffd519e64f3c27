// SPDX-License-Identifier: MIT
#pragma once

// Whether the Wayland compositor went away under the program. SDL's Wayland
// driver then sends one quit of its own and says nothing else; the
// connection's error is what tells that quit from the player's. The check
// asks libwayland-client, which SDL has loaded, for that error: the game
// itself does not link it. Private to the SDL backend: attach and check on
// the window thread, lost() from any.

#include <SDL.h>

#include <atomic>

namespace platform::sdl {

class WaylandWatch {
public:
    void attach(SDL_Window* window);   // the first window on SDL's Wayland driver; nothing elsewhere
    bool check();                      // after a pump: true from the first failure of the connection on
    bool lost() const { return lost_.load(); }

private:
    void* display_ = nullptr;          // SDL's wl_display
    int (*error_)(void*) = nullptr;    // wl_display_get_error
    std::atomic<bool> lost_ { false };
};

} // namespace platform::sdl
