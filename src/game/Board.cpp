// SPDX-License-Identifier: MIT
#include "game/Board.h"

#include "game/Random.h"

#include <algorithm>
#include <cassert>

namespace brix {

// Runs the rules of the block grid on a flat array of cell values and an equally long array of
// marks. A click marks the cells it would take, counts the marks, then either clears them or
// empties those cells and makes the first gravity pass. stepPlaying carries the movement on, one
// pass each time the view reports that it has settled, and columns close only after a pass in
// which nothing fell. The same tick counts down to the next incoming cell and pushes the row up
// once it is full and the board is at rest. Paint runs beside this through its own step and
// countdown. The random draws share one generator, so their number and order are part of the
// behaviour.
void layoutBounds::cut(std::span<int32_t> numbers)
{
    for (int32_t& number : numbers)
        number = std::clamp(number, -maxPosition, maxPosition);
}

namespace {

constexpr int minimumGroup = 3;
// The limit itself is outside the disk: an offset of (4, 1) gives 17 and is blasted, (4, 2) gives
// 20 and is not.
constexpr int blastRadiusSquaredLimit = 20;    // cells at squared distance below this are blasted
// The limit itself is inside: (2, 0) gives 4 and is painted, (2, 1) gives 5 and is not. That makes
// 13 cells at most, the size of paintList_, so a larger radius needs a larger list.
constexpr int paintRadiusSquared = 4;          // cells at squared distance up to this are painted

int squaredDistance(int c1, int r1, int c2, int r2)
{
    return (c1 - c2) * (c1 - c2) + (r1 - r2) * (r1 - r2);
}

} // namespace

bool BoardGeometry::isValid() const
{
    auto isPosition = [](int v) { return v >= -layoutBounds::maxPosition && v <= layoutBounds::maxPosition; };
    // The order matters: each factor is bounded before it is multiplied, so the products cannot
    // overflow. A board may fill the screen exactly: 20 columns of 32 pixels make 640 and pass, 33
    // pixels make 660 and fail.
    return rows >= 1 && rows <= maxCells && columns >= 1 && columns <= maxCells && rows * columns <= maxBoardCells
        && cellSize >= 1 && cellSize <= layoutBounds::screenHeight && columns * cellSize <= layoutBounds::screenWidth
        && rows * cellSize <= layoutBounds::screenHeight && isPosition(boardLeft) && isPosition(rowZeroTop);
}

std::optional<BoardGeometry> BoardGeometry::fromLayout(std::span<const int32_t> numbers)
{
    // Eight numbers are refused and nine accepted, which also covers the five reads below.
    if (numbers.size() <= 8)
        return std::nullopt;
    const BoardGeometry geometry { numbers[0], numbers[1], numbers[2], numbers[3], numbers[4] };
    if (!geometry.isValid())
        return std::nullopt;
    return geometry;
}

Board::Board(const BoardGeometry& geometry, Random& random, BoardView& view, BoardOwner& owner)
    : geometry_(geometry)
    , random_(random)
    , view_(view)
    , owner_(owner)
    , cells_(static_cast<size_t>(geometry.rows) * geometry.columns, CellValue::empty)
    , marks_(cells_.size(), 0)
{
    assert(geometry.isValid());
}

// ---- State

bool Board::contains(int column, int row) const
{
    return column >= 0 && column < columns() && row >= 0 && row < rows();
}

int Board::cell(int column, int row) const
{
    return contains(column, row) ? at(column, row) : CellValue::empty;
}

void Board::setCell(int column, int row, int value)
{
    if (contains(column, row))
        at(column, row) = value;
}

bool Board::isMarked(int column, int row) const
{
    // contains must come first, since index does no range check of its own.
    return contains(column, row) && marks_[index(column, row)];
}

void Board::stopMovement()
{
    falling_ = false;
    closing_ = false;
}

void Board::startGame()
{
    // A replay is checked and watched from a new board: a game that followed
    // another on this one must not start from what that game left.
    stopMovement();
    // Only counters and movement are reset here; the cells, the incoming row and a running paint
    // effect are replaced by fillBoard.
    closeSteps_ = 0;
    incomingDelay_ = 0;
    plainSinceSpecial_ = 0;
    plainSinceBomb_ = 0;
    plainSinceColourClear_ = 0;
}

int Board::drawColour()
{
    return random_.nextInt(owner_.boardLevel().colourCount - 1);
}

// ---- Fill

int Board::fillBoard(bool animate)
{
    const int height = owner_.boardLevel().fillHeight;
    int filled = 0;
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < columns(); ++c) {
            marks_[index(c, r)] = 0;
            // The running number advances only for cells that get a block, so the owner sees 0, 1,
            // 2 and so on, bottom row first. With height 5 and 10 columns, rows 1 to 4 are filled
            // and the numbers run from 0 to 39.
            at(c, r) = (r >= 1 && r < height) ? owner_.fillColour(c, r, filled++) : CellValue::empty;
            view_.showFilled(c, r, animate, height);
        }
    }
    incomingCount_ = 0;

    // A paint effect lists cells of the board that was just replaced.
    paintActive_ = false;
    paintCountdown_ = 0;
    paintList_.fill(Cell {});

    return animate ? 4 * height : 0;
}

