// SPDX-License-Identifier: MIT
#include "sprites/SpriteFixtures.h"

#include "game/Board.h"
#include "game/BoardDisplay.h"
#include "game/BoardPress.h"
#include "game/Random.h"
#include "graphics/Image.h"
#include "sprites/AnimateSprite.h"
#include "sprites/FancyContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace brix;

namespace {

// Tests the board display by running a Board, BoardMotion and BoardDisplay together and reading
// back what the sprites show. A test usually calls load with text rows, acts through a click or a
// direct call on the motion or display, then advances with tick and checks position, frame and
// visibility. The rules and the sprites depend on each other in a loop: the board reports moves to
// the motion, and gravity waits until the motion has settled. For this reason each tick steps the
// rules before the sprites, and updateSprites compares both sides cell by cell.
constexpr int cellSize = 10;
constexpr int boardLeft = 100;
// Rows count upward while y grows downward, so row r has its top at rowZeroTop - r * cellSize: row
// 2 starts at y 180 and ends at 189.
constexpr int rowZeroTop = 200;

// Only the sizes matter to these tests, which check frames, positions and visibility and read no
// pixel back.
lang::Ref<Image> blankImage(int width, int height) { return test::makeFilled(width, height, 0xFF808080u); }

// The game's side of the board, quiet: sounds are only written down, points
// go nowhere.
class QuietOwner : public BoardOwner {
public:
    void playSound(Sound sound) override { sounds.push_back(soundIndex(sound)); }
    void scoreRemoval(int, bool, int, int) override { }
    void boardClearBonus() override { }
    // False means that no push finishes a level, so the board under test just goes on.
    bool rowPushed() override { return false; }
    void stepBonusStage() override { }
    bool inBonusStage() const override { return false; }
    BoardLevel boardLevel() const override { return { 1, 3, 12, 5 }; }
    // Cycles through colours 0, 1 and 2 without drawing on the random generator; index 4, for
    // example, gives 1.
    int fillColour(int, int, int index) override { return index % 3; }
    // Grows until a test clears it, so a test that looks at the first or last sound must clear it
    // right before its action.
    std::vector<int> sounds;
};

// Letters of the board's text rows: R G B plain colours, S stone, * bomb,
// r a colour-clear block of colour 0, . empty. Rows top first; the last row
// given is the incoming row 0.
int valueOf(char letter)
{
    // Anything not listed, '.' included, becomes an empty cell, so a mistyped letter leaves a gap
    // instead of failing.
    switch (letter) {
    case 'R': return 0;
    case 'G': return 1;
    case 'B': return 2;
    case 'r': return CellValue::colourClear(0);
    case 'S': return CellValue::stone;
    case '*': return CellValue::bomb;
    default: return CellValue::empty;
    }
}

// A real board shown by a real display, ticked the way the game ticks it:
// the rules first, then every sprite.
class BoardDisplayTest : public ::testing::Test {
protected:
    // Builds a fresh board and display from text and may be called repeatedly in one test. The
    // first row sets the width and characters are indexed unchecked, so there must be at least one
    // row and none may be shorter than the first.
    void load(const std::vector<std::string>& rows)
    {
        const int height = static_cast<int>(rows.size());
        const int width = static_cast<int>(rows.front().size());
        geometry_ = BoardGeometry { height, width, cellSize, boardLeft, rowZeroTop };
        // The motion comes first because the display and the board take it in their constructors.
        // It learns about those two only afterwards, through the setters below, which must run
        // before anything is shown or ticked.
        motion_ = std::make_unique<BoardMotion>(geometry_, random_);
        display_ = std::make_unique<BoardDisplay>(geometry_, *motion_);
        board_ = std::make_unique<Board>(geometry_, random_, *motion_, owner_);
        motion_->setBoard(board_.get());
        motion_->setDisplay(display_.get());
        display_->setBoard(board_.get());
        // The block sheet is one cell wide and stacks blockFrames cells on top of each other; the
        // last sheet holds 5 by 7 pictures of 30 pixels.
        BoardSprites sprites = BoardDisplay::makeSprites(geometry_, blankImage(width * cellSize, 60).get(),
            blankImage(cellSize, cellSize * BoardDisplay::blockFrames).get(), blankImage(cellSize, cellSize).get(),
            blankImage(5 * 30, 7 * 30).get());
        // The fixture keeps its own references to the flash and the strip, so tests can inspect or
        // hide them after the sprite set has been moved into the display.
        flash_ = lang::make<AnimateSprite>(blankImage(40, 40).get(), 4, 1);
        flash_->setVisible(false);
        sprites.paintFlash = flash_;
        strip_ = lang::make<Sprite>();
        strip_->setImage(blankImage(width * cellSize, 12).get());
        strip_->setLocation(boardLeft, 220);
        sprites.strip = strip_;
        display_->setSprites(std::move(sprites));
        // Text runs from the top down but rows count from the bottom up: with three rows, i = 0
        // fills row 2 and i = 2 fills the incoming row 0.
        for (int i = 0; i < height; ++i)
            for (int c = 0; c < width; ++c)
                board_->setCell(c, height - 1 - i, valueOf(rows[static_cast<size_t>(i)][static_cast<size_t>(c)]));
        // A separate pass, so the board is complete before any cell is shown. The false asks for
        // no rise from below; blocks stand in their squares at once.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                motion_->showFilled(c, r, false, 0);
        // Much longer than any test here ticks, so the incoming row does not gain cells by itself
        // and disturb the expected positions.
        board_->setIncomingDelay(1000);
        tick();
    }

