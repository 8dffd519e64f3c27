// SPDX-License-Identifier: MIT
#include "shell/RenderThread.h"

#include "shell/LoopActivity.h"

#include "FakeCanvas.h"
#include "Signal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace brix;

namespace {

// Time moves only when the canvas's work or a wait moves it.
class FakeClock : public LoopClock {
public:
    int64_t now() override { return time; }
    void waitUntil(int64_t until) override
    {
        if (until > time) {
            waited += until - time;
            time = until;
        }
    }
    void wake() override { }

    int64_t time = 0;
    int64_t waited = 0;
};

// Runs the loop for `ticks` ticks of a 33 ms period, the n-th tick and render
// costing what the tables say (from 1). Each tick is written as R (rendered),
// S (render skipped) or X (the tick threw), followed by the milliseconds then
// waited: "R33 S0 R12".
struct Schedule {
    int ticks = 6;
    std::map<int, int64_t> tickCost, renderCost;
    int64_t everyTickCost = 0;
    int throwingTick = 0;
    bool allowSkip = true;

    std::string run() const
    {
        FakeCanvas canvas;
        FakeClock clock;
        std::atomic<bool> stop { false };
        std::string log;
        int n = 0;
        const auto close = [&] {
            if (!log.empty())
                log += std::to_string(clock.waited) + " ";
            clock.waited = 0;
        };
        canvas.skipping = allowSkip;
        canvas.onTick = [&] {
            EXPECT_GT(canvas.monitorDepth(), 0) << "a tick holds the canvas monitor";
            close();
            ++n;
            if (n == ticks)
                stop = true;
            clock.time += everyTickCost + (tickCost.count(n) ? tickCost.at(n) : 0);
            if (n == throwingTick) {
                log += "X";
                throw new lang::Exception("tick failed");
            }
            log += "S";
        };
        canvas.onRender = [&] {
            EXPECT_GT(canvas.monitorDepth(), 0);
            log.back() = 'R';
            clock.time += renderCost.count(n) ? renderCost.at(n) : 0;
        };
        RenderThread::runLoop(canvas, clock, stop);
        close();
        log.pop_back();
        return log;
    }
};

} // namespace

TEST(RenderLoopTest, OnTimeEveryTickRendersAndWaitsForTheNext)
{
    EXPECT_EQ((Schedule { .ticks = 4 }.run()), "R33 R33 R33 R33");
    // A slow tick shortens the wait; the schedule is absolute, so nothing adds up.
    EXPECT_EQ((Schedule { .ticks = 4, .tickCost = { { 2, 20 } } }.run()), "R33 R13 R33 R33");
}

TEST(RenderLoopTest, ARenderFortyLateDropsTheNextRenderAndCatchesUp)
{
    // Tick 2's render ends at 163, tick 3 is due at 99: 64 ms behind, so
    // tick 3 does not render and ticks 3 and 4 follow without a wait.
    EXPECT_EQ((Schedule { .ticks = 6, .renderCost = { { 2, 130 } } }.run()), "R33 R0 S0 R0 R2 R33");
    // 39 ms behind still renders.
    EXPECT_EQ((Schedule { .ticks = 5, .renderCost = { { 2, 105 } } }.run()), "R33 R0 R0 R0 R27");
}

TEST(RenderLoopTest, AtMostTwoRendersInARowAreDropped)
{
    // Every tick costs 80 ms of a 33 ms period: forever behind.
    EXPECT_EQ((Schedule { .ticks = 9, .everyTickCost = 80 }.run()), "S0 S0 R0 S0 S0 R0 S0 S0 R0");
}

TEST(RenderLoopTest, WithoutSkippingEveryTickRenders)
{
    EXPECT_EQ((Schedule { .ticks = 6, .everyTickCost = 80, .allowSkip = false }.run()), "R0 R0 R0 R0 R0 R0");
    EXPECT_EQ((Schedule { .ticks = 4, .renderCost = { { 2, 300 } }, .allowSkip = false }.run()), "R33 R0 R0 R0");
}

TEST(RenderLoopTest, AStallOfMoreThanAHundredMovesTheSchedule)
{
    // Tick 2's render stalls for 300 ms. Tick 3 is 234 behind: it skips its
    // render and the schedule restarts from there, so no burst of
    // catch-up ticks follows.
    EXPECT_EQ((Schedule { .ticks = 6, .renderCost = { { 2, 300 } } }.run()), "R33 R0 S0 R33 R33 R33");
}

TEST(RenderLoopTest, AThrowingTickCostsOnePeriodAndTheLoopGoesOn)
{
    // The failed tick does not count: tick 3 is the schedule's second.
    EXPECT_EQ((Schedule { .ticks = 5, .throwingTick = 2 }.run()), "R33 X33 R0 R33 R33");
}

TEST(RenderLoopTest, TheThreadTicksUntilStoppedAndSurvivesExceptions)
{
    auto canvas = lang::make<FakeCanvas>();
    canvas->period = 1;
    std::atomic<int> ticks { 0 };
    Signal enough;
    canvas->onTick = [&] {
        const int n = ++ticks;
        if (n == 3)
            throw new lang::Exception("tick failed");
        if (n == 10)
            enough.set();
    };
    auto thread = RenderThread::create(canvas.get());
    EXPECT_TRUE(thread->isAlive());
    EXPECT_TRUE(thread->isInstanceOf("Thread"));
    enough.wait();
    {
        // As the canvas stops it: the flag under the monitor, the join outside it.
        lang::Synchronized guard(*canvas);
        thread->requestStop();
    }
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(canvas->refCount(), 1) << "the thread does not own its canvas";
}

// A canvas at rest after its second tick: the loop sleeps until poked (the
// poke comes 100 ms later, at 133), counts the three ticks due meanwhile (at
// 66, 99 and 132), and ticks again at the next point of the grid, not at the
// poke.
TEST(RenderLoopTest, ACanvasAtRestSleepsUntilPokedAndResumesOnTheGrid)
{
    struct SleepingClock : FakeClock {
        void waitForPoke() override
        {
            ++rests;
            time += 100;
        }
        int rests = 0;
    };
    FakeCanvas canvas;
    SleepingClock clock;
    std::atomic<bool> stop { false };
    std::vector<int64_t> tickTimes;
    canvas.onTick = [&] {
        tickTimes.push_back(clock.time);
        if (tickTimes.size() == 3)
            stop = true;
    };
    canvas.rest = [&] { return tickTimes.size() == 2; };
    RenderThread::runLoop(canvas, clock, stop);
    EXPECT_EQ(clock.rests, 1);
    EXPECT_EQ(tickTimes, (std::vector<int64_t> { 0, 33, 165 }));
    EXPECT_EQ(canvas.skippedTicks, 3);
}

// Activity noted by any thread ends a resting wait, and one noted between
// entering and waiting is not lost; activity while no loop rests reaches no
// clock.
TEST(RenderLoopTest, NotedActivityEndsTheRestOfASteadyClock)
{
    SteadyLoopClock clock;
    noteLoopActivity();
    {
        RestingLoop resting(clock);
        noteLoopActivity();       // before the wait
        clock.waitForPoke();      // returns at once
        std::thread other([] { noteLoopActivity(); });
        clock.waitForPoke();      // until the other thread's
        other.join();
    }
    // The first note came while nothing rested: it did not poke, or the
    // waits above would have used it up and this one would return at once.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.poke();
    });
    clock.waitForPoke();
    waker.join();
}
