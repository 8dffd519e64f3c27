// SPDX-License-Identifier: MIT
#pragma once

// A stream over a file, read through the C library's buffered files, so
// that byte-at-a-time readers (the tokenizer) stay cheap. Only a regular
// file is opened, and the open never waits (platform/system/regular_file.h).

#include "resources/InputStream.h"
#include "runtime/String.h"

#include <cstdio>

namespace brix {

class FileInputStream final : public InputStream {
    LANG_CLASS(FileInputStream, InputStream)

    explicit FileInputStream(const lang::String& path);                    // throws "Error Opening " + path, or "<path> is not a regular file"
    FileInputStream(const lang::String& name, const lang::String& directory); // opens directory + "/" + name
    ~FileInputStream() override;                                           // closes the file if still open
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    int32_t read(uint8_t* buffer, int32_t offset, int32_t length) override; // 0 once closed
    int32_t read() override;                                               // -1 at the end or once closed; throws "File error" on a read error
    void close() override;
    void reset() override;
    int32_t skip(int32_t n) override;                                      // 0 once closed; may move past the end

    int64_t length() const;                                                // size of the file in bytes; -1 once closed or unknown

private:
    void open(const lang::String& path);

    std::FILE* file_ = nullptr;
};

} // namespace brix
