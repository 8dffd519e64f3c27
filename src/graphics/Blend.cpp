#include "graphics/Blend.h"

#include <algorithm>
#include <array>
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
    __m128i alphaScale;                        // the scale in the low half of each 32-bit lane
    __m128i scales;                            // 16-bit lanes: blue, green, red, 0, twice
};

Simd simdOf(const Params& p)
{
    return { _mm_set1_epi32(static_cast<int>(p.alphaScale)),
        _mm_setr_epi16(static_cast<short>(p.scale[2]), static_cast<short>(p.scale[1]), static_cast<short>(p.scale[0]), 0,
            static_cast<short>(p.scale[2]), static_cast<short>(p.scale[1]), static_cast<short>(p.scale[0]), 0) };
}

inline __m128i select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

inline int allLanes(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
inline __m128i blend4(__m128i s, __m128i d, const Simd& q)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    __m128i a = _mm_srli_epi32(s, 24);
    if constexpr (Faded)
        a = _mm_srli_epi32(_mm_mullo_epi16(a, q.alphaScale), 7);
    const __m128i full = _mm_cmpgt_epi32(a, _mm_set1_epi32(254));
    const __m128i none = _mm_cmpeq_epi32(a, zero);

    // a of each pixel in its four 16-bit channel lanes.
    __m128i a16 = _mm_packs_epi32(a, a);
    a16 = _mm_unpacklo_epi16(a16, a16);
    const __m128i aLo = _mm_unpacklo_epi32(a16, a16);
    const __m128i aHi = _mm_unpackhi_epi32(a16, a16);
    const __m128i sLo = _mm_unpacklo_epi8(s, zero);
    const __m128i sHi = _mm_unpackhi_epi8(s, zero);

    if constexpr (M == Mode::additive) {
        const __m128i fullLo = _mm_unpacklo_epi32(full, full);
        const __m128i fullHi = _mm_unpackhi_epi32(full, full);
        __m128i xLo = select(fullLo, sLo, _mm_srli_epi16(_mm_mullo_epi16(sLo, aLo), 8));
        __m128i xHi = select(fullHi, sHi, _mm_srli_epi16(_mm_mullo_epi16(sHi, aHi), 8));
        if constexpr (Tinted) {
            xLo = _mm_srli_epi16(_mm_mullo_epi16(xLo, q.scales), 7);
            xHi = _mm_srli_epi16(_mm_mullo_epi16(xHi, q.scales), 7);
        }
        // Saturating the addend to 255 first leaves clamp(d + x) unchanged.
        __m128i result = _mm_or_si128(_mm_adds_epu8(d, _mm_packus_epi16(xLo, xHi)), alphaBits);
        result = select(none, d, result);
        if constexpr (TargetTransparent)
            result = select(_mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), zero), s, result);
        return result;
    } else {
        const __m128i dLo = _mm_unpacklo_epi8(d, zero);
        const __m128i dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i k256 = _mm_set1_epi16(256);
        __m128i mLo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(k256, aLo)), _mm_mullo_epi16(sLo, aLo)), 8);
        __m128i mHi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(k256, aHi)), _mm_mullo_epi16(sHi, aHi)), 8);
        __m128i result;
        if constexpr (Tinted) {
            mLo = select(_mm_unpacklo_epi32(full, full), sLo, mLo);
            mHi = select(_mm_unpackhi_epi32(full, full), sHi, mHi);
            mLo = _mm_srli_epi16(_mm_mullo_epi16(mLo, q.scales), 7);
            mHi = _mm_srli_epi16(_mm_mullo_epi16(mHi, q.scales), 7);
            result = _mm_or_si128(_mm_packus_epi16(mLo, mHi), alphaBits);
            if constexpr (TargetTransparent)
                result = select(_mm_andnot_si128(full, _mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), zero)), s, result);
        } else {
            result = _mm_or_si128(_mm_packus_epi16(mLo, mHi), alphaBits);
            __m128i takeSource = full;
            if constexpr (TargetTransparent)
                takeSource = _mm_or_si128(takeSource, _mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), zero));
            result = select(takeSource, s, result);
        }
        return select(none, d, result);
    }
}

template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
void rowsSSE2(const Job& job)
{
    const Simd q = simdOf(job.params);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        int x = 0;
        for (; x + 4 <= job.width; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            // Whole blocks of clear or solid source skip the arithmetic; an
            // additive draw onto a transparent target must look at every pixel.
            if constexpr (M == Mode::normal || !TargetTransparent) {
                const __m128i sAlpha = _mm_and_si128(sv, alphaBits);
                if (allLanes(_mm_cmpeq_epi32(sAlpha, zero)))
                    continue;
                if constexpr (M == Mode::normal && !Tinted && !Faded) {
                    if (allLanes(_mm_cmpeq_epi32(sAlpha, alphaBits))) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                        continue;
                    }
                }
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blend4<M, Tinted, Faded, TargetTransparent>(sv, dv, q));
        }
        for (; x < job.width; ++x)
            d[x] = blendOne<M, Tinted, Faded, TargetTransparent>(s[x], d[x], job.params);
    }
}

void shadowRowsSSE2(const Job& job)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(opaque));
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i scale = _mm_set1_epi32(static_cast<int>(job.params.alphaScale));
    for (int y = 0; y < job.height; ++y) {
        ARGB* d = job.dst + y * job.dstStride;
        const ARGB* s = job.src + y * job.srcStride;
        int x = 0;
        for (; x + 4 <= job.width; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            if (allLanes(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaBits), zero)))
                continue;
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i k = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), scale), 8);
            __m128i k16 = _mm_packs_epi32(k, k);
            k16 = _mm_unpacklo_epi16(k16, k16);
            const __m128i keepLo = _mm_sub_epi16(k256, _mm_unpacklo_epi32(k16, k16));
            const __m128i keepHi = _mm_sub_epi16(k256, _mm_unpackhi_epi32(k16, k16));
            const __m128i rLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), keepLo), 8);
            const __m128i rHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), keepHi), 8);
            const __m128i result = _mm_or_si128(_mm_packus_epi16(rLo, rHi), alphaBits);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), select(_mm_cmpeq_epi32(k, zero), dv, result));
        }
        for (; x < job.width; ++x)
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
