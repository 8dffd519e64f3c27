// SPDX-License-Identifier: MIT
#include "BoardScript.h"
#include "game/Board.h"
#include "game/GroupPreview.h"
#include "game/BoardPress.h"
#include "game/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace brix;

namespace {

// ---- Boards as text: one letter per cell, rows top first, the last row given
// is the incoming row 0. R G B Y plain colours 0..3; r g b y their colour-clear
// blocks; S stone; P paint; * bomb; F a flashing cell; . empty.

int valueOf(char letter)
{
    // A letter outside the table falls to the default and becomes an empty cell, so a mistyped
    // letter in a board leaves a hole and reports nothing.
    switch (letter) {
    case 'R': return 0;
    case 'G': return 1;
    case 'B': return 2;
    case 'Y': return 3;
    case 'r': return CellValue::colourClear(0);
    case 'g': return CellValue::colourClear(1);
    case 'b': return CellValue::colourClear(2);
    case 'y': return CellValue::colourClear(3);
    case 'S': return CellValue::stone;
    case 'P': return CellValue::paint;
    case '*': return CellValue::bomb;
    case 'F': return CellValue::flashing;
    default: return CellValue::empty;
    }
}

// Works backwards through valueOf: it tries the letters in turn and returns the first whose value
// matches, so the two cannot drift apart when a letter is added to the list here. A value with no
// letter, such as the one after CellValue::bomb, comes out as '?', which makes a text comparison
// fail visibly.
char letterOf(int value)
{
    for (const char letter : std::string("RGBYrgbySP*F."))
        if (valueOf(letter) == value)
            return letter;
    return '?';
}

// Splits on any run of white space, so a trailing blank as in "R R . " adds no cell. Callers read
// just the first character of each token.
std::vector<std::string> tokens(const std::string& row)
{
    std::istringstream in(row);
    std::vector<std::string> out;
    for (std::string token; in >> token;)
        out.push_back(token);
    return out;
}

// With these numbers column 0 covers x 100 to 109 and row 0 covers y 300 to 309. Rows count
// upwards while y counts downwards, so row 1 lies at y 290 to 299. The pixel positions in the
// expected events below are worked out from this.
constexpr int cellSize = 10;
constexpr int boardLeft = 100;
constexpr int rowZeroTop = 300;

// Records every call of the board, in order, as short text lines.
class Recorder : public BoardView, public BoardOwner {
public:
    void showCell(int c, int r) override { note("show", c, r); }
    void showFilled(int c, int r, bool animate, int height) override
    {
        // The height goes into the text so that a test can check which fill height the board
        // passed on, as in "filled 0,0 animated H3".
        note("filled", c, r, std::string(animate ? " animated" : "") + " H" + std::to_string(height));
    }
    void moveBlock(int fc, int fr, int tc, int tr) override
    {
        events.push_back("move " + pos(fc, fr) + ">" + pos(tc, tr));
    }
    void removeBlock(int c, int r, int v) override
    {
        // The event text leaves the value out. The cell and its value go into two parallel lists,
        // so entry i of removed belongs to entry i of removedValues.
        note("remove", c, r);
        removed.push_back({ c, r });
        removedValues.push_back(v);
    }
    void paintFlash(int x, int y) override { events.push_back("flash " + pos(x, y)); }
    void hideHover() override { events.push_back("hideHover"); }
    bool isSettled() const override { return settled; }
    void animateSpecials() override { events.push_back("animate"); }

    void playSound(Sound sound) override
    {
        const int n = soundIndex(sound);
        events.push_back("sound " + std::to_string(n));
        // Sounds are kept twice: in events for their order among the other calls, and here as bare
        // numbers for tests that care about nothing else.
        sounds.push_back(n);
    }
    void scoreRemoval(int n, bool wasGroup, int x, int y) override
    {
        // The position is the pointer's as the board passes it on, not a cell. "group" appears
        // only when the board says that the removal was of a group.
        events.push_back("score " + std::to_string(n) + (wasGroup ? " group" : "") + " at " + pos(x, y));
    }
    void boardClearBonus() override { events.push_back("clearBonus"); }
    bool rowPushed() override
    {
        events.push_back("rowPushed");
        // Stands in for the game's count of rows: a test sets finishLevel to make the next counted
        // push end the level with PushResult::levelFinished.
        return finishLevel;
    }
    void stepBonusStage() override { events.push_back("bonusStep"); }
    bool inBonusStage() const override { return bonus; }
    BoardLevel boardLevel() const override { return level; }
    int fillColour(int c, int r, int index) override
    {
        events.push_back("fillColour " + pos(c, r) + " #" + std::to_string(index));
        // Gives a predictable colour instead of a random one: with three colours, indexes 0 to 5
        // give R G B R G B. colourCount must not be 0.
        return index % level.colourCount;
    }

    // Forgets what was recorded but keeps the settings below (settled, strip, bonus, finishLevel,
    // level). They outlive a load(), so a test that changes one keeps it for its later boards
    // until it sets it back.
    void clear()
    {
        events.clear();
        sounds.clear();
        removed.clear();
        removedValues.clear();
    }
    // Compares whole lines: "score 3" does not find "score 3 group at 105,295".
    bool saw(const std::string& event) const { return std::count(events.begin(), events.end(), event) > 0; }

    std::vector<std::string> events;
    std::vector<int> sounds;
    std::vector<Cell> removed;
    std::vector<int> removedValues;
    // What isSettled() answers. True means the display has no move left to show, so playing ticks
    // may carry on; false holds falling and closing where they are.
    bool settled = true;
    StripHit strip = StripHit::none;           // where every press lands on the strip
    bool bonus = false;
    bool finishLevel = false;
    // Level 1 with three colours, a new incoming cell every 12 ticks and a fill height of 5.
    BoardLevel level { 1, 3, 12, 5 };

private:
    static std::string pos(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    void note(const char* what, int c, int r, const std::string& extra = "")
    {
        events.push_back(std::string(what) + " " + pos(c, r) + extra);
    }
};

// A board loaded from text rows, with its recorder and a generator seeded 1.
class BoardTest : public ::testing::Test {
protected:
    // Replaces the board with a new one, so references taken from the old board, such as its paint
    // list, are no longer valid. The generator is not seeded again: a second load() in one test
    // goes on from where the first board left it.
    Board& load(const std::vector<std::string>& rows)
    {
        const int height = static_cast<int>(rows.size());
        const int width = static_cast<int>(tokens(rows.front()).size());
        // The recorder is passed twice, once as the view and once as the owner, so the calls to
        // both land in one list in their true order.
        board_ = std::make_unique<Board>(BoardGeometry { height, width, cellSize, boardLeft, rowZeroTop },
            random_, owner_, owner_);
        for (int i = 0; i < height; ++i) {
            // Text row i is board row height - 1 - i, because the text starts at the top: of four
            // rows, the first is row 3 and the last is the incoming row 0. Cells set this way in
            // row 0 do not raise incomingCount().
            const auto cells = tokens(rows[static_cast<size_t>(i)]);
            EXPECT_EQ(static_cast<int>(cells.size()), width) << "row " << i;
            // The second condition keeps a row that is too short from being read past its end,
            // since the EXPECT above reports the fault but does not stop the test.
            for (int c = 0; c < width && c < static_cast<int>(cells.size()); ++c)
                board_->setCell(c, height - 1 - i, valueOf(cells[static_cast<size_t>(c)][0]));
        }
        // A delay far longer than the ticks these tests run keeps new incoming cells out of boards
        // that are not about them. Tests of the incoming row set their own delay after loading.
        board_->setIncomingDelay(1000);
        // Comes last, so that a test sees just the events it causes itself.
        owner_.clear();
        return *board_;
    }

