// SPDX-License-Identifier: MIT
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace brixtest {

// Helpers for the resource tests: a directory that lives as long as its object, whole-file reading
// and writing, and a byte builder. The builder's methods append and return the same object, so
// calls chain in file order, with multi-byte numbers stored low byte first.
TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brix-resources-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so path_ must be taken afterwards.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot make a temporary directory";
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code error;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, error);
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

Bytes& Bytes::byte(int value)
{
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
}

Bytes& Bytes::word16(int value) { return byte(value).byte(value >> 8); }

Bytes& Bytes::word32(int64_t value)
{
    // Negative values wrap: -1 becomes FF FF FF FF.
    const auto v = static_cast<uint32_t>(value);
    return byte(int(v)).byte(int(v >> 8)).byte(int(v >> 16)).byte(int(v >> 24));
}

Bytes& Bytes::text(std::string_view chars)
{
    bytes_.insert(bytes_.end(), chars.begin(), chars.end());
    return *this;
}

Bytes& Bytes::raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes& Bytes::padTo(size_t size)
{
    // Pads with zeros and never shortens.
    if (bytes_.size() < size)
        bytes_.resize(size, 0);
    return *this;
}

} // namespace brixtest
