#include "graphics/Blend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brix::blend {

namespace {

constexpr ARGB opaque = 0xFF000000u;

// Scales past 32768 give the same results as 32768 (any non-zero channel or
// alpha already saturates), so the loops may clamp them and stay in 32 bits.
constexpr int maxScale = 32768;
// Up to this scale every product of the SSE2 loops fits in 16 bits.
constexpr int maxSimdScale = 257;

struct Params {
    uint32_t alphaScale = 128;                 // 1..maxScale
    uint32_t scale[3] = { 128, 128, 128 };     // red, green, blue: 0..maxScale
};

uint32_t clampedScale(int scale) { return static_cast<uint32_t>(std::clamp(scale, 0, maxScale)); }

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

struct Cut {
    long x0, y0, x1, y1;
};

Cut cutToTarget(const platform::Rect& clip, const platform::Surface& target)
{
    return { std::max<long>(clip.left, 0), std::max<long>(clip.top, 0), std::min<long>(clip.right, target.width),
        std::min<long>(clip.bottom, target.height) };
}

// Intersects the source placed at (x, y) with the cut; false when nothing is covered.
bool cover(const Cut& cut, long x, long y, const Source& src, const platform::Surface& target, Job& job)
{
    const long left = std::max(cut.x0, x);
    const long top = std::max(cut.y0, y);
    const long right = std::min(cut.x1, x + src.width);
    const long bottom = std::min(cut.y1, y + src.height);
    if (left >= right || top >= bottom)
        return false;
    job.dst = target.pixels + top * target.stride + left;
    job.dstStride = target.stride;
    job.src = src.pixels + (top - y) * src.stride + (left - x);
    job.srcStride = src.stride;
    job.width = static_cast<int>(right - left);
    job.height = static_cast<int>(bottom - top);
    return true;
}

bool usable(const platform::Surface& target, const Source& src)
{
    return target.isValid() && src.pixels && src.width > 0 && src.height > 0;
}

// ---- One pixel at a time: the tails of the SSE2 rows, and scales too large for them.

inline uint32_t byteAt(ARGB w, int shift) { return (w >> shift) & 0xFFu; }

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
inline ARGB blendOne(ARGB s, ARGB d, const Params& p)
{
    const uint32_t sa = s >> 24;
    const uint32_t a = Faded ? (sa * p.alphaScale) >> 7 : sa;
    if constexpr (M == Mode::additive) {
        if (TargetTransparent && (d >> 24) == 0)
            return s;
        if (a == 0)
            return d;
        ARGB out = opaque;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            uint32_t x = byteAt(s, shift);
            if (a < 255)
                x = (x * a) >> 8;
            if constexpr (Tinted)
                x = (x * p.scale[i]) >> 7;
            out |= std::min(byteAt(d, shift) + x, 255u) << shift;
        }
        return out;
    } else {
        if (a >= 255) {
            if constexpr (!Tinted)
                return s;
            ARGB out = opaque;
            for (int i = 0; i < 3; ++i) {
                const int shift = 16 - 8 * i;
                out |= std::min((byteAt(s, shift) * p.scale[i]) >> 7, 255u) << shift;
            }
            return out;
        }
        if (a == 0)
            return d;
        if (TargetTransparent && (d >> 24) == 0)
            return s;
        ARGB out = opaque;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            uint32_t m = (byteAt(d, shift) * (256 - a) + byteAt(s, shift) * a) >> 8;
            if constexpr (Tinted)
                m = std::min((m * p.scale[i]) >> 7, 255u);
            out |= m << shift;
        }
        return out;
    }
}

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
void rowsScalar(const Job& job)
{
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        for (int x = 0; x < job.width; ++x)
            d[x] = blendOne<M, Tinted, Faded, TargetTransparent>(s[x], d[x], job.params);
    }
}

inline ARGB shadowOne(ARGB s, ARGB d, uint32_t alphaScale)
{
    const uint32_t k = std::min((s >> 24) * alphaScale >> 8, 256u);
    if (k == 0)
        return d;
    const uint32_t keep = 256 - k;
    return opaque | (byteAt(d, 16) * keep >> 8) << 16 | (byteAt(d, 8) * keep >> 8) << 8 | (byteAt(d, 0) * keep >> 8);
}