    // The reverse of load(), with the top row first and single blanks between cells, so boards can
    // be compared with text written the same way. load() accepts irregular blanks, but an expected
    // board must have exactly one between cells.
    std::vector<std::string> text() const
    {
        std::vector<std::string> rows;
        for (int r = board_->rows() - 1; r >= 0; --r) {
            std::string row;
            for (int c = 0; c < board_->columns(); ++c) {
                row += c ? " " : "";
                row += letterOf(board_->cell(c, r));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The removed cells as a mask of the board's shape: x for removed.
    std::vector<std::string> removedMask() const { return maskOf(owner_.removed); }
    // Marks a cell once however often it is listed and ignores cells outside the grid, so a test
    // that must rule those out also has to check the number of cells.
    std::vector<std::string> maskOf(const std::vector<Cell>& cells) const
    {
        std::vector<std::string> rows;
        for (int r = board_->rows() - 1; r >= 0; --r) {
            std::string row;
            for (int c = 0; c < board_->columns(); ++c) {
                const bool hit = std::find(cells.begin(), cells.end(), Cell { c, r }) != cells.end();
                row += c ? " " : "";
                row += hit ? 'x' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Aims at the middle of a cell: column 0 gives 100 + 0 + 5 = 105. Row 1 in yOf gives 300 - 10
    // + 5 = 295, hence the "at 105,295" of many expected scores.
    static int xOf(int column) { return boardLeft + column * cellSize + cellSize / 2; }
    static int yOf(int row) { return rowZeroTop - row * cellSize + cellSize / 2; }
    // Goes through pressBoard as a press in the game does, so owner_.strip has its say before the
    // cell under the pointer. Tests that want the cell rule alone call board_->click() instead.
    void click(int column, int row) { pressBoard(*board_, owner_, owner_.strip, { xOf(column), yOf(row) }); }

    // Plays ticks until nothing falls or closes and returns how many that took. The limit ends the
    // loop when the board never comes to rest, for instance while owner_.settled is false; the
    // result is then the limit itself.
    int settleTicks(int limit = 100)
    {
        int ticks = 0;
        while ((board_->isFalling() || board_->isClosing()) && ticks < limit) {
            board_->stepPlaying();
            ++ticks;
        }
        return ticks;
    }

    // The order of these members matters: the board is built on the recorder and the generator,
    // and members are destroyed last to first, so board_ goes before the two it uses.
    Recorder owner_;
    Random random_ { 1 };
    std::unique_ptr<Board> board_;
};

// The mask of a click that removes nothing, in the same form as maskOf(). Five columns take 2 * 5
// - 1 = 9 characters, with dots at the even places. At least one column is needed, or the length
// would wrap round.
std::vector<std::string> blankMask(int columns, int rows)
{
    std::string row(static_cast<size_t>(2 * columns - 1), ' ');
    for (int c = 0; c < columns; ++c)
        row[static_cast<size_t>(2 * c)] = '.';
    return std::vector<std::string>(static_cast<size_t>(rows), row);
}

} // namespace

// ---- Geometry

TEST(BoardGeometryTest, ComesFromTheFirstFiveLayoutNumbersOfALongEnoughList)
{
    // The first five numbers are rows, columns, cell size, left edge and the top of row 0. The
    // zeros after them only make the list long enough: nine numbers are accepted and eight are
    // refused.
    const int32_t layout[] = { 12, 10, 32, 160, 400, 0, 0, 0, 0 };
    const auto geometry = BoardGeometry::fromLayout(layout);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->rows, 12);
    EXPECT_EQ(geometry->columns, 10);
    // The right edge is the first pixel past the last column, 480 here, while baseY is the lowest
    // pixel that still belongs to row 0, 431 here.
    EXPECT_EQ(geometry->boardRight(), 160 + 10 * 32);
    EXPECT_EQ(geometry->baseY(), 400 + 32 - 1);

    EXPECT_FALSE(BoardGeometry::fromLayout(std::span(layout, 8))) << "8 numbers are too few";

    // A board must have cells, not too many, fit the 640 x 480 screen, and
    // stand within the position bounds.
    struct Case {
        const char* what;
        std::array<int32_t, 5> numbers;
        bool valid;
    };
    // Most limits are tried on both sides. 32 x 64 = 2048 cells pass and 33 x 64 = 2112 do not; 20
    // columns of 32 pixels fill the 640 exactly and 21 need 672; 16 rows of 31 pixels need 496 of
    // the 480. The huge numbers have to be refused without an overflow on the way.
    const Case cases[] = {
        { "no cell size", { 12, 10, 0, 160, 400 }, false },
        { "no columns", { 12, 0, 32, 160, 400 }, false },
        { "huge rows", { 100000, 10, 32, 160, 400 }, false },
        { "256 x 256 cells of 1 pixel", { 256, 256, 1, 40, 433 }, false },
        { "the most cells", { 32, 64, 7, 0, 400 }, true },
        { "one cell too many", { 33, 64, 7, 0, 400 }, false },
        { "the whole screen wide", { 1, 20, 32, 0, 400 }, true },
        { "wider than the screen", { 1, 21, 32, 0, 400 }, false },
        { "higher than the screen", { 16, 1, 31, 0, 400 }, false },
        { "a cell past any screen", { 1, 1, 1000000000, 0, 400 }, false },
        { "left at the bound", { 12, 10, 32, -16384, 400 }, true },
        { "left of -2147483648", { 12, 10, 32, INT32_MIN, 400 }, false },
        { "row zero past the bound", { 12, 10, 32, 40, 16385 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is nine long in every case, so a refusal comes from the five numbers under test
        // and not from the length.
        int32_t numbers[9] = {};
        std::copy(c.numbers.begin(), c.numbers.end(), numbers);
        EXPECT_EQ(BoardGeometry::fromLayout(numbers).has_value(), c.valid);
    }
}

TEST_F(BoardTest, CellAtTruncatesTowardZero)
{
    // The board has three rows and eight columns, yet one point below lands in row 5: cellAt does
    // not limit its answer to the grid, and callers have to check it.
    load({ ". . . . . . . .", ". . . . . . . .", ". . . . . . . ." });
    struct Case {
        int x, y;
        Cell expected;
    };
    // baseY is 309; cells are 10 pixels.
    const Case cases[] = {
        { 100, 309, { 0, 0 } },
        { 109, 300, { 0, 0 } },
        { 110, 299, { 1, 1 } },
        { 179, 250, { 7, 5 } },
        { 95, 305, { 0, 0 } },     // less than a cell left of the board still truncates to column 0
        { 85, 305, { -1, 0 } },
        { 105, 315, { 0, 0 } },    // just below row 0
        { 105, 325, { 0, -1 } },
    };
    // Integer division rounds toward zero, which makes the cells at the left and lower edges reach
    // further out: x 95 gives (95 - 100) / 10 = 0 and x 85 gives -15 / 10 = -1. In the same way y
    // 315 gives (309 - 315) / 10 = 0, still row 0.
    for (const auto& c : cases)
        EXPECT_EQ(cellAt(board_->geometry(), { c.x, c.y }), c.expected) << c.x << "," << c.y;
}

// ---- Clicks on blocks

TEST_F(BoardTest, ClickRemovesWhatTheRulesMark)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Cell click;
        std::vector<std::string> removed;   // empty: nothing is removed
        std::vector<int> sounds;
        std::string score;                  // "" when nothing is scored
    };
    // Three blocks are the least that go as a group, and a linking bomb counts as one of them: R R
    // * R R scores 5. The colour clear's 6 are the reds at (0,2), (2,1) and (2,3), the bomb at
    // (2,2) and the two r blocks; the reds of row 0 stay. Refused clicks play sound 1, or sound 20
    // on a stone.
    const Case cases[] = {
        { "a group of three, never entering row 0",
            { ". . . . .", "R . . . .", "R R G . .", "R R R R ." }, { 0, 1 },
            { ". . . . .", "x . . . .", "x x . . .", ". . . . ." }, { 15 }, "score 3 group at 105,295" },
        { "a pair stays",
            { ". . . . .", ". R . . .", "G R G . .", "R R R R ." }, { 1, 1 }, {}, { 1 }, "" },
        { "a bomb links two groups of one colour and has no effect of its own",
            { ". . . . .", "G . . . .", "R R * R R", ". . . . ." }, { 0, 1 },
            { ". . . . .", ". . . . .", "x x x x x", ". . . . ." }, { 15 }, "score 5 group at 105,295" },
        { "a colour-clear block joins a group of its colour",
            { ". . . . .", "R g . . .", "R r B . .", ". . . . ." }, { 0, 1 },
            { ". . . . .", "x . . . .", "x x . . .", ". . . . ." }, { 15 }, "score 3 group at 105,295" },
        { "a colour-clear block alone is removed",
            { ". . . . .", ". . . . .", ". . r . .", ". . . . ." }, { 2, 1 },
            { ". . . . .", ". . . . .", ". . x . .", ". . . . ." }, { 15 }, "score 1 at 125,295" },
        { "a colour clear takes its colour, every bomb and its own colour-clear blocks",
            { "G . R . .", "R B * g .", "r . R G r", "R R R R R" }, { 0, 1 },
            { ". . x . .", "x . x . .", "x . x . x", ". . . . ." }, { 15 }, "score 6 at 105,295" },
        { "a bomb beside a single block does nothing",
            { ". . . . .", ". . . . .", ". * G . .", "G G G . ." }, { 1, 1 }, {}, { 1 }, "" },
        { "a stone plays its own sound",
            { ". . . . .", "S . . . .", "S S . . .", ". . . . ." }, { 0, 1 }, {}, { 20 }, "" },
        { "a group in row 0 is not clickable",
            { ". . . . .", ". . . . .", ". . . . .", "B B B . ." }, { 0, 0 }, {}, { 1 }, "" },
        { "a stone in row 0 still sounds like a stone",
            { ". . . . .", ". . . . .", ". . . . .", "S . . . ." }, { 0, 0 }, {}, { 20 }, "" },
        { "an empty cell",
            { ". . . . .", ". . . . .", "R R R . .", ". . . . ." }, { 4, 1 }, {}, { 1 }, "" },
        { "a point beside the grid",
            { ". . . . .", ". . . . .", "R R R R R", ". . . . ." }, { 6, 1 }, {}, { 1 }, "" },
        { "a flashing cell is ignored",
            { ". . . . .", ". . . . .", "F F F . .", ". . . . ." }, { 0, 1 }, {}, {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.rows);
        // Worked out before the click, because a removal empties the very cell this asks about.
        const bool onBlock = c.click.row >= 1 && CellValue::isBlock(board_->cell(c.click.column, c.click.row));
        const auto expectedMask = c.removed.empty() ? blankMask(board_->columns(), board_->rows()) : c.removed;
        // The group preview foresees exactly what the click removes, and
        // touches nothing of the board's on its copy.
        GroupPreview preview(board_->geometry());
        // Kept for comparison after the preview has run, which must come up with its cells without
        // changing the board, reporting an event or leaving a mark behind.
        const std::vector<std::string> before = text();
        EXPECT_EQ(maskOf(preview.update(*board_, c.click)), expectedMask) << "the preview";
        EXPECT_EQ(text(), before);
        EXPECT_TRUE(owner_.events.empty());
        EXPECT_EQ(board_->countMarked(), 0);
        click(c.click.column, c.click.row);
        EXPECT_EQ(removedMask(), expectedMask);
        EXPECT_EQ(owner_.sounds, c.sounds);
        // rfind with position 0 tests whether the text starts with "score". Finding none is turned
        // into "" below, so a case without a score also proves that nothing was scored.
        const auto scored = std::find_if(owner_.events.begin(), owner_.events.end(),
            [](const std::string& e) { return e.rfind("score", 0) == 0; });
        EXPECT_EQ(scored == owner_.events.end() ? std::string() : *scored, c.score);
        EXPECT_EQ(board_->countMarked(), 0) << "marks are cleared either way";
        // Removal visits rows from the bottom up, each left to right.
        EXPECT_TRUE(std::is_sorted(owner_.removed.begin(), owner_.removed.end(),
            [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            }));
        // The hover goes for a click on a block of the playing rows even if nothing is removed, as
        // with the pair and the stone. Clicks on row 0, an empty cell or a point outside leave it
        // alone.
        EXPECT_EQ(owner_.saw("hideHover"), onBlock);
    }
}

// A paint block recolours rather than removes, and while paint runs its
// cells take no click: the preview lights nothing for either.
TEST_F(BoardTest, ThePreviewLightsNothingForPaintOrWhilePaintHoldsACell)
{
    load({
        ". . . . .",
        "G G . . .",
        "G P G G .",
        "G G G G G",
        ". . . . .",
    });
    GroupPreview preview(board_->geometry());
    EXPECT_TRUE(preview.update(*board_, { 1, 2 }).empty()) << "the paint block";
    // Ten greens touch one another around the paint block: five in row 1, three in row 2 and two
    // in row 3. The paint block itself does not link them or count.
    EXPECT_EQ(preview.update(*board_, { 0, 1 }).size(), 10u) << "the greens round it, before it runs";
    EXPECT_TRUE(preview.wasGroup());
    click(1, 2);
    ASSERT_TRUE(board_->paintActive());
    // (0,2) is next to the paint block, so it is on the list of cells to recolour. (4,1) is three
    // columns and one row away, beyond the reach of two steps, and still belongs to a group.
    EXPECT_TRUE(preview.update(*board_, { 0, 2 }).empty()) << "a listed cell";
    EXPECT_FALSE(preview.update(*board_, { 4, 1 }).empty()) << "a cell far from the paint";
}

TEST_F(BoardTest, ClickTakesACellAndOnlyPassesThePointerOn)
{
    // What a recording writes down: the cells of the grid the board was given.
    struct Clicks : BoardInputListener {
        void cellClicked(int column, int row) override { cells.push_back({ column, row }); }
        void incomingPushed() override { }
        std::vector<Cell> cells;
    };
    struct Case {
        const char* name;
        Cell cell;
        std::vector<int> sounds;
        bool recorded;
    };
    // The pointer lies far from every cell: the rules go by the cell alone.
    const ScreenPoint pointer { -500, 9000 };
    // The board has columns 0 to 2 and rows 0 to 3. A click on the incoming row is reported to the
    // listener although it removes nothing; clicks just outside each edge play the same sound 1
    // but are not reported.
    const Case cases[] = {
        { "a group", { 0, 2 }, { 15 }, true },
        { "a block of the incoming row", { 1, 0 }, { 1 }, true },
        { "left of the grid", { -1, 1 }, { 1 }, false },
        { "right of the grid", { 3, 1 }, { 1 }, false },
        { "above the top row", { 0, 4 }, { 1 }, false },
        { "below the incoming row", { 0, -1 }, { 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({ ". . .", "R . .", "R R G", "B B B" });
        Clicks clicks;
        board_->setInputListener(&clicks);
        board_->click(c.cell, pointer);
        EXPECT_EQ(owner_.sounds, c.sounds);
        EXPECT_EQ(clicks.cells, c.recorded ? std::vector<Cell> { c.cell } : std::vector<Cell> {});
        // Sound 15 goes with a removal, so the expected sounds also decide whether three blocks
        // must be gone and a score given at the pointer's place.
        const bool removal = c.sounds == std::vector<int> { 15 };
        EXPECT_EQ(owner_.removed.size(), removal ? 3u : 0u);
        EXPECT_EQ(owner_.saw("score 3 group at -500,9000"), removal);
        // The listener lives for one pass of the loop while the board lives on until the next
        // load(), so it has to be taken off before it goes out of scope.
        board_->setInputListener(nullptr);
    }
}

TEST_F(BoardTest, BombBlastCoversADiskOfSquaredRadiusUnderTwenty)
{
    load({
        "B B B B B B B B B",
        "B B B B B B B B B",
        "B B B B . B B B B",
        "B B B B B S B B B",
        "B B B B * B B B B",
        "B B B B B B B B B",
        "B B B B B B B B B",
        "B B B B B B B B B",
        "B B B B B B B B B",
    });
    // Distances are squared sums of columns and rows from (4,4): 4 and 1 give 17 and are hit, 3
    // and 3 give 18 and are hit, 4 and 2 give 20 and are not. The stone at (5,5) goes too. Row 0
    // is spared, though (4,0) at 16 would be near enough.
    click(4, 4);
    EXPECT_EQ(removedMask(), (std::vector<std::string> {
                                 ". . . x x x . . .",
                                 ". x x x x x x x .",
                                 ". x x x . x x x .",
                                 "x x x x x x x x x",
                                 "x x x x x x x x x",
                                 "x x x x x x x x x",
                                 ". x x x x x x x .",
                                 ". x x x x x x x .",
                                 ". . . . . . . . .",
                             }));
    EXPECT_EQ(owner_.sounds, (std::vector<int> { 15, 16 }));
    // The mask holds 3 + 7 + 6 + 9 + 9 + 9 + 7 + 7 = 57 cells, the bomb included. The empty cell
    // at (4,6) lies within the blast but does not count.
    EXPECT_TRUE(owner_.saw("score 57 at 145,265"));
    EXPECT_TRUE(board_->removalKinds().bomb);
}

TEST_F(BoardTest, ARemovalThatEmptiesTheBoardEarnsTheClearBonusBeforeTheFirstFall)
{
    load({ ". . .", "G . .", "G G .", "R R R" });
    click(0, 1);
    // The whole list is compared, so the order is fixed too: all removals, then the sound, the
    // score and the bonus. No move may appear among them.
    EXPECT_EQ(owner_.events, (std::vector<std::string> {
                                 "hideHover",
                                 "remove 0,1",
                                 "remove 1,1",
                                 "remove 0,2",
                                 "sound 15",
                                 "score 3 group at 105,295",
                                 "clearBonus",
                             }));
    // The view is told the value that the cell held before it was emptied, here green three times.
    EXPECT_EQ(owner_.removedValues, (std::vector<int> { 1, 1, 1 }));
    EXPECT_TRUE(board_->boardIsEmpty()) << "the incoming row does not count";
}

// ---- Falling and closing

TEST_F(BoardTest, GravityLowersEveryBlockByOneRowPerPass)
{
    load({ "Y .", "G .", ". .", ". G", ". .", ". ." });
    EXPECT_TRUE(board_->gravityStep());
    // Columns go left to right and each one from the bottom up. The lower block has to move first:
    // G leaves (0,4) before Y comes down into it from (0,5).
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "move 0,4>0,3", "move 0,5>0,4", "move 1,2>1,1" }));
    EXPECT_TRUE(board_->isFalling());
    EXPECT_EQ(text(), (std::vector<std::string> { ". .", "Y .", "G .", ". .", ". G", ". ." }));
    EXPECT_TRUE(board_->gravityStep());
    EXPECT_EQ(text(), (std::vector<std::string> { ". .", ". .", "Y .", "G .", ". G", ". ." }));
    EXPECT_TRUE(board_->gravityStep());
    EXPECT_EQ(text(), (std::vector<std::string> { ". .", ". .", ". .", "Y .", "G G", ". ." }));
    // Clears the moves of the first three passes, so that the check below speaks of the fourth
    // pass alone.
    owner_.clear();
    EXPECT_FALSE(board_->gravityStep()) << "nothing left to fall";
    EXPECT_TRUE(owner_.events.empty());
    EXPECT_FALSE(board_->isClosing()) << "a closing step ran and found no gap";
}

TEST_F(BoardTest, ColumnsCloseTowardTheMiddleFromBothHalves)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;     // after one closing step
    };
    // Six columns make two halves, 0 to 2 and 3 to 5. In the first case column 3 is empty, so
    // columns 4 and 5 move one to the left and leave column 5 empty. A column counts as empty when
    // rows 1 and up are, whatever row 0 holds.
    const Case cases[] = {
        { "a gap in the right half pulls the columns to its right leftwards",
            { "G . . . . Y", "G R B . R Y", ". . . . . ." },
            { "G . . . Y .", "G R B R Y .", ". . . . . ." } },
        { "a gap in the left half pulls the columns to its left rightwards",
            { "G . . . . Y", "G . B G R Y", "R . . . . ." },
            { ". G . . . Y", ". G B G R Y", "R . . . . ." } },
        { "gaps in both halves close at once",
            { "G . . . . Y", "G . B . R Y", ". . . . . ." },
            { ". G . . Y .", ". G B R Y .", ". . . . . ." } },
        { "row 0 is not part of a column",
            { "G . . . . Y", "G . B G R Y", "R R R R R R" },
            { ". G . . . Y", ". G B G R Y", "R R R R R R" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.before);
        EXPECT_TRUE(board_->closeColumnsStep());
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(board_->closeSteps(), 1);
        // A step that moved something leaves the closing running even if no gap remains. It takes
        // one more step, which finds nothing to move, to end it.
        EXPECT_TRUE(board_->isClosing());
        for (const auto& e : owner_.events)
            EXPECT_EQ(e.rfind("move ", 0), 0u) << e;
    }
    // The moves of one case, in order: each side scans outward from the middle.
    load({ "G . . . . Y", "G . B . R Y", ". . . . . ." });
    board_->closeColumnsStep();
    // The right half goes first. Column 4 moves into the gap before column 5 moves into the place
    // it left, and within a column the lower block goes first.
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "move 4,1>3,1", "move 5,1>4,1", "move 5,2>4,2", "move 0,1>1,1", "move 0,2>1,2" }));
}

TEST_F(BoardTest, ARemovalSettlesInOneTickPerGravityPassAndClosingStep)
{
    load({
        ". . . . . . . .",
        ". G . . . . B .",
        ". G . . . . Y .",
        ". R . . . . R .",
        "B R R R R R R Y",
        "G G G G G G G G",
    });
    // Must be set before the click: the click's own first pass does not wait for the display, but
    // the passes of later ticks do.
    owner_.settled = false;
    click(2, 1);
    // Six reds in row 1 and one above each end of them, at (1,2) and (6,2), make 8.
    EXPECT_TRUE(owner_.saw("score 8 group at 125,295"));
    EXPECT_TRUE(board_->isFalling()) << "the click ran the first pass";
    board_->stepPlaying();
    board_->stepPlaying();
    EXPECT_TRUE(board_->isFalling()) << "nothing moves on while the display is busy";

    owner_.settled = true;
    owner_.clear();
    // Passes 2 and 3 (3 moves nothing and starts closing, sound 2), closing
    // steps 2 and 3 (3 finds no gap, sound 4).
    EXPECT_EQ(settleTicks(), 4);
    EXPECT_EQ(owner_.sounds, (std::vector<int> { 2, 4 }));
    EXPECT_EQ(text(), (std::vector<std::string> {
                          ". . . . . . . .",
                          ". . . . . . . .",
                          ". . . . . . . .",
                          ". . . G B . . .",
                          ". . B G Y Y . .",
                          "G G G G G G G G",
                      }));
}

// ---- Paint

TEST_F(BoardTest, PaintListsItsNeighboursAndRecoloursThemLastFirst)
{
    load({
        "G G G G G G G",
        "G G G G G G G",
        "G G G G G G G",
        "G G G P G G G",
        "G G . G G G G",
        "G G G G G G G",
        "R R R R R R R",
    });
    // The paint block stays on the board, so there is neither a removal nor a score, and the flash
    // is placed at the middle of its cell: 100 + 30 + 5 and 300 - 30 + 5.
    click(3, 3);
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "hideHover", "sound 19", "flash 135,275" }));
    EXPECT_NE(board_->cell(3, 3), CellValue::paint) << "recoloured at once, though not shown yet";
    EXPECT_TRUE(board_->paintActive());
    // The list takes the cells at most two steps away, counting columns and rows together, from
    // the bottom row up and left to right. That makes 13 cells with the paint block's own; (2,2)
    // is empty and left out, so 12 remain.
    const std::vector<Cell> listed { { 3, 1 }, { 3, 2 }, { 4, 2 }, { 1, 3 }, { 2, 3 }, { 3, 3 },
        { 4, 3 }, { 5, 3 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 3, 5 } };
    const auto& list = board_->paintList();
    EXPECT_EQ(std::vector<Cell>(list.begin(), list.begin() + 12), listed);
    // A default Cell marks an unused entry, which is how the end of the list is found.
    EXPECT_EQ(list[12], Cell {});
    // Two steps for each of the 12 cells: one to flash and one to show the new colour.
    EXPECT_EQ(board_->paintCountdown(), 24);

    // A click on a listed cell, or the flashing one, is ignored while it runs.
    owner_.clear();
    click(1, 3);
    // The first step flashes the last entry, (3,5). That makes the next click one on a flashing
    // cell, while the click before it was on a listed cell that had not yet changed. Both hide the
    // hover and do nothing else.
    board_->stepPaint();
    click(3, 5);
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "hideHover", "show 3,5", "hideHover" }));
    EXPECT_EQ(board_->cell(3, 5), CellValue::flashing);
    board_->stepPaint();
    // Three colours are in play at this level, so a new colour is 0, 1 or 2.
    EXPECT_LE(board_->cell(3, 5), 2);

    for (int step = 3; step <= 24; ++step) {
        board_->stepPaint();
        // Each entry has an odd step and the even step after it, counted from the end of the list.
        // Steps 3 and 4 both give 12 - 2 = 10, the cell (4,4), and steps 23 and 24 give 12 - 12 =
        // 0, the cell (3,1).
        const Cell entry = listed[static_cast<size_t>(12 - (step + 1) / 2)];
        if (step % 2)
            EXPECT_EQ(board_->cell(entry.column, entry.row), CellValue::flashing) << "step " << step;
        else
            EXPECT_LE(board_->cell(entry.column, entry.row), 2) << "step " << step;
    }
    EXPECT_TRUE(board_->paintActive()) << "the last step comes one tick later";
    board_->stepPaint();
    EXPECT_FALSE(board_->paintActive());
    for (int c = 0; c < 7; ++c)
        for (int r = 1; r < 7; ++r)
            EXPECT_TRUE((board_->cell(c, r) >= 0 && board_->cell(c, r) <= 2) || board_->cell(c, r) == CellValue::empty);
}

