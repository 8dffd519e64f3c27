// SPDX-License-Identifier: MIT
#include "sprites/SpriteFixtures.h"

#include "game/Board.h"
#include "game/BoardDisplay.h"
#include "game/LevelDisplay.h"
#include "game/Levels.h"
#include "game/Random.h"
#include "graphics/Image.h"
#include "sprites/AnimateSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/NumberSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace brix;

namespace {

// Small round numbers that keep positions easy to work out: column 3 starts at x 50, and row 2 has
// its top at y 180.
constexpr int cellSize = 10;
constexpr int boardLeft = 20;
constexpr int rowZeroTop = 200;

// One opaque grey all over. These tests look at sizes, positions and frames, never at pixels.
lang::Ref<Image> blankImage(int width, int height) { return test::makeFilled(width, height, 0xFF808080u); }

// The game around the levels: sounds are written down.
class FakeHost : public LevelHost {
public:
    // Each request goes to a list of its own, so a test can tell a sound played once from one that
    // loops or is stopped.
    void playSound(Sound sound) override { played.push_back(sound); }
    void loopSound(Sound sound) override { looped.push_back(sound); }
    void stopSound(Sound sound) override { stopped.push_back(sound); }
    void bonusStageOver() override { ++stagesOver; }

    int playedCount(Sound sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }

    std::vector<Sound> played;
    std::vector<Sound> looped;
    std::vector<Sound> stopped;
    // Counts how often the levels reported the end of a bonus stage; it has to go up just once for
    // each stage.
    int stagesOver = 0;
};

// Levels over a real board and display, with the displays, popups and banners
// the screen builder would give them.
class LevelsTest : public ::testing::Test {
protected:
    // Fourteen rows including row 0, the incoming one, so thirteen are in play. A test that wants
    // another size calls build() again.
    LevelsTest() { build(14, 10); }

    // The parts refer to each other in a ring, so they are made in the order their constructors
    // need, and the links that point back are set afterwards. The same random_ goes to all that
    // draw from it, so one seed fixes the whole game.
    void build(int rows, int columns)
    {
        geometry_ = BoardGeometry { rows, columns, cellSize, boardLeft, rowZeroTop };
        levelDisplay_ = std::make_unique<LevelDisplay>();
        levels_ = std::make_unique<Levels>(host_, *levelDisplay_, random_);
        motion_ = std::make_unique<BoardMotion>(geometry_, random_);
        display_ = std::make_unique<BoardDisplay>(geometry_, *motion_);
        board_ = std::make_unique<Board>(geometry_, random_, *motion_, *levels_);
        motion_->setBoard(board_.get());
        motion_->setDisplay(display_.get());
        display_->setBoard(board_.get());
        display_->setSprites(BoardDisplay::makeSprites(geometry_, blankImage(columns * cellSize, 60).get(),
            blankImage(cellSize, cellSize * BoardDisplay::blockFrames).get(), blankImage(cellSize, cellSize).get(),
            blankImage(5 * 10, 7 * 10).get()));
        // The board's constructor needs the levels, so they exist first and learn of the board
        // only now.
        levels_->setBoard(board_.get());
        levelDisplay_->setBoardDisplay(display_.get());

        auto digits = blankImage(15 * 8, 12);
        LevelSprites sprites;
        sprites.score = lang::make<NumberSprite>();
        sprites.score->setImage(digits.get());
        sprites.level = lang::make<NumberSprite>();
        sprites.level->setImage(digits.get());
        sprites.rows = lang::make<NumberSprite>();
        sprites.rows->setImage(digits.get());
        // Three popups, hidden until used. The test of their turns counts on this number: its
        // fourth popup has to land on the first sprite again.
        for (int i = 0; i < 3; ++i) {
            auto popup = lang::make<NumberSprite>();
            popup->setImage(digits.get());
            popup->setVisible(false);
            sprites.popups.push_back(popup);
        }
        sprites.clearBanner = lang::make<Sprite>();
        sprites.clearBanner->setVisible(false);
        sprites.timeUpBanner = lang::make<Sprite>();
        sprites.timeUpBanner->setVisible(false);
        // Unlike any other position here, so a popup found at 111 must have come from the board
        // clear.
        sprites.clearPopupX = 111;
        sprites.clearPopupY = 222;
        levelDisplay_->setSprites(sprites);

        // Stored pattern p holds the values 10 * p + (index mod 10), so a
        // cell shows which pattern and which place it came from.
        std::vector<int32_t> layout(Levels::patternStart[6] + Levels::patternSize, 0);
        // Patterns are numbered from 1, because pattern 0 is computed and has no stored cells.
        // With p = 3 and i = 27 the cell holds 37. The smallest stored value is 10, well above any
        // colour.
        for (int p = 1; p <= Levels::patternCount; ++p)
            for (int i = 0; i < Levels::patternSize; ++i)
                layout[static_cast<size_t>(Levels::patternStart[static_cast<size_t>(p)] + i)] = 10 * p + i % 10;
        levels_->setLayout(layout);
    }

