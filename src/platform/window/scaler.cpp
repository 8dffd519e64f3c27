// SPDX-License-Identifier: MIT
#include "platform/window/scaler.h"

#include "platform/system/simd.h"
#include "platform/system/simd_ops.h"
#include "platform/window/scaler_simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// ---- The smooth filter's arithmetic, defined once for every loop kind.

// One output position's two source neighbours along an axis and the 8-bit
// weight of the far one: value = near * (256 - weight) + far * weight.
struct Tap {
    int near = 0;
    int far = 0;
    int weight = 0;
};

// The sample at `scaled`, a source position in 16.16 fixed point, clamped at
// the edges, where both neighbours are the edge pixel.
Tap tapOf(long long scaled, int srcSize)
{
    const long long whole = scaled >> 16; // floor, also below zero
    if (whole < 0)
        return { 0, 0, 0 };
    if (whole >= srcSize - 1)
        return { srcSize - 1, srcSize - 1, 0 };
    return { static_cast<int>(whole), static_cast<int>(whole) + 1, static_cast<int>((scaled >> 8) & 0xFF) };
}

// Output position `pos` (0 = the picture's first pixel) sits at source
// position numerator / (2 * picSize) - 0.5 in 16.16, rounded down; the
// numerator grows by 2 * srcSize * 65536 a position.
long long sampleNumerator(int pos, int srcSize) { return (2LL * pos + 1) * srcSize * 65536; }

Tap tapAt(int pos, int srcSize, int picSize)
{
    return tapOf(sampleNumerator(pos, srcSize) / (2LL * picSize) - 32768, srcSize);
}

// The samples of consecutive output positions from `pos` on, as tapAt gives
// them, the division carried along as quotient and remainder.
class TapWalk {
public:
    TapWalk(int pos, int srcSize, int picSize)
        : srcSize_(srcSize)
        , denominator_(2LL * picSize)
        , stepQuotient_(2LL * srcSize * 65536 / denominator_)
        , stepRemainder_(2LL * srcSize * 65536 % denominator_)
        , quotient_(sampleNumerator(pos, srcSize) / denominator_)
        , remainder_(sampleNumerator(pos, srcSize) % denominator_)
    {
    }

    Tap next() // the current position's sample; then on to the next position
    {
        const Tap t = tapOf(quotient_ - 32768, srcSize_);
        quotient_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= denominator_) {
            remainder_ -= denominator_;
            ++quotient_;
        }
        return t;
    }

private:
    int srcSize_;
    long long denominator_;
    long long stepQuotient_;
    long long stepRemainder_;
    long long quotient_;
    long long remainder_;
};

// The source pixel whose influence reaches furthest along the axis.
int reachOf(const Tap& t) { return t.weight > 0 ? t.far : t.near; }

// Each channel (a * (256 - w) + b * w + 128) >> 8; never above 65535 on the way.
uint32_t lerpPixel(uint32_t a, uint32_t b, int w)
{
    const uint32_t keep = 256 - static_cast<uint32_t>(w);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (((a >> shift) & 0xFF) * keep + ((b >> shift) & 0xFF) * static_cast<uint32_t>(w) + 128) >> 8;
        out |= c << shift;
    }
    return out;
}

// The output positions [first, end) of the picture (along one axis) whose
// samples read a source pixel of [s0, s1).
void smoothReach(int s0, int s1, int srcSize, int picSize, int& first, int& end)
{
    auto lowerBound = [&](auto&& before) {
        int lo = 0;
        int hi = picSize;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(tapAt(mid, srcSize, picSize)))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    first = lowerBound([&](const Tap& t) { return reachOf(t) < s0; });
    end = lowerBound([&](const Tap& t) { return t.near < s1; });
}

Rect outputBounds(const Placement& p) { return { 0, 0, p.outWidth, p.outHeight }; }

// The part of the picture the output shows.
Rect shownPicture(const Placement& p) { return p.picture.intersected(outputBounds(p)); }

bool isUsable(const Placement& p) { return !p.picture.isEmpty() && p.srcWidth > 0 && p.srcHeight > 0; }

