// SPDX-License-Identifier: MIT
#include "shell/LoopClock.h"

namespace brix {

// Counts milliseconds from its own construction and runs both kinds of wait on one mutex and
// condition variable. wake() is for good, since awake_ is never reset, while a poke ends a single
// waitForPoke().
SteadyLoopClock::SteadyLoopClock()
    : origin_(std::chrono::steady_clock::now())
{
}

int64_t SteadyLoopClock::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin_).count();
}

void SteadyLoopClock::waitUntil(int64_t time)
{
    std::unique_lock lock(mutex_);
    woken_.wait_until(lock, origin_ + std::chrono::milliseconds(time), [this] { return awake_; });
}

void SteadyLoopClock::wake()
{
    {
        std::lock_guard guard(mutex_);
        awake_ = true;
    }
    woken_.notify_all();
}

void SteadyLoopClock::waitForPoke()
{
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [this] { return poked_ || awake_; });
    // Several pokes before a wait count as one.
    poked_ = false;
}

void SteadyLoopClock::poke()
{
    {
        std::lock_guard guard(mutex_);
        poked_ = true;
    }
    woken_.notify_all();
}

} // namespace brix
