// SPDX-License-Identifier: MIT
#include "shell/Thread.h"

#include "runtime/Exception.h"

#include <chrono>
#include <system_error>

namespace brix {

namespace {

// The Thread object whose run() this thread is in, if any.
thread_local const Thread* currentThread = nullptr;

// Ends a native thread handle: joins it, or detaches it when it is the
// calling thread (an object ending on its own thread, which touches nothing
// of it afterwards).
void finish(std::thread& native)
{
    if (!native.joinable())
        return;
    if (native.get_id() == std::this_thread::get_id())
        native.detach();
    else
        native.join();
}

} // namespace

Thread::Thread()
    : target_(this)
{
}

Thread::Thread(lang::Runnable* target)
    : target_(target ? target : this)
{
    if (target_ != this)
        target_->addRef();
}

Thread::~Thread()
{
    std::thread native;
    {
        std::lock_guard guard(nativeMutex_);
        native = std::move(native_);
    }
    finish(native); // an object living by value waits here for its run() to end
    if (target_ != this)
        target_->release();
}

bool Thread::isCurrent() const { return currentThread == this; }

bool Thread::isAlive() const
{
    std::shared_ptr<Completion> completion;
    {
        std::lock_guard guard(nativeMutex_);
        completion = completion_;
    }
    if (!completion)
        return false;
    std::lock_guard guard(completion->mutex);
    return !completion->done;
}

void Thread::start()
{
    if (started_.exchange(true, std::memory_order_acq_rel))
        return;
    // Held throughout, so that join() never sees a half-started thread. The
    // native thread never takes it: the caller's reference keeps this object
    // from ending on that thread meanwhile.
    std::lock_guard guard(nativeMutex_);
    finish(native_); // the previous run has ended; only its last steps may remain

    auto completion = std::make_shared<Completion>();
    // The new thread's reference, taken here rather than on the new thread:
    // the caller may drop its own before the new thread is first scheduled.
    addRef();
    try {
        native_ = std::thread(&Thread::entry, this, completion);
        completion_ = std::move(completion);
    } catch (const std::system_error&) {
        // No thread: started stays set, and join returns at once.
        completion_ = nullptr;
        release();
    }
}

void Thread::entry(Thread* self, std::shared_ptr<Completion> completion)
{
    currentThread = self;
    try {
        static_cast<lang::Runnable*>(self)->run();
    } catch (lang::Exception* raised) {
        lang::adopt(raised); // nobody is left to hear of it
    }
    currentThread = nullptr;
    {
        std::lock_guard guard(completion->mutex);
        completion->done = true;
    }
    completion->ended.notify_all();
    self->release(); // may end the object, here on its own thread
}

void Thread::join(int32_t ms)
{
    if (isCurrent())
        return; // a thread waiting for itself would wait forever
    std::shared_ptr<Completion> completion;
    {
        std::lock_guard guard(nativeMutex_);
        completion = completion_;
    }
    if (!completion)
        return;
    {
        std::unique_lock lock(completion->mutex);
        const auto done = [&] { return completion->done; };
        if (ms <= 0)
            completion->ended.wait(lock, done);
        else if (!completion->ended.wait_for(lock, std::chrono::milliseconds(ms), done))
            return; // still running; the handle stays for a later join
    }
    // run() has returned; collect the native thread, which has only its last
    // steps left. Taking it out first keeps two joiners from joining it twice.
    std::thread native;
    {
        std::lock_guard guard(nativeMutex_);
        if (completion_ == completion)
            native = std::move(native_);
    }
    finish(native);
}

void Thread::sleep(int32_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Thread::run()
{
    // Without a target there is nothing of the base's to run: subclasses
    // override run() itself.
    if (target_ != this)
        target_->run();
    started_.store(false, std::memory_order_release);
}

} // namespace brix
