// SPDX-License-Identifier: MIT
#pragma once

// The game's canvas for fuzzers that play it on the real data: it paints
// into an image of its own and keeps its messages to itself.

#include "game/BrixfallCanvas.h"

namespace fuzz {

class FuzzCanvas final : public brix::BrixfallCanvas {
public:
    void makeOffscreen() { offscreen_ = lang::make<brix::Image>(640, 480, true, true); }

protected:
    void showMessage(const lang::String&) override { }
};

inline void tickAndPaint(FuzzCanvas& canvas)
{
    canvas.tick();
    canvas.paintSprites();
}

} // namespace fuzz
