// SPDX-License-Identifier: MIT
// The image pack reader on any bytes, read from a file as the loader reads
// the instruction pages: every image it gives is null or whole.

#include "app/AssetLoader.h"
#include "graphics/Image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = ::memfd_create("pack", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    const std::atomic<bool> cancelled { false };
    std::vector<lang::Ref<brix::Image>> images;
    // 0x5A: any constant will do; the fuzzer's bytes are scrambled or not alike.
    brix::appendImagePack(lang::String(path.c_str()), 0x5A, cancelled, images);
    if (images.size() > size / 4)
        std::abort(); // more entries than the bytes can hold
    for (const auto& image : images)
        if (image && image->isLoaded() && (image->getWidth() <= 0 || image->getHeight() <= 0 || !image->getPixels()))
            std::abort();
    return 0;
}
