// SPDX-License-Identifier: MIT
#include "shell/Cursor.h"

namespace brix {

namespace {
// A counted slot, empty until setPredefined fills it, so arrow() gives null before then.
lang::Ref<Cursor>& arrowCursor()
{
    static lang::Ref<Cursor> cursor;
    return cursor;
}
lang::Ref<Cursor>& buttonCursor()
{
    static lang::Ref<Cursor> cursor;
    return cursor;
}
} // namespace

Cursor* Cursor::arrow()
{
    return arrowCursor().get();
}

Cursor* Cursor::button()
{
    return buttonCursor().get();
}

void Cursor::setPredefined(lang::Ref<Cursor> arrow, lang::Ref<Cursor> button)
{
    // The old cursors lose this reference here, so a plain pointer kept from arrow() or button()
    // may dangle afterwards.
    arrowCursor() = std::move(arrow);
    buttonCursor() = std::move(button);
}

} // namespace brix