    // One game tick: the board's playing step, explosions every third tick,
    // then the sprites' update.
    void tick()
    {
        // The first load ends with tick 0, which leaves the rules alone and only brings the
        // sprites up to date. The counter is not reset by a later load, so there the closing tick
        // does step the board once.
        if (ticks_ > 0)
            board_->stepPlaying();
        if (ticks_ % 3 == 0)
            display_->stepExplosions();
        updateSprites();
    }

    // Advances the sprites without the rules, which lets a test finish a glide while the board
    // stands still. A failed ASSERT leaves only this helper, not the calling test; the counter has
    // been raised by then.
    void updateSprites()
    {
        lang::Rectangle out;
        lang::Region region;
        display_->sprites().container->update(ticks_, out, region);
        // The flash is updated on its own, apart from the container that holds the board's
        // sprites.
        flash_->update(ticks_, out, region);
        // The motion counts its glides separately from the sprites, so it has to take exactly one
        // step per sprite update or the comparison below would drift apart.
        motion_->step();
        ++ticks_;
        // The game's numbers are what the sprites show.
        for (int r = 0; r < geometry_.rows; ++r)
            for (int c = 0; c < geometry_.columns; ++c) {
                const AnimateSprite& block = *display_->blockAt(c, r);
                ASSERT_EQ(motion_->glideLeft(c, r) > 0, block.isPending()) << c << "," << r;
                ASSERT_EQ(motion_->shown(c, r), block.isVisible()) << c << "," << r;
                ASSERT_EQ(motion_->frame(c, r), block.getFrame()) << c << "," << r;
            }
    }

    void click(int column, int row)
    {
        // Aims at the middle of the square: column 0, row 2 gives the point (105, 185). The press
        // takes the same route as a real one, asking the strip first.
        const ScreenPoint point { boardLeft + column * cellSize + 5, rowZeroTop - row * cellSize + 5 };
        pressBoard(*board_, owner_, display_->stripHit(point.x, point.y), point);
    }

    // Block sprites are placed relative to their container, so its top is added to get a screen
    // position.
    int screenYOf(const Sprite& sprite) const { return sprite.getY() + BoardDisplay::boardTop; }

    // A fixed seed makes random choices repeat from run to run. Members are destroyed in reverse
    // order, so the board and the display go before the motion, owner and generator they were
    // built with.
    Random random_ { 7 };
    QuietOwner owner_;
    BoardGeometry geometry_;
    std::unique_ptr<BoardMotion> motion_;
    std::unique_ptr<BoardDisplay> display_;
    std::unique_ptr<Board> board_;
    lang::Ref<AnimateSprite> flash_;
    lang::Ref<Sprite> strip_;
    int ticks_ = 0;
};

} // namespace

