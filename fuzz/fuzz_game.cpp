// SPDX-License-Identifier: MIT
// Whole games played through the Game from any replay text, with the real
// data's board and layout and no screen. Every input of the replay is given
// to the game as the player would give it (Play, a cell, a push, a level
// skip, a pause, a resume, the level panel's continue) at its tick, and the
// board's invariants must hold after every input and every tick. When the
// game is over or the replay's end tick has come, the game the Game recorded
// is played back into a new Game and must come to the same end.

#include "BoardScript.h"

#include "app/ReplayCheck.h"
#include "resources/ResourceFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using brix::Game;
using brix::GameButton;
using brix::ReplayInput;
using State = Game::State;

// A whole game's worth of ticks: enough for several levels and a bonus stage.
constexpr int64_t tickLimit = 20000;

struct Keep final : brix::ReplayLibrary {
    std::string keep(const brix::Replay& replay) override
    {
        kept = replay;
        return "fuzz.replay";
    }
    bool has(const std::string&) const override { return false; }
    std::optional<brix::Replay> find(const std::string&) const override { return std::nullopt; }
    std::optional<brix::Replay> kept;
};

[[noreturn]] void fail(const std::string& what, int64_t tick)
{
    std::fprintf(stderr, "tick %lld: %s\n", static_cast<long long>(tick), what.c_str());
    std::abort();
}

void check(const Game& game)
{
    const bool settled = game.state() == State::playing && game.motion().isSettled();
    if (const std::string fault = brix::boardScript::checkBoard(game.board(), brix::CellValue::colours, settled);
        !fault.empty())
        fail("board invariant broken: " + fault, game.ticks());
}

std::unique_ptr<Game> newGame(brix::GameView& view)
{
    static const bool opened = [] {
        brix::currentResourceFile
            = lang::make<brix::ResourceFile>(lang::String(BRIX_FUZZ_DATA_DIR "/TDBrixfall.dat"));
        return true;
    }();
    (void)opened;
    std::string error;
    std::unique_ptr<Game> game = brix::loadHeadlessGame(view, error);
    if (!game)
        fail("no game: " + error, 0);
    return game;
}

// The input as the player gives it; false when the game could not take it now.
void give(Game& game, const ReplayInput& input)
{
    switch (input.kind) {
    case ReplayInput::Kind::click:
        game.clickCell({ input.column, input.row });
        break;
    case ReplayInput::Kind::push:
        game.pushIncoming();
        break;
    case ReplayInput::Kind::skip:
        game.levelSkip(input.key);
        break;
    case ReplayInput::Kind::pause:
        if (Game::isPausable(game.state()) && game.state() != State::levelComplete)
            game.togglePause();
        break;
    case ReplayInput::Kind::resume:
        if (game.state() == State::paused)
            game.togglePause();
        break;
    case ReplayInput::Kind::proceed: {
        brix::GamePress press;
        press.over.set(static_cast<size_t>(GameButton::proceed));
        game.press(press);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const brix::ReplayReadResult read
        = brix::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.replay)
        return 0;
    const brix::Replay& script = *read.replay;
    brix::NoGameView view;
    std::unique_ptr<Game> game = newGame(view);
    if (script.rows != game->board().rows() || script.columns != game->board().columns())
        return 0;
    Keep library;
    game->setReplayLibrary(&library);

    // Play, from the replay's seed and level.
    brix::GamePress play;
    play.over.set(static_cast<size_t>(GameButton::start));
    play.seed = script.seed;
    play.startLevel = script.startLevel;
    game->press(play);
    if (game->state() != State::getReady)
        fail("Play did not start a game", 0);
    check(*game);

    const int64_t end = std::min(script.end.tick, tickLimit);
    size_t next = 0;
    while (game->ticks() < end && game->state() != State::gameOver) {
        for (; next < script.inputs.size() && script.inputs[next].tick <= game->ticks(); ++next) {
            give(*game, script.inputs[next]);
            check(*game);
        }
        game->tick();
        check(*game);
    }
    const brix::ReplayEnd reached = game->gameSoFar();
    game->finishRecording();
    if (!library.kept)
        fail("the game left no recording", game->ticks());

    // The recording plays back to the same end in a game of its own.
    std::unique_ptr<Game> watcher = newGame(view);
    const brix::ReplayVerdict verdict = brix::verifyReplay(*watcher, *library.kept);
    if (verdict.code != brix::ReplayVerdict::match || !(library.kept->end == reached))
        fail("the recording played back to " + verdict.line + "\n" + brix::formatReplay(*library.kept), reached.tick);
    return 0;
}
