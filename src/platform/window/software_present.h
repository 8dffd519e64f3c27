// SPDX-License-Identifier: MIT
#pragma once

// The software way of presenting, shared by the SDL backend's window surface
// and the headless backend's screen image: the staged changes of a window's
// surface are scaled into an output surface in the game's pixel layout, and
// only what was written is reported, for the backend to send on. The bars
// around the picture are filled only when they change (a new placement, a new
// colour, a new output surface), never per frame.

#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"
#include "platform/window/window_backend.h"

#include <vector>

namespace platform {

class SoftwarePresenter {
public:
    // Write into `out` (the whole client area, as large as the placement's
    // output) what has to change there. `fresh`: `out` holds nothing of ours
    // (a new or resized window surface). Appends each rectangle written, in
    // output coordinates, to `written`.
    PresentStats present(WindowSurface& surface, const Presentation& how, const Surface& out, bool fresh,
        std::vector<Rect>& written);

    // Everything is written again at the next present.
    void forget() { hasLast_ = false; }

private:
    Presentation last_;
    bool hasLast_ = false;
};

} // namespace platform