    // Pushes rows until the level (or bonus stage) ends; the pushes it took.
    int finishLevel()
    {
        // rowPushed() returns true on the push that ends the level, and that push is counted. The
        // limit turns a level without an end into a failure and not a hang.
        for (int pushes = 1; pushes < 10000; ++pushes)
            if (levels_->rowPushed())
                return pushes;
        ADD_FAILURE() << "the level never ended";
        return 0;
    }

    // Plays pushes through to the start of the given level.
    void reachLevel(int level)
    {
        // After level 2 the number stays at 2 with a bonus stage pending, so the level alone
        // doesn't tell when to stop. A pending stage is finished too, and the level asked for
        // starts as an ordinary one.
        while (levels_->level() < level || levels_->bonusPending())
            finishLevel();
    }

    // Empties row 0 as well, so nothing is left to come in.
    void clearBoard()
    {
        for (int r = 0; r < geometry_.rows; ++r)
            for (int c = 0; c < geometry_.columns; ++c)
                board_->setCell(c, r, CellValue::empty);
    }

    // Moves the popups and the score display on by one tick. The rectangle and the region are
    // there because update() wants them; nobody reads them. The tick number runs on from call to
    // call.
    void tickSprites()
    {
        lang::Rectangle out;
        lang::Region region;
        for (const auto& popup : levelDisplay_->sprites().popups)
            popup->update(ticks_, out, region);
        levelDisplay_->sprites().score->update(ticks_, out, region);
        ++ticks_;
    }

    // Members are destroyed in reverse order, so the host and the random numbers outlast the
    // levels, the display and the board built on them.
    FakeHost host_;
    // A fixed seed, so each run draws the same blocks and patterns.
    Random random_ { 11 };
    BoardGeometry geometry_;
    std::unique_ptr<LevelDisplay> levelDisplay_;
    std::unique_ptr<Levels> levels_;
    std::unique_ptr<BoardMotion> motion_;
    std::unique_ptr<BoardDisplay> display_;
    std::unique_ptr<Board> board_;
    int ticks_ = 0;
};

} // namespace

