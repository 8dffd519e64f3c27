// SPDX-License-Identifier: MIT
// The board's rules under any script of play: seed, board size, then clicks,
// pushes, ticks and level numbers. Every step must leave the board's
// invariants whole.

#include "BoardScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = brix::boardScript::run({ data, size });
    if (!fault.empty()) {
        std::fprintf(stderr, "board invariant broken at %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
