// SPDX-License-Identifier: MIT
#include "platform/settings/atomic_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#ifdef __EMSCRIPTEN__
    // The browser's files live in memory: what must outlast the page goes
    // to its IndexedDB now, on the page's thread, behind the writes made so far.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.brixPersist)
            Module.brixPersist();
    });
#endif
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, int& error)
{
    std::filesystem::path temporary = path;
    temporary += ".new";
    // A stale temporary file (a crash mid-write), or anything planted at its
    // name, goes first; the new one is made afresh and never through a link,
    // so no other file can receive these bytes.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return false;
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written)
        error = errno;
    if (::close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder's entry is on disk. The new
    // file is in place either way, so a failure here is not a lost write.
    syncFolder(path.parent_path());
    return true;
}

} // namespace platform
