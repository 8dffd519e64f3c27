#pragma once

namespace platform {

// Bits per pixel of the desktop: the display's when the video system is up,
// 24 when there is none (before start-up, headless tools and tests).
int screenDepth();

} // namespace platform
