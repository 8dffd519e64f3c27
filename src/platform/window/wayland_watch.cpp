// SPDX-License-Identifier: MIT
#include "platform/window/wayland_watch.h"

#include <SDL_syswm.h>

#include <dlfcn.h>

namespace platform::sdl {

void WaylandWatch::attach(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (display_ || !window)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display)
        return;
    // Already loaded by SDL (linked or opened by it): this only finds it,
    // and the reference it takes is kept for the run.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    error_ = reinterpret_cast<int (*)(void*)>(dlsym(library, "wl_display_get_error"));
    if (error_)
        display_ = info.info.wl.display;
#else
    (void)window;
#endif
}

bool WaylandWatch::check()
{
    if (!lost_.load() && display_ && error_(display_) != 0)
        lost_.store(true);
    return lost_.load();
}

} // namespace platform::sdl
