// SPDX-License-Identifier: MIT
// The canvas under the mouse: a press described for the game (the buttons
// and the board under it, the answer of the dialog that shows), the glows and
// hover sounds that follow the pointer, and the release that ends a slider's
// drag.

#include "game/BrixfallCanvas.h"

#include "shell/Event.h"
#include "shell/User.h"

namespace brix {

namespace {

// A lit glow gets this frame delay; lightGlows gives 0 to one that goes out.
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

// Gathers what the game needs to know about a press, so that Game decides without asking the
// sprites. Call it once for each press and under the monitor: it hands the press to the dialog
// that shows.
GamePress BrixfallCanvas::describePress(int x, int y)
{
    GamePress press;
    press.point = { x, y };
    for (int i = 0; i < Game::buttonCount; ++i)
        if (const ButtonSprite* button = screen_.button(static_cast<GameButton>(i)))
            press.over[static_cast<size_t>(i)] = button->contains(x, y);
    press.overPauseArt = screen_.pauseButton && screen_.pauseButton->hitTest(x, y);
    press.overBoard = screen_.board.container && screen_.board.container->contains(x, y);
    press.strip = display_->stripHit(x, y);
    // The stored setting is read afresh at each press, and 1 stands in when there is no user. The
    // value is not checked here; Game::newGame clamps it.
    press.startLevel = user_ ? user_->getInt("STARTLEVEL", 1) : 1;
    press.seed = tickCount();
    // The dialog that shows takes the press first.
    using Answer = GamePress::Answer;
    // Only the first dialog found showing is asked, in the order options, instructions, scores.
    // The options dialog gets mouseDown because its sliders are dragged until onRelease; the other
    // two get their mouseUp already on the press, so their answer travels with it.
    if (game_->shows(GamePart::optionsDialog)) {
        switch (screen_.optionsDialog->mouseDown(x, y)) {
        case OptionsSprite::inside: press.answer = Answer::optionsInside; break;
        case OptionsSprite::closePressed: press.answer = Answer::optionsClose; break;
        case OptionsSprite::scoresPressed: press.answer = Answer::optionsScores; break;
        default: break;
        }
    } else if (game_->shows(GamePart::instructionsDialog)) {
        if (screen_.instructionsDialog->mouseUp(x, y) == InstructDialog::closed)
            press.answer = Answer::instructionsClosed;
    } else if (game_->shows(GamePart::scoresDialog)) {
        const int answer = screen_.scoresDialog->mouseUp(x, y);
        if (answer == HighScoreSprite::replayChosen) {
            press.answer = Answer::scoresReplay;
            press.chosenReplay = std::string(screen_.scoresDialog->getChosenReplay().view());
        } else if (answer == HighScoreSprite::closed) {
            press.answer = Answer::scoresClosed;
        }
    }
    return press;
}

// The monitor is the one under which buildScreen replaces screen_, so the sprites cannot change
// between describing the press and acting on it.
void BrixfallCanvas::onPress(int x, int y)
{
    lang::Synchronized guard(*this);
    // A watch takes the presses of its own buttons and dialogs; the game decides.
    if (!game_ || !game_->isBuilt())
        return;
    game_->press(describePress(x, y));
}

// Start, pause and resume share the first glow, as showButtons has at most one of them on. Each
// other glow has one button.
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
        // Counted before the check for a missing glow: over a button whose glow is absent, the
        // hover sound is not stopped.
        anyOver = anyOver || here;
        if (!g.glow)
            continue;
        // Only the first glow under the pointer lights. If a second group is hit too, its glow is
        // left as it is, neither lit nor put out.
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
    if (!game_ || !game_->isBuilt())
        return;
    // The mouse takes over from the keyboard once it moves.
    if (x != lastPointerX_ || y != lastPointerY_) {
        lastPointerX_ = x;
        lastPointerY_ = y;
        keyboardInUse_ = false;
        if (screen_.focusRing)
            screen_.focusRing->setVisible(false);
        // The cell cursor goes only when the pointer is over the board. While it stays shown, the
        // check below keeps the mouse from hovering cells, so there are never two marks.
        if (hits(screen_.board.container.get(), x, y))
            display_->hideCursor();
    }
    if (state() == State::playing && !display_->cursorShown())
        display_->hoverBoard(x, y);

    bool hand = false;
    bool lookAtButtons = true;
    // Options and instructions shut out the glows and the button search below. The score table
    // does not: the buttons beside it still answer the pointer.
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

    if (!game_->levels().inBonusStage() && hits(screen_.board.strip.get(), x, y))
        hand = true;

    if (hoveredButton_) {
        if (hoveredButton_->contains(x, y)) {
            showCursor(true);
            return;
        }
        // The button goes from hover (2) back to normal (1). State 0 must stay, since the game may
        // have switched the button off while the pointer was on it, and 1 would turn it on again.
        if (hoveredButton_->getState() != 0)
            hoveredButton_->setState(1);
        hoveredButton_ = nullptr;
    }
    if (lookAtButtons) {
        // Runs from the end of the list, so where two buttons overlap the later sprite wins.
        for (int i = sprites_->length() - 1; i >= 0; --i) {
            Sprite* sprite = sprites_->at(i);
            if (!sprite || !sprite->isInstanceOf("ButtonSprite"))
                continue;
            // The cast relies on the class name test just above.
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

// Only the options dialog hears the release; the other dialogs have already acted on the press.
void BrixfallCanvas::onRelease(int x, int y)
{
    lang::Synchronized guard(*this);
    if (!game_ || !game_->isBuilt())
        return;
    if (OptionsSprite* options = screen_.optionsDialog.get(); shows(options))
        options->mouseUp(x, y);
}

} // namespace brix