TEST_F(BoardTest, PaintNearTheEdgesListsOnlyPlayingRows)
{
    struct Case {
        Cell paint;
        std::vector<Cell> listed;
    };
    // Near a corner the same two-step reach is cut off by the grid and by row 0, which leaves six
    // of the 13 cells in both cases.
    const Case cases[] = {
        { { 0, 1 }, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 0, 3 } } },
        { { 4, 4 }, { { 4, 2 }, { 3, 3 }, { 4, 3 }, { 2, 4 }, { 3, 4 }, { 4, 4 } } },
    };
    for (const auto& c : cases) {
        load({ "G G G G G", "G G G G G", "G G G G G", "G G G G G", "R R R R R" });
        board_->setCell(c.paint.column, c.paint.row, CellValue::paint);
        click(c.paint.column, c.paint.row);
        const auto& list = board_->paintList();
        // Searches for the first unused entry, so the length of the list is checked along with its
        // cells.
        const auto end = std::find(list.begin(), list.end(), Cell {});
        EXPECT_EQ(std::vector<Cell>(list.begin(), end), c.listed)
            << "paint at " << c.paint.column << "," << c.paint.row;
        EXPECT_EQ(board_->paintCountdown(), 2 * static_cast<int>(c.listed.size()));
    }
}

TEST_F(BoardTest, APushDuringPaintLiftsTheListAndDropsWhatLeavesTheBoard)
{
    load({ ". G G G .", ". G P G .", ". . G . .", ". . . . .", "R R R R R" });
    click(2, 3);
    // Held by reference on purpose: the same list is read again after the push to see its cells
    // moved up.
    const auto& list = board_->paintList();
    ASSERT_EQ(std::vector<Cell>(list.begin(), list.begin() + 7),
        (std::vector<Cell> { { 2, 2 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 1, 4 }, { 2, 4 }, { 3, 4 } }));

    // The greens in the top row make this an overflow, but the rows still move. Listed cells go up
    // by one row with their blocks; the three from row 4 would land in row 5, outside the board,
    // and their entries are blanked in place.
    EXPECT_EQ(board_->pushRow(), PushResult::overflow);
    EXPECT_EQ(std::vector<Cell>(list.begin(), list.begin() + 7),
        (std::vector<Cell> { { 2, 3 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, {}, {}, {} }));

    // The effect runs out over the lifted cells and passes over the dropped ones.
    owner_.clear();
    // Seven entries take 14 steps and one more ends the effect. The blanked entries keep their
    // turns: the first six steps show nothing, and the eight events come from the four cells left.
    for (int step = 0; step < 15; ++step)
        board_->stepPaint();
    EXPECT_FALSE(board_->paintActive());
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "show 3,4", "show 3,4", "show 2,4", "show 2,4", "show 1,4", "show 1,4", "show 2,3", "show 2,3" }));
    for (const auto& [c, r] : { std::pair { 1, 4 }, { 2, 4 }, { 3, 4 }, { 2, 3 } })
        EXPECT_TRUE(board_->cell(c, r) >= 0 && board_->cell(c, r) <= 2) << c << "," << r;
}