void shadowRowsScalar(const Job& job)
{
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        for (int x = 0; x < job.width; ++x)
            d[x] = shadowOne(s[x], d[x], job.params.alphaScale);
    }
}

// ---- Four pixels at a time. Channels are widened to 16 bits, two pixels per
// register; every product stays below 65536 while the scales are at most 257.

#if defined(__SSE2__)

struct Simd {
    __m128i alphaScale;                        // 16-bit lanes, all the alpha scale
    __m128i scales;                            // 16-bit lanes: blue, green, red, 0, twice
};

Simd simdOf(const Params& p)
{
    const auto b = static_cast<short>(p.scale[2]);
    const auto g = static_cast<short>(p.scale[1]);
    const auto r = static_cast<short>(p.scale[0]);
    return { _mm_set1_epi16(static_cast<short>(p.alphaScale)), _mm_setr_epi16(b, g, r, 0, b, g, r, 0) };
}

inline __m128i select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

inline int allLanes(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// The effective alpha of each of two widened pixels in its four channel
// lanes, with a full source (255, or anything above after a fade) counted as
// 256: then the mix (d * (256 - a) + s * a) >> 8 and the additive share
// (s * a) >> 8 both give the source exactly, and a = 0 gives the target
// exactly, so the loops need no per-pixel choice between the three cases.
template <bool Faded>
inline __m128i effectiveAlpha(__m128i wideSource, const Simd& q)
{
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wideSource, 0xFF), 0xFF);
    if constexpr (Faded)
        a = _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(a, q.alphaScale), 7), _mm_set1_epi16(255));
    return _mm_sub_epi16(a, _mm_cmpeq_epi16(a, _mm_set1_epi16(255)));
}

