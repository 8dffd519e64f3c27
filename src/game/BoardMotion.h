// SPDX-License-Identifier: MIT
#pragma once

// What the rules see of the board's pictures. Two things the player sees
// feed back into the game: the board waits for blocks still gliding into
// place before it closes columns, and the animation of bombs and colour-clear
// blocks (and the blocks' fly-away) draws from the game's one generator. So
// the frame each cell's block shows, whether it shows, and how many ticks of
// its glide are left are kept here as plain numbers, stepped once a tick as
// the sprites are, and a display (BoardDisplay) only copies them onto its
// sprites. The board reports every change here first; each is passed on to
// the display, if there is one, once the numbers have changed.
//
// Everything runs with the game canvas monitor held, like the rules.

#include "game/Board.h"
#include "game/BoardOwner.h"

#include <vector>

namespace brix {

class Random;

// The display of the board's pictures: the board's changes, and the level's
// and the game's steps that move no rule.
class BoardPicture : public BoardView {
public:
    virtual void showSparkle(int column, int row) = 0;
    virtual void stepSparkles() = 0;
    virtual void dropAway(bool emptyCells) = 0;
    virtual void forgetEmptyFrames() = 0;
};

class BoardMotion final : public BoardView {
public:
    static constexpr int frameCount = 56;                // frames of the block image
    static constexpr int glideTicks = 2;                 // a block moving one cell
    static constexpr int firstSparkleFrame = 31;         // the level-end fill's sparkle runs 31..35
    static constexpr int lastSparkleFrame = 35;

    // The generator must outlive the motion.
    BoardMotion(const BoardGeometry& geometry, Random& random);

    void setBoard(const Board* board) { board_ = board; }     // the board whose values are shown; not counted
    void setDisplay(BoardPicture* display) { display_ = display; } // not counted; may be null

    // The board's view
    void showCell(int column, int row) override;
    void showFilled(int column, int row, bool animate, int height) override;
    void moveBlock(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void removeBlock(int column, int row, int value) override;
    void paintFlash(int x, int y) override;
    void hideHover() override;
    bool isSettled() const override;
    bool isAtRest() const;                               // no block glides, in any row
    void animateSpecials() override;

    // The level's effects and the game's steps
    void showSparkle(int column, int row);               // an empty cell's block shows the sparkle
    void stepSparkles();                                 // every tick of the fill: sparkle frames 31..34 advance by one
    void dropAway(bool emptyCells);                      // the shown blocks of empty (or filled) cells fall out
    void forgetEmptyFrames();                            // empty cells' frames back to 0, as new ones are
    void step();                                         // one tick of every glide

    // What each cell's block shows
    int frame(int column, int row) const { return cells_[index(column, row)].frame; }
    bool shown(int column, int row) const { return cells_[index(column, row)].shown; }
    int glideLeft(int column, int row) const { return cells_[index(column, row)].glide; }
    // The last removal's fly-away, drawn from the generator: its frame delay and its ticks.
    int flyAwayDelay() const { return flyAwayDelay_; }
    int flyAwayTicks() const { return flyAwayTicks_; }

private:
    struct Block {
        int frame = 0;
        bool shown = false;
        int glide = 0;                                   // ticks of the glide left
    };
    bool inside(int column, int row) const;
    size_t index(int column, int row) const { return static_cast<size_t>(row) * geometry_.columns + column; }
    Block& at(int column, int row) { return cells_[index(column, row)]; }
    int valueAt(int column, int row) const { return board_ ? board_->cell(column, row) : CellValue::empty; }
    void showValue(Block& block, int value);
    static void glide(Block& block, int ticks) { block.glide = ticks < 1 ? 1 : ticks; }

    const BoardGeometry geometry_;
    Random& random_;
    const Board* board_ = nullptr;
    BoardPicture* display_ = nullptr;
    std::vector<Block> cells_;
    int flyAwayDelay_ = 0;
    int flyAwayTicks_ = 0;
};

} // namespace brix
