// SPDX-License-Identifier: MIT
#pragma once

// A compiled gettext catalogue (.mo) read by ourselves: the browser build's
// C library has no working gettext. Lookups by message (with a context as
// gettext writes it, "context\004text") and plural forms by the catalogue's
// own Plural-Forms rule.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class Catalogue {
public:
    // False (and empty) when the file cannot be read or is not a catalogue.
    bool load(const std::string& path);
    bool loadBytes(std::string bytes);

    // The translation, or null when there is none.
    const char* find(std::string_view message) const;
    // The plural form for n of the entry "one"; null when there is none.
    const char* findPlural(std::string_view one, unsigned long n) const;

    // Which form a number takes under a Plural-Forms rule ("n != 1", ...);
    // 0 for a rule it cannot read.
    static unsigned long pluralIndex(std::string_view rule, unsigned long n);

private:
    std::string bytes_;
    std::map<std::string, std::string, std::less<>> messages_; // key: the original up to its first NUL
    std::string pluralRule_ = "n != 1";
};

} // namespace platform
