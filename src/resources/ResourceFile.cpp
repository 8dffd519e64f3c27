// SPDX-License-Identifier: MIT
#include "resources/ResourceFile.h"

#include "platform/system/locale.h"
#include "platform/system/paths.h"

#include <string>

namespace brix {

// Resolves item names and text ids against a chain of opened resource files. openResourceFile
// builds each file and links it in, and this head is where loadString starts. An item lookup asks
// the override packs of the file it is called on, then walks the chain from that file; a text
// lookup stays within one file.
lang::Ref<ResourceFile> currentResourceFile;

static bool namesLibrary(const lang::String& name)
{
    return name.endsWith(".dll") || name.endsWith(".DLL");
}

ResourceFile::ResourceFile(const lang::String& name)
{
    // A library keeps isDataFile_ false and header_ null, which is how lookups recognise and pass
    // over it.
    if (namesLibrary(name))
        return;

    isDataFile_ = true;
    const std::string found = platform::searchDataFile(std::string(name.view()));
    // Not found: opening the name as given reports it in the usual words.
    header_ = lang::make<ResourceFileHeader>(found.empty() ? name : lang::String(found.c_str()));
    path_ = lang::String(found.c_str());
}

lang::Ref<ResourceItem> ResourceFile::findOverride(const lang::String& name) const
{
    // Reverse order lets a later pack win over an earlier one holding the same name.
    for (auto pack = overrides_.rbegin(); pack != overrides_.rend(); ++pack) {
        if (ResourceFileHeader* header = (*pack)->header()) {
            if (auto item = header->getItem(name))
                return item;
        }
    }
    return nullptr;
}

void ResourceFile::addOverride(lang::Ref<ResourceFile> pack) { overrides_.push_back(std::move(pack)); }

lang::Ref<ResourceItem> ResourceFile::findItem(const lang::String& name) const
{
    if (auto item = findOverride(name))
        return item;
    for (const ResourceFile* file = this; file; file = file->next_.get()) {
        // The first data file's answer is final, even null: with x.dll, a.dat, b.dat chained,
        // b.dat is not asked.
        if (file->isDataFile_ && file->header_)
            return file->header_->getItem(name);
    }
    return nullptr;
}

lang::String ResourceFile::getString(int32_t id) const
{
    if (!isDataFile_ || !header_)
        return {};
    return header_->getString(id);
}

void ResourceFile::append(lang::Ref<ResourceFile> file)
{
    // The file must not already be in this chain, or the links would form a loop and this walk
    // would not end.
    ResourceFile* last = this;
    while (last->next_)
        last = last->next_.get();
    last->next_ = std::move(file);
}

ResourceFile* openResourceFile(const lang::String& name)
{
    auto file = lang::make<ResourceFile>(name);
    // Taken before the move below empties file; the chain's reference keeps the pointer valid.
    ResourceFile* opened = file.get();
    if (!currentResourceFile)
        currentResourceFile = std::move(file);
    else
        currentResourceFile->append(std::move(file));
    return opened;
}

lang::String loadString(int32_t id)
{
    if (!currentResourceFile)
        return {};
    const lang::String text = currentResourceFile->getString(id);
    return lang::String(platform::translate(text.chars()));
}

} // namespace brix
