// SPDX-License-Identifier: MIT
#pragma once

// What the board calls out to. The board holds values and rules only; what the
// player sees of a change goes to a BoardView (the board display), and sounds,
// points and the level's numbers come through its BoardOwner (the game).
// Every call arrives with the game canvas monitor held, like the board's own
// operations.

#include "resources/Sounds.h"

namespace brix {

// A point on the screen, in pixels.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The display side: shows each change the rules make, in the order they make it.
class BoardView {
public:
    virtual ~BoardView() = default;
    virtual void showCell(int column, int row) = 0;                           // the cell's value changed; hide it when empty
    virtual void showFilled(int column, int row, bool animate, int height) = 0; // filled by fillBoard (height: the fill's H)
    virtual void moveBlock(int fromColumn, int fromRow, int toColumn, int toRow) = 0; // the value already stands at the destination
    virtual void removeBlock(int column, int row, int value) = 0;             // called before the cell is emptied
    virtual void paintFlash(int x, int y) = 0;                                // a paint block was clicked at this screen point
    virtual void hideHover() = 0;                                             // a click hit a block
    virtual bool isSettled() const = 0;                                       // no block movement is still being shown
    virtual void animateSpecials() = 0;                                       // per playing tick; may draw from the game's generator
};

// The level's numbers that the board reads (set by the level logic).
struct BoardLevel {
    int level = 1;           // 1 and up
    int colourCount = 3;     // colours in play, 3 or 4
    int cellInterval = 12;   // ticks between two incoming cells
    int fillHeight = 5;      // a fill fills rows 1..fillHeight-1
};

// The game side: sounds, points, row counting and the level's numbers.
class BoardOwner {
public:
    virtual ~BoardOwner() = default;
    virtual void playSound(Sound sound) = 0;
    virtual void scoreRemoval(int count, bool wasGroup, int x, int y) = 0;    // points for a removal; (x, y): the pointer
    virtual void boardClearBonus() = 0;                                       // a removal emptied the playing rows
    virtual bool rowPushed() = 0;                                             // counts a push; true when the level is finished
    virtual void stepBonusStage() = 0;                                        // the bonus-stage clock, run instead of the incoming row
    virtual bool inBonusStage() const = 0;
    virtual BoardLevel boardLevel() const = 0;
    // The value of a cell that fillBoard fills. index counts the filled cells
    // of this fill in fill order (rows upwards, each row left to right), 0 for
    // the first, so a pattern can start afresh with each fill. Normally a
    // plain colour drawn from the game's generator; a bonus stage's pattern.
    virtual int fillColour(int column, int row, int index) = 0;
};

// Told of every input the board takes, before it acts on it: what a
// recording of the game writes down.
class BoardInputListener {
public:
    virtual ~BoardInputListener() = default;
    virtual void cellClicked(int column, int row) = 0;                        // a cell of the grid
    virtual void incomingPushed() = 0;                                        // the incoming row is filled and pushed
};

} // namespace brix
