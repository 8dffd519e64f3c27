// SPDX-License-Identifier: MIT
#pragma once

// A small synthesiser for the game's sounds and the samples of its music:
// oscillators, envelopes, filters and noise over plain float buffers. Every
// random source is seeded, so a build always makes the same sounds.

#include <cstdint>
#include <functional>
#include <vector>

namespace brix::assets {

using Signal = std::vector<float>;

inline constexpr double pi = 3.14159265358979323846;

// Deterministic white noise in -1..1 (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed)
        : m_state(seed ? seed : 1u)
    {
    }
    float next();
    uint32_t nextWord();
private:
    uint32_t m_state;
};

// Band-limited oscillators; phase is kept in cycles, 0..1.
enum class Wave {
    Sine,
    Triangle,
    Saw,
    Square
};

class Oscillator {
public:
    Oscillator(Wave wave, double rate)
        : m_wave(wave)
        , m_rate(rate)
    {
    }
    float next(double frequency);       // one sample at that frequency
    void setPhase(double cycles) { m_phase = cycles; }
private:
    Wave m_wave;
    double m_rate;
    double m_phase = 0;
};

// RBJ biquads, the usual audio-cookbook forms.
class Biquad {
public:
    static Biquad lowPass(double rate, double cutoff, double q = 0.7071);
    static Biquad highPass(double rate, double cutoff, double q = 0.7071);
    static Biquad bandPass(double rate, double centre, double q);
    float process(float x);
    void retune(const Biquad& other);   // take the other's coefficients, keep the state
private:
    template <class Numerator>
    static Biquad design(double rate, double frequency, double q, Numerator numerator);
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Envelope shapes, all of them functions of the time in seconds.
double adsr(double t, double attack, double decay, double sustain, double release, double noteLength);
double percussive(double t, double attack, double decayTime);     // linear rise, exponential fall (time to -60 dB)

int samplesFor(double seconds, double rate);

// Whole-buffer helpers.
void addInto(Signal& into, const Signal& from, int offset = 0, float gain = 1.0f);
void scale(Signal& s, float gain);
float peakOf(const Signal& s);
double rmsOf(const Signal& s);
void normalisePeak(Signal& s, double dbfs);     // the loudest sample lands on that level
void fadeEdges(Signal& s, double rate, double fadeIn, double fadeOut);
double dbToGain(double db);
double gainToDb(double gain);

// A tone of the given length; the frequency and amplitude may change over time.
Signal tone(double rate, double seconds, Wave wave, const std::function<double(double)>& frequency,
    const std::function<double(double)>& amplitude);

// A bell or electric-piano note: decaying partials at the given ratios.
Signal bell(double rate, double seconds, double frequency, const std::vector<double>& ratios,
    const std::vector<double>& levels, double decay);

// Filtered noise with an envelope; the filter's centre may sweep over time.
Signal noiseBurst(double rate, double seconds, uint32_t seed, const std::function<double(double)>& centre,
    double q, const std::function<double(double)>& amplitude);

// Simple feedback echo, for a touch of space.
void echo(Signal& s, double rate, double delaySeconds, double feedback, double mix);

} // namespace brix::assets
