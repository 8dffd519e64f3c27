// SPDX-License-Identifier: MIT
#pragma once

// The pixel and colour word, and the colour object that carries one.

#include "runtime/Object.h"

#include <cstdint>

namespace brix {

// One pixel or colour: 0xAARRGGBB, blue in the low byte; alpha 255 is opaque.
using ARGB = uint32_t;

class Color : public lang::Object {
    LANG_CLASS(Color, Object)

    Color() = default;                                 // value 0
    Color(int red, int green, int blue);               // opaque; only red is masked to 8 bits
    explicit Color(int32_t rgb);                       // packed 0xRRGGBB, made opaque

    bool equals(const Object* other) const override;   // a Color with the same word
    int32_t hashCode() const override;                 // the word, so that equal colours hash alike

    // The shared constants, made once and kept for the whole run.
    static const Color& black();                       // (0, 0, 0)
    static const Color& white();                       // (255, 255, 255)
    static const Color& red();                         // (204, 0, 0)
    static const Color& green();                       // (0, 255, 0)
    static const Color& orange();                      // (255, 102, 0)
    static const Color& yellow();                      // (255, 255, 0)

    ARGB value = 0;
};

// The 0x00RRGGBB word our device context takes (the alpha byte dropped).
inline uint32_t rgbOf(ARGB value) { return value & 0x00FFFFFFu; }

} // namespace brix
