// SPDX-License-Identifier: MIT
#pragma once

// What the application frame needs of the game canvas it holds. The canvas
// lives in a library above this one; it implements this interface.

#include "runtime/Object.h"

namespace brix {

class Component;

class FrameCanvas : public virtual lang::ObjectI {
public:
    virtual Component& canvasComponent() = 0;   // the canvas as the child window it is
    virtual void requestExit() = 0;             // asks the owning frame to end the program
    virtual void stop() = 0;                    // stops the canvas's threads
    virtual void dispose() = 0;                 // stops if needed, frees clips and the off-screen image
    virtual void suspend() = 0;                 // the frame was minimised

    static bool interfaceIsInstanceOf(const char* name) { return lang::classNameEquals(name, "FrameCanvas"); }

protected:
    ~FrameCanvas() = default;
};

} // namespace brix
