// SPDX-License-Identifier: MIT
#pragma once

// Texts are byte strings whose bytes are read as UTF-8 where they are shown
// and measured. A byte that does not start a well-formed sequence (a name
// typed in an older 8-bit version, say) stands for one '?', so nothing is
// lost and nothing reads past the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The character that starts at `position`, which moves past it; '?' for a
// malformed byte, which then moves by one.
char32_t nextCharacter(std::string_view text, size_t& position);

// How many characters `text` holds, counted as nextCharacter reads them.
size_t characterCount(std::string_view text);

// The first `count` characters of `text` (all of it when it holds fewer).
std::string_view firstCharacters(std::string_view text, size_t count);

// `text` without its last character; "" stays "".
std::string_view withoutLastCharacter(std::string_view text);

// The character as UTF-8; nothing for a surrogate or a value past U+10FFFF.
std::string utf8Of(char32_t character);

} // namespace platform
