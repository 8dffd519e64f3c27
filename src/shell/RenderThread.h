// SPDX-License-Identifier: MIT
#pragma once

// The thread that ticks the game canvas at a fixed period and repaints it.
//
// The schedule is absolute, anchored where the thread starts: tick n is due
// at start + n * period, so small delays do not add up. After each tick the
// canvas renders, unless the tick ended 40 ms or more behind its time and
// skipping is allowed, and at most two renders in a row are dropped (ticks
// never are: they keep the game's speed). A canvas at rest lets the thread
// sleep until something changes (LoopActivity.h); the ticks due meanwhile
// are counted, not run, and ticking goes on at the next point of the same
// grid. A skipped render more than 100 ms
// behind gives up catching up and moves the anchor to now, so a long stall
// brings no burst of catch-up ticks. The thread then waits until the next
// tick is due. A tick or render that throws costs one period of sleep; the
// loop goes on.

#include "shell/CanvasLoop.h"
#include "shell/LoopClock.h"
#include "shell/Thread.h"

#include <atomic>
#include <memory>

namespace brix {

class RenderThread : public Thread {
    LANG_CLASS(RenderThread, Thread)

    static constexpr int64_t skipLateness = 40;      // ms behind from which a render may be dropped
    static constexpr int64_t reanchorLateness = 100; // ms behind beyond which the schedule moves
    static constexpr int maxSkippedInARow = 2;

    // Makes the thread for `owner` (not counted: the canvas owns the thread)
    // and starts it. The clock is a steady one unless given.
    static lang::Ref<RenderThread> create(CanvasLoop* owner, std::unique_ptr<LoopClock> clock = nullptr);
    ~RenderThread() override;                        // stops and joins a loop still running

    void run() override;
    void requestStop();                              // the loop ends after the step under way
    bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }

    // The loop itself, run on the calling thread until `stop` is set.
    static void runLoop(CanvasLoop& canvas, LoopClock& clock, const std::atomic<bool>& stop);

private:
    RenderThread(CanvasLoop* owner, std::unique_ptr<LoopClock> clock);

    CanvasLoop* owner_;
    std::unique_ptr<LoopClock> clock_;
    std::atomic<bool> stopRequested_ { false };
};

} // namespace brix
