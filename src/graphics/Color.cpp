// SPDX-License-Identifier: MIT
#include "graphics/Color.h"

namespace brix {

// Green and blue are trusted to be in range, as every caller passes bytes.
Color::Color(int red, int green, int blue)
    : value(0xFF000000u | (static_cast<uint32_t>(red) & 0xFFu) << 16 | static_cast<uint32_t>(green) << 8
          | static_cast<uint32_t>(blue))
{
}

// The OR forces the top byte to 255 whatever the argument held there, so 0x00CC0000 becomes
// 0xFFCC0000.
Color::Color(int32_t rgb)
    : value(static_cast<uint32_t>(rgb) | 0xFF000000u)
{
}

// Null or an object of another class gives false before the cast is reached. Alpha counts too: a
// default Color (word 0) differs from black (0xFF000000).
bool Color::equals(const Object* other) const
{
    return other && other->isInstanceOf("Color") && static_cast<const Color*>(other)->value == value;
}

// Opaque colours hash to negative numbers, since alpha fills the sign bit: black gives -16777216.
int32_t Color::hashCode() const { return static_cast<int32_t>(value); }

const Color& Color::black()
{
    // Built on the first call, so its address stays the same for later callers.
    static const Color color(0, 0, 0);
    return color;
}

const Color& Color::white()
{
    static const Color color(255, 255, 255);
    return color;
}

const Color& Color::red()
{
    static const Color color(204, 0, 0);
    return color;
}

const Color& Color::green()
{
    static const Color color(0, 255, 0);
    return color;
}

const Color& Color::orange()
{
    static const Color color(255, 102, 0);
    return color;
}

const Color& Color::yellow()
{
    static const Color color(255, 255, 0);
    return color;
}

} // namespace brix