// ---- Click

void Board::pushNow()
{
    if (owner_.inBonusStage())
        return;
    if (inputListener_)
        inputListener_->incomingPushed();
    // Each call adds one cell, so the loop ends with a full row. The row moves up later, when
    // stepPlaying finds the delay run out and nothing falling or closing.
    while (incomingCount_ < columns())
        addIncomingCell();
    owner_.playSound(Sound::push);
}

void Board::click(Cell clicked, ScreenPoint pointer)
{
    const auto [column, row] = clicked;
    if (inputListener_ && contains(column, row))
        inputListener_->cellClicked(column, row);
    // removes() reads these flags, so a colour clear from an earlier click must not linger.
    used_ = {};
    const int value = cell(column, row);

    if (row >= 1 && CellValue::isBlock(value)) {
        view_.hideHover();
        if (isHeldBack(column, row))
            return;
        if (value == CellValue::stone) {
            // Stones are removed only by bombs.
        } else if (value == CellValue::paint) {
            used_.paint = true;
            owner_.playSound(Sound::paint);
            view_.paintFlash(pointer.x, pointer.y);
            startPaint(column, row);
        } else {
            markRemoval(column, row, value);
        }
    }

    // The count relies on no marks being set on entry. An empty cell, row 0, a stone or a paint
    // block marks nothing and arrives here with 0.
    const int count = countMarked();
    if (!removes(count)) {
        if (value == CellValue::stone)
            owner_.playSound(Sound::stone);
        else if (!used_.paint)
            owner_.playSound(Sound::miss);
        // A group of one or two has been marked by now; left in place, those marks would be added
        // to the next click's count.
        clearMarks();
        return;
    }

    removeMarked();
    owner_.playSound(Sound::removal);
    if (used_.bomb)
        owner_.playSound(Sound::blast);
    owner_.scoreRemoval(count, used_.group, pointer.x, pointer.y);
    // The removal changes what has to fall, so movement starts over. With closeSteps_ at 0 the
    // closing scans reach out to the board's edges again.
    falling_ = false;
    closing_ = false;
    closeSteps_ = 0;
    if (boardIsEmpty())
        owner_.boardClearBonus();
    // The first pass is made at once; it sets falling_ or closing_, and stepPlaying goes on from
    // those flags.
    gravityStep();
}

bool Board::isHeldBack(int column, int row) const
{
    return cell(column, row) == CellValue::flashing || (paintActive_ && isPaintListed(column, row));
}

// A colour clear counts even if it takes a single block. A bomb does not: with one other block in
// its disk it marks 2 cells, and nothing is removed.
bool Board::removes(int count) const { return count >= minimumGroup || used_.colourClear; }

