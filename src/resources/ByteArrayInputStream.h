// SPDX-License-Identifier: MIT
#pragma once

// A stream over bytes in memory: either raw bytes the caller keeps alive, or
// the bytes of an item of the current resource file, which the stream keeps
// until it is destroyed. A stream without data behaves as an empty stream.

#include "resources/InputStream.h"
#include "resources/ResourceItem.h"
#include "runtime/String.h"

namespace brix {

class ByteArrayInputStream final : public InputStream {
    LANG_CLASS(ByteArrayInputStream, InputStream)

    ByteArrayInputStream(const uint8_t* bytes, int32_t size);   // not copied: the caller keeps them alive
    explicit ByteArrayInputStream(const lang::String& name);    // the item of that name (one leading "+" dropped); empty when absent

    int32_t read(uint8_t* buffer, int32_t offset, int32_t length) override;
    int32_t read() override;
    void close() override { }
    void reset() override { position_ = 0; }
    int32_t skip(int32_t n) override;                           // stays within 0..size; n may be negative

    int32_t size() const { return size_; }
    int32_t position() const { return position_; }
    const uint8_t* bytes() const { return bytes_; }

private:
    const uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
    int32_t position_ = 0;
    lang::Ref<ResourceItem> item_;
};

} // namespace brix
