// SPDX-License-Identifier: MIT
#pragma once

// The game's sound effects, each a short synthesised mono signal at the
// mixer's rate, and the encoders that turn signals into the files the game
// reads (WAV, Ogg Vorbis) through libsndfile.

#include "Synth.h"

#include <string>
#include <vector>

namespace brix::assets {

inline constexpr double effectRate = 22050;

struct Effect {
    std::string name;               // item name, for example "pop.wav"
    Signal signal;                  // mono, effectRate
};

// Every effect of the sound list, in no particular order.
std::vector<Effect> makeEffects();

// 16-bit PCM WAV of one or two channels (interleaved when two).
std::vector<uint8_t> encodeWav(const Signal& interleaved, int channels, int rate);

// Ogg Vorbis at the given quality (0..1); the stream serial number is fixed so
// that the bytes are the same on every build.
std::vector<uint8_t> encodeVorbis(const Signal& interleaved, int channels, int rate, double quality);

} // namespace brix::assets
