// SPDX-License-Identifier: MIT
#pragma once

// What the high-score and options dialogs ask of the window that owns them:
// the display mode and a confirmation box. The application frame implements
// it; the dialogs hold it without a reference (the frame outlives the canvas
// and its sprites), and a dialog without an owner acts as if windowed and
// never gets a Yes.

#include "runtime/String.h"

namespace brix {

class DialogOwner {
public:
    virtual ~DialogOwner() = default;

    // Read by the render thread on every tick of the options dialog, and by
    // the input thread; it must answer from any thread without blocking on
    // the window thread.
    virtual bool isFullscreen() const = 0;

    // Switches to full screen (640 x 480) or back to the window; called on
    // the input thread. The switch may fail or happen later: the dialogs
    // read isFullscreen() afterwards rather than trusting the request.
    virtual void setFullscreen(bool on) = 0;

    // A modal Yes/No box over the owner's window; true for Yes. Called on the
    // input thread, and blocks it until the player answers.
    virtual bool askYesNo(const lang::String& question, const lang::String& title) = 0;
};

} // namespace brix
