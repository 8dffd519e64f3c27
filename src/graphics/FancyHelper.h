// SPDX-License-Identifier: MIT
#pragma once

// The effects of one image draw (colour scales, fade, drop shadow) and a view
// of the source pixels. Scales are in 1/128: 128 leaves a value unchanged, 64
// halves it, 256 doubles it; an alphaScale of 0 makes a draw invisible.

#include "graphics/Color.h"
#include "runtime/Object.h"

#include <cstddef>
#include <cstdint>

namespace brix {

class FancyHelper : public lang::Object {
    LANG_CLASS(FancyHelper, Object)

    FancyHelper() = default;

    // Every context that draws with effects makes one; their blocks are reused.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    void setColorScales(int alpha, int red, int green, int blue);
    void copyFrom(const FancyHelper& other);           // the scales, the shadow flag and its offsets
    void reset();                                      // scales 128, no shadow, offsets 0
    ARGB tintColor(int red, int green, int blue) const; // each channel by its scale, clamped; alpha 255
    bool isTinted() const { return redScale != 128 || greenScale != 128 || blueScale != 128; }

    int32_t redScale = 128;
    int32_t greenScale = 128;
    int32_t blueScale = 128;
    int32_t alphaScale = 128;
    uint8_t shadowOn = 0;
    int32_t shadowDX = 0;
    int32_t shadowDY = 0;

    // Filled in by the context at the start of each image draw.
    const ARGB* srcPixels = nullptr;
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t srcStride = 0;                             // in pixels
};

} // namespace brix