TEST_F(BoardDisplayTest, CellsAreShownAtTheirScreenSquares)
{
    load({ "G..", "RBS", "..." });
    AnimateSprite* block = display_->blockAt(1, 1);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->getFrame(), 2);
    // The sprite's x counts from the board's left edge, so column 1 stands at 10 within the
    // container and at 110 on the screen.
    EXPECT_EQ(block->getX() + boardLeft, boardLeft + 1 * cellSize);
    EXPECT_EQ(screenYOf(*block), rowZeroTop - 1 * cellSize);
    EXPECT_FALSE(display_->blockAt(1, 2)->isVisible());
    EXPECT_EQ(display_->blockAt(2, 1)->getFrame(), CellValue::stone);
    // Column 3 is one past the last, and a cell outside the grid gives null rather than a
    // neighbour's sprite.
    EXPECT_EQ(display_->blockAt(3, 1), nullptr);
}

TEST_F(BoardDisplayTest, RemovedPlainBlockExplodesAndFliesAway)
{
    // The stones hold the blue row up at row 2, and its three blocks are just enough for a click
    // to remove them.
    load({ "...", "BBB", "SSS", "..." });
    AnimateSprite* block = display_->blockAt(0, 2);
    const int blockX = block->getX();
    const int blockY = block->getY();
    // Explosions step on ticks divisible by three. Starting right after such a tick gives the
    // first frame its full time before the next step.
    while (ticks_ % 3 != 1)
        tick();
    click(0, 2);
    EXPECT_FALSE(block->isVisible());

    AnimateSprite* explosion = display_->explosionAt(0, 2);
    ASSERT_TRUE(explosion->isVisible());
    std::vector<int> frames;
    while (explosion->isVisible() && frames.size() < 20) {
        // Samples just before the tick that steps the explosion: frame 46 at tick 3, 47 at tick 6
        // and so on to 50 at tick 15, whose step hides the sprite. The size limit ends the loop if
        // it stays visible.
        if (ticks_ % 3 == 0)
            frames.push_back(explosion->getFrame());
        tick();
    }
    EXPECT_EQ(frames, (std::vector<int> { 46, 47, 48, 49, 50 }));
    EXPECT_FALSE(explosion->isVisible());

    AnimateSprite* flyAway = display_->flyAwayAt(0, 2);
    EXPECT_TRUE(flyAway->isVisible());
    // Start and target share the same x, so the block flies straight up to y -80 and stays there
    // once it has arrived.
    EXPECT_EQ(flyAway->getX(), blockX - 20);
    EXPECT_EQ(flyAway->getTargetX(), blockX - 20);
    EXPECT_EQ(flyAway->getTargetY(), -80);
    EXPECT_LT(flyAway->getY(), blockY);
    EXPECT_EQ(flyAway->getFrame() % 5, 3); // colour 2's column of the fly-away sheet
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ(flyAway->getY(), -80);
    EXPECT_FALSE(flyAway->isPending());
}

TEST_F(BoardDisplayTest, SpecialBlocksFlyAwayWithoutExploding)
{
    load({ "....", "r*RR", "SRSS", "...." });
    click(0, 2); // the colour-clear block takes every red block and the bomb
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(display_->blockAt(c, 2)->isVisible()) << c;
    // Only the plain red block at column 2 explodes; the colour-clear block and the bomb are
    // removed in the same click but just fly away.
    EXPECT_FALSE(display_->explosionAt(0, 2)->isVisible());
    EXPECT_FALSE(display_->explosionAt(1, 2)->isVisible());
    EXPECT_TRUE(display_->explosionAt(2, 2)->isVisible());
    EXPECT_TRUE(display_->flyAwayAt(0, 2)->isVisible());
    EXPECT_TRUE(display_->flyAwayAt(1, 2)->isVisible());
    EXPECT_EQ(display_->flyAwayAt(0, 2)->getFrame(), 1);
}

