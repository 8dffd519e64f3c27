// SPDX-License-Identifier: MIT
#pragma once

// The render thread's clock: a monotonic time line in milliseconds and a
// wait on it that a stop request can cut short. Tests give the render loop a
// clock of their own, whose time moves only when they say.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brix {

class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual int64_t now() = 0;                    // milliseconds on this clock's time line
    virtual void waitUntil(int64_t time) = 0;     // returns at `time`, or at once after wake()
    virtual void wake() = 0;                      // ends the wait in progress and every later one
    // The rest of a canvas with nothing to do: waitForPoke returns at the
    // first poke since the last such wait ended (at once when one came in
    // between), or after wake(). A clock without them never rests.
    virtual void waitForPoke() { }
    virtual void poke() { }
};

// std::chrono::steady_clock, waited on through a condition variable. Waits
// end at their deadline however the milliseconds round, so a schedule of
// absolute times does not drift.
class SteadyLoopClock final : public LoopClock {
public:
    SteadyLoopClock();
    int64_t now() override;
    void waitUntil(int64_t time) override;
    void wake() override;
    void waitForPoke() override;
    void poke() override;

private:
    const std::chrono::steady_clock::time_point origin_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool awake_ = false;
    bool poked_ = false;
};

} // namespace brix
