// SPDX-License-Identifier: MIT
#include "shell/InputThread.h"

#include "FakeCanvas.h"
#include "Signal.h"

#include "runtime/String.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace brix;

namespace {

// What the input thread dispatched, as the events' texts ("" for none).
struct Dispatched {
    // The input thread adds while the test's thread may read, so both go through this lock.
    std::mutex mutex;
    std::vector<std::string> texts;
    void add(lang::Object* event)
    {
        std::lock_guard guard(mutex);
        // Copies the text, so the record does not depend on how long the event lives. The cast
        // requires every event to be a lang::String.
        texts.push_back(event ? std::string(static_cast<lang::String*>(event)->view()) : "");
    }
    // Leaves out the dispatches that had no event, because their number depends on timing. The
    // result is a copy, usable after the lock is gone.
    std::vector<std::string> taken()
    {
        std::lock_guard guard(mutex);
        std::vector<std::string> events;
        for (const auto& text : texts)
            if (!text.empty())
                events.push_back(text);
        return events;
    }
};

} // namespace

TEST(InputThreadTest, EventsAreDispatchedInOrderOutsideTheQueueMonitor)
{
    auto canvas = lang::make<FakeCanvas>();
    Dispatched dispatched;
    Signal all;
    constexpr int count = 300;
    canvas->onDispatch = [&](lang::Object* event) {
        EXPECT_EQ(canvas->queue.monitorDepth(), 0) << "the queue is not held across a dispatch";
        lang::Synchronized guard(*canvas); // as the game's dispatch does
        dispatched.add(event);
        // Events come in order, so once "299" is dispatched the 299 before it have been too.
        if (event && *static_cast<lang::String*>(event) == std::to_string(count - 1).c_str())
            all.set();
    };
    auto thread = InputThread::create(canvas.get());

    std::vector<lang::Ref<lang::String>> events;
    for (int i = 0; i < count; ++i) {
        // Keeps a reference to each event, so that the counts can be checked at the end.
        events.push_back(lang::make<lang::String>(std::to_string(i).c_str()));
        canvas->enqueue(events.back().get());
        if (i % 50 == 0)
            Thread::sleep(1); // let the queue run dry now and then
    }
    all.wait();
    {
        lang::Synchronized guard(*canvas);
        // Only the request is made under the canvas monitor. The dispatch callback takes the same
        // monitor, so a join in here could wait for a thread that is itself waiting for this one.
        thread->requestStop();
    }
    thread->join();

    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(dispatched.taken(), expected);
    EXPECT_EQ(canvas->current, nullptr);
    for (const auto& event : events)
        EXPECT_EQ(event->refCount(), 1) << "every taken event is released";
}

TEST(InputThreadTest, StopWakesAWaitingThread)
{
    auto canvas = lang::make<FakeCanvas>();
    Signal waiting;
    // Called with a null event too, so a pass over the empty queue is enough to set the signal.
    canvas->onDispatch = [&](lang::Object*) { waiting.set(); };
    auto thread = InputThread::create(canvas.get());
    waiting.wait(); // the first pass found nothing and went on to wait
    // The signal comes from inside the dispatch, a little before the thread starts to wait; the
    // pause gives it time to get there.
    Thread::sleep(10);
    thread->requestStop();
    // A join with a limit also returns when the limit runs out, so the check of isAlive below is
    // what decides.
    thread->join(InputThread::queueWaitMs - 500); // well before its wait would end by itself
    EXPECT_FALSE(thread->isAlive());
    // Without a limit, so that the thread has ended before the canvas goes, even if the check
    // above failed.
    thread->join();
}

TEST(InputThreadTest, LeavingEmptiesTheQueueAndADispatchErrorIsSurvived)
{
    auto canvas = lang::make<FakeCanvas>();
    Dispatched dispatched;
    Signal inSecond, resume;
    canvas->onDispatch = [&](lang::Object* event) {
        dispatched.add(event);
        if (!event)
            return;
        if (*static_cast<lang::String*>(event) == "first")
            throw new lang::Exception("dispatch failed");
        // Reached only if the loop went on after the exception thrown for "first".
        inSecond.set();
        resume.wait();
    };
    auto thread = InputThread::create(canvas.get());
    auto first = lang::make<lang::String>("first"), second = lang::make<lang::String>("second");
    auto later = lang::make<lang::String>("later");
    canvas->enqueue(first.get());
    canvas->enqueue(second.get());
    inSecond.wait();
    canvas->enqueue(later.get());
    // The same object queued twice holds two references, and both must be given up for the count
    // to be 1 at the end.
    canvas->enqueue(later.get());
    // The thread is held inside the dispatch of "second" here, so the request is in place before
    // it could take "later".
    thread->requestStop();
    resume.set();
    thread->join();

    EXPECT_EQ(dispatched.taken(), (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(canvas->queue.size(), 0) << "what was left is dropped";
    EXPECT_EQ(later->refCount(), 1);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(canvas->current, nullptr);
}
