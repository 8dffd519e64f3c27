// SPDX-License-Identifier: MIT
#include "app/AssetLoader.h"

#include "platform/system/locale.h"
#include "platform/system/paths.h"
#include "platform/system/regular_file.h"
#include "platform/system/thread_name.h"
#include "resources/ByteArrayInputStream.h"
#include "resources/FileInputStream.h"
#include "resources/ResourceFile.h"
#include "runtime/Arrays.h"
#include "runtime/Exception.h"
#include "shell/User.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace brix {

namespace {

// A big-endian 32-bit number; false at the end of the stream.
bool readInt(InputStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (readFully(stream, bytes, 4) != 4)
        return false;
    // Each byte is widened to unsigned before its shift, since a promoted int would overflow for a
    // high byte of 0x80 or more. Bytes 00 00 01 02 give 258; a set top bit gives a negative
    // number, which the caller has to refuse.
    value = static_cast<int32_t>((uint32_t { bytes[0] } << 24) | (uint32_t { bytes[1] } << 16)
        | (uint32_t { bytes[2] } << 8) | uint32_t { bytes[3] });
    return true;
}

lang::Ref<Image> imageFor(const lang::String& name, const lang::String& programDirectory)
{
    // A "+" name is a resource item and not a path, so it gets no directory in front.
    return lang::make<Image>(name.startsWith("+") ? name : inDirectory(programDirectory, name));
}

// Why a picture file could not be shown, in words for the player.
std::string unusableBecause(const std::string& path)
{
    const platform::RegularFile file = platform::RegularFile::open(path);
    if (file.isOpen())
        return platform::translate(N_("not a GIF, PNG or JPEG picture the game can read"));
    return file.failure() == platform::RegularFile::Failure::notRegular ? platform::translate(N_("not a regular file"))
                                                                        : std::strerror(file.error());
}

// Said once a run for each setting, however often its picture is asked for.
void tellUnusable(std::string_view key, const std::string& path)
{
    static std::mutex guard;
    static std::set<std::string, std::less<>> told;
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!told.emplace(key).second)
            return;
    }
    // TRANSLATORS: a picture file, why it cannot be shown, then the settings file's own key
    // ("backdrop"), which stays as written there.
    std::fprintf(stderr, "brixfall: %s\n",
        platform::translateFilled(N_("%s: %s; the standard %s is shown"), { path, unusableBecause(path), key }).c_str());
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

std::string chosenPicturePath(const std::string& name, const std::string& programDirectory)
{
    if (name.starts_with('/'))
        return name;
    if (const std::vector<std::string> folders = platform::dataDirectories(); !folders.empty()) {
        const std::string own = platform::joinPath(folders.front(), name);
        std::error_code ignored;
        if (std::filesystem::exists(own, ignored))
            return own;
    }
    return platform::joinPath(programDirectory, name);
}

lang::Ref<Image> loadNamedImage(const lang::String& name, const lang::String& programDirectory, const User* user)
{
    if (name.startsWith("@")) {
        const lang::String key = name.substring(1);
        const lang::String item = lang::String::concat("+", key);
        if (user) {
            const lang::String chosen = user->getString(key, item);
            if (chosen.startsWith("+")) {
                lang::Ref<Image> image = imageFor(chosen, programDirectory);
                if (image->isLoaded())
                    return image;
            } else if (!chosen.isEmpty()) {
                const std::string path = chosenPicturePath(std::string(chosen.view()), std::string(programDirectory.view()));
                lang::Ref<Image> image = lang::make<Image>(lang::String(path.c_str()));
                if (image->isLoaded())
                    return image;
                tellUnusable(key.view(), path);
            }
        }
        return imageFor(item, programDirectory);
    }
    return imageFor(name, programDirectory);
}

