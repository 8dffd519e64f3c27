// SPDX-License-Identifier: MIT
#pragma once

// The grid of blocks and the rules of play: what a click removes, how blocks
// fall and columns close toward the middle, how the incoming row at the bottom
// fills block by block and is pushed up, and when the board overflows.
//
// Coordinates are (column, row). Column 0 is leftmost; row 0 is the incoming
// row at the bottom, rows 1..rows-1 are the playing rows, numbered upwards.
// The board knows nothing of sprites, threads or files: every change goes out
// through its BoardView and BoardOwner, in the order the rules make it. It is
// not locked; the game calls it with the canvas monitor held.

#include "game/BoardOwner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brix {

class Random;

// What the layout numbers may hold. Within these bounds no sum or product
// the screen and the board make of them can overflow.
namespace layoutBounds {
constexpr int maxPosition = 16384;                // a position lies within -maxPosition..maxPosition
constexpr int screenWidth = 640;                  // the game's screen, which a board must fit
constexpr int screenHeight = 480;
void cut(std::span<int32_t> numbers);             // every number into -maxPosition..maxPosition
} // namespace layoutBounds

// The board's place on the screen: the first five layout numbers.
struct BoardGeometry {
    static constexpr int maxCells = 256;          // limit of rows and of columns
    static constexpr int maxBoardCells = 2048;    // limit of rows x columns: three sprites each, every tick

    int rows = 0;                                 // R, the incoming row included
    int columns = 0;                              // C
    int cellSize = 0;                             // S, width and height of a cell in pixels
    int boardLeft = 0;                            // x0, screen x of the left edge of column 0
    int rowZeroTop = 0;                           // y0, screen y of the top edge of row 0

    int boardRight() const { return boardLeft + columns * cellSize; }
    int baseY() const { return rowZeroTop + cellSize - 1; }   // the lowest pixel of row 0
    // 1..maxCells rows and columns, at most maxBoardCells cells of at least
    // 1 pixel, no wider or higher than the screen, placed within the
    // position bounds.
    bool isValid() const;

    // The geometry of a layout list: nullopt unless the list holds more than
    // 8 numbers and the first five make a valid board.
    static std::optional<BoardGeometry> fromLayout(std::span<const int32_t> numbers);
};

// A place on the grid. It may lie outside it: the rules treat such a cell as
// empty.
struct Cell {
    int column = -1;
    int row = -1;
    bool operator==(const Cell&) const = default;
};

// Cell values. A value is also the frame of the block image that shows it.
struct CellValue {
    static constexpr int empty = -1;
    static constexpr int colours = 4;             // the plain colours are 0..3
    static constexpr int firstColourClear = 4;    // colour k's colour-clear block is 4 + 5k ...
    static constexpr int colourClearFrames = 5;   // ... and its frames run to 8 + 5k
    static constexpr int lastColourClear = 23;
    static constexpr int stone = 24;
    static constexpr int paint = 25;
    static constexpr int bomb = 26;               // stored as 26; frames run to 30
    static constexpr int lastBomb = 30;
    static constexpr int sparkle = 31;            // the level-end fill (frames 31..35)
    static constexpr int flashing = 33;           // a cell of a running paint effect

    static constexpr bool isBlock(int v) { return v != empty; }
    static constexpr bool isColourClear(int v) { return v >= firstColourClear && v <= lastColourClear; }
    static constexpr bool isBomb(int v) { return v >= bomb && v <= lastBomb; }
    static constexpr int colourClear(int colour) { return firstColourClear + colourClearFrames * colour; }
    static constexpr int colourOfColourClear(int v) { return (v - firstColourClear) / colourClearFrames; }
    // Whether a block of value v joins a group (or a colour clear) of colour k:
    // the plain colour itself, any bomb, or a colour-clear block of that colour.
    static constexpr bool joinsColour(int v, int k)
    {
        return v == k || isBomb(v) || (v >= colourClear(k) && v < colourClear(k) + colourClearFrames);
    }
};

// What a push of the incoming row led to.
enum class PushResult {
    continuePlaying,
    overflow,        // a block stood in the top row: the game is over
    levelFinished,   // the owner's row count says the level is done
};

class Board {
public:
    // Which kinds of removal the current click used.
    struct RemovalKinds {
        bool paint = false;
        bool bomb = false;
        bool group = false;
        bool colourClear = false;
    };
    static constexpr int paintListSize = 13;      // every cell within distance 2

