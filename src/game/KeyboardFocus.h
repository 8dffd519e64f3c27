// SPDX-License-Identifier: MIT
#pragma once

// The keyboard's focus on the screen: which screen the keys are on, the
// targets there (buttons, sliders, the board) in the order the arrows and
// Tab go through them, the target that has the focus, and the point a key
// presses a target at, as the mouse would. It reads the screen's sprites
// and the game's state; the canvas moves it, under its monitor.

#include "game/Game.h"
#include "game/ScreenBuilder.h"

#include <optional>
#include <vector>

namespace brix {

// Where the keyboard's focus can be, screen by screen.
enum class FocusScreen {
    none,
    title,
    play,
    paused,
    levelComplete,
    quit,
    instructions,
    options,
    scoresTable,
    nameEntry
};

class KeyboardFocus {
public:
    enum class TargetKind {
        board,
        button,
        effectsSlider,
        musicSlider
    };
    struct Target {
        Sprite* sprite = nullptr;
        TargetKind kind = TargetKind::button;
        lang::Rectangle rect;                                  // screen coordinates
        bool isSlider() const { return kind == TargetKind::effectsSlider || kind == TargetKind::musicSlider; }
    };
    // A press at (x, y), released at (toX, y).
    struct Click {
        int x = 0;
        int y = 0;
        int toX = 0;
    };

    explicit KeyboardFocus(const Screen& screen)
        : screen_(screen)
    {
    }

    FocusScreen screenFor(Game::State state) const;           // the screen the keyboard is on
    FocusScreen current() const { return focusScreen_; }      // as the last sync found it
    std::vector<Target> targets(FocusScreen screen) const;    // in order, the enabled ones only
    Sprite* focused() const { return focus_; }                // the board container while the board has it
    const Target* focusedIn(const std::vector<Target>& targets) const;
    const Target* focusedShown() const { return focusedIn(shownTargets_); } // among those the last sync listed
    void sync(Game::State state);                             // the main target when the screen changed
    void move(int step);

    static std::optional<Click> pressOf(const Target& target); // buttons only
    std::optional<Click> nudgeOf(const Target& target, int steps) const; // a slider's thumb by that many positions
    std::optional<Click> backOf(FocusScreen screen) const;    // the screen's Close or Back, when it has one

private:
    void collect(FocusScreen screen, std::vector<Target>& targets) const;
    static lang::Rectangle screenBounds(const Sprite* sprite, const Sprite* parent); // parent: the dialog, or none
    static void addButtonTarget(std::vector<Target>& targets, ButtonSprite* button, const Sprite* parent = nullptr);
    void addSidePanelTargets(std::vector<Target>& targets) const;
    void addOptionsTargets(std::vector<Target>& targets) const;
    void addScoresTargets(std::vector<Target>& targets) const;
    Sprite* mainFocus(FocusScreen screen, const std::vector<Target>& targets) const; // targets: the screen's
    static bool visible(const Sprite* sprite) { return sprite && sprite->isVisible(); }

    const Screen& screen_;
    Sprite* focus_ = nullptr;                                 // a target of the screen's; not counted
    // The targets sync listed last. Kept, so that the listing every tick
    // makes allocates nothing once the list has grown.
    std::vector<Target> shownTargets_;
    FocusScreen focusScreen_ = FocusScreen::none;
    bool focusMoved_ = false;                                 // the player moved it on this screen
};

} // namespace brix
