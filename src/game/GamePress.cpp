// SPDX-License-Identifier: MIT
// The game's presses: the dialogs' answers, the main buttons, the level
// panel's continue and the board, each where the state lets it act.

#include "game/Game.h"

namespace brix {

using Answer = GamePress::Answer;

// Takes one press and, when it belongs to the player, lets pressInGame change the state before
// noteHeld looks at the result. Before the game is built the press is dropped.
void Game::press(const GamePress& press)
{
    if (!built_)
        return;
    // The game played back takes no press of the player's: only the watch's own.
    if (playback_) {
        // Returning here keeps a watch's press away from pressInGame, which would change the state
        // of the game being played back.
        pressDuringWatch(press);
        return;
    }
    pressInGame(press);
    // noteHeld compares the state the press ended in with the last hold it recorded, so it must
    // run after the press has been handled in full.
    noteHeld();
}

void Game::clickCell(Cell cell)
{
    if (!built_ || playback_ || state_ != State::playing || !board_->contains(cell.column, cell.row))
        return;
    // Playback's applyInput makes this same call with the cell's centre, so column and row are
    // enough to repeat a click.
    board_->click(cell, cellCentre(board_->geometry(), cell));
    noteHeld();
}

void Game::pushIncoming()
{
    if (!built_ || playback_ || state_ != State::playing)
        return;
    board_->pushNow();
    noteHeld();
}

void Game::levelSkip(int key)
{
    if (!built_ || playback_ || state_ != State::playing)
        return;
    // Recorded before the skip acts, so the input carries the tick and the hold that were current
    // when it was made. The key goes in unchecked, and playback hands the same one to levelSkip.
    record({ .kind = ReplayInput::Kind::skip, .key = key });
    levels_.levelSkip(key);
    noteHeld();
}

void Game::pressInGame(const GamePress& press)
{
    // An open options or instructions dialog takes every press, so the link and the buttons below
    // are reached only without one.
    if (pressDialogs(press))
        return;
    if (pressed(GameButton::link, press)) {
        pressLink();
        return;
    }
    switch (state_) {
    case State::quitDialog:
        // False means either that nothing matched or that the dialog closed and the same press
        // should still reach the main buttons and pressByState.
        if (pressInQuitDialog(press))
            return;
        break;
    case State::levelComplete:
        if (pressed(GameButton::proceed, press))
            levelPanelContinue();
        break;
    case State::optionsDialog:
        if (pressed(GameButton::resume, press) || pressed(GameButton::start, press)
            || hits(GameButton::instructions, press) || hits(GameButton::quit, press)) {
            view_.playSound(Sound::dialogButton);
            state_ = dialogState_;
            openOptions(false);
            if (isPausable(state_))
                state_ = State::paused;
        }
        break;
    default:
        break;
    }
    if (pressMainButtons(press))
        return;
    pressByState(press);
}

// Ends the closing of the options or the instructions. The caller has already restored state_ and
// hidden the dialog, since both the title test and the buttons depend on them. The title panel
// stays away while the score table is open.
void Game::commonDialogEnding()
{
    if (state_ == State::title && !shows(GamePart::scoresDialog))
        showTitlePanel(true);
    refreshButtons();
}

bool Game::pressDialogs(const GamePress& press)
{
    if (shows(GamePart::optionsDialog)) {
        switch (press.answer) {
        case Answer::optionsInside:
            view_.playSound(Sound::dialogButton);
            break;
        case Answer::optionsClose:
            view_.playSound(Sound::dialogButton);
            state_ = dialogState_;
            if (isPausable(state_)) {
                // switchPause works both ways, so state_ is set to paused first to make it resume.
                // Options opened while playing leave dialogState_ at playing; closing them takes
                // state_ through playing and paused, and the switch then resumes the game.
                state_ = State::paused;
                switchPause();
            }
            openOptions(false);
            commonDialogEnding();
            break;
        case Answer::optionsScores:
            state_ = dialogState_;
            openOptions(false);
            if (state_ == State::levelComplete) {
                // A level's end cannot pause: it comes back from the dialog
                // through the one resume every way back (a replay's too)
                // takes, its panel on the next tick.
                pausedState_ = state_;
                state_ = State::paused;
                switchPause();
            } else if (isPausable(state_)) {
                // Here state_ is still the running state, so the switch pauses the game beneath
                // the table instead of resuming it. dialogState_ keeps its value, and closing the
                // table reads it to decide whether to resume.
                switchPause();
            }
            showScores(true);
            break;
        default:
            break;
        }
        return true;
    }
    if (shows(GamePart::instructionsDialog)) {
        if (press.answer != Answer::instructionsClosed)
            return true;
        view_.playSound(Sound::dialogButton);
        // The dialog hid itself.
        shown_[index(GamePart::instructionsDialog)] = false;
        state_ = dialogState_;
        if (isPausable(state_)) {
            state_ = State::paused;
            switchPause();
        }
        commonDialogEnding();
        return true;
    }
    if (shows(GamePart::scoresDialog)) {
        if (press.answer == Answer::scoresReplay && state_ == State::title && replayLibrary_) {
            view_.playSound(Sound::dialogButton);
            // The press is used up even if the replay is not found or startPlayback refuses it, as
            // it does when the board's rows or columns differ.
            if (const auto replay = replayLibrary_->find(press.chosenReplay))
                watchFromTable_ = startPlayback(*replay);
            return true;
        }
        if (press.answer == Answer::scoresClosed) {
            view_.playSound(Sound::dialogButton);
            scoresClosed_ = true;
            showScores(false);
            // Only a game the table holds resumes: one that went on under it
            // (a level's end into the next level) stays where it is.
            if (isPausable(dialogState_) && state_ == State::paused) {
                switchPause();
            } else if (state_ == State::gameOver || state_ == State::title) {
                endGame();
            }
            if (buttonEnabled(GameButton::resume) && state_ != State::paused)
                switchOff(GameButton::resume);
            return true;
        }
    }
    // Unlike the other two dialogs, the score table lets a press it has no answer for go on to the
    // buttons.
    return false;
}

void Game::pressLink()
{
    // The game is held before the link opens, and nothing here resumes it afterwards.
    if (isPausable(state_))
        switchPause();
    view_.openLink();
}

bool Game::pressInQuitDialog(const GamePress& press)
{
    if (pressed(GameButton::resume, press) || pressed(GameButton::start, press)
        || hits(GameButton::instructions, press) || hits(GameButton::options, press)) {
        view_.playSound(Sound::dialogButton);
        state_ = dialogState_;
        openQuit(false);
        refreshButtons();
        // Opened while playing, the dialog gives state_ back as playing, and this switch pauses it
        // again. The false below then lets pressByState take the same press of resume in the
        // paused state, or pressMainButtons open the next dialog.
        if (state_ != State::paused)
            switchPause();
        return false;
    }
    if (pressed(GameButton::quitBack, press)) {
        view_.playSound(Sound::dialogButton);
        openQuit(false);
        // As in commonDialogEnding, the title panel returns only when the score table is not open
        // over it.
        if (dialogState_ == State::title && !shows(GamePart::scoresDialog)) {
            state_ = State::title;
            showTitlePanel(true);
            refreshButtons();
        } else if (isPausable(dialogState_)) {
            state_ = State::paused;
            switchPause();
            refreshButtons();
        } else {
            state_ = dialogState_;
            refreshButtons();
        }
        // The label stayed hidden under the dialog.
        show(GamePart::pausedLabel, state_ == State::paused);
        return true;
    }
    if (pressed(GameButton::quitEnd, press)) {
        view_.playSound(Sound::dialogButton);
        openQuit(false);
        endGame();
        if (buttonEnabled(GameButton::resume))
            switchOff(GameButton::resume);
        return true;
    }
    if (pressed(GameButton::quitProgram, press)) {
        view_.playSound(Sound::dialogButton);
        view_.requestExit();
        return true;
    }
    return false;
}

bool Game::pressMainButtons(const GamePress& press)
{
    if (pressed(GameButton::instructions, press)) {
        view_.stopSound(Sound::buttonHover);
        view_.playSound(Sound::mainButton);
        // Saved before switchPause changes state_, because closing the dialog returns to this
        // state. The test for paused matters too: switching a paused game would set it running
        // under the dialog.
        dialogState_ = state_;
        hideLevelPanel();
        refreshButtons();
        showTitlePanel(false);
        if (state_ != State::paused)
            switchPause();
        show(GamePart::instructionsDialog, true);
        return true;
    }
    if (pressed(GameButton::quit, press)) {
        // A second press must stop here, or dialogState_ would be overwritten while the dialog is
        // open and the state to return to would be lost.
        if (shows(GamePart::quitDialog))
            return true;
        view_.stopSound(Sound::buttonHover);
        view_.playSound(Sound::mainButton);
        dialogState_ = state_;
        if (state_ != State::paused)
            switchPause();
        openQuit(true);
        return true;
    }
    if (pressed(GameButton::options, press)) {
        view_.stopSound(Sound::buttonHover);
        view_.playSound(Sound::mainButton);
        dialogState_ = state_;
        if (state_ != State::paused)
            switchPause();
        openOptions(true);
        // The high-score table cannot open over a level's end or a game's;
        // anywhere else the button is on again, however the last opening left it.
        const bool overAnEnd = shows(GamePart::levelCompleteBanner) || shows(GamePart::gameOverBanner)
            || shows(GamePart::levelPanel) || shows(GamePart::clearBanner);
        view_.enableOptionsScores(!overAnEnd);
        return true;
    }
    return false;
}

void Game::pressByState(const GamePress& press)
{
    // Tested before the switch and left by a return, because switchPause changes state_ and the
    // same press would otherwise be judged again in the new state.
    if (isPausable(state_) && press.overPauseArt && buttonShows(GameButton::pause)) {
        view_.stopSound(Sound::buttonHover);
        view_.playSound(Sound::mainButton);
        switchPause();
        return;
    }
    switch (state_) {
    case State::playing:
        if (shows(GamePart::board) && press.overBoard)
            pressBoard(*board_, levels_, press.strip, press.point);
        break;
    case State::title:
        if (pressed(GameButton::start, press) || (shows(GamePart::titlePanel) && pressed(GameButton::play, press))) {
            view_.stopSound(Sound::buttonHover);
            view_.playSound(Sound::mainButton);
            if (present(GamePart::titlePanel)) {
                setState(GameButton::play, 0);
                show(GamePart::titlePanel, false);
            }
            // An override replaces the seed that came with the press. A replay starts its game
            // from the same pair, a start level and a seed.
            newGame(press.startLevel, seedOverride_ ? *seedOverride_ : press.seed);
        }
        break;
    case State::paused:
        if (pressed(GameButton::resume, press)) {
            dialogState_ = state_;
            view_.stopSound(Sound::buttonHover);
            view_.playSound(Sound::mainButton);
            switchPause();
        }
        // Any press that gets this far while paused asks for the focus, even one that misses
        // resume.
        view_.requestFocus();
        break;
    default:
        break;
    }
}

void Game::levelPanelContinue()
{
    // Recorded while state_ is still levelComplete, the only state in which applyInput accepts a
    // proceed. Playback calls this method too, and record does nothing when no recording is under
    // way.
    record({ .kind = ReplayInput::Kind::proceed });
    view_.playSound(Sound::dialogButton);
    hideLevelPanel();
    state_ = State::nextLevel;
    startMusic();
}

} // namespace brix
