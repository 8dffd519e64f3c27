// SPDX-License-Identifier: MIT
#include "game/GroupPreview.h"

namespace brix {

// Finds what a click would remove by marking it on a private copy, then lists the marked cells and
// notes whether they form a plain group.
GroupPreview::GroupPreview(const BoardGeometry& geometry)
    : copy_(geometry, random_, silent_, silent_)
{
    cells_.reserve(static_cast<size_t>(geometry.rows) * geometry.columns);
}

const std::vector<Cell>& GroupPreview::update(const Board& board, Cell cell)
{
    // Clearing first leaves an empty list and a false wasGroup_ when the click removes nothing.
    clear();
    copy_.copyCellsFrom(board);
    const int count = copy_.markWhatAClickRemoves(cell);
    if (count == 0)
        return cells_;
    for (int row = 0; row < copy_.rows(); ++row)
        for (int column = 0; column < copy_.columns(); ++column)
            if (copy_.isMarked(column, row))
                cells_.push_back({ column, row });
    wasGroup_ = copy_.removalKinds().group;
    return cells_;
}

void GroupPreview::clear()
{
    cells_.clear();
    wasGroup_ = false;
}

} // namespace brix