TEST_F(BoardTest, PaintPassesOverListedCellsThatWereEmptiedMeanwhile)
{
    load({
        ". . . . .",
        ". . G . .",
        ". . G P .",
        ". . G B .",
        ". . G Y .",
        ". . R B .",
        ". R R Y .",
        ". . . . .",
    });
    // The paint block at (3,5) lists six cells. Three of them are in column 2, which the next
    // click sets falling.
    click(3, 5); // lists (2,4), (2,5) and (2,6) among others
    click(2, 1); // the red group goes, and column 2 drops two rows under the effect
    // Forty ticks are more than the effect's 12 steps and the one that ends it, and more than the
    // fall needs. Both run side by side as in play, so cells empty while they are still on the
    // list.
    for (int tick = 0; tick < 40; ++tick) {
        board_->stepPaint();
        board_->stepPlaying();
    }
    ASSERT_FALSE(board_->paintActive());
    std::vector<std::string> occupied = text();
    // The new colours are drawn at random, so only the shape is compared. Recolouring (2,5) or
    // (2,6) after the column has dropped would make a block out of nothing and show up as an extra
    // '#'.
    for (std::string& row : occupied)
        std::replace_if(row.begin(), row.end(), [](char c) { return c != '.' && c != ' '; }, '#');
    EXPECT_EQ(occupied, (std::vector<std::string> {
                            ". . . . .",
                            ". . . . .",
                            ". . . # .",
                            ". . # # .",
                            ". . # # .",
                            ". . # # .",
                            ". . # # .",
                            ". . . . .",
                        }));
}

