// SPDX-License-Identifier: MIT
#include "graphics/Font.h"

#include "graphics/CDC.h"
#include "platform/system/locale.h"
#include "platform/window/screen_depth.h"

#include <cstring>

namespace brix {

// Opens a platform font from a face, a size and style bits, and measures text with it. The Font
// makes its metrics on demand, and they keep the platform handle for later width queries. Each
// measurement selects that handle into a short-lived screen context, reads the result and then
// puts the previous font back. The free functions at the end pass on system settings.
Font::Font(const lang::String& face, int style, int size, int, int, int)
    : face_(face)
    , style_(style)
    , size_(size)
{
    platform::FontRequest request;
    request.face = std::string(face.view());
    request.size = size;
    request.bold = (style & BOLD) != 0;
    request.italic = (style & ITALIC) != 0;
    request.underline = (style & UNDERLINE) != 0;
    handle_ = platform::Font::open(request);
}

Font::~Font() = default;

lang::NonNullRef<FontMetrics> Font::getMetrics()
{
    // The lock covers both the test and the creation, so two threads making the first call still
    // end up with one shared object.
    lang::Synchronized guard(*this);
    if (!metrics_)
        metrics_ = lang::make<FontMetrics>(*this);
    return lang::NonNullRef<FontMetrics>(metrics_);
}

FontMetrics::FontMetrics(const Font& font)
    : font_(font.handle())
{
    CMainDC screen;
    // The font must be selected before textMetrics is called, as the context measures whichever
    // font it holds.
    const auto previous = screen->selectFont(font_);
    metrics_ = screen->textMetrics();
    screen->selectFont(previous);
}

int FontMetrics::stringWidth(const lang::String& text) const
{
    // Empty text returns early, without making a context.
    if (text.isEmpty())
        return 0;
    CMainDC screen;
    const auto previous = screen->selectFont(font_);
    const int width = screen->textExtent(text.view()).width;
    screen->selectFont(previous);
    return width;
}

int FontMetrics::stringWidth(const char* chars) const
{
    if (!chars || !*chars)
        return 0;
    CMainDC screen;
    const auto previous = screen->selectFont(font_);
    const int width = screen->textExtent(chars).width;
    screen->selectFont(previous);
    return width;
}

bool isFontSmoothingOn() { return platform::fontSmoothingEnabled(); }

namespace {

int writeSeparator(char separator, char* buffer, int size)
{
    // Room is needed for the separator and its zero; with a size of 1 the result is 0 and the
    // buffer stays untouched.
    if (!buffer || size < 2)
        return 0;
    buffer[0] = separator;
    buffer[1] = '\0';
    return 2;
}

} // namespace

int getDecimalSeparator(char* buffer, int size) { return writeSeparator(platform::decimalSeparator(), buffer, size); }

int getThousandsSeparator(char* buffer, int size) { return writeSeparator(platform::thousandsSeparator(), buffer, size); }

int getScreenDepth() { return platform::screenDepth(); }

const char* getDefaultFace() { return "Arial"; }

} // namespace brix