TEST(LevelRulesTest, TellTheirViewWhatToShowWithoutAnySprite)
{
    // The level logic alone: no board, no sprite, a view that writes down
    // what it is told, in order.
    struct Log final : LevelView {
        // Each override turns its call into one line of text, so a single comparison checks the
        // calls, their values and their order.
        void showNewGame(int score, int level) override { add("game " + n(score) + " level " + n(level)); }
        void showRows(int value) override { add("rows " + n(value)); }
        void showLevel(int value) override { add("level " + n(value)); }
        void showPopup(int points, int x, int y) override { add("popup " + n(points) + " at " + n(x) + "," + n(y)); }
        void showClearBonus(int points) override { add("clear " + n(points)); }
        void showTimeUp() override { add("time up"); }
        void hideHover() override { add("hide hover"); }
        void showSparkle(int column, int row) override { add("sparkle " + n(column) + "," + n(row)); }
        void dropAway(bool emptyCells) override { add(emptyCells ? "drop empty" : "drop filled"); }
        static std::string n(int value) { return std::to_string(value); }
        void add(const std::string& line) { lines.push_back(line); }
        std::vector<std::string> lines;
    };
    FakeHost host;
    Log view;
    Random random { 3 };
    // No setBoard() here: the calls below have to work without one.
    Levels levels(host, view, random);

    levels.newGame(4);
    levels.scoreRemoval(20, true, 7, 9);       // big in four colours: 251 points, times 6 and 10
    levels.scoreRemoval(3, true, 7, 9);        // small: no popup
    levels.boardClearBonus();
    levels.showLevelNumbers();
    // A new game clears the row count before it shows the score and the level, and shows the real
    // count last. The removal of three blocks leaves no line, though its 3 points are in the total
    // below.
    const std::vector<std::string> expected { "rows 0", "game 50000 level 4", "rows 30", "popup 15060 at 7,9",
        "clear 40000", "rows 30", "level 4" };
    EXPECT_EQ(view.lines, expected);
    EXPECT_EQ(levels.score(), 50000 + 15060 + 3 + 40000);
}

TEST_F(LevelsTest, ANewGameStartsAtTheChosenLevelWithItsPaceAndScore)
{
    struct Case {
        int startLevel;
        int score;
        int rows;
        int cellInterval;
        int fillHeight;
        int colours;
    };
    // All three games are started on the same object, so each also shows that newGame() clears
    // what the one before left.
    for (const Case& c : { Case { 1, 0, 25, 12, 5, 3 }, Case { 4, 50000, 30, 8, 6, 4 }, Case { 8, 200000, 65, 7, 8, 4 } }) {
        SCOPED_TRACE(c.startLevel);
        levels_->newGame(c.startLevel);
        EXPECT_EQ(levels_->level(), c.startLevel);
        EXPECT_EQ(levels_->score(), c.score);
        EXPECT_EQ(levels_->rowsLeft(), c.rows);
        // The mark from which the quickening is counted starts at the full number of rows.
        EXPECT_EQ(levels_->speedMark(), c.rows);
        EXPECT_EQ(levels_->cellInterval(), c.cellInterval);
        // The pace has to reach the board with the new game, not just with the first push.
        EXPECT_EQ(board_->incomingDelay(), c.cellInterval);
        EXPECT_EQ(levels_->fillHeight(), c.fillHeight);
        EXPECT_EQ(levels_->colourCount(), c.colours);
        EXPECT_FALSE(levels_->bonusPending());
        // A start score such as 50000 stands on the display at once; it doesn't roll up from zero.
        EXPECT_EQ(levelDisplay_->sprites().score->getValue(), c.score);
        EXPECT_EQ(levelDisplay_->sprites().level->getValue(), c.startLevel);
        EXPECT_EQ(levelDisplay_->sprites().rows->getValue(), c.rows);
    }
}

