// SPDX-License-Identifier: MIT
// The game's recording of every game, and the playback of a recorded one:
// its inputs applied at their ticks, the watcher's keys, its end.

#include "game/Game.h"

namespace brix {

namespace {

constexpr int keyEscape = 27;

} // namespace

void Game::Bridge::cellClicked(int column, int row)
{
    game_.record({ .kind = ReplayInput::Kind::click, .column = column, .row = row });
}

void Game::Bridge::incomingPushed() { game_.record({ .kind = ReplayInput::Kind::push }); }

void Game::record(ReplayInput input)
{
    if (!recording_)
        return;
    // A resume that came first in the same press goes first.
    noteHeld();
    input.tick = ticks_;
    recording_->inputs.push_back(input);
}

void Game::noteHeld()
{
    if (!recording_)
        return;
    const bool held = isHeld(state_);
    if (held == recordedHeld_)
        return;
    recordedHeld_ = held;
    recording_->inputs.push_back({ .tick = ticks_, .kind = held ? ReplayInput::Kind::pause : ReplayInput::Kind::resume });
}

ReplayEnd Game::gameSoFar() const
{
    ReplayEnd end;
    end.tick = ticks_;
    end.score = levels_.score();
    end.level = levels_.level();
    end.rows = board_->pushCount() - pushesAtStart_;
    end.checksum = boardChecksum(*board_);
    return end;
}

void Game::finishRecording()
{
    if (!recording_)
        return;
    Replay done = std::move(*recording_);
    recording_.reset();
    recordingEnds_ = false;
    done.end = gameSoFar();
    lastReplayName_ = replayLibrary_ ? replayLibrary_->keep(done) : std::string();
}

bool Game::startPlayback(const Replay& replay)
{
    if (!built_ || state_ != State::title || replay.rows != board_->rows() || replay.columns != board_->columns())
        return false;
    playback_ = replay;
    nextInput_ = 0;
    playbackDone_ = false;
    playbackMatch_ = false;
    playbackResult_ = {};
    playbackSpeed_ = 1;
    playbackHeld_ = false;
    if (present(GamePart::titlePanel)) {
        setState(GameButton::play, 0);
        show(GamePart::titlePanel, false);
    }
    newGame(replay.startLevel, replay.seed);
    // A watch can be held by its pause button from its first tick.
    showButtons(ButtonSet::pause);
    applyDueInputs();
    checkPlaybackEnd();
    return true;
}

void Game::stopPlayback()
{
    if (!playback_)
        return;
    if (!playbackDone_) {
        playbackDone_ = true;
        playbackResult_ = gameSoFar();
    }
    stopMusic();
    endGame();
}

void Game::applyDueInputs()
{
    const std::vector<ReplayInput>& inputs = playback_->inputs;
    while (playback_ && nextInput_ < inputs.size() && inputs[nextInput_].tick <= ticks_)
        applyInput(inputs[nextInput_++]);
}

void Game::applyInput(const ReplayInput& input)
{
    // Each input acts only where the game could have taken it, so a replay
    // that has gone astray cannot reach what the player never could.
    switch (input.kind) {
    case ReplayInput::Kind::click:
        if (state_ == State::playing && board_->contains(input.column, input.row)) {
            const Cell cell { input.column, input.row };
            board_->click(cell, cellCentre(board_->geometry(), cell));
        }
        break;
    case ReplayInput::Kind::push:
        if (state_ == State::playing)
            board_->pushNow();
        break;
    case ReplayInput::Kind::skip:
        if (state_ == State::playing)
            levels_.levelSkip(input.key);
        break;
    case ReplayInput::Kind::pause:
        if (isHeld(state_))
            break;
        if (state_ == State::levelComplete || !isPausable(state_)) {
            // Held by a dialog where a pause is not possible.
            pausedState_ = state_;
            state_ = State::paused;
        } else {
            switchPause();
        }
        break;
    case ReplayInput::Kind::resume:
        if (state_ == State::paused)
            switchPause();
        break;
    case ReplayInput::Kind::proceed:
        if (state_ == State::levelComplete)
            levelPanelContinue();
        break;
    }
}

void Game::checkPlaybackEnd()
{
    if (!playback_ || playbackDone_)
        return;
    const bool over = state_ == State::gameOver;
    if (!over && ticks_ < playback_->end.tick)
        return;
    playbackDone_ = true;
    playbackResult_ = gameSoFar();
    playbackMatch_ = playbackResult_ == playback_->end && nextInput_ == playback_->inputs.size();
    // A game that ended by the player's choice ends here too; one that
    // ended by overflow runs on through its game-over wait.
    if (!over && !playbackEndsProgram_) {
        stopMusic();
        endGame();
    }
}

void Game::pressDuringWatch(const GamePress& press)
{
    if (watchDialog_) {
        // The dialog took the press; only its closing matters here.
        if ((shows(GamePart::instructionsDialog) && press.answer == GamePress::Answer::instructionsClosed)
            || (shows(GamePart::optionsDialog) && press.answer == GamePress::Answer::optionsClose)) {
            view_.playSound(Sound::dialogButton);
            closeWatchDialog();
        }
        return;
    }
    if (pressed(GameButton::quit, press)) {
        view_.playSound(Sound::mainButton);
        endWatch();
    } else if (pressed(GameButton::pause, press) || pressed(GameButton::resume, press)) {
        view_.playSound(Sound::mainButton);
        holdWatch(!playbackHeld_);
    } else if (pressed(GameButton::instructions, press) || pressed(GameButton::options, press)) {
        view_.playSound(Sound::mainButton);
        view_.stopSound(Sound::buttonHover);
        heldBeforeDialog_ = playbackHeld_;
        playbackHeld_ = true;
        watchDialog_ = true;
        if (pressed(GameButton::options, press)) {
            // The table cannot open over a game that is not the player's.
            view_.enableOptionsScores(false);
            show(GamePart::optionsDialog, true);
        } else {
            show(GamePart::instructionsDialog, true);
        }
    }
}

void Game::holdWatch(bool held)
{
    playbackHeld_ = held;
    if (held)
        showButtons(ButtonSet::resume);
    else if (state_ != State::paused)
        showButtons(ButtonSet::pause);
}

void Game::endWatch()
{
    if (watchDialog_)
        closeWatchDialog();
    if (playbackEndsProgram_)
        view_.requestExit();
    else
        stopPlayback();
}

void Game::closeWatchDialog()
{
    // The instructions hide themselves when their close is pressed; hiding
    // them again does no harm.
    show(GamePart::instructionsDialog, false);
    show(GamePart::optionsDialog, false);
    watchDialog_ = false;
    playbackHeld_ = heldBeforeDialog_;
}

bool Game::watchKey(int key)
{
    switch (key) {
    case '1':
    case '2':
    case '4':
        setPlaybackSpeed(key - '0');
        return true;
    case 'P':
    case 'p':
        if (!watchDialog_)
            holdWatch(!playbackHeld_);
        return true;
    case keyEscape:
        if (watchDialog_)
            closeWatchDialog();
        else
            endWatch();
        return true;
    default:
        return true;
    }
}

} // namespace brix
