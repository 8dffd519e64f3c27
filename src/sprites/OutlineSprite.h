// SPDX-License-Identifier: MIT
#pragma once

// A rectangle outline drawn without an image: the keyboard's marks when the
// data has no picture for them (the board cursor) and the focus ring around
// the button the keyboard will press. An outer band of one colour and an
// inner band of another keep it visible on light and dark art alike.

#include "graphics/Color.h"
#include "sprites/Sprite.h"

namespace brix {

class OutlineSprite : public Sprite {
    LANG_CLASS(OutlineSprite, Sprite)

    // Bands `thickness` pixels wide each; an inner thickness of 0 draws one band.
    OutlineSprite(int width, int height, Color outer, int outerThickness, Color inner, int innerThickness);

    void setSize(int width, int height);                          // invalidates before and after
    void setBounds(int x, int y, int width, int height);          // place and size at once
    void paint(Graphics& g) override;
    lang::NonNullRef<Sprite> clone() const override;

private:
    Color outer_;
    Color inner_;
    int outerThickness_;
    int innerThickness_;
};

} // namespace brix
