// SPDX-License-Identifier: MIT
#pragma once

// Running the program's main window: create the frame, then the message loop
// until the quit message. A frame whose window could not be made ends the run
// at once with a message on standard error, instead of waiting for messages
// that can never come.

namespace lang {
class Rectangle;
} // namespace lang

namespace brix {

class Frame;

// Returns the exit code: 0 after the loop ended, 1 when the window could not
// be made.
int runMainWindow(Frame& frame, const lang::Rectangle& bounds);

} // namespace brix
