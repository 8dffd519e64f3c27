// SPDX-License-Identifier: MIT
#include "resources/ResourceFileHeader.h"

#include "runtime/Exception.h"

#include <algorithm>

namespace brix {

namespace {

int32_t littleEndian32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t { p[0] } | uint32_t { p[1] } << 8 | uint32_t { p[2] } << 16 | uint32_t { p[3] } << 24);
}

bool readWord(InputStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (readFully(stream, bytes, 4) != 4)
        return false;
    value = littleEndian32(bytes);
    return true;
}

} // namespace

ResourceFileHeader::ResourceFileHeader(const lang::String& path)
    : stream_(path)
{
    const int64_t fileSize = stream_.length();
    int32_t ignored = 0;
    int32_t blockSize = 0;
    if (fileSize < 8 || !readWord(stream_, ignored) || !readWord(stream_, blockSize) || blockSize < 0)
        throw new lang::Exception(lang::String::concat(lang::String(lang::messages::errorOpening), path));

    // Sizes are trusted only as far as the file reaches, so a damaged word
    // can neither allocate wildly nor make us read past what is there.
    const int64_t available = fileSize - 8;
    stringBlock_.resize(static_cast<size_t>(std::min<int64_t>(blockSize, available)));
    const int32_t blockRead = readFully(stream_, stringBlock_.data(), static_cast<int32_t>(stringBlock_.size()));
    stringBlock_.resize(static_cast<size_t>(blockRead));
    if (blockRead < blockSize)
        return;

    int32_t count = 0;
    if (!readWord(stream_, count))
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int nameLength = stream_.read();
        if (nameLength < 0)
            break;
        uint8_t name[256];
        int32_t offset = 0;
        int32_t size = 0;
        if (readFully(stream_, name, nameLength) != nameLength || !readWord(stream_, offset) || !readWord(stream_, size))
            break;
        if (offset < 0 || size < 0 || int64_t { offset } + size > fileSize)
            continue;
        lang::String key(reinterpret_cast<const char*>(name), 0, nameLength);
        // Names should be unique; when one is given twice, the later entry is the item.
        directory_.remove(&key);
        directory_.put(&key, lang::make<FileItem>(offset, size).get());
        entries_.push_back({ std::move(key), offset, size });
    }
}

ResourceFileHeader::~ResourceFileHeader()
{
    directory_.clear();
}

lang::Ref<FileItem> ResourceFileHeader::getItem(const lang::String& name)
{
    // The stream's position is shared by every request.
    lang::Synchronized guard(*this);
    FileItem* entry = directory_.getAs<FileItem>(&name);
    if (!entry)
        return nullptr;
    if (entry->getData())
        return lang::Ref(entry);

    auto item = lang::make<FileItem>(entry->offset(), entry->getSize());
    stream_.reset();
    if (stream_.skip(item->offset()) == item->offset()) {
        // A file cut short since it was opened leaves the rest of the bytes zero.
        if (uint8_t* data = item->allocateData())
            readFully(stream_, data, item->getSize());
    } else {
        item->allocateData();
    }
    return item;
}

lang::String ResourceFileHeader::getString(int32_t id) const
{
    lang::String found;
    forEachText([&](int32_t textId, const lang::String& text) {
        if (textId != id)
            return true;
        found = text;
        return false;
    });
    return found;
}

void ResourceFileHeader::forEachText(const std::function<bool(int32_t id, const lang::String& text)>& visit) const
{
    // An entry needs six bytes to be read at all: its id, its length and one
    // byte of text or terminator.
    const uint8_t* block = stringBlock_.data();
    const size_t size = stringBlock_.size();
    size_t position = 0;
    while (position <= size && size - position >= 6) {
        const int32_t id = littleEndian32(block + position);
        const int length = block[position + 4];
        const size_t textStart = position + 5;
        const size_t textLength = std::min<size_t>(length > 0 ? length - 1 : 0, size - textStart);
        const lang::String text(reinterpret_cast<const char*>(block), static_cast<int>(textStart), static_cast<int>(textStart + textLength));
        if (!visit(id, text))
            return;
        position += 5 + static_cast<size_t>(length);
    }
}

} // namespace brix
