// SPDX-License-Identifier: MIT
#include "platform/window/sdl_gamepad.h"

#include "platform/window/sdl_backend.h"

#include "platform/window/keys.h"
#include "platform/window/sdl_keys.h"

#include <cstdlib>

namespace platform::sdl {

// Turns SDL controller events into key events appended to the caller's sink, and supplies a
// virtual joystick to produce such events. handle() finds the pad by its joystick instance id;
// plain buttons then go to key(), while the D-pad and left stick go through direction(), which
// also arms the one repeat timer that the pads share. The caller drives that timer: repeat() and
// msToNextRepeat() need the same millisecond clock that handle() was given, since they compare
// against nextRepeat_.
Gamepads::Gamepads()
    : subsystem_(SDL_INIT_GAMECONTROLLER)
{
}

// This body runs before the members are destroyed, so the controllers close while subsystem_ still
// holds its reference.
Gamepads::~Gamepads()
{
    for (auto& [id, pad] : pads_)
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
}

int Gamepads::virtualKeyForButton(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return vk::gamepadA;
    case SDL_CONTROLLER_BUTTON_B: return vk::gamepadB;
    case SDL_CONTROLLER_BUTTON_X: return vk::gamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return vk::gamepadY;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return vk::gamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return vk::gamepadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return vk::gamepadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return vk::gamepadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return vk::gamepadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return vk::gamepadRight;
    case SDL_CONTROLLER_BUTTON_START: return vk::gamepadStart;
    case SDL_CONTROLLER_BUTTON_BACK: return vk::gamepadBack;
    default: return 0;
    }
}

void Gamepads::key(int virtualKey, bool down, bool repeated, std::vector<NativeEvent>& sink) const
{
    NativeEvent out;
    out.kind = down ? NativeEvent::Kind::keyDown : NativeEvent::Kind::keyUp;
    out.window = WindowId::none;                     // the window that has the keyboard
    out.virtualKey = virtualKey;
    // The low bit is a repeat count of one. A first press sends just 1, a repeat adds wasDown, and
    // a release carries both wasDown and released.
    out.keyData = 1 | (down ? (repeated ? keydata::wasDown : 0) : keydata::wasDown | keydata::released);
    out.input = inputBitsFor(SDL_GetModState());
    sink.push_back(out);
}

// The latest direction pressed takes over the repeat. Releasing another one leaves it running:
// with Left down and then Up, letting go of Left does not stop Up.
void Gamepads::direction(int virtualKey, bool down, uint32_t now, std::vector<NativeEvent>& sink)
{
    key(virtualKey, down, false, sink);
    if (down) {
        held_ = virtualKey;
        nextRepeat_ = now + repeatDelayMs;
    } else if (held_ == virtualKey) {
        held_ = 0;
    }
}

// Two thresholds keep a stick resting near one of them from chattering. A value of 17000 presses
// Right, 12000 keeps it pressed and 9000 releases it; from 10000 to 16000 inclusive the last state
// stands.
void Gamepads::stick(Pad& pad, bool vertical, int value, uint32_t now, std::vector<NativeEvent>& sink)
{
    int& current = vertical ? pad.stickY : pad.stickX;
    int wanted = current;
    if (std::abs(value) > stickPress)
        wanted = value > 0 ? 1 : -1;
    else if (std::abs(value) < stickRelease)
        wanted = 0;
    if (wanted == current)
        return;
    // Down and right are the axes' positive ends.
    const int negative = vertical ? vk::gamepadUp : vk::gamepadLeft;
    const int positive = vertical ? vk::gamepadDown : vk::gamepadRight;
    // A stick flung from one end to the other skips the centre, so one call may have to release
    // Right and then press Left. The release goes first, so that the two are never down together.
    if (current != 0)
        direction(current > 0 ? positive : negative, false, now, sink);
    current = wanted;
    if (current != 0) {
        // Set on a press only, so a stick that merely drifts near its centre does not count as
        // use.
        pad.used = true;
        direction(current > 0 ? positive : negative, true, now, sink);
    }
}

