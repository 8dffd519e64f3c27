// SPDX-License-Identifier: MIT
#include "app/AssetLoader.h"

#include "resources/FileInputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exception.h"
#include "shell/User.h"

namespace brix {

namespace {

// A big-endian 32-bit number; false at the end of the stream.
bool readInt(InputStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (readFully(stream, bytes, 4) != 4)
        return false;
    value = static_cast<int32_t>((uint32_t { bytes[0] } << 24) | (uint32_t { bytes[1] } << 16)
        | (uint32_t { bytes[2] } << 8) | uint32_t { bytes[3] });
    return true;
}

lang::Ref<Image> imageFor(const lang::String& name, const lang::String& programDirectory)
{
    return lang::make<Image>(name.startsWith("+") ? name : inDirectory(programDirectory, name));
}

} // namespace

lang::String inDirectory(const lang::String& directory, const lang::String& name)
{
    if (directory.isEmpty())
        return name;
    if (directory.endsWith("/"))
        return lang::String::concat(directory, name);
    return lang::String::concat(lang::String::concat(directory, "/"), name);
}

lang::Ref<Image> loadNamedImage(const lang::String& name, const lang::String& programDirectory, const User* user)
{
    if (name.startsWith("@")) {
        const lang::String key = name.substring(1);
        const lang::String item = lang::String::concat("+", key);
        if (user) {
            const lang::String chosen = user->getString(key, item);
            if (!chosen.isEmpty()) {
                lang::Ref<Image> image = imageFor(chosen, programDirectory);
                if (image->isLoaded())
                    return image;
            }
        }
        return imageFor(item, programDirectory);
    }
    return imageFor(name, programDirectory);
}

void appendImagePack(const lang::String& path, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images)
{
    try {
        auto stream = lang::make<FileInputStream>(path);
        int32_t count = 0;
        int32_t total = 0;
        if (!readInt(*stream, count) || !readInt(*stream, total) || count < 1 || total > maxImagePackSize
            || total / 4 < count) {
            stream->close();
            return;
        }
        int32_t consumed = 8;
        std::vector<uint8_t> bytes;
        for (int32_t i = 0; i < count; ++i) {
            int32_t length = 0;
            if (!readInt(*stream, length))
                break;
            consumed += 4;
            if (length < 0 || length > total - consumed || cancelled.load(std::memory_order_relaxed))
                break;
            if (length == 0) {
                images.push_back(nullptr);
                continue;
            }
            bytes.resize(static_cast<size_t>(length));
            const int32_t got = readFully(*stream, bytes.data(), length);
            consumed += got;
            if (got != length)
                break;
            for (uint8_t& byte : bytes)
                byte ^= scramble;
            images.push_back(lang::make<Image>(bytes.data(), bytes.size()));
        }
        stream->close();
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
    }
}

std::vector<lang::Ref<Image>> loadImages(const lang::StringArray& names, const lang::String& programDirectory,
    const User* user, uint8_t scramble, const std::atomic<bool>& cancelled)
{
    std::vector<lang::Ref<Image>> images;
    for (int i = 0; i < names.length(); ++i) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        const lang::String* entry = names.at(i);
        if (!entry || entry->isEmpty()) {
            images.push_back(nullptr);
            continue;
        }
        const lang::String name = entry->startsWith("*") ? entry->substring(1) : *entry;
        if (name.endsWith(".bin"))
            appendImagePack(inDirectory(programDirectory, name), scramble, cancelled, images);
        else
            images.push_back(loadNamedImage(name, programDirectory, user));
    }
    return images;
}

} // namespace brix
