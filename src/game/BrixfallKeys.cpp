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

// ---- Doing what the mouse does

bool BrixfallCanvas::click(std::optional<KeyboardFocus::Click> at)
{
    if (!at)
        return false;
    auto press = lang::make<Event>(Event::MOUSE_DOWN, this);
    press->x = at->x;
    press->y = at->y;
    press->clickCount = 1;
    press->when = Event::now();
    auto release = lang::make<Event>(Event::MOUSE_UP, this);
    release->x = at->toX;
    release->y = at->y;
    release->when = press->when;
    enqueue(*press);
    enqueue(*release);
    return true;
}

// ---- Keys

bool BrixfallCanvas::keyInMenus(KeyAction action)
{
    const std::vector<KeyboardFocus::Target> targets = focus_.targets(focus_.current());
    const KeyboardFocus::Target* target = focus_.focusedIn(targets);
    const bool slider = target && target->isSlider();
    switch (action) {
    case KeyAction::left:
    case KeyAction::right:
        if (slider) {
            click(focus_.nudgeOf(*target, action == KeyAction::right ? 1 : -1));
            return true;
        }
        focus_.move(action == KeyAction::right ? 1 : -1);
        return true;
    case KeyAction::up:
    case KeyAction::previous:
        focus_.move(-1);
        return true;
    case KeyAction::down:
    case KeyAction::next:
        focus_.move(1);
        return true;
    case KeyAction::pageUp:
    case KeyAction::pageDown:
    case KeyAction::push:
        if (slider && action != KeyAction::push) {
            click(focus_.nudgeOf(*target, action == KeyAction::pageUp ? sliderPageSteps : -sliderPageSteps));
            return true;
        }
        return false;
    case KeyAction::first:
    case KeyAction::last:
        if (slider) {
            click(focus_.nudgeOf(*target, action == KeyAction::last ? OptionsSprite::maxVolume : -OptionsSprite::maxVolume));
            return true;
        }
        return false;
    case KeyAction::press:
        if (target)
            click(KeyboardFocus::pressOf(*target));
        return target != nullptr;
    case KeyAction::back:
        return click(focus_.backOf(focus_.current()));
    case KeyAction::pause:
        // Start on the title starts a game.
        if (focus_.current() == FocusScreen::title && target) {
            click(KeyboardFocus::pressOf(*target));
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool BrixfallCanvas::keyInPlay(KeyAction action)
{
    const bool onBoard = focus_.focused() && focus_.focused() == screen_.board.container.get();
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
        display_->moveCursor(action == KeyAction::left ? -1 : action == KeyAction::right ? 1
                                                                                         : 0,
            action == KeyAction::up ? 1 : action == KeyAction::down ? -1
                                                                    : 0);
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
        focus_.move(action == KeyAction::next ? 1 : -1);
        return true;
    case KeyAction::pause:
        game_->togglePause();
        return true;
    case KeyAction::quit:
        if (ButtonSprite* quit = screen_.quitButton.get(); enabled(quit))
            click(KeyboardFocus::Click { quit->getX() + quit->getWidth() / 2, quit->getY() + quit->getHeight() / 2,
                quit->getX() + quit->getWidth() / 2 });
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
        return keyInWatch(event, key) || game_->watchKey(key);
    const bool handled = keyInGame(event, key);
    game_->noteHeld();
    return handled;
}

// A watch takes the menus' keys in Help and Options, and Tab and Return among
// the side panel's buttons, as a game does. The board is not the watcher's;
// Escape and the other keys are the watch's own.
bool BrixfallCanvas::keyInWatch(Event& event, int key)
{
    const KeyAction action = actionFor(event);
    focus_.sync(state());
    const bool dialog = focus_.current() == FocusScreen::instructions || focus_.current() == FocusScreen::options;
    const bool onBoard = focus_.focused() && focus_.focused() == screen_.board.container.get();
    const bool panel = action == KeyAction::next || action == KeyAction::previous || (action == KeyAction::press && !onBoard);
    if (key == keyEscape || !(dialog || panel) || !keyInMenus(action))
        return false;
    keyboardInUse_ = true;
    updateKeyboardMarks();
    return true;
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
    focus_.sync(state());
    if (focus_.current() == FocusScreen::nameEntry && key != keyEscape && key != keyF1) {
        // Name entry takes every key; the gamepad's A is its Return. A key
        // that gave no character comes as its virtual-key code, which for
        // Insert, Delete, Home and the keypad without Num Lock is the code of
        // a letter or a sign ('-', '.', '$', 'a'): those type nothing.
        keyboardInUse_ = true;
        if (!typesNothing(event))
            screen_.scoresDialog->keyTyped(event.x == vk::gamepadA ? keyReturn : key, event.typed);
        return true;
    }
    if (focus_.current() == FocusScreen::paused) {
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
    switch (focus_.current()) {
    case FocusScreen::title:
    case FocusScreen::levelComplete:
    case FocusScreen::quit:
    case FocusScreen::instructions:
    case FocusScreen::options:
    case FocusScreen::scoresTable:
        handled = keyInMenus(action);
        if (!handled && focus_.current() != FocusScreen::title && focus_.current() != FocusScreen::levelComplete)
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
    focus_.sync(state());
    if (OutlineSprite* ring = screen_.focusRing.get()) {
        // The sync has just listed the targets of the screen that shows.
        const KeyboardFocus::Target* target = focus_.focusedShown();
        const bool show = keyboardInUse_ && target && target->kind != KeyboardFocus::TargetKind::board;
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
