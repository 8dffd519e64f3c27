// SPDX-License-Identifier: MIT
#include "game/BoardMotion.h"

#include "game/Random.h"

#include <algorithm>

namespace brix {

// Records board changes as numbers per cell, then hands them to the display if one is set. That
// order matters, because the display reads the new frames and fly-away numbers back during the
// call. Glides are started by moves, fills and drops, run down in step, and are what isSettled and
// isAtRest look at. Both animateSpecials and removeBlock draw from the shared generator, so the
// number and order of their draws must not depend on whether a display exists.
BoardMotion::BoardMotion(const BoardGeometry& geometry, Random& random)
    : geometry_(geometry)
    , random_(random)
    , cells_(static_cast<size_t>(geometry.rows) * geometry.columns)
{
}

bool BoardMotion::inside(int column, int row) const
{
    // The index is not checked by at, frame, shown or glideLeft, so outside coordinates must be
    // stopped here first; a bad column could otherwise hit a cell of another row.
    return column >= 0 && column < geometry_.columns && row >= 0 && row < geometry_.rows;
}

void BoardMotion::showValue(Block& block, int value)
{
    if (!CellValue::isBlock(value)) {
        block.shown = false;
        return;
    }
    // Keeps the frame within 0 to 55. The glide count is left alone, even when the block is
    // hidden.
    block.frame = std::clamp(value, 0, frameCount - 1);
    block.shown = true;
}

void BoardMotion::showCell(int column, int row)
{
    if (inside(column, row))
        showValue(at(column, row), valueAt(column, row));
    if (display_)
        display_->showCell(column, row);
}

void BoardMotion::showFilled(int column, int row, bool animate, int height)
{
    if (inside(column, row)) {
        Block& block = at(column, row);
        const int value = valueAt(column, row);
        // Only a real block glides. A height of 3 gives 12 ticks, the duration the display uses,
        // and a height of 0 still gives 1 because glide has that minimum.
        showValue(block, value);
        // The blocks rise into place from below, all arriving together.
        if (animate && CellValue::isBlock(value))
            glide(block, 4 * height);
    }
    if (display_)
        display_->showFilled(column, row, animate, height);
}

void BoardMotion::moveBlock(int fromColumn, int fromRow, int toColumn, int toRow)
{
    if (inside(fromColumn, fromRow) && inside(toColumn, toRow)) {
        Block& from = at(fromColumn, fromRow);
        Block& to = at(toColumn, toRow);
        to.frame = from.frame;
        from.shown = false;
        // The remaining ticks go to the destination, since the block now counts as standing there.
        // The source's old count is not cleared, which isSettled allows for by testing values.
        glide(to, glideTicks);
        to.shown = true;
    }
    if (display_)
        display_->moveBlock(fromColumn, fromRow, toColumn, toRow);
}

void BoardMotion::removeBlock(int column, int row, int value)
{
    // Returning before the draws means a removal outside the grid uses up no random numbers.
    if (!inside(column, row))
        return;
    flyAwayDelay_ = random_.nextInt(5);
    // Draws under 40 are raised to 40, so 25 becomes 40 while 63 stays. Both numbers must be set
    // before the display is called, as it reads them there.
    flyAwayTicks_ = std::max(40, random_.nextInt(80));
    at(column, row).shown = false;
    if (display_)
        display_->removeBlock(column, row, value);
}

void BoardMotion::paintFlash(int x, int y)
{
    if (display_)
        display_->paintFlash(x, y);
}

void BoardMotion::hideHover()
{
    if (display_)
        display_->hideHover();
}

bool BoardMotion::isAtRest() const
{
    // Counts leftover glides of empty cells too, unlike isSettled.
    for (const Block& block : cells_)
        if (block.glide > 0)
            return false;
    return true;
}

bool BoardMotion::isSettled() const
{
    // The bottom and top rows are left out: with 12 rows, only 1 to 10 can hold the game up. Cells
    // without a block are ignored, whatever glide they have left.
    for (int row = 1; row <= geometry_.rows - 2; ++row)
        for (int column = 0; column < geometry_.columns; ++column)
            if (CellValue::isBlock(valueAt(column, row)) && glideLeft(column, row) > 0)
                return false;
    return true;
}

void BoardMotion::animateSpecials()
{
    // The scan order, top row first, decides which block gets which random number, so changing it
    // would change the game's later draws.
    for (int row = geometry_.rows - 1; row >= 0; --row)
        for (int column = 0; column < geometry_.columns; ++column) {
            Block& block = at(column, row);
            const int frame = block.frame;
            if (frame >= CellValue::bomb && frame <= CellValue::lastBomb) {
                if (random_.nextInt(2) == 0)
                    block.frame = frame == CellValue::lastBomb ? CellValue::bomb : frame + 1;
            } else if (frame >= CellValue::firstColourClear && frame <= CellValue::paint) {
                // The draw comes before the frame test on purpose of sequence: a paint block uses
                // up a number although its frame never changes. Swapping the two conditions would
                // shift every later draw.
                if (random_.nextInt(3) == 0 && frame <= CellValue::lastColourClear) {
                    // Each colour-clear block cycles through its own five frames.
                    const int first = frame - (frame - CellValue::firstColourClear) % CellValue::colourClearFrames;
                    // With five frames each, a block seven past the first colour-clear frame has
                    // first at +5 and last at +9, and wraps from +9 back to +5.
                    const int last = first + CellValue::colourClearFrames - 1;
                    block.frame = frame == last ? first : frame + 1;
                }
            }
        }
    if (display_)
        display_->animateSpecials();
}

void BoardMotion::showSparkle(int column, int row)
{
    if (!inside(column, row))
        return;
    Block& block = at(column, row);
    block.frame = firstSparkleFrame;
    block.shown = true;
    if (display_)
        display_->showSparkle(column, row);
}

void BoardMotion::stepSparkles()
{
    // The same range test as the display's, so both records advance together and stop at frame 35.
    for (Block& block : cells_)
        if (block.shown && block.frame >= firstSparkleFrame && block.frame < lastSparkleFrame)
            ++block.frame;
    if (display_)
        display_->stepSparkles();
}

void BoardMotion::dropAway(bool emptyCells)
{
    for (int column = 0; column < geometry_.columns; ++column)
        for (int row = 0; row < geometry_.rows; ++row) {
            Block& block = at(column, row);
            // Picks the same cells as the display, and the same duration, so isAtRest turns true
            // only after enough steps for the fall.
            if (block.shown && CellValue::isBlock(valueAt(column, row)) != emptyCells)
                glide(block, 4 * row + 4);
        }
    if (display_)
        display_->dropAway(emptyCells);
}

void BoardMotion::forgetEmptyFrames()
{
    // An empty cell's block is hidden but keeps the frame of the block that
    // last stood there; animateSpecials draws from the game's generator for
    // a special's frame, shown or not, so a new game must not inherit them.
    for (int row = 0; row < geometry_.rows; ++row)
        for (int column = 0; column < geometry_.columns; ++column)
            if (!CellValue::isBlock(valueAt(column, row)))
                at(column, row).frame = 0;
    if (display_)
        display_->forgetEmptyFrames();
}

void BoardMotion::step()
{
    // Stops at 0, so a glide of 2 is over after two calls. Nothing is passed to the display here.
    for (Block& block : cells_)
        if (block.glide > 0)
            --block.glide;
}

} // namespace brix