TEST_F(BoardDisplayTest, AThreeRowFallIsThreeGlides)
{
    load({ "G.", "RS", "RS", "RS", ".." });
    AnimateSprite* bottom = display_->blockAt(0, 1);
    click(0, 2);
    // Row by row, the green block is shown by the sprite of the row it falls
    // to, starting one cell higher; the next pass waits until it has arrived.
    struct Seen {
        int row;
        int screenY;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 10; ++i) {
        // One visible sprite is expected per sample in this column, so the size check below also
        // catches a block shown twice or not at all.
        for (int row = 1; row <= 4; ++row)
            if (display_->blockAt(0, row)->isVisible())
                seen.push_back({ row, screenYOf(*display_->blockAt(0, row)) });
        tick();
    }
    // Row r rests at y 200 - 10 * r and a glide covers 5 pixels per tick. Later rows begin at 175
    // and 185 because the pass and the first glide step fall into the same tick.
    const std::vector<std::pair<int, int>> expected = {
        { 3, 160 }, // the click ran the first pass: row 3's sprite stands on row 4's square
        { 3, 165 },
        { 3, 170 }, // halfway, then arrived: the next pass may run
        { 2, 175 },
        { 2, 180 },
        { 1, 185 },
        { 1, 190 },
        { 1, 190 },
        { 1, 190 },
        { 1, 190 },
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].row, expected[i].first) << i;
        EXPECT_EQ(seen[i].screenY, expected[i].second) << i;
    }
    // Sprites belong to cells and do not travel: the one at row 1 showed red before the click and
    // now shows green's frame.
    EXPECT_EQ(bottom->getFrame(), 1);
    EXPECT_EQ(board_->cell(0, 1), 1);
    EXPECT_FALSE(board_->isFalling());
}

TEST_F(BoardDisplayTest, GravityWaitsUntilTheDisplayHasSettled)
{
    load({ "G.", "RS", "RS", "RS", ".." });
    click(0, 2);
    EXPECT_EQ(board_->cell(0, 3), 1);
    EXPECT_FALSE(motion_->isSettled());
    // However often the rules run, nothing moves while the glide is pending.
    for (int i = 0; i < 5; ++i)
        board_->stepPlaying();
    EXPECT_EQ(board_->cell(0, 3), 1);
    EXPECT_TRUE(board_->isFalling());
    // Two sprite updates of 5 pixels finish the one-cell glide, and only then may the next pass
    // take the green block from row 3 to row 2.
    updateSprites();
    EXPECT_FALSE(motion_->isSettled());
    updateSprites();
    EXPECT_TRUE(motion_->isSettled());
    board_->stepPlaying();
    EXPECT_EQ(board_->cell(0, 2), 1);
}

TEST_F(BoardDisplayTest, AnimatedFillRisesFromBelow)
{
    load({ "..", "..", "..", ".." });
    board_->setCell(0, 1, 0);
    motion_->showFilled(0, 1, true, 3);
    AnimateSprite* block = display_->blockAt(0, 1);
    // The sprite starts at y 220, 30 pixels below its resting place at 190, although its cell
    // already holds the block.
    EXPECT_EQ(screenYOf(*block), rowZeroTop + 2 * cellSize);
    EXPECT_EQ(block->getTargetY() + BoardDisplay::boardTop, rowZeroTop - cellSize);
    EXPECT_EQ(block->getMoveSteps(), 12);
}

TEST_F(BoardDisplayTest, SpecialsAnimateWithinTheirFrames)
{
    load({ "...", "r*S", "..." });
    // Each frame either stays or moves to the next of its own cycle.
    struct Cycle {
        int column, first, last;
        int wraps = 0;
    };
    // A colour-clear block of colour 0 cycles through frames 4 to 8 and the bomb through 26 to 30.
    Cycle cycles[] = { { 0, 4, 8 }, { 1, 26, 30 } };
    for (int i = 0; i < 300; ++i) {
        int before[2];
        for (int k = 0; k < 2; ++k)
            before[k] = display_->blockAt(cycles[k].column, 1)->getFrame();
        motion_->animateSpecials();
        for (int k = 0; k < 2; ++k) {
            Cycle& cycle = cycles[k];
            const int after = display_->blockAt(cycle.column, 1)->getFrame();
            const int next = before[k] == cycle.last ? cycle.first : before[k] + 1;
            EXPECT_TRUE(after == before[k] || after == next) << before[k] << " -> " << after;
            cycle.wraps += before[k] == cycle.last && after == cycle.first;
        }
    }
    // Without a wrap the loop would also pass for a block that stands still, so both cycles must
    // have come round at least once.
    EXPECT_GT(cycles[0].wraps, 0);
    EXPECT_GT(cycles[1].wraps, 0);
    EXPECT_EQ(display_->blockAt(2, 1)->getFrame(), CellValue::stone);
}