// The output pixels a scaleRect call may write, or empty when it may write none.
Rect writableArea(const Surface& src, const Surface& dst, const Placement& p, const Rect& outRect)
{
    if (!isUsable(p) || !src.isValid() || !dst.isValid() || src.width < p.srcWidth || src.height < p.srcHeight)
        return {};
    if (p.filter == ScaleFilter::sharp && p.integerScale < 1)
        return {};
    return outRect.intersected(shownPicture(p)).intersected({ 0, 0, dst.width, dst.height });
}

// ---- The fast loops: the vector loops of scaler_simd.h do whole registers,
// these frames do the clipping, the ends of rows and the repeated rows.

using scaler_detail::ColumnTap;
using scaler_detail::Kernels;

#if defined(__SSE2__)

// The columns of a sharp area in picture coordinates: [px0, px1), of which
// the source pixels [first, end) have their whole blocks inside.
struct SharpColumns {
    int px0, px1;
    int first, end;
};

// One sharp output row from the source row `in`, at a factor of at least 2.
void sharpRow(const Kernels& kernels, const uint32_t* in, const SharpColumns& c, int k, uint32_t* out)
{
    auto plain = [&](int from, int to) {
        for (int px = from; px < to; ++px)
            out[px - c.px0] = in[px / k];
    };
    if (c.first >= c.end) {
        plain(c.px0, c.px1);
        return;
    }
    plain(c.px0, c.first * k);
    const int done = kernels.expand[static_cast<size_t>(std::min(k, 5) - 2)](in + c.first, c.end - c.first, out + (c.first * k - c.px0), k);
    plain((c.first + done) * k, c.px1);
}

// Each source row once, then copied to the other output rows of its block;
// at factor 1 a row copy.
void sharpRect(const Kernels& kernels, const Surface& src, const Surface& dst, const Placement& p, const Rect& area)
{
    const int k = p.integerScale;
    const int px0 = area.left - p.picture.left;
    const int px1 = area.right - p.picture.left;
    const size_t bytes = static_cast<size_t>(area.width()) * sizeof(uint32_t);
    if (k == 1) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(dst.row(y) + area.left, src.row(y - p.picture.top) + px0, bytes);
        return;
    }
    const SharpColumns columns { px0, px1, (px0 + k - 1) / k, px1 / k };
    int sy = (area.top - p.picture.top) / k;
    for (int y = area.top; y < area.bottom; ++sy) {
        const int blockEnd = std::min(area.bottom, p.picture.top + (sy + 1) * k);
        uint32_t* first = dst.row(y) + area.left;
        sharpRow(kernels, src.row(sy), columns, k, first);
        for (++y; y < blockEnd; ++y)
            std::memcpy(dst.row(y) + area.left, first, bytes);
    }
}

// The columns of a smooth area. Both pixels of every pair lie in the row: a
// sample clamped to the last pixel takes all of it as its left neighbour's
// far pixel, which gives the same word.
std::vector<ColumnTap> columnTaps(const Placement& p, const Rect& area)
{
    std::vector<ColumnTap> taps(static_cast<size_t>(area.width()));
    TapWalk columns(area.left - p.picture.left, p.srcWidth, p.picture.width());
    for (int i = 0; i < area.width(); ++i) {
        Tap t = columns.next();
        if (t.near == p.srcWidth - 1)
            t = { p.srcWidth - 2, p.srcWidth - 1, 256 };
        ColumnTap& c = taps[static_cast<size_t>(i)];
        c.near = t.near;
        std::fill(c.weights, c.weights + 4, static_cast<uint16_t>(256 - t.weight));
        std::fill(c.weights + 4, c.weights + 8, static_cast<uint16_t>(t.weight));
    }
    return taps;
}

