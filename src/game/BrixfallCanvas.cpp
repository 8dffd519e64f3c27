// SPDX-License-Identifier: MIT
#include "game/BrixfallCanvas.h"

#include "build/BuildSettings.h"
#include "platform/system/clock.h"
#include "platform/system/open_address.h"
#include "platform/window/window_system.h"
#include "shell/Cursor.h"

#include <algorithm>

namespace brix {

namespace {

constexpr int fullAlpha = 128;
constexpr int gameOverFadeTicks = 10;

} // namespace

bool BrixfallCanvas::isPausable(State state)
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

BrixfallCanvas::BrixfallCanvas() : levels_(bridge_, levelDisplay_, random_) { tickPeriod_ = gameTickPeriod; }

BrixfallCanvas::~BrixfallCanvas()
{
    // The sprites the board display holds go with the screen; the board
    // goes first, as it reports to the display.
    board_.reset();
    display_.reset();
}

void BrixfallCanvas::init(const lang::String& programDir, User* user, const lang::String& descriptionName)
{
    GameCanvas::init(programDir, user, descriptionName);
    if (descriptionName_.isEmpty())
        descriptionName_ = defaultDescription;
    setSpriteCount(entry::count);
    loadDescription(programDir);

    {
        lang::Synchronized guard(*this);
        board_.reset();
        display_.reset();
        // The board's own numbers must make a board as they stand; every
        // other number is cut to the bounds.
        const auto geometry = BoardGeometry::fromLayout(layoutNumbers_);
        ScreenBuilder::boundNumbers(layoutNumbers_);
        if (geometry) {
            display_ = std::make_unique<BoardDisplay>(*geometry, random_);
            board_ = std::make_unique<Board>(*geometry, random_, *display_, levels_);
            display_->setBoard(board_.get());
            board_->setInputListener(&recorder_);
            levels_.setBoard(board_.get());
            levelDisplay_.setBoardDisplay(display_.get());
            return;
        }
        levels_.setBoard(nullptr);
        levelDisplay_.setBoardDisplay(nullptr);
    }
    // A description that could not be read has said so already.
    if (!descriptionFailed())
        showMessage(noBoardMessage);
}

uint32_t BrixfallCanvas::tickCount() const { return platform::tickCount(); }

bool BrixfallCanvas::pointerInside()
{
    return windowHandle() != platform::WindowId::none && isMouseInside();
}

void BrixfallCanvas::openAddress(const std::string& address) { platform::openAddress(address); }

void BrixfallCanvas::showCursor(bool hand)
{
    if (Cursor* cursor = hand ? Cursor::button() : Cursor::arrow())
        setCursor(cursor);
}

bool BrixfallCanvas::buildCancelled() const { return isStopRequested(); }

void BrixfallCanvas::start()
{
    GameCanvas::start();
    uint32_t letterbox = 0;
    {
        lang::Synchronized guard(*this);
        letterbox = letterbox_;
    }
    if (letterbox != 0) {
        if (platform::WindowSystem* system = platform::WindowSystem::current())
            system->setLetterboxColour(getWindowHandle(), letterbox);
    }
}

// ---- One tick

void BrixfallCanvas::tick()
{
    lang::Synchronized guard(*this);
    // A watch from the command line stays on its last picture (the game-over
    // banner still fades in) until the watcher leaves.
    const bool heldAtEnd = playbackDone_ && playbackEndsProgram_ && state_ != State::gameOver;
    if (playback_ && (playbackHeld_ || heldAtEnd))
        return;
    if (playback_ && !playbackDone_) {
        for (int i = 0; i < playbackSpeed_ && playback_ && !playbackDone_; ++i)
            tickOnce();
        return;
    }
    tickOnce();
}

void BrixfallCanvas::tickOnce()
{
    if (built_) {
        levelDisplay_.rollScore(levels_.score());
        levelDisplay_.hideFadedPopups();
        if (frameCount_ % 3 == 0)
            display_->stepExplosions();
        display_->checkHover(state_ == State::playing);
        updateKeyboardMarks();
        levelDisplay_.stepClearBanner();
        display_->finishPaintFlash();
        if (hoveredButton_ && !pointerInside()) {
            if (hoveredButton_->getState() != 0)
                hoveredButton_->setState(1);
            stopSound(Sound::buttonHover);
            hoveredButton_ = nullptr;
        }
        if (board_->paintActive())
            board_->stepPaint();
        if (state_ == State::levelEndFill || state_ == State::levelEndDrop)
            display_->stepSparkles();
        stepState();
    }
    GameCanvas::tick();
    if (recording_) {
        noteHeld();
        if (recordingEnds_)
            finishRecording();
    }
    if (playback_ && !playbackDone_) {
        applyDueInputs();
        checkPlaybackEnd();
    }
}

void BrixfallCanvas::stepState()
{
    switch (state_) {
    case State::playing:
        stepPlayingState();
        break;
    case State::gameOver:
        stepGameOver();
        break;
    case State::levelEndFill:
        if (frameCount_ % 2 == 0 && levels_.stepLevelEndFill()) {
            state_ = State::levelEndDrop;
            countdown_ = transitionTicks;
        }
        break;
    case State::levelEndDrop:
        if (--countdown_ <= 0) {
            countdown_ = transitionTicks;
            display_->dropAway(false);
            playSound(Sound::blocksDropAway);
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

void BrixfallCanvas::stepGameOver()
{
    // A watch from the command line stays on the game-over banner.
    if (playback_ && playbackEndsProgram_)
        return;
    if (--gameOverTicks_ <= 0) {
        scoresClosed_ = false;
        endGame();
    }
}

void BrixfallCanvas::stepNextLevel()
{
    if (--countdown_ > 0)
        return;
    if (screen_.levelCompleteBanner)
        screen_.levelCompleteBanner->setVisible(false);
    if (screen_.timeUpBanner)
        screen_.timeUpBanner->setVisible(false);
    if (levels_.bonusPending())
        introduceBonusStage();
    else
        getReadyForLevel();
}

void BrixfallCanvas::introduceBonusStage()
{
    state_ = State::bonusIntro;
    countdown_ = transitionTicks;
    if (screen_.bonusBanner)
        screen_.bonusBanner->setVisible(true);
    if (screen_.bonusIntro) {
        screen_.bonusIntro->resume();
        screen_.bonusIntro->setVisible(true);
    }
    levels_.setInBonusStage(true);
    levelDisplay_.showRows(Levels::bonusSeconds);
    stopMusic();
    startMusic();
}

void BrixfallCanvas::getReadyForLevel()
{
    countdown_ = board_->fillBoard(true);
    levels_.setInBonusStage(false);
    state_ = State::getReady;
    if (screen_.bonusBanner)
        screen_.bonusBanner->setVisible(false);
    levels_.clearBeeps();
    levels_.showLevelNumbers();
}

void BrixfallCanvas::stepBonusIntro()
{
    if (--countdown_ > 0)
        return;
    countdown_ = board_->fillBoard(true);
    state_ = State::getReady;
    if (screen_.bonusIntro) {
        screen_.bonusIntro->setVisible(false);
        screen_.bonusIntro->suspend();
    }
}

void BrixfallCanvas::stepGetReady()
{
    --countdown_;
    board_->stopMovement();
    if (countdown_ <= 0) {
        levels_.startBonusClock();
        state_ = State::playing;
        if (screen_.glows[0])
            screen_.glows[0]->setVisible(true);
        refreshButtons();
    } else if (countdown_ % 4 == 0) {
        playSound(Sound::push);
    }
}

void BrixfallCanvas::stepLevelComplete()
{
    --countdown_;
    if (!panelWait_ || --panelTicks_ > 0)
        return;
    if (screen_.levelCompleteBanner)
        screen_.levelCompleteBanner->setVisible(false);
    if (levels_.bonusPending()) {
        state_ = State::nextLevel;
    } else {
        if (shows(screen_.timeUpBanner.get()))
            screen_.timeUpBanner->setVisible(false);
        if (screen_.levelNumber)
            screen_.levelNumber->setValue(levels_.level());
        showLevelPanel();
        refreshButtons();
    }
    panelWait_ = false;
}

void BrixfallCanvas::stepPlayingState()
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

void BrixfallCanvas::gameIsOver()
{
    state_ = State::gameOver;
    stopMusic();
    if (AnimateSprite* banner = screen_.gameOverBanner.get()) {
        banner->setColorScales(0, 128, 128, 128);
        banner->fadeTo(fullAlpha, gameOverFadeTicks);
        banner->setVisible(true);
    }
    if (screen_.pauseButton)
        screen_.pauseButton->setState(0);
    display_->hideHover();
    gameOverTicks_ = gameOverWait;
    playSound(Sound::danger);
    recordingEnds_ = recording_.has_value();
}

void BrixfallCanvas::levelIsFinished()
{
    state_ = State::levelEndFill;
    if (screen_.levelCompleteBanner)
        screen_.levelCompleteBanner->setVisible(true);
    if (screen_.pauseButton)
        screen_.pauseButton->setState(0);
    display_->hideHover();
    playSound(Sound::levelComplete);
    levels_.startLevelEndFill();
    levelDisplay_.showLevel(levels_.level());
}

void BrixfallCanvas::bonusStageOver()
{
    countdown_ = bonusOverCountdown;
    enterLevelComplete();
}

void BrixfallCanvas::enterLevelComplete()
{
    if (shows(screen_.pauseButton.get()))
        screen_.pauseButton->setState(0);
    messageIndex_ = messageIndex_ >= lastMessage ? firstMessage : messageIndex_ + 1;
    state_ = State::levelComplete;
    panelTicks_ = panelDelay;
    panelWait_ = true;
}

// ---- Pause

void BrixfallCanvas::togglePause()
{
    lang::Synchronized guard(*this);
    if (!built_)
        return;
    if (state_ == State::paused) {
        if (screen_.pausedLabel)
            screen_.pausedLabel->setVisible(false);
        if (screen_.pauseCover)
            screen_.pauseCover->setVisible(false);
        showBoard(true);
        if (screen_.scoresDialog)
            screen_.scoresDialog->setVisible(false);
        if (screen_.instructionsDialog)
            screen_.instructionsDialog->setVisible(false);
        closeQuitDialog();
        if (screen_.optionsDialog)
            screen_.optionsDialog->setVisible(false);
        state_ = pausedState_;
        if (state_ != State::title)
            startMusic();
        if (state_ == State::levelComplete) {
            // The level panel shows on the next tick.
            panelWait_ = true;
            panelTicks_ = 1;
        }
        switchOff(screen_.resumeButton.get());
        if (state_ != State::title)
            switchOn(screen_.pauseButton.get());
        else
            switchOn(screen_.startButton.get());
    } else if (state_ != State::title && state_ != State::gameOver && state_ != State::levelComplete) {
        stopMusic();
        showButtons(ButtonSet::resume);
        if (screen_.pauseCover)
            screen_.pauseCover->setVisible(true);
        pausedState_ = state_;
        state_ = State::paused;
        if (screen_.pausedLabel)
            screen_.pausedLabel->setVisible(true);
        showBoard(false);
    } else {
        pausedState_ = state_;
    }
}

void BrixfallCanvas::suspend()
{
    lang::Synchronized guard(*this);
    if (isPausable(state_) && !playback_)
        togglePause();
    noteHeld();
}

void BrixfallCanvas::newGame(int startLevel, uint32_t seed)
{
    lang::Synchronized guard(*this);
    if (recording_)
        finishRecording();
    // A damaged setting must not start a game no replay could name.
    startLevel = std::clamp(startLevel, 1, Replay::maxStartLevel);
    random_.setSeed(static_cast<int>(seed));
    frameCount_ = 0;
    pushesAtStart_ = board_->pushCount();
    lastReplayName_.clear();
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
    if (screen_.instructionsDialog)
        screen_.instructionsDialog->setVisible(false);
    if (shows(screen_.pauseCover.get()))
        screen_.pauseCover->setVisible(false);
    showScores(false);
    showBoard(true);
    board_->startGame();
    levels_.newGame(startLevel);
    countdown_ = board_->fillBoard(true);
    display_->forgetEmptyFrames();
    startMusic();
    requestFocus();
    state_ = State::getReady;
}

void BrixfallCanvas::endGame()
{
    if (recording_)
        finishRecording();
    // A game played back is not the player's: it offers no score.
    const bool offerScore = !scoresClosed_ && !playback_;
    playback_.reset();
    state_ = State::title;
    if (screen_.bonusBanner)
        screen_.bonusBanner->setVisible(false);
    if (screen_.gameOverBanner)
        screen_.gameOverBanner->setVisible(false);
    if (!offerScore) {
        showScores(false);
        board_->fillBoard(false);
        showBoard(true);
        showTitlePanel(true);
    } else {
        dialogState_ = State::title;
        if (screen_.scoresDialog) {
            screen_.scoresDialog->setPendingReplay(lang::String(lastReplayName_.c_str()));
            screen_.scoresDialog->enterScore(levels_.level(), levels_.score());
        }
        showBoard(false);
        showScores(true);
    }
    scoresClosed_ = false;
    if (screen_.pausedLabel)
        screen_.pausedLabel->setVisible(false);
    // A game ended from the quit dialog was paused: its cover would hide
    // the title's board.
    if (screen_.pauseCover)
        screen_.pauseCover->setVisible(false);
    showButtons(ButtonSet::start);
}

} // namespace brix