// ---- The incoming row

namespace {

// From random_reference.py: seed 1, 8 columns, 400 incoming blocks each.
const char* const incomingLevel3 = "RRRGGBRRGRRGBGBRRGRRBGBRBBRBGGRGGBRRBGBBRRGRBBGRBRRB*GRRGBRGGBRRRBrBRBGBRGBGGGRG"
                                   "BBRGBBGGGgGRGBRRRBGGBSRBGRRBRBBGB*GGBBGRGRRRGRRBBGGRBBRBGRGRBRRBBBGBBRRBGRBBBbRR"
                                   "GRRGBGGBGGGRBGGGBBGB*RRRBGGRGBRRGRSBRRRBGSGBBRRRGRGGRBRGBBGGGBBR*RBgBGRBBGBBBBGR"
                                   "BRRBRGBGBGGbBBBRRBRGGGBSBBRRGRGGR*BGBRRRGBRGRBGGGRGGGRBRRRRBRBRBgrBGBBGGBR*GBBRB"
                                   "GBBGRBGRGGGBRGSBRGRGBGRRRRBBSRRBGRGR*BRRRGGGGBBGRRRRBGRgRBRRBRBRRRGBGGRRGBGRGGBB";
// 400 letters are 50 rows of eight. This level draws from four colours and includes stones and a
// paint block, so it covers choices that the level 3 list does not.
const char* const incomingLevel8 = "GBYRGBYGRBRGRGRSRGYYYGGBYGGGRBGYRYRRGRYGGRY*BRGYRGRBYGYRGYYBYRBYRYRgGRGBBRRgBYYY"
                                   "YRBGYR*YBRRGYBBRRGYGYRRRBByYGRRYYGGBGRBYRBBBYYYBRGRGYGRRRBRGRBRGGGGgYGGRYYRBGGRY"
                                   "RBGRRYGBBGYRBBYYYRRGGBGBYGYGR*RYPRGRYRRBBBYRGGRBBRbByRYYGBGYBSBBYRGGGRYRGRGYRGYG"
                                   "GSBGBRYRBBYYYB*BBYBGRSGBBGBRBRYGBYBBGRRGYBgbYBBBBGRRSBYBBGBGYGRGRYBBYRRYRRBRBGBR"
                                   "BBYBRRGGRYYYGYRRYBrYGBBBbBGYRBRGGrRRBYYRBBB*RYRGBRGGYGRYGBRRRGRYBYGYGBYYSYYYBRBg";

} // namespace

