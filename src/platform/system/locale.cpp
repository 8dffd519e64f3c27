// SPDX-License-Identifier: MIT
#include "platform/system/locale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

// Reads one separator through a private locale object: setlocale() would also
// switch printf and strtod to the user's decimal comma, which the data readers
// must never see.
char separator(nl_item item, char fallback)
{
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return fallback;
    const char* text = nl_langinfo_l(item, loc);
    char result = fallback;
    if (text && text[0] != '\0') {
        const auto first = static_cast<unsigned char>(text[0]);
        // Our texts are 8-bit; a multi-byte separator (a narrow no-break space
        // in UTF-8, say) is shown as the nearest single byte, a plain space.
        result = first < 0x80 ? static_cast<char>(first) : ' ';
    }
    freelocale(loc);
    return result;
}

} // namespace

char decimalSeparator()
{
    static const char value = separator(RADIXCHAR, '.');
    return value;
}

char thousandsSeparator()
{
    static const char value = separator(THOUSEP, ',');
    return value;
}

} // namespace platform