TEST_F(LevelsTest, BonusStagesComeAfterLevelTwoButNotAfterLevelThree)
{
    levels_->newGame(1);
    EXPECT_EQ(finishLevel(), 25);
    EXPECT_EQ(levels_->level(), 2);
    EXPECT_FALSE(levels_->bonusPending());

    EXPECT_EQ(finishLevel(), 30);
    // The end of level 2 only announces the stage. Level and colours stay, the fill height changes
    // and no rows are left to push.
    EXPECT_TRUE(levels_->bonusPending());
    EXPECT_EQ(levels_->level(), 2) << "the level number stays during the bonus stage";
    EXPECT_EQ(levels_->colourCount(), 3);
    EXPECT_EQ(levels_->fillHeight(), Levels::bonusFillHeight);
    EXPECT_EQ(levels_->rowsLeft(), 0);
    // Pattern 0 is the computed one, 1 to 6 are stored.
    EXPECT_GE(levels_->bonusPattern(), 0);
    EXPECT_LE(levels_->bonusPattern(), 6);

    EXPECT_EQ(finishLevel(), 1) << "the bonus stage's clock ends it with one call";
    EXPECT_FALSE(levels_->bonusPending());
    EXPECT_EQ(levels_->level(), 3);
    EXPECT_EQ(levels_->colourCount(), 3);

    finishLevel();
    EXPECT_FALSE(levels_->bonusPending());
    EXPECT_EQ(levels_->level(), 4);
    EXPECT_EQ(levels_->colourCount(), 4);
    EXPECT_EQ(levels_->rowsLeft(), 30);
}

TEST_F(LevelsTest, LevelsQuickenEveryTwentyOneRowsAndHurryAtTheEnd)
{
    // Level 12 (100 rows at 5 ticks): 4 after 21 rows, 3 after 42, then the
    // hurry in the last three rows.
    levels_->newGame(8);
    // Level 8 is the highest start these tests use; the way from there to level 12 is played by
    // pushes.
    reachLevel(12);
    ASSERT_EQ(levels_->rowsLeft(), 100);
    std::vector<int> intervals;
    // The levels on the way may have hurried too, so their sounds are dropped first.
    host_.played.clear();
    // Notes the pace only when it changes, so a hundred rows shrink to the list of steps.
    while (!levels_->rowPushed())
        if (intervals.empty() || intervals.back() != levels_->cellInterval())
            intervals.push_back(levels_->cellInterval());
    EXPECT_EQ(intervals, (std::vector<int> { 5, 4, 3, 2 }));
    EXPECT_EQ(host_.playedCount(Sound::hurry), 1);
}

TEST_F(LevelsTest, ALongLevelAboveTwelveGoesDownToTwoTicksInItsLastRows)
{
    levels_->newGame(8);
    reachLevel(13);
    ASSERT_EQ(levels_->rowsLeft(), 250);
    host_.played.clear();
    int rowsAtTwo = 0;
    // Starts with the pace before the first push, so the list can't be empty when back() is
    // called.
    std::vector<int> intervals { levels_->cellInterval() };
    while (!levels_->rowPushed()) {
        if (intervals.back() != levels_->cellInterval()) {
            intervals.push_back(levels_->cellInterval());
            // The rows left at the very push that brings the pace to two ticks.
            if (levels_->cellInterval() == 2)
                rowsAtTwo = levels_->rowsLeft();
        }
    }
    EXPECT_EQ(intervals, (std::vector<int> { 5, 4, 3, 2 }));
    EXPECT_EQ(rowsAtTwo, 39);
    // The hurry needs a pace above two ticks, which this level has left behind.
    EXPECT_EQ(host_.playedCount(Sound::hurry), 0);
}

