// SPDX-License-Identifier: MIT
#include "resources/ItemBytes.h"

#include "resources/FileInputStream.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"

#include <filesystem>
#include <system_error>

namespace brix {

// Loads the bytes for a name in one go, taking the resource-item branch or the file branch by the
// first character. Both branches fill the caller's vector, and a lang::Exception raised in either
// ends in the same handler, which empties it again.
bool readNamedBytes(const lang::String& name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    try {
        if (name.startsWith("+")) {
            if (!currentResourceFile)
                return false;
            const lang::Ref<ResourceItem> item = currentResourceFile->findItem(name.substring(1));
            if (!item)
                return false;
            if (item->getData() && item->getSize() > 0)
                bytes.assign(item->getData(), item->getData() + item->getSize());
            return true;
        }

        // A missing file is noticed before opening; a directory is not a file.
        std::error_code error;
        // The error_code overload answers false instead of throwing a std exception, which the
        // handler below would not catch.
        if (!std::filesystem::is_regular_file(std::string(name.view()), error))
            return false;
        FileInputStream stream(name);
        // The buffer doubles as it fills, so a file costs a few reads and copies.
        bytes.resize(8192);
        size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                // Doubling from 8192 reaches 1073741824, just above this limit of 1073741823, so
                // growth stops there and both int32_t casts below stay in range.
                if (bytes.size() >= size_t(INT32_MAX) / 2)
                    break;
                bytes.resize(bytes.size() * 2);
            }
            const int32_t count = stream.read(bytes.data(), static_cast<int32_t>(filled), static_cast<int32_t>(bytes.size() - filled));
            if (count < 1)
                break;
            filled += static_cast<size_t>(count);
        }
        // Drops the unread tail: 10000 bytes grow the buffer to 16384, then it shrinks to 10000.
        bytes.resize(filled);
        return true;
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
        bytes.clear();
        return false;
    }
}

} // namespace brix
