// SPDX-License-Identifier: MIT
#include "BoardScript.h"

#include "game/BoardPress.h"
#include "game/Random.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace brix::boardScript {

namespace {

// The sounds the rules ask for.
constexpr int knownSounds[] = { 1, 2, 4, 8, 9, 12, 15, 16, 19, 20 };
constexpr int dangerSound = 12;

constexpr int boardLeft = 160;
constexpr int rowZeroTop = 400;

std::string cellText(int column, int row)
{
    return "(" + std::to_string(column) + "," + std::to_string(row) + ")";
}

std::string boardText(const Board& board)
{
    std::string text;
    for (int r = board.rows() - 1; r >= 0; --r) {
        for (int c = 0; c < board.columns(); ++c) {
            const std::string value = std::to_string(board.cell(c, r));
            text += std::string(4 - std::min<size_t>(value.size(), 3), ' ') + value;
        }
        text += r ? "\n" : "   <- incoming row\n";
    }
    return text;
}

// The board's cells, read once for all the checks.
class Snapshot {
public:
    explicit Snapshot(const Board& board)
        : rows(board.rows())
        , columns(board.columns())
    {
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                cells_[static_cast<size_t>(c * rows + r)] = board.cell(c, r);
    }
    int cell(int column, int row) const { return cells_[static_cast<size_t>(column * rows + row)]; }
    bool isBlock(int column, int row) const { return CellValue::isBlock(cell(column, row)); }
    bool columnIsEmpty(int column) const
    {
        for (int r = 1; r < rows; ++r)
            if (isBlock(column, r))
                return false;
        return true;
    }
    // Whether the columns of one half, from the middle outward, hold no block
    // past their first empty column.
    bool halfIsClosed(int start, int direction) const
    {
        bool pastGap = false;
        for (int c = start; c >= 0 && c < columns; c += direction) {
            if (columnIsEmpty(c))
                pastGap = true;
            else if (pastGap)
                return false;
        }
        return true;
    }

    const int rows;
    const int columns;

private:
    std::array<int, BoardGeometry::maxBoardCells> cells_;
};

class Script {
public:
    explicit Script(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool atEnd() const { return next_ >= bytes_.size(); }
    uint8_t byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }
    int word()
    {
        const int low = byte();
        return low | byte() << 8;
    }
    int32_t seed()
    {
        const uint32_t low = static_cast<uint32_t>(word());
        return static_cast<int32_t>(low | static_cast<uint32_t>(word()) << 16);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t next_ = 0;
};

BoardGeometry geometryFrom(Script& script)
{
    BoardGeometry geometry;
    geometry.rows = 1 + script.byte() % 16;
    geometry.columns = 1 + script.byte() % 16;
    const int largest = std::min({ 48, layoutBounds::screenWidth / geometry.columns,
        layoutBounds::screenHeight / geometry.rows });
    geometry.cellSize = 1 + script.byte() % largest;
    geometry.boardLeft = boardLeft;
    geometry.rowZeroTop = rowZeroTop;
    return geometry;
}

// The board's view and owner in one, checking each call the board makes, and
// the steps of the script.
class Player : public BoardView, public BoardOwner {
public:
    Player(const BoardGeometry& geometry, int32_t seed)
        : random_(seed)
        , board_(geometry, random_, *this, *this)
    {
    }

    std::string play(Script& script)
    {
        newLevel(true);
        for (int step = 0; !script.atEnd() && fault_.empty(); ++step) {
            const auto op = static_cast<Op>(script.byte() % static_cast<uint8_t>(Op::count));
            apply(op, script);
            check();
            if (!fault_.empty())
                return "step " + std::to_string(step) + " (op " + std::to_string(static_cast<int>(op)) + "): " + fault_
                    + "\n" + boardText(board_);
        }
        return fault_.empty() ? std::string() : fault_ + "\n" + boardText(board_);
    }

    // ---- BoardView

