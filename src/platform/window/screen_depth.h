// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Bits per pixel of the desktop (the storage per pixel, so 32 for 24-bit
// colour in 32-bit pixels) when the video system is up,
// 24 when there is none (before start-up, headless tools and tests).
int screenDepth();

} // namespace platform