TEST_F(BoardDisplayTest, HoverFollowsBlocksOnly)
{
    load({ "R..", "GB.", "..." });
    AnimateSprite* hover = display_->sprites().hover.get();
    display_->hoverBoard(boardLeft + 15, rowZeroTop - 10 + 5); // (1, 1)
    EXPECT_TRUE(hover->isVisible());
    EXPECT_EQ(hover->getX(), display_->blockAt(1, 1)->getX());
    EXPECT_EQ(display_->hoverColumn(), 1);
    EXPECT_EQ(display_->hoverRow(), 1);

    display_->hoverBoard(boardLeft + 25, rowZeroTop - 20 + 5); // empty (2, 2): stays
    EXPECT_TRUE(hover->isVisible());
    EXPECT_EQ(display_->hoverColumn(), 1);

    display_->hoverBoard(boardLeft + 15, rowZeroTop + 5); // the incoming row
    EXPECT_FALSE(hover->isVisible());
    display_->hoverBoard(boardLeft + 5, rowZeroTop - 20 + 5);
    EXPECT_TRUE(hover->isVisible());
    display_->hoverBoard(boardLeft + 35, rowZeroTop - 20 + 5); // right of the columns
    EXPECT_FALSE(hover->isVisible());

    display_->hoverBoard(boardLeft + 15, rowZeroTop - 10 + 5);
    display_->hideHover();
    EXPECT_FALSE(hover->isVisible());

    // A block that goes away takes the highlight with it.
    display_->hoverBoard(boardLeft + 15, rowZeroTop - 10 + 5);
    // Only the sprite is hidden here; the board's cell still holds its blue block.
    display_->blockAt(1, 1)->setVisible(false);
    display_->checkHover(true);
    EXPECT_FALSE(hover->isVisible());
}

TEST_F(BoardDisplayTest, StripHitTellsUpperFromLower)
{
    load({ "..", ".." });
    // The strip is 12 pixels high from y 220: its upper part is 220 to 223, its lower part 224 to
    // 231, and 232 is already outside.
    EXPECT_EQ(display_->stripHit(boardLeft + 1, 220), StripHit::upper);
    EXPECT_EQ(display_->stripHit(boardLeft + 1, 223), StripHit::upper);
    EXPECT_EQ(display_->stripHit(boardLeft + 1, 224), StripHit::lower);
    EXPECT_EQ(display_->stripHit(boardLeft + 1, 232), StripHit::none);
    strip_->setVisible(false);
    EXPECT_EQ(display_->stripHit(boardLeft + 1, 224), StripHit::none);
}

TEST_F(BoardDisplayTest, APressReachesTheStripOrTheCellUnderItsPixel)
{
    // What the board took of each press: a cell of its grid, a push, or
    // (neither) only a sound.
    struct Taken : BoardInputListener {
        void cellClicked(int column, int row) override
        {
            what = "cell " + std::to_string(column) + "," + std::to_string(row);
        }
        void incomingPushed() override { what = "push"; }
        std::string what;
    };
    // Cells of 10 pixels from x 100 and, for row 0, y 200; the strip spans
    // x 100..129 and y 220..231, its top 4 pixel rows only sounding the push.
    struct Case {
        int x, y;
        std::string taken;
        int firstSound;
    };
    // Sound 15 goes with presses on the three joined red blocks, sound 1 with presses that remove
    // nothing: a lone block such as (1,1), or a point beyond the grid, which reports no cell at
    // all.
    const Case cases[] = {
        { 100, 199, "cell 0,1", 15 },
        { 109, 190, "cell 0,1", 15 },
        { 110, 190, "cell 1,1", 1 },
        { 129, 180, "cell 2,2", 1 },
        { 100, 189, "cell 0,2", 15 },
        { 100, 220, "", 8 },
        { 129, 223, "", 8 },
        { 100, 224, "push", 8 },
        { 129, 231, "push", 8 },
        { 130, 224, "", 1 },            // right of the strip: a cell beyond the grid
        { 99, 231, "", 1 },             // left of it: below the incoming row
        { 100, 232, "", 1 },            // under it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // A press can change the board, so each case starts from a new one.
        load({ "RRG", "RGB", "..." });
        board_->addIncomingCell();      // a full incoming row would not show a push's sound first
        Taken taken;
        board_->setInputListener(&taken);
        owner_.sounds.clear();
        pressBoard(*board_, owner_, display_->stripHit(c.x, c.y), { c.x, c.y });
        EXPECT_EQ(taken.what, c.taken);
        ASSERT_FALSE(owner_.sounds.empty());
        // A push is judged by its last sound and any other press by its first, so further sounds
        // around those do not decide the case.
        EXPECT_EQ(c.taken == "push" ? owner_.sounds.back() : owner_.sounds.front(), c.firstSound);
        // The listener is local to this pass, so the board must let go of the pointer before it
        // goes out of scope.
        board_->setInputListener(nullptr);
    }
}

