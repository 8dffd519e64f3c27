// SPDX-License-Identifier: MIT
#pragma once

// A press on the board as the player makes it, in screen pixels, turned into
// what the board takes: a cell, or the incoming-row strip. The board knows
// cells only; where they and the strip stand on the screen is the caller's
// business, and this is the one place that maps between them.

#include "game/Board.h"
#include "game/BoardOwner.h"

namespace brix {

// Where a point lies relative to the incoming-row strip.
enum class StripHit {
    none,    // not on the strip (or the strip is not shown)
    upper,   // on the strip, within 3 pixels of its top
    lower,   // on the strip, more than 3 pixels below its top
};

// The cell a screen point lies in; it may lie outside the grid. Both
// divisions truncate toward zero, so a point less than a cell left of or
// below the board still reads as column 0 or row 0.
Cell cellAt(const BoardGeometry& geometry, ScreenPoint point);

// The screen point at the middle of a cell (rounded down and to the right):
// where the keyboard and a replay press it.
ScreenPoint cellCentre(const BoardGeometry& geometry, Cell cell);

// A press inside the board while playing. The strip takes it first: below
// its top it pushes the incoming row now, on its top it only sounds the push
// (not in a bonus stage). Anywhere else it is a click on the cell under it.
// The owner must be the board's own.
void pressBoard(Board& board, BoardOwner& owner, StripHit strip, ScreenPoint point);

} // namespace brix
