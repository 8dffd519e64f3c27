// SPDX-License-Identifier: MIT
#pragma once

// The vector operations the blend loops are written in, for one instruction
// set each. A table is a struct of static functions over one register type;
// `pixels` is how many ARGB words a register holds. The AVX2 table is
// compiled only into the translation unit built for AVX2.

#include "graphics/Color.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace brix::blend::detail {

#if defined(__SSE2__)
// Wraps vector intrinsics under one set of names, so that loops templated on an operations table
// can be built for four or eight pixels a register. A blend loads ARGB words, widens their bytes
// to 16-bit lanes, calculates there and packs the two halves back into one register. Comparisons
// give lanes of all ones or all zeros, which the bit operations use to choose between results. The
// functions keep no state, and both tables must offer the same names and meanings.
struct Sse2Ops {
    using V = __m128i;
    // Must match the width of V: the row walk steps by it and blendTail sizes its buffers from it.
    static constexpr int pixels = 4;

    // Unaligned, because clipping can start a row at any pixel.
    static V load(const ARGB* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(ARGB* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(short v) { return _mm_set1_epi16(v); }
    static V set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    // Blue comes first because it is the lowest byte of an ARGB word. The 0 clears the alpha lane,
    // so alpha has to be set again after a tint.
    static V channelScales(short b, short g, short r) { return _mm_setr_epi16(b, g, r, 0, b, g, r, 0); }
    static V widenLo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static V widenHi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    // Reads lanes as signed: 256..32767 become 255, but 32768 and up would become 0. Products must
    // be shifted down first.
    static V packUnsigned16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    // Signed saturation keeps masks whole: 0xFFFF is -1 and packs to 0xFF, and 0 stays 0.
    static V packSigned16(V lo, V hi) { return _mm_packs_epi16(lo, hi); }
    // 0xFF picks lane 3 four times, so each pixel's alpha fills all four of its lanes.
    static V alphaLanes(V wide) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    // A signed comparison, so lanes must be below 32768; a faded alpha is at most 65535 >> 7 =
    // 511.
    static V min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V addSaturated8(V a, V b) { return _mm_adds_epu8(a, b); }
    // Shifts in zeros, so a product above 32767 is not taken for a negative number.
    template <int N> static V shiftRight16(V v) { return _mm_srli_epi16(v, N); }
    template <int N> static V shiftLeft16(V v) { return _mm_slli_epi16(v, N); }
    static V equal16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V andBits(V a, V b) { return _mm_and_si128(a, b); }
    // The first argument is the one inverted: the result is ~mask & v.
    static V andNot(V mask, V v) { return _mm_andnot_si128(mask, v); }
    static V orBits(V a, V b) { return _mm_or_si128(a, b); }
    static bool allSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
};
#endif

#if defined(__AVX2__)
// Every operation works within each 128-bit half exactly as its SSE2 twin,
// so widening and packing keep the pixels in their places.
struct Avx2Ops {
    using V = __m256i;
    static constexpr int pixels = 8;

    static V load(const ARGB* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(ARGB* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V set16(short v) { return _mm256_set1_epi16(v); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V channelScales(short b, short g, short r)
    {
        return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
    }
    // With pixels 0..7 this yields 0, 1, 4, 5 and widenHi yields 2, 3, 6, 7; packing the two
    // restores the order.
    static V widenLo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static V widenHi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static V packUnsigned16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V packSigned16(V lo, V hi) { return _mm256_packs_epi16(lo, hi); }
    static V alphaLanes(V wide) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, 0xFF), 0xFF); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V addSaturated8(V a, V b) { return _mm256_adds_epu8(a, b); }
    template <int N> static V shiftRight16(V v) { return _mm256_srli_epi16(v, N); }
    template <int N> static V shiftLeft16(V v) { return _mm256_slli_epi16(v, N); }
    static V equal16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V andBits(V a, V b) { return _mm256_and_si256(a, b); }
    static V andNot(V mask, V v) { return _mm256_andnot_si256(mask, v); }
    static V orBits(V a, V b) { return _mm256_or_si256(a, b); }
    // One bit for each of 32 bytes fills the whole int, so a full mask reads as -1.
    static bool allSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
};
#endif

} // namespace brix::blend::detail
