// SPDX-License-Identifier: MIT
#pragma once

// A named item of a resource file: a block of bytes that lives as long as
// its last reference. Items are independent of the file they came from.

#include "runtime/Object.h"

#include <cstdint>
#include <memory>

namespace brix {

class ResourceItem : public lang::Object {
    LANG_CLASS(ResourceItem, lang::Object)

    virtual const uint8_t* getData() const = 0;     // null for an item without bytes
    virtual int32_t getSize() const = 0;
};

// An item of a container data file: its place in the file, and (once read)
// a private copy of its bytes.
class FileItem final : public ResourceItem {
    LANG_CLASS(FileItem, ResourceItem)

    FileItem(int32_t offset, int32_t size)
        : size_(size)
        , offset_(offset)
    {
    }

    const uint8_t* getData() const override { return data_.get(); }
    int32_t getSize() const override { return size_; }
    int32_t offset() const { return offset_; }

    uint8_t* allocateData();                         // size zeroed bytes owned by the item; null when the size is 0

private:
    std::unique_ptr<uint8_t[]> data_;
    int32_t size_;
    int32_t offset_;
};

inline uint8_t* FileItem::allocateData()
{
    data_.reset(size_ > 0 ? new uint8_t[static_cast<size_t>(size_)]() : nullptr);
    return data_.get();
}

} // namespace brix
