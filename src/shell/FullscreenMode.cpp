// SPDX-License-Identifier: MIT
#include "shell/FullscreenMode.h"

namespace brix {

// Makes one pass over the list, holding the best mode so far and letting each later qualifying
// mode challenge it by depth.
std::optional<platform::DisplayMode> preferredFullscreenMode(std::span<const platform::DisplayMode> modes, int width,
    int height, const std::function<bool(const platform::DisplayMode&)>& passesTest)
{
    std::optional<platform::DisplayMode> best;
    for (const platform::DisplayMode& mode : modes) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel < 15)
            continue;
        // An empty function accepts every mode that got this far.
        if (passesTest && !passesTest(mode))
            continue;
        if (!best) {
            best = mode;
            continue;
        }
        if ((mode.grayscale && !best->grayscale) || (mode.interlaced && !best->interlaced))
            continue;
        // Offered 24, 16 and 32 bits in turn, best becomes each of them; with 32 first, it stays.
        if (best->bitsPerPixel == 24 && mode.bitsPerPixel != 24)
            best = mode;
        if (mode.bitsPerPixel == 32 && best->bitsPerPixel != 32)
            best = mode;
    }
    return best;
}

} // namespace brix