void Board::markRemoval(int column, int row, int value)
{
    if (CellValue::isColourClear(value)) {
        mark(column, row);
        // The division maps all frames of a colour-clear block to its colour: 9 to 13 give 1, as
        // (13 - 4) / 5 is 1.
        markColour(CellValue::colourOfColourClear(value));
        used_.colourClear = true;
    } else if (CellValue::isBomb(value)) {
        used_.bomb = true;
        markBlast(column, row);
    } else {
        findGroup(column, row, value);
        used_.group = true;
    }
}

int Board::markWhatAClickRemoves(Cell clicked)
{
    const auto [column, row] = clicked;
    // Marks from a successful preview stay set for isMarked, so each new preview has to clear them
    // first.
    clearMarks();
    used_ = {};
    const int value = cell(column, row);
    if (row < 1 || !CellValue::isBlock(value) || value == CellValue::stone || value == CellValue::paint
        || isHeldBack(column, row))
        return 0;
    markRemoval(column, row, value);
    const int count = countMarked();
    if (removes(count))
        return count;
    clearMarks();
    return 0;
}

void Board::copyCellsFrom(const Board& other)
{
    // The vector takes the other board's size while geometry_ and marks_ stay as they are, so
    // index() fits the copy only when both geometries match.
    cells_ = other.cells_;
    // The paint state comes along because isHeldBack refuses listed cells while an effect runs.
    paintActive_ = other.paintActive_;
    paintList_ = other.paintList_;
}

// ---- Marking

void Board::findGroup(int column, int row, int colour)
{
    if (!contains(column, row))
        return;
    // Depth first, neighbours below, above, left, right; an explicit stack so
    // that a large board cannot run the call stack out.
    std::vector<Cell>& pending = searchStack_;
    // Cells are marked when pushed, not when popped, so none enters the stack twice and the search
    // ends. The starting cell is taken without a colour test; markRemoval passes that cell's own
    // value as the colour.
    pending.assign(1, { column, row });
    mark(column, row);
    while (!pending.empty()) {
        const Cell here = pending.back();
        pending.pop_back();
        const Cell neighbours[] = {
            { here.column, here.row - 1 },
            { here.column, here.row + 1 },
            { here.column - 1, here.row },
            { here.column + 1, here.row },
        };
        // Pushed in reverse so that the first neighbour is searched first.
        for (int i = 3; i >= 0; --i) {
            const auto [c, r] = neighbours[i];
            // Row 0 never joins a group, and contains guards the reads after it. A bomb joins any
            // colour and so links blocks on either side of it: 0, bomb, 0 is a group of three.
            if (r < 1 || !contains(c, r) || marks_[index(c, r)] || !CellValue::joinsColour(at(c, r), colour))
                continue;
            mark(c, r);
            pending.push_back({ c, r });
        }
    }
}

void Board::markColour(int colour)
{
    for (int c = 0; c < columns(); ++c)
        for (int r = 1; r < rows(); ++r)
            if (CellValue::joinsColour(at(c, r), colour))
                mark(c, r);
}

void Board::markBlast(int column, int row)
{
    // Any kind of block is marked, stones and paint blocks included; this is how a stone can be
    // removed.
    for (int c = 0; c < columns(); ++c)
        for (int r = 1; r < rows(); ++r)
            if (CellValue::isBlock(at(c, r)) && squaredDistance(c, r, column, row) < blastRadiusSquaredLimit)
                mark(c, r);
}

int Board::countMarked() const
{
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), 1));
}

void Board::clearMarks()
{
    std::fill(marks_.begin(), marks_.end(), 0);
}

void Board::removeMarked()
{
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < columns(); ++c) {
            if (!marks_[index(c, r)])
                continue;
            // The view is given the old value, so this call must come before the cell is emptied.
            view_.removeBlock(c, r, at(c, r));
            at(c, r) = CellValue::empty;
            marks_[index(c, r)] = 0;
        }
    }
}

// ---- Paint

