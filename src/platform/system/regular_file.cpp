// SPDX-License-Identifier: MIT
#include "platform/system/regular_file.h"

#include "platform/system/locale.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opens files so that only a regular one is ever handed on, and reads them up to a limit. Both
// public openers go through openWith, which returns an object holding either a descriptor or the
// failure and errno that problem later puts into words. The object owns its descriptor: moving
// passes it on, release gives it up, and otherwise the destructor closes it. readAll needs a
// successful open first.
std::string notRegularFileMessage(const std::filesystem::path& path)
{
    return translateFilled(N_("%s is not a regular file"), { path.string() });
}

RegularFile RegularFile::open(const std::filesystem::path& path) { return openWith(path, O_RDONLY, 0); }

RegularFile RegularFile::openOrCreate(const std::filesystem::path& path, unsigned mode)
{
    return openWith(path, O_RDWR | O_CREAT, mode);
}

RegularFile RegularFile::openWith(const std::filesystem::path& path, int flags, unsigned mode)
{
    RegularFile file;
    // O_NONBLOCK makes the open of a FIFO without a writer return at once;
    // it means nothing to a regular file, and is cleared again all the same.
    // O_NOCTTY keeps a terminal at the path from becoming the game's.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        // Opening a socket by its path fails with ENXIO, so that case never reaches the fstat
        // check below.
        file.failure_ = errno == ENXIO ? Failure::notRegular : Failure::cannotOpen;
        file.error_ = errno;
        return file;
    }
    struct stat info {};
    // Asking the descriptor, not the path, checks the very file that will be read, even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        file.failure_ = Failure::cannotOpen;
        // Saved before the close, which may change errno.
        file.error_ = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.failure_ = Failure::notRegular;
        // No call failed here, so errno says nothing and a fitting code is chosen by hand.
        file.error_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return file;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file.fd_ = fd;
    return file;
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , failure_(other.failure_)
    , error_(other.error_)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this test, a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        failure_ = other.failure_;
        error_ = other.error_;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int RegularFile::release() { return std::exchange(fd_, -1); }

bool RegularFile::readAll(std::string& bytes, size_t limit, bool* truncated)
{
    bytes.clear();
    if (truncated)
        *truncated = false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        if (got == 0)
            return true;
        // bytes never grows past limit, so this cannot wrap. With a limit of 100000 and full
        // reads, the second pass has room for 34464 of its 65536 bytes and reports truncation; a
        // file of exactly 100000 bytes ends with a read of 0 and does not.
        const size_t room = limit - bytes.size();
        if (static_cast<size_t>(got) > room) {
            bytes.append(buffer, room);
            if (truncated)
                *truncated = true;
            return true;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

std::string RegularFile::problem(const std::filesystem::path& path) const
{
    if (failure_ == Failure::notRegular)
        return notRegularFileMessage(path);
    return translateFilled(N_("%s cannot be opened (%s)"), { path.string(), std::strerror(error_) });
}

} // namespace platform
