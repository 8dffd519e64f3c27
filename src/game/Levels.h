// SPDX-License-Identifier: MIT
#pragma once

// The numbers that make the game harder as it goes: how many rows a level
// lasts, how fast the incoming row fills, how many colours are in play, when
// bonus stages come and how their clock runs, and how points are counted.
//
// This is the level side of the board's owner: the board asks it for the
// level's pace and colours, reports removals and pushes to it, and lets it
// run the bonus-stage clock. Sounds and music come from the game through a
// LevelHost; what the player sees of it goes out through a LevelView (the
// level display), so these rules hold no sprite. The bonus clock counts the stage's playing ticks (33 ms each),
// never the wall clock, so a game runs the same however fast it is ticked.
// Everything runs with the game canvas monitor held.

#include "game/BoardOwner.h"
#include "resources/Sounds.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace brix {

class Board;
class Random;

// What the level logic needs of the game around it.
class LevelHost {
public:
    virtual ~LevelHost() = default;
    virtual void playSound(Sound sound) = 0;           // once, when sound is on
    virtual void loopSound(Sound sound) = 0;           // over and over, when sound is on
    virtual void stopSound(Sound sound) = 0;
    virtual void bonusStageOver() = 0;                // time up or board cleared: the level-complete state follows
};

// What the player is shown of the level logic, in the order it happens.
class LevelView {
public:
    static constexpr int clearBannerShowTicks = 40;       // the board-clear banner shows this long
    virtual ~LevelView() = default;
    virtual void showNewGame(int score, int level) = 0;   // both at once, shown; the score stops rolling
    virtual void showRows(int value) = 0;                 // rows left; the seconds left in a bonus stage
    virtual void showLevel(int value) = 0;
    virtual void showPopup(int points, int x, int y) = 0; // points rising from a screen point
    virtual void showClearBonus(int points) = 0;          // the board-clear banner for a while, and its points
    virtual void showTimeUp() = 0;                        // a bonus stage's time ran out
    // The level's effects on the board
    virtual void hideHover() = 0;
    virtual void showSparkle(int column, int row) = 0;    // the level-end fill reached an empty cell
    virtual void dropAway(bool emptyCells) = 0;           // the shown sprites of empty (or filled) cells fall out
};

class Levels final : public BoardOwner {
public:
    static constexpr int patternCount = 6;            // stored bonus patterns, 1..6; pattern 0 is computed
    static constexpr int patternSize = 130;           // values each stored pattern has room for
    static constexpr std::array<int, patternCount + 1> patternStart { 0, 5, 135, 265, 395, 525, 655 };
    static constexpr int bonusSeconds = 15;
    static constexpr int bonusFillHeight = 16;
    static constexpr int tickPeriodMs = 33;           // what one playing tick adds to the bonus clock

    // The host, the view and the generator must outlive the levels.
    Levels(LevelHost& host, LevelView& view, Random& random);
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    // Wiring (the screen builder)
    void setBoard(Board* board);                          // not counted; may be null
    void setLayout(std::span<const int32_t> numbers);     // copied: the stored bonus patterns

    // The board's owner
    void playSound(Sound sound) override;
    void scoreRemoval(int count, bool wasGroup, int x, int y) override;
    void boardClearBonus() override;
    bool rowPushed() override;
    void stepBonusStage() override;
    bool inBonusStage() const override { return inBonusStage_; }
    BoardLevel boardLevel() const override;
    int fillColour(int column, int row, int index) override;

    // A game
    void newGame(int startLevel);                     // startLevel: the STARTLEVEL setting
    void levelSkip(int key);                          // '0', '4' or '8' while playing
    void startMusic();                                // loops the level's (or the bonus stage's) music
    void stopMusic();                                 // the jingle, and the music stops
    void startBonusClock();                           // the bonus stage's play begins now; only its playing ticks count

    // The level-end fill: sparkles fill the empty cells from the top row
    // down, one a tick, and an empty row earns a bonus.
    void startLevelEndFill();
    bool stepLevelEndFill();                          // true once the fill has ended (the sparkles drop away)

    // Points
    static int removalPoints(int count);              // before the big-removal multipliers
    int pointsFor(int count, bool wasGroup) const;    // what a removal of that many scores now (no board-clear bonus)
    bool isBigRemoval(int count) const;               // it gets the multipliers and a popup

    // State the flow reads and sets
    int level() const { return level_; }
    int score() const { return score_; }
    int rowsLeft() const { return rowsLeft_; }
    int speedMark() const { return speedMark_; }
    int cellInterval() const { return cellInterval_; }
    int fillHeight() const { return fillHeight_; }
    int colourCount() const { return colourCount_; }
    bool bonusPending() const { return bonusPending_; }
    int bonusPattern() const { return bonusPattern_; }
    int bonusTicks() const { return bonusTicks_; }    // playing ticks of the bonus stage so far
    Sound levelMusic() const { return levelMusic_; }
    void setInBonusStage(bool on) { inBonusStage_ = on; }
    void setLevelMusic(Sound sound) { levelMusic_ = sound; }
    void clearBeeps() { beepDone_.fill(false); }
    // The title board: a full board of the given colours.
    void setTitleBoard(int fillHeight, int colourCount);
    void showLevelNumbers();                          // the rows display shows rowsLeft, the level display level

private:
    void applyLevelTable();
    void setUpBonusStage(int colours);
    int patternValue(int column, int row, int index);

    LevelHost& host_;
    LevelView& view_;
    Random& random_;
    Board* board_ = nullptr;
    std::vector<int32_t> layout_;

    int level_ = 1;
    int score_ = 0;
    int rowsLeft_ = 0;
    int speedMark_ = 0;
    int cellInterval_ = 12;
    int fillHeight_ = 5;
    int colourCount_ = 3;
    bool bonusPending_ = false;
    bool inBonusStage_ = false;
    int bonusPattern_ = 0;
    int bonusTicks_ = 0;
    std::array<bool, 4> beepDone_ {};                 // the beeps at 1, 2, 3 and 4 seconds left
    Sound levelMusic_ = Sound::secondLevelMusic;

    // Pattern 0, drawn afresh at the start of every fill
    int patternBase_ = 0;
    int patternDivisor_ = 4;

    // The level-end fill's place
    int fillRow_ = 0;
    int fillColumn_ = 0;
    bool fillRowEmpty_ = true;
};

} // namespace brix
