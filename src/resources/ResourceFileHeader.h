// SPDX-License-Identifier: MIT
#pragma once

// The open container data file: its numbered texts, its directory of named
// items, and the file stream their bytes are read from on each request.
//
// The format (integers 32-bit little-endian, offsets from the start):
//   0       4  not examined (our writer puts "BXRF" there)
//   4       4  S: length of the numbered-text block
//   8       S  numbered texts: id (4), length M (1), M bytes ending in a zero
//   8+S     4  N: number of directory entries (none when N <= 0)
//   12+S    .. N entries: name length L (1), L name bytes, offset (4), size (4)
//   anywhere   item bytes at the offsets the directory gives

#include "resources/FileInputStream.h"
#include "resources/ResourceItem.h"
#include "runtime/Hashtable.h"
#include "runtime/String.h"

#include <functional>
#include <vector>

namespace brix {

class ResourceFileHeader final : public lang::Object {
    LANG_CLASS(ResourceFileHeader, lang::Object)

    // Reads the texts and the directory and keeps the file open. Throws
    // "Error Opening " + path when the file cannot be opened or is too short
    // to hold the first two words. A damaged rest never fails the open: a text
    // block running past the end keeps what is there, and directory entries
    // that are cut short or point outside the file are left out.
    explicit ResourceFileHeader(const lang::String& path);
    ~ResourceFileHeader() override;

    // A new item holding a fresh copy of the bytes of the item of that name
    // (exact, case-sensitive match; the later entry when a name is given
    // twice), or null. Safe to call from several threads.
    lang::Ref<FileItem> getItem(const lang::String& name);

    // The numbered text, or "" when there is none. A text that runs past the
    // end of the block is cut there.
    lang::String getString(int32_t id) const;

    struct Entry {
        lang::String name;
        int32_t offset;
        int32_t size;
    };
    const std::vector<Entry>& entries() const { return entries_; }     // the readable directory entries, in file order
    void forEachText(const std::function<bool(int32_t id, const lang::String& text)>& visit) const; // in block order, while visit answers true

private:
    FileInputStream stream_;
    std::vector<uint8_t> stringBlock_;
    lang::Hashtable directory_;
    std::vector<Entry> entries_;
};

} // namespace brix
