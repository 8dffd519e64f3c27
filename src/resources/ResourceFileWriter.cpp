// SPDX-License-Identifier: MIT
#include "resources/ResourceFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brix {

namespace {

// Collects texts and items in memory and lays them out as one block of bytes: a four-byte mark,
// the text block with its length, the item directory, then the items' bytes. addText and addItem
// refuse texts and names too long for a one-byte length field, so toBytes can narrow those sizes
// without checks. toBytes writes the text block's length and the item offsets as zeros and fills
// them in once they are known; writeTo puts the result on disk.
void putWord(std::vector<uint8_t>& out, uint32_t value)
{
    // Low byte first: 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void setWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool ResourceFileWriter::addText(int32_t id, std::string_view text)
{
    if (text.size() > maxTextLength)
        return false;
    if (std::any_of(texts_.begin(), texts_.end(), [&](const Text& t) { return t.id == id; }))
        return false;
    texts_.push_back({ id, std::string(text) });
    return true;
}

bool ResourceFileWriter::addItem(std::string_view name, std::span<const uint8_t> bytes)
{
    if (name.size() > maxNameLength)
        return false;
    if (std::any_of(items_.begin(), items_.end(), [&](const Item& item) { return item.name == name; }))
        return false;
    items_.push_back({ std::string(name), std::vector<uint8_t>(bytes.begin(), bytes.end()) });
    return true;
}

std::vector<uint8_t> ResourceFileWriter::toBytes() const
{
    std::vector<uint8_t> out { 'B', 'X', 'R', 'F' };
    putWord(out, 0); // the text block's length, set below
    for (const Text& t : texts_) {
        putWord(out, static_cast<uint32_t>(t.id));
        // maxTextLength keeps this within a byte: 254 characters plus the zero give 255.
        out.push_back(static_cast<uint8_t>(t.text.size() + 1));
        out.insert(out.end(), t.text.begin(), t.text.end());
        out.push_back(0);
    }
    // The mark and the length field are not counted: a single text "Hi" takes 4 + 1 + 3 bytes, so
    // out holds 16 and the length is 8.
    setWord(out, 4, static_cast<uint32_t>(out.size() - 8));

    putWord(out, static_cast<uint32_t>(items_.size()));
    std::vector<size_t> offsetFields;
    for (const Item& item : items_) {
        out.push_back(static_cast<uint8_t>(item.name.size()));
        out.insert(out.end(), item.name.begin(), item.name.end());
        offsetFields.push_back(out.size());
        putWord(out, 0);
        putWord(out, static_cast<uint32_t>(item.bytes.size()));
    }

    // Summed in 64 bits and checked before the items' bytes are copied, so the offsets stored
    // below fit a signed 32-bit value.
    uint64_t total = out.size();
    for (const Item& item : items_)
        total += item.bytes.size();
    if (total > uint64_t { INT32_MAX })
        return {};

    for (size_t i = 0; i < items_.size(); ++i) {
        // Offsets count from the start of the file. With no texts and one item "a", the directory
        // ends at 8 + 4 + 10 = 22, so 22 is stored.
        setWord(out, offsetFields[i], static_cast<uint32_t>(out.size()));
        out.insert(out.end(), items_[i].bytes.begin(), items_[i].bytes.end());
    }
    return out;
}

bool ResourceFileWriter::writeTo(const std::string& path, std::string& error) const
{
    const std::vector<uint8_t> bytes = toBytes();
    // Even a file without texts and items has 12 bytes, so an empty result can only mean too
    // large.
    if (bytes.empty()) {
        error = "the items do not fit in one data file (2 GiB at most)";
        return false;
    }

    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(count);
    }
    // Flushed before the rename, so that the final name does not come to stand for data still
    // waiting to reach the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace brix
