// SPDX-License-Identifier: MIT
#pragma once

// The one way bytes are read: from a file (FileInputStream) or from memory
// (ByteArrayInputStream). Block reads and skips report short counts instead
// of failing; streams are not locked and serve one thread at a time.

#include "runtime/Object.h"

#include <cstdint>

namespace brix {

class InputStream : public lang::Object {
    LANG_CLASS(InputStream, lang::Object)

    virtual int32_t read(uint8_t* buffer, int32_t offset, int32_t length) = 0; // bytes read into buffer + offset; 0 at the end
    virtual int32_t read() = 0;                                                // next byte 0..255; -1 at the end
    virtual void close() = 0;
    virtual void reset() = 0;                                                  // the next read starts at the first byte
    virtual int32_t skip(int32_t n) = 0;                                       // moves by up to n bytes; returns how far it moved
};

// Reads until length bytes have come or the stream reports its end; returns the count.
int32_t readFully(InputStream& stream, uint8_t* buffer, int32_t length);

} // namespace brix