TEST_F(LevelsTest, PointsGrowPerBlockAndBigRemovalsAreMultiplied)
{
    EXPECT_EQ(Levels::removalPoints(3), 3);
    EXPECT_EQ(Levels::removalPoints(4), 6);
    EXPECT_EQ(Levels::removalPoints(10), 46);
    EXPECT_EQ(Levels::removalPoints(12), 72);
    for (int n = 2; n < 80; ++n) {
        // The difference between two neighbouring totals is what the last block adds. The tenth
        // gives 46 - 33 = 13, the first of its price band.
        const int perBlock = Levels::removalPoints(n) - Levels::removalPoints(n - 1);
        const int expected = n <= 3 ? 1 : n <= 6 ? 3
            : n <= 9                             ? 7
            : n <= 14                            ? 13
            : n <= 19                            ? 23
            : n <= 29                            ? 38
            : n <= 49                            ? 68
                                                 : 118;
        EXPECT_EQ(perBlock, expected) << n;
    }

    // Level 5 plays 4 colours: a group of 12 is big.
    levels_->newGame(4);
    // Reached by pushes alone, which is why the points are taken as a difference from here on.
    reachLevel(5);
    const int before = levels_->score();
    levels_->scoreRemoval(12, true, 70, 80);
    // 72 points for twelve blocks, times 7 for level 5, times 10 for a big group in four colours:
    // 5040, the value the popup shows.
    EXPECT_EQ(levels_->score() - before, 72 * 7 * 10);
    EXPECT_EQ(host_.playedCount(Sound::bigRemoval), 3);
    const NumberSprite& popup = *levelDisplay_->sprites().popups[0];
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.getValue(), 5040);
    EXPECT_EQ(popup.getX(), 70);
    // The popup starts at the given height and travels up, so its target is checked; its own y is
    // still on the way.
    EXPECT_EQ(popup.getTargetY(), 80 - LevelDisplay::popupRise);

    // A bomb's removal of the same size counts half the level factor and 5.
    const int afterGroup = levels_->score();
    levels_->scoreRemoval(12, false, 70, 80);
    // The halved factor is a whole number, 7 / 2 = 3, which makes 72 * 3 * 5 = 1080.
    EXPECT_EQ(levels_->score() - afterGroup, 72 * (7 / 2) * 5);
}

TEST_F(LevelsTest, AGroupOfTwelveInThreeColoursIsNotBig)
{
    levels_->newGame(1);
    levels_->scoreRemoval(12, true, 70, 80);
    EXPECT_EQ(levels_->score(), 72);
    EXPECT_EQ(host_.playedCount(Sound::bigRemoval), 0);
    for (const auto& popup : levelDisplay_->sprites().popups)
        EXPECT_FALSE(popup->isVisible());

    levels_->scoreRemoval(15, true, 70, 80);
    // Fifteen blocks are big in three colours too: 121 points times 3 for level 1 makes 363, on
    // top of the 72 from before.
    EXPECT_EQ(levels_->score(), 72 + Levels::removalPoints(15) * 3);
}

TEST_F(LevelsTest, TheScoreDisplayRollsUpWithoutEverPassingTheScore)
{
    levels_->newGame(1);
    // A small removal first and two large ones after it, each with a board clear of 10000, so the
    // display has a long way to go every time.
    for (int step = 0; step < 3; ++step) {
        levels_->scoreRemoval(step == 0 ? 7 : 40, true, 0, 0);
        levels_->boardClearBonus();
        int ticks = 0;
        while (levelDisplay_->sprites().score->getValue() < levels_->score() && ticks < 1000) {
            const int before = levelDisplay_->sprites().score->getValue();
            levelDisplay_->rollScore(levels_->score());
            // Each call has to bring the display forward without overshooting. Either fault would
            // show here: standing still in the first check, running past in the second.
            EXPECT_GT(levelDisplay_->sprites().score->getValue(), before);
            EXPECT_LE(levelDisplay_->sprites().score->getValue(), levels_->score());
            ++ticks;
        }
        EXPECT_EQ(levelDisplay_->sprites().score->getValue(), levels_->score());
        EXPECT_LT(ticks, 100) << "the step grows, so large sums take few ticks";
        // One more call with nothing left to add sets the step back to 1, so the next round starts
        // slowly again.
        levelDisplay_->rollScore(levels_->score());
        EXPECT_EQ(levelDisplay_->scoreStep(), 1);
    }
}

