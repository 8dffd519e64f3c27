// SPDX-License-Identifier: MIT
#pragma once

// What the SDL backend asks of the display beyond SDL itself: on the desktop
// the X server answers (x11_display.cpp), in the browser the page does
// (web_display.cpp).

#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace platform {

// SDL's flags for a new (hidden) window, framed or not.
uint32_t nativeWindowFlags(bool framed);

// The native window behind an SDL window (an X window), or 0.
unsigned long nativeWindowOf(SDL_Window* window);

// Full screen asked of the page rather than of SDL: true when the page took
// the request (the window keeps its size; the page scales it).
bool fullscreenByPage(bool on);

// No window manager runs that would grant full screen.
bool withoutWindowManager(SDL_Window* window);

// Whether the display could be driven by a GPU at all, asked without loading
// any GL driver.
bool mightHaveGpu(SDL_Window* window);

// Pictures reach the screen only through the window surface here.
bool softwareOnly();

// Shows the rectangles `written` of `picture` (the game's pixel layout, the
// size of the window's surface), or all of it when `whole`, without SDL's
// window surface: true when the display has such a way (the page copies just
// those rectangles into its canvas), false where SDL's surface is the way.
bool presentOwnWay(SDL_Window* window, const Surface& picture, const std::vector<Rect>& written, bool whole);

// Waits until SDL has an event, wakeWaitByPage() is called or `timeoutMs`
// pass (-1: no limit), where SDL itself would look every millisecond: true
// when the display has such a wait (the browser's), false where SDL's is
// the one (as it is here too while a gamepad is open).
bool waitByPage(int timeoutMs, bool gamepads);
void wakeWaitByPage();

// Whether the text a key types may reach SDL's queue after the key itself,
// in a later pump (a page's key and keypress events are two events).
bool keyTextMayComeLater();

// No video driver SDL would try could open a window here.
bool nothingToOpen();

} // namespace platform
