// SPDX-License-Identifier: MIT
#pragma once

// A thread of the program's own, on std::thread. It runs its target's run(),
// or its own when it has no target (the subclasses override run()).
//
// Lifetime: start() takes a reference for the new thread, which drops it when
// run() returns, so a started thread keeps its object alive while it runs.
// When that last reference ends the object on its own thread, the native
// thread is detached (it touches nothing after that); otherwise whoever ends
// the object joins the native thread first. So no std::thread is ever
// destroyed joinable, and no native thread outlives what it touches.

#include "runtime/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace brix {

class Thread : public lang::Object, public lang::Runnable {
    LANG_CLASS_WITH(Thread, Object, Runnable)

    Thread();                                     // runs its own run(); holds no reference to itself
    explicit Thread(lang::Runnable* target);      // runs target->run(); holds a counted reference
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void start();                                 // nothing when started and not yet finished
    void join(int32_t ms = 0);                    // waits at most ms (0: no limit); at once without a thread, or on itself
    static void sleep(int32_t ms);                // suspends the calling thread
    void run() override;                          // target->run(), then clears the started flag

    bool isStarted() const { return started_.load(std::memory_order_acquire); }
    bool isAlive() const;                         // started, and its run() has not returned
    bool isCurrent() const;                       // true on the thread this object runs

private:
    // What the native thread and the joiners share; it outlives both.
    struct Completion {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };

    static void entry(Thread* self, std::shared_ptr<Completion> completion);

    lang::Runnable* target_;                      // this, or a counted target
    std::atomic<bool> started_ { false };
    mutable std::mutex nativeMutex_;              // guards native_ and completion_
    std::thread native_;
    std::shared_ptr<Completion> completion_;
};

} // namespace brix
