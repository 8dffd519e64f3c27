// SPDX-License-Identifier: MIT
// The canvas's screen: built from the data behind the loading screen, then
// which of its panels, buttons and dialogs show as a game goes.

#include "game/BrixfallCanvas.h"

#include "resources/ResourceFile.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <algorithm>

namespace brix {

namespace {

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
    // The label would show through the dialog's glass; it is back when the
    // dialog closes onto the paused game.
    if (screen_.pausedLabel)
        screen_.pausedLabel->setVisible(!on && state_ == State::paused);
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

} // namespace brix
