// SPDX-License-Identifier: MIT
#pragma once

// Little helpers the resource tests share: a temporary directory per test
// and byte strings built field by field.

#include "runtime/String.h"

#include <cstdint>
#include <ostream>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brixtest {

// A fresh directory that is removed with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

// Bytes appended field by field, integers little-endian.
class Bytes {
public:
    Bytes& byte(int value);
    Bytes& word16(int value);
    Bytes& word32(int64_t value);
    Bytes& text(std::string_view chars);                 // the characters, no terminator
    Bytes& raw(const std::vector<uint8_t>& bytes);
    Bytes& padTo(size_t size);                           // zero bytes up to that size
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    operator const std::vector<uint8_t>&() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace brixtest

namespace lang {
// Lets test failures show texts as texts.
inline void PrintTo(const String& text, std::ostream* out) { *out << '"' << text.view() << '"'; }
} // namespace lang
