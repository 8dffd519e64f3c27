// SPDX-License-Identifier: MIT
#include "shell/InputThread.h"
#include "shell/RenderThread.h"
#include "shell/Thread.h"

#include "Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brix;

namespace {

// Counts its runs; each run waits for `go` when asked to.
class Task : public lang::Object, public lang::Runnable {
    // A run announces itself on `entered` before it may block, and counts itself last, so a test
    // can catch it in between: entered, still counted as 0.
    LANG_CLASS_WITH(Task, Object, Runnable)
    void run() override
    {
        entered.set();
        if (blocking)
            go.wait();
        // Atomic because one task may be run by many threads at once, 32 of them in the last test.
        ++runs;
    }
    std::atomic<int> runs { 0 };
    // A plain bool, so it has to be set before the thread starts.
    bool blocking = false;
    // Neither signal is ever reset. Once `go` is set, a later run passes straight through it even
    // with `blocking` on, and `entered` tells only of the first run.
    Signal entered, go;
};

// A thread that runs itself and tells where it ended.
class Worker : public Thread {
    // The worker keeps references, so both signals and the id must outlive it, wherever its last
    // reference is dropped.
    LANG_CLASS(Worker, Thread)
    Worker(Signal& go, Signal& ended, std::thread::id& endedOn)
        : go_(go)
        , ended_(ended)
        , endedOn_(endedOn)
    {
    }
    ~Worker() override
    {
        // The id is written before the signal is set; a test that has seen `ended` set can then
        // read it without a lock of its own.
        endedOn_ = std::this_thread::get_id();
        ended_.set();
    }
    void run() override
    {
        go_.wait();
        join(0); // on itself: returns at once
        join(10);
        // Reached only if both joins came back; a self-join that blocked would keep the run from
        // ending.
        selfJoinReturned = true;
    }
    std::atomic<bool> selfJoinReturned { false };

private:
    Signal& go_;
    Signal& ended_;
    std::thread::id& endedOn_;
};

} // namespace

TEST(ThreadTest, StartsOnceWhileRunningAndAgainAfterwards)
{
    auto task = lang::make<Task>();
    task->blocking = true;
    auto thread = lang::make<Thread>(task.get());
    EXPECT_EQ(task->refCount(), 2) << "the target is counted";

    thread->start();
    // Makes certain that the second start meets a run in progress and not a thread that has yet to
    // begin.
    task->entered.wait();
    thread->start(); // still running: nothing
    EXPECT_TRUE(thread->isStarted());
    // The run is held at `go`, so this join can come back only because its 20 ms are over.
    thread->join(20); // a limit that runs out
    EXPECT_TRUE(thread->isAlive());

    task->go.set();
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_FALSE(thread->isStarted()) << "cleared when run returns";
    EXPECT_EQ(task->runs, 1);

    thread->start(); // finished: a new native thread
    thread->join(60000);
    EXPECT_EQ(task->runs, 2);

    thread = nullptr;
    EXPECT_EQ(task->refCount(), 1) << "released with the thread";
}

TEST(ThreadTest, ANeverStartedThreadJoinsAtOnceAndHoldsNoSelfReference)
{
    auto thread = lang::make<Thread>();
    EXPECT_EQ(thread->refCount(), 1);
    thread->join();
    thread->join(5);
    EXPECT_FALSE(thread->isAlive());
    thread->start(); // nothing to run without a target or an override
    thread->join();
    EXPECT_TRUE(thread->isInstanceOf("Runnable"));
    EXPECT_TRUE(thread->isInstanceOf("thread"));
}

TEST(ThreadTest, AStartedThreadKeepsItselfAliveAndEndsOnItsOwnThread)
{
    Signal go, ended;
    std::thread::id endedOn;
    auto worker = lang::make<Worker>(go, ended, endedOn);
    worker->start();
    worker = nullptr; // only the running thread holds it now
    // The run cannot end before `go`, so a destructor that had already run would mean the thread
    // held no reference to itself.
    EXPECT_FALSE(ended.isSet());
    go.set();
    ended.wait();
    EXPECT_NE(endedOn, std::this_thread::get_id()) << "the last reference was the thread's own";
}

TEST(ThreadTest, JoiningItselfReturns)
{
    Signal go, ended;
    std::thread::id endedOn;
    auto worker = lang::make<Worker>(go, ended, endedOn);
    worker->start();
    go.set();
    worker->join();
    EXPECT_TRUE(worker->selfJoinReturned);
    worker = nullptr;
    // By the time the join returns, the running thread must have dropped its own reference. The
    // test's reference is then the last one, and the destructor runs here, on the test's thread.
    EXPECT_TRUE(ended.isSet());
    EXPECT_EQ(endedOn, std::this_thread::get_id());
}

TEST(ThreadTest, AThreadLivingByValueWaitsForItsRunToEnd)
{
    auto task = lang::make<Task>();
    task->blocking = true;
    // Declared outside the block, because it has to be joined after the block ends; destroying a
    // joinable std::thread terminates the program.
    std::thread releaser;
    {
        Thread thread(task.get());
        thread.start();
        task->entered.wait();
        releaser = std::thread([&] {
            // Gives the block time to reach the thread's destructor while the run is still held.
            Thread::sleep(5);
            task->go.set();
        });
    } // joins here
    EXPECT_EQ(task->runs, 1);
    releaser.join();
}

TEST(ThreadTest, ManyThreadsStartAndEndTogether)
{
    auto task = lang::make<Task>();
    std::vector<lang::Ref<Thread>> threads;
    for (int i = 0; i < 32; ++i) {
        threads.push_back(lang::make<Thread>(task.get()));
        threads.back()->start();
    }
    // Sixteen threads lose their last outside reference here, and the other sixteen are joined
    // below.
    for (size_t i = 0; i < threads.size(); i += 2)
        threads[i] = nullptr; // some are released while they may still run
    for (auto& thread : threads)
        if (thread)
            thread->join();
    threads.clear();
    // The released threads can no longer be joined, so the task's count shows when they are done:
    // 1 means that just the test's own reference is left.
    while (task->refCount() > 1)
        Thread::sleep(1);
    EXPECT_EQ(task->runs, 32);
}
