// SPDX-License-Identifier: MIT
#pragma once

// The game canvas as its two worker threads see it. The canvas lives above
// this layer; it implements this interface, and the threads drive it.
//
// Lock order: the canvas's own monitor (ObjectI::lock) may be held while the
// event queue's monitor is taken, never the other way round. The input thread
// therefore calls setCurrentEvent and dispatchEvent without the queue's
// monitor, and the render thread never touches the queue.

#include "runtime/Object.h"
#include "runtime/Vector.h"

#include <cstdint>

namespace brix {

class CanvasLoop : public virtual lang::ObjectI {
public:
    virtual void tick() = 0;                              // one game step; the render thread holds the canvas monitor
    virtual void render() = 0;                            // paints what changed; the canvas monitor is held
    virtual int32_t tickPeriod() const = 0;               // milliseconds per tick; read once as the render thread starts
    virtual bool allowSkip() const = 0;                   // renders may be dropped when the schedule is late
    virtual lang::Vector& eventQueue() = 0;               // mouse events waiting, in arrival order; its monitor guards it
    virtual void setCurrentEvent(lang::Object* event) = 0; // the event about to be dispatched, or null afterwards
    virtual void dispatchEvent() = 0;                     // handles the current event (none is possible); takes its own locks
    // Whether ticking would change nothing until something from outside does
    // (noteLoopActivity): nothing moves, nothing is counting down. The loop
    // then sleeps, and on waking counts the ticks it slept through with
    // skipTicks before it ticks again on the same grid. The canvas monitor
    // is held for both.
    virtual bool atRest() { return false; }
    virtual void skipTicks(int64_t count) { (void)count; }

protected:
    ~CanvasLoop() = default;
};

} // namespace brix