void Board::startPaint(int column, int row)
{
    if (!contains(column, row))
        return;
    // The new colour is not shown yet: the display keeps the paint block until
    // the effect reaches this cell.
    at(column, row) = drawColour();

    // Unused slots keep column -1, which later steps test before they index the grid.
    paintList_.fill(Cell {});
    int listed = 0;
    // Rows are cut to the disk's reach and to the playing rows; for columns the distance test does
    // that work. The painted cell is listed too, as it already holds its new colour.
    for (int r = std::max(1, row - 2); r <= std::min(row + 2, rows() - 1); ++r)
        for (int c = 0; c < columns(); ++c)
            if (CellValue::isBlock(at(c, r)) && squaredDistance(c, r, column, row) <= paintRadiusSquared)
                paintList_[listed++] = { c, r };
    paintActive_ = true;
    // Two ticks for each entry: 5 listed cells give 10, and stepPaint then sees k run from 9 down
    // to 0.
    paintCountdown_ = 2 * listed;
}

bool Board::isPaintListed(int column, int row) const
{
    return std::find(paintList_.begin(), paintList_.end(), Cell { column, row }) != paintList_.end();
}

void Board::stepPaint()
{
    if (!paintActive_)
        return;
    const int k = --paintCountdown_;
    if (k >= 0) {
        // Entries go from the last listed to the first; each flashes for one
        // tick (odd k), then takes its new colour (even k). A cell emptied
        // since it was listed (removed, or its block fell away) stays empty.
        if (k % 2 == 1) {
            // Both ticks of a pair reach the same entry: k = 9 gives (9 - 1) / 2 = 4 and k = 8
            // gives 8 / 2 = 4.
            const Cell entry = paintList_[(k - 1) / 2];
            if (entry.column >= 0 && CellValue::isBlock(at(entry.column, entry.row))) {
                at(entry.column, entry.row) = CellValue::flashing;
                view_.showCell(entry.column, entry.row);
            }
        } else {
            // Drawn before the cell is looked at, so an emptied cell uses up a number too and the
            // later draws do not shift.
            const int colour = drawColour();
            const Cell entry = paintList_[k / 2];
            if (entry.column >= 0 && CellValue::isBlock(at(entry.column, entry.row))) {
                at(entry.column, entry.row) = colour;
                view_.showCell(entry.column, entry.row);
            }
        }
        return;
    }

    // Reached when k is -1, one tick after the last entry was coloured. Whatever still flashes
    // must get a colour, because isHeldBack refuses clicks on a flashing cell even with no effect
    // running.
    for (const Cell entry : paintList_) {
        if (entry.column >= 0 && at(entry.column, entry.row) == CellValue::flashing) {
            at(entry.column, entry.row) = drawColour();
            view_.showCell(entry.column, entry.row);
        }
    }
    paintList_.fill(Cell {});
    // A paint started over a running one leaves the earlier list's flashing cell behind.
    for (int r = 1; r < rows(); ++r) {
        for (int c = 0; c < columns(); ++c) {
            if (at(c, r) == CellValue::flashing) {
                at(c, r) = drawColour();
                view_.showCell(c, r);
            }
        }
    }
    paintActive_ = false;
}

// ---- Settling

bool Board::gravityStep()
{
    bool moved = false;
    for (int c = 0; c < columns(); ++c) {
        // Rising r brings a whole stack above a gap down one row in one pass.
        for (int r = 1; r <= rows() - 2; ++r) {
            // With row 1 empty and blocks in rows 2 to 4, r = 1, 2, 3 moves each down one and
            // leaves the gap in row 4. A gap two rows deep takes two passes. The loop stops at
            // rows() - 2 because r + 1 is read.
            if (CellValue::isBlock(at(c, r + 1)) && !CellValue::isBlock(at(c, r))) {
                at(c, r) = at(c, r + 1);
                at(c, r + 1) = CellValue::empty;
                view_.moveBlock(c, r + 1, c, r);
                falling_ = true;
                moved = true;
            }
        }
    }
    // The result stays false even when this starts a closing; closing_ carries that news.
    if (!moved)
        closeColumnsStep();
    return moved;
}

