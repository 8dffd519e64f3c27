// SPDX-License-Identifier: MIT
#include "game/LevelDisplay.h"

#include "game/BoardDisplay.h"
#include "sprites/NumberSprite.h"

namespace brix {

namespace {

// Turns the level logic's calls into changes on sprites, passing over those that are missing.
// Popups are taken in turn from a fixed list through nextPopup_; the sprites carry out the rise
// and fade, and hideFadedPopups() later hides those whose alpha has run out. During play the score
// display is not set outright: rollScore() has to be called tick by tick to bring it up to the
// real score. showClearBonus() starts the countdown that stepClearBanner() ends, and isAtRest()
// looks at both the score and that countdown.
constexpr int fullAlpha = 128;

} // namespace

void LevelDisplay::setSprites(LevelSprites sprites)
{
    sprites_ = std::move(sprites);
    nextPopup_ = 0;
}

// ---- The level logic's view

void LevelDisplay::showNewGame(int score, int level)
{
    if (sprites_.score) {
        sprites_.score->setValue(score);
        sprites_.score->setVisible(true);
    }
    if (sprites_.level) {
        sprites_.level->setValue(level);
        sprites_.level->setVisible(true);
    }
    scoreStep_ = 1;
}

void LevelDisplay::showRows(int value)
{
    if (sprites_.rows)
        sprites_.rows->setValue(value);
}

void LevelDisplay::showLevel(int value)
{
    if (sprites_.level)
        sprites_.level->setValue(value);
}

void LevelDisplay::showPopup(int points, int x, int y) { popupAt(points, x, y); }

NumberSprite* LevelDisplay::popupAt(int points, int x, int y)
{
    if (sprites_.popups.empty())
        return nullptr;
    // Wraps round to the first popup. With more awards than popups, the one used longest ago is
    // restarted even if it is still fading.
    if (nextPopup_ >= sprites_.popups.size())
        nextPopup_ = 0;
    NumberSprite& popup = *sprites_.popups[nextPopup_++];
    popup.setValue(points);
    popup.setLocation(x, y);
    popup.setColorScales(fullAlpha, 128, 128, 128);
    popup.moveTo(x, y - popupRise, popupTicks);
    popup.fadeTo(0, popupTicks);
    popup.setVisible(true);
    return &popup;
}

void LevelDisplay::showClearBonus(int points)
{
    if (sprites_.clearBanner)
        sprites_.clearBanner->setVisible(true);
    // Set even without a banner sprite, so isAtRest() waits just as long.
    clearBannerTicks_ = clearBannerShowTicks;
    // Its points stay where they stand, below the banner: rising, they
    // faded into its pale letters and could not be read.
    if (NumberSprite* popup = popupAt(points, sprites_.clearPopupX, sprites_.clearPopupY))
        popup->moveTo(sprites_.clearPopupX, sprites_.clearPopupY, popupTicks);
}

void LevelDisplay::showTimeUp()
{
    if (sprites_.timeUpBanner) {
        sprites_.timeUpBanner->resume();
        sprites_.timeUpBanner->setVisible(true);
    }
}

void LevelDisplay::hideHover()
{
    if (boardDisplay_)
        boardDisplay_->hideHover();
}

void LevelDisplay::showSparkle(int column, int row)
{
    if (boardDisplay_)
        boardDisplay_->showSparkle(column, row);
}

void LevelDisplay::dropAway(bool emptyCells)
{
    if (boardDisplay_)
        boardDisplay_->dropAway(emptyCells);
}

// ---- Per tick

void LevelDisplay::rollScore(int score)
{
    NumberSprite* display = sprites_.score.get();
    if (!display)
        return;
    const int shown = display->getValue();
    // The display is not rolled down: a lower score only resets the step.
    if (shown >= score) {
        scoreStep_ = 1;
        return;
    }
    // Halves the step until it no longer overshoots. Toward a score of 8 the display goes 1, 3, 6;
    // the step is then 4, is halved to 2, and lands on 8.
    while (scoreStep_ > 0 && shown + scoreStep_ > score)
        scoreStep_ /= 2;
    if (scoreStep_ == 0)
        scoreStep_ = 1;
    display->setValue(shown + scoreStep_);
    scoreStep_ += scoreStep_ / 5 + 1;
}

bool LevelDisplay::isAtRest(int score) const
{
    const NumberSprite* display = sprites_.score.get();
    return clearBannerTicks_ <= 0 && (!display || display->getValue() >= score);
}

void LevelDisplay::hideFadedPopups()
{
    for (const auto& popup : sprites_.popups)
        if (popup->isVisible() && popup->getAlpha() <= 0)
            popup->setVisible(false);
}

void LevelDisplay::stepClearBanner()
{
    if (clearBannerTicks_ <= 0)
        return;
    if (--clearBannerTicks_ == 0 && sprites_.clearBanner)
        sprites_.clearBanner->setVisible(false);
}

} // namespace brix
