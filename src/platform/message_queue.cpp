// SPDX-License-Identifier: MIT
#include "platform/message_queue.h"

#include <algorithm>

namespace platform {

// Keeps a pending quit and a list of timers for a message loop to poll. Nothing fires by itself: a
// timer carries the moment it is next due, and dueTimer compares that with the clock when asked.
// Window and id together identify a timer, so setting the same pair again restarts it instead of
// adding another.
void MessageQueue::requestQuit(int exitCode)
{
    quitPending_ = true;
    quitCode_ = exitCode;
}

std::optional<int> MessageQueue::quitRequest() const
{
    return quitPending_ ? std::optional<int>(quitCode_) : std::nullopt;
}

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

std::optional<MessageRecord> MessageQueue::dueTimer(uint32_t tick, bool remove)
{
    const auto now = Clock::now();
    for (Timer& timer : timers_) {
        if (timer.due <= now) {
            // Counting the next period from now merges missed ticks into one. Without remove the
            // timer stays due and is reported again.
            if (remove)
                timer.due = now + std::chrono::milliseconds(timer.period);
            return MessageRecord { timer.window, Message::timer, TimerTick { timer.id }, tick, 0 };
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
    // The cast drops fractions, so one is added to avoid waking early: 4.7 ms left gives 4, then
    // 5. An overdue timer clamps to 0.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count();
    return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000));
}

} // namespace platform
