// SPDX-License-Identifier: MIT
#pragma once

// What the player sees of the board. The board holds values and rules; every
// change it reports becomes a frame change, a glide, an explosion or a
// fly-away here. The display also runs the board's purely visual effects:
// the explosions, the hover highlight and the drop-away at the end of a
// level. It owns no game rules and draws nothing from the game's generator:
// each block's frame and the fly-aways' numbers are the board motion's, the
// game's side of the picture, which passes every change on to here.
//
// The cell sprites are children of the board container, which stands at
// (boardLeft, boardTop) on the screen; inside it, cell (c, r) is at
// (c * S, rowZeroTop - r * S - boardTop). A block that falls or slides is
// shown by the destination cell's sprite, which starts at the source cell
// and glides in; block sprites never change cells for good.
//
// Everything here runs with the game canvas monitor held, like the rules.

#include "game/Board.h"
#include "game/BoardMotion.h"
#include "game/BoardOwner.h"
#include "game/BoardPress.h"
#include "graphics/Image.h"
#include "runtime/Ref.h"

#include <vector>

namespace brix {

class AnimateSprite;
class FancyContainer;
class Image;
class Sprite;

// The sprites the display moves. Cell sprite sets are indexed by r * C + c.
struct BoardSprites {
    lang::Ref<FancyContainer> container;                 // the board container, parent of the cell sprites
    std::vector<lang::Ref<AnimateSprite>> blocks;        // one per cell; the frame is the cell's value
    std::vector<lang::Ref<AnimateSprite>> explosions;    // one per cell, over the block image
    std::vector<lang::Ref<AnimateSprite>> flyAways;      // one per cell, 5 x 7 frames
    lang::Ref<AnimateSprite> hover;                      // the highlight under the pointer (container coordinates)
    lang::Ref<AnimateSprite> paintFlash;                 // screen coordinates
    lang::Ref<Sprite> strip;                             // the incoming-row strip, screen coordinates
    // The keyboard's cell cursor and the danger warning; any may be absent
    // (data without their pictures): the cursor is then an outline, and
    // there is no glow.
    lang::Ref<Sprite> cursor;                            // container coordinates, over the blocks
    std::vector<lang::Ref<AnimateSprite>> dangerGlows;   // one per column, from the top of the board down
    lang::Ref<Image> stripImage;                         // the strip's own picture
    lang::Ref<Image> stripDangerImage;                   // the strip with its arrows in red
};

class BoardDisplay final : public BoardPicture {
public:
    static constexpr int boardTop = 17;                  // screen y of the board container
    static constexpr int blockFrames = 56;               // frames of the block image, one column
    static constexpr int flyAwayColumns = 5;
    static constexpr int flyAwayRows = 7;
    static constexpr int firstExplosionFrame = 36;       // colour k explodes through 36 + 5k .. 40 + 5k
    static constexpr int hoverAlpha = 80;
    static constexpr int glideTicks = 2;                 // a block moving one cell
    static constexpr int firstSparkleFrame = 31;         // the level-end fill's sparkle runs 31..35
    static constexpr int lastSparkleFrame = 35;

    // The motion must outlive the display.
    BoardDisplay(const BoardGeometry& geometry, const BoardMotion& motion);

    // Wiring (the screen builder makes the sprites, then the board)
    void setBoard(const Board* board);                   // the board whose values are shown; not counted
    // Takes the sprites over. Cell sets of the wrong size are dropped, so
    // that a damaged layout shows no board rather than reading past one.
    void setSprites(BoardSprites sprites);
    const BoardSprites& sprites() const { return sprites_; }
    // Makes the board container and its children in painting order: the
    // background (at 0, 0), the explosions (at their cells, hidden), the
    // blocks (hidden), the hover highlight (alpha 80, hidden) and the
    // fly-aways (alpha 80, frame 0, stepping 5 frames, hidden). The strip and
    // the paint flash are screen sprites and are left to the caller.
    static BoardSprites makeSprites(const BoardGeometry& geometry, Image* background, Image* blockImage,
        Image* hoverImage, Image* flyAwayImage);
    // Adds the cursor (the picture, else a plain 2-pixel outline) and the
    // danger glows (only with their picture) to the container, above
    // everything in it; the strip's red picture goes with them.
    static void addKeyboardSprites(BoardSprites& sprites, const BoardGeometry& geometry, Image* cursorImage,
        Image* dangerGlowImage, Image* stripDangerImage);

