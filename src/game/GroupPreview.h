// SPDX-License-Identifier: MIT
#pragma once

// What a click on a cell would remove now: the board's own rules (Board::markWhatAClickRemoves) run on a copy of the
// board, so the preview can never disagree with the click. The copy calls
// nobody and draws nothing from the game's generator.

#include "game/Board.h"
#include "game/Random.h"

#include <vector>

namespace brix {

class GroupPreview {
public:
    explicit GroupPreview(const BoardGeometry& geometry);
    GroupPreview(const GroupPreview&) = delete;
    GroupPreview& operator=(const GroupPreview&) = delete;

    // The cells a click on `cell` of `board` would remove, left to right and
    // bottom up; none when it would remove nothing. Allocates nothing once
    // its lists have grown to the board.
    const std::vector<Cell>& update(const Board& board, Cell cell);
    void clear();
    const std::vector<Cell>& cells() const { return cells_; }
    bool wasGroup() const { return wasGroup_; }              // a plain group (its points differ from the others')

private:
    class Silent final : public BoardView, public BoardOwner {
    public:
        void showCell(int, int) override { }
        void showFilled(int, int, bool, int) override { }
        void moveBlock(int, int, int, int) override { }
        void removeBlock(int, int, int) override { }
        void paintFlash(int, int) override { }
        void hideHover() override { }
        bool isSettled() const override { return true; }
        void animateSpecials() override { }
        void playSound(Sound) override { }
        void scoreRemoval(int, bool, int, int) override { }
        void boardClearBonus() override { }
        bool rowPushed() override { return false; }
        void stepBonusStage() override { }
        bool inBonusStage() const override { return false; }
        BoardLevel boardLevel() const override { return {}; }
        int fillColour(int, int, int) override { return 0; }
    };

    Silent silent_;
    Random random_;
    Board copy_;
    std::vector<Cell> cells_;
    bool wasGroup_ = false;
};

} // namespace brix
