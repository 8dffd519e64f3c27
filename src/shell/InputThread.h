// SPDX-License-Identifier: MIT
#pragma once

// The thread that hands the canvas its queued mouse events, one at a time,
// in arrival order. It takes the first event under the queue's monitor,
// dispatches it with that monitor released (the dispatch locks the canvas),
// and waits on the queue for more in steps of 3000 ms. On leaving it empties
// the queue.

#include "shell/CanvasLoop.h"
#include "shell/Thread.h"

#include <atomic>

namespace brix {

class InputThread : public Thread {
    LANG_CLASS(InputThread, Thread)

    static constexpr int32_t queueWaitMs = 3000;

    // Makes the thread for `owner` (not counted: the canvas owns the thread)
    // and starts it.
    static lang::Ref<InputThread> create(CanvasLoop* owner);
    ~InputThread() override;                         // stops and joins a loop still running

    void run() override;
    // The loop ends after the dispatch under way; a waiting loop wakes at
    // once. Takes the queue's monitor for that, which is in order under the
    // canvas monitor.
    void requestStop();
    bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }

    // The loop itself, run on the calling thread until `stop` is set.
    static void runLoop(CanvasLoop& canvas, const std::atomic<bool>& stop);

private:
    explicit InputThread(CanvasLoop* owner);

    CanvasLoop* owner_;
    std::atomic<bool> stopRequested_ { false };
};

} // namespace brix