TEST_F(BoardTest, IncomingBlocksFollowTheReferenceModel)
{
    struct Case {
        BoardLevel level;
        const char* expected;
    };
    const Case cases[] = { { { 3, 3, 10, 1 }, incomingLevel3 }, { { 8, 4, 7, 1 }, incomingLevel8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level.level));
        // The lists start from seed 1, and load() does not seed the generator, so each case has
        // to. Any draw added, dropped or reordered when incoming blocks are chosen shifts the rest
        // of the sequence and fails this test.
        random_.setSeed(1);
        owner_.level = c.level;
        load({ ". . . . . . . .", ". . . . . . . ." });
        std::string seen;
        while (seen.size() < std::string(c.expected).size()) {
            // The whole row is added before it is read, and then emptied for the next eight
            // blocks. This goes on until as many letters are collected as the list has.
            for (int column = 0; column < 8; ++column)
                board_->addIncomingCell();
            for (int column = 0; column < 8; ++column)
                seen += letterOf(board_->cell(column, 0));
            board_->fillBoard(false); // fill height 1: only empties the incoming row
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(BoardTest, IncomingBlocksKeepTheirSpacingAtEveryLevel)
{
    struct Case {
        BoardLevel level;
        bool stones;
        bool paint;
    };
    // Stones are expected from level 3 on and paint from level 4 on. The generator runs on from
    // case to case, so moving or adding a case changes the blocks that the later ones see.
    const Case cases[] = {
        { { 1, 3, 12, 1 }, false, false },
        { { 2, 3, 10, 1 }, false, false },
        { { 3, 3, 10, 1 }, true, false },
        { { 4, 4, 8, 1 }, true, true },
        { { 6, 4, 8, 1 }, true, true },
        { { 9, 4, 7, 1 }, true, true },
        { { 13, 4, 5, 1 }, true, true },
    };
    constexpr int columns = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level.level));
        owner_.level = c.level;
        load({ ". . . . . . . . . .", ". . . . . . . . . ." });
        // Starts at 0, so the first bomb of a game also has to wait for 31 plain blocks. The
        // counters run on across rows; emptying the row must not shorten the spacing.
        int plainSinceBomb = 0;
        int plainSinceColourClear = 0;
        int bombs = 0, stones = 0, paints = 0, colourClears = 0;
        for (int cell = 0; cell < 6000; ++cell) {
            if (board_->incomingCount() == columns)
                board_->fillBoard(false);
            board_->addIncomingCell();
            // The row fills from the left, so the cell just added is the last one counted.
            const int v = board_->cell(board_->incomingCount() - 1, 0);
            if (v >= 0 && v < c.level.colourCount) {
                ++plainSinceBomb;
                // With ten columns the limit is 81: the 81st plain block since the last
                // colour-clear block passes and the 82nd fails. Bombs, stones and paint blocks are
                // not counted.
                ASSERT_LE(++plainSinceColourClear, 8 * columns + 1) << "a colour-clear block is overdue";
            } else if (CellValue::isColourClear(v)) {
                // Turns the value into its colour and back, which holds only for the exact value
                // that colourClear() gives for that colour.
                ASSERT_EQ(v, CellValue::colourClear(CellValue::colourOfColourClear(v)));
                ASSERT_LT(CellValue::colourOfColourClear(v), c.level.colourCount);
                plainSinceColourClear = 0;
                ++colourClears;
            } else if (v == CellValue::bomb) {
                ASSERT_GE(plainSinceBomb, 31) << "bombs come at least 31 plain blocks apart";
                plainSinceBomb = 0;
                ++bombs;
            } else if (v == CellValue::stone) {
                ++stones;
            } else if (v == CellValue::paint) {
                ++paints;
            } else {
                FAIL() << "unexpected incoming value " << v;
            }
        }
        // With 6000 blocks for each level, a kind that never turns up is taken as missing. The
        // levels without stones or paint must not show a single one.
        EXPECT_GT(bombs, 0);
        EXPECT_GT(colourClears, 0);
        EXPECT_EQ(stones > 0, c.stones);
        EXPECT_EQ(paints > 0, c.paint);
    }
}

