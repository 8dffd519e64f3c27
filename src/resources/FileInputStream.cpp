// SPDX-License-Identifier: MIT
#include "resources/FileInputStream.h"

#include "platform/system/regular_file.h"
#include "runtime/Exception.h"

#include <sys/stat.h>

namespace brix {

// Reads files through the C library's buffered streams. Both constructors go through open, which
// either sets the shared file_ handle or throws; close clears it, and the other methods test it
// first, so they still return after closing. The free function readFully works on any InputStream,
// asking again after short reads until length bytes arrive or a read gives nothing.
int32_t readFully(InputStream& stream, uint8_t* buffer, int32_t length)
{
    int32_t total = 0;
    while (total < length) {
        const int32_t count = stream.read(buffer, total, length - total);
        if (count <= 0)
            break;
        total += count;
    }
    return total;
}

FileInputStream::FileInputStream(const lang::String& path) { open(path); }

FileInputStream::FileInputStream(const lang::String& name, const lang::String& directory)
{
    lang::String path(directory);
    // An empty directory adds no slash, so the name is opened as given; "a" and "a/" both lead to
    // "a/name".
    if (!path.isEmpty() && !path.endsWith("/"))
        path.append('/');
    path.append(name);
    open(path);
}

void FileInputStream::open(const lang::String& path)
{
    platform::RegularFile opened = platform::RegularFile::open(path.chars());
    if (opened.failure() == platform::RegularFile::Failure::notRegular)
        throw new lang::Exception(lang::String(platform::notRegularFileMessage(path.chars()).c_str()));
    if (opened.isOpen())
        file_ = ::fdopen(opened.fd(), "rb");
    // Catches both a failed open and a failed fdopen, since either leaves file_ null.
    if (!file_)
        throw new lang::Exception(lang::String::concat(lang::String(lang::messages::errorOpening), path));
    // From here fclose closes the descriptor, so the wrapper must give it up, but only once fdopen
    // has succeeded.
    opened.release();
}

FileInputStream::~FileInputStream() { close(); }

int32_t FileInputStream::read(uint8_t* buffer, int32_t offset, int32_t length)
{
    if (!file_ || length <= 0)
        return 0;
    return static_cast<int32_t>(std::fread(buffer + offset, 1, static_cast<size_t>(length), file_));
}

int32_t FileInputStream::read()
{
    if (!file_)
        return -1;
    const int c = std::fgetc(file_);
    // fgetc returns EOF for the end and for errors alike; a 0xFF byte comes back as 255, so it is
    // not mistaken for either.
    if (c == EOF) {
        if (std::ferror(file_))
            throw new lang::Exception(lang::messages::fileError);
        return -1;
    }
    return c;
}

void FileInputStream::close()
{
    if (file_) {
        std::fclose(file_);
        // Lets the destructor call close again without a second fclose.
        file_ = nullptr;
    }
}

void FileInputStream::reset()
{
    if (file_)
        std::fseek(file_, 0, SEEK_SET);
}

int32_t FileInputStream::skip(int32_t n)
{
    if (!file_)
        return 0;
    const long before = std::ftell(file_);
    std::fseek(file_, n, SEEK_CUR);
    const long after = std::ftell(file_);
    // The distance really moved: at position 10, skip(-4) gives -4, while skip(-20) fails to seek
    // and gives 0.
    return before < 0 || after < 0 ? 0 : static_cast<int32_t>(after - before);
}

int64_t FileInputStream::length() const
{
    struct stat status;
    if (!file_ || fstat(fileno(file_), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

} // namespace brix
