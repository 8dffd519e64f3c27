// SPDX-License-Identifier: MIT
#pragma once

// The messages windows talk in: their numbers, in the one table below, and
// what each carries.

#include "platform/window/window_backend.h"

#include <cstdint>
#include <variant>

namespace platform {

struct DrawTarget;

// Message numbers, and the payload each one carries (a MessageData holding
// that type; "nothing" is std::monostate). Sent messages may carry a pointer
// to the sender's object for the handler to read or fill; posted ones carry
// values only.
enum class Message : uint32_t {
    none = 0,
    nonClientCreate,     // CreateInfo; result 0 stops the creation
    create,              // CreateInfo; result -1 stops the creation
    destroy,             // nothing: the window is going; its children still exist
    nonClientDestroy,    // nothing: the last message a window gets; its children are gone
    move,                // WindowPosition: client origin in the parent's client area (on the screen for a top-level)
    size,                // SizeChange
    windowPosChanged,    // WindowPos
    activate,            // Activation
    paint,               // nothing: call beginPaint / endPaint
    eraseBackground,     // const DrawTarget*, limited to the area being painted; result 1 when erased
    close,               // nothing: the user asks to close; the default destroys the window
    setCursor,           // CursorQuery
    getMinMaxInfo,       // MinMaxInfo*, to fill in
    sysCommand,          // SysCommand
    keyDown,             // KeyPress
    keyUp,               // KeyPress
    mouseMove,           // MousePoint
    leftButtonDown,      // MousePoint
    leftButtonUp,        // MousePoint
    rightButtonDown,     // MousePoint
    rightButtonUp,       // MousePoint
    captureChanged,      // CaptureChange
    timer,               // TimerTick
    quit,                // QuitCode; never dispatched
    user = 1024,         // the first number free for a program's own messages (nothing)
};

// Keys and mouse buttons: the messages that carry the input state with them.
constexpr bool isInputMessage(Message m)
{
    switch (m) {
    case Message::keyDown:
    case Message::keyUp:
    case Message::mouseMove:
    case Message::leftButtonDown:
    case Message::leftButtonUp:
    case Message::rightButtonDown:
    case Message::rightButtonUp:
        return true;
    default:
        return false;
    }
}

constexpr Message userMessage(uint32_t offset) { return static_cast<Message>(static_cast<uint32_t>(Message::user) + offset); }

enum class SizeKind : uint8_t {
    restored = 0,
    minimized = 1,
    maximized = 2
};

enum class SysCommand : uint16_t {
    minimize = 0xF020,
    maximize = 0xF030,
    close = 0xF060,
    restore = 0xF120
};

// Hit-test codes of setCursor.
namespace hit {
inline constexpr int nowhere = 0;
inline constexpr int client = 1;
} // namespace hit

// The mouse-key bits of mouse messages.
namespace mousekeys {
inline constexpr uint32_t leftButton = 0x0001;
inline constexpr uint32_t rightButton = 0x0002;
inline constexpr uint32_t shift = 0x0004;
inline constexpr uint32_t control = 0x0008;
inline constexpr uint32_t middleButton = 0x0010;
} // namespace mousekeys


struct CreateInfo {
    void* param = nullptr;            // what the creator passed
    WindowId parent = WindowId::none;
    Rect rect;                        // the client area, in the parent's client coordinates (screen for a top-level)
    uint32_t style = 0;
    int controlId = 0;
};

struct WindowPos {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool moved = false;
    bool sized = false;
};

struct MinMaxInfo {
    int maxSizeWidth = 0;
    int maxSizeHeight = 0;
    int maxPositionX = 0;
    int maxPositionY = 0;
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxTrackWidth = 0;
    int maxTrackHeight = 0;
};

// The payloads of the messages above.
struct WindowPosition {                // move
    int x = 0;
    int y = 0;
};

struct SizeChange {                    // size: the client area's new size (0, 0 when minimised)
    SizeKind kind = SizeKind::restored;
    int width = 0;
    int height = 0;
};

struct Activation {                    // activate
    bool active = false;
    bool otherIsOurs = false;          // the window on the other side of the switch is one of ours
};

struct CursorQuery {                   // setCursor
    WindowId under = WindowId::none;   // the window under the mouse
    int hitCode = hit::nowhere;
    Message mouseMessage = Message::none;   // the mouse message that asks
};

struct KeyPress {                      // keyDown, keyUp
    int virtualKey = 0;
    uint32_t keyData = 0;              // the key data word (keys.h)
};

struct MousePoint {                    // mouse messages
    int x = 0;                         // client coordinates
    int y = 0;
    uint32_t keys = 0;                 // mousekeys bits
};

struct CaptureChange {                 // captureChanged
    WindowId taker = WindowId::none;   // the window that takes the capture, or none
};

struct TimerTick {                     // timer
    uint32_t id = 0;
};

struct QuitCode {                      // quit
    int exitCode = 0;
};

using MessageData = std::variant<std::monostate, CreateInfo, WindowPosition, SizeChange, WindowPos, Activation,
    const DrawTarget*, CursorQuery, MinMaxInfo*, SysCommand, KeyPress, MousePoint, CaptureChange, TimerTick,
    QuitCode>;

// One message as taken from the queue.
struct MessageRecord {
    WindowId window = WindowId::none;
    Message message = Message::none;
    MessageData data;
    uint32_t time = 0;                 // tick count (platform/system/clock.h) when it was made
    uint32_t input = 0;                // input bits (keys.h) at that time, for input messages
};

// The procedure of a window class: handles one message, returns its result.
class WindowSystem;
using WindowProc = int64_t (*)(WindowSystem& system, WindowId window, Message message, const MessageData& data);

} // namespace platform
