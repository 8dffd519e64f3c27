// SPDX-License-Identifier: MIT
#pragma once

// How the loader finds an image for a name of the data description's image
// list: "+" names an item of the resource file, any other name a file in the
// program directory, and "@key" lets a string value of the settings point
// the image at another file or item. An image pack (a name ending in ".bin")
// gives several images from one file in the program directory.
//
// Image pack: big-endian 32-bit count (at least 1) and total size (the whole
// pack, these 8 bytes included, at most 10000000 and at least 4 * count),
// then count entries of a 32-bit length and that many bytes of an image file
// whose every byte is combined with the pack's scrambling constant by
// exclusive or. A length of 0 stands for "no image".

#include "graphics/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Ref.h"
#include "runtime/String.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace lang {
class StringArray;
}

namespace brix {

class ResourceItem;
class User;

constexpr int32_t maxImagePackSize = 10000000;

// A file name in a directory: no separator is added when the directory
// already ends in one; an empty directory leaves the name as it is.
lang::String inDirectory(const lang::String& directory, const lang::String& name);

// Where a picture named in the settings is looked for: an absolute path as
// it is; any other name in the player's own data folder
// ($XDG_DATA_HOME/brixfall) when it is there, else beside the game's data.
std::string chosenPicturePath(const std::string& name, const std::string& programDirectory);

// The image for one name (loaded or not). user may be null: "@" names then
// go straight to their item. A picture the settings name that cannot be
// shown is said once a run on standard error, and the item stands in.
lang::Ref<Image> loadNamedImage(const lang::String& name, const lang::String& programDirectory, const User* user);

// Appends the images of a pack; a missing or damaged pack adds nothing, an
// entry cut short ends the pack there. A null image stands for "no image".
// Stops between entries once cancelled is set.
void appendImagePack(const lang::String& path, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images);
// The same from an item's bytes.
void appendImagePack(const ResourceItem& item, uint8_t scramble, const std::atomic<bool>& cancelled,
    std::vector<lang::Ref<Image>>& images);
// The pack of that name: an override pack's item of the name when there is
// one (the player's language), else the file in the program directory.
void appendNamedImagePack(const lang::String& name, const lang::String& programDirectory, uint8_t scramble,
    const std::atomic<bool>& cancelled, std::vector<lang::Ref<Image>>& images);

// The images of the description's image list, in order: an empty name
// stands for "no image" (null), a leading "*" is dropped, a pack gives its
// entries, any other name its one image, loaded or not. Stops before the
// next name once cancelled is set, with the images so far. Decodes on up to
// maxImageThreads threads (the caller's among them).
constexpr size_t maxImageThreads = 4;
std::vector<lang::Ref<Image>> loadImages(const lang::StringArray& names, const lang::String& programDirectory,
    const User* user, uint8_t scramble, const std::atomic<bool>& cancelled);

} // namespace brix
