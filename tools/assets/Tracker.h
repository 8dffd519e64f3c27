// SPDX-License-Identifier: MIT
#pragma once

// Tracker modules of our own making: a song as patterns of note cells, with
// synthesised samples, written as a 4-channel ProTracker MOD ("M.K.") or as a
// FastTracker 2 XM. Notes are MIDI numbers; each writer maps them onto its
// own note scale through the sample's pitch.

#include "Synth.h"

#include <string>
#include <vector>

namespace brix::assets {

struct TrackerSample {
    std::string name;
    Signal data;                    // -1..1
    double rate = 16726;            // the rate the data was made at
    double pitch = 60;              // the pitch (MIDI, may be fractional) of the data played at that rate
    int volume = 64;                // 0..64
    int panning = 128;              // XM only: 0 left .. 255 right
    int loopStart = 0;              // in samples; loopLength 0 plays once
    int loopLength = 0;
};

struct Cell {
    int note = -1;                  // MIDI number, -1 none
    int sample = 0;                 // 1-based, 0 keeps the channel's sample
    int volume = -1;                // 0..64, -1 leaves it
    int effect = 0;                 // ProTracker effect number (the XM writer uses the same numbers)
    int parameter = 0;
};

struct TrackerPattern {
    int rows = 64;
    std::vector<std::vector<Cell>> cells;   // [row][channel]
};

struct Module {
    std::string title;
    int channels = 4;
    int speed = 6;                  // ticks per row
    int tempo = 125;                // beats per minute in the tracker sense
    std::vector<TrackerSample> samples;
    std::vector<TrackerPattern> patterns;
    std::vector<int> order;
    int restart = 0;
};

TrackerPattern emptyPattern(int rows, int channels);

// Throw std::invalid_argument when the song does not fit the format
// (a note outside the format's range, too many channels, a sample too long).
std::vector<uint8_t> writeMod(const Module&);
std::vector<uint8_t> writeXm(const Module&);

} // namespace brix::assets
