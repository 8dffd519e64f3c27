// SPDX-License-Identifier: MIT
#include "platform/system/loop_probe.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <array>
#include <atomic>

namespace {

// A ring the render thread writes and the page reads; an entry is complete
// once the count covers it. 60 s of ticks fit several times over.
struct Entry {
    double tick;
    double clockMs;
    double fineMs;
    double workMs;
};
constexpr unsigned capacity = 8192;
std::array<Entry, capacity> entries;
std::atomic<unsigned> written { 0 };

} // namespace

namespace platform {

void noteLoopTick(int64_t tick, int64_t clockMs)
{
    const unsigned at = written.load(std::memory_order_relaxed);
    entries[at % capacity] = { static_cast<double>(tick), static_cast<double>(clockMs), emscripten_get_now(), 0 };
    written.store(at + 1, std::memory_order_release);
}

void noteLoopTickDone()
{
    const unsigned at = written.load(std::memory_order_relaxed);
    if (at > 0) {
        Entry& last = entries[(at - 1) % capacity];
        last.workMs = emscripten_get_now() - last.fineMs;
    }
}

} // namespace platform

// Asked by the page: how many ticks ran, and where the ring holds them.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned brix_loop_ticks() { return written.load(std::memory_order_acquire); }
extern "C" EMSCRIPTEN_KEEPALIVE const Entry* brix_loop_tick_entries() { return entries.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE unsigned brix_loop_tick_capacity() { return capacity; }

#else

namespace platform {

void noteLoopTick(int64_t, int64_t) { }

void noteLoopTickDone() { }

} // namespace platform

#endif
