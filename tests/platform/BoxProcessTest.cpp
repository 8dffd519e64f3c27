// SPDX-License-Identifier: MIT
#include "platform/window/box_process.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Takes a message box request through a command line and back: boxArguments writes it as a list of
// strings, and parseBoxArguments must read the same request out of argc and argv. The helper puts
// a program name in front, as main would receive it, and does so before it collects the pointers,
// because the insertion moves the strings. The test then spoils one argument at a time and expects
// the list to be refused.
std::optional<BoxArguments> parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "brixfall");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return parseBoxArguments(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(BoxArgumentsTest, OnlyWhatTheAskingRunWritesIsTaken)
{
    BoxArguments asked;
    asked.asker = 4242;
    asked.request = { "Brixfall", "The data file\nwas not found.", MessageBoxButtons::yesNo, MessageBoxIcon::error,
        41943041, "x11" };
    const std::optional<BoxArguments> read = parse(boxArguments(asked));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->asker, 4242);
    EXPECT_EQ(read->request.caption, asked.request.caption);
    EXPECT_EQ(read->request.text, asked.request.text);
    EXPECT_EQ(read->request.buttons, MessageBoxButtons::yesNo);
    EXPECT_EQ(read->request.icon, MessageBoxIcon::error);
    EXPECT_EQ(read->request.ownerWindow, 41943041u);
    EXPECT_EQ(read->request.videoDriver, "x11");

    const struct {
        const char* what;
        size_t index; // of the argument replaced, after the flag
        const char* value;
    } refused[] = {
        { "a pid that is no number", 0, "12x" },
        { "no pid", 0, "" },
        { "pid 0", 0, "0" },
        { "an icon out of range", 1, "4" },
        { "a negative icon", 1, "-1" },
        { "buttons out of range", 2, "2" },
        { "an owner beyond 32 bits", 3, "4294967296" },
        { "a number far too large", 0, "99999999999999999999999" },
    };
    // Each case starts from a fresh good list, so the replaced value is the one possible reason
    // for a refusal.
    for (const auto& c : refused) {
        std::vector<std::string> arguments = boxArguments(asked);
        // The flag sits at 0, so the owner, index 3, is arguments[4]; 4294967296 is one more than
        // 32 bits hold.
        arguments[c.index + 1] = c.value;
        EXPECT_FALSE(parse(arguments)) << c.what;
    }
    std::vector<std::string> short_ = boxArguments(asked);
    short_.pop_back();
    EXPECT_FALSE(parse(short_)) << "one argument short";
    EXPECT_FALSE(parse({ "--windowed" })) << "a run of the game";
}
