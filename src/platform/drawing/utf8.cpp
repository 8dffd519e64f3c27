// SPDX-License-Identifier: MIT
#include "platform/drawing/utf8.h"

namespace platform {

// Reads and writes UTF-8 one character at a time. Counting and cutting both step through
// nextCharacter, so they agree with it on where a character ends, even in malformed text. The
// caller must pass a position inside the text, since the first byte is read unchecked; the loops
// here test that before each call.
char32_t nextCharacter(std::string_view text, size_t& position)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(position);
    if (first < 0x80) {
        ++position;
        return first;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // C0 and C1 could start only overlong forms, and F5 upwards only values past U+10FFFF, so they
    // keep length 0, as a stray continuation byte does.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        least = 0x10000;
    }
    if (length == 0 || position + static_cast<size_t>(length) > text.size()) {
        ++position;
        return U'?';
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(position + static_cast<size_t>(i));
        // Moving by one byte lets the next be read afresh: E2 41 gives '?' and then 'A'.
        if ((next & 0xC0) != 0x80) {
            ++position;
            return U'?';
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        ++position;
        return U'?';
    }
    position += static_cast<size_t>(length);
    return value;
}

size_t characterCount(std::string_view text)
{
    size_t count = 0;
    for (size_t position = 0; position < text.size(); ++count)
        nextCharacter(text, position);
    return count;
}

std::string_view firstCharacters(std::string_view text, size_t count)
{
    size_t position = 0;
    for (size_t i = 0; i < count && position < text.size(); ++i)
        nextCharacter(text, position);
    return text.substr(0, position);
}

std::string_view withoutLastCharacter(std::string_view text)
{
    size_t position = 0;
    size_t last = 0;
    // Scanned from the front, because how malformed bytes group depends on the reading before
    // them. last ends as the start of the final character.
    while (position < text.size()) {
        last = position;
        nextCharacter(text, position);
    }
    return text.substr(0, last);
}

std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // out is still empty here, so a surrogate yields an empty string.
        if (c >= 0xD800 && c <= 0xDFFF)
            return out;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace platform
