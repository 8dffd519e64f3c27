// SPDX-License-Identifier: MIT
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // The old value is saved before the new one is applied, and nullopt for the value removes the
    // variable. Only the name's pointer is kept, so the name must outlive this object, as a string
    // literal does.
    void set(const char* name, std::optional<std::string> value)
    {
        const char* old = std::getenv(name);
        // The old value is copied into a string because a later setenv or unsetenv may invalidate
        // what getenv returned. Nullopt keeps "was not set" apart from "was set but empty".
        saved_.push_back({ name, old ? std::optional<std::string>(old) : std::nullopt });
        apply(name, value);
    }
    ~Environment()
    {
        // Newest first: if a name was set twice, its oldest saved value is applied last, so the
        // value from before the test wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->name, it->value);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

} // namespace

TEST(PathsTest, DataDirectoriesFollowTheXdgRules)
{
    using Dirs = std::vector<std::string>;
    const std::optional<std::string> unset;
    struct Case {
        std::optional<std::string> dataHome, home, dataDirs;
        Dirs expected;
    };
    // "::rel/dir:/x/" splits into two empty entries, a relative one and "/x/", and only the last
    // gives a folder, without a doubled slash. In the last row neither XDG_DATA_HOME nor HOME is
    // there to name a user's folder, so the list starts with the system's.
    const Case cases[] = {
        { "/h", "/home/p", "/a:/b", { "/h/brixfall", "/a/brixfall", "/b/brixfall" } },
        // The defaults: the user's own folder first, then the system's.
        { unset, "/home/p", unset,
            { "/home/p/.local/share/brixfall", "/usr/local/share/brixfall", "/usr/share/brixfall" } },
        // Empty or relative counts as unset; empty and relative entries are skipped.
        { "", "/home/p", "::rel/dir:/x/", { "/home/p/.local/share/brixfall", "/x/brixfall" } },
        { "relative", "/home/p", "/x", { "/home/p/.local/share/brixfall", "/x/brixfall" } },
        { unset, unset, "/x", { "/x/brixfall" } },
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each case's variables are put back before the next case sets
        // its own.
        Environment environment;
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("HOME", c.home);
        environment.set("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(platform::dataDirectories(), c.expected)
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)")
            << " XDG_DATA_DIRS=" << c.dataDirs.value_or("(unset)");
    }
}

TEST(PathsTest, AFolderGivenFirstIsSearchedBeforeTheOthers)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder; what
    // an earlier run with the same id left behind is removed first.
    const fs::path root = fs::temp_directory_path() / ("brix-paths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "given");
    fs::create_directories(root / "share/brixfall");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the search. first.dat lies in two places, so the path found shows which was
    // searched first.
    std::ofstream(root / "given/first.dat") << "x";
    std::ofstream(root / "share/brixfall/first.dat") << "x";
    std::ofstream(root / "share/brixfall/only-installed.dat") << "x";

    Environment environment;
    environment.set("XDG_DATA_HOME", (root / "share").string());
    // A folder that does not exist takes the place of the default system folders, so a game
    // installed on the machine cannot change the results.
    environment.set("XDG_DATA_DIRS", (root / "nowhere").string());
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process. It moves to root so that the relative
    // "given" in the cases means root / "given".
    fs::current_path(root);
    fs::create_directories(root / "given/folder.dat");
    fs::create_directories(root / "share/brixfall/shadowed.dat");
    std::ofstream(root / "given/shadowed.dat") << "x";
    struct Case {
        const char* name;
        std::string first;
        std::string expected;
        // The path expected in the out parameter. Rows that leave it out expect an empty string.
        std::string notRegular = {};
    } cases[] = {
        { "first.dat", (root / "given").string(), (root / "given/first.dat").string() },
        // A relative folder is taken from the current one, and the result is absolute.
        { "first.dat", "given", (root / "given/first.dat").string() },
        // Not in the folder given: the usual places still count.
        { "only-installed.dat", "given", (root / "share/brixfall/only-installed.dat").string() },
        { "first.dat", "", (root / "share/brixfall/first.dat").string() },
        { "missing.dat", "given", "" },
        // There but a folder: not found, and said where.
        { "folder.dat", "given", "", (root / "given/folder.dat").string() },
        // A regular file anywhere on the way wins over a folder elsewhere.
        { "shadowed.dat", "given", (root / "given/shadowed.dat").string() },
    };
    for (const Case& c : cases) {
        // Starts with a wrong value, so the comparison below also shows that the search clears it
        // when there is nothing to report.
        std::string notRegular = "stale";
        EXPECT_EQ(platform::searchDataFile(c.name, c.first, &notRegular), c.expected)
            << c.name << " with folder '" << c.first << "'";
        EXPECT_EQ(notRegular, c.notRegular) << c.name;
    }
    // Leaves root before deleting it, so that the process is not left in a folder that is gone.
    fs::current_path(before);
    fs::remove_all(root);
}
