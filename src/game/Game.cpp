// SPDX-License-Identifier: MIT
#include "game/Game.h"

#include "build/BuildSettings.h"

#include <algorithm>

namespace brix {

// The states of a running game. levelComplete is among them for soundSwitched, but switchPause
// does not pause there and refreshButtons leaves it out.
bool Game::isPausable(State state)
{
    switch (state) {
    case State::playing:
    case State::levelEndFill:
    case State::levelEndDrop:
    case State::nextLevel:
    case State::bonusIntro:
    case State::getReady:
    case State::levelComplete:
        return true;
    default:
        return false;
    }
}

// The board takes references to motion_ and levels_, and both need the board in turn, so the
// circle is closed by the setBoard calls in the body.
Game::Game(const BoardGeometry& geometry, GameView& view)
    : view_(view)
    , motion_(geometry, random_)
    , levels_(bridge_, bridge_, random_)
    , board_(std::make_unique<Board>(geometry, random_, motion_, levels_))
{
    motion_.setBoard(board_.get());
    board_->setInputListener(&bridge_);
    levels_.setBoard(board_.get());
}

// The screen's tables must be copied first: show() reads present_, and setState() reads
// hidingStates_. Until built_ is set, tickOnce runs no rules.
void Game::screenBuilt(const ScreenState& screen)
{
    present_ = screen.present;
    shown_ = screen.shown;
    buttonShown_ = screen.buttonShown;
    buttonState_ = screen.buttonState;
    hidingStates_ = screen.hidingStates;
    levels_.setLayout(screen.layout);
    // The title shows a full board.
    levels_.setTitleBoard(board_->rows(), screen.titleColours);
    board_->fillBoard(false);
    levels_.showLevelNumbers();
    levels_.setLevelMusic(Sound::secondLevelMusic);
    built_ = true;
    closeQuitDialog();
    enterTitle();
}

// ---- What the screen shows

void Game::show(GamePart part, bool on)
{
    // The flag is kept even for a part the screen does not have; only the call to the view is left
    // out.
    shown_[index(part)] = on;
    if (present(part))
        view_.showPart(part, on);
}

void Game::setState(GameButton button, int state)
{
    buttonState_[index(button)] = state;
    // Bit n of the mask means hidden in state n. With mask 1, state 0 gives 1 & 1 = 1 and hides
    // the button, while state 1 gives 1 & 2 = 0 and shows it.
    buttonShown_[index(button)] = (hidingStates_[index(button)] & (1u << state)) == 0;
    view_.setButtonState(button, state);
}

void Game::showOnly(GameButton button, bool on)
{
    buttonShown_[index(button)] = on;
    view_.showButton(button, on);
}

// showOnly has to come second. setState derives the visibility from the mask, so a button with a
// look of its own for state 0 would otherwise stay on the screen.
void Game::switchOff(GameButton button)
{
    setState(button, 0);
    showOnly(button, false);
}

void Game::switchOn(GameButton button)
{
    setState(button, 1);
    showOnly(button, true);
}

// ---- One tick

void Game::tick()
{
    // A watch from the command line stays on its last picture (the game-over
    // banner still fades in) until the watcher leaves.
    const bool heldAtEnd = playbackDone_ && playbackEndsProgram_ && state_ != State::gameOver;
    // ticks_ stands still as well, so the playback resumes at the tick where it was held.
    if (playback_ && (playbackHeld_ || heldAtEnd)) {
        // The rules stand still; what shows over them (a dialog, the
        // buttons, the replay's banner) still changes.
        if (built_)
            view_.afterStep();
        return;
    }
    if (playback_ && !playbackDone_) {
        // A speed of 4 runs four whole ticks, not one longer one, so the rules pass through the
        // same steps as in the game. The conditions are tested each time because a tick can end
        // the playback or, through endGame, reset it.
        for (int i = 0; i < playbackSpeed_ && playback_ && !playbackDone_; ++i)
            tickOnce();
        return;
    }
    tickOnce();
}

// True only when a tick would change nothing: a dialog over a recorded game does not count as
// rest, because recording_ is still set.
bool Game::isAtRest() const
{
    if (!built_ || recording_ || playback_)
        return false;
    if (state_ != State::title && state_ != State::quitDialog && state_ != State::optionsDialog)
        return false;
    return clearBannerTicks_ <= 0 && !board_->paintActive() && motion_.isAtRest();
}

// The order within a tick is rules, view, motion, tick count, then replay inputs. Inputs due are
// applied after the count has gone up, so they act before the next tick's rules, as a live press
// between two ticks does. Moving them would shift a replay against its game.
void Game::tickOnce()
{
    if (built_) {
        view_.beforeStep();
        // A count of 1 drops to 0 here and clears the flag in the same tick; at 0 the first test
        // stops it from going negative.
        if (clearBannerTicks_ > 0 && --clearBannerTicks_ == 0)
            shown_[index(GamePart::clearBanner)] = false;
        if (board_->paintActive())
            board_->stepPaint();
        if (state_ == State::levelEndFill || state_ == State::levelEndDrop)
            motion_.stepSparkles();
        stepState();
    }
    view_.afterStep();
    motion_.step();
    ++ticks_;
    if (recording_) {
        noteHeld();
        // gameIsOver only asks for the end. The recording is closed here, after the last tick has
        // been counted.
        if (recordingEnds_)
            finishRecording();
    }
    if (playback_ && !playbackDone_) {
        applyDueInputs();
        checkPlaybackEnd();
    }
}

// Title, pause and the dialogs fall to the default, so countdown_ keeps its value while they show
// and a resumed game goes on from where it was.
void Game::stepState()
{
    switch (state_) {
    case State::playing:
        stepPlayingState();
        break;
    case State::gameOver:
        stepGameOver();
        break;
    case State::levelEndFill:
        // The fill moves on even ticks only, at half the game's pace. The drop's countdown starts
        // when the fill reports that it is done.
        if (ticks_ % 2 == 0 && levels_.stepLevelEndFill()) {
            state_ = State::levelEndDrop;
            countdown_ = transitionTicks;
        }
        break;
    case State::levelEndDrop:
        if (--countdown_ <= 0) {
            countdown_ = transitionTicks;
            motion_.dropAway(false);
            view_.playSound(Sound::blocksDropAway);
            enterLevelComplete();
        }
        break;
    case State::nextLevel:
        stepNextLevel();
        break;
    case State::bonusIntro:
        stepBonusIntro();
        break;
    case State::getReady:
        stepGetReady();
        break;
    case State::levelComplete:
        stepLevelComplete();
        break;
    default:
        break;
    }
}

void Game::stepGameOver()
{
    // A watch from the command line stays on the game-over banner.
    if (playback_ && playbackEndsProgram_)
        return;
    // Clearing scoresClosed_ makes endGame offer the score, unless the game is a playback.
    if (--gameOverTicks_ <= 0) {
        scoresClosed_ = false;
        endGame();
    }
}

// countdown_ comes here already partly used, because stepLevelComplete has been counting it down
// during the wait for the panel.
void Game::stepNextLevel()
{
    if (--countdown_ > 0)
        return;
    show(GamePart::levelCompleteBanner, false);
    show(GamePart::timeUpBanner, false);
    if (levels_.bonusPending())
        introduceBonusStage();
    else
        getReadyForLevel();
}

void Game::introduceBonusStage()
{
    state_ = State::bonusIntro;
    countdown_ = transitionTicks;
    show(GamePart::bonusBanner, true);
    show(GamePart::bonusIntro, true);
    // The flag is set before the music restarts, and the rows display gets the bonus stage's
    // seconds instead of a row count.
    levels_.setInBonusStage(true);
    bridge_.showRows(Levels::bonusSeconds);
    stopMusic();
    startMusic();
}

void Game::getReadyForLevel()
{
    // fillBoard gives the number of ticks that getReady then waits, here as in newGame and
    // stepBonusIntro.
    countdown_ = board_->fillBoard(true);
    levels_.setInBonusStage(false);
    state_ = State::getReady;
    show(GamePart::bonusBanner, false);
    levels_.clearBeeps();
    levels_.showLevelNumbers();
}

void Game::stepBonusIntro()
{
    if (--countdown_ > 0)
        return;
    countdown_ = board_->fillBoard(true);
    state_ = State::getReady;
    show(GamePart::bonusIntro, false);
}

// The count falls before it is tested. From 12, the push sound plays at 8 and at 4, and at 0 play
// begins without it.
void Game::stepGetReady()
{
    --countdown_;
    board_->stopMovement();
    if (countdown_ <= 0) {
        levels_.startBonusClock();
        state_ = State::playing;
        show(GamePart::playGlow, true);
        refreshButtons();
    } else if (countdown_ % 4 == 0) {
        view_.playSound(Sound::push);
    }
}

void Game::stepLevelComplete()
{
    --countdown_;
    // panelTicks_ counts only while panelWait_ is set. Once the panel shows, the state stays
    // levelComplete and this returns early on every tick.
    if (!panelWait_ || --panelTicks_ > 0)
        return;
    show(GamePart::levelCompleteBanner, false);
    if (levels_.bonusPending()) {
        state_ = State::nextLevel;
    } else {
        if (shows(GamePart::timeUpBanner))
            show(GamePart::timeUpBanner, false);
        view_.setLevelNumber(levels_.level());
        showLevelPanel();
        refreshButtons();
    }
    panelWait_ = false;
}

void Game::stepPlayingState()
{
    switch (board_->stepPlaying()) {
    case PushResult::overflow:
        gameIsOver();
        break;
    case PushResult::levelFinished:
        levelIsFinished();
        break;
    case PushResult::continuePlaying:
        break;
    }
}

void Game::gameIsOver()
{
    state_ = State::gameOver;
    stopMusic();
    show(GamePart::gameOverBanner, true);
    setState(GameButton::pause, 0);
    motion_.hideHover();
    gameOverTicks_ = gameOverWait;
    view_.playSound(Sound::danger);
    // Not finished at once, as the current tick still belongs to the recording; tickOnce does it
    // after counting.
    recordingEnds_ = recording_.has_value();
}

void Game::levelIsFinished()
{
    state_ = State::levelEndFill;
    show(GamePart::levelCompleteBanner, true);
    setState(GameButton::pause, 0);
    motion_.hideHover();
    view_.playSound(Sound::levelComplete);
    levels_.startLevelEndFill();
    bridge_.showLevel(levels_.level());
}

// A bonus stage skips the fill and the drop of a normal level end and goes straight to
// levelComplete with a countdown of its own.
void Game::bonusStageOver()
{
    countdown_ = bonusOverCountdown;
    enterLevelComplete();
}

void Game::enterLevelComplete()
{
    if (buttonShows(GameButton::pause))
        setState(GameButton::pause, 0);
    // Steps before the panel shows. With messages 1 to 3, newGame sets 1 and the panels of that
    // game show 2, 3, 1 and so on.
    messageIndex_ = messageIndex_ >= lastMessage ? firstMessage : messageIndex_ + 1;
    state_ = State::levelComplete;
    panelTicks_ = panelDelay;
    panelWait_ = true;
}

// ---- Pause

void Game::togglePause()
{
    switchPause();
    noteHeld();
}

// Resumes a paused game, pauses a running one, and on the title, at game over or at level complete
// only remembers the state. Callers follow it with noteHeld.
void Game::switchPause()
{
    if (!built_)
        return;
    if (state_ == State::paused) {
        show(GamePart::pausedLabel, false);
        show(GamePart::pauseCover, false);
        showBoard(true);
        show(GamePart::scoresDialog, false);
        show(GamePart::instructionsDialog, false);
        closeQuitDialog();
        show(GamePart::optionsDialog, false);
        // The state comes back before the music and the buttons, which depend on it below.
        state_ = pausedState_;
        if (state_ != State::title)
            startMusic();
        if (state_ == State::levelComplete) {
            // The level panel shows on the next tick.
            panelWait_ = true;
            panelTicks_ = 1;
        }
        switchOff(GameButton::resume);
        switchOn(state_ != State::title ? GameButton::pause : GameButton::start);
    } else if (state_ != State::title && state_ != State::gameOver && state_ != State::levelComplete) {
        stopMusic();
        showButtons(ButtonSet::resume);
        show(GamePart::pauseCover, true);
        // Must be saved before state_ is overwritten, or there would be nothing to return to.
        pausedState_ = state_;
        state_ = State::paused;
        show(GamePart::pausedLabel, true);
        showBoard(false);
    } else {
        pausedState_ = state_;
    }
}

void Game::pauseIfPausable()
{
    if (isPausable(state_))
        switchPause();
    noteHeld();
}

void Game::soundSwitched(bool on)
{
    if (on && isPausable(state_))
        startMusic();
}

// Closes a running recording before the seed, the tick count and the replay name change under it.
// The same seed, start level and board size must lead to the same game, so whatever draws from
// random_ has to come after setSeed and keep its order.
void Game::newGame(int startLevel, uint32_t seed)
{
    if (recording_)
        finishRecording();
    // A damaged setting must not start a game no replay could name.
    startLevel = std::clamp(startLevel, 1, Replay::maxStartLevel);
    random_.setSeed(static_cast<int>(seed));
    ticks_ = 0;
    pushesAtStart_ = board_->pushCount();
    lastReplayName_.clear();
    // A playback is not recorded again.
    if (!playback_) {
        Replay replay;
        replay.gameVersion = build::version;
        replay.seed = seed;
        replay.startLevel = startLevel;
        replay.rows = board_->rows();
        replay.columns = board_->columns();
        recording_ = std::move(replay);
        recordedHeld_ = false;
        recordingEnds_ = false;
    }
    messageIndex_ = firstMessage;
    show(GamePart::instructionsDialog, false);
    if (shows(GamePart::pauseCover))
        show(GamePart::pauseCover, false);
    showScores(false);
    showBoard(true);
    board_->startGame();
    levels_.newGame(startLevel);
    countdown_ = board_->fillBoard(true);
    motion_.forgetEmptyFrames();
    startMusic();
    view_.requestFocus();
    state_ = State::getReady;
}

// There are three ways out: back to the score table after a watch chosen there, to the title
// without a score, or to the table with a score to enter. A game left before its end still has its
// recording open, so it is closed first.
void Game::endGame()
{
    if (recording_)
        finishRecording();
    // A game played back is not the player's: it offers no score.
    const bool offerScore = !scoresClosed_ && !playback_;
    // A watch chosen from the high-score table ends back in it.
    const bool backToTable = playback_ && watchFromTable_ && present(GamePart::scoresDialog);
    // Both choices above read playback_, so the reset must stay below them.
    playback_.reset();
    watchFromTable_ = false;
    watchDialog_ = false;
    state_ = State::title;
    show(GamePart::bonusBanner, false);
    show(GamePart::gameOverBanner, false);
    if (backToTable) {
        dialogState_ = State::title;
        board_->fillBoard(false);
        showBoard(false);
        showScores(true);
    } else if (!offerScore) {
        showScores(false);
        board_->fillBoard(false);
        showBoard(true);
        showTitlePanel(true);
    } else {
        dialogState_ = State::title;
        // lastReplayName_ goes with the score, which is why finishRecording runs earlier.
        if (present(GamePart::scoresDialog))
            view_.enterScore(lastReplayName_, levels_.level(), levels_.score());
        showBoard(false);
        showScores(true);
    }
    scoresClosed_ = false;
    show(GamePart::pausedLabel, false);
    // A game ended from the quit dialog was paused: its cover would hide
    // the title's board.
    show(GamePart::pauseCover, false);
    showButtons(ButtonSet::start);
}

// ---- Screens

void Game::showButtons(ButtonSet which)
{
    // One button is switched on and the other two off.
    auto apply = [this](bool on, GameButton button) { on ? switchOn(button) : switchOff(button); };
    apply(which == ButtonSet::start, GameButton::start);
    apply(which == ButtonSet::pause, GameButton::pause);
    apply(which == ButtonSet::resume, GameButton::resume);
}

// Also takes a hovered side button from 2 back to 1. In levelComplete and under the quit or
// options dialog, start, pause and resume stay as they were.
void Game::refreshButtons()
{
    for (GameButton button : { GameButton::instructions, GameButton::options, GameButton::quit })
        setState(button, 1);
    view_.resetGlows();
    if (state_ == State::title)
        showButtons(ButtonSet::start);
    else if (state_ == State::paused)
        showButtons(ButtonSet::resume);
    else if (isPausable(state_) && state_ != State::levelComplete)
        showButtons(ButtonSet::pause);
}

void Game::showTitlePanel(bool on)
{
    show(GamePart::titlePanel, on);
    setState(GameButton::play, on ? 1 : 0);
}

void Game::showLevelPanel()
{
    // With the instructions open the panel is put off. When switchPause goes back to levelComplete
    // it sets panelWait_ with one tick left, and stepLevelComplete tries again.
    if (shows(GamePart::instructionsDialog)) {
        state_ = State::paused;
        return;
    }
    if (buttonEnabled(GameButton::pause))
        setState(GameButton::pause, 0);
    show(GamePart::clearBanner, false);
    // The panel is the next level's: a bonus stage just over is no longer named.
    show(GamePart::bonusBanner, false);
    show(GamePart::levelPanel, true);
    setState(GameButton::proceed, 1);
    view_.showLevelPanel(true, messageIndex_);
}

void Game::hideLevelPanel()
{
    if (!shows(GamePart::levelPanel))
        return;
    show(GamePart::levelPanel, false);
    setState(GameButton::proceed, 0);
    view_.showLevelPanel(false, messageIndex_);
}

void Game::showScores(bool on)
{
    view_.stopSound(Sound::buttonHover);
    if (!present(GamePart::scoresDialog))
        return;
    // Has to be asked before show() changes the flag: the buttons are refreshed only if the table
    // was really open.
    if (!on && shows(GamePart::scoresDialog))
        refreshButtons();
    show(GamePart::scoresDialog, on);
}

void Game::closeQuitDialog()
{
    show(GamePart::quitDialog, false);
    // Buttons whose off look is a frame of their own (the end-game button
    // greyed while the dialog is open from the title) would stay on the
    // screen in state 0: they go with their dialog.
    for (GameButton button : { GameButton::quitProgram, GameButton::quitBack, GameButton::quitEnd })
        switchOff(button);
}

// Closing does not restore state_; that is left to the caller.
void Game::openQuit(bool on)
{
    view_.stopSound(Sound::buttonHover);
    // The label would show through the dialog's glass; it is back when the
    // dialog closes onto the paused game.
    show(GamePart::pausedLabel, !on && state_ == State::paused);
    if (!on) {
        closeQuitDialog();
        return;
    }
    show(GamePart::instructionsDialog, false);
    show(GamePart::optionsDialog, false);
    showTitlePanel(false);
    hideLevelPanel();
    // Before state_ changes, so that start, pause or resume is chosen from the state the dialog
    // covers. openOptions keeps the same order.
    refreshButtons();
    state_ = State::quitDialog;
    show(GamePart::quitDialog, true);
    for (GameButton button : { GameButton::quitProgram, GameButton::quitBack })
        setState(button, 1);
    // dialogState_ is read here, not set, so it must already name the state behind the dialog.
    // From the title inGame is false, and the end-game button gets state 0.
    const bool inGame = dialogState_ == State::playing || dialogState_ == State::paused || dialogState_ == State::levelComplete;
    setState(GameButton::quitEnd, inGame ? 1 : 0);
}

void Game::openOptions(bool on)
{
    view_.stopSound(Sound::buttonHover);
    if (on) {
        show(GamePart::instructionsDialog, false);
        closeQuitDialog();
        showTitlePanel(false);
        hideLevelPanel();
        refreshButtons();
        state_ = State::optionsDialog;
    }
    show(GamePart::optionsDialog, on);
}

void Game::enterTitle()
{
    show(GamePart::titlePanel, true);
    setState(GameButton::play, 1);
    show(GamePart::playGlow, true);
    showButtons(ButtonSet::start);
    state_ = State::title;
}

// ---- The level logic's view, passed on

void Game::Bridge::showNewGame(int score, int level)
{
    // Without a level view the call is dropped, and the rules go on the same.
    if (game_.levelView_)
        game_.levelView_->showNewGame(score, level);
}

void Game::Bridge::showRows(int value)
{
    if (game_.levelView_)
        game_.levelView_->showRows(value);
}

void Game::Bridge::showLevel(int value)
{
    if (game_.levelView_)
        game_.levelView_->showLevel(value);
}

void Game::Bridge::showPopup(int points, int x, int y)
{
    if (game_.levelView_)
        game_.levelView_->showPopup(points, x, y);
}

void Game::Bridge::showClearBonus(int points)
{
    // Set directly, not through show(): the level view shows the banner, while the game keeps the
    // flag and its countdown even without a view.
    game_.shown_[index(GamePart::clearBanner)] = true;
    game_.clearBannerTicks_ = LevelView::clearBannerShowTicks;
    if (game_.levelView_)
        game_.levelView_->showClearBonus(points);
}

void Game::Bridge::showTimeUp()
{
    // This flag has no countdown; stepNextLevel or stepLevelComplete clears it.
    game_.shown_[index(GamePart::timeUpBanner)] = true;
    if (game_.levelView_)
        game_.levelView_->showTimeUp();
}

void Game::Bridge::hideHover() { game_.motion_.hideHover(); }

void Game::Bridge::showSparkle(int column, int row) { game_.motion_.showSparkle(column, row); }

void Game::Bridge::dropAway(bool emptyCells) { game_.motion_.dropAway(emptyCells); }

} // namespace brix
