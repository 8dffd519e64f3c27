// SPDX-License-Identifier: MIT
// The shared-memory present against a real X server: frames drawn while
// the server counts as late go into the other buffer each time, and each
// buffer must still hold every change of the frames it missed when it is
// sent whole. Prints what differs and exits 1; exits 77 where the server
// cannot share memory with us.
#include "platform/window/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

using platform::Rect;
using platform::Surface;
using platform::sdl::X11Present;

namespace {

constexpr int width = 64;
constexpr int height = 48;
constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, yellow = 0xFFFFFF00, white = 0xFFFFFFFF;

struct Change {
    Rect area;
    uint32_t colour;
};

void fill(const Surface& s, const Rect& r, uint32_t colour)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            s.row(y)[x] = colour;
}

// The colour a pixel must show after every change so far.
uint32_t expected(const std::vector<Change>& changes, int x, int y)
{
    uint32_t colour = red;
    for (const Change& c : changes)
        if (c.area.contains(x, y))
            colour = c.colour;
    return colour & 0xFFFFFF;
}

// The first pixel of the window that differs from what the changes make,
// once the server has taken every put.
bool shows(X11Present& present, Display* display, Window window, const std::vector<Change>& changes, const char* step)
{
    present.sync();
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) {
        std::printf("FAIL after %s: the window cannot be read\n", step);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
            if (got != expected(changes, x, y)) {
                std::printf("FAIL after %s: pixel (%d, %d) is %06lx, not %06x\n", step, x, y, got, expected(changes, x, y));
                XDestroyImage(image);
                return false;
            }
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || std::string(SDL_GetCurrentVideoDriver()) != "x11") {
        std::printf("skipped: no X11 video driver\n");
        return 77;
    }
    SDL_Window* window = SDL_CreateWindow("present probe", 0, 0, width, height, SDL_WINDOW_BORDERLESS);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) {
        std::printf("FAIL: no window (%s)\n", SDL_GetError());
        return 1;
    }
    // Mapped and drawn on before anything of ours is.
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    X11Present present;
    if (!present.attach(window)) {
        std::printf("skipped: the server does not share memory here\n");
        return 77;
    }
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    std::vector<Change> changes;
    bool fresh = false;
    const Surface first = present.frame(width, height, fresh);
    if (!first.isValid() || !fresh) {
        std::printf("FAIL: no fresh first buffer\n");
        return 1;
    }
    fill(first, { 0, 0, width, height }, red);
    present.send({}, true);
    if (!shows(present, display, xwindow, changes, "the first frame"))
        return 1;

    // Each late frame lands in the buffer that missed the one before.
    const Change late[] = { { { 0, 0, 10, 10 }, green }, { { 20, 20, 30, 30 }, blue }, { { 5, 5, 25, 12 }, yellow } };
    X11Present::lateForTests = true;
    const uint32_t* previous = first.pixels;
    for (const Change& change : late) {
        const Surface s = present.frame(width, height, fresh);
        if (!s.isValid() || fresh || s.pixels == previous) {
            std::printf("FAIL: a late frame did not go into the other buffer\n");
            return 1;
        }
        previous = s.pixels;
        fill(s, change.area, change.colour);
        changes.push_back(change);
        present.send({ change.area }, false);
    }
    // Sent whole, the other buffer shows what it copied of the frames it missed.
    present.frame(width, height, fresh);
    present.send({}, true);
    if (!shows(present, display, xwindow, changes, "the late frames, sent whole"))
        return 1;
    X11Present::lateForTests = false;
    const Change last { { 40, 30, 64, 48 }, white };
    const Surface s = present.frame(width, height, fresh);
    fill(s, last.area, last.colour);
    changes.push_back(last);
    present.send({ last.area }, false);
    present.frame(width, height, fresh);
    present.send({}, true);
    if (!shows(present, display, xwindow, changes, "a frame in time, sent whole"))
        return 1;
    std::printf("ok\n");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