    void showCell(int column, int row) override { requireInGrid("showCell", column, row); }
    void showFilled(int column, int row, bool, int) override { requireInGrid("showFilled", column, row); }
    void moveBlock(int fromColumn, int fromRow, int toColumn, int toRow) override
    {
        requireInGrid("moveBlock from", fromColumn, fromRow);
        requireInGrid("moveBlock to", toColumn, toRow);
        // A block moves one cell, down or sideways, within the playing rows.
        if (std::abs(fromColumn - toColumn) + std::abs(fromRow - toRow) != 1 || fromRow < toRow || toRow < 1)
            fail("a move from " + cellText(fromColumn, fromRow) + " to " + cellText(toColumn, toRow));
        // The value already stands at the destination and has left its source.
        if (!CellValue::isBlock(board_.cell(toColumn, toRow)) || CellValue::isBlock(board_.cell(fromColumn, fromRow)))
            fail("moveBlock before the value moved, " + cellText(fromColumn, fromRow));
        glideLeft_ = glideTicks_;
    }
    void removeBlock(int column, int row, int value) override
    {
        requireInGrid("removeBlock", column, row);
        // Only a click removes blocks, only from the playing rows, and it reports
        // the value that is still there.
        if (!inClick_ || row < 1 || value != board_.cell(column, row) || !CellValue::isBlock(value))
            fail("removeBlock of " + std::to_string(value) + " at " + cellText(column, row));
        ++removed_;
    }
    void paintFlash(int, int) override { }
    void hideHover() override { }
    bool isSettled() const override { return glideLeft_ == 0; }
    void animateSpecials() override { }

    // The strip lies over the incoming row, its upper part the top 4 pixels.
    StripHit stripHit(int x, int y) const
    {
        const BoardGeometry& g = board_.geometry();
        if (x < g.boardLeft || x >= g.boardRight() || y < g.rowZeroTop || y > g.baseY())
            return StripHit::none;
        return y > g.rowZeroTop + 3 ? StripHit::lower : StripHit::upper;
    }

    // ---- BoardOwner

    void playSound(Sound played) override
    {
        const int sound = soundIndex(played);
        // Every sound the rules ask for is one of the description's.
        if (std::find(std::begin(knownSounds), std::end(knownSounds), sound) == std::end(knownSounds))
            fail("unknown sound " + std::to_string(sound));
        sounds_.push_back(sound);
    }
    void scoreRemoval(int count, bool wasGroup, int, int) override
    {
        // Points come once per click, for what that click removed.
        if (!inClick_ || scored_)
            fail("points outside a click, or twice in one");
        scored_ = true;
        scoredCount_ = count;
        scoredGroup_ = wasGroup;
    }
    void boardClearBonus() override
    {
        // The clear bonus comes only for an empty board.
        if (!inClick_ || !board_.boardIsEmpty())
            fail("a clear bonus for a board that is not empty");
    }
    bool rowPushed() override
    {
        ++rowsPushed_;
        return rowsPerLevel_ > 0 && rowsPushed_ % rowsPerLevel_ == 0;
    }
    void stepBonusStage() override { }
    bool inBonusStage() const override { return bonus_; }
    BoardLevel boardLevel() const override { return level_; }
    int fillColour(int column, int row, int index) override
    {
        requireInGrid("fillColour", column, row);
        // A fill counts its cells in fill order, from 0, within the playing rows.
        if (index != fillIndex_++ || row < 1)
            fail("fillColour #" + std::to_string(index) + " at " + cellText(column, row));
        if (bonus_)
            return (column / 3 + row / 2) % level_.colourCount;
        return random_.nextInt(level_.colourCount - 1);
    }

private:
    void fail(const std::string& what)
    {
        if (fault_.empty())
            fault_ = what;
    }
    void requireInGrid(const char* call, int column, int row)
    {
        // Nothing the board reports lies outside its grid.
        if (!board_.contains(column, row))
            fail(std::string(call) + " outside the grid at " + cellText(column, row));
    }