bool Board::columnIsEmpty(int column) const
{
    for (int r = 1; r < rows(); ++r)
        if (CellValue::isBlock(at(column, r)))
            return false;
    return true;
}

bool Board::closeSide(int start, int direction)
{
    const auto inScan = [&](int c) {
        // Each step shortens the scan by one column at the outer end. With 10 columns the right
        // side scans 5 to 8 at first, then 5 to 7. Without this, the columns vacated at the edge
        // would count as gaps again and closing would not end.
        return direction > 0 ? c < columns() - closeSteps_ - 1 : c > closeSteps_;
    };
    bool foundGap = false;
    for (int c = start; inScan(c); c += direction) {
        // Columns between the middle and the first gap stay put; from the gap outwards each column
        // takes the blocks of its outer neighbour.
        if (!foundGap && !columnIsEmpty(c))
            continue;
        foundGap = true;
        const int from = c + direction;
        for (int r = 1; r < rows(); ++r) {
            if (CellValue::isBlock(at(from, r)) && !CellValue::isBlock(at(c, r))) {
                at(c, r) = at(from, r);
                at(from, r) = CellValue::empty;
                view_.moveBlock(from, r, c, r);
            }
        }
    }
    return foundGap;
}

bool Board::closeColumnsStep()
{
    // With an odd count the centre column belongs to the right side: 9 columns give a middle of 4,
    // so the left scan starts at 3.
    const int middle = columns() / 2;
    const bool right = closeSide(middle, +1);
    const bool left = closeSide(middle - 1, -1);
    if (right || left) {
        closing_ = true;
        // Counted once for each step, even when only one side had a gap, since both scans use the
        // same number.
        ++closeSteps_;
    }
    return closing_;
}

bool Board::boardIsEmpty() const
{
    for (int c = 0; c < columns(); ++c)
        if (!columnIsEmpty(c))
            return false;
    return true;
}

// ---- The playing tick

PushResult Board::stepPlaying()
{
    view_.animateSpecials();

    // Waiting for the view keeps the cells no more than one pass ahead of what is shown.
    if ((falling_ || closing_) && view_.isSettled()) {
        if (falling_) {
            falling_ = false;
            if (!gravityStep())
                owner_.playSound(Sound::landed);
        } else {
            // Cleared first because closeColumnsStep returns this flag; a stale true would hide
            // the end of the closing.
            closing_ = false;
            if (!closeColumnsStep())
                owner_.playSound(Sound::closed);
        }
    }

    // Blocks still fall and close above this point in a bonus stage, but the incoming row stands
    // still.
    if (owner_.inBonusStage()) {
        owner_.stepBonusStage();
        return PushResult::continuePlaying;
    }

    // A delay that starts at 0 or below runs out at once rather than never.
    if (--incomingDelay_ > 0)
        return PushResult::continuePlaying;
    const int interval = owner_.boardLevel().cellInterval;
    if (incomingCount_ < columns()) {
        addIncomingCell();
        incomingDelay_ = interval;
        return PushResult::continuePlaying;
    }
    // A full row waits for the board to come to rest, and each refusal costs another whole
    // interval.
    if (falling_ || closing_) {
        incomingDelay_ = interval;
        return PushResult::continuePlaying;
    }
    const PushResult result = pushRow();
    incomingDelay_ = owner_.boardLevel().cellInterval;   // the push may have started a new level
    return result;
}

// ---- The incoming row

