// SPDX-License-Identifier: MIT
#pragma once

// SDL's game controllers as keys of their own (vk::gamepad* in keys.h), so
// that a gamepad takes the keyboard's way to the game. Controllers are opened
// as they are plugged in (SDL announces the ones already there when the
// subsystem starts), through the mapping database SDL ships. The D-pad and
// the left stick send the D-pad's codes, and repeat while held as a key
// would; unplugging a gamepad that was used sends vk::gamepadRemoved.
// Private to the SDL backend; on the window thread only.

#include "platform/window/sdl_handles.h"
#include "platform/window/window_backend.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

namespace platform::sdl {

class Gamepads {
public:
    static constexpr int stickPress = 16000;         // of the axis' 32767: a direction is pressed beyond this
    static constexpr int stickRelease = 10000;       // and released below this
    static constexpr uint32_t repeatDelayMs = 400;
    static constexpr uint32_t repeatIntervalMs = 110;

    Gamepads();                                      // starts SDL's game controller subsystem
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    bool ok() const { return subsystem_.ok(); }
    // Turns a controller event into key events; false for any other event.
    bool handle(const SDL_Event& event, uint32_t now, std::vector<NativeEvent>& sink);
    // The repeats of a held direction that are due by now.
    void repeat(uint32_t now, std::vector<NativeEvent>& sink);
    int msToNextRepeat(uint32_t now) const;          // -1 when nothing is held
    int count() const { return static_cast<int>(pads_.size()); }

    static int virtualKeyForButton(int button);      // an SDL_GameControllerButton; 0 for none we use

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        bool used = false;
        int stickX = 0;                              // -1, 0, 1
        int stickY = 0;
    };
    void key(int virtualKey, bool down, bool repeated, std::vector<NativeEvent>& sink) const;
    void direction(int virtualKey, bool down, uint32_t now, std::vector<NativeEvent>& sink);
    void stick(Pad& pad, bool vertical, int value, uint32_t now, std::vector<NativeEvent>& sink);

    Subsystem subsystem_;
    std::map<SDL_JoystickID, Pad> pads_;
    int held_ = 0;                                   // the direction that repeats, 0 for none
    uint32_t nextRepeat_ = 0;
};

} // namespace platform::sdl
