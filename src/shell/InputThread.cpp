// SPDX-License-Identifier: MIT
#include "shell/InputThread.h"

#include "shell/LoopActivity.h"

#include "platform/system/thread_name.h"
#include "runtime/Exception.h"

namespace brix {

lang::Ref<InputThread> InputThread::create(CanvasLoop* owner)
{
    auto thread = lang::adopt(new InputThread(owner));
    thread->start();
    return thread;
}

InputThread::InputThread(CanvasLoop* owner)
    : owner_(owner)
{
}

InputThread::~InputThread()
{
    // The canvas may be gone by now, so no wake-up through its queue: a loop
    // still running (only possible for an object not ended by its last
    // release) sees the flag within one wait step.
    stopRequested_.store(true, std::memory_order_release);
    join();
}

void InputThread::requestStop()
{
    stopRequested_.store(true, std::memory_order_release);
    if (!owner_)
        return;
    // Under the queue's monitor, so that the loop cannot have checked the
    // flag and not yet begun to wait.
    lang::Vector& queue = owner_->eventQueue();
    lang::Synchronized guard(queue);
    queue.notifyAll();
}

void InputThread::run()
{
    platform::nameCurrentThread("brix-input");
    if (owner_)
        runLoop(*owner_, stopRequested_);
}

void InputThread::runLoop(CanvasLoop& canvas, const std::atomic<bool>& stop)
{
    lang::Vector& queue = canvas.eventQueue();
    const auto stopping = [&] { return stop.load(std::memory_order_acquire); };

    while (!stopping()) {
        lang::Ref<lang::Object> event;
        try {
            {
                lang::Synchronized guard(queue);
                if (queue.size() > 0) {
                    event = lang::Ref(queue.elementAt(0));
                    queue.removeElementAt(0);
                }
            }
            // The queue's monitor is released: the canvas may lock itself here.
            canvas.setCurrentEvent(event.get());
            canvas.dispatchEvent();
            canvas.setCurrentEvent(nullptr);
            if (event)
                noteLoopActivity(); // the event may have changed what the next tick does
            event = nullptr;

            lang::Synchronized guard(queue);
            while (queue.size() == 0 && !stopping())
                queue.wait(queueWaitMs);
        } catch (lang::Exception* raised) {
            auto error = lang::adopt(raised);
            canvas.setCurrentEvent(nullptr); // before the event it names is released
        }
    }
    queue.removeAllElements();
}

} // namespace brix
