// SPDX-License-Identifier: MIT
#pragma once

// The vector blend loops, written once over a table of vector operations
// (platform/system/simd_ops.h) so that the same code serves SSE2 (four pixels
// a register) and AVX2 (eight).
// Channels are widened to 16 bits, two pixels per 128-bit lane; every
// product stays below 65536 while the scales are at most maxSimdScale.
//
// Everything here is a template of the operations table, and the loops call
// nothing outside it: a translation unit built for a wider instruction set
// then shares no out-of-line code with the others.

#include "graphics/BlendJob.h"
#include "graphics/Blend.h"

#include <array>
#include <utility>

namespace brix::blend::detail {

template <class Ops>
struct Simd {
    typename Ops::V alphaScale; // 16-bit lanes, all the alpha scale
    typename Ops::V scales;     // 16-bit lanes: blue, green, red, 0, repeated
};

template <class Ops>
inline Simd<Ops> simdOf(const Params& p)
{
    return { Ops::set16(static_cast<int>(p.alphaScale)),
        Ops::set16x4(static_cast<short>(p.scale[2]), static_cast<short>(p.scale[1]), static_cast<short>(p.scale[0]), 0) };
}

template <class Ops>
inline typename Ops::V select(typename Ops::V mask, typename Ops::V whenSet, typename Ops::V otherwise)
{
    return Ops::orBits(Ops::andBits(mask, whenSet), Ops::andNot(mask, otherwise));
}

// The effective alpha of each widened pixel in its four channel lanes, with a
// full source (255, or anything above after a fade) counted as 256: then the
// mix (d * (256 - a) + s * a) >> 8 and the additive share (s * a) >> 8 both
// give the source exactly, and a = 0 gives the target exactly, so the loops
// need no per-pixel choice between the three cases.
template <class Ops, bool Faded>
inline typename Ops::V effectiveAlpha(typename Ops::V wideSource, const Simd<Ops>& q)
{
    typename Ops::V a = Ops::spreadTop16(wideSource);
    if constexpr (Faded)
        a = Ops::min16(Ops::template shiftRight16<7>(Ops::mul16(a, q.alphaScale)), Ops::set16(255));
    return Ops::sub16(a, Ops::equal16(a, Ops::set16(255)));
}

// A mask of whole pixels from the 16-bit lanes of two widened halves.
template <class Ops>
inline typename Ops::V pixelMask(typename Ops::V lo, typename Ops::V hi)
{
    return Ops::packSigned16(lo, hi);
}

template <class Ops, Mode M, bool Tinted, bool Faded, bool TargetTransparent>
inline typename Ops::V blendBlock(typename Ops::V s, typename Ops::V d, const Simd<Ops>& q)
{
    using V = typename Ops::V;
    const V zero = Ops::zero();
    const V alphaBits = Ops::set32(opaque);
    const V k256 = Ops::set16(256);
    const V sLo = Ops::widenLo(s);
    const V sHi = Ops::widenHi(s);
    const V aLo = effectiveAlpha<Ops, Faded>(sLo, q);
    const V aHi = effectiveAlpha<Ops, Faded>(sHi, q);
    const V none = Faded ? pixelMask<Ops>(Ops::equal16(aLo, zero), Ops::equal16(aHi, zero))
                         : Ops::equal32(Ops::andBits(s, alphaBits), zero);
    const V clearTarget = Ops::equal32(Ops::andBits(d, alphaBits), zero);

    if constexpr (M == Mode::additive) {
        V xLo = Ops::template shiftRight16<8>(Ops::mul16(sLo, aLo));
        V xHi = Ops::template shiftRight16<8>(Ops::mul16(sHi, aHi));
        if constexpr (Tinted) {
            xLo = Ops::template shiftRight16<7>(Ops::mul16(xLo, q.scales));
            xHi = Ops::template shiftRight16<7>(Ops::mul16(xHi, q.scales));
        }
        // Saturating the addend to 255 first leaves clamp(d + x) unchanged.
        V result = Ops::orBits(Ops::addSaturated8(d, Ops::packUnsigned16(xLo, xHi)), Ops::andNot(none, alphaBits));
        if constexpr (TargetTransparent)
            result = select<Ops>(clearTarget, s, result);
        return result;
    } else {
        const V dLo = Ops::widenLo(d);
        const V dHi = Ops::widenHi(d);
        // d * (256 - a) + s * a = d * 256 + (s - d) * a lies in 0..65280, so
        // 16-bit arithmetic that wraps on the way still lands on it exactly.
        V mLo = Ops::template shiftRight16<8>(
            Ops::add16(Ops::template shiftLeft16<8>(dLo), Ops::mul16(Ops::sub16(sLo, dLo), aLo)));
        V mHi = Ops::template shiftRight16<8>(
            Ops::add16(Ops::template shiftLeft16<8>(dHi), Ops::mul16(Ops::sub16(sHi, dHi), aHi)));
        if constexpr (Tinted) {
            mLo = Ops::template shiftRight16<7>(Ops::mul16(mLo, q.scales));
            mHi = Ops::template shiftRight16<7>(Ops::mul16(mHi, q.scales));
            // The tint must not reach pixels the source leaves alone.
            V result = select<Ops>(none, d, Ops::orBits(Ops::packUnsigned16(mLo, mHi), alphaBits));
            if constexpr (TargetTransparent) {
                const V full = pixelMask<Ops>(Ops::equal16(aLo, k256), Ops::equal16(aHi, k256));
                result = select<Ops>(Ops::andNot(Ops::orBits(none, full), clearTarget), s, result);
            }
            return result;
        } else {
            V keepAlpha = none;
            if constexpr (Faded) // a faded-up source of partial alpha is copied with its own alpha
                keepAlpha = Ops::orBits(keepAlpha, pixelMask<Ops>(Ops::equal16(aLo, k256), Ops::equal16(aHi, k256)));
            V result = Ops::orBits(Ops::packUnsigned16(mLo, mHi), Ops::andNot(keepAlpha, alphaBits));
            if constexpr (TargetTransparent)
                result = select<Ops>(Ops::andNot(none, clearTarget), s, result);
            return result;
        }
    }
}

// Applies block(s, d) to the last pixels of a row, fewer than one register,
// padded with clear source; only the real pixels go back.
template <class Ops, class Block>
inline void blendTail(ARGB* d, const ARGB* s, int count, Block&& block)
{
    alignas(32) ARGB sb[Ops::pixels] = {};
    alignas(32) ARGB db[Ops::pixels] = {};
    for (int i = 0; i < count; ++i) {
        sb[i] = s[i];
        db[i] = d[i];
    }
    Ops::store(db, block(Ops::load(sb), Ops::load(db)));
    for (int i = 0; i < count; ++i)
        d[i] = db[i];
}

// What the row walk may do with two registers of source instead of blending.
enum class Shortcut {
    none,
    skip,
    store
};

// Walks the rows two registers a step, then one, then the tail.
// shortcut(s0, s1) lets whole blocks of clear source be skipped and whole
// blocks of solid source be stored as they are; block(s, d) blends the rest.
template <class Ops, class ShortcutFn, class Block>
inline void walkRows(const Job& job, ShortcutFn&& shortcut, Block&& block)
{
    using V = typename Ops::V;
    constexpr int n = Ops::pixels;
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        int x = 0;
        for (; x + 2 * n <= job.width; x += 2 * n) {
            const V s0 = Ops::load(s + x);
            const V s1 = Ops::load(s + x + n);
            const Shortcut taken = shortcut(s0, s1);
            if (taken == Shortcut::skip)
                continue;
            if (taken == Shortcut::store) {
                Ops::store(d + x, s0);
                Ops::store(d + x + n, s1);
                continue;
            }
            Ops::store(d + x, block(s0, Ops::load(d + x)));
            Ops::store(d + x + n, block(s1, Ops::load(d + x + n)));
        }
        for (; x + n <= job.width; x += n)
            Ops::store(d + x, block(Ops::load(s + x), Ops::load(d + x)));
        if (x < job.width)
            blendTail<Ops>(d + x, s + x, job.width - x, block);
    }
}

