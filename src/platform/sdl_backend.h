// SPDX-License-Identifier: MIT
#pragma once

// The window backend on SDL2: one SDL window, renderer and streaming texture
// per top-level window. SDL's own types stay inside the .cpp files.

#include "platform/window_backend.h"

#include <memory>
#include <string>

namespace platform {

// Starts SDL's video; null (with the reason in `error`) when there is no
// display to open.
std::unique_ptr<WindowBackend> createSdlBackend(std::string* error = nullptr);

// Whether an SDL backend's windows present with an accelerated renderer
// (after its first window has decided; false before). For benchmarks.
bool presentsWithGpu(const WindowBackend& sdlBackend);

// The virtual-key code of the key SDL names so ("Left", "A", "F1", "Keypad 5");
// 0 for a key without one. For tests of the key map.
int virtualKeyForKeyName(const char* sdlKeyName);

} // namespace platform
