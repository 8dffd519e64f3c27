// SPDX-License-Identifier: MIT
#pragma once

// A button: every state shows one frame of the sheet, or hides the button
// when the state's frame is -1. The game decides which mouse events lead to
// which state; the button only shows its state and answers hit tests.
//
//   state 0  inactive: never hit (often hidden)
//   state 1  normal
//   state 2  pressed or selected
//   state 3  second normal look (two-way buttons)
//   state 4  pressed or selected look of state 3

#include "sprites/AnimateSprite.h"

#include <array>

namespace brix {

class ButtonSprite : public AnimateSprite {
    LANG_CLASS(ButtonSprite, AnimateSprite)

    static constexpr int stateCount = 5;
    static constexpr int hidden = -1;                             // a state frame that hides the button

    ButtonSprite();                                               // state frames 0, 0, 0, -1, -1; state 0; hidden
    ButtonSprite(Image* image, int columns, int rows, int frame2, int frame1, int frame0, int frame3 = hidden,
        int frame4 = hidden);                                     // state 0; hidden

    // p: x, y, columns, rows, frame of state 2, of state 1, of state 0[, state]
    bool init(std::span<Image* const> images, std::span<const int32_t> numbers) override;
    void suspend() override;                                      // 2 falls back to 1 and 4 to 3; the image stays loaded

    void setState(int state);                                     // shows the state's frame or hides the button
    int getState() const { return state_; }
    void setEnabled(bool enabled) { setState(enabled ? 1 : 0); }
    int getStateFrame(int state) const;                           // -1 (hidden) for states outside 0..4
    virtual bool hitTest(int x, int y) const { return state_ != 0 && contains(x, y); }

private:
    std::array<int, stateCount> stateFrames_ { 0, 0, 0, hidden, hidden };
    int state_ = 0;
};

} // namespace brix
