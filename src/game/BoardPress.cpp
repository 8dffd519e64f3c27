// SPDX-License-Identifier: MIT
#include "game/BoardPress.h"

namespace brix {

// Converts between screen pixels and grid cells, where rows count upwards while y grows downwards,
// and turns a press into a push, the push sound or a cell click.
Cell cellAt(const BoardGeometry& geometry, ScreenPoint point)
{
    return { (point.x - geometry.boardLeft) / geometry.cellSize, (geometry.baseY() - point.y) / geometry.cellSize };
}

ScreenPoint cellCentre(const BoardGeometry& geometry, Cell cell)
{
    // With 20-pixel cells, column 3 gives boardLeft + 60 + 10.
    return { geometry.boardLeft + cell.column * geometry.cellSize + geometry.cellSize / 2,
        geometry.rowZeroTop - cell.row * geometry.cellSize + geometry.cellSize / 2 };
}

void pressBoard(Board& board, BoardOwner& owner, StripHit strip, ScreenPoint point)
{
    switch (strip) {
    case StripHit::lower:
        board.pushNow();
        return;
    case StripHit::upper:
        if (!owner.inBonusStage())
            owner.playSound(Sound::push);
        return;
    case StripHit::none:
        board.click(cellAt(board.geometry(), point), point);
        return;
    }
}

} // namespace brix
