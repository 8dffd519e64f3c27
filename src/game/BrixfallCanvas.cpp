// SPDX-License-Identifier: MIT
#include "game/BrixfallCanvas.h"
#include "game/BoardPress.h"

#include "build/BuildSettings.h"
#include "platform/clock.h"
#include "platform/open_address.h"
#include "platform/window_system.h"
#include "resources/ResourceFile.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/Cursor.h"
#include "shell/Event.h"
#include "shell/User.h"

#include <algorithm>
#include <filesystem>

namespace brix {

namespace {

constexpr int fullAlpha = 128;
constexpr int gameOverFadeTicks = 10;
constexpr int glowFrameDelay = 3;

// The colour of the bars beside the picture when it is scaled: the average
// of the backdrop's outermost pixels, so the picture seems to run on.
uint32_t edgeColour(const Image& image)
{
    const ARGB* pixels = image.getPixels();
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (!pixels || width <= 0 || height <= 0)
        return 0xFF000000u;
    const int stride = image.getStride() / 4;
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    const auto add = [&](int x, int y) {
        const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
        red += (p >> 16) & 0xFF;
        green += (p >> 8) & 0xFF;
        blue += p & 0xFF;
        ++count;
    };
    for (int x = 0; x < width; ++x) {
        add(x, 0);
        if (height > 1)
            add(x, height - 1);
    }
    for (int y = 1; y + 1 < height; ++y) {
        add(0, y);
        if (width > 1)
            add(width - 1, y);
    }
    return 0xFF000000u | static_cast<uint32_t>((red / count) << 16 | (green / count) << 8 | blue / count);
}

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

void BrixfallCanvas::init(const lang::String& programDir, User* user, const lang::String& descriptionName, int option)
{
    GameCanvas::init(programDir, user, descriptionName, option);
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

// ---- The screen

void BrixfallCanvas::buildScreen(const ImageArray& images, std::vector<lang::Ref<AudioClip>> clips)
{
    // The sprites are made with the canvas monitor free: a window close
    // stops the canvas, which takes the monitor, and the walk gives up
    // when it sees the stop. Only handing the screen over is locked.
    const std::vector<Image*> imageList = imagesOf(images);
    std::vector<int32_t> layout;
    std::optional<BoardGeometry> geometry;
    {
        lang::Synchronized guard(*this);
        levelDisplay_.resetPopups();
        createOffscreen(size_.width, size_.height);
        layout = layoutNumbers_;
        if (board_)
            geometry = board_->geometry();
    }
    if (imageList.empty() || !geometry) {
        GameCanvas::buildScreen(images, std::move(clips));
        return;
    }

    std::vector<AudioClip*> clipList;
    for (const auto& c : clips)
        clipList.push_back(c.get());
    ScreenSources sources;
    sources.images = imageList;
    sources.layout = layout;
    sources.texts = texts_.get();
    sources.clips = clipList;
    sources.user = user_.get();
    sources.dialogOwner = dialogOwner_;
    sources.loadText = [](int32_t id) { return loadString(id); };
    sources.geometry = *geometry;
    sources.cancelled = [this] { return buildCancelled(); };
    Screen screen = ScreenBuilder::build(sources);
    if (!screen.complete)
        return;

    {
        lang::Synchronized guard(*this);
        if (buildCancelled())
            return;
        screen_ = std::move(screen);
        levels_.setLayout(layout);
        screen_.fileInto(*sprites_);
        display_->setSprites(screen_.board);
        levelDisplay_.setSprites(screen_.levelSprites());

        // The title shows a full board.
        levels_.setTitleBoard(board_->rows(), screen_.titleColours);
        board_->fillBoard(false);
        levels_.showLevelNumbers();
        if (screen_.scoreDisplay)
            screen_.scoreDisplay->setValue(levels_.score());

        levels_.setLevelMusic(Sound::secondLevelMusic);
        const int musicVolume = user_ ? user_->getInt("VOLUMEMUSIC", defaultMusicVolume) : defaultMusicVolume;
        for (Sound music : musicSounds) {
            const size_t index = static_cast<size_t>(soundIndex(music));
            if (index < clips.size() && clips[index])
                clips[index]->setVolume(musicVolume);
        }
        setEffectsVolume(user_ ? user_->getInt("VOLUMEFX", defaultEffectsVolume) : defaultEffectsVolume);
        built_ = true;
        // Kept until the game shows: the screen is built behind the loading screen.
        if (screen_.backdrop && screen_.backdrop->getImage())
            letterbox_ = edgeColour(*screen_.backdrop->getImage());
        if (screen_.scoresDialog) {
            screen_.scoresDialog->setReplayCheck([this](const lang::String& name) {
                return replayLibrary_ && replayLibrary_->has(std::string(name.view()));
            });
        }
        closeQuitDialog();
        enterTitle();
    }
    GameCanvas::buildScreen(images, std::move(clips));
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
        if (playback_ && playbackEndsProgram_)
            break;
        if (--gameOverTicks_ <= 0) {
            scoresClosed_ = false;
            endGame();
        }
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
        if (--countdown_ > 0)
            break;
        if (screen_.levelCompleteBanner)
            screen_.levelCompleteBanner->setVisible(false);
        if (screen_.timeUpBanner)
            screen_.timeUpBanner->setVisible(false);
        if (levels_.bonusPending()) {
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
        } else {
            countdown_ = board_->fillBoard(true);
            levels_.setInBonusStage(false);
            state_ = State::getReady;
            if (screen_.bonusBanner)
                screen_.bonusBanner->setVisible(false);
            levels_.clearBeeps();
            levels_.showLevelNumbers();
        }
        break;
    case State::bonusIntro:
        if (--countdown_ <= 0) {
            countdown_ = board_->fillBoard(true);
            state_ = State::getReady;
            if (screen_.bonusIntro) {
                screen_.bonusIntro->setVisible(false);
                screen_.bonusIntro->suspend();
            }
        }
        break;
    case State::getReady:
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
        break;
    case State::levelComplete:
        --countdown_;
        if (panelWait_ && --panelTicks_ <= 0) {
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
        break;
    default:
        break;
    }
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

// ---- Screens

void BrixfallCanvas::switchOff(ButtonSprite* button)
{
    if (!button)
        return;
    button->setState(0);
    button->setVisible(false);
}

void BrixfallCanvas::switchOn(ButtonSprite* button)
{
    if (!button)
        return;
    button->setState(1);
    button->setVisible(true);
}

void BrixfallCanvas::showButtons(ButtonSet which)
{
    (which == ButtonSet::start ? switchOn : switchOff)(screen_.startButton.get());
    (which == ButtonSet::pause ? switchOn : switchOff)(screen_.pauseButton.get());
    (which == ButtonSet::resume ? switchOn : switchOff)(screen_.resumeButton.get());
}

void BrixfallCanvas::refreshButtons()
{
    for (ButtonSprite* button :
        { screen_.instructionsButton.get(), screen_.optionsButton.get(), screen_.quitButton.get() })
        if (button)
            button->setState(1);
    for (const auto& glow : screen_.glows)
        if (glow)
            glow->setColorScales(255, 128, 128, 128);
    if (state_ == State::title)
        showButtons(ButtonSet::start);
    else if (state_ == State::paused)
        showButtons(ButtonSet::resume);
    else if (isPausable(state_) && state_ != State::levelComplete)
        showButtons(ButtonSet::pause);
}

void BrixfallCanvas::showBoard(bool on)
{
    FancyContainer* board = screen_.board.container.get();
    if (!board)
        return;
    board->setVisible(on);
    if (screen_.backdrop) {
        // The backdrop need not paint what the board covers.
        const lang::Rectangle bounds(board->getX(), board->getY(), board->getWidth(), board->getHeight());
        screen_.backdrop->setExclude(on ? &bounds : nullptr);
    }
}

void BrixfallCanvas::showTitlePanel(bool on)
{
    if (screen_.titlePanel)
        screen_.titlePanel->setVisible(on);
    if (screen_.playButton)
        screen_.playButton->setState(on ? 1 : 0);
}

Sprite* BrixfallCanvas::messageSprite(int index) const
{
    const int i = index - firstMessage;
    return i >= 0 && i < static_cast<int>(screen_.levelMessages.size()) ? screen_.levelMessages[static_cast<size_t>(i)].get()
                                                                         : nullptr;
}

void BrixfallCanvas::showLevelPanel()
{
    if (shows(screen_.instructionsDialog.get())) {
        state_ = State::paused;
        return;
    }
    if (enabled(screen_.pauseButton.get()))
        screen_.pauseButton->setState(0);
    if (screen_.clearBanner)
        screen_.clearBanner->setVisible(false);
    if (screen_.levelPanel)
        screen_.levelPanel->setVisible(true);
    if (screen_.continueButton)
        screen_.continueButton->setState(1);
    if (screen_.levelNumber)
        screen_.levelNumber->setVisible(true);
    if (Sprite* message = messageSprite(messageIndex_))
        message->setVisible(true);
}

void BrixfallCanvas::hideLevelPanel()
{
    if (!shows(screen_.levelPanel.get()))
        return;
    screen_.levelPanel->setVisible(false);
    if (screen_.continueButton)
        screen_.continueButton->setState(0);
    if (screen_.levelNumber)
        screen_.levelNumber->setVisible(false);
    if (Sprite* message = messageSprite(messageIndex_))
        message->setVisible(false);
}

void BrixfallCanvas::showScores(bool on)
{
    stopSound(Sound::buttonHover);
    HighScoreSprite* scores = screen_.scoresDialog.get();
    if (!scores)
        return;
    if (!on && scores->isVisible())
        refreshButtons();
    lang::Synchronized guard(*this);
    scores->setVisible(on);
}

void BrixfallCanvas::closeQuitDialog()
{
    if (screen_.quitBackdrop)
        screen_.quitBackdrop->setVisible(false);
    // Buttons whose off look is a frame of their own (the end-game button
    // greyed while the dialog is open from the title) would stay on the
    // screen in state 0: they go with their dialog.
    for (ButtonSprite* button :
        { screen_.quitProgramButton.get(), screen_.quitBackButton.get(), screen_.quitEndButton.get() })
        switchOff(button);
}

void BrixfallCanvas::openQuit(bool on)
{
    stopSound(Sound::buttonHover);
    if (!on) {
        closeQuitDialog();
        return;
    }
    if (screen_.instructionsDialog)
        screen_.instructionsDialog->setVisible(false);
    if (screen_.optionsDialog)
        screen_.optionsDialog->setVisible(false);
    showTitlePanel(false);
    hideLevelPanel();
    refreshButtons();
    state_ = State::quitDialog;
    if (screen_.quitBackdrop)
        screen_.quitBackdrop->setVisible(true);
    for (ButtonSprite* button : { screen_.quitProgramButton.get(), screen_.quitBackButton.get() })
        if (button)
            button->setState(1);
    if (screen_.quitEndButton) {
        const bool inGame = dialogState_ == State::playing || dialogState_ == State::paused || dialogState_ == State::levelComplete;
        screen_.quitEndButton->setState(inGame ? 1 : 0);
    }
}

void BrixfallCanvas::openOptions(bool on)
{
    stopSound(Sound::buttonHover);
    if (on) {
        if (screen_.instructionsDialog)
            screen_.instructionsDialog->setVisible(false);
        closeQuitDialog();
        showTitlePanel(false);
        hideLevelPanel();
        refreshButtons();
        state_ = State::optionsDialog;
    }
    lang::Synchronized guard(*this);
    if (screen_.optionsDialog)
        screen_.optionsDialog->setVisible(on);
}

void BrixfallCanvas::enterTitle()
{
    if (screen_.titlePanel)
        screen_.titlePanel->setVisible(true);
    if (screen_.playButton)
        screen_.playButton->setState(1);
    if (screen_.glows[0])
        screen_.glows[0]->setVisible(true);
    showButtons(ButtonSet::start);
    state_ = State::title;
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
    levels_.newGame(startLevel);
    countdown_ = board_->fillBoard(true);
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

// ---- Events

void BrixfallCanvas::dispatchEvent()
{
    Event* event = currentEvent();
    if (!event)
        return;
    switch (event->id) {
    case Event::MOUSE_DOWN:
        onPress(event->x, event->y);
        break;
    case Event::MOUSE_MOVE:
    case Event::MOUSE_DRAG:
        onPointer(event->x, event->y);
        break;
    case Event::MOUSE_UP:
        onRelease(event->x, event->y);
        break;
    default:
        break;
    }
}

void BrixfallCanvas::commonDialogEnding()
{
    if (state_ == State::title && !shows(screen_.scoresDialog.get()))
        showTitlePanel(true);
    refreshButtons();
}

bool BrixfallCanvas::pressDialogs(int x, int y)
{
    if (OptionsSprite* options = screen_.optionsDialog.get(); shows(options)) {
        switch (options->mouseDown(x, y)) {
        case OptionsSprite::inside:
            playSound(Sound::dialogButton);
            break;
        case OptionsSprite::closePressed:
            playSound(Sound::dialogButton);
            state_ = dialogState_;
            if (isPausable(state_)) {
                state_ = State::paused;
                togglePause();
            }
            openOptions(false);
            commonDialogEnding();
            break;
        case OptionsSprite::scoresPressed:
            state_ = dialogState_;
            openOptions(false);
            if (state_ == State::levelComplete) {
                // A level's end cannot pause: it comes back from the dialog
                // through the one resume every way back (a replay's too)
                // takes, its panel on the next tick.
                pausedState_ = state_;
                state_ = State::paused;
                togglePause();
            } else if (isPausable(state_)) {
                togglePause();
            }
            showScores(true);
            break;
        default:
            break;
        }
        return true;
    }
    if (InstructDialog* instructions = screen_.instructionsDialog.get(); shows(instructions)) {
        if (instructions->mouseUp(x, y) != InstructDialog::closed)
            return true;
        playSound(Sound::dialogButton);
        instructions->setVisible(false);
        state_ = dialogState_;
        if (isPausable(state_)) {
            state_ = State::paused;
            togglePause();
        }
        commonDialogEnding();
        return true;
    }
    if (HighScoreSprite* scores = screen_.scoresDialog.get(); shows(scores)) {
        const int answer = scores->mouseUp(x, y);
        if (answer == HighScoreSprite::replayChosen && state_ == State::title && replayLibrary_) {
            playSound(Sound::dialogButton);
            if (const auto replay = replayLibrary_->find(std::string(scores->getChosenReplay().view())))
                startPlayback(*replay);
            return true;
        }
        if (answer == HighScoreSprite::closed) {
            playSound(Sound::dialogButton);
            scoresClosed_ = true;
            showScores(false);
            // Only a game the table holds resumes: one that went on under it
            // (a level's end into the next level) stays where it is.
            if (isPausable(dialogState_) && state_ == State::paused) {
                togglePause();
            } else if (state_ == State::gameOver || state_ == State::title) {
                endGame();
            }
            if (enabled(screen_.resumeButton.get()) && state_ != State::paused)
                switchOff(screen_.resumeButton.get());
            return true;
        }
    }
    return false;
}

std::string BrixfallCanvas::manualAddress(const std::string& gameFolder)
{
    std::string address = build::visitUrl;
    // Run from where it was built, the manual is beside the data file; an
    // installation moved to another prefix keeps it at the same place
    // relative to its data folder.
    const std::string prefix = "file://";
    std::error_code error;
    if (address.starts_with(prefix) && !std::filesystem::exists(address.substr(prefix.size()), error)) {
        const std::filesystem::path folder(gameFolder);
        for (const std::filesystem::path& candidate : { folder / build::manualName, folder / build::manualFromData }) {
            if (std::filesystem::exists(candidate, error))
                return prefix + std::filesystem::absolute(candidate, error).lexically_normal().string();
        }
    }
    return address;
}

void BrixfallCanvas::pressLink()
{
    if (isPausable(state_))
        togglePause();
    leaveFullscreen();
    std::string address = manualAddress(std::string(programDir_.view()));
    if (user_)
        address = std::string(user_->getString("VISITURL", lang::String(address.c_str())).view());
    // After the switch back to the window, which the window thread makes.
    if (platform::WindowSystem* system = platform::WindowSystem::current()) {
        lang::Ref<BrixfallCanvas> self(this);
        system->onWindowThread([self, address] { self->openAddress(address); });
    } else {
        openAddress(address);
    }
}

bool BrixfallCanvas::pressInQuitDialog(int x, int y)
{
    const Screen& s = screen_;
    if (pressed(s.resumeButton.get(), x, y) || pressed(s.startButton.get(), x, y)
        || hits(s.instructionsButton.get(), x, y) || hits(s.optionsButton.get(), x, y)) {
        playSound(Sound::dialogButton);
        state_ = dialogState_;
        openQuit(false);
        refreshButtons();
        if (state_ != State::paused)
            togglePause();
        return false;
    }
    if (pressed(s.quitBackButton.get(), x, y)) {
        playSound(Sound::dialogButton);
        openQuit(false);
        if (dialogState_ == State::title && !shows(s.scoresDialog.get())) {
            state_ = State::title;
            showTitlePanel(true);
            refreshButtons();
        } else if (isPausable(dialogState_)) {
            state_ = State::paused;
            togglePause();
            refreshButtons();
        } else {
            state_ = dialogState_;
            refreshButtons();
        }
        return true;
    }
    if (pressed(s.quitEndButton.get(), x, y)) {
        playSound(Sound::dialogButton);
        openQuit(false);
        endGame();
        if (enabled(s.resumeButton.get()))
            switchOff(s.resumeButton.get());
        return true;
    }
    if (pressed(s.quitProgramButton.get(), x, y)) {
        playSound(Sound::dialogButton);
        requestExit();
        return true;
    }
    return false;
}

bool BrixfallCanvas::pressMainButtons(int x, int y)
{
    const Screen& s = screen_;
    if (pressed(s.instructionsButton.get(), x, y)) {
        stopSound(Sound::buttonHover);
        playSound(Sound::mainButton);
        dialogState_ = state_;
        hideLevelPanel();
        refreshButtons();
        showTitlePanel(false);
        if (state_ != State::paused)
            togglePause();
        if (s.instructionsDialog)
            s.instructionsDialog->setVisible(true);
        return true;
    }
    if (pressed(s.quitButton.get(), x, y)) {
        if (shows(s.quitBackdrop.get()))
            return true;
        stopSound(Sound::buttonHover);
        playSound(Sound::mainButton);
        dialogState_ = state_;
        if (state_ != State::paused)
            togglePause();
        openQuit(true);
        return true;
    }
    if (pressed(s.optionsButton.get(), x, y)) {
        stopSound(Sound::buttonHover);
        playSound(Sound::mainButton);
        dialogState_ = state_;
        if (state_ != State::paused)
            togglePause();
        openOptions(true);
        // The high-score table cannot open over a level's end or a game's.
        if (shows(s.levelCompleteBanner.get()) || shows(s.gameOverBanner.get()) || shows(s.levelPanel.get())
            || shows(s.clearBanner.get())) {
            if (s.optionsDialog && s.optionsDialog->getScoresButton())
                s.optionsDialog->getScoresButton()->setState(0);
        }
        return true;
    }
    return false;
}

void BrixfallCanvas::pressByState(int x, int y)
{
    const Screen& s = screen_;
    if (isPausable(state_) && s.pauseButton && s.pauseButton->hitTest(x, y) && s.pauseButton->isVisible()) {
        stopSound(Sound::buttonHover);
        playSound(Sound::mainButton);
        togglePause();
        return;
    }
    switch (state_) {
    case State::playing:
        if (hits(s.board.container.get(), x, y))
            pressBoard(*board_, levels_, display_->stripHit(x, y), { x, y });
        break;
    case State::title:
        if (pressed(s.startButton.get(), x, y)
            || (shows(s.titlePanel.get()) && pressed(s.playButton.get(), x, y))) {
            stopSound(Sound::buttonHover);
            playSound(Sound::mainButton);
            if (s.titlePanel) {
                if (s.playButton)
                    s.playButton->setState(0);
                s.titlePanel->setVisible(false);
            }
            newGame(user_ ? user_->getInt("STARTLEVEL", 1) : 1, seedOverride_ ? *seedOverride_ : tickCount());
        }
        break;
    case State::paused:
        if (pressed(s.resumeButton.get(), x, y)) {
            dialogState_ = state_;
            stopSound(Sound::buttonHover);
            playSound(Sound::mainButton);
            togglePause();
        }
        requestFocus();
        break;
    default:
        break;
    }
}

void BrixfallCanvas::onPress(int x, int y)
{
    lang::Synchronized guard(*this);
    // The game played back takes no press of the player's.
    if (!built_ || playback_)
        return;
    pressInGame(x, y);
    noteHeld();
}

void BrixfallCanvas::pressInGame(int x, int y)
{
    if (pressDialogs(x, y))
        return;
    if (pressed(screen_.linkButton.get(), x, y)) {
        pressLink();
        return;
    }
    switch (state_) {
    case State::quitDialog:
        if (pressInQuitDialog(x, y))
            return;
        break;
    case State::levelComplete:
        if (pressed(screen_.continueButton.get(), x, y))
            levelPanelContinue();
        break;
    case State::optionsDialog:
        if (pressed(screen_.resumeButton.get(), x, y) || pressed(screen_.startButton.get(), x, y)
            || hits(screen_.instructionsButton.get(), x, y) || hits(screen_.quitButton.get(), x, y)) {
            playSound(Sound::dialogButton);
            state_ = dialogState_;
            openOptions(false);
            if (isPausable(state_))
                state_ = State::paused;
        }
        break;
    default:
        break;
    }
    if (pressMainButtons(x, y))
        return;
    pressByState(x, y);
}

void BrixfallCanvas::lightGlows(int x, int y)
{
    const Screen& s = screen_;
    struct Glow {
        AnimateSprite* glow;
        std::array<ButtonSprite*, 3> buttons;
    };
    const std::array<Glow, 4> glows { {
        { s.glows[0].get(), { s.startButton.get(), s.pauseButton.get(), s.resumeButton.get() } },
        { s.glows[1].get(), { s.optionsButton.get(), nullptr, nullptr } },
        { s.glows[2].get(), { s.instructionsButton.get(), nullptr, nullptr } },
        { s.glows[3].get(), { s.quitButton.get(), nullptr, nullptr } },
    } };
    auto over = [&](const Glow& g) {
        for (ButtonSprite* button : g.buttons)
            if (hits(button, x, y))
                return true;
        return false;
    };
    bool anyOver = false;
    bool lit = false;
    for (const Glow& g : glows) {
        const bool here = over(g);
        anyOver = anyOver || here;
        if (!g.glow)
            continue;
        if (here && !lit) {
            lit = true;
            g.glow->setFrameDelay(glowFrameDelay);
            g.glow->setAnimation(1, true);
            loopSound(Sound::buttonHover);
        } else if (!here) {
            g.glow->setFrameDelay(0);
            g.glow->setAnimation(0, false);
        }
    }
    if (!anyOver)
        stopSound(Sound::buttonHover);
}

void BrixfallCanvas::onPointer(int x, int y)
{
    lang::Synchronized guard(*this);
    if (!built_)
        return;
    // The mouse takes over from the keyboard once it moves.
    if (x != lastPointerX_ || y != lastPointerY_) {
        lastPointerX_ = x;
        lastPointerY_ = y;
        keyboardInUse_ = false;
        if (screen_.focusRing)
            screen_.focusRing->setVisible(false);
        if (hits(screen_.board.container.get(), x, y))
            display_->hideCursor();
    }
    if (state_ == State::playing && !display_->cursorShown())
        display_->hoverBoard(x, y);

    bool hand = false;
    bool lookAtButtons = true;
    if (OptionsSprite* options = screen_.optionsDialog.get(); shows(options)) {
        hand = options->mouseDrag(x, y);
        lookAtButtons = false;
    } else if (InstructDialog* instructions = screen_.instructionsDialog.get(); shows(instructions)) {
        hand = instructions->mouseMove(x, y);
        lookAtButtons = false;
    } else {
        if (HighScoreSprite* scores = screen_.scoresDialog.get(); shows(scores))
            hand = scores->mouseMove(x, y);
        lightGlows(x, y);
    }

    if (!levels_.inBonusStage() && hits(screen_.board.strip.get(), x, y))
        hand = true;

    if (hoveredButton_) {
        if (hoveredButton_->contains(x, y)) {
            showCursor(true);
            return;
        }
        if (hoveredButton_->getState() != 0)
            hoveredButton_->setState(1);
        hoveredButton_ = nullptr;
    }
    if (lookAtButtons) {
        for (int i = sprites_->length() - 1; i >= 0; --i) {
            Sprite* sprite = sprites_->at(i);
            if (!sprite || !sprite->isInstanceOf("ButtonSprite"))
                continue;
            auto* button = static_cast<ButtonSprite*>(sprite);
            if (button->getState() != 0 && button->isVisible() && button->contains(x, y)) {
                button->setState(2);
                hoveredButton_ = button;
                showCursor(true);
                return;
            }
        }
    }
    showCursor(hand);
}

void BrixfallCanvas::onRelease(int x, int y)
{
    lang::Synchronized guard(*this);
    if (!built_)
        return;
    if (OptionsSprite* options = screen_.optionsDialog.get(); shows(options))
        options->mouseUp(x, y);
}

bool BrixfallCanvas::watchKey(int key)
{
    switch (key) {
    case '1':
    case '2':
    case '4':
        setPlaybackSpeed(key - '0');
        return true;
    case 'P':
    case 'p':
        playbackHeld_ = !playbackHeld_;
        return true;
    case keyEscape:
        if (playbackEndsProgram_)
            requestExit();
        else
            stopPlayback();
        return true;
    default:
        return true;
    }
}

} // namespace brix

namespace brix {

// ---- Recording and playback

void BrixfallCanvas::InputRecorder::cellClicked(int column, int row)
{
    canvas_.record({ .kind = ReplayInput::Kind::click, .column = column, .row = row });
}

void BrixfallCanvas::InputRecorder::incomingPushed() { canvas_.record({ .kind = ReplayInput::Kind::push }); }

void BrixfallCanvas::setReplayLibrary(ReplayLibrary* library)
{
    lang::Synchronized guard(*this);
    replayLibrary_ = library;
}

void BrixfallCanvas::setSeedOverride(std::optional<uint32_t> seed)
{
    lang::Synchronized guard(*this);
    seedOverride_ = seed;
}

void BrixfallCanvas::record(ReplayInput input)
{
    if (!recording_)
        return;
    // A resume that came first in the same press goes first.
    noteHeld();
    input.tick = frameCount_;
    recording_->inputs.push_back(input);
}

void BrixfallCanvas::noteHeld()
{
    if (!recording_)
        return;
    const bool held = isHeld(state_);
    if (held == recordedHeld_)
        return;
    recordedHeld_ = held;
    recording_->inputs.push_back({ .tick = frameCount_, .kind = held ? ReplayInput::Kind::pause : ReplayInput::Kind::resume });
}

ReplayEnd BrixfallCanvas::gameSoFar() const
{
    lang::Synchronized guard(const_cast<BrixfallCanvas&>(*this));
    ReplayEnd end;
    end.tick = frameCount_;
    end.score = levels_.score();
    end.level = levels_.level();
    if (board_) {
        end.rows = board_->pushCount() - pushesAtStart_;
        end.checksum = boardChecksum(*board_);
    }
    return end;
}

void BrixfallCanvas::finishRecording()
{
    lang::Synchronized guard(*this);
    if (!recording_)
        return;
    Replay done = std::move(*recording_);
    recording_.reset();
    recordingEnds_ = false;
    done.end = gameSoFar();
    lastReplayName_ = replayLibrary_ ? replayLibrary_->keep(done) : std::string();
}

void BrixfallCanvas::stop()
{
    finishRecording();
    GameCanvas::stop();
}

void BrixfallCanvas::levelPanelContinue()
{
    record({ .kind = ReplayInput::Kind::proceed });
    playSound(Sound::dialogButton);
    hideLevelPanel();
    state_ = State::nextLevel;
    startMusic();
}

bool BrixfallCanvas::startPlayback(const Replay& replay)
{
    lang::Synchronized guard(*this);
    if (!built_ || !board_ || state_ != State::title || replay.rows != board_->rows() || replay.columns != board_->columns())
        return false;
    playback_ = replay;
    nextInput_ = 0;
    playbackDone_ = false;
    playbackMatch_ = false;
    playbackResult_ = {};
    playbackSpeed_ = 1;
    playbackHeld_ = false;
    if (screen_.titlePanel) {
        if (screen_.playButton)
            screen_.playButton->setState(0);
        screen_.titlePanel->setVisible(false);
    }
    newGame(replay.startLevel, replay.seed);
    applyDueInputs();
    checkPlaybackEnd();
    return true;
}

void BrixfallCanvas::stopPlayback()
{
    lang::Synchronized guard(*this);
    if (!playback_)
        return;
    if (!playbackDone_) {
        playbackDone_ = true;
        playbackResult_ = gameSoFar();
    }
    stopMusic();
    endGame();
}

void BrixfallCanvas::applyDueInputs()
{
    const std::vector<ReplayInput>& inputs = playback_->inputs;
    while (playback_ && nextInput_ < inputs.size() && inputs[nextInput_].tick <= frameCount_)
        applyInput(inputs[nextInput_++]);
}

void BrixfallCanvas::applyInput(const ReplayInput& input)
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
            togglePause();
        }
        break;
    case ReplayInput::Kind::resume:
        if (state_ == State::paused)
            togglePause();
        break;
    case ReplayInput::Kind::proceed:
        if (state_ == State::levelComplete)
            levelPanelContinue();
        break;
    }
}

void BrixfallCanvas::checkPlaybackEnd()
{
    if (!playback_ || playbackDone_)
        return;
    const bool over = state_ == State::gameOver;
    if (!over && frameCount_ < playback_->end.tick)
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

} // namespace brix
