// SPDX-License-Identifier: MIT
// Opening the link's address: the browser first, the desktop's handler when
// the browser cannot be started, the address as one argument.

#include "platform/system/open_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the launcher as the test saw it. The defaulted comparison lets whole lists be
// compared, so the number of launches, their order and their arguments are checked together.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Launch&) const = default;
};

} // namespace

TEST(OpenAddressTest, TheBrowserFirstThenTheDefaultHandler)
{
    // A shell would split this at the spaces and start a second command at the semicolon; the
    // expected launches hold it whole, as a single argument.
    const std::string address = "https://example.org/a b;rm -rf ~";
    for (const bool browserStarts : { true, false }) {
        std::vector<Launch> launches;
        const bool opened = platform::openAddress(address, [&](const std::string& program, const std::vector<std::string>& arguments) {
            launches.push_back({ program, arguments });
            // Fails only for the browser and only in the second round, so the first round records
            // one launch and the second two.
            return program != "x-www-browser" || browserStarts;
        });
        EXPECT_TRUE(opened);
        std::vector<Launch> expected { { "x-www-browser", { address } } };
        if (!browserStarts)
            expected.push_back({ "xdg-open", { address } });
        EXPECT_EQ(launches, expected);
    }
}

TEST(OpenAddressTest, RefusesWhatAProgramWouldTakeForAnOption)
{
    int launches = 0;
    const auto count = [&](const std::string&, const std::vector<std::string>&) {
        ++launches;
        return true;
    };
    // The launcher would answer true, so false here together with a count of zero shows that the
    // refusal comes before any launch.
    EXPECT_FALSE(platform::openAddress("", count));
    EXPECT_FALSE(platform::openAddress("--new-instance", count));
    EXPECT_EQ(launches, 0);
    // An acceptable address still answers false when no launcher call succeeds.
    EXPECT_FALSE(platform::openAddress("file:///x", [](const std::string&, const std::vector<std::string>&) { return false; }));
}

TEST(OpenAddressTest, AProgramThatIsNotThereCannotBeStarted)
{
    EXPECT_FALSE(platform::startProgram("brixfall-no-such-program-here", { "x" }));
    EXPECT_TRUE(platform::startProgram("true", {}));
}
