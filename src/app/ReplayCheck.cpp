// SPDX-License-Identifier: MIT
#include "app/ReplayCheck.h"

#include "platform/system/locale.h"
#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"

namespace brix {

// Replays a recorded game through the rules, without a screen, and compares its end with the
// recorded one. verifyReplayFile reads the file, has loadHeadlessGame build a game from the open
// resource file, and passes both to verifyReplay, which ticks until the playback is over. The data
// file must already be open as currentResourceFile. Failures come back as text, in the error
// argument or the verdict's line.
std::unique_ptr<Game> loadHeadlessGame(GameView& view, std::string& error)
{
    Description description;
    try {
        // A missing file or item is thrown here so that it leaves by the same path as a failed
        // read: error text and a null game.
        if (!currentResourceFile || !currentResourceFile->findItem("datfile"))
            throw new lang::Exception("Error Opening +datfile");
        auto stream = lang::make<ByteArrayInputStream>(lang::String("+datfile"));
        DescriptionReader(stream).readAll(description);
    } catch (lang::Exception* raised) {
        error = std::string(lang::adopt(raised)->message().view());
        return nullptr;
    }
    // As the screen takes them: the board's numbers as they stand, every
    // other number cut to the bounds.
    std::vector<int32_t> layout = std::move(description.numbers);
    const auto geometry = BoardGeometry::fromLayout(layout);
    if (!geometry) {
        error = platform::translate(N_("the game's data gives no board"));
        return nullptr;
    }
    layoutBounds::cut(layout);
    auto game = std::make_unique<Game>(*geometry, view);
    Game::ScreenState screen;
    screen.layout = layout;
    game->screenBuilt(screen);
    return game;
}

std::string replayProblem(const Game& game, const Replay& replay)
{
    // Other rules would play the same inputs to another end: no verdict.
    if (std::string problem = rulesProblem(replay); !problem.empty())
        return problem;
    const Board& board = game.board();
    if (replay.rows != board.rows() || replay.columns != board.columns())
        return platform::translateFilled(N_("line 1: board %s is not this game's %s"),
            { std::to_string(replay.rows) + "x" + std::to_string(replay.columns),
                std::to_string(board.rows()) + "x" + std::to_string(board.columns()) });
    return {};
}

ReplayVerdict verifyReplay(Game& game, const Replay& replay)
{
    ReplayVerdict verdict;
    // The || starts the playback only when no problem was found, so an empty problem inside the
    // branch means that startPlayback itself refused. The code then keeps its initial value,
    // unreadable.
    if (std::string problem = replayProblem(game, replay); !problem.empty() || !game.startPlayback(replay)) {
        verdict.line = problem.empty() ? platform::translate(N_("the game cannot start the replay")) : std::move(problem);
        return verdict;
    }
    // The end tick is bounded by the reader, so this ends.
    while (!game.playbackFinished())
        game.tick();
    const ReplayEnd result = game.playbackResult();
    verdict.code = game.playbackMatches() ? ReplayVerdict::match : ReplayVerdict::mismatch;
    // Score 1200, level 3 and 14 rows give "1200 3 14 match".
    verdict.line = std::to_string(result.score) + " " + std::to_string(result.level) + " " + std::to_string(result.rows)
        + (verdict.code == ReplayVerdict::match ? " match" : " MISMATCH");
    game.stopPlayback();
    return verdict;
}

ReplayVerdict verifyReplayFile(const std::string& path)
{
    ReplayVerdict verdict;
    const ReplayReadResult read = readReplayFile(path);
    if (!read.replay) {
        verdict.line = read.message(path);
        return verdict;
    }
    // Declared before the game so that it is destroyed after it; the game reports to this view
    // while it lives.
    NoGameView view;
    std::string error;
    const std::unique_ptr<Game> game = loadHeadlessGame(view, error);
    if (!game) {
        verdict.line = error;
        return verdict;
    }
    verdict = verifyReplay(*game, *read.replay);
    // Only a reason gets the path in front; a match or mismatch line stays as verifyReplay built
    // it.
    if (verdict.code == ReplayVerdict::unreadable)
        verdict.line = path + ": " + verdict.line;
    return verdict;
}

} // namespace brix
