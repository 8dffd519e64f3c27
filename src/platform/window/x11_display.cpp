// SPDX-License-Identifier: MIT
// What SDL does not tell of the desktop: asked of the X server itself.
#include "platform/window/native_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <filesystem>

namespace platform {

namespace {

Display* x11Display(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

} // namespace

uint32_t nativeWindowFlags(bool framed)
{
    return SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | (framed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
}

unsigned long nativeWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// An X server without a window manager (a virtual one for tests and
// automation) grants full screen to no one: SDL asks, nobody answers, and
// the window stays as it was while SDL believes otherwise.
bool presentOwnWay(SDL_Window*, const Surface&, const std::vector<Rect>&, bool) { return false; }

bool waitByPage(int, bool) { return false; }

void wakeWaitByPage() { }

bool withoutWindowManager(SDL_Window* window)
{
    Display* display = x11Display(window);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &left, &data)
            == Success
        && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return !found;
}

// Whether the display could be driven by a GPU at all, asked without loading
// any GL driver: an X server renders directly for its clients only through
// DRI2 or DRI3 (a virtual X server has neither); elsewhere a GPU shows up as
// a render node.
bool mightHaveGpu(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return false;
    if (std::strcmp(driver, "x11") == 0) {
        Display* display = x11Display(window);
        int opcode, event, error;
        return display
            && (XQueryExtension(display, "DRI3", &opcode, &event, &error)
                || XQueryExtension(display, "DRI2", &opcode, &event, &error));
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored)) {
        if (entry.path().filename().string().starts_with("renderD"))
            return true;
    }
    return false;
}

bool softwareOnly() { return false; }

bool fullscreenByPage(bool) { return false; }

bool keyTextMayComeLater() { return false; }

// With no X display, no Wayland display and no runtime folder, no driver
// SDL would try for a window can open one; its probe of Wayland would
// only print libwayland's own complaint before our message. A driver asked
// for by name is left to SDL.
bool nothingToOpen()
{
    const auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    return !set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("XDG_RUNTIME_DIR");
}

} // namespace platform
