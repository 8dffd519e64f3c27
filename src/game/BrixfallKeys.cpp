// SPDX-License-Identifier: MIT
// The game without a mouse: the keys and the gamepad's buttons (which the
// platform layer sends as keys of their own), the board's cell cursor, the
// focus ring of the menus and dialogs, and the danger warning that shows
// what the danger sound says.
//
// On the board a key gives the game what it takes: the cursor's cell, or a
// push of the incoming row. A button or a slider is pressed as the mouse
// would press it: a press and a release queued for the input thread at its
// point, so that the dialogs see the mouse's events. The marks (the cursor,
// the ring) move on the window thread, under the monitor.

#include "game/BrixfallCanvas.h"

#include "platform/window/keys.h"
#include "shell/Event.h"
#include "shell/LoaderFrame.h"

#include <algorithm>

namespace brix {

namespace vk = platform::vk;

namespace {

constexpr int keyReturn = 13;
constexpr int ringMargin = 4;                 // the ring stands this far outside what it marks

lang::Rectangle grown(const lang::Rectangle& r, int by)
{
    return lang::Rectangle(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

} // namespace

BrixfallCanvas::KeyAction BrixfallCanvas::actionFor(const Event& event)
{
    const int code = event.x;                 // the virtual key
    const bool digit = event.key >= '0' && event.key <= '9';
    switch (code) {
    case vk::left:
    case vk::gamepadLeft:
        return KeyAction::left;
    case vk::right:
    case vk::gamepadRight:
        return KeyAction::right;
    case vk::up:
    case vk::gamepadUp:
        return KeyAction::up;
    case vk::down:
    case vk::gamepadDown:
        return KeyAction::down;
    // The keypad's arrows, when Num Lock leaves them arrows.
    case vk::numpad0 + 4:
        return digit ? KeyAction::none : KeyAction::left;
    case vk::numpad0 + 6:
        return digit ? KeyAction::none : KeyAction::right;
    case vk::numpad0 + 8:
        return digit ? KeyAction::none : KeyAction::up;
    case vk::numpad0 + 2:
        return digit ? KeyAction::none : KeyAction::down;
    case vk::home:
        return KeyAction::first;
    case vk::end:
        return KeyAction::last;
    case vk::space:
    case vk::enter:
    case vk::gamepadA:
        return KeyAction::press;
    case vk::insert:
    case vk::gamepadX:
    case vk::gamepadRightShoulder:
        return KeyAction::push;
    case vk::pageUp:
        return KeyAction::pageUp;
    case vk::pageDown:
        return KeyAction::pageDown;
    case vk::tab:
        return (event.modifiers & Event::SHIFT_MASK) ? KeyAction::previous : KeyAction::next;
    case vk::escape:
    case vk::gamepadB:
        return KeyAction::back;
    case vk::gamepadStart:
        return KeyAction::pause;
    case vk::gamepadBack:
        return KeyAction::quit;
    case vk::gamepadRemoved:
        return KeyAction::gamepadLost;
    default:
        return KeyAction::none;
    }
}

bool BrixfallCanvas::typesNothing(const Event& event)
{
    const int code = event.x;
    const bool navigation = code >= vk::pageUp && code <= vk::del;
    const bool keypad = code >= vk::numpad0 && code <= vk::divide;
    return (navigation || keypad) && event.key == code;
}

// ---- Doing what the mouse does

void BrixfallCanvas::clickAt(int x, int y) { dragAt(x, y, x); }

void BrixfallCanvas::dragAt(int x, int y, int toX)
{
    auto press = lang::make<Event>(Event::MOUSE_DOWN, this);
    press->x = x;
    press->y = y;
    press->clickCount = 1;
    press->when = Event::now();
    auto release = lang::make<Event>(Event::MOUSE_UP, this);
    release->x = toX;
    release->y = y;
    release->when = press->when;
    enqueue(*press);
    enqueue(*release);
}

void BrixfallCanvas::pressTarget(const FocusTarget& target)
{
    if (target.kind != TargetKind::button)
        return;
    clickAt(target.rect.x + target.rect.width / 2, target.rect.y + target.rect.height / 2);
}

void BrixfallCanvas::nudgeSlider(const FocusTarget& target, int steps)
{
    // A drag of the thumb by that many positions: the dialog keeps it on its track.
    const OptionsSprite* options = screen_.optionsDialog.get();
    if (!options || !target.sprite)
        return;
    const int x = options->getX() + target.sprite->getX() + target.sprite->getWidth() / 2;
    const int y = options->getY() + target.sprite->getY() + target.sprite->getHeight() / 2;
    dragAt(x, y, x + steps);
}

bool BrixfallCanvas::pressBack(FocusScreen screen)
{
    const Screen& s = screen_;
    ButtonSprite* back = nullptr;
    Sprite* parent = nullptr;
    switch (screen) {
    case FocusScreen::quit:
        back = s.quitBackButton.get();
        break;
    case FocusScreen::instructions:
        back = s.instructionsDialog ? s.instructionsDialog->getCloseButton() : nullptr;
        parent = s.instructionsDialog.get();
        break;
    case FocusScreen::options:
        back = s.optionsDialog ? s.optionsDialog->getCloseButton() : nullptr;
        parent = s.optionsDialog.get();
        break;
    case FocusScreen::scoresTable:
        back = s.scoresDialog ? s.scoresDialog->getCloseButton() : nullptr;
        parent = s.scoresDialog.get();
        break;
    default:
        return false;
    }
    if (screen == FocusScreen::instructions && !back && s.instructionsDialog) {
        // A one-page dialog has no buttons: any press closes it.
        const InstructDialog& d = *s.instructionsDialog;
        clickAt(d.getX() + d.getWidth() / 2, d.getY() + d.getHeight() / 2);
        return true;
    }
    if (!enabled(back))
        return false;
    const int dx = parent ? parent->getX() : 0;
    const int dy = parent ? parent->getY() : 0;
    clickAt(dx + back->getX() + back->getWidth() / 2, dy + back->getY() + back->getHeight() / 2);
    return true;
}

// ---- Keys

bool BrixfallCanvas::keyInMenus(KeyAction action)
{
    const std::vector<FocusTarget> targets = focusTargets(focusScreen_);
    const FocusTarget* target = focusedTarget(targets);
    const bool slider = target && (target->kind == TargetKind::effectsSlider || target->kind == TargetKind::musicSlider);
    switch (action) {
    case KeyAction::left:
    case KeyAction::right:
        if (slider) {
            nudgeSlider(*target, action == KeyAction::right ? 1 : -1);
            return true;
        }
        moveFocus(action == KeyAction::right ? 1 : -1);
        return true;
    case KeyAction::up:
    case KeyAction::previous:
        moveFocus(-1);
        return true;
    case KeyAction::down:
    case KeyAction::next:
        moveFocus(1);
        return true;
    case KeyAction::pageUp:
    case KeyAction::pageDown:
    case KeyAction::push:
        if (slider && action != KeyAction::push) {
            nudgeSlider(*target, action == KeyAction::pageUp ? sliderPageSteps : -sliderPageSteps);
            return true;
        }
        return false;
    case KeyAction::first:
    case KeyAction::last:
        if (slider) {
            nudgeSlider(*target, action == KeyAction::last ? OptionsSprite::maxVolume : -OptionsSprite::maxVolume);
            return true;
        }
        return false;
    case KeyAction::press:
        if (target)
            pressTarget(*target);
        return target != nullptr;
    case KeyAction::back:
        return pressBack(focusScreen_);
    case KeyAction::pause:
        // Start on the title starts a game.
        if (focusScreen_ == FocusScreen::title && target) {
            pressTarget(*target);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool BrixfallCanvas::keyInPlay(KeyAction action)
{
    const bool onBoard = focus_ && focus_ == screen_.board.container.get();
    switch (action) {
    case KeyAction::left:
    case KeyAction::right:
    case KeyAction::up:
    case KeyAction::down:
        if (!onBoard)
            return keyInMenus(action);
        if (!display_->cursorShown()) {
            display_->showCursor();
            return true;
        }
        display_->moveCursor(action == KeyAction::left ? -1 : action == KeyAction::right ? 1 : 0,
            action == KeyAction::up ? 1 : action == KeyAction::down ? -1 : 0);
        return true;
    case KeyAction::first:
    case KeyAction::last:
        if (!onBoard)
            return false;
        display_->cursorToColumn(action == KeyAction::first ? 0 : game_->board().columns() - 1);
        return true;
    case KeyAction::press:
        if (!onBoard)
            return keyInMenus(action);
        // The first press shows where the cursor is; the next ones remove.
        if (!display_->cursorShown())
            display_->showCursor();
        else
            game_->clickCell(display_->cursorCell());
        return true;
    case KeyAction::push:
    case KeyAction::pageUp:
        if (screen_.board.strip && screen_.board.container)
            game_->pushIncoming();
        return true;
    case KeyAction::next:
    case KeyAction::previous:
        moveFocus(action == KeyAction::next ? 1 : -1);
        return true;
    case KeyAction::pause:
        game_->togglePause();
        return true;
    case KeyAction::quit:
        if (ButtonSprite* quit = screen_.quitButton.get(); enabled(quit))
            clickAt(quit->getX() + quit->getWidth() / 2, quit->getY() + quit->getHeight() / 2);
        return true;
    default:
        return false;
    }
}

bool BrixfallCanvas::keyDown(Event& event, int key)
{
    // Ctrl with = + - 0 scales the window: the frame's.
    if (!isStarted() || LoaderFrame::windowScaleStep(event, key) != 0)
        return false;
    lang::Synchronized guard(*this);
    if (!game_ || !game_->isBuilt())
        return false;
    if (game_->isPlayingBack() && key != keyF3)
        return game_->watchKey(key);
    const bool handled = keyInGame(event, key);
    game_->noteHeld();
    return handled;
}

bool BrixfallCanvas::keyInGame(Event& event, int key)
{
    // Sound switches in every state, the high-score table's too.
    if (key == keyF3) {
        setSoundOn(!isSoundOn());
        screen_.soundSign.show(isSoundOn());
        game_->soundSwitched(isSoundOn());
        return true;
    }
    const KeyAction action = actionFor(event);
    if (action == KeyAction::gamepadLost) {
        game_->pauseIfPausable();
        return true;
    }
    syncFocus();
    if (focusScreen_ == FocusScreen::nameEntry && key != keyEscape && key != keyF1) {
        // Name entry takes every key; the gamepad's A is its Return. A key
        // that gave no character comes as its virtual-key code, which for
        // Insert, Delete, Home and the keypad without Num Lock is the code of
        // a letter or a sign ('-', '.', '$', 'a'): those type nothing.
        keyboardInUse_ = true;
        if (!typesNothing(event))
            screen_.scoresDialog->keyTyped(event.x == vk::gamepadA ? keyReturn : key, event.typed);
        return true;
    }
    if (focusScreen_ == FocusScreen::paused) {
        if (action == KeyAction::quit) {
            keyboardInUse_ = true;
            return keyInPlay(action);
        }
        if (key == keyEscape)
            return false;
        game_->togglePause();
        return true;
    }
    bool handled = false;
    switch (focusScreen_) {
    case FocusScreen::title:
    case FocusScreen::levelComplete:
    case FocusScreen::quit:
    case FocusScreen::instructions:
    case FocusScreen::options:
    case FocusScreen::scoresTable:
        handled = keyInMenus(action);
        if (!handled && focusScreen_ != FocusScreen::title && focusScreen_ != FocusScreen::levelComplete)
            handled = action == KeyAction::quit || action == KeyAction::pause;  // nothing behind a dialog
        break;
    case FocusScreen::play:
        handled = keyInPlay(action);
        break;
    default:
        break;
    }
    if (handled) {
        keyboardInUse_ = true;
        updateKeyboardMarks();
        return true;
    }
    if (state() != State::playing)
        return false;
    switch (key) {
    case '0':
    case '4':
    case '8':
        game_->levelSkip(key);
        return true;
    case 'P':
    case 'p':
    case keyF2:
        game_->togglePause();
        return true;
    default:
        return false;
    }
}

// ---- Every tick

void BrixfallCanvas::updateKeyboardMarks()
{
    syncFocus();
    if (OutlineSprite* ring = screen_.focusRing.get()) {
        // syncFocus has just listed the targets of the screen that shows.
        const FocusTarget* target = focusedTarget(shownTargets_);
        const bool show = keyboardInUse_ && target && target->kind != TargetKind::board;
        if (show) {
            const lang::Rectangle r = grown(target->rect, ringMargin);
            ring->setBounds(r.x, r.y, r.width, r.height);
        }
        ring->setVisible(show);
    }
    // The cursor belongs to play; after a level or a game the next key brings it back.
    switch (state()) {
    case State::playing:
    case State::getReady:
    case State::paused:
    case State::quitDialog:
    case State::optionsDialog:
        break;
    default:
        display_->hideCursor();
        break;
    }
    const bool playing = state() == State::playing;
    display_->followCursor(playing);
    display_->showDanger(playing && !game_->levels().inBonusStage() && game_->board().nextPushOverflows(), game_->ticks());
}

} // namespace brix
