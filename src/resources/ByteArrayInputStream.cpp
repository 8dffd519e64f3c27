// SPDX-License-Identifier: MIT
#include "resources/ByteArrayInputStream.h"

#include "resources/ResourceFile.h"

#include <algorithm>
#include <cstring>

namespace brix {

ByteArrayInputStream::ByteArrayInputStream(const uint8_t* bytes, int32_t size)
    : bytes_(bytes)
    , size_(bytes && size > 0 ? size : 0)
{
}

ByteArrayInputStream::ByteArrayInputStream(const lang::String& name)
{
    // Only one "+" goes: "++a" names the item "+a".
    const lang::String itemName = name.startsWith("+") ? name.substring(1) : name;
    if (!currentResourceFile)
        return;
    item_ = currentResourceFile->findItem(itemName);
    // item_ is held as a member because bytes_ points into its data.
    if (item_ && item_->getData()) {
        bytes_ = item_->getData();
        size_ = std::max(item_->getSize(), 0);
    }
}

int32_t ByteArrayInputStream::read(uint8_t* buffer, int32_t offset, int32_t length)
{
    // At the end this gives 0, as does a negative length, so the cursor never moves backwards
    // here.
    const int32_t count = std::max(std::min(length, size_ - position_), 0);
    if (count > 0)
        std::memcpy(buffer + offset, bytes_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int32_t ByteArrayInputStream::read()
{
    return position_ < size_ ? bytes_[position_++] : -1;
}

int32_t ByteArrayInputStream::skip(int32_t n)
{
    // Added in 64 bits so a huge n cannot overflow. With position 4 and size 10, skip(-6) stops at
    // 0 and returns -4.
    const int64_t target = std::clamp<int64_t>(int64_t { position_ } + n, 0, size_);
    const int32_t moved = static_cast<int32_t>(target - position_);
    position_ = static_cast<int32_t>(target);
    return moved;
}

} // namespace brix
