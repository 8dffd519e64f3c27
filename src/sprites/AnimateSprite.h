// SPDX-License-Identifier: MIT
#pragma once

// A sprite over a sheet of equally sized frames cut from one image, with a
// frame animation driven by the canvas tick and two tweens: a straight-line
// move to a target position and a fade to a target alpha, each over a given
// number of ticks.
//
// Frame f is the cell in column f mod columns and row f div columns. The
// animation adds `frame step` frames every `frame delay` ticks (every tick
// for 0); at the end of the range it wraps (looping), bounces (ping-pong,
// showing each end frame on two advances) or stops on the frame it showed.
//
// `isPending` is what the game waits on: it turns true when moveTo, fadeTo or
// a finite setAnimation starts and false on the first tick at which no move,
// fade or finite animation is running any more.

#include "sprites/Sprite.h"

namespace brix {

class AnimateSprite : public Sprite {
    LANG_CLASS(AnimateSprite, Sprite)

    static constexpr int maxGrid = 16384;                         // limit of columns and of rows

    AnimateSprite();                                              // no image, no frames
    AnimateSprite(Image* image, int columns, int rows);           // setFrames

    // Sprite operations
    bool init(std::span<Image* const> images, std::span<const int32_t> numbers) override;
    void paint(Graphics& g) override;                             // the current cell, clipped to it (and to the clip rectangle)
    bool step(int tick, lang::Rectangle& out) override;           // advance, tweens, then the dirty area
    bool isAtRest() const override;                               // also no frame animation, move or fade running
    void setLocation(int x, int y) override;                      // also the target position
    void moveBy(int dx, int dy) override;                         // also the target position
    lang::NonNullRef<Sprite> clone() const override;                     // at (0, 0), target position kept
    bool isOpaqueAt(int x, int y) const override;                 // in the current cell
    void setColorScales(int alpha, int red, int green, int blue) override; // also the target alpha

    // Frames and tweens
    virtual void setFrames(Image* image, int columns, int rows);  // columns and rows below 1 become 1
    virtual bool isPending() const { return pending_; }
    virtual void moveTo(int x, int y, int steps);                 // glide there over `steps` ticks (at least 1)
    virtual void fadeTo(int alpha, int steps);                    // steps -1 keeps the fade steps left; 0 becomes 1
    virtual int getTargetX() const { return targetX_; }
    virtual int getTargetY() const { return targetY_; }

    void setFrame(int frame);                                     // cut to 0..frame count - 1; invalidates on change
    int getFrame() const { return frame_; }
    int getFrameCount() const { return frameCount_; }
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    void setFrameDelay(int ticks) { frameDelay_ = ticks; }
    int getFrameDelay() const { return frameDelay_; }
    void setPingPong(bool on);                                    // also clears pending
    void setAnimation(int frameStep, bool looping);               // a finite animation (not looping, no ping-pong) is pending
    int getFrameStep() const { return frameStep_; }
    bool isLooping() const { return looping_; }
    int getMoveSteps() const { return moveSteps_; }
    int getFadeSteps() const { return fadeSteps_; }
    int getTargetAlpha() const { return targetAlpha_; }

protected:
    void copyAnimationTo(AnimateSprite& copy) const;              // the Sprite copy plus the frame and tween state
    void setGrid(int columns, int rows);                          // frame count, last frame and cell size from the image
    int frameColumn() const { return columns_ > 0 ? frame_ % columns_ : 0; }
    int frameRow() const { return columns_ > 0 ? frame_ / columns_ : 0; }

    int moveSteps_ = 0;
    int fadeSteps_ = 0;
    int frameCount_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int targetX_ = 0;
    int targetY_ = 0;
    int targetAlpha_ = 128;
    int frame_ = 0;
    int frameStep_ = 0;
    int frameDelay_ = 0;
    int lastFrame_ = -1;
    bool looping_ = true;
    bool pingPong_ = false;
    bool pending_ = false;
};

} // namespace brix
