// SPDX-License-Identifier: MIT
#pragma once

// The window backend on SDL2: one SDL window, renderer and streaming texture
// per top-level window. SDL's own types stay inside the .cpp files.

#include "platform/window/window_backend.h"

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

// A gamepad that is not there: SDL's virtual joystick in the standard
// gamepad layout, plugged in while the object lives. Needs a started SDL
// backend. For tests of the gamepad's way in.
class VirtualGamepad {
public:
    enum class Button {
        a,
        b,
        x,
        y,
        back,
        start,
        leftShoulder,
        rightShoulder,
        up,
        down,
        left,
        right
    };

    VirtualGamepad();
    ~VirtualGamepad();                                   // unplugs it
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    bool ok() const { return joystick_ != nullptr; }
    void set(Button button, bool down);
    void setLeftStick(int x, int y);                     // -32768..32767 each; down and right positive
    void unplug();

private:
    int deviceIndex_ = -1;
    void* joystick_ = nullptr;                           // SDL_Joystick
};

} // namespace platform