    // The board's view
    void showCell(int column, int row) override;
    void showFilled(int column, int row, bool animate, int height) override;
    void moveBlock(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void removeBlock(int column, int row, int value) override;
    void paintFlash(int x, int y) override;
    void hideHover() override;
    bool isSettled() const override;
    void animateSpecials() override;                     // the blocks take the motion's frames

    // Where a screen point lies on the strip over the incoming row.
    StripHit stripHit(int x, int y) const;

    // Visual operations
    void placeBlockSprite(AnimateSprite& sprite, int row, int column, bool glide) const; // at once, or gliding in 2 ticks
    void stepExplosions();                               // every third tick
    void forgetEmptyFrames() override;                   // empty cells' sprites back to frame 0, as new ones are
    void hoverBoard(int x, int y);                       // pointer movement while playing (screen point)
    void checkHover(bool playing);                       // every tick
    void dropAway(bool emptyCells) override;             // lets the shown sprites of empty (or filled) cells fall out

    // The keyboard's cell cursor. It marks a place in the playing rows, not
    // a block; while it shows, the highlight follows it instead of the mouse.
    void showCursor();                                   // where it was, else where the mouse's highlight was, else mid-board
    void hideCursor();                                   // the mouse takes over
    void moveCursor(int columns, int rows);              // shows it and moves it, kept inside the playing rows
    void cursorToColumn(int column);                     // shows it in that column (kept inside), same row
    bool cursorShown() const { return cursorShown_; }
    Cell cursorCell() const { return { cursorColumn_, cursorRow_ }; }
    void followCursor(bool playing);                     // every tick, after checkHover

    // The danger warning: the columns whose top cell holds a block glow,
    // pulsing, and the strip shows its red arrows; off hides it all.
    void showDanger(bool on, int tick);
    bool dangerShown() const { return dangerShown_; }
    static constexpr int dangerPulseTicks = 15;          // one pulse in half a second at 30 ticks a second
    static constexpr int dangerAlphaLow = 40;
    static constexpr int dangerAlphaHigh = 128;
    bool isAtRest() const;                               // no explosion runs (they step every third tick)
    bool finishPaintFlash();                             // hides a started flash once it is no longer pending; true when it did
    void showSparkle(int column, int row) override;      // the level-end fill: an empty cell's sprite shows the sparkle
    void stepSparkles() override;                        // every tick of the fill: sparkle frames 31..34 advance by one

    // Where cell (column, row) stands inside the board container.
    int cellX(int column) const { return column * geometry_.cellSize; }
    int cellY(int row) const { return geometry_.rowZeroTop - row * geometry_.cellSize - boardTop; }
    AnimateSprite* blockAt(int column, int row) const;   // none outside the grid or without sprites
    AnimateSprite* explosionAt(int column, int row) const;
    AnimateSprite* flyAwayAt(int column, int row) const;
    int hoverRow() const { return hoverRow_; }
    int hoverColumn() const { return hoverColumn_; }

    // The group preview: the cell a click (or the keyboard's press) would
    // act on now, the cursor's while it shows, else the highlighted one's;
    // outside the grid when neither shows. Then those cells' blocks lit,
    // every other block plain again.
    Cell pointedCell() const;
    void lightCells(const std::vector<Cell>& cells);
    bool isLit(int column, int row) const;
    static constexpr int litScale = 176;                 // the lit blocks' colour scale (128: plain)

private:
    AnimateSprite* cellSprite(const std::vector<lang::Ref<AnimateSprite>>& set, int column, int row) const;
    int valueAt(int column, int row) const;
    void showValue(AnimateSprite& block, int value);

    const BoardGeometry geometry_;
    const BoardMotion& motion_;
    const Board* board_ = nullptr;
    BoardSprites sprites_;
    int hoverRow_ = -1;
    int hoverColumn_ = -1;
    bool flashStarted_ = false;
    bool cursorShown_ = false;
    int cursorColumn_ = -1;
    int cursorRow_ = -1;
    bool dangerShown_ = false;
    std::vector<uint8_t> lit_;                           // column by column, as the board keeps its cells
    std::vector<uint8_t> litNext_;
};

} // namespace brix
