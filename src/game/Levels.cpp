// SPDX-License-Identifier: MIT
#include "game/Levels.h"

#include "game/Board.h"
#include "game/Random.h"

#include <algorithm>

namespace brix {

namespace {

// One row of the level table.
struct LevelPace {
    int rows;
    int cellInterval;
    int fillHeight;
    int colourCount;      // 0: what the previous level or bonus stage had
};

constexpr std::array<LevelPace, 12> levelTable { {
    { 25, 12, 5, 3 },
    { 30, 10, 6, 0 },
    { 30, 10, 7, 0 },
    { 30, 8, 6, 4 },
    { 35, 8, 7, 4 },
    { 50, 8, 8, 4 },
    { 50, 6, 8, 4 },
    { 65, 7, 8, 4 },
    { 75, 7, 6, 4 },
    { 85, 5, 6, 4 },
    { 95, 6, 8, 4 },
    { 100, 5, 8, 4 },
} };

// Past the table the levels only get longer: level 13 has 50 * 5 = 250 rows, level 14 has 300,
// with the rest of the pace fixed.
LevelPace paceOf(int level)
{
    if (level >= 1 && level <= static_cast<int>(levelTable.size()))
        return levelTable[static_cast<size_t>(level - 1)];
    return { 50 * (level - 8), 5, 8, 4 };
}

// Both tests are asked about the level just finished, before level_ is raised.
bool earnsThreeColourBonus(int level) { return level == 2 || level == 4 || level == 14; }
bool earnsFourColourBonus(int level) { return level == 6 || level == 8 || level == 10 || level == 12 || level == 16; }

} // namespace

Levels::Levels(LevelHost& host, LevelView& view, Random& random)
    : host_(host)
    , view_(view)
    , random_(random)
{
}

void Levels::setBoard(Board* board) { board_ = board; }

void Levels::setLayout(std::span<const int32_t> numbers) { layout_.assign(numbers.begin(), numbers.end()); }

// ---- The board's owner

void Levels::playSound(Sound sound) { host_.playSound(sound); }

BoardLevel Levels::boardLevel() const { return { level_, colourCount_, cellInterval_, fillHeight_ }; }

// Each threshold adds a steeper rate on top of those before it. 3 blocks give 3 points, 4 give 6,
// 7 give 15 + 4 = 19, and 15 give 39 + 36 + 36 + 10 = 121.
int Levels::removalPoints(int n)
{
    int points = n <= 3 ? n : 3 * n - 6;
    if (n > 6)
        points += 4 * (n - 6);
    if (n > 9)
        points += 6 * (n - 9);
    if (n > 14)
        points += 10 * (n - 14);
    if (n > 19)
        points += 15 * (n - 19);
    if (n > 29)
        points += 30 * (n - 29);
    if (n > 49)
        points += 50 * (n - 49);
    return points;
}

bool Levels::isBigRemoval(int count) const { return colourCount_ == 3 ? count > 14 : count > 11; }

int Levels::pointsFor(int count, bool wasGroup) const
{
    int points = removalPoints(count);
    // On level 5 with four colours, 12 blocks are worth 72. A plain group makes that 72 * 7 * 10 =
    // 5040; any other removal 72 * 3 * 5 = 1080, since 7 / 2 is cut to 3.
    if (isBigRemoval(count)) {
        points *= wasGroup ? level_ + 2 : (level_ + 2) / 2;
        if (colourCount_ == 4)
            points *= wasGroup ? 10 : 5;
    }
    return points;
}

void Levels::scoreRemoval(int count, bool wasGroup, int x, int y)
{
    const int points = pointsFor(count, wasGroup);
    if (isBigRemoval(count)) {
        view_.showPopup(points, x, y);
        for (int i = 0; i < 3; ++i)
            host_.playSound(Sound::bigRemoval);
    }
    score_ += points;
}

void Levels::boardClearBonus()
{
    host_.playSound(Sound::boardCleared);
    // On level 2 a clear gives 20000, but 130000 while its bonus stage is pending.
    const int bonus = bonusPending_ ? 40000 * level_ + 50000 : 10000 * level_;
    score_ += bonus;
    view_.showClearBonus(bonus);
}

bool Levels::rowPushed()
{
    // True means that the level or bonus stage is over and the next one is set up. newGame() and
    // levelSkip() set rowsLeft_ to 1 to get here at once; a bonus stage has 0 rows, so its call
    // ends it too.
    if (--rowsLeft_ > 0) {
        // speedMark_ is the row count at the last speed-up. Level 1 starts with 25 rows and
        // interval 12: at 4 rows left, 25 - 4 = 21 passes 20 and the interval drops to 11. At 3
        // left the branch below makes it 10 and zeroes the mark, so that it runs once.
        if (speedMark_ - rowsLeft_ > 20 && (cellInterval_ > 3 || (rowsLeft_ < 40 && level_ > 12 && cellInterval_ > 2))) {
            speedMark_ = rowsLeft_;
            --cellInterval_;
        } else if (rowsLeft_ < 4 && speedMark_ > 0 && cellInterval_ > 2) {
            // The last few rows of a level come once more a little faster.
            host_.playSound(Sound::hurry);
            speedMark_ = 0;
            if (cellInterval_ > 1)
                --cellInterval_;
        }
        view_.showRows(rowsLeft_);
        return false;
    }

    // A level that earns a bonus stage gets here twice. The first call sets the stage up and keeps
    // level_, the second clears bonusPending_ and lets the block below move on: level 2, its
    // stage, then level 3.
    if (bonusPending_) {
        bonusPending_ = false;
        stopMusic();
    } else if (earnsThreeColourBonus(level_)) {
        setUpBonusStage(3);
    } else if (earnsFourColourBonus(level_)) {
        setUpBonusStage(4);
    }

    if (!bonusPending_) {
        // The two level tunes take turns.
        if (levelMusic_ == Sound::firstLevelMusic) {
            host_.stopSound(Sound::firstLevelMusic);
            levelMusic_ = Sound::secondLevelMusic;
        } else {
            // After a bonus stage levelMusic_ can be the bonus tune, which also ends up here and
            // brings back the first level tune.
            host_.stopSound(Sound::secondLevelMusic);
            levelMusic_ = Sound::firstLevelMusic;
        }
        ++level_;
        applyLevelTable();
    }

    speedMark_ = rowsLeft_;
    if (board_)
        board_->setIncomingDelay(cellInterval_);
    // rowsLeft_ already holds the next level's count, but the display stays at 0 until
    // showLevelNumbers() or newGame() shows the new one.
    view_.showRows(0);
    return true;
}

void Levels::applyLevelTable()
{
    const LevelPace pace = paceOf(level_);
    rowsLeft_ = pace.rows;
    cellInterval_ = pace.cellInterval;
    fillHeight_ = pace.fillHeight;
    if (pace.colourCount)
        colourCount_ = pace.colourCount;
}

void Levels::setUpBonusStage(int colours)
{
    bonusPending_ = true;
    rowsLeft_ = 0;
    colourCount_ = colours;
    fillHeight_ = bonusFillHeight;
    // 1 to patternCount picks a stored layout; 0 makes patternValue() compute the colours.
    bonusPattern_ = random_.nextInt(patternCount);
    stopMusic();
}

int Levels::fillColour(int column, int row, int index)
{
    if (!bonusPending_)
        return random_.nextInt(colourCount_ - 1);
    return patternValue(column, row, index);
}

int Levels::patternValue(int column, int row, int index)
{
    if (bonusPattern_ >= 1 && bonusPattern_ <= patternCount) {
        const size_t at = static_cast<size_t>(patternStart[static_cast<size_t>(bonusPattern_)]) + index;
        // A pattern holds 130 values; a board with more cells, or a layout
        // cut short, gets plain colours where the pattern has none.
        if (index < patternSize && at < layout_.size())
            return layout_[at];
        return random_.nextInt(colourCount_ - 1);
    }
    // The first cell settles the base and divisor for the whole pattern, so a fill has to ask for
    // index 0 before the others. Levels 6 and 12, the other two with a bonus stage, draw their
    // divisor at random.
    if (index == 0) {
        patternBase_ = random_.nextInt(colourCount_ - 1);
        if (level_ == 2 || level_ == 8 || level_ == 14)
            patternDivisor_ = 6;
        else if (level_ == 4 || level_ == 10 || level_ == 16)
            patternDivisor_ = 4;
        else
            patternDivisor_ = 4 + random_.nextInt(2);
    }
    // Guards the remainder below against division by zero.
    const int colours = std::max(colourCount_, 1);
    // Makes slanting bands. With base 1, divisor 4 and three colours, column 7 and row 5 give 1 +
    // 2 + 3 + 1 = 7, so colour 1.
    return (patternBase_ + column / 3 + (column + row) / patternDivisor_ + row / 4) % colours;
}

// ---- The bonus stage's clock

void Levels::startBonusClock() { bonusTicks_ = 0; }

void Levels::stepBonusStage()
{
    // Paused ticks and dialogs never come here, so the clock stands still
    // through them.
    const int elapsed = ++bonusTicks_ * tickPeriodMs;
    const int seconds = std::clamp(elapsed / 1000, 0, bonusSeconds);
    const int left = bonusSeconds - seconds;
    view_.showRows(left);
    // The seconds left keep one value over many ticks; the flag lets each of the last four beep
    // once and not on every tick.
    if (left >= 1 && left <= 4 && !beepDone_[static_cast<size_t>(left - 1)]) {
        beepDone_[static_cast<size_t>(left - 1)] = true;
        host_.playSound(Sound::countdownBeep);
    }

    // Tested before the empty board, so a board emptied on the very last tick still ends as time
    // up. Either way rowPushed() moves to the next level before the host hears that the stage is
    // over.
    if (seconds >= bonusSeconds) {
        rowPushed();
        view_.showTimeUp();
        view_.hideHover();
        view_.dropAway(false);
        host_.playSound(Sound::blocksDropAway);
        host_.bonusStageOver();
    } else if (board_ && board_->boardIsEmpty()) {
        view_.hideHover();
        rowPushed();
        view_.dropAway(false);
        host_.bonusStageOver();
    }
}

// ---- A game

void Levels::newGame(int startLevel)
{
    bonusPending_ = false;
    // A game ended from the quit dialog may have been in a bonus stage: the
    // next one starts with incoming rows, not with that stage's clock.
    inBonusStage_ = false;
    beepDone_.fill(false);
    // Starts one level lower with a single row left and lets rowPushed() advance. This needs a
    // start level whose predecessor earns no bonus stage: 1, 4 and 8 qualify, as 0, 3 and 7 earn
    // none, while 5 would open with level 4's stage.
    level_ = startLevel - 1;
    score_ = startLevel == 4 ? 50000 : (startLevel == 8 ? 200000 : 0);
    rowsLeft_ = 1;
    rowPushed();
    view_.showNewGame(score_, level_);
    // Needed because rowPushed() has just set the rows display to 0.
    view_.showRows(rowsLeft_);
}

void Levels::levelSkip(int key)
{
    // A jump in the middle of a bonus stage would leave the stage's clock
    // running over an ordinary level; the keys wait for the stage to end.
    if (inBonusStage_ || bonusPending_)
        return;
    // Skipping pays less the further the player has come: '0' on level 5 gives 120000 - 50000 =
    // 70000. As in newGame(), level_ is set one below the goal, and 11, 3 and 7 earn no bonus
    // stage.
    if (key == '0' && level_ < 12) {
        host_.playSound(Sound::levelComplete);
        score_ += 120000 - 10000 * level_;
        level_ = 11;
        colourCount_ = 4;
    } else if (key == '4' && level_ < 4) {
        host_.playSound(Sound::levelComplete);
        score_ += 12000 - 3000 * level_;
        level_ = 3;
    } else if (key == '8' && level_ < 8) {
        host_.playSound(Sound::levelComplete);
        score_ += 40000 - 5000 * level_;
        level_ = 7;
        colourCount_ = 4;
    } else {
        return;
    }
    rowsLeft_ = 1;
    // Loads the new level's pace, so it comes before the board is refilled.
    rowPushed();
    if (board_)
        board_->fillBoard(false);
    showLevelNumbers();
}

void Levels::startMusic()
{
    if (inBonusStage_) {
        // The old tune has to stop before levelMusic_ is overwritten, since that field is what
        // stopMusic() goes by.
        host_.stopSound(levelMusic_);
        levelMusic_ = Sound::bonusMusic;
    }
    host_.loopSound(levelMusic_);
}

void Levels::stopMusic()
{
    host_.playSound(Sound::musicStopJingle);
    host_.stopSound(levelMusic_);
}

void Levels::setTitleBoard(int fillHeight, int colourCount)
{
    fillHeight_ = fillHeight;
    colourCount_ = colourCount;
}

void Levels::showLevelNumbers()
{
    view_.showRows(rowsLeft_);
    view_.showLevel(level_);
}

// ---- The level-end fill

void Levels::startLevelEndFill()
{
    // Rows count from the bottom, so the fill begins at the top.
    fillRow_ = board_ ? board_->rows() - 1 : 0;
    fillColumn_ = 0;
    fillRowEmpty_ = true;
}

// Each call fills at most one empty cell and returns false; blocks are passed over within the
// call. The column is advanced before returning, so the next call resumes after it. True comes
// once, with the drop, after which startLevelEndFill() has to run before another fill. Row 0 is
// left out.
bool Levels::stepLevelEndFill()
{
    if (!board_)
        return true;
    const BoardGeometry& geometry = board_->geometry();
    while (fillRow_ >= 1) {
        while (fillColumn_ < geometry.columns) {
            const int column = fillColumn_++;
            if (CellValue::isBlock(board_->cell(column, fillRow_))) {
                fillRowEmpty_ = false;
                continue;
            }
            view_.showSparkle(column, fillRow_);
            host_.playSound(Sound::sparkle);
            score_ += level_;
            return false;
        }
        // Reached on the call after the row's last sparkle, which then goes on to the next row.
        if (fillRowEmpty_) {
            host_.playSound(Sound::emptyRowBonus);
            // Level 5 with four colours gives (5 + 2 * 1 * 1) * 100 - 100 = 600. With three
            // colours the middle term is 0, so level 3 gives 200.
            const int bonus = (level_ + 2 * (colourCount_ - 3) * (level_ - 4)) * 100 - 100;
            score_ += bonus;
            view_.showPopup(bonus, geometry.boardRight() - 100, geometry.baseY() - (fillRow_ + 1) * geometry.cellSize);
        }
        --fillRow_;
        fillColumn_ = 0;
        fillRowEmpty_ = true;
    }
    view_.dropAway(true);
    host_.playSound(Sound::blocksDropAway);
    return true;
}

} // namespace brix