int Board::chooseIncomingValue()
{
    const BoardLevel pace = owner_.boardLevel();
    const int level = pace.level;
    for (;;) {
        bool wantColourClear = false;
        bool wantBomb = false;
        bool wantStone = false;
        bool wantPaint = false;

        // A special block falls due now and then, and at the latest after cap plain ones.
        const int cap = std::max(100, 4 * (30 - level));
        // The draw is made whenever the count is above 11, even if the cap alone would decide. The
        // cap falls from 116 at level 1 to 100 at level 5 and stays there.
        if (plainSinceSpecial_ > 11
            && (random_.nextInt(15 * (pace.cellInterval + 2)) == 0 || plainSinceSpecial_ > cap)) {
            plainSinceSpecial_ = 0;
            if (level > 3 && random_.nextInt(4) != 0)
                wantColourClear = true;
            else
                wantBomb = true;
        }

        bool bombChance = false;
        if (level > 6 || level == 4 || level == 5)
            bombChance = random_.nextInt(100) == 0;
        else if (level >= 1 && level <= 3)
            bombChance = random_.nextInt(125) == 0;
        // The first hit ends the chain, and with it the draws. A wish from the special block above
        // may still stand beside it; the order of the returns below then decides, colour clear
        // first.
        if (bombChance) {
            wantBomb = true;
        } else if (level > 3 && random_.nextInt(200) == 0) {
            wantPaint = true;
        } else if (random_.nextInt(level >= 6 ? 50 : (level >= 4 ? 60 : 80)) == 0) {
            wantColourClear = true;
        } else if (level > 2 && random_.nextInt(125 - level) == 0) {
            wantStone = true;
        }

        // Drawn in every round, also when a stone, paint block or bomb comes out and the colour
        // goes unused.
        const int colour = random_.nextInt(pace.colourCount - 1);
        // With 10 columns, a count of 81 plain cells forces a colour clear.
        if (plainSinceColourClear_ > 8 * columns() || wantColourClear) {
            plainSinceColourClear_ = 0;
            return CellValue::colourClear(colour);
        }
        if (wantStone)
            return CellValue::stone;
        if (wantPaint)
            return CellValue::paint;
        if (wantBomb) {
            // The count starts at 0, so a game's first bomb needs at least 31 plain cells before
            // it.
            if (plainSinceBomb_ > 30) {
                plainSinceBomb_ = 0;
                return CellValue::bomb;
            }
            continue; // bombs too close together: choose again from the start
        }
        // Only plain colours advance the three counts; special blocks leave them alone.
        ++plainSinceSpecial_;
        ++plainSinceBomb_;
        ++plainSinceColourClear_;
        return colour;
    }
}

void Board::addIncomingCell()
{
    if (incomingCount_ >= columns())
        return;
    at(incomingCount_, 0) = chooseIncomingValue();
    view_.showCell(incomingCount_, 0);
    ++incomingCount_;
    owner_.playSound(Sound::incomingCell);
}

bool Board::nextPushOverflows() const
{
    const int top = rows() - 1;
    for (int c = 0; c < columns(); ++c)
        if (CellValue::isBlock(at(c, top)))
            return true;
    return false;
}

PushResult Board::pushRow()
{
    const int top = rows() - 1;
    // Must be read before the shift, which overwrites the top row.
    const bool overflow = nextPushOverflows();

    ++pushes_;
    owner_.playSound(Sound::push);
    if (paintActive_) {
        // The list moves up with the blocks, so a running effect still colours the cells it was
        // started on.
        for (Cell& entry : paintList_) {
            if (entry.column < 0)
                continue;
            // Only an overflowing push can lift a listed cell off the board.
            if (++entry.row > top)
                entry = {};
        }
    }

    // From the top down, so each row is copied before it is overwritten; going upwards would
    // spread row 0 over the whole board.
    for (int r = top; r >= 1; --r) {
        for (int c = 0; c < columns(); ++c) {
            at(c, r) = at(c, r - 1);
            view_.showCell(c, r);
        }
    }
    for (int c = 0; c < columns(); ++c) {
        at(c, 0) = CellValue::empty;
        view_.showCell(c, 0);
    }
    incomingCount_ = 0;

    // An overflowing push returns before rowPushed, so the owner's row count does not hear of it.
    if (overflow)
        return PushResult::overflow;
    // Asked again after the shift: the answer now concerns the next push.
    if (nextPushOverflows())
        owner_.playSound(Sound::danger);
    return owner_.rowPushed() ? PushResult::levelFinished : PushResult::continuePlaying;
}

} // namespace brix
