// SPDX-License-Identifier: MIT
#pragma once

// Virtual-key codes: the numbers the game's key handling is written against.
// Letters are their upper-case character ('A'..'Z'), the digit row its digit
// ('0'..'9'); everything else has a code of its own below. The keyboard layout
// decides which key is which letter; the punctuation keys are named by their
// place on a US keyboard.

#include <cstdint>

namespace platform::vk {

inline constexpr int leftButton = 0x01;
inline constexpr int rightButton = 0x02;
inline constexpr int middleButton = 0x04;
inline constexpr int backspace = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int enter = 0x0D;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int alt = 0x12;
inline constexpr int pause = 0x13;
inline constexpr int capsLock = 0x14;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int pageUp = 0x21;
inline constexpr int pageDown = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int printScreen = 0x2C;
inline constexpr int insert = 0x2D;
inline constexpr int del = 0x2E;
inline constexpr int leftMeta = 0x5B;
inline constexpr int rightMeta = 0x5C;
inline constexpr int menu = 0x5D;
inline constexpr int numpad0 = 0x60;             // numpad0 + n for the keypad digit n
inline constexpr int multiply = 0x6A;
inline constexpr int add = 0x6B;
inline constexpr int subtract = 0x6D;
inline constexpr int decimal = 0x6E;
inline constexpr int divide = 0x6F;
inline constexpr int f1 = 0x70;                  // f1 + n - 1 for Fn, up to F24
inline constexpr int numLock = 0x90;
inline constexpr int scrollLock = 0x91;
inline constexpr int leftShift = 0xA0;
inline constexpr int rightShift = 0xA1;
inline constexpr int leftControl = 0xA2;
inline constexpr int rightControl = 0xA3;
inline constexpr int leftAlt = 0xA4;
inline constexpr int rightAlt = 0xA5;
inline constexpr int semicolon = 0xBA;           // ;:
inline constexpr int equals = 0xBB;              // =+
inline constexpr int comma = 0xBC;               // ,<
inline constexpr int minus = 0xBD;               // -_
inline constexpr int period = 0xBE;              // .>
inline constexpr int slash = 0xBF;               // /?
inline constexpr int grave = 0xC0;               // `~
inline constexpr int leftBracket = 0xDB;         // [{
inline constexpr int backslash = 0xDC;           // \|
inline constexpr int rightBracket = 0xDD;        // ]}
inline constexpr int apostrophe = 0xDE;          // '"
inline constexpr int nonUsBackslash = 0xE2;      // the extra key beside left Shift on ISO keyboards

// A gamepad's buttons arrive as keys of their own (the codes Windows gives
// them), so that they take the keyboard's way to the game. Its left stick
// sends the D-pad's codes. They never carry a character.
inline constexpr int gamepadA = 0xC3;
inline constexpr int gamepadB = 0xC4;
inline constexpr int gamepadX = 0xC5;
inline constexpr int gamepadY = 0xC6;
inline constexpr int gamepadRightShoulder = 0xC7;
inline constexpr int gamepadLeftShoulder = 0xC8;
inline constexpr int gamepadUp = 0xCB;
inline constexpr int gamepadDown = 0xCC;
inline constexpr int gamepadLeft = 0xCD;
inline constexpr int gamepadRight = 0xCE;
inline constexpr int gamepadStart = 0xCF;        // "menu"
inline constexpr int gamepadBack = 0xD0;         // "view", Select
inline constexpr int gamepadRemoved = 0xE8;
// Not a key: a character typed with no key of its own (an input method, a
// character the layout lacks); its text comes with it.
inline constexpr int packet = 0xE7;      // not a button: a gamepad in use was unplugged

} // namespace platform::vk

namespace platform {

// What a key message's data word holds, bit by bit.
namespace keydata {
inline constexpr uint32_t repeatMask = 0xFFFF;   // repeat count, 1 for a single press
inline constexpr int scanCodeShift = 16;         // 8 bits: the hardware position of the key
inline constexpr uint32_t extended = 1u << 24;   // a key of the extended block (arrows, keypad Enter, right Ctrl)
inline constexpr uint32_t altDown = 1u << 29;
inline constexpr uint32_t wasDown = 1u << 30;    // auto-repeat: the key was already down
inline constexpr uint32_t released = 1u << 31;   // set on key up
} // namespace keydata

// The down/toggle state of all 256 virtual keys: bit 0x80 is "down", bit 0x01
// "toggled on" (Caps Lock, Num Lock).
struct KeyboardState {
    uint8_t keys[256] = {};

    bool isDown(int key) const { return (keys[key & 0xFF] & 0x80) != 0; }
    bool isToggled(int key) const { return (keys[key & 0xFF] & 0x01) != 0; }
    void setDown(int key, bool down) { keys[key & 0xFF] = static_cast<uint8_t>((keys[key & 0xFF] & 0x7F) | (down ? 0x80 : 0)); }
};

// The modifier keys and mouse buttons at the time of an input message.
namespace input {
inline constexpr uint32_t shift = 1u << 0;
inline constexpr uint32_t control = 1u << 1;
inline constexpr uint32_t alt = 1u << 2;
inline constexpr uint32_t capsLock = 1u << 3;     // toggled on
inline constexpr uint32_t numLock = 1u << 4;      // toggled on
inline constexpr uint32_t leftButton = 1u << 5;
inline constexpr uint32_t rightButton = 1u << 6;
inline constexpr uint32_t middleButton = 1u << 7;
} // namespace input

} // namespace platform
