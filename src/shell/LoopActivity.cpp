// SPDX-License-Identifier: MIT
#include "shell/LoopActivity.h"

#include "shell/LoopClock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace brix {

namespace {

// Keeps a list of the clocks whose loops are at rest or about to be, and pokes them all when
// activity is noted. The count beside it lets noteLoopActivity() return without the mutex when no
// loop is listed. A clock must outlive its RestingLoop.
std::atomic<int> resting { 0 };

struct Resting {
    std::mutex mutex;
    std::vector<LoopClock*> clocks;
};

// Made once and never destroyed: a thread may note activity while the
// program ends.
Resting& restingLoops()
{
    static Resting* const loops = new Resting;
    return *loops;
}

} // namespace

void noteLoopActivity()
{
    if (resting.load() == 0)
        return;
    Resting& loops = restingLoops();
    std::lock_guard guard(loops.mutex);
    // Poked under the mutex, which ~RestingLoop() also needs, so no listed clock can leave during
    // the walk.
    for (LoopClock* clock : loops.clocks)
        clock->poke();
}

RestingLoop::RestingLoop(LoopClock& clock)
    : clock_(clock)
{
    Resting& loops = restingLoops();
    {
        std::lock_guard guard(loops.mutex);
        loops.clocks.push_back(&clock_);
    }
    resting.fetch_add(1);
}

RestingLoop::~RestingLoop()
{
    resting.fetch_sub(1);
    Resting& loops = restingLoops();
    std::lock_guard guard(loops.mutex);
    const auto it = std::find(loops.clocks.begin(), loops.clocks.end(), &clock_);
    if (it != loops.clocks.end())
        loops.clocks.erase(it);
}

} // namespace brix
