// SPDX-License-Identifier: MIT
#pragma once

// The game's sounds, each named once. A sound's number is its place in the
// data description's sound list: the asset tool writes the list in this
// order and the game plays a sound by its place, so the numbers never
// change. The header sits with the description's reader rather than with the
// game because the asset tool, which links the data-file libraries but not
// the game, needs the same names.

#include <array>

namespace brix {

enum class Sound : int {
    countdownBeep = 0,         // the bonus stage's countdown
    miss = 1,                  // a click that removes nothing
    landed = 2,                // a gravity pass found nothing to move
    blocksDropAway = 3,        // a level is finished; also a bonus stage's time up
    closed = 4,                // a closing step found no gap
    levelComplete = 5,         // also a level skip
    emptyRowBonus = 6,
    sparkle = 7,               // a sparkle filled a cell
    push = 8,                  // the incoming row moves up; also the get-ready beeps
    incomingCell = 9,          // a block entered the incoming row
    boardCleared = 10,
    bigRemoval = 11,           // played three times
    danger = 12,               // a block now stands in the top row; also game over
    hurry = 13,
    dialogButton = 14,         // a dialog's button was pressed
    removal = 15,
    blast = 16,                // a bomb went off
    mainButton = 17,           // a main screen's button was pressed
    buttonHover = 18,          // the pointer over a main button, looped
    paint = 19,                // a paint block was used
    stone = 20,                // a stone was clicked
    bonusMusic = 21,           // streamed, looped
    firstLevelMusic = 22,      // looped
    secondLevelMusic = 23,     // looped
    musicStopJingle = 24,      // when the music stops
};

inline constexpr int soundCount = 25;

constexpr int soundIndex(Sound sound) { return static_cast<int>(sound); }

// The sounds the music volume governs.
inline constexpr std::array<Sound, 4> musicSounds = {
    Sound::bonusMusic, Sound::firstLevelMusic, Sound::secondLevelMusic, Sound::musicStopJingle
};

} // namespace brix
