// SPDX-License-Identifier: MIT
#include "app/ReplayStore.h"

#include "platform/settings/atomic_file.h"
#include "platform/system/locale.h"
#include "platform/system/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <stdio.h>

namespace brix {

namespace {

// Stores finished games as files in one folder and keeps that folder from growing without end.
// save picks a free name, writes the file and calls prune, which first has recoverLeftovers settle
// interrupted writes and then deletes the oldest surplus. isReplayName decides which files may be
// touched and which names pathOf accepts. File-system queries report through an error_code instead
// of throwing.
constexpr std::string_view prefix = "game-";
constexpr std::string_view suffix = ".replay";
constexpr std::string_view leftoverSuffix = ".new";
constexpr size_t longestName = 64;
// Another copy of the game may be between writing its replay and renaming
// it; a leftover that young is left for the next look.
constexpr auto leftoverAge = std::chrono::seconds(10);

} // namespace

ReplayStore::ReplayStore(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

std::filesystem::path ReplayStore::defaultFolder()
{
    const std::vector<std::string> homes = platform::dataDirectories();
    // An empty folder turns the store off: save, pathOf and recoverLeftovers return early on it.
    if (homes.empty())
        return {};
    return std::filesystem::path(homes.front()) / "replays";
}

bool ReplayStore::isReplayName(const std::string& name)
{
    // Prefix and suffix take 5 + 7 = 12 characters, so "game-.replay" fails and at least one
    // character must stand between them.
    if (name.size() <= prefix.size() + suffix.size() || name.size() > longestName || !name.starts_with(prefix)
        || !name.ends_with(suffix))
        return false;
    // With no slash among the allowed characters, the name stays a single path component when
    // pathOf appends it to the folder.
    return std::all_of(name.begin(), name.end(),
               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.'; })
        && name.find("..") == std::string::npos;
}

std::filesystem::path ReplayStore::pathOf(const std::string& name) const
{
    if (folder_.empty() || !isReplayName(name))
        return {};
    std::filesystem::path path = folder_ / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return path;
}

std::string ReplayStore::save(const Replay& replay, const std::set<std::string>& keep)
{
    if (folder_.empty())
        return {};
    // The result is not looked at here; a folder that cannot be used shows up as a failed write
    // below.
    std::error_code error;
    std::filesystem::create_directories(folder_, error);

    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(prefix) + stamp + "-" + std::to_string(replay.seed);
    std::string name;
    for (int n = 1; n < 1000; ++n) {
        name = base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(suffix);
        if (!std::filesystem::exists(folder_ / name, error))
            break;
    }
    int failure = 0;
    if (!platform::writeFileAtomically(folder_ / name, formatReplay(replay), failure)) {
        std::fprintf(stderr, "Brixfall: %s\n",
            platform::translateFilled(N_("the replay could not be written to %s (%s)"), { (folder_ / name).string(), std::strerror(failure) })
                .c_str());
        // Leaving before prune means that a failed write costs no older replay.
        return {};
    }
    std::set<std::string> kept = keep;
    // The new file is exempt by name, so it stays even if its file time makes it look old.
    kept.insert(name);
    prune(kept);
    return name;
}

void ReplayStore::recoverLeftovers() const
{
    if (folder_.empty())
        return;
    // Names are gathered first because renaming or removing entries during the walk could change
    // what the iterator sees.
    std::vector<std::string> leftovers;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(leftoverSuffix) && isReplayName(name.substr(0, name.size() - leftoverSuffix.size())))
            leftovers.push_back(name);
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& name : leftovers) {
        const std::filesystem::path path = folder_ / name;
        const auto written = std::filesystem::last_write_time(path, error);
        // A leftover whose time cannot be read stays. So does one stamped in the future, as its
        // negative age is below the limit.
        if (error || now - written < leftoverAge)
            continue;
        // rename would replace an existing file of this name, hence the existence test before it.
        const std::filesystem::path finished = folder_ / name.substr(0, name.size() - leftoverSuffix.size());
        // A complete file was fsync'd before the rename that never came.
        if (readReplayFile(path.string()).replay && !std::filesystem::exists(finished, error) && !error
            && ::rename(path.c_str(), finished.c_str()) == 0) {
            platform::syncFolder(folder_);
            continue;
        }
        // Also reached by a complete leftover whose final name is taken: the file already there
        // wins.
        std::filesystem::remove(path, error);
    }
}

void ReplayStore::prune(const std::set<std::string>& keep) const
{
    // Must precede the listing, so that a replay renamed into place here is counted with the
    // others.
    recoverLeftovers();
    struct Found {
        std::filesystem::file_time_type when;
        std::string name;
    };
    std::vector<Found> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept names are left out before counting, so high-score replays use up none of the places
        // for the latest ones.
        if (!isReplayName(name) || keep.contains(name) || !it->is_regular_file(error))
            continue;
        // A successful increment clears error, so a failed query on one entry does not end the
        // walk.
        found.push_back({ it->last_write_time(error), name });
    }
    // The 1 stands for the newest replay, held in keep. With 49 found the total is 50 and nothing
    // goes; with 52, indexes 49 to 51 are removed after sorting.
    if (found.size() + 1 <= keptLatest)
        return;
    // Newest first; a name breaks a tie (names carry their time too).
    std::sort(found.begin(), found.end(),
        [](const Found& a, const Found& b) { return a.when != b.when ? a.when > b.when : a.name > b.name; });
    // The kept set holds the newest replay itself, so 49 others stay beside it.
    for (size_t i = keptLatest - 1; i < found.size(); ++i)
        std::filesystem::remove(folder_ / found[i].name, error);
}

} // namespace brix
