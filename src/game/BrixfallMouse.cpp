// SPDX-License-Identifier: MIT
// The canvas under the mouse: presses on the dialogs, the main buttons and
// the board, the glows and hover sounds that follow the pointer, and the
// release that ends a slider's drag.

#include "game/BrixfallCanvas.h"
#include "game/BoardPress.h"

#include "build/BuildSettings.h"
#include "platform/window/window_system.h"
#include "shell/Event.h"
#include "shell/User.h"

#include <filesystem>

namespace brix {

namespace {

constexpr int glowFrameDelay = 3;

} // namespace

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
        // The label stayed hidden under the dialog.
        if (s.pausedLabel)
            s.pausedLabel->setVisible(state_ == State::paused);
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
        // The high-score table cannot open over a level's end or a game's;
        // anywhere else the button is on again, however the last opening left it.
        const bool overAnEnd = shows(s.levelCompleteBanner.get()) || shows(s.gameOverBanner.get())
            || shows(s.levelPanel.get()) || shows(s.clearBanner.get());
        if (ButtonSprite* scores = s.optionsDialog ? s.optionsDialog->getScoresButton() : nullptr)
            scores->setState(overAnEnd ? 0 : 1);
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

} // namespace brix
