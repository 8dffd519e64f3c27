// SPDX-License-Identifier: MIT
// The display in a browser: one canvas on a page. SDL's GPU renderer cannot
// run from the worker the game runs on, so pictures go through the window
// surface.
#include "platform/window/native_display.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

namespace platform {

// The canvas keeps the picture's own size; the page scales it with CSS. A
// resizable window would have SDL size the canvas to the page, and a high
// density one would make it larger than the picture SDL puts in it.
uint32_t nativeWindowFlags(bool framed) { return SDL_WINDOW_HIDDEN | (framed ? 0 : SDL_WINDOW_BORDERLESS); }

unsigned long nativeWindowOf(SDL_Window*) { return 0; }

bool withoutWindowManager(SDL_Window*) { return false; }

bool mightHaveGpu(SDL_Window*) { return false; }

bool softwareOnly() { return true; }

// The browser grants full screen only on a click or key, and SDL would size
// the canvas to the screen while the picture stays 640x480: the page's stage
// goes full screen instead, when the browser lets it, and the game's window
// counts as full screen either way.
bool fullscreenByPage(bool on)
{
    MAIN_THREAD_ASYNC_EM_ASM({ if (Module.brixFullscreen) Module.brixFullscreen($0); }, on ? 1 : 0);
    return true;
}

bool keyTextMayComeLater() { return true; }

// The page always has its canvas.
bool nothingToOpen() { return false; }

} // namespace platform
