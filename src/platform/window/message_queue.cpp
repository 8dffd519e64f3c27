// SPDX-License-Identifier: MIT
#include "platform/window/message_queue.h"

#include "platform/system/clock.h"
#include "platform/window/window_system.h"

#include <algorithm>

namespace platform {

// Keeps quit requests and timers for the window thread, and runs the message loop over them.
// Posting and handing over work store under the lock, then wake the backend. On the window thread,
// peekMessage first turns native events and tasks into state and messages, then picks one message;
// getMessage repeats that with waits between. dispatchMessage passes the result to sendMessage,
// which calls the window's procedure directly without touching the queue.
void MessageQueue::requestQuit(int exitCode)
{
    quitPending_ = true;
    quitCode_ = exitCode;
}

std::optional<int> MessageQueue::quitRequest() const
{
    // The flag, not the code, tells whether a request is pending, so exit code 0 counts as one.
    return quitPending_ ? std::optional<int>(quitCode_) : std::nullopt;
}

// Window and id together name a timer. Setting an existing one restarts its wait from now instead
// of adding a second entry.
bool MessageQueue::setTimer(WindowId window, uint32_t id, uint32_t periodMs)
{
    const auto due = Clock::now() + std::chrono::milliseconds(periodMs);
    for (Timer& t : timers_) {
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return true;
        }
    }
    timers_.push_back({ window, id, periodMs, due });
    return true;
}

bool MessageQueue::killTimer(WindowId window, uint32_t id)
{
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void MessageQueue::killTimersOf(WindowId window)
{
    std::erase_if(timers_, [window](const Timer& t) { return t.window == window; });
}

// Takes the first due timer in the order they were added, not the most overdue one. Missed periods
// merge into one tick: with a period of 100 ms, due at 1000 and taken at 1350, it gives one
// message and is next due at 1450. Without remove it stays due and is found again.
std::optional<MessageRecord> MessageQueue::dueTimer(bool remove)
{
    const auto now = Clock::now();
    for (Timer& timer : timers_) {
        if (timer.due <= now) {
            if (remove)
                timer.due = now + std::chrono::milliseconds(timer.period);
            return MessageRecord { timer.window, Message::timer, TimerTick { timer.id }, tickCount(), 0 };
        }
    }
    return std::nullopt;
}

int MessageQueue::msUntilNextTimer() const
{
    if (timers_.empty())
        return -1;
    const auto now = Clock::now();
    auto soonest = timers_.front().due;
    for (const Timer& t : timers_)
        soonest = std::min(soonest, t.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count();
    // The cast drops the fraction, so one is added to avoid waking just before the timer: 2.4 ms
    // left gives 3. An overdue timer gives 0, and a wait ends after a minute at most.
    return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000));
}

// The window system's message loop, over the queue

void WindowSystem::enqueue(const MessageRecord& record)
{
    enqueue(record, KeyText {});
}

void WindowSystem::enqueue(const MessageRecord& record, const KeyText& keyText)
{
    std::lock_guard lock(mutex_);
    queue_.push(record, keyText);
}

bool WindowSystem::postMessage(WindowId window, Message message, MessageData data)
{
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the push; WindowId::none is let through as a message for
        // no window.
        if (window != WindowId::none && !tree_.find(window))
            return false;
        queue_.push({ window, message, std::move(data), tickCount(), 0 });
    }
    backend_->wake();
    return true;
}

void WindowSystem::postQuitMessage(int exitCode)
{
    {
        std::lock_guard lock(mutex_);
        queue_.requestQuit(exitCode);
    }
    backend_->wake();
}

void WindowSystem::runOnWindowThread(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        queue_.addTask(std::move(task));
    }
    backend_->wake();
}

// Already on the window thread, the task runs at once, ahead of any still queued; otherwise it
// returns before the task has run.
void WindowSystem::onWindowThread(std::function<void()> task)
{
    if (isWindowThread())
        task();
    else
        runOnWindowThread(std::move(task));
}


void WindowSystem::processNative()
{
    std::vector<NativeEvent> events;
    backend_->pumpEvents(events);
    for (const NativeEvent& event : events)
        handleNative(event);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Taken out as a batch and run without the lock. A task added by one of them waits for the
        // next call.
        tasks = queue_.takeTasks();
    }
    for (auto& task : tasks)
        task();
    if (display_.takeRequest())
        presentPending();
}

bool WindowSystem::nextMessage(MessageRecord& out, bool remove)
{
    // Queued messages first, then the quit request, then painting, then timers.
    std::lock_guard lock(mutex_);
    if (takeQueued(out, remove))
        return true;
    if (const auto exitCode = queue_.quitRequest()) {
        out = { WindowId::none, Message::quit, QuitCode { *exitCode }, tickCount(), 0 };
        if (remove)
            queue_.clearQuit();
        return true;
    }
    // A paint message is made up on the spot, so remove has nothing to take away here.
    if (const Window* w = tree_.nextToPaint()) {
        out = { w->id, Message::paint, {}, tickCount(), 0 };
        return true;
    }
    if (auto timer = queue_.dueTimer(remove)) {
        out = std::move(*timer);
        return true;
    }
    return false;
}

bool WindowSystem::takeQueued(MessageRecord& out, bool remove)
{
    while (!queue_.empty()) {
        const MessageQueue::Queued& front = queue_.front();
        const WindowId target = front.record.window;
        // The window may have gone since the message was queued; such messages are dropped even
        // when only peeking.
        if (target != WindowId::none && !tree_.find(target)) {
            queue_.popFront();
            continue;
        }
        out = front.record;
        if (remove) {
            // The router must read the record and key text before popFront, which destroys what
            // front refers to.
            router_.take(front.record, front.keyText);
            queue_.popFront();
        }
        return true;
    }
    return false;
}

bool WindowSystem::peekMessage(MessageRecord& out, bool remove)
{
    if (!checkWindowThread("peekMessage"))
        return false;
    processNative();
    return nextMessage(out, remove);
}

bool WindowSystem::getMessage(MessageRecord& out)
{
    for (;;) {
        // Quit ends the caller's loop with false, though out is still filled and holds the exit
        // code.
        if (peekMessage(out, true))
            return out.message != Message::quit;
        backend_->waitEvents(queue_.msUntilNextTimer());
    }
}

void WindowSystem::waitMessage()
{
    MessageRecord ignored;
    // Peeks without removing, so a message found here is still there for the next getMessage.
    if (!peekMessage(ignored, false))
        backend_->waitEvents(queue_.msUntilNextTimer());
}

int64_t WindowSystem::dispatchMessage(const MessageRecord& record)
{
    if (record.message == Message::quit || record.window == WindowId::none)
        return 0;
    return sendMessage(record.window, record.message, record.data);
}

int64_t WindowSystem::sendMessage(WindowId window, Message message, const MessageData& data)
{
    if (!checkWindowThread("sendMessage"))
        return 0;
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (const Window* w = tree_.find(window))
            proc = w->proc;
    }
    // Called after the lock is released, so a long-running procedure does not hold up threads that
    // post.
    return proc ? proc(*this, window, message, data) : 0;
}

bool WindowSystem::setTimer(WindowId window, uint32_t id, uint32_t periodMs)
{
    return checkWindowThread("setTimer") && isWindow(window) && queue_.setTimer(window, id, periodMs);
}

bool WindowSystem::killTimer(WindowId window, uint32_t id)
{
    return queue_.killTimer(window, id);
}


} // namespace platform