TEST_F(BoardTest, ClicksOnTheStripFillTheIncomingRow)
{
    struct Case {
        StripHit hit;
        bool bonus;
        int filledBefore;
        int filledAfter;
        std::vector<int> sounds;
    };
    // From one cell filled to four takes three more, each with sound 9, and then comes sound 8.
    // The row is full afterwards but not yet pushed. The upper part gives the sound alone, and in
    // a bonus stage both parts do nothing.
    const Case cases[] = {
        { StripHit::lower, false, 1, 4, { 9, 9, 9, 8 } },
        { StripHit::lower, false, 4, 4, { 8 } },
        { StripHit::upper, false, 1, 1, { 8 } },
        { StripHit::lower, true, 1, 1, {} },
        { StripHit::upper, true, 1, 1, {} },
    };
    for (const auto& c : cases) {
        load({ "R . . .", "R . . .", "R . . .", ". . . ." });
        for (int i = 0; i < c.filledBefore; ++i)
            board_->addIncomingCell();
        // Drops the events of the cells added above, so that the sounds compared are those of the
        // press.
        owner_.clear();
        owner_.strip = c.hit;
        owner_.bonus = c.bonus;
        click(0, 1); // over a group: a strip hit takes precedence
        EXPECT_EQ(board_->incomingCount(), c.filledAfter);
        EXPECT_EQ(owner_.sounds, c.sounds);
        EXPECT_TRUE(owner_.removed.empty());
    }
}

TEST_F(BoardTest, PushLiftsTheRowsAndReportsOverflowAndDanger)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        bool finishLevel;
        PushResult result;
        std::vector<std::string> after;
        std::vector<int> sounds;
        bool counted;
    };
    // Sound 12 warns of a block that has just reached the top row, and does not come with an
    // overflow. In the overflow case the stone leaves the board, G moves up to the top row, and
    // the owner is not asked to count the push.
    const Case cases[] = {
        { "a plain push", { ". . .", ". . .", "G . .", "R B Y" }, false, PushResult::continuePlaying,
            { ". . .", "G . .", "R B Y", ". . ." }, { 8 }, true },
        { "a block reaches the top row", { ". . .", "G . .", "G . .", "R B Y" }, false,
            PushResult::continuePlaying, { "G . .", "G . .", "R B Y", ". . ." }, { 8, 12 }, true },
        { "the level's last row", { ". . .", ". . .", "G . .", "R B Y" }, true, PushResult::levelFinished,
            { ". . .", "G . .", "R B Y", ". . ." }, { 8 }, true },
        { "a block in the top row overflows, and the push still happens", { ". S .", ". G .", ". . .", "R B Y" },
            false, PushResult::overflow, { ". G .", ". . .", "R B Y", ". . ." }, { 8 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.before);
        owner_.finishLevel = c.finishLevel;
        EXPECT_EQ(board_->pushRow(), c.result);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(owner_.sounds, c.sounds);
        EXPECT_EQ(owner_.saw("rowPushed"), c.counted);
        EXPECT_EQ(board_->incomingCount(), 0);
        // Every cell is shown again: rows from the top down, then the emptied row 0.
        EXPECT_EQ(owner_.events.front(), "sound 8");
        EXPECT_EQ(owner_.events[1], "show 0,3");
        // Four rows of three cells make 12 events after the sound, so (2,0) is the last of them.
        EXPECT_EQ(owner_.events[12], "show 2,0");
    }
}