namespace {

void appendImagePackFrom(InputStream& stream, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images)
{
    try {
        int32_t count = 0;
        int32_t total = 0;
        if (!readInt(stream, count) || !readInt(stream, total) || count < 1 || total > maxImagePackSize
            || total / 4 < count) {
            stream.close();
            return;
        }
        int32_t consumed = 8;
        std::vector<uint8_t> bytes;
        for (int32_t i = 0; i < count; ++i) {
            int32_t length = 0;
            if (!readInt(stream, length))
                break;
            consumed += 4;
            if (length < 0 || length > total - consumed || cancelled.load(std::memory_order_relaxed))
                break;
            if (length == 0) {
                images.push_back(nullptr);
                continue;
            }
            bytes.resize(static_cast<size_t>(length));
            const int32_t got = readFully(stream, bytes.data(), length);
            consumed += got;
            if (got != length)
                break;
            for (uint8_t& byte : bytes)
                byte ^= scramble;
            // Pages of a pack (the manual's) are seen one at a time: each keeps
            // its bytes, a fraction of its pixels, and its pixels only while seen.
            auto image = lang::make<Image>(bytes.data(), bytes.size());
            image->keepEncoded(bytes);
            image->putAside();
            images.push_back(std::move(image));
        }
        stream.close();
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
    }
}

} // namespace

void appendImagePack(const lang::String& path, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images)
{
    lang::Ref<FileInputStream> stream;
    try {
        stream = lang::make<FileInputStream>(path);
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
        return;
    }
    appendImagePackFrom(*stream, scramble, cancelled, images);
}

void appendImagePack(const ResourceItem& item, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images)
{
    ByteArrayInputStream stream(item.getData(), item.getSize());
    appendImagePackFrom(stream, scramble, cancelled, images);
}

void appendNamedImagePack(const lang::String& name, const lang::String& programDirectory, uint8_t scramble,
    const std::atomic<bool>& cancelled, std::vector<lang::Ref<Image>>& images)
{
    // The player's language may bring its own pages, in its override pack.
    if (const lang::Ref<ResourceItem> own = currentResourceFile ? currentResourceFile->findOverride(name) : nullptr)
        appendImagePack(*own, scramble, cancelled, images);
    else
        appendImagePack(inDirectory(programDirectory, name), scramble, cancelled, images);
}

std::vector<lang::Ref<Image>> loadImages(const lang::StringArray& names, const lang::String& programDirectory,
    const User* user, uint8_t scramble, const std::atomic<bool>& cancelled)
{
    // Decoding is most of the loading and every image stands alone, so a few
    // threads share it; the list keeps the description's order. Packs, the
    // longest pieces, go first.
    struct Entry {
        lang::String name;                  // empty: "no image"
        bool pack = false;
        bool done = false;
        std::vector<lang::Ref<Image>> images;
        std::exception_ptr error;
    };
    std::vector<Entry> entries(static_cast<size_t>(names.length()));
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i) {
        const lang::String* entry = names.at(static_cast<int>(i));
        if (entry && !entry->isEmpty()) {
            entries[i].name = entry->startsWith("*") ? entry->substring(1) : *entry;
            entries[i].pack = entries[i].name.endsWith(".bin");
        }
        order.push_back(i);
    }
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return entries[i].pack; });

    std::atomic<size_t> next { 0 };
    auto work = [&] {
        for (size_t k = next++; k < order.size() && !cancelled.load(std::memory_order_relaxed); k = next++) {
            Entry& entry = entries[order[k]];
            try {
                if (entry.name.isEmpty())
                    entry.images.push_back(nullptr);
                else if (entry.pack)
                    appendNamedImagePack(entry.name, programDirectory, scramble, cancelled, entry.images);
                else {
                    // Decoded here for its size and kind, then kept only from its first drawing.
                    lang::Ref<Image> image = loadNamedImage(entry.name, programDirectory, user);
                    if (image)
                        image->putAside();
                    entry.images.push_back(std::move(image));
                }
            } catch (...) {
                entry.error = std::current_exception();
            }
            // A pack cut short by a cancel is not done.
            entry.done = !cancelled.load(std::memory_order_relaxed);
        }
    };
    const size_t helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), maxImageThreads) - 1;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::min(helpers, order.size()); ++t) {
        threads.emplace_back([&] {
            platform::nameCurrentThread("brix-decode");
            work();
        });
    }
    work();
    for (std::thread& thread : threads)
        thread.join();

    // What one thread going down the list would have given: the images up
    // to the first name not reached, or up to a failure, which goes on up.
    std::vector<lang::Ref<Image>> images;
    for (Entry& entry : entries) {
        if (entry.error)
            std::rethrow_exception(entry.error);
        if (!entry.done)
            break;
        for (lang::Ref<Image>& image : entry.images)
            images.push_back(std::move(image));
    }
    return images;
}

} // namespace brix
