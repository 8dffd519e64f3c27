// SPDX-License-Identifier: MIT
// Where the keyboard's focus can be: which screen shows, the targets on it
// in the order the arrows and Tab go through them, its main target, the
// focus kept on a target that is still there, and where a key presses.

#include "game/KeyboardFocus.h"

namespace brix {

// ---- Where the focus can be

FocusScreen KeyboardFocus::screenFor(Game::State state) const
{
    const brix::Screen& s = screen_;
    // Dialogs are tested before the game's state because they lie over whatever state the game is
    // in. If several are visible, options wins over instructions, and instructions over the
    // scores.
    if (visible(s.optionsDialog.get()))
        return FocusScreen::options;
    if (visible(s.instructionsDialog.get()))
        return FocusScreen::instructions;
    if (HighScoreSprite* scores = s.scoresDialog.get(); visible(scores))
        return scores->isEntering() ? FocusScreen::nameEntry : FocusScreen::scoresTable;
    switch (state) {
    case Game::State::quitDialog:
        return FocusScreen::quit;
    case Game::State::paused:
        return FocusScreen::paused;
    case Game::State::title:
        return FocusScreen::title;
    case Game::State::levelComplete:
        return FocusScreen::levelComplete;
    default:
        // Any other state the game could be paused in is play with the board as a target; the rest
        // have no targets at all.
        return Game::isPausable(state) ? FocusScreen::play : FocusScreen::none;
    }
}

std::vector<KeyboardFocus::Target> KeyboardFocus::targets(FocusScreen screen) const
{
    std::vector<Target> targets;
    collect(screen, targets);
    return targets;
}

void KeyboardFocus::collect(FocusScreen screen, std::vector<Target>& targets) const
{
    // The order of the pushes below is a rule, not a detail: move() steps through it, and
    // mainFocus() falls back on the first entry. The list is cleared rather than replaced, so
    // sync() can hand in shownTargets_ again and again and reuse its storage.
    const brix::Screen& s = screen_;
    targets.clear();
    switch (screen) {
    case FocusScreen::none:
        break;
    case FocusScreen::title:
        if (visible(s.titlePanel.get()))
            addButtonTarget(targets, s.playButton.get());
        addSidePanelTargets(targets);
        break;
    case FocusScreen::play:
        // The target's sprite is the container itself, which is also what mainFocus() looks for,
        // so the two must stay the same object.
        if (FancyContainer* board = s.board.container.get(); visible(board))
            targets.push_back({ board, TargetKind::board, screenBounds(board, nullptr) });
        addSidePanelTargets(targets);
        break;
    case FocusScreen::paused:
        addSidePanelTargets(targets);
        break;
    case FocusScreen::levelComplete:
        addButtonTarget(targets, s.continueButton.get());
        addSidePanelTargets(targets);
        break;
    case FocusScreen::quit:
        // Top to bottom, as the screen has them.
        for (ButtonSprite* b : { s.quitBackButton.get(), s.quitEndButton.get(), s.quitProgramButton.get() })
            addButtonTarget(targets, b);
        break;
    case FocusScreen::instructions:
        if (InstructDialog* d = s.instructionsDialog.get()) {
            addButtonTarget(targets, d->getPreviousButton(), d);
            addButtonTarget(targets, d->getNextButton(), d);
            addButtonTarget(targets, d->getCloseButton(), d);
        }
        break;
    case FocusScreen::options:
        addOptionsTargets(targets);
        break;
    case FocusScreen::scoresTable:
    case FocusScreen::nameEntry:
        addScoresTargets(targets);
        break;
    }
}

// A dialog's children hold positions relative to the dialog, so its corner is added. A button at
// (20, 10) in a dialog at (100, 50) gives (120, 60); without a parent the sprite's own position
// already is the screen's.
lang::Rectangle KeyboardFocus::screenBounds(const Sprite* sprite, const Sprite* parent)
{
    const int dx = parent ? parent->getX() : 0;
    const int dy = parent ? parent->getY() : 0;
    return lang::Rectangle(sprite->getX() + dx, sprite->getY() + dy, sprite->getWidth(), sprite->getHeight());
}

void KeyboardFocus::addButtonTarget(std::vector<Target>& targets, ButtonSprite* button, const Sprite* parent)
{
    // State 0 is a button that is switched off. Leaving it out here keeps the focus from landing
    // on it, and a null button is passed over, so callers need not check.
    if (button && button->getState() != 0 && button->isVisible())
        targets.push_back({ button, TargetKind::button, screenBounds(button, parent) });
}

void KeyboardFocus::addSidePanelTargets(std::vector<Target>& targets) const
{
    const brix::Screen& s = screen_;
    for (ButtonSprite* b : { s.startButton.get(), s.pauseButton.get(), s.resumeButton.get(), s.optionsButton.get(),
             s.instructionsButton.get(), s.quitButton.get() })
        addButtonTarget(targets, b);
    if (s.linkEnabled)
        addButtonTarget(targets, s.linkButton.get());
}

void KeyboardFocus::addOptionsTargets(std::vector<Target>& targets) const
{
    OptionsSprite* d = screen_.optionsDialog.get();
    if (!d)
        return;
    // The target's sprite is the thumb but its rectangle is the whole track, placed by trackX and
    // not by the thumb's x, so the ring does not follow the thumb. A thumb 20 high gives an inset
    // of 5 and a ring 10 high.
    auto slider = [&](Sprite* thumb, int trackX, TargetKind kind) {
        if (!thumb)
            return;
        // The ring hugs the track, clear of the labels above and below.
        const int inset = thumb->getHeight() / 4;
        const lang::Rectangle track(d->getX() + trackX, d->getY() + thumb->getY() + inset,
            OptionsSprite::maxVolume + 1 + thumb->getWidth(), thumb->getHeight() - 2 * inset);
        targets.push_back({ thumb, kind, track });
    };
    slider(d->getEffectsThumb(), d->getEffectsTrackX(), TargetKind::effectsSlider);
    slider(d->getMusicThumb(), d->getMusicTrackX(), TargetKind::musicSlider);
    addButtonTarget(targets, d->getFullscreenBox(), d);
    for (int i = 0; i < static_cast<int>(OptionsSprite::startLevels.size()); ++i)
        addButtonTarget(targets, d->getStartLevelButton(i), d);
    addButtonTarget(targets, d->getScoresButton(), d);
    addButtonTarget(targets, d->getCloseButton(), d);
}

void KeyboardFocus::addScoresTargets(std::vector<Target>& targets) const
{
    // Rows come before the dialog's buttons. Their bounds go in as they are, without the offset
    // addButtonTarget() applies, so they have to be in screen coordinates already.
    HighScoreSprite* d = screen_.scoresDialog.get();
    if (!d)
        return;
    // A row whose game can be watched is a button: Return plays it.
    for (const HighScoreSprite::WatchableRow& row : d->watchableRows())
        targets.push_back({ row.name, TargetKind::button, row.bounds });
    addButtonTarget(targets, d->getClearButton(), d);
    addButtonTarget(targets, d->getOkButton(), d);
    addButtonTarget(targets, d->getCloseButton(), d);
}

// Names the sprite the screen would like focused, then accepts it only if it is among the targets,
// so a missing, hidden or switched-off one is not focused. Otherwise the first target takes its
// place, and an empty list gives null.
Sprite* KeyboardFocus::mainFocus(FocusScreen screen, const std::vector<Target>& targets) const
{
    const brix::Screen& s = screen_;
    Sprite* wanted = nullptr;
    switch (screen) {
    case FocusScreen::none:
        break;
    case FocusScreen::title:
        // With the title panel hidden its Play button is not listed, so the side panel's Start
        // button is the one to want.
        wanted = visible(s.titlePanel.get()) ? static_cast<Sprite*>(s.playButton.get()) : s.startButton.get();
        break;
    case FocusScreen::play:
        wanted = s.board.container.get();
        break;
    case FocusScreen::paused:
        wanted = s.resumeButton.get();
        break;
    case FocusScreen::levelComplete:
        wanted = s.continueButton.get();
        break;
    case FocusScreen::quit:
        wanted = s.quitBackButton.get();
        break;
    case FocusScreen::instructions:
        wanted = s.instructionsDialog ? s.instructionsDialog->getCloseButton() : nullptr;
        break;
    case FocusScreen::options:
        wanted = s.optionsDialog ? s.optionsDialog->getCloseButton() : nullptr;
        break;
    case FocusScreen::scoresTable:
        wanted = s.scoresDialog ? s.scoresDialog->getCloseButton() : nullptr;
        break;
    case FocusScreen::nameEntry:
        wanted = s.scoresDialog ? s.scoresDialog->getOkButton() : nullptr;
        break;
    }
    for (const Target& t : targets)
        if (t.sprite == wanted)
            return wanted;
    return targets.empty() ? nullptr : targets.front().sprite;
}

// Compares addresses and does not read through focus_, which is not counted. The result points
// into the list passed in, so it lasts only until that list changes; for focusedShown() that is
// the next sync().
const KeyboardFocus::Target* KeyboardFocus::focusedIn(const std::vector<Target>& targets) const
{
    for (const Target& t : targets)
        if (t.sprite == focus_)
            return &t;
    return nullptr;
}

void KeyboardFocus::sync(Game::State state)
{
    const FocusScreen now = screenFor(state);
    // Listed before the comparison, because both the new-screen path and the check further down
    // need the targets as they are now.
    collect(now, shownTargets_);
    if (now != focusScreen_) {
        focusScreen_ = now;
        // A move made on the previous screen must not hold back the main target of this one.
        focusMoved_ = false;
        focus_ = mainFocus(now, shownTargets_);
        return;
    }
    // A button switched off under the focus gives it back to the main one,
    // and a main button that comes on later (Continue, after the level's
    // banner) takes it while the player has not moved it.
    if (!focusedIn(shownTargets_) || !focusMoved_)
        focus_ = mainFocus(now, shownTargets_);
}

void KeyboardFocus::move(int step)
{
    // Uses the screen found by the last sync(), so sync() has to run first; before that the screen
    // is none and nothing moves. The targets themselves are listed afresh.
    const std::vector<Target> targets = this->targets(focusScreen_);
    if (targets.empty())
        return;
    const int count = static_cast<int>(targets.size());
    // A focus that is not in the list counts as the first target, so a step of 1 then lands on the
    // second.
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (targets[static_cast<size_t>(i)].sprite == focus_)
            index = i;
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With 5 targets, index 0 and step -1: -1 + 5 = 4, the last one.
    index = ((index + step) % count + count) % count;
    focus_ = targets[static_cast<size_t>(index)].sprite;
    focusMoved_ = true;
}


// ---- What a key presses, as the mouse would

std::optional<KeyboardFocus::Click> KeyboardFocus::pressOf(const Target& target)
{
    // The board and the sliders are not pressed this way; sliders go through nudgeOf().
    if (target.kind != TargetKind::button)
        return std::nullopt;
    // The centre of the rectangle, with toX equal to x so that the press is no drag. A button at x
    // 100 and 40 wide is pressed at 120.
    const int x = target.rect.x + target.rect.width / 2;
    return Click { x, target.rect.y + target.rect.height / 2, x };
}

std::optional<KeyboardFocus::Click> KeyboardFocus::nudgeOf(const Target& target, int steps) const
{
    // A drag of the thumb by that many positions: the dialog keeps it on its track.
    const OptionsSprite* options = screen_.optionsDialog.get();
    if (!options || !target.sprite)
        return std::nullopt;
    // Taken from the thumb and not from target.rect, which covers the whole track: its centre
    // would usually miss the thumb. Negative steps drag to the left.
    const int x = options->getX() + target.sprite->getX() + target.sprite->getWidth() / 2;
    const int y = options->getY() + target.sprite->getY() + target.sprite->getHeight() / 2;
    return Click { x, y, x + steps };
}

std::optional<KeyboardFocus::Click> KeyboardFocus::backOf(FocusScreen screen) const
{
    const brix::Screen& s = screen_;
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
    // Name entry comes here as well, though it shares the scores dialog: backing out of it is not
    // a click this function supplies.
    default:
        return std::nullopt;
    }
    if (screen == FocusScreen::instructions && !back && s.instructionsDialog) {
        // A one-page dialog has no buttons: any press closes it.
        const InstructDialog& d = *s.instructionsDialog;
        const int x = d.getX() + d.getWidth() / 2;
        return Click { x, d.getY() + d.getHeight() / 2, x };
    }
    // A switched-off button cannot be clicked, so the screen has no way back for now.
    if (!back || back->getState() == 0)
        return std::nullopt;
    // The quit screen's buttons have no parent dialog and keep their own coordinates.
    const int dx = parent ? parent->getX() : 0;
    const int dy = parent ? parent->getY() : 0;
    const int x = dx + back->getX() + back->getWidth() / 2;
    return Click { x, dy + back->getY() + back->getHeight() / 2, x };
}

} // namespace brix
