// SPDX-License-Identifier: MIT
#pragma once

// A one-way signal between test threads: set once, waited for by anyone.

#include <condition_variable>
#include <mutex>

class Signal {
public:
    // Notifies under the lock, so that a waiter may destroy the signal as
    // soon as it has seen it set.
    void set()
    {
        std::lock_guard guard(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return set_; });
    }
    bool isSet()
    {
        std::lock_guard guard(mutex_);
        return set_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};