// A mask of whole pixels from the 16-bit lanes of two widened halves.
inline __m128i pixelMask(__m128i lo, __m128i hi) { return _mm_packs_epi16(lo, hi); }

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
inline __m128i blend4(__m128i s, __m128i d, const Simd& q)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i sLo = _mm_unpacklo_epi8(s, zero);
    const __m128i sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i aLo = effectiveAlpha<Faded>(sLo, q);
    const __m128i aHi = effectiveAlpha<Faded>(sHi, q);
    const __m128i none = Faded ? pixelMask(_mm_cmpeq_epi16(aLo, zero), _mm_cmpeq_epi16(aHi, zero))
                               : _mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), zero);
    const __m128i clearTarget = _mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), zero);

    if constexpr (M == Mode::additive) {
        __m128i xLo = _mm_srli_epi16(_mm_mullo_epi16(sLo, aLo), 8);
        __m128i xHi = _mm_srli_epi16(_mm_mullo_epi16(sHi, aHi), 8);
        if constexpr (Tinted) {
            xLo = _mm_srli_epi16(_mm_mullo_epi16(xLo, q.scales), 7);
            xHi = _mm_srli_epi16(_mm_mullo_epi16(xHi, q.scales), 7);
        }
        // Saturating the addend to 255 first leaves clamp(d + x) unchanged.
        __m128i result = _mm_or_si128(_mm_adds_epu8(d, _mm_packus_epi16(xLo, xHi)), _mm_andnot_si128(none, alphaBits));
        if constexpr (TargetTransparent)
            result = select(clearTarget, s, result);
        return result;
    } else {
        const __m128i dLo = _mm_unpacklo_epi8(d, zero);
        const __m128i dHi = _mm_unpackhi_epi8(d, zero);
        // d * (256 - a) + s * a = d * 256 + (s - d) * a lies in 0..65280, so
        // 16-bit arithmetic that wraps on the way still lands on it exactly.
        __m128i mLo = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(dLo, 8), _mm_mullo_epi16(_mm_sub_epi16(sLo, dLo), aLo)), 8);
        __m128i mHi = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(dHi, 8), _mm_mullo_epi16(_mm_sub_epi16(sHi, dHi), aHi)), 8);
        if constexpr (Tinted) {
            mLo = _mm_srli_epi16(_mm_mullo_epi16(mLo, q.scales), 7);
            mHi = _mm_srli_epi16(_mm_mullo_epi16(mHi, q.scales), 7);
            // The tint must not reach pixels the source leaves alone.
            __m128i result = select(none, d, _mm_or_si128(_mm_packus_epi16(mLo, mHi), alphaBits));
            if constexpr (TargetTransparent) {
                const __m128i full = pixelMask(_mm_cmpeq_epi16(aLo, k256), _mm_cmpeq_epi16(aHi, k256));
                result = select(_mm_andnot_si128(_mm_or_si128(none, full), clearTarget), s, result);
            }
            return result;
        } else {
            __m128i keepAlpha = none;
            if constexpr (Faded) // a faded-up source of partial alpha is copied with its own alpha
                keepAlpha = _mm_or_si128(keepAlpha, pixelMask(_mm_cmpeq_epi16(aLo, k256), _mm_cmpeq_epi16(aHi, k256)));
            __m128i result = _mm_or_si128(_mm_packus_epi16(mLo, mHi), _mm_andnot_si128(keepAlpha, alphaBits));
            if constexpr (TargetTransparent)
                result = select(_mm_andnot_si128(none, clearTarget), s, result);
            return result;
        }
    }
}

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
void rowsSSE2(const Job& job)
{
    const Simd q = simdOf(job.params);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    const int width = job.width;
    const int height = job.height;
    for (int y = 0; y < height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        int x = 0;
        // Eight pixels a step: whole blocks of clear source skip the
        // arithmetic and whole blocks of solid source are stored as they are
        // (an additive draw onto a transparent target must see every pixel).
        for (; x + 8 <= width; x += 8) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 4));
            if constexpr (M == Mode::normal || !TargetTransparent) {
                const __m128i a0 = _mm_and_si128(s0, alphaBits);
                const __m128i a1 = _mm_and_si128(s1, alphaBits);
                if (allLanes(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), zero)))
                    continue;
                if constexpr (M == Mode::normal && !Tinted && !Faded) {
                    if (allLanes(_mm_cmpeq_epi32(_mm_and_si128(a0, a1), alphaBits))) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), s0);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), s1);
                        continue;
                    }
                }
            }
            const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blend4<M, Tinted, Faded, TargetTransparent>(s0, d0, q));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), blend4<M, Tinted, Faded, TargetTransparent>(s1, d1, q));
        }
        for (; x + 4 <= width; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blend4<M, Tinted, Faded, TargetTransparent>(sv, dv, q));
        }
        if (x < width) {
            // The last one to three pixels as one block, padded with clear
            // source; only the real pixels go back.
            const size_t bytes = static_cast<size_t>(width - x) * sizeof(ARGB);
            alignas(16) ARGB sb[4] = {};
            alignas(16) ARGB db[4] = {};
            std::memcpy(sb, s + x, bytes);
            std::memcpy(db, d + x, bytes);
            _mm_store_si128(reinterpret_cast<__m128i*>(db),
                blend4<M, Tinted, Faded, TargetTransparent>(_mm_load_si128(reinterpret_cast<const __m128i*>(sb)),
                    _mm_load_si128(reinterpret_cast<const __m128i*>(db)), q));
            std::memcpy(d + x, db, bytes);
        }
    }
}

// k = (sa * alphaScale) >> 8 in the channel lanes; where it is 0 the
// product d * (256 - k) >> 8 is the target itself, so only the alpha byte
// needs telling apart.
inline __m128i shadow4(__m128i s, __m128i d, __m128i scale)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    auto half = [&](__m128i wideSource, __m128i wideTarget, __m128i& kZero) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wideSource, 0xFF), 0xFF);
        const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(a, scale), 8);
        kZero = _mm_cmpeq_epi16(k, zero);
        return _mm_srli_epi16(_mm_mullo_epi16(wideTarget, _mm_sub_epi16(k256, k)), 8);
    };
    __m128i zeroLo;
    __m128i zeroHi;
    const __m128i rLo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), zeroLo);
    const __m128i rHi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), zeroHi);
    return _mm_or_si128(_mm_packus_epi16(rLo, rHi),
        _mm_andnot_si128(pixelMask(zeroLo, zeroHi), _mm_set1_epi32(static_cast<int>(opaque))));
}

