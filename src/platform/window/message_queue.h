// SPDX-License-Identifier: MIT
#pragma once

// What waits for the window thread: posted and input messages in the order
// they came, work handed over from other threads, a request to quit, and the
// timers. It has no lock of its own: the window system's lock guards the
// messages, the work and the quit request; the timers are the window
// thread's alone.

#include "platform/window/window_messages.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The text a key-down message gives, kept beside the message for translateKey.
struct KeyText {
    uint8_t chars[2] = {};
    int count = 0;
    char typed[5] = {};     // the first character of the text, in UTF-8 and ended by a zero
    int layoutChar = 0;
    uint32_t input = 0;
};

class MessageQueue {
public:
    struct Queued {
        MessageRecord record;
        KeyText keyText;
    };
    using Clock = std::chrono::steady_clock;

    // Messages, first in first out.
    void push(MessageRecord record, const KeyText& keyText = {}) { queue_.push_back({ std::move(record), keyText }); }
    bool empty() const { return queue_.empty(); }
    Queued& front() { return queue_.front(); }
    void popFront() { queue_.pop_front(); }

    // Work for the window thread, in the order it was handed over.
    void addTask(std::function<void()> task) { tasks_.push_back(std::move(task)); }
    std::vector<std::function<void()>> takeTasks() { return std::exchange(tasks_, {}); }

    // The quit request comes after every message queued before it is taken.
    void requestQuit(int exitCode);
    std::optional<int> quitRequest() const;                   // the exit code, while one is pending
    void clearQuit() { quitPending_ = false; }

    // Timers.
    bool setTimer(WindowId window, uint32_t id, uint32_t periodMs);   // replaces one of the same id
    bool killTimer(WindowId window, uint32_t id);
    void killTimersOf(WindowId window);
    // A timer that is due: its message, and when remove is set, its next
    // period begins now.
    std::optional<MessageRecord> dueTimer(bool remove);
    int msUntilNextTimer() const;                             // -1 without timers

private:
    struct Timer {
        WindowId window;
        uint32_t id;
        uint32_t period;
        Clock::time_point due;
    };

    std::deque<Queued> queue_;
    std::vector<std::function<void()>> tasks_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    std::vector<Timer> timers_;
};

} // namespace platform
