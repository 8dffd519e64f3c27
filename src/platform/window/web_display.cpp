// SPDX-License-Identifier: MIT
// The display in a browser: one canvas on a page. SDL's GPU renderer cannot
// run from the worker the game runs on, so pictures go through the window
// surface.
#include "platform/window/native_display.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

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

// SDL's window surface would copy the whole picture in script and fill in
// its alpha on every present. Here the changed rectangles alone are turned
// into the canvas' byte order (opaque) by compiled code, and the page copies
// just those into its canvas (page.js).
bool presentOwnWay(SDL_Window*, const Surface& picture, const std::vector<Rect>& written, bool whole)
{
    static std::vector<uint32_t> rgba;
    static std::vector<std::array<int, 4>> areas;
    const size_t size = static_cast<size_t>(picture.width) * picture.height;
    if (rgba.size() != size) {
        rgba.assign(size, 0);
        whole = true;
    }
    areas.clear();
    const Rect all { 0, 0, picture.width, picture.height };
    const auto add = [&](const Rect& r) {
        const Rect in = r.intersected(all);
        if (in.isEmpty())
            return;
        for (int y = in.top; y < in.bottom; ++y) {
            const uint32_t* from = picture.row(y) + in.left;
            uint32_t* to = rgba.data() + static_cast<size_t>(y) * picture.width + in.left;
            std::transform(from, from + in.width(), to, [](uint32_t p) {
                return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            });
        }
        areas.push_back({ in.left, in.top, in.width(), in.height() });
    };
    if (whole)
        add(all);
    else
        std::for_each(written.begin(), written.end(), add);
    if (areas.empty())
        return true;
    // Waited for: the next present writes the same pixels.
    MAIN_THREAD_EM_ASM({ Module.brixPresent($0, $1, $2, $3, $4); }, rgba.data(), picture.width, picture.height, areas.data(), static_cast<int>(areas.size()));
    return true;
}

namespace {

// Rung by wakeWaitByPage; the waiter sleeps on it.
std::atomic<uint32_t> doorbell { 0 };
// The page's keys, clicks and touches reach SDL as calls queued for this
// thread, which no bell announces: they are looked for this often.
constexpr double inputLookMs = 4;

} // namespace

// SDL has no wait of its own here: it would pump and sleep a millisecond
// a thousand times a second. With a gamepad its way stays, as a pad is
// read by pumping SDL (and a pad read only every few frames here missed
// presses).
bool waitByPage(int timeoutMs, bool gamepads)
{
    if (gamepads)
        return false;
    const double start = emscripten_get_now();
    const double end = timeoutMs < 0 ? std::numeric_limits<double>::infinity() : start + timeoutMs;
    for (;;) {
        const uint32_t rung = doorbell.load();
        emscripten_current_thread_process_queued_calls();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return true;
        const double now = emscripten_get_now();
        if (now >= end)
            return true;
        emscripten_futex_wait(&doorbell, rung, std::min(end - now, inputLookMs));
    }
}

void wakeWaitByPage()
{
    doorbell.fetch_add(1);
    emscripten_futex_wake(&doorbell, 1);
}

bool keyTextMayComeLater() { return true; }

// The page always has its canvas.
bool nothingToOpen() { return false; }

} // namespace platform