TEST_F(BoardTest, ThePlayingTickPacesTheIncomingRowAndHoldsThePushWhileBlocksMove)
{
    owner_.level = { 1, 3, 3, 1 };
    // G hangs in the air at (2,3) without falling, because no gravity pass has been started. That
    // lets the incoming row fill undisturbed until the test starts one itself.
    load({ ". . G", ". . .", ". . .", ". . ." });
    board_->setIncomingDelay(0);
    std::vector<int> addedOnTick;
    for (int tick = 1; tick <= 7; ++tick) {
        const int before = board_->incomingCount();
        EXPECT_EQ(board_->stepPlaying(), PushResult::continuePlaying);
        if (board_->incomingCount() > before)
            addedOnTick.push_back(tick);
    }
    // A delay that was already 0 runs out at once; then one cell every 3 ticks.
    EXPECT_EQ(addedOnTick, (std::vector<int> { 1, 4, 7 }));
    EXPECT_EQ(owner_.events[0], "animate");

    // The row is full; a block still falling holds the push back.
    board_->gravityStep();
    // With the display busy the falling cannot go on, so isFalling() stays true and the full row
    // has to wait.
    owner_.settled = false;
    for (int tick = 8; tick <= 10; ++tick)
        board_->stepPlaying();
    EXPECT_FALSE(owner_.saw("rowPushed"));
    // The wait leaves a whole interval on the clock, so the push does not come at once when the
    // board is free again.
    EXPECT_EQ(board_->incomingDelay(), 3);

    owner_.settled = true;
    owner_.clear();
    // Stops at the push itself, so the count and the delay below are read before another tick can
    // change them.
    for (int tick = 11; tick <= 13 && !owner_.saw("rowPushed"); ++tick)
        board_->stepPlaying();
    EXPECT_TRUE(owner_.saw("rowPushed"));
    EXPECT_EQ(board_->incomingCount(), 0);
    EXPECT_EQ(board_->incomingDelay(), 3);

    // A push that overflows ends the tick with the game over.
    load({ "G . .", ". . .", ". . .", "R R R" });
    // A delay of 1 runs out on the very next tick. With the row full and G in the top row, that
    // tick pushes and overflows.
    board_->setIncomingDelay(1);
    for (int i = 0; i < 3; ++i)
        board_->addIncomingCell();
    EXPECT_EQ(board_->stepPlaying(), PushResult::overflow);
}

TEST_F(BoardTest, ABonusStageRunsItsClockInsteadOfTheIncomingRow)
{
    load({ ". . .", ". . .", ". . ." });
    owner_.bonus = true;
    // Without the bonus stage, this delay would bring an incoming cell on the tick that follows.
    board_->setIncomingDelay(1);
    board_->stepPlaying();
    EXPECT_EQ(owner_.events, (std::vector<std::string> { "animate", "bonusStep" }));
    EXPECT_EQ(board_->incomingCount(), 0);
}

TEST_F(BoardTest, FillAsksForEachFilledCellInOrderAndShowsEveryCell)
{
    owner_.level = { 1, 3, 12, 3 };
    load({ "G G G", "G G G", "G G G", "R R . " });
    // Leaves a counted incoming cell behind, and the next line leaves marks. The fill has to reset
    // both, which is checked at the end.
    board_->addIncomingCell();
    board_->findGroup(0, 1, 1);
    owner_.clear();
    EXPECT_EQ(board_->fillBoard(true), 12);
    // All 12 cells are shown, but a fill height of 3 asks for colours in rows 1 and 2 alone, which
    // makes six more events. Row 0 takes events 0 to 2, and from there each filled cell takes two,
    // its colour first, so #5 is event 3 + 2 * 5 = 13.
    EXPECT_EQ(owner_.events.size(), 12u + 6u);
    EXPECT_EQ(owner_.events[0], "filled 0,0 animated H3");
    EXPECT_EQ(owner_.events[3], "fillColour 0,1 #0");
    EXPECT_EQ(owner_.events[4], "filled 0,1 animated H3");
    EXPECT_EQ(owner_.events[13], "fillColour 2,2 #5");
    EXPECT_EQ(owner_.events.back(), "filled 2,3 animated H3");
    EXPECT_EQ(text(), (std::vector<std::string> { ". . .", "R G B", "R G B", ". . ." }));
    EXPECT_EQ(board_->incomingCount(), 0);
    EXPECT_EQ(board_->countMarked(), 0);

    owner_.clear();
    // The result is 12 for the animated fill of these 12 cells and 0 without animation.
    EXPECT_EQ(board_->fillBoard(false), 0);
    EXPECT_EQ(owner_.events[0], "filled 0,0 H3");
}

TEST_F(BoardTest, AFillEndsARunningPaintEffect)
{
    load({ ". . .", "G P G", ". . ." });
    click(1, 1);
    ASSERT_TRUE(board_->paintActive());
    board_->fillBoard(false);
    EXPECT_FALSE(board_->paintActive());
    owner_.clear();
    // The effect still had its steps to go when the fill came. A step now must not touch the new
    // board.
    board_->stepPaint();
    EXPECT_TRUE(owner_.events.empty());
}

// ---- The fuzzer's invariants

TEST_F(BoardTest, TheInvariantChecksRejectBoardsTheRulesCannotLeave)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string fault;   // a part of the message; empty: the board passes
    };
    // Each faulty board breaks one rule. With four columns the halves are 0 to 1 and 2 to 3, so an
    // empty column 1 beside a filled column 0 is a gap, while the empty column 3 of the first
    // board is not. In the last case row 0 holds a block although incomingCount() is 0.
    const Case cases[] = {
        { "a settled board", { ". . . .", "G B . .", "R R G .", ". . . ." }, "" },
        { "a hole under a block", { "R . . .", ". . . .", "R G B .", ". . . ." }, "a hole under the block at (0,3)" },
        { "an empty column short of the middle", { ". . . .", "R . G .", "R . G .", ". . . ." }, "an empty column" },
        { "a fourth colour in a game of three", { ". . . .", ". . . .", "R Y G .", ". . . ." }, "value 3 at (1,1)" },
        { "flashing with no paint effect", { ". . . .", ". . . .", "R F G .", ". . . ." }, "value 33 at (1,1)" },
        { "an incoming block past the count", { ". . . .", ". . . .", "R G B .", "R . . ." }, "incoming row" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.rows);
        const std::string fault = boardScript::checkBoard(*board_, 3, true);
        if (c.fault.empty())
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    // A hole is fine while the blocks are still falling.
    load({ "R . . .", ". . . .", ". . . .", "R G B .", ". . . ." });
    // Starts the fall: R goes from row 4 to row 3 and still has a hole below it. The same picture
    // without a pass begun would be rejected.
    ASSERT_TRUE(board_->gravityStep());
    EXPECT_EQ(boardScript::checkBoard(*board_, 3, true), "");
    // A bomb is stored as the first value of its range.
    load({ ". . . .", ". . . .", "R * B .", ". . . ." });
    // No letter stands for this value, so it is set directly. The check has to turn down a number
    // just past the one that load() stores for '*'.
    board_->setCell(1, 1, CellValue::bomb + 1);
    EXPECT_NE(boardScript::checkBoard(*board_, 3, true), "");
}
