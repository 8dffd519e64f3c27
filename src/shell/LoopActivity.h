// SPDX-License-Identifier: MIT
#pragma once

// Wakes render loops that sleep because their canvas is at rest. Whatever
// may change what a tick would do (a sprite marked changed, an input event,
// a window message) calls noteLoopActivity; it costs one atomic load while
// no loop sleeps. A loop enters before it looks whether its canvas is at
// rest and leaves after its wait, so that a change made while it looked is
// either seen by the look or pokes the wait.

namespace brix {

class LoopClock;

void noteLoopActivity();                      // any thread

class RestingLoop {
public:
    explicit RestingLoop(LoopClock& clock);   // enters: activity from now on pokes the clock
    ~RestingLoop();                           // leaves
    RestingLoop(const RestingLoop&) = delete;
    RestingLoop& operator=(const RestingLoop&) = delete;

private:
    LoopClock& clock_;
};

} // namespace brix
