// SPDX-License-Identifier: MIT
// The replay reader on any bytes. What it accepts must write back to text
// that reads as the same replay.

#include "game/Replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const brix::ReplayReadResult read = brix::parseReplay(text);
    if (!read.replay) {
        // A refusal always says why.
        if (read.error.empty())
            std::abort();
        return 0;
    }
    const brix::ReplayReadResult again = brix::parseReplay(brix::formatReplay(*read.replay));
    if (!again.replay || !(*again.replay == *read.replay))
        std::abort();
    return 0;
}