TEST_F(BoardDisplayTest, PaintFlashRunsOnceAndIsHiddenWhenDone)
{
    load({ "..", ".." });
    display_->paintFlash(300, 200);
    EXPECT_TRUE(flash_->isVisible());
    EXPECT_EQ(flash_->getX(), 213);
    EXPECT_EQ(flash_->getY(), 110);
    int shown = 0;
    // finishPaintFlash returns true once, on the call that finds the animation finished and hides
    // it; the last check shows that it then returns false. The limit of 50 ends the loop if the
    // flash never finishes.
    while (!display_->finishPaintFlash() && shown < 50) {
        tick();
        ++shown;
    }
    EXPECT_FALSE(flash_->isVisible());
    EXPECT_EQ(flash_->getFrame(), 3);
    // Reaching frame 3 takes three changes of two ticks each, hence at least 6.
    EXPECT_GE(shown, 6); // four frames, one every two ticks
    EXPECT_FALSE(display_->finishPaintFlash());
}

TEST_F(BoardDisplayTest, DropAwayLetsBlocksFallOutRowByRow)
{
    load({ "R.", "GB", ".." });
    motion_->dropAway(false);
    const int bottom = geometry_.baseY() + 2 * cellSize;
    EXPECT_EQ(display_->blockAt(0, 2)->getTargetY(), bottom);
    // The top row gets 12 steps and the row below it 8, so lower blocks have fewer steps to make.
    EXPECT_EQ(display_->blockAt(0, 2)->getMoveSteps(), 12);
    EXPECT_EQ(display_->blockAt(1, 1)->getMoveSteps(), 8);
    EXPECT_EQ(display_->blockAt(1, 2)->getMoveSteps(), 0); // empty: stays
}

TEST_F(BoardDisplayTest, SparklesFillEmptyCellsAndRunToTheirLastFrame)
{
    load({ "R.", "..", ".." });
    motion_->showSparkle(1, 2);
    motion_->showSparkle(0, 1);
    AnimateSprite* sparkle = display_->blockAt(1, 2);
    EXPECT_TRUE(sparkle->isVisible());
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(sparkle->getFrame());
        motion_->stepSparkles();
    }
    // The last frame is held: the sixth sample is still 35 and does not start again at 31.
    EXPECT_EQ(frames, (std::vector<int> { 31, 32, 33, 34, 35, 35 }));
    EXPECT_EQ(display_->blockAt(0, 2)->getFrame(), 0); // blocks keep their frames
    // With true the sparkles drop and the blocks stay, the reverse of dropAway(false): the red
    // block at (0,2) gets no steps.
    motion_->dropAway(true);
    EXPECT_EQ(sparkle->getMoveSteps(), 12);
    EXPECT_EQ(display_->blockAt(0, 1)->getMoveSteps(), 8);
    EXPECT_EQ(display_->blockAt(0, 2)->getMoveSteps(), 0);
}

TEST_F(BoardDisplayTest, WrongSizedSpriteSetsShowNothing)
{
    BoardGeometry geometry { 3, 3, cellSize, boardLeft, rowZeroTop };
    BoardMotion motion(geometry, random_);
    BoardDisplay display(geometry, motion);
    BoardSprites sprites;
    // One sprite for a grid of nine cells. The whole set is turned down, so even cell (0,0) has no
    // sprite, and the calls below must cope with that.
    sprites.blocks.push_back(lang::make<AnimateSprite>());
    display.setSprites(std::move(sprites));
    EXPECT_EQ(display.blockAt(0, 0), nullptr);
    display.showCell(0, 0);
    display.removeBlock(0, 0, 1);
    // With no sprites there is no glide to wait for, so the display counts as settled and would
    // not hold up gravity.
    EXPECT_TRUE(display.isSettled());
}
