// SPDX-License-Identifier: MIT
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"
#include "graphics/Image.h"

namespace brix::assets {

namespace {

// The face is named outright, not "Arial": the data must not depend on
// which sans face a machine's font configuration prefers.
constexpr const char* faceName = "Liberation Sans";

} // namespace

namespace {

// The one place a font is chosen, for setText's drawing and textWidth's measuring alike; if the
// two differed, lines would be fitted and aligned to a width other than the one drawn.
lang::Ref<brix::Font> fontFor(int size, bool bold)
{
    return lang::make<brix::Font>(lang::String(faceName), bold ? brix::Font::BOLD : 0, size);
}

} // namespace

// The line is drawn by our graphics: white on black into an image of its
// own, so the antialiased levels of the glyphs become the mask.
TextMask setText(const std::string& text, int size, bool bold)
{
    const lang::Ref<brix::Font> font = fontFor(size, bold);
    const lang::Ref<brix::FontMetrics> metrics = font->getMetrics();
    const lang::String line(text.c_str());
    TextMask mask;
    // Bold and italic glyphs may reach a little past their advance.
    mask.width = std::max(1, metrics->stringWidth(line) + 2 + size / 6);
    mask.height = std::max(1, metrics->getHeight());
    mask.baseline = metrics->getAscent();
    const lang::Ref<brix::Image> image = lang::make<brix::Image>(mask.width, mask.height, true, true);
    {
        const lang::Ref<brix::GraphicsI> g = lang::make<brix::GraphicsI>(image.get());
        g->setColor(brix::Color::black());
        g->fillRect(0, 0, mask.width, mask.height);
        g->setColor(brix::Color::white());
        g->setFont(font.get());
        // The pen starts one column in, which leaves a column for a glyph that reaches left of its
        // origin; drawText takes the same 1 off again when it places the mask.
        g->drawString(line, 1, mask.baseline);
        g->dispose();
    }
    const brix::ARGB* pixels = image->getPixels();
    mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
    // White on black gives only greys, so one channel is enough as coverage; this reads green,
    // bits 8 to 15.
    for (size_t i = 0; i < mask.coverage.size(); ++i)
        mask.coverage[i] = static_cast<float>((pixels[i] >> 8) & 0xFF) / 255.0f;
    return mask;
}

int textWidth(const std::string& text, int size, bool bold)
{
    return fontFor(size, bold)->getMetrics()->stringWidth(lang::String(text.c_str()));
}


// Not owned: whoever sets it keeps the vector alive for as long as drawText may append to it.
std::vector<DrawnLine>* drawnLines = nullptr;

namespace {

// The room the layer's window (a frame of a strip, or all of it) leaves for
// a line at x with this alignment.
int roomAt(const Layer& layer, float x, Align align)
{
    const float left = static_cast<float>(layer.windowLeft());
    const float right = static_cast<float>(layer.windowRight());
    float room = right - left;
    // A centred line grows both ways, so the nearer edge limits it: in a window from 0 to 100, x =
    // 30 leaves 2 * min(30, 70) = 60.
    if (align == Align::Centre)
        room = 2 * std::min(x - left, right - x);
    else if (align == Align::Left)
        room = right - x;
    else
        room = x - left;
    return std::max(1, static_cast<int>(room));
}

} // namespace

int drawText(Layer& layer, const std::string& text, float x, float y, const TextStyle& asked, Align align)
{
    // A line longer than its room is set smaller, down to 60% of its size.
    TextStyle style = asked;
    // fitWidth can only narrow the room, never widen it past the layer's window.
    const int fit = asked.fitWidth > 0 ? std::min(asked.fitWidth, roomAt(layer, x, align)) : roomAt(layer, x, align);
    // Size 20 may shrink to 12, but size 8 stops at 6 rather than 4. At this floor the line is
    // drawn even if it is still wider than fit.
    const int smallest = std::max(6, asked.size * 3 / 5);
    while (style.size > smallest && textWidth(text, style.size, style.bold) > fit)
        --style.size;

    const TextMask mask = setText(text, style.size, style.bold);
    // The margin gives dilate and blur space to spread inside the array. An outline of 2, a blur
    // of 3 and a shadowY of 2 make ceil(2 + 6 + 2) + 2 = 12 pixels on each side.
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
    // Alignment uses the measured width at the fitted size, not mask.width, whose spare columns
    // would push the line off centre.
    const int lineWidth = textWidth(text, style.size, style.bold);
    float left = x;
    if (align == Align::Centre)
        left = x - lineWidth / 2.0f;
    else if (align == Align::Right)
        left = x - static_cast<float>(lineWidth);
    // Undoes the margin and setText's one-column inset: with left = 40 and pad = 12 the array
    // starts at 27, and its column 13, where the pen began, lands on 40.
    const int ox = static_cast<int>(std::lround(left)) - pad - 1;
    const int oy = static_cast<int>(std::lround(y)) - mask.baseline - pad;

    // The ink box is taken from the bare glyphs in layer coordinates, before outline and shadow,
    // and is not clipped, so ink outside the window shows up in the record.
    if (drawnLines) {
        DrawnLine line { text };
        line.layer = layer.serial();
        line.boxLeft = layer.windowLeft();
        line.boxTop = layer.windowTop();
        line.boxRight = layer.windowRight();
        line.boxBottom = layer.windowBottom();
        line.fitWidth = fit;
        line.size = asked.size;
        line.fittedSize = style.size;
        bool any = false;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // A level a viewer sees: about a tenth of full coverage.
                if (base[static_cast<size_t>(row) * w + col] < 0.1f)
                    continue;
                const int px = ox + col, py = oy + row;
                // The first inked pixel has to set the box, as the zeros it starts with would
                // otherwise hold the left and top edges at 0.
                if (!any) {
                    line.inkLeft = px, line.inkRight = px + 1, line.inkTop = py, line.inkBottom = py + 1;
                    any = true;
                }
                line.inkLeft = std::min(line.inkLeft, px);
                line.inkRight = std::max(line.inkRight, px + 1);
                line.inkTop = std::min(line.inkTop, py);
                line.inkBottom = std::max(line.inkBottom, py + 1);
            }
        }
        drawnLines->push_back(line);
    }

    // Painted back to front: shadow, outline, fill. The shadow is blurred from the widened shape,
    // so the outline casts it too.
    std::vector<float> outer = style.outline > 0 ? dilate(base, w, h, style.outline) : base;
    if (style.shadowBlur > 0) {
        std::vector<float> shade = blur(outer, w, h, style.shadowBlur);
        layer.drawMask(shade, w, h, ox + static_cast<int>(style.shadowX), oy + static_cast<int>(style.shadowY),
            solid(style.shadowColour));
    }
    if (style.outline > 0)
        layer.drawMask(outer, w, h, ox, oy, solid(style.outlineColour));
    // The gradient runs over roughly the height of a capital, from three quarters of the fitted
    // size above the baseline down to it; at size 20 that is 15 rows.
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
        // A word wider than the limit still gets a line of its own, because an empty line accepts
        // any word. Text without words yields no lines at all.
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
