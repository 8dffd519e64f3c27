// SPDX-License-Identifier: MIT
#pragma once

// The vector operations the scaler's loops are written in, one table per
// instruction set: static functions over one register type, `pixels` words a
// register. The AVX2 table is compiled only into the translation unit built
// for AVX2. Operations on 16-bit lanes work within each 128-bit half, as the
// instructions do; only `expand`, `pairs`, `weights` and `packHalves` look
// across halves.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace platform::scaler_detail {

// One output column of a smooth row: its near neighbour's index in the
// source row (the far one follows it) and the weights of both, each repeated
// over a pixel's four channels.
struct alignas(16) ColumnTap {
    uint16_t weights[8]; // near x4, far x4; they sum to 256
    int32_t near;
};

// Output word J of register R when a register of source words is widened by
// `factor`: (R * pixels + J) / factor.
template <int Factor, int R, int J, int Pixels>
inline constexpr int expandedFrom = (R * Pixels + J) / Factor;

#if defined(__SSE2__)
struct Sse2Ops {
    using V = __m128i;
    static constexpr int pixels = 4;

    static V load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }

    // Register R of the words of v each repeated Factor times.
    template <int Factor, int R>
    static V expand(V v)
    {
        constexpr int order = expandedFrom<Factor, R, 0, pixels> | expandedFrom<Factor, R, 1, pixels> << 2
            | expandedFrom<Factor, R, 2, pixels> << 4 | expandedFrom<Factor, R, 3, pixels> << 6;
        return _mm_shuffle_epi32(v, order);
    }

    static V widenLo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static V widenHi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static V pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V shiftRight16By8(V v) { return _mm_srli_epi16(v, 8); }
    static V lowHalves(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V highHalves(V a, V b) { return _mm_unpackhi_epi64(a, b); }

    // The two neighbours of taps 0 and 1, in that order.
    static V pairs(const uint32_t* row, const ColumnTap* taps)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[0].near)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[1].near)));
    }
    // The weights of the taps whose neighbours widenLo (parity 0) or widenHi (1) of pairs gives.
    static V weights(const ColumnTap* taps, int parity)
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(taps[parity].weights));
    }
    // Words from the 16-bit lanes of two results of half a register each, first then second.
    static V packHalves(V first, V second) { return _mm_packus_epi16(first, second); }
};
#endif

#if defined(__AVX2__)
struct Avx2Ops {
    using V = __m256i;
    static constexpr int pixels = 8;

    static V load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }

    template <int Factor, int R>
    static V expand(V v)
    {
        return _mm256_permutevar8x32_epi32(v,
            _mm256_setr_epi32(expandedFrom<Factor, R, 0, pixels>, expandedFrom<Factor, R, 1, pixels>,
                expandedFrom<Factor, R, 2, pixels>, expandedFrom<Factor, R, 3, pixels>, expandedFrom<Factor, R, 4, pixels>,
                expandedFrom<Factor, R, 5, pixels>, expandedFrom<Factor, R, 6, pixels>, expandedFrom<Factor, R, 7, pixels>));
    }

    static V widenLo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static V widenHi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static V pack16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V shiftRight16By8(V v) { return _mm256_srli_epi16(v, 8); }
    static V lowHalves(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V highHalves(V a, V b) { return _mm256_unpackhi_epi64(a, b); }

    // The neighbours of taps 0 and 1 in the low half, of taps 2 and 3 in the high half.
    static V pairs(const uint32_t* row, const ColumnTap* taps)
    {
        return _mm256_set_m128i(pairOf(row, taps + 2), pairOf(row, taps));
    }
    static V weights(const ColumnTap* taps, int parity)
    {
        return _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(taps[2 + parity].weights)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(taps[parity].weights)));
    }
    // The halves hold results 0-1 | 2-3 and 4-5 | 6-7; packing interleaves them by 64 bits.
    static V packHalves(V first, V second)
    {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    }

private:
    static __m128i pairOf(const uint32_t* row, const ColumnTap* taps)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[0].near)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[1].near)));
    }
};
#endif

} // namespace platform::scaler_detail