TEST_F(LevelsTest, ABoardClearEarnsMoreInABonusStageAndShowsItsBanner)
{
    levels_->newGame(1);
    levels_->boardClearBonus();
    EXPECT_EQ(levels_->score(), 10000);
    EXPECT_EQ(host_.playedCount(Sound::boardCleared), 1);
    const Sprite& banner = *levelDisplay_->sprites().clearBanner;
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(levelDisplay_->sprites().popups[0]->getValue(), 10000);
    // The position comes from the sprites that build() set up, not from the board.
    EXPECT_EQ(levelDisplay_->sprites().popups[0]->getX(), 111);
    // The banner stays through all steps but the last, which hides it.
    for (int i = 0; i < LevelDisplay::clearBannerShowTicks - 1; ++i)
        levelDisplay_->stepClearBanner();
    EXPECT_TRUE(banner.isVisible());
    levelDisplay_->stepClearBanner();
    EXPECT_FALSE(banner.isVisible());

    reachLevel(2);
    finishLevel();
    ASSERT_TRUE(levels_->bonusPending());
    const int before = levels_->score();
    levels_->boardClearBonus();
    // In the stage after level 2 this is 130000, where the clear in level 1 gave 10000.
    EXPECT_EQ(levels_->score() - before, 40000 * 2 + 50000);
}

TEST_F(LevelsTest, PopupsAreUsedInTurnAndHiddenOnceFaded)
{
    // The values run from 100 to 103, so each popup shows which call used it last.
    for (int i = 0; i < 4; ++i)
        levelDisplay_->showPopup(100 + i, 10 * i, 50);
    const auto& popups = levelDisplay_->sprites().popups;
    EXPECT_EQ(popups[0]->getValue(), 103) << "the fourth popup reuses the first";
    EXPECT_EQ(popups[1]->getValue(), 101);
    // Sprites move first and the faded ones are hidden after, for one tick less than a popup's
    // life. The single tick that follows makes the difference.
    for (int t = 0; t < LevelDisplay::popupTicks - 1; ++t) {
        tickSprites();
        levelDisplay_->hideFadedPopups();
    }
    EXPECT_TRUE(popups[1]->isVisible());
    tickSprites();
    levelDisplay_->hideFadedPopups();
    for (const auto& popup : popups)
        EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popups[1]->getY(), 50 - LevelDisplay::popupRise);
}

