// SPDX-License-Identifier: MIT
#include "platform/audio/audio_resampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numeric>

namespace platform {

namespace {

// Sixteen zero crossings on each side and a Kaiser window of beta 9 give
// about 90 dB of stop-band rejection; the pass band reaches 86% of the lower
// Nyquist frequency and the transition ends just above it.
constexpr double zeroCrossings = 16.0;
constexpr double rolloff = 0.86;
constexpr double kaiserBeta = 9.0;
// Up to this many output phases each get an exact row.
constexpr int maxExactPhases = 512;
constexpr int interpolatedRows = 128;

// Sums the power series of the modified Bessel function I0, making each term from the one before:
// for x = 2 they run 1, 1/4, 1/36. It stops once a term no longer matters to the sum.
double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double quarterSquare = x * x / 4.0;
    for (int k = 1; k < 50; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-12)
            break;
    }
    return sum;
}

int16_t toSample16(float value)
{
    // Full scale maps to 32768, one more than the type holds, so +1.0 is clamped to 32767 while
    // -1.0 reaches -32768. Clamping before the cast keeps overshoot from wrapping.
    const float scaled = value * 32768.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(std::lrint(scaled));
}

} // namespace

Resampler::Resampler(int sourceRate, int targetRate, int channels, int maxPush)
    : sourceRate_(sourceRate)
    , targetRate_(targetRate)
    , channels_(channels)
    , maxPush_(maxPush)
{
    assert(sourceRate > 0 && targetRate > 0 && (channels == 1 || channels == 2) && maxPush > 0);
    const int common = std::gcd(sourceRate, targetRate);
    // 44100 to 48000 reduces by 300 to a step of 147 and 160 phases, so time can advance in whole
    // numbers without drift.
    step_ = sourceRate / common;
    phases_ = targetRate / common;
    if (!isIdentity())
        buildKernel();
    // Room for a full push on top of the filter's span, which pull() may leave behind when it runs
    // short. This comes after the kernel is built because that sets halfTaps_.
    capacity_ = maxPush_ + 2 * halfTaps_ + 2;
    history_.assign(static_cast<size_t>(capacity_) * channels_, 0.0f);
    reset();
}

void Resampler::buildKernel()
{
    const double ratio = static_cast<double>(targetRate_) / sourceRate_;
    const double cutoff = 0.5 * std::min(1.0, ratio) * rolloff; // cycles per input sample
    // For 44100 to 22050 the cut-off is 0.215 and the half width 16 / 0.43, about 37.2 samples,
    // giving 38 taps a side; raising the rate needs 19.
    const double halfWidth = zeroCrossings / (2.0 * cutoff);    // in input samples
    halfTaps_ = static_cast<int>(std::ceil(halfWidth));
    const int taps = 2 * halfTaps_;
    interpolated_ = phases_ > maxExactPhases;
    rows_ = interpolated_ ? interpolatedRows : phases_;
    // The extra row stands at fraction 1, so that the last table row has a neighbour to blend
    // with.
    const int stored = interpolated_ ? rows_ + 1 : rows_;
    kernel_.assign(static_cast<size_t>(stored) * taps, 0.0f);
    const double windowNorm = besselI0(kaiserBeta);
    for (int p = 0; p < stored; ++p) {
        const double fraction = static_cast<double>(p) / rows_;
        float* row = &kernel_[static_cast<size_t>(p) * taps];
        double sum = 0.0;
        for (int m = 0; m < taps; ++m) {
            // Distance of tap m from the output time; tap halfTaps_ - 1 is the input sample at or
            // just before it.
            const double d = m - halfTaps_ + 1 - fraction;
            // Outside the window the tap stays zero; this also keeps the square root below from a
            // negative argument.
            if (std::abs(d) >= halfWidth)
                continue;
            const double x = 2.0 * cutoff * d;
            const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = d / halfWidth;
            const double window = besselI0(kaiserBeta * std::sqrt(1.0 - w * w)) / windowNorm;
            const double value = 2.0 * cutoff * sinc * window;
            row[m] = static_cast<float>(value);
            sum += value;
        }
        // Unity gain at every phase: a constant input stays exactly constant.
        for (int m = 0; m < taps; ++m)
            row[m] = static_cast<float>(row[m] / sum);
    }
}

void Resampler::reset()
{
    std::fill(history_.begin(), history_.end(), 0.0f);
    // The taps left of time 0 see silence.
    base_ = -halfTaps_;
    count_ = halfTaps_;
    position_ = 0;
    phase_ = 0;
    inputTotal_ = 0;
    produced_ = 0;
    ended_ = false;
}

int64_t Resampler::outputLength(int64_t inputFrames, int sourceRate, int targetRate)
{
    // Rounds up, counting the outputs whose time lies before the end of the input: 3 frames from
    // 44100 to 22050 give 2, at input times 0 and 2.
    return (inputFrames * targetRate + sourceRate - 1) / sourceRate;
}

int Resampler::maxOutputPerPush() const
{
    return static_cast<int>(outputLength(maxPush_, sourceRate_, targetRate_)) + 2;
}