// Source rows scaled across the area, then each output row mixed from two of
// them. The last two are kept, since neighbouring output rows share them.
// Needs a source at least two pixels wide.
void smoothRect(const Kernels& kernels, const Surface& src, const Surface& dst, const Placement& p, const Rect& area)
{
    const int count = area.width();
    const std::vector<ColumnTap> taps = columnTaps(p, area);
    struct Across {
        int source = -1;
        std::vector<uint32_t> words;
    };
    Across rows[2] = { { -1, std::vector<uint32_t>(static_cast<size_t>(count)) }, { -1, std::vector<uint32_t>(static_cast<size_t>(count)) } };
    // Source row sy scaled across, replacing the row further up of those not `alsoNeeded`.
    auto across = [&](int sy, int alsoNeeded) -> const uint32_t* {
        for (Across& r : rows)
            if (r.source == sy)
                return r.words.data();
        const bool keepFirst = rows[0].source == alsoNeeded || (rows[1].source != alsoNeeded && rows[1].source < rows[0].source);
        Across& r = rows[keepFirst ? 1 : 0];
        r.source = sy;
        const uint32_t* in = src.row(sy);
        uint32_t* out = r.words.data();
        for (int i = kernels.mixColumns(in, taps.data(), count, out); i < count; ++i) {
            const ColumnTap& c = taps[static_cast<size_t>(i)];
            out[i] = lerpPixel(in[c.near], in[c.near + 1], c.weights[4]);
        }
        return out;
    };
    TapWalk rowTaps(area.top - p.picture.top, p.srcHeight, p.picture.height());
    for (int y = area.top; y < area.bottom; ++y) {
        const Tap ty = rowTaps.next();
        const uint32_t* near = across(ty.near, ty.far);
        const uint32_t* far = ty.weight > 0 ? across(ty.far, ty.near) : near; // weight 0 takes the near row alone
        uint32_t* out = dst.row(y) + area.left;
        for (int i = kernels.mixRows(near, far, count, ty.weight, out); i < count; ++i)
            out[i] = lerpPixel(near[i], far[i], ty.weight);
    }
}

constexpr Kernels sse2Kernels = scaler_detail::kernelsOf<simd::Sse2>();

#endif

#if defined(__SSE2__)
// The vector loops scaleRect uses; null for the plain ones.
const Kernels* chosenKernels()
{
#if defined(BRIX_HAVE_AVX2_LOOPS)
    return simd::tableFor<Kernels>(nullptr, &sse2Kernels, &scaler_detail::avx2Kernels);
#else
    return simd::tableFor<Kernels>(nullptr, &sse2Kernels, nullptr);
#endif
}
#endif

} // namespace

// ---- Placement

bool Placement::isIdentity() const
{
    return filter == ScaleFilter::sharp && integerScale == 1 && srcWidth == outWidth && srcHeight == outHeight
        && picture == outputBounds(*this);
}

Rect Placement::toOutput(const Rect& src) const
{
    if (!isUsable(*this))
        return {};
    const Rect s = src.intersected({ 0, 0, srcWidth, srcHeight });
    if (s.isEmpty())
        return {};
    Rect out;
    if (filter == ScaleFilter::sharp) {
        const int k = integerScale;
        out = { s.left * k, s.top * k, s.right * k, s.bottom * k };
    } else {
        smoothReach(s.left, s.right, srcWidth, picture.width(), out.left, out.right);
        smoothReach(s.top, s.bottom, srcHeight, picture.height(), out.top, out.bottom);
    }
    out = { out.left + picture.left, out.top + picture.top, out.right + picture.left, out.bottom + picture.top };
    return out.intersected(shownPicture(*this));
}

bool Placement::toSource(int outX, int outY, int& srcX, int& srcY) const
{
    if (!isUsable(*this) || !picture.contains(outX, outY))
        return false;
    const long long px = outX - picture.left;
    const long long py = outY - picture.top;
    if (filter == ScaleFilter::sharp) {
        srcX = static_cast<int>(px / integerScale);
        srcY = static_cast<int>(py / integerScale);
    } else { // the source pixel the output pixel's centre falls in
        srcX = static_cast<int>((2 * px + 1) * srcWidth / (2LL * picture.width()));
        srcY = static_cast<int>((2 * py + 1) * srcHeight / (2LL * picture.height()));
    }
    srcX = std::clamp(srcX, 0, srcWidth - 1);
    srcY = std::clamp(srcY, 0, srcHeight - 1);
    return true;
}

std::vector<Rect> Placement::letterbox() const
{
    const Rect out = outputBounds(*this);
    if (out.isEmpty())
        return {};
    const Rect shown = shownPicture(*this);
    if (shown.isEmpty())
        return { out };
    const Rect bars[] = {
        { 0, 0, outWidth, shown.top },
        { 0, shown.bottom, outWidth, outHeight },
        { 0, shown.top, shown.left, shown.bottom },
        { shown.right, shown.top, outWidth, shown.bottom },
    };
    std::vector<Rect> result;
    for (const Rect& bar : bars)
        if (!bar.isEmpty())
            result.push_back(bar);
    return result;
}

