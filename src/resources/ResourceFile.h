// SPDX-License-Identifier: MIT
#pragma once

// Where named items and numbered texts come from. A resource file is either
// a library (a name ending in ".dll" or ".DLL", only those two spellings) or
// a container data file (any other name, see ResourceFileHeader.h). This
// platform has no library loader, so a library finds no item and no text and
// passes item lookups on along the chain.
//
// Resource files form a chain headed by currentResourceFile. Item lookups
// walk the chain until a data file answers (found or not); texts come from
// one file only.
//
// A file may carry override packs: data files whose items stand in for its
// chain's items of the same name (the pictures with words of the player's
// language, TDBrixfall.<language>.dat beside the data). They are asked
// first, the last added first; an item none of them holds is looked up as
// before, so the main data file itself never changes.

#include "resources/ResourceFileHeader.h"
#include "resources/ResourceItem.h"
#include "runtime/String.h"

#include <vector>

namespace brix {

class ResourceFile final : public lang::Object {
    LANG_CLASS(ResourceFile, lang::Object)

    // A data file is looked for in the program directory, the current
    // directory, then the data directories (platform::dataDirectories). Throws "Error Opening " + path when it is not found or
    // cannot be read.
    explicit ResourceFile(const lang::String& name);

    lang::Ref<ResourceItem> findItem(const lang::String& name) const; // name without the "+"; null when absent
    lang::String getString(int32_t id) const;                         // this file only; "" when absent

    bool isDataFile() const { return isDataFile_; }
    const lang::String& path() const { return path_; }                // where the data file was found; "" for a library
    ResourceFileHeader* header() const { return header_.get(); }     // null for a library
    ResourceFile* next() const { return next_.get(); }
    void append(lang::Ref<ResourceFile> file);                        // at the end of this file's chain
    void addOverride(lang::Ref<ResourceFile> pack);                   // asked before this file's chain
    lang::Ref<ResourceItem> findOverride(const lang::String& name) const; // an override pack's item only; null when none has it

private:
    lang::Ref<ResourceFileHeader> header_;
    lang::String path_;
    bool isDataFile_ = false;
    lang::Ref<ResourceFile> next_;
    std::vector<lang::Ref<ResourceFile>> overrides_;
};

// The head of the chain: null until openResourceFile first runs. Set at
// start-up, before any second thread exists, and kept until the process ends
// (tests may replace it).
extern lang::Ref<ResourceFile> currentResourceFile;

// Opens a resource file. The first becomes currentResourceFile; later ones
// join the end of its chain, which then holds their only reference. Returns
// the new file (not counted). Throws what the ResourceFile constructor throws.
ResourceFile* openResourceFile(const lang::String& name);

// getString on currentResourceFile, in the player's language; "" when there
// is none.
lang::String loadString(int32_t id);

} // namespace brix
