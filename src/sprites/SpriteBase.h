// SPDX-License-Identifier: MIT
#pragma once

// The abstract root of the sprite family. It has no behaviour of its own; it
// exists so that "SpriteBase" stands in every sprite's class-name chain.

#include "runtime/Object.h"

namespace brix {

class SpriteBase : public lang::Object {
    LANG_CLASS(SpriteBase, Object)

protected:
    SpriteBase() = default;
    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;
};

} // namespace brix
