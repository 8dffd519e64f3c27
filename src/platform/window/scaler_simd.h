// SPDX-License-Identifier: MIT
#pragma once

// The scaler's vector loops, written once over a table of vector operations
// (platform/system/simd_ops.h) so that the same code serves SSE2 and AVX2. Each loop does
// whole registers only and returns how far it got; scaler.cpp finishes the
// rest of a row with the plain arithmetic, so the rules live in one place.
//
// Everything here is a template of the operations table and calls nothing
// outside it: a translation unit built for a wider instruction set then
// shares no out-of-line code with the others.

#include <array>
#include <cstdint>
#include <utility>

namespace platform::scaler_detail {

// One output column of a smooth row: its near neighbour's index in the
// source row (the far one follows it) and the weights of both, each repeated
// over a pixel's four channels.
struct alignas(16) ColumnTap {
    uint16_t weights[8]; // near x4, far x4; they sum to 256
    int32_t near;
};

// Sharp rows: each of `count` source words written `factor` times, returning
// how many source words were done.
template <class Ops, int Factor>
int expandRow(const uint32_t* src, int count, uint32_t* dst, int /*factor*/)
{
    constexpr int n = Ops::pixels;
    int i = 0;
    for (; i + n <= count; i += n) {
        const typename Ops::V v = Ops::load(src + i);
        [&]<int... R>(std::integer_sequence<int, R...>) {
            (Ops::store(dst + i * Factor + R * n, Ops::template expand<Factor, R>(v)), ...);
        }(std::make_integer_sequence<int, Factor> {});
    }
    return i;
}

// Factors beyond the unrolled ones (at least half a register, so a block runs
// at most into the next one): whole
// registers of one word, the last of each block running into the next block,
// which then writes its own; the row's last block is left to the caller.
template <class Ops>
int expandRowBy(const uint32_t* src, int count, uint32_t* dst, int factor)
{
    int i = 0;
    for (; i + 1 < count; ++i) {
        const typename Ops::V v = Ops::set32(src[i]);
        for (int j = 0; j < factor; j += Ops::pixels)
            Ops::store(dst + i * factor + j, v);
    }
    return i;
}

// Each channel (a * keep + b * weight + 128) >> 8 over widened 16-bit lanes;
// keep + weight = 256, so the sum stays below 65536.
template <class Ops>
inline typename Ops::V mix16(typename Ops::V a, typename Ops::V keep, typename Ops::V b, typename Ops::V weight)
{
    return Ops::template shiftRight16<8>(Ops::add16(Ops::add16(Ops::mul16(a, keep), Ops::mul16(b, weight)), Ops::set16(128)));
}

// Half a register of output words, in 16-bit lanes, from the source row.
template <class Ops>
inline typename Ops::V mixColumnsHalf(const uint32_t* row, const ColumnTap* taps)
{
    using V = typename Ops::V;
    // Each 128-bit half holds the neighbours of two taps, so each of its
    // widened halves one tap's near pixel then its far pixel, times their weights.
    const V pairs = Ops::loadPairs([&](int k) { return row + taps[k].near; });
    const V lo = Ops::mul16(Ops::widenLo(pairs), Ops::loadLanes([&](int half) { return taps[2 * half].weights; }));
    const V hi = Ops::mul16(Ops::widenHi(pairs), Ops::loadLanes([&](int half) { return taps[2 * half + 1].weights; }));
    const V sum = Ops::add16(Ops::lowHalves(lo, hi), Ops::highHalves(lo, hi));
    return Ops::template shiftRight16<8>(Ops::add16(sum, Ops::set16(128)));
}

// Smooth, first step: one word per tap from a source row (scaled across),
// returning how many were done.
template <class Ops>
int mixColumns(const uint32_t* row, const ColumnTap* taps, int count, uint32_t* dst)
{
    constexpr int half = Ops::pixels / 2;
    int i = 0;
    for (; i + Ops::pixels <= count; i += Ops::pixels)
        Ops::store(dst + i, Ops::packUnsigned16Ordered(mixColumnsHalf<Ops>(row, taps + i), mixColumnsHalf<Ops>(row, taps + i + half)));
    return i;
}

// Smooth, second step: two rows scaled across mixed word by word with the far
// row's `weight`, returning how many words were done.
template <class Ops>
int mixRows(const uint32_t* near, const uint32_t* far, int count, int weight, uint32_t* dst)
{
    using V = typename Ops::V;
    const V keepNear = Ops::set16(256 - weight);
    const V takeFar = Ops::set16(weight);
    int i = 0;
    for (; i + Ops::pixels <= count; i += Ops::pixels) {
        const V a = Ops::load(near + i);
        const V b = Ops::load(far + i);
        Ops::store(dst + i,
            Ops::packUnsigned16(mix16<Ops>(Ops::widenLo(a), keepNear, Ops::widenLo(b), takeFar),
                mix16<Ops>(Ops::widenHi(a), keepNear, Ops::widenHi(b), takeFar)));
    }
    return i;
}

// The loops of one instruction set.
struct Kernels {
    using Expand = int (*)(const uint32_t* src, int count, uint32_t* dst, int factor);
    std::array<Expand, 4> expand; // by 2, 3, 4, and by any larger factor
    int (*mixColumns)(const uint32_t* row, const ColumnTap* taps, int count, uint32_t* dst);
    int (*mixRows)(const uint32_t* near, const uint32_t* far, int count, int weight, uint32_t* dst);
};

template <class Ops>
constexpr Kernels kernelsOf()
{
    return { { &expandRow<Ops, 2>, &expandRow<Ops, 3>, &expandRow<Ops, 4>, &expandRowBy<Ops> }, &mixColumns<Ops>,
        &mixRows<Ops> };
}

// The AVX2 loops (scaler_avx2.cpp, in builds for x86-64 only). Call only when
// the processor has AVX2.
const Kernels& avx2Kernels();

} // namespace platform::scaler_detail
