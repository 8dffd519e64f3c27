// SPDX-License-Identifier: MIT
// Where there is no X display (the browser), the wait never attaches and the
// backend keeps SDL's own wait.
#include "platform/window/x11_wait.h"

namespace platform::sdl {

X11Wait::~X11Wait() = default;

bool X11Wait::attach(SDL_Window*) { return false; }

bool X11Wait::buffered() const { return false; }

void X11Wait::wait(int, bool) { }

bool X11Wait::takePumpNeed(bool) { return true; }

bool X11Wait::wake() { return false; }

} // namespace platform::sdl