    // The geometry must be valid. The generator is the game's one stream, the
    // same the display draws from; all three references must outlive the board.
    Board(const BoardGeometry& geometry, Random& random, BoardView& view, BoardOwner& owner);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // State
    const BoardGeometry& geometry() const { return geometry_; }
    int rows() const { return geometry_.rows; }
    int columns() const { return geometry_.columns; }
    bool contains(int column, int row) const;
    int cell(int column, int row) const;                // CellValue::empty outside the grid
    void setCell(int column, int row, int value);       // no display call; ignored outside the grid
    bool isMarked(int column, int row) const;
    int incomingCount() const { return incomingCount_; }
    int incomingDelay() const { return incomingDelay_; }
    void setIncomingDelay(int ticks) { incomingDelay_ = ticks; }
    int pushCount() const { return pushes_; }          // rows pushed since the board was made
    bool isFalling() const { return falling_; }
    bool isClosing() const { return closing_; }
    int closeSteps() const { return closeSteps_; }
    void stopMovement();                                // clears falling and closing (the get-ready countdown)
    void startGame();                                   // the state a new board has, so a game follows from its seed alone
    RemovalKinds removalKinds() const { return used_; }
    bool paintActive() const { return paintActive_; }
    int paintCountdown() const { return paintCountdown_; }
    const std::array<Cell, paintListSize>& paintList() const { return paintList_; }

    // Play
    int fillBoard(bool animate);                        // a level's board; returns the get-ready ticks (4·H animated, else 0)
    // A press on a cell while playing. The pointer only travels on to the
    // paint flash and the points popup; the rules never read it.
    void click(Cell clicked, ScreenPoint pointer);
    void pushNow();                                     // fill the incoming row now and push (not in a bonus stage)
    void setInputListener(BoardInputListener* listener) { inputListener_ = listener; } // not counted; may be null
    PushResult stepPlaying();                           // the board's part of one playing tick
    void stepPaint();                                   // the paint effect's step; nothing unless it is active
    bool nextPushOverflows() const;                     // a block stands in the top row: the danger of the danger sound

    // A preview of a click, made on a copy of the board: the cells, the
    // paint effect's list and its running state from another board of the
    // same geometry; then the marks of what a click on the cell would
    // remove, by the very rules click uses, and their count (0, no marks,
    // when it would remove nothing). Neither calls the view or the owner.
    void copyCellsFrom(const Board& other);
    int markWhatAClickRemoves(Cell cell);

    // The rules' steps (each as one rule of the game; click and stepPlaying compose them)
    void findGroup(int column, int row, int colour);    // marks the group of the colour through (column, row)
    void markColour(int colour);                        // marks every block of the colour, bombs included
    void markBlast(int column, int row);                // marks every block within the bomb's disk
    void startPaint(int column, int row);               // recolours the paint block, lists its neighbours
    int countMarked() const;
    void clearMarks();
    void removeMarked();                                // row by row from the bottom, left to right
    bool gravityStep();                                 // one pass, every block down at most one row; closes columns when none moved
    bool closeColumnsStep();                            // one column inward on each side with a gap
    bool boardIsEmpty() const;                          // the playing rows hold no block
    void addIncomingCell();                             // the next cell of the incoming row; nothing when the row is full
    PushResult pushRow();

private:
    int& at(int column, int row) { return cells_[index(column, row)]; }
    int at(int column, int row) const { return cells_[index(column, row)]; }
    size_t index(int column, int row) const { return static_cast<size_t>(column) * rows() + row; }
    void mark(int column, int row) { marks_[index(column, row)] = 1; }
    bool columnIsEmpty(int column) const;               // rows 1..R-1
    bool closeSide(int start, int direction);           // one side of closeColumnsStep; true when it found a gap
    bool isPaintListed(int column, int row) const;
    bool isHeldBack(int column, int row) const;         // a click does nothing there while paint runs
    void markRemoval(int column, int row, int value);   // a group, a colour clear or a bomb's disk
    bool removes(int count) const;                      // the marks make a removal
    int drawColour();                                   // nextInt(colourCount - 1)
    int chooseIncomingValue();

    const BoardGeometry geometry_;
    Random& random_;
    BoardView& view_;
    BoardOwner& owner_;
    BoardInputListener* inputListener_ = nullptr;

    std::vector<int> cells_;                            // column by column, R values each
    std::vector<uint8_t> marks_;
    std::vector<Cell> searchStack_;                      // findGroup's, kept for its storage
    int incomingCount_ = 0;
    int incomingDelay_ = 0;
    bool falling_ = false;
    bool closing_ = false;
    int closeSteps_ = 0;
    RemovalKinds used_;

    std::array<Cell, paintListSize> paintList_ {};
    bool paintActive_ = false;
    int paintCountdown_ = 0;

    int pushes_ = 0;
    int plainSinceSpecial_ = 0;
    int plainSinceBomb_ = 0;
    int plainSinceColourClear_ = 0;
};

} // namespace brix