bool Gamepads::handle(const SDL_Event& e, uint32_t now, std::vector<NativeEvent>& sink)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
        if (!controller)
            return true;
        // An added event carries a device index, but the later events carry the instance id, so
        // the map is keyed by the latter.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (pads_.count(id))
            SDL_GameControllerClose(controller);    // announced twice: the first opening stands
        else
            pads_[id].controller = controller;
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const auto found = pads_.find(e.cdevice.which);
        if (found == pads_.end())
            return true;
        // Copied out now, because the erase below destroys the Pad.
        const bool used = found->second.used;
        SDL_GameControllerClose(found->second.controller);
        pads_.erase(found);
        // held_ does not record which pad it came from, so a removal ends the repeat whichever pad
        // held it. A pulled pad must not leave a direction repeating.
        held_ = 0;
        if (used) {
            key(vk::gamepadRemoved, true, false, sink);
            key(vk::gamepadRemoved, false, false, sink);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto found = pads_.find(e.cbutton.which);
        const int code = virtualKeyForButton(e.cbutton.button);
        // Buttons without a code and pads that are not open are swallowed: the event counts as
        // handled, but sends nothing and does not mark the pad used.
        if (found == pads_.end() || code == 0)
            return true;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        found->second.used = true;
        const bool isDirection = code == vk::gamepadUp || code == vk::gamepadDown || code == vk::gamepadLeft
            || code == vk::gamepadRight;
        if (isDirection)
            direction(code, down, now, sink);
        else
            key(code, down, false, sink);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto found = pads_.find(e.caxis.which);
        if (found == pads_.end())
            return true;
        // The right stick and the triggers send nothing.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stick(found->second, false, e.caxis.value, now, sink);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick(found->second, true, e.caxis.value, now, sink);
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    default:
        return false;
    }
}

// Catches up after a late call by stepping from the due time, not from now, which keeps the
// rhythm. A press at 1000 is due at 1400; repeat(1650) sends the repeats of 1400, 1510 and 1620
// and leaves 1730 as the next.
void Gamepads::repeat(uint32_t now, std::vector<NativeEvent>& sink)
{
    // Signed differences, so that the tick count may wrap.
    while (held_ != 0 && static_cast<int32_t>(now - nextRepeat_) >= 0) {
        key(held_, true, true, sink);
        nextRepeat_ += repeatIntervalMs;
    }
}

// With the next repeat at 1730, a now of 1650 gives 80. An overdue repeat gives 0, so -1 keeps its
// one meaning.
int Gamepads::msToNextRepeat(uint32_t now) const
{
    if (held_ == 0)
        return -1;
    const int32_t left = static_cast<int32_t>(nextRepeat_ - now);
    return left > 0 ? left : 0;
}

} // namespace platform::sdl

namespace platform {

namespace {

// A cast would not do, as the two enums number their buttons differently: start is 5 here, which
// in SDL is the guide button.
SDL_GameControllerButton sdlButton(VirtualGamepad::Button button)
{
    using B = VirtualGamepad::Button;
    switch (button) {
    case B::a: return SDL_CONTROLLER_BUTTON_A;
    case B::b: return SDL_CONTROLLER_BUTTON_B;
    case B::x: return SDL_CONTROLLER_BUTTON_X;
    case B::y: return SDL_CONTROLLER_BUTTON_Y;
    case B::back: return SDL_CONTROLLER_BUTTON_BACK;
    case B::start: return SDL_CONTROLLER_BUTTON_START;
    case B::leftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case B::rightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case B::up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case B::down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case B::left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case B::right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

} // namespace

VirtualGamepad::VirtualGamepad()
{
    // A virtual joystick of the game controller type gets SDL's standard
    // mapping: its buttons and axes in SDL_GameControllerButton and
    // SDL_GameControllerAxis order.
    SDL_VirtualJoystickDesc desc {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Brixfall test pad";
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex_ < 0)
        return;
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    // A device that attached but would not open is taken out again, so that no pad is left behind
    // when ok() is false.
    if (!joystick_) {
        SDL_JoystickDetachVirtual(deviceIndex_);
        deviceIndex_ = -1;
    }
}

VirtualGamepad::~VirtualGamepad() { unplug(); }

// Does nothing without an open joystick. SDL stores the state and reports it at its next joystick
// update, so the key event comes only once events are pumped.
void VirtualGamepad::set(Button button, bool down)
{
    if (joystick_)
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), sdlButton(button), down ? 1 : 0);
}

void VirtualGamepad::setLeftStick(int x, int y)
{
    if (!joystick_)
        return;
    auto* joystick = static_cast<SDL_Joystick*>(joystick_);
    // The casts do not clamp, so callers must keep to the 16-bit range.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

// A second call does nothing, so the destructor may follow an explicit unplug. The instance id has
// to be read before the joystick is closed.
void VirtualGamepad::unplug()
{
    if (!joystick_)
        return;
    // The device index may have moved since: detach by the instance.
    const SDL_JoystickID id = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(joystick_));
    SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i))
            SDL_JoystickDetachVirtual(i);
    deviceIndex_ = -1;
}

} // namespace platform
