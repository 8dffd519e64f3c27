// SPDX-License-Identifier: MIT
#pragma once

#include "game/Replay.h"

#include <optional>
#include <string>

namespace brix::test {

// A replay library that keeps only the last finished game, as "game-1.replay"
// (the tests' and the benchmarks' stand-in for the replay folder).
struct LastGame final : ReplayLibrary {
    std::string keep(const Replay& replay) override
    {
        kept = replay;
        return "game-1.replay";
    }
    bool has(const std::string& name) const override { return kept && name == "game-1.replay"; }
    std::optional<Replay> find(const std::string& name) const override { return has(name) ? kept : std::nullopt; }
    std::optional<Replay> kept;
};

} // namespace brix::test
