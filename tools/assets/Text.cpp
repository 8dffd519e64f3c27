#include "Text.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#if __has_include("platform/font.h")
#include "platform/font.h"
#define BRIX_ASSETS_HAVE_FONTS 1
#endif

namespace brix::assets {

namespace {

// The face is named outright, not "Arial": the data must not depend on
// which sans face a machine's font configuration prefers.
constexpr const char* faceName = "Liberation Sans";

} // namespace

#ifdef BRIX_ASSETS_HAVE_FONTS

TextMask setText(const std::string& text, int size, bool bold)
{
    platform::FontRequest request;
    request.face = faceName;
    request.size = size;
    request.bold = bold;
    const auto font = platform::Font::open(request);
    const platform::TextMetrics& m = font->metrics();
    TextMask mask;
    mask.width = std::max(1, font->textWidth(text) + 2);
    mask.height = std::max(1, m.height);
    mask.baseline = m.ascent;
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0.0f);
    int pen = 1;
    for (unsigned char c : text) {
        const platform::GlyphImage& g = font->glyph(c, true);
        for (int y = 0; y < g.height; ++y) {
            const int ty = mask.baseline - g.top + y;
            if (ty < 0 || ty >= mask.height)
                continue;
            for (int x = 0; x < g.width; ++x) {
                const int tx = pen + g.left + x;
                if (tx < 0 || tx >= mask.width)
                    continue;
                float& d = mask.coverage[static_cast<size_t>(ty) * mask.width + tx];
                d = std::min(1.0f, d + g.coverage[static_cast<size_t>(y) * g.width + x] / 255.0f);
            }
        }
        pen += font->advance(c);
    }
    return mask;
}

int textWidth(const std::string& text, int size, bool bold)
{
    platform::FontRequest request;
    request.face = faceName;
    request.size = size;
    request.bold = bold;
    return platform::Font::open(request)->textWidth(text);
}

#else

// Until the font layer is part of the build the art carries no lettering.
TextMask setText(const std::string&, int size, bool)
{
    TextMask mask;
    mask.width = 1;
    mask.height = size;
    mask.baseline = size * 4 / 5;
    mask.coverage.assign(static_cast<size_t>(mask.height), 0.0f);
    return mask;
}

int textWidth(const std::string& text, int size, bool) { return static_cast<int>(text.size()) * size / 2; }

#endif

int drawText(Layer& layer, const std::string& text, float x, float y, const TextStyle& style, Align align)
{
    const TextMask mask = setText(text, style.size, style.bold);
    const int pad = static_cast<int>(std::ceil(style.outline + style.shadowBlur * 2 + std::fabs(style.shadowY)
                        + std::fabs(style.shadowX)))
        + 2;
    const int w = mask.width + 2 * pad;
    const int h = mask.height + 2 * pad;
    std::vector<float> base(static_cast<size_t>(w) * h, 0.0f);
    for (int row = 0; row < mask.height; ++row) {
        for (int col = 0; col < mask.width; ++col)
            base[static_cast<size_t>(row + pad) * w + col + pad] = mask.coverage[static_cast<size_t>(row) * mask.width + col];
    }
    const int lineWidth = mask.width - 2;
    float left = x;
    if (align == Align::Centre)
        left = x - lineWidth / 2.0f;
    else if (align == Align::Right)
        left = x - static_cast<float>(lineWidth);
    const int ox = static_cast<int>(std::lround(left)) - pad - 1;
    const int oy = static_cast<int>(std::lround(y)) - mask.baseline - pad;

    std::vector<float> outer = style.outline > 0 ? dilate(base, w, h, style.outline) : base;
    if (style.shadowBlur > 0) {
        std::vector<float> shade = blur(outer, w, h, style.shadowBlur);
        layer.drawMask(shade, w, h, ox + static_cast<int>(style.shadowX), oy + static_cast<int>(style.shadowY),
            solid(style.shadowColour));
    }
    if (style.outline > 0)
        layer.drawMask(outer, w, h, ox, oy, solid(style.outlineColour));
    const float top = static_cast<float>(oy + pad + mask.baseline) - style.size * 0.75f;
    const float bottom = static_cast<float>(oy + pad + mask.baseline);
    layer.drawMask(base, w, h, ox, oy, linear(0, top, style.top, 0, bottom, style.bottom));
    return lineWidth;
}

std::vector<std::string> wrapText(const std::string& text, int size, bool bold, int width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(candidate, size, bold) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace brix::assets
