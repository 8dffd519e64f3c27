// SPDX-License-Identifier: MIT
// The board fuzzer's scripts, a fixed set of them, in the default test run.

#include "BoardScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace brix;

TEST(BoardScriptTest, SeededScriptsKeepTheBoardsInvariants)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 words(seed);
        std::vector<uint8_t> script(600);
        for (uint8_t& byte : script)
            byte = static_cast<uint8_t>(words() >> 24);
        const std::string fault = boardScript::run(script);
        EXPECT_EQ(fault, "") << "script seed " << seed;
    }
}
