// SPDX-License-Identifier: MIT
// Where there is no X display (the browser), nothing attaches and the
// backend keeps SDL's window surface.
#include "platform/window/x11_present.h"

namespace platform::sdl {

struct X11Present::Buffer { };

bool X11Present::lateForTests = false;

X11Present::X11Present() = default;

X11Present::~X11Present() = default;

bool X11Present::attach(SDL_Window*) { return false; }

void X11Present::abandon() { }

Surface X11Present::frame(int, int, bool& fresh)
{
    fresh = false;
    return {};
}

void X11Present::send(const std::vector<Rect>&, bool) { }

void X11Present::sync() { }

bool X11Present::scalesOnServer(const Placement&) const { return false; }

PresentStats X11Present::presentScaled(WindowSurface&, const Presentation&, bool) { return {}; }

} // namespace platform::sdl
