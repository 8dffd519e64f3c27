// SPDX-License-Identifier: MIT
#include "shell/RenderThread.h"

#include "platform/system/loop_probe.h"
#include "platform/system/thread_name.h"
#include "runtime/Exception.h"
#include "shell/LoopActivity.h"

#include <optional>

namespace brix {

// Runs the canvas on a fixed time grid: tick, render or skip, then rest or sleep until the next
// tick is due. The canvas monitor is held for the tick and render but released during both waits,
// so other threads can lock the canvas then. requestStop() sets the flag before it wakes the
// clock, so a loop woken by it finds the flag set.
lang::Ref<RenderThread> RenderThread::create(CanvasLoop* owner, std::unique_ptr<LoopClock> clock)
{
    auto thread = lang::adopt(new RenderThread(owner, std::move(clock)));
    thread->start();
    return thread;
}

RenderThread::RenderThread(CanvasLoop* owner, std::unique_ptr<LoopClock> clock)
    : owner_(owner)
    , clock_(clock ? std::move(clock) : std::make_unique<SteadyLoopClock>())
{
}

RenderThread::~RenderThread()
{
    requestStop();
    join();
}

void RenderThread::requestStop()
{
    stopRequested_.store(true, std::memory_order_release);
    clock_->wake();
}

void RenderThread::run()
{
    platform::nameCurrentThread("brix-render");
    if (owner_)
        runLoop(*owner_, *clock_, stopRequested_);
}

void RenderThread::runLoop(CanvasLoop& canvas, LoopClock& clock, const std::atomic<bool>& stop)
{
    int64_t start = clock.now();
    int64_t n = 0;
    int skipped = 0;
    // Read once, so a later change of the period does not reach this loop. It must not be 0: the
    // rest below divides by it.
    const int64_t period = canvas.tickPeriod();

    while (!stop.load(std::memory_order_acquire)) {
        try {
            int64_t remaining;
            std::optional<RestingLoop> resting;
            {
                lang::Synchronized guard(canvas, lang::Synchronized::counted);
                platform::noteLoopTick(n, clock.now());
                canvas.tick();
                ++n;
                // Time left until the next tick, negative when late. With start 0, period 50 and n
                // = 3, at time 195 it is 150 - 195 = -45: late enough to drop the render, not to
                // move the anchor.
                remaining = period * n + start - clock.now();
                if (remaining <= -skipLateness && canvas.allowSkip() && skipped < maxSkippedInARow) {
                    ++skipped;
                    if (remaining < -reanchorLateness)
                        start = clock.now() - period * n;
                } else {
                    canvas.render();
                    skipped = 0;
                }
                platform::noteLoopTickDone();
                // Entered before the look, so that a change made meanwhile pokes the wait.
                resting.emplace(clock);
                if (!canvas.atRest())
                    resting.reset();
            }
            if (resting) {
                clock.waitForPoke();
                resting.reset();
                // The ticks due while it slept are counted, not run; the next
                // one comes at the next point of the grid.
                const int64_t next = (clock.now() - start) / period + 1;
                // With start 0, period 50 and n = 3, waking at 420 gives next = 420 / 50 + 1 = 9:
                // six ticks are skipped and the next is due at 450.
                if (next > n) {
                    lang::Synchronized guard(canvas, lang::Synchronized::counted);
                    canvas.skipTicks(next - n);
                    n = next;
                }
                remaining = period * n + start - clock.now();
            }
            if (remaining > 0)
                clock.waitUntil(start + period * n);
        } catch (lang::Exception* raised) {
            auto error = lang::adopt(raised);
            // The pause keeps a canvas that throws on every tick from spinning.
            clock.waitUntil(clock.now() + period);
        }
    }
}

} // namespace brix
