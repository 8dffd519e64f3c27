// SPDX-License-Identifier: MIT
#include "graphics/FancyHelper.h"

#include "graphics/RecycledBlocks.h"

#include <algorithm>

namespace brix {

// Holds the scales and shadow settings of an image draw, and applies the colour scales to single
// colours. Objects live in recycled blocks, and delete passes the size back along with the block.
void* FancyHelper::operator new(std::size_t size) { return takeRecycledBlock(size); }

void FancyHelper::operator delete(void* p, std::size_t size) noexcept { giveRecycledBlock(p, size); }

void FancyHelper::setColorScales(int alpha, int red, int green, int blue)
{
    alphaScale = alpha;
    redScale = red;
    greenScale = green;
    blueScale = blue;
}

// The source pixel view stays as it was, because it belongs to one image draw.
void FancyHelper::copyFrom(const FancyHelper& other)
{
    redScale = other.redScale;
    greenScale = other.greenScale;
    blueScale = other.blueScale;
    alphaScale = other.alphaScale;
    shadowOn = other.shadowOn;
    shadowDX = other.shadowDX;
    shadowDY = other.shadowDY;
}

void FancyHelper::reset()
{
    redScale = greenScale = blueScale = alphaScale = 128;
    shadowOn = 0;
    shadowDX = shadowDY = 0;
}

ARGB FancyHelper::tintColor(int red, int green, int blue) const
{
    // A negative scale cannot darken below black.
    auto scaled = [](int c, int scale) {
        // 200 at scale 64 gives 12800 >> 7 = 100; at 256 it gives 400, which the clamp cuts to
        // 255.
        const long v = (static_cast<long>(c) * std::max(scale, 0)) >> 7;
        return static_cast<ARGB>(std::clamp<long>(v, 0, 255));
    };
    return 0xFF000000u | scaled(red, redScale) << 16 | scaled(green, greenScale) << 8 | scaled(blue, blueScale);
}

} // namespace brix
