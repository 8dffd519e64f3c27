// SPDX-License-Identifier: MIT
#pragma once

// The vector operations the program's vector loops are written in, one
// table per instruction set: static functions over one register type of
// `pixels` 32-bit words, made of `lanes` 128-bit halves. Operations on 8-
// and 16-bit lanes work within each 128-bit half, as the instructions do;
// only `expand`, `loadPairs`, `loadLanes` and `packUnsigned16Ordered` look
// across halves.
//
// The AVX2 table exists only in a translation unit built for AVX2. Such a
// unit must share no out-of-line code with the rest of the program (the
// linker could keep its copy for everyone), so the loops built there are
// templates of these tables and call nothing outside them.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace platform::simd {

// Output word J of register R when a register of source words is widened by
// `Factor`: (R * pixels + J) / Factor.
template <int Factor, int R, int J, int Pixels>
inline constexpr int expandedFrom = (R * Pixels + J) / Factor;

#if defined(__SSE2__)
struct Sse2 {
    using V = __m128i;
    static constexpr int pixels = 4;
    static constexpr int lanes = 1;

    static V load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    // 16-bit lanes a, b, c, d, a, b, c, d, ...
    static V set16x4(short a, short b, short c, short d) { return _mm_setr_epi16(a, b, c, d, a, b, c, d); }

    // The 8-bit lanes of the low or the high 64 bits of each half as 16-bit lanes.
    static V widenLo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static V widenHi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static V packUnsigned16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V packSigned16(V lo, V hi) { return _mm_packs_epi16(lo, hi); }
    // packUnsigned16 with the words in register order: all of first's, then all of second's.
    static V packUnsigned16Ordered(V first, V second) { return _mm_packus_epi16(first, second); }
    // In each group of four 16-bit lanes (a widened word), the fourth (its top byte) in all four.
    static V spreadTop16(V wide) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF); }
    // The low or the high 64 bits of each half of a, then of b.
    static V lowHalves(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V highHalves(V a, V b) { return _mm_unpackhi_epi64(a, b); }

    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V addSaturated8(V a, V b) { return _mm_adds_epu8(a, b); }
    template <int N> static V shiftRight16(V v) { return _mm_srli_epi16(v, N); }
    template <int N> static V shiftLeft16(V v) { return _mm_slli_epi16(v, N); }
    static V equal16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V andBits(V a, V b) { return _mm_and_si128(a, b); }
    static V andNot(V mask, V v) { return _mm_andnot_si128(mask, v); }
    static V orBits(V a, V b) { return _mm_or_si128(a, b); }
    static bool allSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

    // Register R of the words of v each repeated Factor times.
    template <int Factor, int R>
    static V expand(V v)
    {
        constexpr int order = expandedFrom<Factor, R, 0, pixels> | expandedFrom<Factor, R, 1, pixels> << 2
            | expandedFrom<Factor, R, 2, pixels> << 4 | expandedFrom<Factor, R, 3, pixels> << 6;
        return _mm_shuffle_epi32(v, order);
    }
    // Two words from each of at(0) .. at(2 * lanes - 1), in that order.
    template <class At>
    static V loadPairs(At&& at)
    {
        return pairOf(at(0), at(1));
    }
    // 128 bits from each of at(0) .. at(lanes - 1), 16-byte aligned.
    template <class At>
    static V loadLanes(At&& at)
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(at(0)));
    }

private:
    static __m128i pairOf(const uint32_t* a, const uint32_t* b)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    }
};
#endif

#if defined(__AVX2__)
struct Avx2 {
    using V = __m256i;
    static constexpr int pixels = 8;
    static constexpr int lanes = 2;

    static V load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V set16x4(short a, short b, short c, short d)
    {
        return _mm256_setr_epi16(a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d);
    }

    static V widenLo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static V widenHi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static V packUnsigned16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V packSigned16(V lo, V hi) { return _mm256_packs_epi16(lo, hi); }
    // The halves hold first's words 0-1 | 2-3 and second's 4-5 | 6-7; packing
    // interleaves them by 64 bits, the permutation puts them back in order.
    static V packUnsigned16Ordered(V first, V second)
    {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    }
    static V spreadTop16(V wide) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, 0xFF), 0xFF); }
    static V lowHalves(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V highHalves(V a, V b) { return _mm256_unpackhi_epi64(a, b); }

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
    static bool allSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }

    template <int Factor, int R>
    static V expand(V v)
    {
        return _mm256_permutevar8x32_epi32(v,
            _mm256_setr_epi32(expandedFrom<Factor, R, 0, pixels>, expandedFrom<Factor, R, 1, pixels>,
                expandedFrom<Factor, R, 2, pixels>, expandedFrom<Factor, R, 3, pixels>, expandedFrom<Factor, R, 4, pixels>,
                expandedFrom<Factor, R, 5, pixels>, expandedFrom<Factor, R, 6, pixels>, expandedFrom<Factor, R, 7, pixels>));
    }
    template <class At>
    static V loadPairs(At&& at)
    {
        return _mm256_set_m128i(pairOf(at(2), at(3)), pairOf(at(0), at(1)));
    }
    template <class At>
    static V loadLanes(At&& at)
    {
        return _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(at(1))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(at(0))));
    }

private:
    // Sse2's twin, kept apart: a function both tables shared would be built
    // here for AVX2 too, and the linker might keep that copy for everyone.
    static __m128i pairOf(const uint32_t* a, const uint32_t* b)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    }
};
#endif

} // namespace platform::simd
