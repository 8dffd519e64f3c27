// SPDX-License-Identifier: MIT
#include "runtime/Exception.h"
#include "runtime/Object.h"
#include "runtime/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lang;
using namespace std::chrono_literals;

namespace {

// Counts its destructions, to see that a release ends an object exactly once.
class Counted : public Object {
    LANG_CLASS(Counted, Object)
    explicit Counted(int* destroyed)
        : destroyed_(destroyed)
    {
    }
    ~Counted() override { ++*destroyed_; }

private:
    // Borrowed from the test, whose counter must outlive the object because the destructor writes
    // through this pointer.
    int* destroyed_;
};

// Derives from Object and from an interface, so one object can be reached through either base and
// must show the same class names and the same count.
class Task : public Object, public Runnable {
    LANG_CLASS_WITH(Task, Object, Runnable)
    void run() override { ++runs; }
    int runs = 0;
};

} // namespace

TEST(ObjectTest, RefCountsAcrossCopiesMovesAndSelfAssignment)
{
    int destroyed = 0;
    {
        // A new object already counts one reference; adopt takes that one over instead of adding
        // its own, so the count reads 1 and not 2.
        Ref<Counted> a = adopt(new Counted(&destroyed));
        EXPECT_EQ(a->refCount(), 1);
        Ref<Counted> b = a;
        EXPECT_EQ(a->refCount(), 2);
        Ref<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->refCount(), 2);
        Ref<Counted>& alias = c;
        c = alias; // copy-and-swap keeps a self-assignment harmless
        EXPECT_EQ(a->refCount(), 2);
        // Converting to a base type shares the same count: a, c and base make 3.
        Ref<Object> base = c;
        EXPECT_EQ(a->refCount(), 3);
        base = nullptr;
        c = nullptr;
        EXPECT_EQ(a->refCount(), 1);
        EXPECT_EQ(destroyed, 0);
        // A pair made by hand goes from 1 to 2 and back, so this release is not the last and must
        // not destroy the object.
        a->addRef();
        a->release();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, NonNullRefHoldsItsObjectThroughCopiesMovesAndConversions)
{
    int destroyed = 0;
    {
        NonNullRef<Counted> a = makeNonNull<Counted>(&destroyed);
        EXPECT_EQ(a->refCount(), 1);
        // This type has no null state to leave behind, so a move has to act as a copy: both
        // references hold the object and the count rises to 2.
        NonNullRef<Counted> b = std::move(a);
        EXPECT_EQ(a.get(), b.get()) << "a moved-from reference still holds its object";
        EXPECT_EQ(b->refCount(), 2);
        NonNullRef<Object> base = b;
        Ref<Object> plain = b;
        EXPECT_EQ(plain.get(), static_cast<Object*>(b.get()));
        // Built from a plain object reference, it still takes its own share: a, b, base, plain and
        // fromObject add up to 5.
        NonNullRef<Counted> fromObject(*b);
        EXPECT_EQ(b->refCount(), 5);
        Counted& object = *fromObject;
        EXPECT_EQ(&object, b.get());
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectDeathTest, ANonNullRefRefusesANullReference)
{
    // The statement runs in a child process whose error output must contain the given text, so the
    // abort does not end the test run.
    EXPECT_DEATH({ NonNullRef<Object> never { Ref<Object>() }; }, "null reference");
}

TEST(ObjectTest, DefaultsAndClassNames)
{
    // Plain objects compare by identity: two distinct ones differ, while one equals itself.
    Object a, b;
    EXPECT_EQ(a.toString(), "lang.Object");
    EXPECT_FALSE(a.equals(&b));
    EXPECT_TRUE(a.equals(&a));
    EXPECT_EQ(a.hashCode(), 0);

    Exception e("boom");
    // The name test ignores case and also accepts the names of base classes.
    EXPECT_TRUE(e.isInstanceOf("exception"));
    EXPECT_TRUE(e.isInstanceOf("OBJECT"));
    EXPECT_FALSE(e.isInstanceOf("String"));
    EXPECT_EQ(e.toString(), "boom");

    Task task;
    EXPECT_TRUE(task.isInstanceOf("Task"));
    EXPECT_TRUE(task.isInstanceOf("Object"));
    EXPECT_TRUE(task.isInstanceOf("runnable"));
    Runnable& asInterface = task;
    EXPECT_TRUE(asInterface.isInstanceOf("Task")); // one name test whichever way it is reached
    // The object on the stack starts with a count of 1, so this Ref raises it to 2. Being declared
    // later, it is released first and leaves 1, so it never tries to delete a stack object.
    Ref<Runnable> viaInterface(&task);
    EXPECT_EQ(task.refCount(), 2); // one count too
}

TEST(ObjectTest, ThrownPointerIsCaughtAsObjectAndDestroyedByTheCatcher)
{
    int destroyed = 0;
    try {
        throw static_cast<Object*>(new Counted(&destroyed));
    } catch (Object* raised) {
        // The language cleans up only the thrown pointer, not what it points to. Adopting it here
        // makes the Ref's end destroy the object, which the count after the block confirms.
        auto error = adopt(raised);
        EXPECT_TRUE(error->isInstanceOf("Counted"));
    }
    EXPECT_EQ(destroyed, 1);

    try {
        throw new Exception(messages::indexOutOfRange);
    } catch (Exception* raised) {
        // The temporary Ref lasts until the comparison is complete, so the text is read before the
        // exception is destroyed.
        EXPECT_EQ(adopt(raised)->toString(), "Index out of range");
    }
}

TEST(MonitorTest, LocksRecursivelyAndOthersEnterOnlyAfterTheLastUnlock)
{
    Object o;
    // Each lock by the owner returns the new depth, and the monitor is free again only after as
    // many unlocks.
    EXPECT_EQ(o.lock(), 1);
    EXPECT_EQ(o.lock(), 2);
    EXPECT_EQ(o.lock(), 3);
    EXPECT_EQ(o.monitorDepth(), 3);

    std::atomic<bool> entered { false };
    std::thread other([&] {
        Synchronized guard(o);
        entered = true;
    });
    // Gives the other thread time to reach its guard. If it starts late, the check below merely
    // proves less; it cannot fail for that reason.
    std::this_thread::sleep_for(20ms);
    o.unlock();
    o.unlock();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(entered);
    o.unlock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(o.monitorDepth(), 0);
}

TEST(MonitorTest, TimedWaitAtDepthTwoGivesTheLockUpAndTakesItBack)
{
    Object o;
    std::atomic<bool> otherLocked { false };
    o.lock();
    o.lock();
    std::thread other([&] {
        // The main thread took both levels before starting this one, so the guard cannot succeed
        // before the wait, however short this sleep turns out.
        std::this_thread::sleep_for(10ms);
        Synchronized guard(o); // possible only while the waiter has given the monitor up
        otherLocked = true;
    });
    const auto before = std::chrono::steady_clock::now();
    o.wait(50);
    const auto waited = std::chrono::steady_clock::now() - before;
    // The limit lies 5 ms under the requested 50 to tolerate coarse timers.
    EXPECT_GE(waited, 45ms);
    // The wait must restore the full depth, not just one level, or the two unlocks below would not
    // balance.
    EXPECT_EQ(o.monitorDepth(), 2);
    other.join();
    EXPECT_TRUE(otherLocked);
    o.unlock();
    o.unlock();
}

TEST(MonitorTest, OneNotifyWakesEveryCurrentWaiter)
{
    Object o;
    o.notify(); // never waited on: nothing happens
    std::atomic<int> waiting { 0 }, woken { 0 };
    auto waiter = [&] {
        Synchronized guard(o);
        // Counted while holding the monitor: once the count is 2 and the main thread can enter,
        // neither waiter can still be between this line and its wait.
        ++waiting;
        o.wait(); // no time-out: only a notify ends it
        ++woken;
    };
    std::thread a(waiter), b(waiter);
    while (waiting < 2)
        std::this_thread::sleep_for(1ms);
    {
        // Both have given the monitor up inside wait once we can take it.
        Synchronized guard(o);
    }
    // If this woke just one waiter, the other would sleep on and its join would hang.
    o.notify();
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
}

TEST(MonitorTest, NotifyBeforeTheWaitStartsIsNotCounted)
{
    Object o;
    Synchronized guard(o);
    // A notify is not stored for later, so the wait below has to run its full time-out.
    o.notify();
    const auto before = std::chrono::steady_clock::now();
    o.wait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 25ms);
}

#ifndef NDEBUG
TEST(ObjectDeathTest, TouchingANewObjectBeforeAdoptionAsserts)
{
    EXPECT_DEATH(
        {
            Object* leaked = new Object;
            Ref<Object> wrong(leaked); // a plain Ref adds a reference to an object nobody adopted
        },
        "adopted");
}
#endif
