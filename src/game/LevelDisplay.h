// SPDX-License-Identifier: MIT
#pragma once

// What the player sees of the level's numbers: the score display, rolled up
// toward the score a tick at a time, the level and rows displays, the point
// popups that rise and fade, and the board-clear and time-up banners. It
// holds no rule: the level logic tells it what to show, and the board display
// shows the level's effects on the board. Everything runs with the game
// canvas monitor held.

#include "game/Levels.h"
#include "runtime/Ref.h"

#include <vector>

namespace brix {

class BoardDisplay;
class NumberSprite;
class Sprite;

// The sprites the level display writes to. Any may be missing (an empty
// screen); what is missing is simply not shown.
struct LevelSprites {
    lang::Ref<NumberSprite> score;                    // the score display, rolled toward the score
    lang::Ref<NumberSprite> level;
    lang::Ref<NumberSprite> rows;                     // rows left; the seconds left in a bonus stage
    std::vector<lang::Ref<NumberSprite>> popups;      // the point popups, used in turn
    lang::Ref<Sprite> clearBanner;                    // shown for a while after a board clear
    lang::Ref<Sprite> timeUpBanner;                   // shown when a bonus stage's time runs out
    int clearPopupX = 0;                              // where a board clear's points pop up
    int clearPopupY = 0;
};

class LevelDisplay final : public LevelView {
public:
    static constexpr int popupRise = 50;              // pixels a popup rises ...
    static constexpr int popupTicks = 50;             // ... while it fades out over this many ticks

    // Wiring (the screen builder)
    void setBoardDisplay(BoardDisplay* display) { boardDisplay_ = display; }  // not counted; may be null
    void setSprites(LevelSprites sprites);
    const LevelSprites& sprites() const { return sprites_; }
    void resetPopups() { nextPopup_ = 0; }

    // The level logic's view
    void showNewGame(int score, int level) override;
    void showRows(int value) override;
    void showLevel(int value) override;
    void showPopup(int points, int x, int y) override;
    void showClearBonus(int points) override;
    void showTimeUp() override;
    void hideHover() override;
    void showSparkle(int column, int row) override;
    void dropAway(bool emptyCells) override;

    // Per tick
    void rollScore(int score);                        // moves the score display toward the score
    void hideFadedPopups();
    void stepClearBanner();                           // hides the board-clear banner when its time is up

    int scoreStep() const { return scoreStep_; }
    int clearBannerTicks() const { return clearBannerTicks_; }
    bool isAtRest(int score) const;                      // the score shows it and no banner counts down

private:
    NumberSprite* popupAt(int points, int x, int y);      // the popup that shows them, or none
    BoardDisplay* boardDisplay_ = nullptr;
    LevelSprites sprites_;
    size_t nextPopup_ = 0;
    int scoreStep_ = 1;
    int clearBannerTicks_ = 0;
};

} // namespace brix
