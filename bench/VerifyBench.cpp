// SPDX-License-Identifier: MIT
// The replay check (--verify) on the costliest files of up to 1 MiB that we
// know how to make, each played through the rules alone as the check plays
// them:
//   paused       a pause at tick 1 and the end line at the last tick a
//                replay may name (every tick of the longest game, held)
//   dense        a click on every tick, as many as fit in 1 MiB
//   long play    a bot that keeps the game alive: the largest group every
//                two ticks and the level panel's continue, until the last
//                tick or the overflow, cut to 1 MiB of inputs
// Reported per file: its ticks, its size, and the time of one check.

#include "app/ReplayCheck.h"
#include "game/Game.h"
#include "game/Replay.h"
#include "resources/ResourceFile.h"
#include "support/game_bot.h"
#include "support/last_game.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using namespace brix;

constexpr size_t fileLimit = 1u << 20;

bool openData()
{
    const std::filesystem::path file = std::filesystem::path(BRIX_BENCH_DATA_DIR) / "TDBrixfall.dat";
    if (!std::filesystem::exists(file))
        return false;
    currentResourceFile = lang::make<ResourceFile>(lang::String(file.c_str()));
    return true;
}

Replay header(const Board& board)
{
    Replay replay;
    replay.gameVersion = "1.10";
    replay.seed = 1;
    replay.rows = board.rows();
    replay.columns = board.columns();
    replay.end.tick = Replay::maxTick;
    return replay;
}

// Drops inputs from the end until the file fits.
void fit(Replay& replay)
{
    while (formatReplay(replay).size() > fileLimit && !replay.inputs.empty())
        replay.inputs.resize(replay.inputs.size() - std::max<size_t>(1, replay.inputs.size() / 50));
}

Replay paused(const Board& board)
{
    Replay replay = header(board);
    replay.inputs.push_back({ .tick = 1, .kind = ReplayInput::Kind::pause });
    return replay;
}

Replay dense(const Board& board)
{
    Replay replay = header(board);
    for (int64_t tick = 0; tick < 200'000; ++tick)
        replay.inputs.push_back({ .tick = tick, .kind = ReplayInput::Kind::click, .column = static_cast<int>(tick % board.columns()), .row = static_cast<int>(tick / 7 % board.rows()) });
    fit(replay);
    return replay;
}

Replay longPlay(const Board&)
{
    test::LastGame library;
    NoGameView nothing;
    std::string error;
    const std::unique_ptr<Game> game = loadHeadlessGame(nothing, error);
    game->setReplayLibrary(&library);
    GamePress start;
    start.over.set(static_cast<size_t>(GameButton::start));
    start.over.set(static_cast<size_t>(GameButton::play));
    start.seed = 1;
    game->press(start);
    GamePress proceed;
    proceed.over.set(static_cast<size_t>(GameButton::proceed));
    for (int64_t t = 0; t < Replay::maxTick && game->isRecording() && game->state() != Game::State::gameOver; ++t) {
        game->tick();
        if (game->state() == Game::State::playing && t % 2 == 0) {
            if (const std::optional<Cell> cell = test::largestGroup(game->board()))
                game->clickCell(*cell);
        } else if (game->state() == Game::State::levelComplete && t % 7 == 0) {
            game->press(proceed);
        }
    }
    game->finishRecording();
    Replay replay = library.kept.value_or(header(game->board()));
    fit(replay);
    return replay;
}

void check(benchmark::State& state, Replay (*make)(const Board&))
{
    if (!currentResourceFile && !openData()) {
        state.SkipWithError("no data file");
        return;
    }
    NoGameView nothing;
    std::string error;
    const std::unique_ptr<Game> game = loadHeadlessGame(nothing, error);
    if (!game) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Replay replay = make(game->board());
    const std::string text = formatReplay(replay);
    for (auto _ : state)
        benchmark::DoNotOptimize(verifyReplay(*game, replay));
    state.counters["ticks"] = static_cast<double>(replay.end.tick);
    state.counters["inputs"] = static_cast<double>(replay.inputs.size());
    state.counters["KiB"] = static_cast<double>(text.size()) / 1024.0;
}

} // namespace

BENCHMARK_CAPTURE(check, paused, paused)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, dense, dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, longPlay, longPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
