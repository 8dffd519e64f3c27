// SPDX-License-Identifier: MIT
#pragma once

// The game's music, composed here: two level tunes written as tracker modules
// (one MOD, one XM) and the bonus-stage tune rendered by our synthesiser into
// an Ogg Vorbis stream. Melodies are written out as note text, one bar per
// string; bass, chords and drums follow the chord of each bar.

#include "Tracker.h"

#include <vector>

namespace brix::assets {

Module meadowSong();                // level music A: four channels, F major
Module harbourSong();               // level music B: six channels, D minor

// The bonus tune as interleaved stereo at `rate`, one seamless loop long.
Signal bonusTune(double rate);

} // namespace brix::assets
