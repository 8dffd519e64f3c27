// SPDX-License-Identifier: MIT
// The container data file reader on any bytes: open, list, read every item
// and every text.

#include "resources/ResourceFile.h"
#include "runtime/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Writes the input bytes to a scratch file and opens it as a ResourceFile, then checks the
// header's entries and texts against what the lookups return. A broken promise traps; a raised
// lang::Exception is taken as a refusal and ends the run normally. The path holds the process id,
// so parallel runs don't overwrite each other's file.
const std::string& scratchPath()
{
    static const std::string path = [] {
        const char* directory = std::getenv("TMPDIR");
        return std::string(directory && *directory ? directory : "/tmp") + "/fuzz_resource_file." + std::to_string(getpid()) + ".dat";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    // "wb" empties the file first, so no tail of a longer earlier input survives.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    try {
        auto resources = lang::make<brix::ResourceFile>(lang::String(path.c_str()));
        brix::ResourceFileHeader* header = resources->header();
        // A name given twice is found as its later entry.
        std::map<std::string, int32_t> sizes;
        for (const auto& entry : header->entries())
            sizes[std::string(entry.name.view())] = entry.size;
        for (const auto& entry : header->entries()) {
            // With "a" listed at sizes 10 and then 20, the map holds 20 and both lookups must give
            // 20.
            auto item = resources->findItem(entry.name);
            if (!item || item->getSize() != sizes[std::string(entry.name.view())])
                __builtin_trap();
            // Volatile keeps the reads from being optimised away.
            volatile uint8_t sink = 0;
            for (int32_t i = 0; i < item->getSize(); i += 97)
                sink = sink + item->getData()[i];
        }
        header->forEachText([&](int32_t id, const lang::String& text) {
            if (resources->getString(id).length() > 254 || text.length() > 254)
                __builtin_trap();
            return true;
        });
        (void)resources->findItem("datfile");
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
    }
    return 0;
}
