// SPDX-License-Identifier: MIT
#pragma once

// Builds a container data file (format in ResourceFileHeader.h): numbered
// texts and named items, written in the order they were added. The first
// word of the file is "BXRF". For the asset builder and restool.
//
//     brix::ResourceFileWriter writer;
//     writer.addText(102, "Brixfall");
//     writer.addItem("datfile", descriptionBytes);
//     std::string error;
//     if (!writer.writeTo("TDBrixfall.dat", error)) ...

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class ResourceFileWriter {
public:
    static constexpr size_t maxTextLength = 254;   // the length byte counts the terminating zero
    static constexpr size_t maxNameLength = 255;

    // False when the text is longer than maxTextLength or the id is taken.
    bool addText(int32_t id, std::string_view text);
    // False when the name is longer than maxNameLength or already taken.
    // Names are compared exactly, as the reader compares them.
    bool addItem(std::string_view name, std::span<const uint8_t> bytes);

    size_t itemCount() const { return items_.size(); }
    size_t textCount() const { return texts_.size(); }

    // The whole file; empty when it would not fit in 32-bit offsets.
    std::vector<uint8_t> toBytes() const;

    // Writes the file through a temporary file beside it that is renamed
    // over the path, so a reader never sees half a file. False with a
    // one-line reason in error.
    bool writeTo(const std::string& path, std::string& error) const;

private:
    struct Text {
        int32_t id;
        std::string text;
    };
    struct Item {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Text> texts_;
    std::vector<Item> items_;
};

} // namespace brix