template <class Ops, Mode M, bool Tinted, bool Faded, bool TargetTransparent>
void blendRows(const Job& job)
{
    using V = typename Ops::V;
    const Simd<Ops> q = simdOf<Ops>(job.params);
    const V zero = Ops::zero();
    const V alphaBits = Ops::set32(opaque);
    // An additive draw onto a transparent target must see every pixel.
    auto shortcut = [&](V s0, V s1) {
        if constexpr (M == Mode::normal || !TargetTransparent) {
            const V a0 = Ops::andBits(s0, alphaBits);
            const V a1 = Ops::andBits(s1, alphaBits);
            if (Ops::allSet(Ops::equal32(Ops::orBits(a0, a1), zero)))
                return Shortcut::skip;
            if constexpr (M == Mode::normal && !Tinted && !Faded) {
                if (Ops::allSet(Ops::equal32(Ops::andBits(a0, a1), alphaBits)))
                    return Shortcut::store;
            }
        }
        return Shortcut::none;
    };
    walkRows<Ops>(job, shortcut, [&](V s, V d) { return blendBlock<Ops, M, Tinted, Faded, TargetTransparent>(s, d, q); });
}

// k = (sa * alphaScale) >> 8 in the channel lanes; where it is 0 the
// product d * (256 - k) >> 8 is the target itself, so only the alpha byte
// needs telling apart.
template <class Ops>
inline typename Ops::V shadowBlock(typename Ops::V s, typename Ops::V d, typename Ops::V scale)
{
    using V = typename Ops::V;
    const V zero = Ops::zero();
    const V k256 = Ops::set16(256);
    auto half = [&](V wideSource, V wideTarget, V& kZero) {
        const V k = Ops::template shiftRight16<8>(Ops::mul16(Ops::spreadTop16(wideSource), scale));
        kZero = Ops::equal16(k, zero);
        return Ops::template shiftRight16<8>(Ops::mul16(wideTarget, Ops::sub16(k256, k)));
    };
    V zeroLo;
    V zeroHi;
    const V rLo = half(Ops::widenLo(s), Ops::widenLo(d), zeroLo);
    const V rHi = half(Ops::widenHi(s), Ops::widenHi(d), zeroHi);
    return Ops::orBits(Ops::packUnsigned16(rLo, rHi), Ops::andNot(pixelMask<Ops>(zeroLo, zeroHi), Ops::set32(opaque)));
}

