// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    void set(const char* name, std::optional<std::string> value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({ name, old ? std::optional<std::string>(old) : std::nullopt });
        apply(name, value);
    }
    ~Environment()
    {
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
        Environment environment;
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("HOME", c.home);
        environment.set("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(platform::dataDirectories(), c.expected)
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)")
            << " XDG_DATA_DIRS=" << c.dataDirs.value_or("(unset)");
    }
}
