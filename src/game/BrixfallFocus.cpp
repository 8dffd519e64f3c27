// SPDX-License-Identifier: MIT
// Where the keyboard's focus can be: which screen shows, the targets on it
// in the order the arrows and Tab go through them, its main target, and the
// focus kept on a target that is still there.

#include "game/BrixfallCanvas.h"

namespace brix {

// ---- Where the focus can be

BrixfallCanvas::FocusScreen BrixfallCanvas::focusScreen() const
{
    const Screen& s = screen_;
    // Dialogs are tested before the game's state, so a visible one takes the keyboard whatever
    // state lies under it. If more than one shows, options wins over instructions, and
    // instructions over the scores.
    if (shows(s.optionsDialog.get()))
        return FocusScreen::options;
    if (shows(s.instructionsDialog.get()))
        return FocusScreen::instructions;
    // One dialog stands for two screens with the same targets but a different main button: OK
    // while a name is being entered, Close for the table.
    if (HighScoreSprite* scores = s.scoresDialog.get(); shows(scores))
        return scores->isEntering() ? FocusScreen::nameEntry : FocusScreen::scoresTable;
    const State state = this->state();
    switch (state) {
    case State::quitDialog:
        return FocusScreen::quit;
    case State::paused:
        return FocusScreen::paused;
    case State::title:
        return FocusScreen::title;
    case State::levelComplete:
        return FocusScreen::levelComplete;
    default:
        // States without a case of their own count as play while they can be paused. The rest give
        // none, which has no targets and so leaves the focus null.
        return isPausable(state) ? FocusScreen::play : FocusScreen::none;
    }
}

// Builds a fresh list for each call; syncFocus goes to collectFocusTargets directly to refill its
// own vector instead.
std::vector<BrixfallCanvas::FocusTarget> BrixfallCanvas::focusTargets(FocusScreen screen) const
{
    std::vector<FocusTarget> targets;
    collectFocusTargets(screen, targets);
    return targets;
}

// The order of the additions is a rule, not a detail: moveFocus steps through the list as it
// stands, and mainFocus falls back to its first entry.
void BrixfallCanvas::collectFocusTargets(FocusScreen screen, std::vector<FocusTarget>& targets) const
{
    const Screen& s = screen_;
    targets.clear();
    switch (screen) {
    case FocusScreen::none:
        break;
    case FocusScreen::title:
        // The panel's visibility is checked here because addButtonTarget looks at the button's own
        // flags and knows nothing of the panel.
        if (shows(s.titlePanel.get()))
            addButtonTarget(targets, s.playButton.get());
        addSidePanelTargets(targets);
        break;
    case FocusScreen::play:
        // The whole board is a single target, and mainFocus finds it by this same container
        // pointer.
        if (FancyContainer* board = s.board.container.get(); shows(board))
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

// Adds one parent's position and no more, so a button at (10, 20) in a dialog at (100, 50) gives
// (110, 70) with its size unchanged. A null parent means the sprite's own coordinates are used as
// they are.
lang::Rectangle BrixfallCanvas::screenBounds(const Sprite* sprite, const Sprite* parent)
{
    const int dx = parent ? parent->getX() : 0;
    const int dy = parent ? parent->getY() : 0;
    return lang::Rectangle(sprite->getX() + dx, sprite->getY() + dy, sprite->getWidth(), sprite->getHeight());
}

// Takes null, hidden and switched-off (state 0) buttons and adds nothing for them, so callers can
// list every candidate. enabled() has to come first, as it is also the null test for isVisible().
void BrixfallCanvas::addButtonTarget(std::vector<FocusTarget>& targets, ButtonSprite* button, const Sprite* parent)
{
    if (enabled(button) && button->isVisible())
        targets.push_back({ button, TargetKind::button, screenBounds(button, parent) });
}

void BrixfallCanvas::addSidePanelTargets(std::vector<FocusTarget>& targets) const
{
    const Screen& s = screen_;
    for (ButtonSprite* b : { s.startButton.get(), s.pauseButton.get(), s.resumeButton.get(), s.optionsButton.get(),
             s.instructionsButton.get(), s.quitButton.get() })
        addButtonTarget(targets, b);
    if (s.linkEnabled)
        addButtonTarget(targets, s.linkButton.get());
}

void BrixfallCanvas::addOptionsTargets(std::vector<FocusTarget>& targets) const
{
    OptionsSprite* d = screen_.optionsDialog.get();
    if (!d)
        return;
    // The target's sprite is the thumb, but its bounds start at the track's left end, so the ring
    // stays put when the volume moves the thumb.
    auto slider = [&](Sprite* thumb, int trackX, TargetKind kind) {
        if (!thumb)
            return;
        // The ring hugs the track, clear of the labels above and below.
        const int inset = thumb->getHeight() / 4;
        // With a thumb 20 high the inset is 5, so the ring starts 5 below the thumb's top and is
        // 10 high.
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

// Serves both the table and the name entry. Watchable rows come first, and their bounds are taken
// as given, without the dialog's position that the buttons get added.
void BrixfallCanvas::addScoresTargets(std::vector<FocusTarget>& targets) const
{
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

// The wanted sprite is returned only if it is in targets, so a missing, hidden or switched-off
// button never gets the focus. Otherwise the first target takes it, or null when there are none.
Sprite* BrixfallCanvas::mainFocus(FocusScreen screen, const std::vector<FocusTarget>& targets) const
{
    const Screen& s = screen_;
    Sprite* wanted = nullptr;
    switch (screen) {
    case FocusScreen::none:
        break;
    case FocusScreen::title:
        wanted = shows(s.titlePanel.get()) ? static_cast<Sprite*>(s.playButton.get()) : s.startButton.get();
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
    for (const FocusTarget& t : targets)
        if (t.sprite == wanted)
            return wanted;
    return targets.empty() ? nullptr : targets.front().sprite;
}

// The result points into the vector passed in and is good only until that vector changes.
const BrixfallCanvas::FocusTarget* BrixfallCanvas::focusedTarget(const std::vector<FocusTarget>& targets) const
{
    for (const FocusTarget& t : targets)
        if (t.sprite == focus_)
            return &t;
    return nullptr;
}

void BrixfallCanvas::syncFocus()
{
    const FocusScreen now = focusScreen();
    collectFocusTargets(now, shownTargets_);
    // A new screen forgets the player's move and starts at its main target, even if the old focus
    // is also a target there.
    if (now != focusScreen_) {
        focusScreen_ = now;
        focusMoved_ = false;
        focus_ = mainFocus(now, shownTargets_);
        return;
    }
    // A button switched off under the focus gives it back to the main one,
    // and a main button that comes on later (Continue, after the level's
    // banner) takes it while the player has not moved it.
    if (!focusedTarget(shownTargets_) || !focusMoved_)
        focus_ = mainFocus(now, shownTargets_);
}

// Works on the screen that syncFocus last recorded, not on a fresh look at the state. A focus
// missing from the list counts as index 0.
void BrixfallCanvas::moveFocus(int step)
{
    const std::vector<FocusTarget> targets = focusTargets(focusScreen_);
    if (targets.empty())
        return;
    const int count = static_cast<int>(targets.size());
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (targets[static_cast<size_t>(i)].sprite == focus_)
            index = i;
    // The second remainder keeps a step back from going negative: with 5 targets, index 0 and step
    // -1 give (-1 + 5) % 5 = 4, the last one.
    index = ((index + step) % count + count) % count;
    focus_ = targets[static_cast<size_t>(index)].sprite;
    // From here syncFocus leaves the focus alone while its target remains, even if the main button
    // appears later.
    focusMoved_ = true;
}

} // namespace brix