void shadowRowsSSE2(const Job& job)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    const __m128i scale = _mm_set1_epi16(static_cast<short>(job.params.alphaScale));
    const int width = job.width;
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 4));
            if (allLanes(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(s0, s1), alphaBits), zero)))
                continue;
            const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), shadow4(s0, d0, scale));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), shadow4(s1, d1, scale));
        }
        for (; x + 4 <= width; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), shadow4(sv, dv, scale));
        }
        for (; x < width; ++x)
            d[x] = shadowOne(s[x], d[x], job.params.alphaScale);
    }
}

#endif // __SSE2__

// ---- Choosing the loop once per blit.

using Runner = void (*)(const Job&);

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
void runRows(const Job& job)
{
#if defined(__SSE2__)
    if (job.simd) {
        rowsSSE2<M, Tinted, Faded, TargetTransparent>(job);
        return;
    }
#endif
    rowsScalar<M, Tinted, Faded, TargetTransparent>(job);
}

template <int I>
constexpr Runner runnerAt()
{
    return &runRows<(I & 8) ? Mode::additive : Mode::normal, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>;
}

template <int... I>
constexpr std::array<Runner, sizeof...(I)> makeRunners(std::integer_sequence<int, I...>)
{
    return { runnerAt<I>()... };
}

constexpr auto runners = makeRunners(std::make_integer_sequence<int, 16> {});

void runShadow(const Job& job)
{
#if defined(__SSE2__)
    if (job.simd) {
        shadowRowsSSE2(job);
        return;
    }
#endif
    shadowRowsScalar(job);
}

void shadowWithin(const platform::Surface& target, const Source& src, long x, long y, const Cut& cut, int alphaScale)
{
    Job job;
    if (!cover(cut, x, y, src, target, job))
        return;
    job.params.alphaScale = clampedScale(alphaScale);
    job.simd = alphaScale <= maxSimdScale;
    runShadow(job);
}

} // namespace

void drawImage(const platform::Surface& target, bool targetTransparent, const Source& src, int x, int y,
    const platform::Rect& clip, const Effects& effects, Mode mode)
{
    if (effects.alphaScale <= 0 || !usable(target, src))
        return;
    const Cut cut = cutToTarget(clip, target);
    if (effects.shadowOn)
        shadowWithin(target, src, static_cast<long>(x) + effects.shadowDX, static_cast<long>(y) + effects.shadowDY, cut,
            effects.alphaScale);
    Job job;
    if (!cover(cut, x, y, src, target, job))
        return;
    job.params.alphaScale = clampedScale(effects.alphaScale);
    job.params.scale[0] = clampedScale(effects.redScale);
    job.params.scale[1] = clampedScale(effects.greenScale);
    job.params.scale[2] = clampedScale(effects.blueScale);
    const bool tinted = effects.isTinted();
    const bool faded = effects.alphaScale != 128;
    job.simd = effects.alphaScale <= maxSimdScale
        && (!tinted
            || (effects.redScale <= maxSimdScale && effects.greenScale <= maxSimdScale
                && effects.blueScale <= maxSimdScale));
    const int index = (mode == Mode::additive ? 8 : 0) | (tinted ? 4 : 0) | (faded ? 2 : 0) | (targetTransparent ? 1 : 0);
    runners[static_cast<size_t>(index)](job);
}

void drawShadow(const platform::Surface& target, const Source& src, int x, int y, const platform::Rect& clip,
    int alphaScale)
{
    if (alphaScale <= 0 || !usable(target, src))
        return;
    shadowWithin(target, src, x, y, cutToTarget(clip, target), alphaScale);
}

void fill(const platform::Surface& target, const platform::Rect& area, ARGB word)
{
    if (!target.isValid())
        return;
    const Cut cut = cutToTarget(area, target);
    for (long y = cut.y0; y < cut.y1; ++y) {
        ARGB* row = target.pixels + y * target.stride;
        std::fill(row + cut.x0, row + cut.x1, word);
    }
}

// ---- The reference: every rule written out once, one pixel at a time.

