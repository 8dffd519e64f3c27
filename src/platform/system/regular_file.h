// SPDX-License-Identifier: MIT
#pragma once

// Every file the game reads is opened through here. The open never waits (a
// FIFO or a device at a file's path would otherwise hang the game before it
// shows anything), and what is opened must be a regular file; anything else
// is refused before a byte is read.

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

class RegularFile {
public:
    enum class Failure {
        none,
        cannotOpen,   // error() says why
        notRegular,   // a folder, a FIFO, a device, a socket
    };

    static RegularFile open(const std::filesystem::path& path);
    // For reading and writing, made (empty, with `mode`) when missing; the
    // same checks as open's.
    static RegularFile openOrCreate(const std::filesystem::path& path, unsigned mode);

    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();                      // the descriptor is the caller's to close
    Failure failure() const { return failure_; }
    int error() const { return error_; }   // errno of a failed open

    // Up to `limit` bytes from the current position on; false on a read error
    // (errno in error()). `truncated` says there was more.
    bool readAll(std::string& bytes, size_t limit, bool* truncated = nullptr);

    // Why the file cannot be read, for a message: "PATH is not a regular
    // file", or "PATH cannot be opened (REASON)".
    std::string problem(const std::filesystem::path& path) const;

private:
    static RegularFile openWith(const std::filesystem::path& path, int flags, unsigned mode);

    int fd_ = -1;
    Failure failure_ = Failure::none;
    int error_ = 0;
};

// The one wording of a path that is not a regular file.
std::string notRegularFileMessage(const std::filesystem::path& path);

} // namespace platform