int64_t Resampler::firstTap() const
{
    return halfTaps_ == 0 ? position_ : position_ - halfTaps_ + 1;
}

void Resampler::compact()
{
    const int64_t keepFrom = firstTap();
    // A large step can carry the next output past all held input. Then just what is held is
    // dropped, and base_ stays the index of the next frame to be pushed.
    const int64_t drop = std::min<int64_t>(keepFrom - base_, count_);
    if (drop <= 0)
        return;
    const size_t kept = static_cast<size_t>(count_ - drop);
    for (int c = 0; c < channels_; ++c) {
        float* run = history_.data() + static_cast<size_t>(c) * capacity_;
        std::memmove(run, run + drop, kept * sizeof(float));
    }
    base_ += drop;
    count_ -= static_cast<int>(drop);
}

int Resampler::inputSpace()
{
    compact();
    return std::min(capacity_ - count_, maxPush_);
}

void Resampler::push(const float* frames, int count)
{
    assert(!ended_);
    // Frames beyond the free room are dropped, so ask inputSpace() first.
    count = std::clamp(count, 0, inputSpace());
    // Splits the interleaved frames into one run a channel, so that dot() can read neighbouring
    // samples.
    for (int c = 0; c < channels_; ++c) {
        float* run = history_.data() + static_cast<size_t>(c) * capacity_ + count_;
        for (int i = 0; i < count; ++i)
            run[i] = frames[static_cast<size_t>(i) * channels_ + c];
    }
    count_ += count;
    inputTotal_ += count;
}

void Resampler::endInput()
{
    ended_ = true;
}

bool Resampler::finished() const
{
    return ended_ && produced_ >= outputLength(inputTotal_, sourceRate_, targetRate_);
}

namespace {

// Four running sums keep the multiply-adds independent, so they pipeline
// (and vectorise) without reordering a single sum.
float dot(const float* x, const float* k, int taps)
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int m = 0;
    for (; m + 4 <= taps; m += 4) {
        s0 += x[m] * k[m];
        s1 += x[m + 1] * k[m + 1];
        s2 += x[m + 2] * k[m + 2];
        s3 += x[m + 3] * k[m + 3];
    }
    for (; m < taps; ++m)
        s0 += x[m] * k[m];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

void Resampler::renderFrame(int16_t* out) const
{
    const size_t first = static_cast<size_t>(firstTap() - base_);
    if (halfTaps_ == 0) {
        for (int c = 0; c < channels_; ++c)
            out[c] = toSample16(history_[static_cast<size_t>(c) * capacity_ + first]);
        return;
    }
    const int taps = 2 * halfTaps_;
    if (!interpolated_) {
        const float* k = &kernel_[static_cast<size_t>(phase_) * taps];
        for (int c = 0; c < channels_; ++c)
            out[c] = toSample16(dot(history_.data() + static_cast<size_t>(c) * capacity_ + first, k, taps));
        return;
    }
    // With 640 phases (11025 to 48000), phase 147 falls at 29.4 in the 128-row table: rows 29 and
    // 30 are blended with 0.4 of the second.
    const double where = static_cast<double>(phase_) * rows_ / phases_;
    const int row = std::min(static_cast<int>(where), rows_ - 1);
    const float blend = static_cast<float>(where - row);
    const float* k0 = &kernel_[static_cast<size_t>(row) * taps];
    const float* k1 = k0 + taps;
    for (int c = 0; c < channels_; ++c) {
        const float* x = history_.data() + static_cast<size_t>(c) * capacity_ + first;
        const float sum0 = dot(x, k0, taps);
        const float sum1 = dot(x, k1, taps);
        out[c] = toSample16(sum0 + blend * (sum1 - sum0));
    }
}

int Resampler::pull(int16_t* out, int maxFrames)
{
    const int64_t total = outputLength(inputTotal_, sourceRate_, targetRate_);
    int made = 0;
    while (made < maxFrames) {
        if (ended_ && produced_ >= total)
            break;
        // The last tap of the next output; until that input frame is held, the output has to wait
        // for push() or endInput().
        const int64_t needed = position_ + halfTaps_;
        if (needed >= base_ + count_) {
            if (!ended_)
                break;
            // Past the end of the input the taps read silence.
            compact();
            const int64_t missing = needed + 1 - (base_ + count_);
            // No more zeros than fit; the loop then comes round and checks again. They do not
            // count in inputTotal_, so the output length stays that of the real input.
            const int zeros = static_cast<int>(std::min<int64_t>(missing, capacity_ - count_));
            if (zeros <= 0)
                break;
            for (int c = 0; c < channels_; ++c)
                std::fill_n(history_.data() + static_cast<size_t>(c) * capacity_ + count_, zeros, 0.0f);
            count_ += zeros;
            continue;
        }
        renderFrame(out + static_cast<size_t>(made) * channels_);
        ++made;
        ++produced_;
        // From 44100 to 48000 the phase goes 0, 147, then 294, which carries one input frame and
        // leaves 134.
        phase_ += step_;
        position_ += phase_ / phases_;
        phase_ %= phases_;
    }
    compact();
    return made;
}

} // namespace platform
