// SPDX-License-Identifier: MIT
#pragma once

// Where the game keeps its replays: "replays" in the player's own data
// folder ($XDG_DATA_HOME/brixfall, or ~/.local/share/brixfall). Every game
// leaves one file there, named by the game itself:
//
//     game-<YYYYMMDD>-<HHMMSS>-<seed>.replay    (a "-2", "-3" ... before the
//                                                 suffix when the name is taken)
//
// The folder keeps the replays that the high-score table names and the
// latest 50 others; older ones are removed. Only file names of that shape
// are ever removed, and a name that comes from elsewhere (the settings) is
// used only when it is a plain name of that shape.

#include "game/Replay.h"

#include <filesystem>
#include <set>
#include <string>

namespace brix {

class ReplayStore {
public:
    static constexpr size_t keptLatest = 50;

    // The folder of a data home (empty: the player's own, by the XDG rules).
    explicit ReplayStore(std::filesystem::path folder = defaultFolder());
    static std::filesystem::path defaultFolder();

    // Writes the replay atomically under a new name and prunes the folder,
    // keeping `keep` (names) and the latest ones. The name, or "" when it
    // could not be written (the reason goes to standard error).
    std::string save(const Replay& replay, const std::set<std::string>& keep);
    void prune(const std::set<std::string>& keep) const;   // recovers the leftovers first

    // A game ended by a kill between its replay's write and rename leaves the
    // whole file as "<name>.new": renamed into place when it reads as a
    // complete replay, else removed. Leftovers younger than a few seconds
    // may be another running copy's, and wait for the next look.
    void recoverLeftovers() const;

    // The path of a stored replay's name; empty when the name is not one
    // the game could have made or no such file exists.
    std::filesystem::path pathOf(const std::string& name) const;
    static bool isReplayName(const std::string& name);

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace brix
