// SPDX-License-Identifier: MIT
// A message box drawn by the page over the game's canvas: a browser has no
// second process to show one, and its own alert() would stop the page's
// thread, with the sound and the drawing that run on it. The asking thread
// waits for the answer the page writes into shared memory.
#include "platform/window/box_process.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {

// The page's answer: a button's id (0 OK, 1 Yes, 2 No), -1 for a box closed
// unanswered, or pending.
constexpr int pending = -2;

} // namespace

void serveMessageBoxes(int, char**) { }

BoxAnswer showBoxInProcess(const BoxRequest& request, const std::function<bool()>& interrupted)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int));
    std::atomic<int> answer { pending };
    const bool shown = MAIN_THREAD_EM_ASM_INT(
        {
            if (!Module.brixShowBox)
                return 0;
            Module.brixShowBox(UTF8ToString($0), UTF8ToString($1), $2, $3, function(button) { Atomics.store(HEAP32, $4 >> 2, button); });
            return 1;
        },
        request.caption.c_str(), request.text.c_str(), static_cast<int>(request.buttons),
        static_cast<int>(request.icon), &answer);
    if (!shown)
        return {};
    while (answer.load() == pending) {
        if (interrupted()) {
            MAIN_THREAD_EM_ASM({ Module.brixCloseBox(); });
            return { BoxAnswer::Kind::interrupted, -1 };
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return { BoxAnswer::Kind::pressed, answer.load() };
}

} // namespace platform