namespace reference {

namespace {

long channelOf(ARGB w, int shift) { return (w >> shift) & 0xFF; }

long colourScale(const Effects& e, int shift)
{
    const int scale = shift == 16 ? e.redScale : shift == 8 ? e.greenScale : e.blueScale;
    return std::max(scale, 0);
}

ARGB compose(long r, long g, long b) { return opaque | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | static_cast<ARGB>(b); }

ARGB pixelRule(ARGB s, ARGB d, bool targetTransparent, const Effects& e, Mode mode)
{
    const long sa = s >> 24;
    const bool tinted = e.isTinted();
    const long a = (e.alphaScale == 128 && !tinted) ? sa : (sa * e.alphaScale) >> 7;
    const bool daZero = (d >> 24) == 0;
    long out[3];
    const int shifts[3] = { 16, 8, 0 };
    if (mode == Mode::additive) {
        if (targetTransparent && daZero)
            return s;
        if (a == 0)
            return d;
        for (int i = 0; i < 3; ++i) {
            const long sc = channelOf(s, shifts[i]);
            long add = a >= 255 ? sc : (sc * a) >> 8;
            if (tinted)
                add = (add * colourScale(e, shifts[i])) >> 7;
            out[i] = std::min(channelOf(d, shifts[i]) + add, 255L);
        }
        return compose(out[0], out[1], out[2]);
    }
    if (a >= 255) {
        if (!tinted)
            return s;
        for (int i = 0; i < 3; ++i)
            out[i] = std::min((channelOf(s, shifts[i]) * colourScale(e, shifts[i])) >> 7, 255L);
        return compose(out[0], out[1], out[2]);
    }
    if (a == 0)
        return d;
    if (targetTransparent && daZero)
        return s;
    for (int i = 0; i < 3; ++i) {
        long m = (channelOf(d, shifts[i]) * (256 - a) + channelOf(s, shifts[i]) * a) >> 8;
        if (tinted)
            m = std::min((m * colourScale(e, shifts[i])) >> 7, 255L);
        out[i] = m;
    }
    return compose(out[0], out[1], out[2]);
}

// Calls paint(target pixel, source pixel) for every source pixel placed at
// (x, y) that lands inside the clip cut to the target.
template <class Paint>
void eachCovered(const platform::Surface& target, const Source& src, long x, long y, const platform::Rect& clip, Paint paint)
{
    const long x0 = std::max<long>(clip.left, 0);
    const long y0 = std::max<long>(clip.top, 0);
    const long x1 = std::min<long>(clip.right, target.width);
    const long y1 = std::min<long>(clip.bottom, target.height);
    for (long v = 0; v < src.height; ++v)
        for (long u = 0; u < src.width; ++u) {
            const long tx = x + u;
            const long ty = y + v;
            if (tx >= x0 && tx < x1 && ty >= y0 && ty < y1)
                paint(target.pixels[ty * target.stride + tx], src.pixels[v * src.stride + u]);
        }
}

void shadowAt(const platform::Surface& target, const Source& src, long x, long y, const platform::Rect& clip, int alphaScale)
{
    eachCovered(target, src, x, y, clip, [&](ARGB& d, ARGB s) {
        const long k = std::min(((s >> 24) * static_cast<long>(alphaScale)) >> 8, 256L);
        if (k > 0)
            d = compose((channelOf(d, 16) * (256 - k)) >> 8, (channelOf(d, 8) * (256 - k)) >> 8,
                (channelOf(d, 0) * (256 - k)) >> 8);
    });
}

} // namespace

void drawImage(const platform::Surface& target, bool targetTransparent, const Source& src, int x, int y,
    const platform::Rect& clip, const Effects& effects, Mode mode)
{
    if (effects.alphaScale <= 0 || !usable(target, src))
        return;
    if (effects.shadowOn)
        shadowAt(target, src, static_cast<long>(x) + effects.shadowDX, static_cast<long>(y) + effects.shadowDY, clip,
            effects.alphaScale);
    eachCovered(target, src, x, y, clip, [&](ARGB& d, ARGB s) { d = pixelRule(s, d, targetTransparent, effects, mode); });
}

void drawShadow(const platform::Surface& target, const Source& src, int x, int y, const platform::Rect& clip,
    int alphaScale)
{
    if (alphaScale <= 0 || !usable(target, src))
        return;
    shadowAt(target, src, x, y, clip, alphaScale);
}

} // namespace reference

} // namespace brix::blend
