// SPDX-License-Identifier: MIT
#include "runtime/Arrays.h"

namespace lang {

// Resizes and copies arrays of uncounted object pointers. copyFrom calls setLength while it
// already holds the monitor, so the monitor must let its owner enter again.
void ObjectArray::setLength(int n)
{
    Synchronized guard(*this);
    Object** fresh = n > 0 ? new Object*[static_cast<size_t>(n)]() : nullptr;
    std::copy(items_, items_ + std::min(length_, n), fresh);
    delete[] items_;
    items_ = fresh;
    length_ = n > 0 ? n : 0;
}

void ObjectArray::copyFrom(const ObjectArray& other)
{
    Synchronized guard(*this);
    setLength(other.length_);
    std::copy(other.items_, other.items_ + other.length_, items_);
}

} // namespace lang
