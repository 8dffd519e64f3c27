// SPDX-License-Identifier: MIT
#pragma once

// A replay checked with no window and no sound: the game is loaded from its
// data file (images, layout; silent clips), the recorded game is played into
// it as fast as the machine allows, and what it came to is compared with
// the replay's end line.

#include "game/BrixfallCanvas.h"
#include "game/Replay.h"

#include <string>

namespace brix {

class User;

struct ReplayVerdict {
    enum Code { match = 0, mismatch = 1, unreadable = 2 };
    Code code = unreadable;
    std::string line;            // "score LEVEL ROWS match|MISMATCH", or the reason the file cannot be used
};

// Reads the description and images of the current resource file (from
// gameDirectory) into the canvas and builds its screen with silent clips.
// False, with a reason, when the data gives no playable screen.
bool loadHeadlessGame(BrixfallCanvas& canvas, const std::string& gameDirectory, User* user, std::string& error);

// Plays the replay into a loaded canvas that stands on its title.
ReplayVerdict verifyReplay(BrixfallCanvas& canvas, const Replay& replay);

// The whole check of a file: read, load the game, play, compare.
ReplayVerdict verifyReplayFile(const std::string& path, const std::string& gameDirectory);

} // namespace brix