TEST_F(LevelsTest, TheBonusClockCountsDownBeepsAndEndsTheStageWhenTimeIsUp)
{
    levels_->newGame(1);
    reachLevel(2);
    finishLevel();
    // finishLevel() leaves the stage pending; that it has begun must be said separately.
    levels_->setInBonusStage(true);
    // The board needs blocks, because an empty one counts as cleared and would end the stage
    // early.
    board_->fillBoard(false);
    levels_->startBonusClock();
    host_.played.clear();

    // 15 seconds are 455 playing ticks of 33 ms: the last one ends the stage.
    std::vector<int> shown;
    // 454 ticks of 33 ms are 14982 ms, just short of the 15 seconds; the 455th passes them.
    for (int tick = 1; tick < 455; ++tick) {
        levels_->stepBonusStage();
        if (shown.empty() || shown.back() != levelDisplay_->sprites().rows->getValue())
            shown.push_back(levelDisplay_->sprites().rows->getValue());
    }
    std::vector<int> expected(15);
    // Filled from the back with 1, 2, 3 and so on, which reads 15 down to 1 from the front.
    std::iota(expected.rbegin(), expected.rend(), 1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(host_.playedCount(Sound::countdownBeep), 4);
    EXPECT_EQ(host_.stagesOver, 0);

    levels_->stepBonusStage();
    EXPECT_EQ(host_.stagesOver, 1);
    EXPECT_TRUE(levelDisplay_->sprites().timeUpBanner->isVisible());
    EXPECT_EQ(host_.playedCount(Sound::blocksDropAway), 1);
    EXPECT_FALSE(levels_->bonusPending());
    // The clock ends the stage through the same step as a pushed row ends a level, so level 3 is
    // set up by now.
    EXPECT_EQ(levels_->level(), 3);
}

TEST_F(LevelsTest, ABonusStageClearedInItsFirstSecondsEndsAtOnce)
{
    levels_->newGame(1);
    reachLevel(2);
    finishLevel();
    levels_->setInBonusStage(true);
    levels_->startBonusClock();
    board_->fillBoard(false);
    // A step with blocks on the board comes first, to show that it is the clearing that ends the
    // stage and not the step.
    levels_->stepBonusStage();
    EXPECT_EQ(host_.stagesOver, 0);

    clearBoard();
    host_.played.clear();
    levels_->stepBonusStage();
    EXPECT_EQ(host_.stagesOver, 1);
    EXPECT_EQ(levels_->level(), 3);
    // The banner and the falling blocks belong to running out of time; a cleared board shows
    // neither.
    EXPECT_FALSE(levelDisplay_->sprites().timeUpBanner->isVisible());
    EXPECT_EQ(host_.playedCount(Sound::blocksDropAway), 0);
}

TEST_F(LevelsTest, BonusFillsComeFromTheStoredPatternOrFromPatternZero)
{
    bool sawStored = false;
    bool sawComputed = false;
    // The random numbers decide which kind of pattern comes, so seeds are tried until both have
    // been seen. The checks after the loop fail if one never came.
    for (int seed = 1; seed < 200 && !(sawStored && sawComputed); ++seed) {
        random_.setSeed(seed);
        levels_->newGame(1);
        reachLevel(2);
        finishLevel();
        ASSERT_TRUE(levels_->bonusPending());
        board_->fillBoard(false);
        const int pattern = levels_->bonusPattern();
        // Counts the cells from row 1 upwards and from left to right, the order in which a stored
        // pattern is laid out.
        int index = 0;
        for (int r = 1; r < geometry_.rows; ++r)
            for (int c = 0; c < geometry_.columns; ++c, ++index) {
                const int value = board_->cell(c, r);
                if (pattern > 0) {
                    // With pattern 3 on ten columns, column 4 of row 2 has index 14 and so holds
                    // 34.
                    ASSERT_EQ(value, 10 * pattern + index % 10) << c << "," << r;
                } else {
                    ASSERT_GE(value, 0);
                    ASSERT_LT(value, 3);
                }
            }
        if (pattern == 0) {
            // (c0 + c/3 + (c+r)/6 + r/4) mod 3 at level 2: cells two columns
            // apart in one row differ by the same step as the formula says.
            const int base = board_->cell(0, 1);
            // Row 1 adds 1 / 4 = 0 for its height, so the cell at column 0 gives the random start.
            // Column 5 is then two further on: 5 / 3 = 1 and 6 / 6 = 1.
            for (int c = 0; c < geometry_.columns; ++c)
                EXPECT_EQ(board_->cell(c, 1), (base + c / 3 + (c + 1) / 6 - 1 / 6) % 3) << c;
        }
        (pattern > 0 ? sawStored : sawComputed) = true;
        // Ordinary fills draw plain colours again.
        finishLevel();
        // The stage is over, so values of 10 and more, which only stored patterns hold, must not
        // come back.
        board_->fillBoard(false);
        EXPECT_LT(board_->cell(0, 1), 3);
    }
    EXPECT_TRUE(sawStored);
    EXPECT_TRUE(sawComputed);
}

TEST_F(LevelsTest, TheLevelEndFillSparklesEveryEmptyCellAndPaysForEmptyRows)
{
    // Three playing rows of three cells are few enough to count the steps by hand.
    build(4, 3);
    levels_->newGame(4);     // level 4, 4 colours
    clearBoard();
    // Row 3 (top) empty, row 2 holds one block, row 1 full.
    board_->setCell(1, 2, 0);
    for (int c = 0; c < 3; ++c)
        board_->setCell(c, 1, 1);
    host_.played.clear();
    const int before = levels_->score();
    levels_->startLevelEndFill();
    // Starts at 1 because the loop counts only the steps that return false, and the one that ends
    // the fill returns true.
    int steps = 1;
    while (!levels_->stepLevelEndFill())
        ++steps;
    EXPECT_EQ(steps, 6) << "one tick per empty cell, then the tick that ends the fill";
    EXPECT_EQ(host_.playedCount(Sound::sparkle), 5);
    EXPECT_EQ(host_.playedCount(Sound::emptyRowBonus), 1);
    EXPECT_EQ(host_.playedCount(Sound::blocksDropAway), 1);
    // 4 * 100 - 100 = 300 for the one empty row; the middle term is zero.
    const int rowBonus = (4 + 2 * 1 * 0) * 100 - 100;
    // Five empty cells, three in row 3 and two in row 2, pay 4 points each at level 4. With the
    // row's 300 that makes 320.
    EXPECT_EQ(levels_->score() - before, 5 * 4 + rowBonus);
    EXPECT_EQ(display_->blockAt(0, 3)->getFrame(), BoardDisplay::firstSparkleFrame);
    EXPECT_EQ(display_->blockAt(1, 2)->getFrame(), 0) << "blocks keep their frame";
    const NumberSprite& popup = *levelDisplay_->sprites().popups[0];
    EXPECT_EQ(popup.getValue(), rowBonus);
    EXPECT_EQ(popup.getY(), geometry_.baseY() - 4 * cellSize);
}

TEST_F(LevelsTest, LevelSkipKeysJumpAheadOnce)
{
    levels_->newGame(1);
    levels_->levelSkip('0');
    // The key '0' stands for level 12, while '4' and '8' mean the levels of those numbers.
    EXPECT_EQ(levels_->level(), 12);
    EXPECT_EQ(levels_->score(), 110000);
    EXPECT_EQ(levels_->colourCount(), 4);
    EXPECT_EQ(levels_->rowsLeft(), 100);
    EXPECT_EQ(levelDisplay_->sprites().level->getValue(), 12);
    EXPECT_EQ(host_.playedCount(Sound::levelComplete), 1);

    levels_->levelSkip('8');
    levels_->levelSkip('4');
    EXPECT_EQ(levels_->level(), 12) << "a skip to a level already passed does nothing";
    EXPECT_EQ(host_.playedCount(Sound::levelComplete), 1);

    levels_->newGame(1);
    levels_->levelSkip('4');
    EXPECT_EQ(levels_->level(), 4);
    EXPECT_EQ(levels_->score(), 9000);
    levels_->levelSkip('8');
    EXPECT_EQ(levels_->level(), 8);
    // The second skip adds 40000 less 5000 for each of the four levels already reached, 20000 in
    // all, so the score is 29000.
    EXPECT_EQ(levels_->score(), 9000 + 40000 - 5000 * 4);
}

TEST_F(LevelsTest, LevelTunesTakeTurnsAndBonusStagesPlayTheirOwn)
{
    // Before any game the tune is the second one. Starting a game changes over, just as the end of
    // a level does, and so the first game gets the first tune.
    EXPECT_EQ(levels_->levelMusic(), Sound::secondLevelMusic);
    levels_->newGame(1);
    EXPECT_EQ(levels_->levelMusic(), Sound::firstLevelMusic) << "the first game starts on the first tune";
    levels_->startMusic();
    EXPECT_EQ(host_.looped.back(), Sound::firstLevelMusic);
    finishLevel();
    EXPECT_EQ(levels_->levelMusic(), Sound::secondLevelMusic);

    host_.played.clear();
    finishLevel();     // into the bonus stage: the music stops with the jingle
    EXPECT_EQ(host_.playedCount(Sound::musicStopJingle), 1);
    EXPECT_EQ(host_.stopped.back(), Sound::secondLevelMusic);
    // The stage's own music depends on this flag, not on the stage being pending.
    levels_->setInBonusStage(true);
    levels_->startMusic();
    EXPECT_EQ(host_.looped.back(), Sound::bonusMusic);
}