    void apply(Op op, Script& script)
    {
        const BoardGeometry& g = board_.geometry();
        switch (op) {
        case Op::clickBlock:
        case Op::clickSpecial: {
            // Special blocks are few; picking among them alone reaches their rules sooner.
            const auto wanted = [&](int v) { return op == Op::clickBlock ? CellValue::isBlock(v) : v >= CellValue::colours; };
            std::vector<Cell> blocks;
            for (int r = 1; r < board_.rows(); ++r)
                for (int c = 0; c < board_.columns(); ++c)
                    if (wanted(board_.cell(c, r)))
                        blocks.push_back({ c, r });
            const uint8_t n = script.byte();
            if (blocks.empty())
                break;
            const Cell at = blocks[n % blocks.size()];
            click([&] { press(cellCentre(g, at)); });
            break;
        }
        case Op::clickCell: {
            const int column = script.byte() % (g.columns + 4) - 2;
            const int row = script.byte() % (g.rows + 4) - 2;
            click([&] { board_.click({ column, row }, cellCentre(g, { column, row })); });
            break;
        }
        case Op::clickPixel: {
            // Near the board (two cells around it) or, with the top bit, anywhere.
            const int xWord = script.word();
            const int yWord = script.word();
            const int x = (xWord & 0x8000) ? g.boardLeft + static_cast<int16_t>(xWord) * 2
                                           : g.boardLeft - 2 * g.cellSize + xWord % ((g.columns + 4) * g.cellSize);
            const int top = g.rowZeroTop - (g.rows + 1) * g.cellSize;
            const int y = (yWord & 0x8000) ? g.rowZeroTop + static_cast<int16_t>(yWord) * 2
                                           : top + yWord % ((g.rows + 4) * g.cellSize);
            click([&] { press({ x, y }); });
            break;
        }
        case Op::push:
            click([&] { board_.pushNow(); });
            break;
        case Op::ticks:
            for (int n = 1 + script.byte() % 32; n > 0 && fault_.empty(); --n) {
                tick();
                check();
            }
            break;
        case Op::settle: {
            // Each gravity pass and closing step waits out its glides; the
            // board comes to rest within as many steps as it has rows and columns.
            const int limit = (g.rows + g.columns + 4) * (glideTicks_ + 2);
            int ticks = 0;
            for (; moving() && ticks < limit && fault_.empty(); ++ticks) {
                tick();
                check();
            }
            if (moving())
                fail("still moving after " + std::to_string(ticks) + " ticks");
            break;
        }
        case Op::level:
            level_.level = 1 + script.byte() % 40;
            level_.colourCount = 3 + script.byte() % 2;
            level_.cellInterval = 1 + script.byte() % 16;
            level_.fillHeight = script.byte() % (g.rows + 2);
            colours_ = std::max(colours_, level_.colourCount);
            break;
        case Op::fill:
            newLevel(script.byte() & 1);
            break;
        case Op::glide:
            glideTicks_ = script.byte() % 4;
            break;
        case Op::bonus:
            bonus_ = script.byte() & 1;
            break;
        case Op::rowsPerLevel:
            rowsPerLevel_ = script.byte() % 64;
            break;
        case Op::count:
            break;
        }
    }

    // A press at a screen point, mapped to the strip or a cell as the game maps it.
    void press(ScreenPoint point) { pressBoard(board_, *this, stripHit(point.x, point.y), point); }
    bool moving() const { return board_.isFalling() || board_.isClosing() || glideLeft_ > 0; }

    template <typename Action> void click(Action action)
    {
        inClick_ = true;
        removed_ = 0;
        scored_ = false;
        action();
        inClick_ = false;
        // The owner is told of exactly the blocks that were removed, as one
        // removal: at least three of them unless a colour clear took them.
        if (scored_) {
            const Board::RemovalKinds kinds = board_.removalKinds();
            if (scoredCount_ != removed_ || scoredGroup_ != kinds.group || (scoredCount_ < 3 && !kinds.colourClear))
                fail("points for " + std::to_string(scoredCount_) + (scoredGroup_ ? " in a group" : "") + ", "
                    + std::to_string(removed_) + " removed");
        } else if (removed_ != 0) {
            fail(std::to_string(removed_) + " blocks removed without points");
        }
    }

    // One playing tick as the game runs it: the glides, the paint effect, the board.
    void tick()
    {
        if (glideLeft_ > 0)
            --glideLeft_;
        if (board_.paintActive())
            board_.stepPaint();
        const bool topRowHeld = board_.nextPushOverflows();
        const int pushes = board_.pushCount();
        const int rowsCounted = rowsPushed_;
        sounds_.clear();
        const PushResult result = board_.stepPlaying();
        if (board_.pushCount() != pushes) {
            // A push overflows exactly when a block stood in the top row, and
            // the owner counts the pushes the game survives.
            if ((result == PushResult::overflow) != topRowHeld || (rowsPushed_ != rowsCounted) == topRowHeld)
                fail("a push with the top row " + std::string(topRowHeld ? "held" : "free") + " gave result "
                    + std::to_string(static_cast<int>(result)));
            // The danger sound comes with the push that brings a block into the top row.
            const bool danger = std::count(sounds_.begin(), sounds_.end(), dangerSound) > 0;
            if (!topRowHeld && danger != board_.nextPushOverflows())
                fail("danger sound " + std::string(danger ? "played" : "missing") + " after a push");
        } else if (result != PushResult::continuePlaying) {
            fail("a tick ended the level or the game without a push");
        }
        if (result != PushResult::continuePlaying)
            newLevel(true); // the next game, or the next level
    }

