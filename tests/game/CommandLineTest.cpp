// SPDX-License-Identifier: MIT
// The command line's usage errors as a terminal shows them; the whole table
// of outcomes runs against the built program in tests/e2e/command_line.sh.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace brix;

TEST(CommandLineTest, AUsageErrorIsOneLineWhateverTheArgumentHolds)
{
    const struct {
        const char* argument;
        const char* shown;
    } cases[] = {
        { "--s\ned=4", "brixfall: unknown option '--s\\ned'" },
        { "--\x1b]0;owned\x07", "brixfall: unknown option '--\\x1b]0;owned\\x07'" },
        { "-\t\x7f", "brixfall: unknown option '-\\t\\x7f'" },
        { "--windowed=\xc3\xa9", "brixfall: option '--windowed' takes no value" },
        { "--caf\xc3\xa9", "brixfall: unknown option '--caf\xc3\xa9'" }, // text, not a control: as typed
    };
    for (const auto& c : cases) {
        const char* argv[] = { "brixfall", c.argument };
        const CommandLine line = parseCommandLine(2, argv);
        EXPECT_EQ(line.outcome, CommandLine::Outcome::usageError) << c.shown;
        EXPECT_EQ(line.output, std::string(c.shown) + "\nTry 'brixfall --help'.\n");
    }
}
