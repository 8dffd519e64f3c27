#include "DataFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace brix::assets {

namespace {

void le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// The layout of the container is the resources library's; this writer
// follows it until the asset builder can use that library's own writer.
std::vector<uint8_t> dataFileBytes(const std::vector<NumberedText>& texts, const std::vector<Item>& items)
{
    std::vector<uint8_t> block;
    for (const NumberedText& t : texts) {
        if (t.text.size() > 254)
            throw std::runtime_error("text " + std::to_string(t.id) + " is too long");
        le32(block, static_cast<uint32_t>(t.id));
        block.push_back(static_cast<uint8_t>(t.text.size() + 1));
        block.insert(block.end(), t.text.begin(), t.text.end());
        block.push_back(0);
    }
    size_t directory = 4;
    for (const Item& item : items) {
        if (item.name.empty() || item.name.size() > 255)
            throw std::runtime_error("bad item name \"" + item.name + "\"");
        directory += 1 + item.name.size() + 8;
    }
    std::vector<uint8_t> out { 'B', 'X', 'R', 'F' };
    le32(out, static_cast<uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    le32(out, static_cast<uint32_t>(items.size()));
    uint64_t offset = out.size() + directory - 4;
    for (const Item& item : items) {
        out.push_back(static_cast<uint8_t>(item.name.size()));
        out.insert(out.end(), item.name.begin(), item.name.end());
        if (offset + item.bytes.size() > 0xFFFFFFFFu)
            throw std::runtime_error("the data file would pass 4 GiB");
        le32(out, static_cast<uint32_t>(offset));
        le32(out, static_cast<uint32_t>(item.bytes.size()));
        offset += item.bytes.size();
    }
    for (const Item& item : items)
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    return out;
}

std::vector<uint8_t> imagePackBytes(const std::vector<std::vector<uint8_t>>& entries, uint8_t scramble)
{
    std::vector<uint8_t> out;
    size_t total = 8;
    for (const auto& e : entries)
        total += 4 + e.size();
    if (entries.empty() || total > 10000000)
        throw std::runtime_error("an image pack holds 1 or more entries and at most 10000000 bytes");
    be32(out, static_cast<uint32_t>(entries.size()));
    be32(out, static_cast<uint32_t>(total));
    for (const auto& e : entries) {
        be32(out, static_cast<uint32_t>(e.size()));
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