    // A level starts as the game starts it: a fill, then the get-ready countdown.
    void newLevel(bool animate)
    {
        fillIndex_ = 0;
        board_.fillBoard(animate);
        board_.stopMovement();
        board_.setIncomingDelay(level_.cellInterval);
        glideLeft_ = 0;
    }

    void check()
    {
        if (fault_.empty())
            fail(checkBoard(board_, colours_, glideLeft_ == 0));
    }

    Random random_;
    Board board_;
    std::string fault_;

    BoardLevel level_ { 1, 3, 12, 5 };
    int colours_ = 3;
    bool bonus_ = false;
    int rowsPerLevel_ = 0;
    int rowsPushed_ = 0;
    int fillIndex_ = 0;
    int glideTicks_ = 0;
    int glideLeft_ = 0;

    bool inClick_ = false;
    int removed_ = 0;
    bool scored_ = false;
    int scoredCount_ = 0;
    bool scoredGroup_ = false;
    std::vector<int> sounds_;
};

} // namespace

std::string checkBoard(const Board& board, int colours, bool settled)
{
    const Snapshot grid(board);
    for (int c = 0; c < grid.columns; ++c) {
        for (int r = 0; r < grid.rows; ++r) {
            const int v = grid.cell(c, r);
            // Every cell holds a value the rules make: colour-clear blocks and
            // bombs as the first value of their range, flashing only in a
            // running paint effect.
            const bool valid = v == CellValue::empty || (v >= 0 && v < colours)
                || (CellValue::isColourClear(v) && v == CellValue::colourClear(CellValue::colourOfColourClear(v))
                    && CellValue::colourOfColourClear(v) < colours)
                || v == CellValue::stone || v == CellValue::paint || v == CellValue::bomb
                || (v == CellValue::flashing && board.paintActive() && r >= 1);
            if (!valid)
                return "value " + std::to_string(v) + " at " + cellText(c, r);
        }
    }

    // The incoming row fills from column 0 and is never longer than the columns.
    const int incoming = board.incomingCount();
    if (incoming < 0 || incoming > grid.columns)
        return "incoming count " + std::to_string(incoming);
    for (int c = 0; c < grid.columns; ++c)
        if (grid.isBlock(c, 0) != (c < incoming))
            return "incoming row holds the wrong cells for count " + std::to_string(incoming);

    // A click leaves no mark behind for the next one.
    if (board.countMarked() != 0)
        return std::to_string(board.countMarked()) + " cells left marked";

    // A paint effect lists only cells of the playing rows and counts down over them.
    if (board.paintActive()) {
        if (board.paintCountdown() < 0 || board.paintCountdown() > 2 * Board::paintListSize)
            return "paint countdown " + std::to_string(board.paintCountdown());
        for (const Cell entry : board.paintList())
            if (!(entry == Cell {}) && (!board.contains(entry.column, entry.row) || entry.row < 1))
                return "paint lists " + cellText(entry.column, entry.row);
    }

    if (board.isFalling() || board.isClosing() || !settled)
        return {};
    // At rest, gravity has left no hole under a block.
    for (int c = 0; c < grid.columns; ++c) {
        bool hole = false;
        for (int r = 1; r < grid.rows; ++r) {
            if (!grid.isBlock(c, r))
                hole = true;
            else if (hole)
                return "a hole under the block at " + cellText(c, r);
        }
    }
    // At rest, the columns have closed toward the middle: no block stands
    // outward of an empty column in either half.
    if (!grid.halfIsClosed(grid.columns / 2, +1) || !grid.halfIsClosed(grid.columns / 2 - 1, -1))
        return "an empty column between blocks and the middle";
    return {};
}

std::string run(std::span<const uint8_t> bytes)
{
    Script script(bytes);
    const int32_t seed = script.seed();
    const BoardGeometry geometry = geometryFrom(script);
    Player player(geometry, seed);
    return player.play(script);
}

} // namespace brix::boardScript
