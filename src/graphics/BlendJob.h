// SPDX-License-Identifier: MIT
#pragma once

// The state of one blit after clipping, shared by the blend loops of every
// instruction set. Internal to the blend loops.

#include "graphics/Color.h"

#include <cstdint>

namespace brix::blend::detail {

constexpr ARGB opaque = 0xFF000000u;

// Scales past 32768 give the same results as 32768 (any non-zero channel or
// alpha already saturates), so the loops may clamp them and stay in 32 bits.
constexpr int maxScale = 32768;
// Up to this scale every product of the vector loops fits in 16 bits.
constexpr int maxSimdScale = 257;

struct Params {
    uint32_t alphaScale = 128;                 // 1..maxScale
    uint32_t scale[3] = { 128, 128, 128 };     // red, green, blue: 0..maxScale
};

// One blit after clipping: the covered target rows and the matching source.
struct Job {
    ARGB* dst = nullptr;
    long dstStride = 0;
    const ARGB* src = nullptr;
    long srcStride = 0;
    int width = 0;
    int height = 0;
    Params params;
    bool simd = false;
};

} // namespace brix::blend::detail