Placement placeAtScale(int srcW, int srcH, int outW, int outH, int scale)
{
    Placement p { .srcWidth = srcW, .srcHeight = srcH, .outWidth = outW, .outHeight = outH };
    p.integerScale = std::max(scale, 1);
    if (srcW <= 0 || srcH <= 0 || outW <= 0 || outH <= 0)
        return p;
    const int w = srcW * p.integerScale;
    const int h = srcH * p.integerScale;
    const int left = (outW - w) / 2;
    const int top = (outH - h) / 2;
    p.picture = { left, top, left + w, top + h };
    return p;
}

Placement fitPicture(int srcW, int srcH, int outW, int outH, ScalingMode mode)
{
    if (srcW <= 0 || srcH <= 0 || outW <= 0 || outH <= 0)
        return placeAtScale(srcW, srcH, outW, outH, 1);
    // The largest picture of the source's aspect that fits: one side fills the output.
    const long long wide = static_cast<long long>(outW) * srcH;
    const long long tall = static_cast<long long>(outH) * srcW;
    int fitW = outW;
    int fitH = outH;
    if (wide <= tall)
        fitH = static_cast<int>((2LL * outW * srcH + srcW) / (2LL * srcW));
    else
        fitW = static_cast<int>((2LL * outH * srcW + srcH) / (2LL * srcH));
    const int scale = std::min(outW / srcW, outH / srcH);
    // A sharp picture at least 85% the size of the fit beats a blurred one
    // (4x on 3840x2160 fills 89%, 2x on 1920x1080 89%).
    const long long sharpW = static_cast<long long>(scale) * srcW;
    const bool sharp = mode == ScalingMode::sharp ? true
        : mode == ScalingMode::smooth             ? sharpW >= fitW
                                                  : 100 * sharpW >= 85LL * fitW;
    if (scale >= 1 && sharp)
        return placeAtScale(srcW, srcH, outW, outH, scale);
    Placement p { .srcWidth = srcW, .srcHeight = srcH, .outWidth = outW, .outHeight = outH };
    p.filter = ScaleFilter::smooth;
    p.integerScale = 0;
    const int left = (outW - fitW) / 2;
    const int top = (outH - fitH) / 2;
    p.picture = { left, top, left + fitW, top + fitH };
    return p;
}

// ---- The plain loops: one output pixel at a time, straight from the definitions.

namespace reference {

void scaleRect(const Surface& src, const Surface& dst, const Placement& p, const Rect& outRect)
{
    const Rect area = writableArea(src, dst, p, outRect);
    if (area.isEmpty())
        return;
    const int picH = p.picture.height();
    std::vector<Tap> columns;
    if (p.filter == ScaleFilter::smooth)
        for (int x = area.left; x < area.right; ++x)
            columns.push_back(tapAt(x - p.picture.left, p.srcWidth, p.picture.width()));
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* out = dst.row(y);
        const int py = y - p.picture.top;
        if (p.filter == ScaleFilter::sharp) {
            const uint32_t* in = src.row(py / p.integerScale);
            for (int x = area.left; x < area.right; ++x)
                out[x] = in[(x - p.picture.left) / p.integerScale];
            continue;
        }
        const Tap ty = tapAt(py, p.srcHeight, picH);
        const uint32_t* near = src.row(ty.near);
        const uint32_t* far = src.row(ty.far);
        for (int x = area.left; x < area.right; ++x) {
            const Tap& tx = columns[static_cast<size_t>(x - area.left)];
            out[x] = lerpPixel(lerpPixel(near[tx.near], near[tx.far], tx.weight),
                lerpPixel(far[tx.near], far[tx.far], tx.weight), ty.weight);
        }
    }
}

} // namespace reference

// ---- The fast loops and their choice.

void scaleRect(const Surface& src, const Surface& dst, const Placement& placement, const Rect& outRect)
{
#if defined(__SSE2__)
    if (const Kernels* kernels = chosenKernels()) {
        const Rect area = writableArea(src, dst, placement, outRect);
        if (area.isEmpty())
            return;
        if (placement.filter == ScaleFilter::sharp) {
            sharpRect(*kernels, src, dst, placement, area);
            return;
        }
        if (placement.srcWidth >= 2) {
            smoothRect(*kernels, src, dst, placement, area);
            return;
        }
    }
#endif
    reference::scaleRect(src, dst, placement, outRect);
}

} // namespace platform