template <class Ops>
void shadowRows(const Job& job)
{
    using V = typename Ops::V;
    const V zero = Ops::zero();
    const V alphaBits = Ops::set32(opaque);
    const V scale = Ops::set16(static_cast<int>(job.params.alphaScale));
    auto shortcut = [&](V s0, V s1) {
        return Ops::allSet(Ops::equal32(Ops::andBits(Ops::orBits(s0, s1), alphaBits), zero)) ? Shortcut::skip
                                                                                             : Shortcut::none;
    };
    walkRows<Ops>(job, shortcut, [&](V s, V d) { return shadowBlock<Ops>(s, d, scale); });
}

// The sixteen blend loops and the shadow loop of one instruction set.
using Runner = void (*)(const Job&);

template <class Ops>
struct LoopTable {
    template <int I>
    static constexpr Runner at()
    {
        return &blendRows < Ops, (I & 8) ? Mode::additive : Mode::normal, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0 > ;
    }
    template <int... I>
    static constexpr std::array<Runner, sizeof...(I)> make(std::integer_sequence<int, I...>)
    {
        return { at<I>()... };
    }
};

// The loops of one instruction set: blend loops by loopIndex, and the shadow.
struct VectorLoops {
    std::array<Runner, 16> blend;
    Runner shadow;
};

// The AVX2 loops (BlendAvx2.cpp, in builds for x86-64 only). Call only when
// the processor has AVX2.
const VectorLoops& avx2Loops();

// Index of a blend loop: additive 8, tinted 4, faded 2, target transparent 1.
constexpr int loopIndex(Mode mode, bool tinted, bool faded, bool targetTransparent)
{
    return (mode == Mode::additive ? 8 : 0) | (tinted ? 4 : 0) | (faded ? 2 : 0) | (targetTransparent ? 1 : 0);
}

} // namespace brix::blend::detail
