// SPDX-License-Identifier: MIT
#pragma once

// A fixed-shape array of sprites, such as the canvas's sprite list. Like
// every object array it does not count its elements.

#include "runtime/Arrays.h"
#include "sprites/Sprite.h"

namespace brix {

class SpriteArray : public lang::ObjectArrayOf<Sprite> {
    LANG_CLASS(SpriteArray, ObjectArray)
    using ObjectArrayOf::ObjectArrayOf;
};

} // namespace brix
