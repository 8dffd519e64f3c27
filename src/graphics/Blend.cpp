// SPDX-License-Identifier: MIT
#include "graphics/Blend.h"

#include "graphics/BlendSimd.h"
#include "platform/system/simd.h"
#include "platform/system/simd_ops.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brix::blend {

namespace {

using namespace detail;

// Composes ARGB images onto a surface: the placed source is cut to the clip and the target, then
// one loop picked from a table runs over the whole blit. drawImage and drawShadow describe that
// work in a Job, loopsFor picks the instruction set, and for images the mode, tint, fade and kind
// of target pick the loop. Scales are clamped before they are stored as unsigned, so a negative
// one becomes 0 instead of wrapping. The nested reference code works out the same rules
// separately, with signed arithmetic and run-time branches, and has its own clipping.
uint32_t clampedScale(int scale) { return static_cast<uint32_t>(std::clamp(scale, 0, maxScale)); }

// Half-open, in target pixels: x0 and y0 are inside, x1 and y1 are just outside.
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
    // A clip that lies wholly off the target gives crossed edges, which this test rejects together
    // with plain empty ones.
    if (left >= right || top >= bottom)
        return false;
    job.dst = target.pixels + top * target.stride + left;
    job.dstStride = target.stride;
    // Skips the source pixels cut off at the left and top. A 10 pixel wide source at x = -3 with
    // the cut starting at 0 begins at its column 3 and keeps a width of 7. The scales in
    // job.params are left for the caller to set.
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

// ---- One pixel at a time: scales too large for the vector loops, and machines without them.

inline uint32_t byteAt(ARGB w, int shift) { return (w >> shift) & 0xFFu; }

// The template flags are fixed for a whole blit, so their tests vanish from the pixel loop. The
// order of the early returns is part of the rule and differs between the two modes.
template <Mode M, bool Tinted, bool Faded, bool TargetTransparent>
inline ARGB blendOne(ARGB s, ARGB d, const Params& p)
{
    const uint32_t sa = s >> 24;
    // Without a fade the scale is 128, and (sa * 128) >> 7 is sa again, so leaving out the product
    // changes nothing.
    const uint32_t a = Faded ? (sa * p.alphaScale) >> 7 : sa;
    if constexpr (M == Mode::additive) {
        // Tested before a == 0: in additive mode a target of alpha 0 takes even a fully clear
        // source word.
        if (TargetTransparent && (d >> 24) == 0)
            return s;
        if (a == 0)
            return d;
        ARGB out = opaque;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            uint32_t x = byteAt(s, shift);
            // An a of 255 or more adds the channel whole, as the division by 256 would lose a
            // little: 200 * 255 >> 8 is 199.
            if (a < 255)
                x = (x * a) >> 8;
            if constexpr (Tinted)
                x = (x * p.scale[i]) >> 7;
            // A tint can lift x above 255; clamping the sum keeps it from spilling into the next
            // channel.
            out |= std::min(byteAt(d, shift) + x, 255u) << shift;
        }
        return out;
    } else {
        // An alphaScale above 128 can bring a translucent source here: sa 200 at scale 256 gives a
        // = 400. This has to come before the mix below, where 256 - a is unsigned and would wrap.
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
        // Unlike in additive mode, this comes before the test for a clear target, so a source
        // faded to nothing leaves even a target of alpha 0 as it was.
        if (a == 0)
            return d;
        if (TargetTransparent && (d >> 24) == 0)
            return s;
        ARGB out = opaque;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            // The weights add up to 256, so the shift brings the sum back to a byte: d 100, s 200
            // and a 128 give 150. The tint then scales the mixed value, the target's share
            // included; a scale of 64 makes it 75.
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
    // At alphaScale 128 an opaque source gives k = 255 * 128 >> 8 = 127, so a channel of 200 drops
    // to 200 * 129 >> 8 = 100. The cap at 256 keeps the unsigned keep from wrapping; at the cap
    // the target turns black. The source's colour plays no part.
    const uint32_t k = std::min((s >> 24) * alphaScale >> 8, 256u);
    // Returning d here also preserves its alpha, which the line below would set to 255.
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

// ---- Choosing the loops: the instruction set is chosen once per process
// (platform/system/simd.h), the loop of its table once per blit.

template <int I>
constexpr Runner scalarAt()
{
    return &rowsScalar < (I & 8) ? Mode::additive : Mode::normal, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0 > ;
}

template <int... I>
constexpr std::array<Runner, sizeof...(I)> scalarLoops(std::integer_sequence<int, I...>)
{
    return { scalarAt<I>()... };
}

constexpr VectorLoops scalar { scalarLoops(std::make_integer_sequence<int, 16> {}), &shadowRowsScalar };
#if defined(__SSE2__)
using platform::simd::Sse2;
constexpr VectorLoops sse2 { LoopTable<Sse2>::make(std::make_integer_sequence<int, 16> {}), &shadowRows<Sse2> };
constexpr const VectorLoops* sse2Loops = &sse2;
#else
// A null pointer marks a set this build has no loops for, which lets loopsFor make the same call
// in every build.
constexpr const VectorLoops* sse2Loops = nullptr;
#endif
#if defined(BRIX_HAVE_AVX2_LOOPS)
constexpr auto avx2LoopsIfBuilt = &avx2Loops;
#else
constexpr const VectorLoops& (*avx2LoopsIfBuilt)() = nullptr;
#endif

// The loops for a job: the vector ones while its scales are small enough
// for their 16-bit products, otherwise one pixel at a time.
const VectorLoops& loopsFor(const Job& job)
{
    if (!job.simd)
        return scalar;
    return *platform::simd::tableFor(&scalar, sse2Loops, avx2LoopsIfBuilt);
}

void shadowWithin(const platform::Surface& target, const Source& src, long x, long y, const Cut& cut, int alphaScale)
{
    Job job;
    if (!cover(cut, x, y, src, target, job))
        return;
    job.params.alphaScale = clampedScale(alphaScale);
    // Depends on the alpha scale alone, since a shadow ignores the tint; an image can need the
    // scalar loop while its shadow still uses a vector one.
    job.simd = alphaScale <= maxSimdScale;
    loopsFor(job).shadow(job);
}

} // namespace

void drawImage(const platform::Surface& target, bool targetTransparent, const Source& src, int x, int y,
    const platform::Rect& clip, const Effects& effects, Mode mode)
{
    if (effects.alphaScale <= 0 || !usable(target, src))
        return;
    const Cut cut = cutToTarget(clip, target);
    // The shadow goes first, so the image blends over pixels that are already darkened. It is cut
    // separately and before the image's own early return, because its offset can bring it into the
    // clip when the image lies outside.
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
    // One scale above the limit sends the whole blit to the scalar loops. Negative colour scales
    // pass this test, as job.params already holds them as 0.
    job.simd = effects.alphaScale <= maxSimdScale
        && (!tinted
            || (effects.redScale <= maxSimdScale && effects.greenScale <= maxSimdScale
                && effects.blueScale <= maxSimdScale));
    loopsFor(job).blend[static_cast<size_t>(loopIndex(mode, tinted, faded, targetTransparent))](job);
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
        // The word is stored as it is, alpha included, with no blend rule applied.
        std::fill(row + cut.x0, row + cut.x1, word);
    }
}

