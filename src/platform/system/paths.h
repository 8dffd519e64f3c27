// SPDX-License-Identifier: MIT
#pragma once

// Where the program and its data live: the directory of the running
// executable, and the search for a data file by name.

#include <string>
#include <vector>

namespace platform {

// The directory of the running executable (from /proc/self/exe), without a
// trailing "/"; the current directory when that cannot be read.
std::string programDirectory();

// The data directories, each with "brixfall" appended, as the XDG base
// directories name them: first the user's own ($XDG_DATA_HOME, or
// ~/.local/share when that is unset, empty or relative; an installation for
// one user puts the game there), then the entries of $XDG_DATA_DIRS in
// order, or /usr/local/share and /usr/share when that is unset or empty.
// Empty and relative entries are skipped, as the XDG rules ask.
std::vector<std::string> dataDirectories();

// Looks for a file the way the game looks for its data: an absolute name is
// taken as it is; any other name is tried in the program directory, then the
// current directory, then each data directory. Returns the path of the first
// regular file found, or "" when there is none. A non-empty
// `firstDirectory` (the player's --data-dir) is tried before all of them.
// When none is found, `notRegular` (if given) gets the first place where the
// name is there but is no regular file (a folder, a device, a FIFO), or "".
std::string searchDataFile(const std::string& name, const std::string& firstDirectory = {},
    std::string* notRegular = nullptr);

// Joins a directory and a name with one "/" (none added when the directory
// already ends in one, or is empty).
std::string joinPath(const std::string& directory, const std::string& name);

} // namespace platform
