// SPDX-License-Identifier: MIT
// A copy of the game killed at a random moment while saving scores never
// leaves a torn file and never loses a save it reported done.

#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using platform::SettingsValue;

namespace {

constexpr const char* keyPath = "Software\\Orbelwick\\TandrifelBrixfall";

// Starts the helper with its standard output on a pipe.
pid_t startHelper(const fs::path& home, int& output)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string helper = BRIX_USER_CRASH_HELPER, folder = home.string();
    char* argv[] = { const_cast<char*>(helper.c_str()), const_cast<char*>(folder.c_str()), nullptr };
    pid_t pid = -1;
    if (::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    output = fds[0];
    return pid;
}

// Waits until the helper has reported a save (or a few seconds have passed),
// keeping what it read.
void awaitFirstSave(int output, std::string& text)
{
    pollfd ready { output, POLLIN, 0 };
    if (::poll(&ready, 1, 5000) == 1) {
        char buffer[4096];
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    }
}

// The last score the helper reported saved, or `previous` when it reported none.
int32_t lastReported(int output, std::string text, int32_t previous)
{
    char buffer[4096];
    for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(output);
    const size_t end = text.rfind('\n');
    if (end == std::string::npos)
        return previous;
    const size_t begin = text.rfind('\n', end - 1);
    return std::atoi(text.c_str() + (begin == std::string::npos ? 0 : begin + 1));
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(UserCrashTest, AKilledSaveLeavesTheStateBeforeOrAfterIt)
{
    std::string pattern = (fs::temp_directory_path() / "brix-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    const fs::path file = home / "Orbelwick" / "TandrifelBrixfall.reg";

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 25000);

    int kills = 0, filesChecked = 0, valuesLost = 0, tornFiles = 0;
    int32_t top = 0; // the best score in the file after the last kill
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (kills < 300 && std::chrono::steady_clock::now() < deadline) {
        int output = -1;
        const pid_t pid = startHelper(home, output);
        ASSERT_GT(pid, 0);
        // Every other kill comes while the helper is still starting or on
        // its first save; the rest come in the middle of its loop of saves.
        std::string text;
        if (kills % 2 == 1)
            awaitFirstSave(output, text);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++kills;
        const int32_t reported = lastReported(output, std::move(text), top);
        if (!fs::exists(file))
            continue; // killed before its first save

        ++filesChecked;
        const platform::SettingsParse parsed = platform::parseSettings(readText(file), keyPath);
        const auto score = [&](int n) {
            const SettingsValue* value = parsed.tree.find("", "SCORE" + std::to_string(n));
            return value && value->dword() ? static_cast<int32_t>(*value->dword()) : -1;
        };
        const int32_t best = score(0);
        // The one save that may have been under way when the kill came is
        // either wholly in the file or not at all.
        bool whole = !parsed.damaged() && (best == reported || best == reported + 1);
        for (int n = 0; n < 10 && best - n > 0; ++n) {
            const SettingsValue* name = parsed.tree.find("", "SCORENAME" + std::to_string(n));
            whole = whole && score(n) == best - n && name
                && name->string() == "player " + std::to_string(best - n);
        }
        if (best < reported)
            valuesLost += reported - best;
        if (!whole)
            ++tornFiles;
        EXPECT_TRUE(whole) << "after kill " << kills << ": best " << best << ", reported " << reported;
        top = best;
    }
    EXPECT_FALSE(fs::exists(fs::path(file) += ".damaged"));
    fs::remove_all(home);

    std::printf("crash test (seed %u): %d kills, %d files checked, %d values lost, %d torn files, best score %d\n",
        seed, kills, filesChecked, valuesLost, tornFiles, top);
    testing::Test::RecordProperty("kills", kills);
    testing::Test::RecordProperty("filesChecked", filesChecked);
    testing::Test::RecordProperty("valuesLost", valuesLost);
    EXPECT_EQ(valuesLost, 0);
    EXPECT_GT(filesChecked, 10) << "too few saves to mean anything";
}
