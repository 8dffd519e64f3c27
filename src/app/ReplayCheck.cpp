// SPDX-License-Identifier: MIT
#include "app/ReplayCheck.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

namespace brix {

bool loadHeadlessGame(BrixfallCanvas& canvas, const std::string& gameDirectory, User* user, std::string& error)
{
    const lang::String directory(gameDirectory.c_str());
    canvas.init(directory, user, "+datfile");
    if (!canvas.isReady()) {
        error = "the game's data gives no board";
        return false;
    }
    const std::atomic<bool> cancelled { false };
    std::vector<lang::Ref<Image>> images
        = loadImages(canvas.getImageNames(), directory, user, build::packScramble, cancelled);
    auto array = lang::make<ImageArray>(static_cast<int>(images.size()));
    for (size_t i = 0; i < images.size(); ++i)
        array->set(static_cast<int>(i), images[i].get());
    std::vector<lang::Ref<AudioClip>> clips;
    for (int i = 0; i < canvas.getSoundNames().length(); ++i)
        clips.push_back(lang::make<AudioClip>());
    canvas.setSoundOn(false);
    canvas.buildScreen(*array, std::move(clips));
    if (canvas.state() != BrixfallCanvas::State::title || !canvas.board()) {
        error = "the game's data gives no screen";
        return false;
    }
    return true;
}

ReplayVerdict verifyReplay(BrixfallCanvas& canvas, const Replay& replay)
{
    ReplayVerdict verdict;
    // Other rules would play the same inputs to another end: no verdict.
    if (std::string problem = rulesProblem(replay); !problem.empty()) {
        verdict.line = std::move(problem);
        return verdict;
    }
    const Board* board = canvas.board();
    if (!board || !canvas.startPlayback(replay)) {
        verdict.line = "line 1: board " + std::to_string(replay.rows) + "x" + std::to_string(replay.columns)
            + " is not this game's " + (board ? std::to_string(board->rows()) + "x" + std::to_string(board->columns()) : "");
        return verdict;
    }
    // The end tick is bounded by the reader, so this ends.
    while (!canvas.playbackFinished())
        canvas.tick();
    const ReplayEnd result = canvas.playbackResult();
    verdict.code = canvas.playbackMatches() ? ReplayVerdict::match : ReplayVerdict::mismatch;
    verdict.line = std::to_string(result.score) + " " + std::to_string(result.level) + " " + std::to_string(result.rows)
        + (verdict.code == ReplayVerdict::match ? " match" : " MISMATCH");
    canvas.stopPlayback();
    return verdict;
}

ReplayVerdict verifyReplayFile(const std::string& path, const std::string& gameDirectory)
{
    ReplayVerdict verdict;
    const ReplayReadResult read = readReplayFile(path);
    if (!read.replay) {
        verdict.line = read.message(path);
        return verdict;
    }
    // Nothing of the player's is read or written: a store that keeps nothing.
    auto user = lang::make<User>(std::filesystem::path());
    auto canvas = lang::make<BrixfallCanvas>();
    std::string error;
    if (!loadHeadlessGame(*canvas, gameDirectory, user.get(), error)) {
        verdict.line = error;
        return verdict;
    }
    verdict = verifyReplay(*canvas, *read.replay);
    if (verdict.code == ReplayVerdict::unreadable)
        verdict.line = path + ": " + verdict.line;
    return verdict;
}

} // namespace brix
