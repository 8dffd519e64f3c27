// SPDX-License-Identifier: MIT
#pragma once

// Display modes and the things around them that the shell decides with.

#include <string>

namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;          // Hz; 0 when unknown
    bool grayscale = false;       // never true on our displays; kept so the preference rules stay whole
    bool interlaced = false;      // likewise
    bool operator==(const DisplayMode&) const = default;
};

enum class MessageBoxButtons {
    ok,
    yesNo
};
enum class MessageBoxIcon {
    none,
    information,
    warning,
    error
};
enum class MessageBoxResult {
    ok,
    yes,
    no,
    failed
};

enum class SystemCursor {
    arrow,
    hand
};

// A cursor shape of the window system's; owned by it for the whole run.
struct NativeCursor;

} // namespace platform
