// SPDX-License-Identifier: MIT
#pragma once

// A canvas for the thread tests: it keeps a log of what the threads did to it.

#include "shell/CanvasLoop.h"

#include "runtime/Exception.h"
#include "runtime/Vector.h"

#include <functional>

class FakeCanvas : public lang::Object, public brix::CanvasLoop {
public:
    void tick() override
    {
        if (onTick)
            onTick();
    }
    void render() override
    {
        if (onRender)
            onRender();
    }
    int32_t tickPeriod() const override { return period; }
    bool allowSkip() const override { return skipping; }
    lang::Vector& eventQueue() override { return queue; }
    void setCurrentEvent(lang::Object* event) override { current = event; }
    void dispatchEvent() override
    {
        if (onDispatch)
            onDispatch(current);
    }

    bool atRest() override { return rest && rest(); }
    void skipTicks(int64_t count) override { skippedTicks += count; }

    // Appends an event as the window thread does.
    void enqueue(lang::Object* event)
    {
        lang::Synchronized guard(queue);
        queue.addElement(event);
        queue.notifyAll();
    }

    int32_t period = 33;
    bool skipping = true;
    lang::Vector queue;
    lang::Object* current = nullptr;
    std::function<void()> onTick, onRender;
    std::function<bool()> rest;
    int64_t skippedTicks = 0;
    std::function<void(lang::Object*)> onDispatch;
};
