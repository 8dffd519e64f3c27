// SPDX-License-Identifier: MIT
#include "platform/window/library_state.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>
#include <string>
#include <vector>

namespace platform {

void keepGlDriversLoaded()
{
#ifdef __EMSCRIPTEN__
    // A page loads no drivers of its own.
#else
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) {
        // No new load: only the mark that keeps the loaded one mapped.
        if (void* handle = dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    }
#endif
}

} // namespace platform
