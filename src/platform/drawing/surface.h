// SPDX-License-Identifier: MIT
#pragma once

// A view of 32-bit pixels in the game's layout: one word 0xAARRGGBB per pixel,
// rows top to bottom, `stride` words from one row to the next. Image surfaces,
// window backing surfaces and our device contexts all speak this.

#include <cstdint>

namespace platform {

struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels, not bytes

    uint32_t* row(int y) const { return pixels + static_cast<long>(y) * stride; }
    bool isValid() const { return pixels && width > 0 && height > 0; }
};

} // namespace platform
