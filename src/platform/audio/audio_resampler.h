// SPDX-License-Identifier: MIT
#pragma once

// Converts interleaved float frames (1 or 2 channels, full scale +-1.0) from
// one sample rate to another and writes 16-bit frames. The filter is a
// Kaiser-windowed sinc whose cut-off sits below the lower of the two Nyquist
// frequencies, so downsampling does not fold high partials back into the
// audible band. Output frame j stands at input time j * sourceRate / targetRate
// exactly (integer arithmetic), with no delay: the first output matches the
// first input. Equal rates are a plain conversion.
//
// The rates of real files reduce to few distinct output phases (44100 to
// 22050: one; 48000: 147; 32000: 441), and each of those gets its own exact
// kernel row. Only odd rates with more phases than that share a table of
// rows and interpolate between neighbours.
//
// Every buffer is sized at construction: push and pull never allocate, so a
// resampler may be driven from the audio callback.

#include <cstdint>
#include <vector>

namespace platform {

class Resampler {
public:
    // maxPush: the most frames a single push() will be given.
    Resampler(int sourceRate, int targetRate, int channels, int maxPush);

    void reset();                                   // forget all input; the next output is at time 0 again
    int inputSpace();                               // frames push() accepts now (at least maxPush after pull() returns short)
    void push(const float* frames, int count);      // count <= inputSpace()
    void endInput();                                // no more input: the tail decays into silence
    int pull(int16_t* out, int maxFrames);          // as many frames as the input so far allows, up to maxFrames
    bool finished() const;                          // endInput() was called and every output frame has been pulled

    int channels() const { return channels_; }
    bool isIdentity() const { return sourceRate_ == targetRate_; }
    // The number of output frames for a whole input of that many frames.
    static int64_t outputLength(int64_t inputFrames, int sourceRate, int targetRate);
    // The most frames one pull() can produce after a push of maxPush frames.
    int maxOutputPerPush() const;

private:
    void buildKernel();
    int64_t firstTap() const;                       // absolute input index of the first tap of the next output
    void compact();                                 // drop input no later output needs
    void renderFrame(int16_t* out) const;           // the output at the current position, every channel

    int sourceRate_;
    int targetRate_;
    int channels_;
    int maxPush_;
    int step_;                                      // sourceRate and targetRate reduced by their common divisor
    int phases_;
    int halfTaps_ = 0;                              // taps on each side of the output time
    bool interpolated_ = false;                     // rows are a table to interpolate in, not one per phase
    int rows_ = 0;
    std::vector<float> kernel_;                     // rows_ (+ 1 when interpolated) rows of 2 * halfTaps_ taps

    std::vector<float> history_;                    // input frames, one run of capacity_ per channel
    int capacity_ = 0;                              // frames history_ holds
    int64_t base_ = 0;                              // absolute input index of history_[0]
    int count_ = 0;                                 // frames held
    int64_t position_ = 0;                          // integer input time of the next output
    int64_t phase_ = 0;                             // its fraction, in units of 1 / phases_
    int64_t inputTotal_ = 0;                        // frames pushed since reset
    int64_t produced_ = 0;                          // frames pulled since reset
    bool ended_ = false;
};

} // namespace platform
