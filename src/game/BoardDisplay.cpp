// SPDX-License-Identifier: MIT
#include "game/BoardDisplay.h"

#include "sprites/AnimateSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/OutlineSprite.h"

#include <algorithm>

namespace brix {

// Shows the board's values on one set of sprites per cell and moves, hides or recolours those
// sprites as changes arrive through the board callbacks. Sprites and board must both be set before
// cells appear; until then blockAt gives null and valueAt gives empty, so the cell methods do
// nothing. BoardMotion updates its own numbers before it calls in here, which is why removeBlock
// and animateSpecials can read them at once. The mouse and the keyboard cursor share one highlight
// sprite and one hover position, and whichever wrote last owns it.
BoardDisplay::BoardDisplay(const BoardGeometry& geometry, const BoardMotion& motion)
    : geometry_(geometry)
    , motion_(motion)
{
}

void BoardDisplay::setBoard(const Board* board) { board_ = board; }

void BoardDisplay::setSprites(BoardSprites sprites)
{
    // The cast comes before the multiplication so that the product is computed as size_t. Only the
    // three per-cell sets are measured; the sprites in a set that passes must be non-null, because
    // the stepping loops use them untested.
    const size_t cells = static_cast<size_t>(geometry_.rows) * geometry_.columns;
    for (auto* set : { &sprites.blocks, &sprites.explosions, &sprites.flyAways })
        if (set->size() != cells)
            set->clear();
    sprites_ = std::move(sprites);
}

BoardSprites BoardDisplay::makeSprites(const BoardGeometry& geometry, Image* background, Image* blockImage,
    Image* hoverImage, Image* flyAwayImage)
{
    BoardSprites s;
    const int size = geometry.cellSize;
    s.container = lang::make<FancyContainer>(geometry.columns * size, geometry.baseY() - 2);
    s.container->setLocation(geometry.boardLeft, boardTop);

    auto backdrop = lang::make<Sprite>();
    backdrop->setImage(background);
    s.container->add(backdrop.get());

    auto block = lang::make<AnimateSprite>(blockImage, 1, blockFrames);
    block->setVisible(false);
    const int cells = geometry.rows * geometry.columns;
    // Index i counts cells row by row from row 0, the same order cellSprite uses. With 10 columns
    // and cells of 20, i = 23 is column 3, row 2, at x = 60 and 40 pixels above row 0.
    auto cellX = [&](int i) { return (i % geometry.columns) * size; };
    auto cellY = [&](int i) { return geometry.rowZeroTop - (i / geometry.columns) * size - boardTop; };
    for (int i = 0; i < cells; ++i) {
        // Only clones join the container; the template itself does not. The clones get no
        // setVisible call of their own, so they depend on clone to carry over the hidden state.
        lang::Ref<Sprite> copy = block->clone();
        auto explosion = lang::Ref<AnimateSprite>(static_cast<AnimateSprite*>(copy.get()));
        explosion->setLocation(cellX(i), cellY(i));
        s.container->add(explosion.get());
        s.explosions.push_back(explosion);
    }
    for (int i = 0; i < cells; ++i) {
        lang::Ref<Sprite> copy = block->clone();
        auto blockCopy = lang::Ref<AnimateSprite>(static_cast<AnimateSprite*>(copy.get()));
        blockCopy->setLocation(cellX(i), cellY(i));
        s.container->add(blockCopy.get());
        s.blocks.push_back(blockCopy);
    }

    s.hover = lang::make<AnimateSprite>(hoverImage, 1, 1);
    s.hover->setColorScales(hoverAlpha, 128, 128, 128);
    s.hover->setVisible(false);
    s.container->add(s.hover.get());

    auto flyAway = lang::make<AnimateSprite>(flyAwayImage, flyAwayColumns, flyAwayRows);
    flyAway->setVisible(false);
    for (int i = 0; i < cells; ++i) {
        lang::Ref<Sprite> copy = flyAway->clone();
        auto flying = lang::Ref<AnimateSprite>(static_cast<AnimateSprite*>(copy.get()));
        flying->setColorScales(hoverAlpha, 128, 128, 128);
        flying->setFrame(0);
        // Five is also the number of fly-away columns, so a sprite started at frame 3 goes on to
        // 8, 13 and so on, and keeps to its own colour's frames.
        flying->setAnimation(5, false);
        s.container->add(flying.get());
        s.flyAways.push_back(flying);
    }
    return s;
}

void BoardDisplay::addKeyboardSprites(BoardSprites& s, const BoardGeometry& geometry, Image* cursorImage,
    Image* dangerGlowImage, Image* stripDangerImage)
{
    // Must follow makeSprites, which creates the container, and the caller must have filled in the
    // strip by then if its danger picture is wanted.
    if (!s.container)
        return;
    if (dangerGlowImage && dangerGlowImage->getWidth() > 0) {
        auto glow = lang::make<AnimateSprite>(dangerGlowImage, 1, 1);
        glow->setVisible(false);
        for (int column = 0; column < geometry.columns; ++column) {
            lang::Ref<Sprite> copy = glow->clone();
            auto sprite = lang::Ref<AnimateSprite>(static_cast<AnimateSprite*>(copy.get()));
            // Centred on the column, from the board's top edge down.
            sprite->setLocation(column * geometry.cellSize + (geometry.cellSize - sprite->getWidth()) / 2, 0);
            s.container->add(sprite.get());
            s.dangerGlows.push_back(sprite);
        }
    }
    if (s.strip) {
        // Kept so that showDanger can put the normal picture back when the warning ends.
        s.stripImage = lang::Ref(s.strip->getImage());
        if (stripDangerImage && stripDangerImage->getWidth() > 0)
            s.stripDangerImage = lang::Ref(stripDangerImage);
    }
    if (cursorImage && cursorImage->getWidth() > 0) {
        auto cursor = lang::make<Sprite>();
        cursor->setImage(cursorImage);
        s.cursor = cursor;
    } else {
        // A plain bright frame where the data has no picture for it.
        s.cursor = lang::make<OutlineSprite>(geometry.cellSize, geometry.cellSize, Color(255, 255, 255), 2, Color(), 0);
    }
    s.cursor->setVisible(false);
    s.container->add(s.cursor.get());
}

AnimateSprite* BoardDisplay::cellSprite(const std::vector<lang::Ref<AnimateSprite>>& set, int column, int row) const
{
    // Column and row are tested separately because a bad column could still give a valid index:
    // with 10 columns, (10, 0) would land on index 10, the sprite of cell (0, 1).
    if (column < 0 || column >= geometry_.columns || row < 0 || row >= geometry_.rows)
        return nullptr;
    const size_t index = static_cast<size_t>(row) * geometry_.columns + column;
    // Catches sets that setSprites emptied, and the time before any sprites are set.
    return index < set.size() ? set[index].get() : nullptr;
}

AnimateSprite* BoardDisplay::blockAt(int column, int row) const { return cellSprite(sprites_.blocks, column, row); }

AnimateSprite* BoardDisplay::explosionAt(int column, int row) const
{
    return cellSprite(sprites_.explosions, column, row);
}

AnimateSprite* BoardDisplay::flyAwayAt(int column, int row) const { return cellSprite(sprites_.flyAways, column, row); }

int BoardDisplay::valueAt(int column, int row) const
{
    // The coordinates go to the board unchecked. showCell and showFilled ask blockAt for a sprite
    // first, which proves the cell lies inside the grid.
    return board_ ? board_->cell(column, row) : CellValue::empty;
}

// Takes row before column, the reverse of the cell methods around it, so arguments are easily
// swapped without a compile error.
void BoardDisplay::placeBlockSprite(AnimateSprite& sprite, int row, int column, bool glide) const
{
    if (glide)
        sprite.moveTo(cellX(column), cellY(row), glideTicks);
    else
        sprite.setLocation(cellX(column), cellY(row));
}

void BoardDisplay::showValue(AnimateSprite& block, int value)
{
    // A hidden block keeps its last frame; forgetEmptyFrames is what resets it.
    if (!CellValue::isBlock(value)) {
        block.setVisible(false);
        return;
    }
    block.setFrame(value);
    block.setVisible(true);
}

void BoardDisplay::showCell(int column, int row)
{
    if (AnimateSprite* block = blockAt(column, row))
        showValue(*block, valueAt(column, row));
}

// Starts the sprite height rows lower and allows four ticks a row. For row 2 and height 3 it
// starts at row -1, just below the grid, and glides for 12 ticks. BoardMotion counts the same 4 *
// height, and the two must stay equal.
void BoardDisplay::showFilled(int column, int row, bool animate, int height)
{
    AnimateSprite* block = blockAt(column, row);
    if (!block)
        return;
    const int value = valueAt(column, row);
    showValue(*block, value);
    if (animate && CellValue::isBlock(value)) {
        // The blocks rise into place from below, all arriving together.
        block->setLocation(cellX(column), cellY(row - height));
        block->moveTo(cellX(column), cellY(row), 4 * height);
    } else {
        placeBlockSprite(*block, row, column, false);
    }
}

void BoardDisplay::moveBlock(int fromColumn, int fromRow, int toColumn, int toRow)
{
    AnimateSprite* from = blockAt(fromColumn, fromRow);
    AnimateSprite* to = blockAt(toColumn, toRow);
    if (!from || !to)
        return;
    // The picture comes from the source sprite, not from the board's values, so the move looks the
    // same whether or not the board has already updated its cells, and an animated block keeps its
    // current frame.
    to->setFrame(from->getFrame());
    // The destination sprite is put over the source before the source is hidden, then glides home.
    // Without this step it would glide from wherever it last stood.
    placeBlockSprite(*to, fromRow, fromColumn, false);
    from->setVisible(false);
    placeBlockSprite(*to, toRow, toColumn, true);
    to->setVisible(true);
}

void BoardDisplay::removeBlock(int column, int row, int value)
{
    AnimateSprite* block = blockAt(column, row);
    if (!block)
        return;
    // Values 0 to 3 are the ones with an explosion of their own. Value 2 starts at 36 + 10 = frame
    // 46.
    const bool plain = value >= 0 && value <= 3;
    AnimateSprite* explosion = explosionAt(column, row);
    if (plain && explosion)
        explosion->setFrame(firstExplosionFrame + 5 * value);

    if (AnimateSprite* flyAway = flyAwayAt(column, row)) {
        // A colour-clear block flies away in the frame of its colour. Frame 0 is skipped, so
        // colour 2 starts at frame 3.
        if (value >= 0 && value <= CellValue::lastColourClear)
            flyAway->setFrame(1 + (plain ? value : CellValue::colourOfColourClear(value)));
        const int x = block->getX() - 20;
        flyAway->setLocation(x, block->getY());
        // Delay and duration were drawn by BoardMotion just before it passed this removal on. A
        // direct call would reuse the numbers of an earlier removal.
        flyAway->setFrameDelay(motion_.flyAwayDelay());
        flyAway->setAnimation(5, false);
        // The x stays the same, so the sprite rises straight up until it is 80 pixels above the
        // container's top.
        flyAway->moveTo(x, -80, motion_.flyAwayTicks());
        flyAway->setVisible(true);
    }

    // Explosions are painted beneath the blocks, so hiding the block is what uncovers this one.
    if (plain && explosion)
        explosion->setVisible(true);
    block->setVisible(false);
}

void BoardDisplay::paintFlash(int x, int y)
{
    AnimateSprite* flash = sprites_.paintFlash.get();
    if (!flash)
        return;
    flash->setLocation(x - 87, y - 90);
    flash->setFrame(0);
    flash->setFrameDelay(2);
    flash->setAnimation(1, false);
    flash->setVisible(true);
    // Tells finishPaintFlash that a flash is waiting to be ended. A second flash before that
    // simply restarts the sprite.
    flashStarted_ = true;
}

bool BoardDisplay::finishPaintFlash()
{
    AnimateSprite* flash = sprites_.paintFlash.get();
    // Without the flag an idle flash would be reported as finished on every call; with it, each
    // finished flash gives true once.
    if (!flashStarted_ || !flash || flash->isPending())
        return false;
    flash->setVisible(false);
    flashStarted_ = false;
    return true;
}

void BoardDisplay::showSparkle(int column, int row)
{
    AnimateSprite* block = blockAt(column, row);
    if (!block)
        return;
    // The sprite may have been left elsewhere by an earlier glide or drop, so it is put back on
    // its cell first. The board's value stays empty, so dropAway(true) picks this sprite up.
    placeBlockSprite(*block, row, column, false);
    block->setFrame(firstSparkleFrame);
    block->setVisible(true);
}

void BoardDisplay::stepSparkles()
{
    for (const auto& block : sprites_.blocks) {
        const int frame = block->getFrame();
        // Frame 35 is not advanced, so a sparkle started at 31 reaches it after four calls and
        // stays there.
        if (block->isVisible() && frame >= firstSparkleFrame && frame < lastSparkleFrame)
            block->setFrame(frame + 1);
    }
}

void BoardDisplay::hideHover()
{
    if (sprites_.hover)
        sprites_.hover->setVisible(false);
}

bool BoardDisplay::isSettled() const { return motion_.isSettled(); }

StripHit BoardDisplay::stripHit(int x, int y) const
{
    Sprite* strip = sprites_.strip.get();
    if (!strip || !strip->isVisible() || !strip->contains(x, y))
        return StripHit::none;
    // The top four pixel lines, offsets 0 to 3 from the strip's y, count as upper; offset 4 and
    // beyond count as lower.
    return y > strip->getY() + 3 ? StripHit::lower : StripHit::upper;
}

void BoardDisplay::animateSpecials()
{
    for (int row = 0; row < geometry_.rows; ++row)
        for (int column = 0; column < geometry_.columns; ++column)
            if (AnimateSprite* block = blockAt(column, row))
                block->setFrame(motion_.frame(column, row));
}

void BoardDisplay::forgetEmptyFrames()
{
    // As the motion's frames are.
    for (int row = 0; row < geometry_.rows; ++row)
        for (int column = 0; column < geometry_.columns; ++column)
            if (AnimateSprite* block = blockAt(column, row); block && !CellValue::isBlock(valueAt(column, row)))
                block->setFrame(0);
}

bool BoardDisplay::isAtRest() const
{
    for (const auto& explosion : sprites_.explosions)
        if (explosion->isVisible() && explosion->getFrame() >= firstExplosionFrame)
            return false;
    return true;
}

void BoardDisplay::stepExplosions()
{
    for (const auto& explosion : sprites_.explosions) {
        if (!explosion->isVisible())
            continue;
        const int frame = explosion->getFrame();
        if (frame < firstExplosionFrame)
            continue;
        // The offset within a colour's five frames decides the end. Colour 2 runs 46 to 50, and at
        // 50 the offset 14 % 5 = 4 hides it. A hidden explosion keeps that frame, which is why
        // visibility is tested first.
        if ((frame - firstExplosionFrame) % 5 == 4)
            explosion->setVisible(false);
        else
            explosion->setFrame(frame + 1);
    }
}

void BoardDisplay::hoverBoard(int x, int y)
{
    AnimateSprite* hover = sprites_.hover.get();
    if (!hover || !board_)
        return;
    const auto [column, row] = cellAt(geometry_, { x, y });
    // Row 0 counts as outside here, so the highlight never settles on it.
    if (column < 0 || column >= geometry_.columns || row < 1 || row >= geometry_.rows) {
        hover->setVisible(false);
        return;
    }
    AnimateSprite* block = blockAt(column, row);
    // Over an empty cell the highlight stays on the block it last marked; only leaving the playing
    // rows hides it here.
    if (!block || !CellValue::isBlock(valueAt(column, row)))
        return;
    hover->setLocation(block->getX(), block->getY());
    hoverRow_ = row;
    hoverColumn_ = column;
    hover->setVisible(true);
}

void BoardDisplay::checkHover(bool playing)
{
    AnimateSprite* hover = sprites_.hover.get();
    if (!hover)
        return;
    AnimateSprite* block = blockAt(hoverColumn_, hoverRow_);
    // This runs even when not playing, so a highlight does not outlive the block under it. Before
    // the first hover the position is (-1, -1) and blockAt gives null.
    if (hover->isVisible() && (!block || !block->isVisible()))
        hover->setVisible(false);
    if (!playing || !block)
        return;
    const bool inPlayingRows = hoverRow_ >= 1 && hoverRow_ < geometry_.rows;
    // Reads the sprite's current position rather than the cell's, so the highlight travels with a
    // block that is still gliding.
    if (inPlayingRows && CellValue::isBlock(valueAt(hoverColumn_, hoverRow_)) && CellValue::isBlock(valueAt(0, 0)))
        hover->setLocation(block->getX(), block->getY());
}

Cell BoardDisplay::pointedCell() const
{
    if (cursorShown_)
        return { cursorColumn_, cursorRow_ };
    // Visibility is tested because the stored hover position survives hiding.
    if (sprites_.hover && sprites_.hover->isVisible())
        return { hoverColumn_, hoverRow_ };
    return {};
}

bool BoardDisplay::isLit(int column, int row) const
{
    // This index runs column by column, unlike the sprite sets. With 12 rows, (2, 3) is 27. It is
    // computed before the range test but used only after it.
    const size_t i = static_cast<size_t>(column) * geometry_.rows + row;
    return column >= 0 && row >= 0 && column < geometry_.columns && row < geometry_.rows && i < lit_.size() && lit_[i];
}

void BoardDisplay::lightCells(const std::vector<Cell>& cells)
{
    const size_t count = static_cast<size_t>(geometry_.rows) * geometry_.columns;
    // Resized rather than cleared, because the old marks are needed for the comparison below; new
    // entries start at 0. An empty list therefore unlights everything.
    lit_.resize(count);
    litNext_.assign(count, 0);
    for (const Cell& c : cells)
        if (c.column >= 0 && c.row >= 0 && c.column < geometry_.columns && c.row < geometry_.rows)
            litNext_[static_cast<size_t>(c.column) * geometry_.rows + c.row] = 1;
    // Only the blocks whose look changes are touched: each repaints.
    for (int column = 0; column < geometry_.columns; ++column) {
        for (int row = 0; row < geometry_.rows; ++row) {
            const size_t i = static_cast<size_t>(column) * geometry_.rows + row;
            if (lit_[i] == litNext_[i])
                continue;
            lit_[i] = litNext_[i];
            if (AnimateSprite* block = blockAt(column, row)) {
                const int scale = lit_[i] ? litScale : 128;
                // The light belongs to the cell's sprite, and moveBlock copies only the frame.
                // After blocks move, the lit cells stay put until the next call.
                block->setColorScales(128, scale, scale, scale);
            }
        }
    }
}

void BoardDisplay::showCursor()
{
    // A negative column means the cursor has never been placed. It must be set before moveCursor
    // is called, or the two would call each other endlessly.
    if (cursorColumn_ < 0) {
        const bool fromHover = sprites_.hover && sprites_.hover->isVisible() && hoverRow_ >= 1;
        cursorColumn_ = fromHover ? hoverColumn_ : geometry_.columns / 2;
        cursorRow_ = fromHover ? hoverRow_ : 1;
    }
    moveCursor(0, 0);
}

void BoardDisplay::hideCursor()
{
    // Leaving early protects the mouse's own highlight when the cursor is not in use.
    if (!cursorShown_)
        return;
    cursorShown_ = false;
    if (sprites_.cursor)
        sprites_.cursor->setVisible(false);
    hideHover();
}

void BoardDisplay::moveCursor(int columns, int rows)
{
    // The first key press only reveals the cursor; its step is dropped.
    if (cursorColumn_ < 0) {
        showCursor();
        return;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. Rows start at 1, so the cursor cannot enter row 0.
    cursorColumn_ = std::clamp(cursorColumn_ + columns, 0, std::max(geometry_.columns - 1, 0));
    cursorRow_ = std::clamp(cursorRow_ + rows, 1, std::max(geometry_.rows - 1, 1));
    cursorShown_ = true;
    if (Sprite* cursor = sprites_.cursor.get()) {
        // A picture larger than a cell stands centred on it.
        const int dx = (geometry_.cellSize - cursor->getWidth()) / 2;
        const int dy = (geometry_.cellSize - cursor->getHeight()) / 2;
        cursor->setLocation(cellX(cursorColumn_) + dx, cellY(cursorRow_) + dy);
        cursor->setVisible(true);
    }
    followCursor(true);
}

void BoardDisplay::cursorToColumn(int column)
{
    // Placing the cursor first gives the subtraction a real column; otherwise moveCursor would
    // drop the step. An out-of-range column is clamped there.
    if (cursorColumn_ < 0)
        showCursor();
    moveCursor(column - cursorColumn_, 0);
}

void BoardDisplay::followCursor(bool playing)
{
    AnimateSprite* hover = sprites_.hover.get();
    if (!cursorShown_ || !hover)
        return;
    AnimateSprite* block = blockAt(cursorColumn_, cursorRow_);
    if (!playing || !block || !block->isVisible() || !CellValue::isBlock(valueAt(cursorColumn_, cursorRow_))) {
        hover->setVisible(false);
        return;
    }
    // Overwrites the mouse's position, so checkHover follows the cursor's block as well.
    hoverRow_ = cursorRow_;
    hoverColumn_ = cursorColumn_;
    hover->setLocation(block->getX(), block->getY());
    hover->setVisible(true);
}

void BoardDisplay::showDanger(bool on, int tick)
{
    // Repeated calls with off cost nothing, while the first one after a warning runs through and
    // restores the strip and glows.
    if (!on && !dangerShown_)
        return;
    dangerShown_ = on;
    if (sprites_.strip && sprites_.stripDangerImage) {
        Image* wanted = on ? sprites_.stripDangerImage.get() : sprites_.stripImage.get();
        if (sprites_.strip->getImage() != wanted)
            sprites_.strip->setImage(wanted);
    }
    // A triangle wave between the two alphas, one pulse every dangerPulseTicks.
    const int half = dangerPulseTicks / 2;
    const int phase = tick % dangerPulseTicks;
    const int rise = phase <= half ? phase : dangerPulseTicks - phase;
    // With a pulse of 15 ticks, half is 7: phases 0 to 7 rise and 8 to 14 fall from 7 to 1. Rise 3
    // gives 40 + 88 * 3 / 7 = 77, and rise 7 gives the full 128. The tick must not be negative, or
    // the phase would be too.
    const int alpha = dangerAlphaLow + (dangerAlphaHigh - dangerAlphaLow) * rise / std::max(half, 1);
    const int top = geometry_.rows - 1;
    for (size_t column = 0; column < sprites_.dangerGlows.size(); ++column) {
        AnimateSprite& glow = *sprites_.dangerGlows[column];
        const bool atRisk = on && CellValue::isBlock(valueAt(static_cast<int>(column), top));
        if (atRisk && glow.getAlpha() != alpha)
            glow.setColorScales(alpha, 128, 128, 128);
        glow.setVisible(atRisk);
    }
}

void BoardDisplay::dropAway(bool emptyCells)
{
    // Two cells beyond baseY, which is past the container's own height.
    const int bottom = geometry_.baseY() + 2 * geometry_.cellSize;
    for (int column = 0; column < geometry_.columns; ++column)
        for (int row = 0; row < geometry_.rows; ++row) {
            AnimateSprite* block = blockAt(column, row);
            if (!block || !block->isVisible())
                continue;
            if (CellValue::isBlock(valueAt(column, row)) == emptyCells)
                continue;
            // Higher rows take longer: row 0 falls in 4 ticks, row 5 in 24. The sprites stay
            // visible at the bottom, and BoardMotion counts the same ticks.
            block->moveTo(block->getX(), bottom, 4 * row + 4);
        }
}

} // namespace brix
