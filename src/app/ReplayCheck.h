// SPDX-License-Identifier: MIT
#pragma once

// A replay checked with no window, no screen and no sound: the game's rules
// are made from the data description's board and layout alone (no image is
// read and no sprite made), the recorded game is played into them as fast
// as the machine allows, and what it came to is compared with the replay's
// end line. This library links the rules only.

#include "game/Game.h"
#include "game/Replay.h"

#include <memory>
#include <string>

namespace brix {

struct ReplayVerdict {
    enum Code {
        match = 0,
        mismatch = 1,
        unreadable = 2
    };
    Code code = unreadable;
    std::string line;            // "score LEVEL ROWS match|MISMATCH", or the reason the file cannot be used
};

// The game of the current resource file's data description, reporting to
// the view (which must outlive it), on its title. None, with a reason, when
// the description cannot be read or gives no board.
std::unique_ptr<Game> loadHeadlessGame(GameView& view, std::string& error);

// Why this game cannot play the replay: another rules version, or a board
// of another size ("line 1: board 17x12 is not this game's 14x10"); "" when it can.
std::string replayProblem(const Game& game, const Replay& replay);

// Plays the replay into a game that stands on its title, and brings it back there.
ReplayVerdict verifyReplay(Game& game, const Replay& replay);

// The whole check of a file: read, make the game, play, compare.
ReplayVerdict verifyReplayFile(const std::string& path);

} // namespace brix
