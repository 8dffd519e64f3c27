// SPDX-License-Identifier: MIT
#include "sprites/ButtonSprite.h"

namespace brix {

// Turns a state number into what the sheet shows. setState looks the frame up through
// getStateFrame and either hides the button or shows that frame; init and suspend change state
// through it too.
ButtonSprite::ButtonSprite()
{
    visible_ = false;
    shownNow_ = false;
}

ButtonSprite::ButtonSprite(Image* image, int columns, int rows, int frame2, int frame1, int frame0, int frame3,
    int frame4)
    : AnimateSprite(image, columns, rows)
    , stateFrames_ { frame0, frame1, frame2, frame3, frame4 }
{
    visible_ = false;
    shownNow_ = false;
}

bool ButtonSprite::init(std::span<Image* const> images, std::span<const int32_t> p)
{
    auto number = [&](size_t i) { return i < p.size() ? p[i] : 0; };
    setImage(images.empty() ? nullptr : images[0]);
    setLocation(number(0), number(1));
    setGrid(number(2), number(3));
    // The numbers list the frames from state 2 down to state 0, so they are stored in reverse: 7,
    // 8, 9 at p[4] to p[6] give state 0 frame 9 and state 2 frame 7.
    stateFrames_ = { number(6), number(5), number(4), hidden, hidden };
    if (p.size() >= 8)
        setState(p[7]);
    return true;
}

int ButtonSprite::getStateFrame(int state) const
{
    return state >= 0 && state < stateCount ? stateFrames_[static_cast<size_t>(state)] : hidden;
}

void ButtonSprite::setState(int state)
{
    const int frame = getStateFrame(state);
    if (frame == hidden) {
        setVisible(false);
    } else {
        setFrame(frame);
        if (!isVisible())
            setVisible(true);
    }
    state_ = state;
}

void ButtonSprite::suspend()
{
    if (state_ == 2)
        setState(1);
    else if (state_ == 4)
        setState(3);
}

} // namespace brix