// ---- The reference: every rule written out once, one pixel at a time.

namespace reference {

namespace {

long channelOf(ARGB w, int shift) { return (w >> shift) & 0xFF; }

// The shift names the channel: 16 is red, 8 green and anything else blue.
long colourScale(const Effects& e, int shift)
{
    const int scale = shift == 16 ? e.redScale : shift == 8 ? e.greenScale
                                                            : e.blueScale;
    return std::max(scale, 0);
}

// The channels must already lie in 0..255, or their bits would run into the neighbouring channel;
// the callers clamp or scale down first.
ARGB compose(long r, long g, long b) { return opaque | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | static_cast<ARGB>(b); }

// Follows blendOne step for step but decides tint, fade and target kind at run time for each
// pixel. A change to the order of the returns in one has to be made in the other.
ARGB pixelRule(ARGB s, ARGB d, bool targetTransparent, const Effects& e, Mode mode)
{
    const long sa = s >> 24;
    const bool tinted = e.isTinted();
    // Both branches agree at scale 128, where the product and the shift cancel out.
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
        // Here a lies in 1..254, so both weights are positive and m stays within a byte until the
        // tint, which can raise it and is therefore clamped.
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
    // Works out the cut again instead of calling cutToTarget and cover, so a mistake in those
    // shows up as a difference between the two paths.
    const long x0 = std::max<long>(clip.left, 0);
    const long y0 = std::max<long>(clip.top, 0);
    const long x1 = std::min<long>(clip.right, target.width);
    const long y1 = std::min<long>(clip.bottom, target.height);
    // Walks the whole source and tests each position, so the cost follows the source's size even
    // when little of it is visible. The target pixel goes to paint by reference and is changed in
    // place.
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
        const long k = std::min((static_cast<long>(s >> 24) * alphaScale) >> 8, 256L);
        // With k at 0 the pixel must be skipped, not recomposed: compose would make a clear target
        // pixel opaque.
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
