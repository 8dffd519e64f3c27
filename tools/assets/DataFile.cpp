// SPDX-License-Identifier: MIT
#include "DataFile.h"

#include "resources/ResourceFileWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace brix::assets {

namespace {

// Turns texts, items and page images into the bytes of two kinds of data file, and puts finished
// bytes on disk. Both builders return a whole buffer or throw std::runtime_error, so a caller
// never holds a partial one. The container's layout is left to ResourceFileWriter, while the image
// pack is laid out here from 32-bit numbers, high byte first. Writing goes to a .tmp file, which
// then takes the target's place.
void be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// The container is written by the resources library's own writer, the one
// restool packs with, so the builder and the reader cannot drift apart.
std::vector<uint8_t> dataFileBytes(const std::vector<NumberedText>& texts, const std::vector<Item>& items)
{
    brix::ResourceFileWriter writer;
    for (const NumberedText& t : texts) {
        if (!writer.addText(t.id, t.text))
            throw std::runtime_error("text " + std::to_string(t.id) + " is too long or given twice");
    }
    for (const Item& item : items) {
        if (!writer.addItem(item.name, item.bytes))
            throw std::runtime_error("item \"" + item.name + "\" has a bad name or is given twice");
    }
    std::vector<uint8_t> bytes = writer.toBytes();
    if (bytes.empty())
        throw std::runtime_error("the data file would pass 4 GiB");
    return bytes;
}

std::vector<uint8_t> imagePackBytes(const std::vector<std::vector<uint8_t>>& entries, uint8_t scramble)
{
    std::vector<uint8_t> out;
    // Starts at 8 for the count and the total themselves, so the stored total is the length of the
    // whole pack: entries of 3 and 5 bytes give 8 + 7 + 9 = 24.
    size_t total = 8;
    for (const auto& e : entries)
        total += 4 + e.size();
    // The upper limit also keeps the casts to 32 bits below exact.
    if (entries.empty() || total > 10000000)
        throw std::runtime_error("an image pack holds 1 or more entries and at most 10000000 bytes");
    be32(out, static_cast<uint32_t>(entries.size()));
    be32(out, static_cast<uint32_t>(total));
    for (const auto& e : entries) {
        be32(out, static_cast<uint32_t>(e.size()));
        // Only the contents are combined; count, total and lengths stay plain. Applying the same
        // constant again gives the bytes back.
        for (uint8_t b : e)
            out.push_back(b ^ scramble);
    }
    return out;
}

void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    // Beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temporary);
    }
    std::filesystem::rename(temporary, target);
}

} // namespace brix::assets
