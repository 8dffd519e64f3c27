// SPDX-License-Identifier: MIT
#include "shell/Application.h"

#include "platform/system/locale.h"
#include "platform/window/window_system.h"
#include "runtime/Geometry.h"
#include "shell/Frame.h"

#include <cstdio>

namespace brix {

// Creates the frame's window, then fetches and dispatches messages on the calling thread until
// getMessage returns false.
int runMainWindow(Frame& frame, const lang::Rectangle& bounds)
{
    const bool created = frame.create(nullptr, bounds);
    // Tested before the result of create, so that a window that never existed gives 1 and one
    // closed during loading gives 0.
    if (!frame.windowWasCreated()) {
        std::fprintf(stderr, "%s\n", platform::translate("The game's window could not be opened."));
        return 1;
    }
    if (!created || frame.windowHandle() == platform::WindowId::none)
        return 0; // start-up was abandoned: the window was closed while loading
    platform::WindowSystem& system = Component::windowSystem();
    platform::MessageRecord message;
    while (system.getMessage(message)) {
        system.dispatchMessage(message);
    }
    return 0;
}

} // namespace brix
