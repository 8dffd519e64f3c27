// SPDX-License-Identifier: MIT
// The settings file reader on any bytes: it never fails, and what it read
// writes out as a clean file that reads back the same.

#include "platform/settings/settings_format.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::string_view keyPath = "Software\\Orbelwick\\TandrifelBrixfall";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::SettingsParse parsed = platform::parseSettings(text, keyPath);
    const platform::SettingsParse again = platform::parseSettings(platform::formatSettings(parsed.tree, keyPath), keyPath);
    if (again.damaged() || !(again.tree == parsed.tree))
        std::abort();
    return 0;
}
