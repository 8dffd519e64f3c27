// SPDX-License-Identifier: MIT
#pragma once

// A mouse cursor shape. The shape belongs to the window system and outlives
// the object. Two are made at start-up and live for the whole run: the arrow,
// and the button cursor the game shows over its buttons.

#include "runtime/Object.h"

namespace platform {
struct NativeCursor;
} // namespace platform

namespace brix {

class Cursor : public lang::Object {
    LANG_CLASS(Cursor, Object)

    explicit Cursor(platform::NativeCursor* handle)
        : handle_(handle)
    {
    }

    platform::NativeCursor* handle() const { return handle_; }

    static Cursor* arrow();    // null before the start-up made them
    static Cursor* button();
    // The start-up's: make the two, or (with null) forget them at the end.
    static void setPredefined(lang::Ref<Cursor> arrow, lang::Ref<Cursor> button);

private:
    platform::NativeCursor* const handle_;
};

} // namespace brix
