// SPDX-License-Identifier: MIT
#include "platform/window/box_window.h"

#include "platform/system/locale.h"
#include "platform/window/scaler.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

// The game's dialog colours: a deep-blue glass body, a pale rim, gold titles.
constexpr uint32_t outerColour = 0x0A1430;
constexpr uint32_t bodyTop = 0x23468F;
constexpr uint32_t bodyBottom = 0x0C1B45;
constexpr uint32_t rimColour = 0x9FC4FF;
constexpr uint32_t captionColour = 0xFFD75E;
constexpr uint32_t textColour = 0xE8F0FF;
constexpr uint32_t shadowColour = 0x050A18;
constexpr uint32_t ringColour = 0xFFD640;

// Lengths of the layout, in pixels of the unscaled picture. showDrawnBox lays the box out at this
// size and enlarges the finished picture, so none of these is ever multiplied by the scale.
constexpr int panelRadius = 14;
constexpr int padding = 20;
constexpr int iconSide = 32;
constexpr int iconGap = 14;
constexpr int captionGap = 10;
constexpr int buttonGap = 18;
constexpr int buttonSpacing = 16;
constexpr int screenMargin = 24;
constexpr int widestText = 460;
constexpr int narrowestText = 220;
constexpr int fallbackButtonWidth = 112;
constexpr int fallbackButtonHeight = 40;
constexpr int scrollBarWidth = 6;

// Guards the picture behind storedLook. That function returns a bare reference and takes no lock,
// so a caller must hold this mutex for as long as it uses the reference.
std::mutex lookMutex;
BoxButtonPicture& storedLook()
{
    static BoxButtonPicture look;
    return look;
}

// Goes t/of of the way from a to b, channel by channel, in whole numbers: mix(0x000000, 0xFFFFFF,
// 10, 40) gives 255 * 10 / 40 = 63 per channel, 0x3F3F3F. The caller keeps t within 0..of; beyond
// it a channel would leave its 8 bits and spill into its neighbours. The top byte of the result is
// 0, and an `of` below 1 counts as 1, so nothing divides by zero.
uint32_t mix(uint32_t a, uint32_t b, int t, int of)
{
    auto channel = [&](int shift) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<uint32_t>(x + (y - x) * t / std::max(of, 1)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Straight-alpha source over an opaque pixel.
void blend(uint32_t& dst, uint32_t src)
{
    const int alpha = static_cast<int>(src >> 24);
    // The two ends are taken apart from the mixing: alpha 0 leaves the pixel untouched, and 255
    // copies the source's colour without its alpha byte. Between them, white at alpha 128 over
    // black gives 255 * 128 / 255 = 128 per channel.
    if (alpha == 0)
        return;
    dst = alpha == 255 ? (src & 0xFFFFFF) : mix(dst, src & 0xFFFFFF, alpha, 255);
}

// Inside a rounded rectangle, with the coverage of a pixel at its corners
// (0..4 samples).
int roundedCoverage(int x, int y, const Rect& r, int radius)
{
    int inside = 0;
    // The samples sit at 0.25 and 0.75 of the pixel in each direction. Each is measured against
    // the nearest point of the rectangle shrunk by the radius, so the distance bends the edge at
    // the corners alone. With radius 14 and the corner at (0, 0), pixel (4, 4) has all four
    // samples inside, (3, 4) one and (0, 0) none.
    for (int s = 0; s < 4; ++s) {
        const float px = x + 0.25f + 0.5f * (s % 2), py = y + 0.25f + 0.5f * (s / 2);
        // std::clamp needs its lower bound no greater than its upper one, so the rectangle must be
        // at least twice the radius wide and high.
        const float cx = std::clamp(px, static_cast<float>(r.left + radius), static_cast<float>(r.right - radius));
        const float cy = std::clamp(py, static_cast<float>(r.top + radius), static_cast<float>(r.bottom - radius));
        inside += std::hypot(px - cx, py - cy) <= static_cast<float>(radius) && px >= r.left && px < r.right
            && py >= r.top && py < r.bottom;
    }
    return inside;
}

// Fills the rounded shape with a vertical gradient, from top on its first row to bottom on its
// last. The loops are cut to the surface, but the gradient is still counted from r.top, so a
// partly hidden shape keeps its colours.
void fillRounded(const Surface& s, const Rect& r, int radius, uint32_t top, uint32_t bottom)
{
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height); ++y) {
        const uint32_t colour = mix(top, bottom, y - r.top, std::max(r.height() - 1, 1));
        for (int x = std::max(r.left, 0); x < std::min(r.right, s.width); ++x) {
            // The coverage is the weight out of 4, so an edge pixel keeps part of what was painted
            // there before. Whatever should show behind a shape has to be drawn first.
            const int cover = roundedCoverage(x, y, r, radius);
            if (cover)
                s.row(y)[x] = mix(s.row(y)[x] & 0xFFFFFF, colour, cover, 4);
        }
    }
}

// Text with a one-pixel dark shadow, as the game's labels have.
void shadowedText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t colour)
{
    // The shadow goes first, so that the text covers it where the two overlap. The context is left
    // with the text's colour set.
    dc.setTextColor(shadowColour);
    dc.textOut(x + 1, y + 1, text);
    dc.setTextColor(colour);
    dc.textOut(x, y, text);
}

// Text ringed in a dark outline, as on the game's buttons.
void outlinedText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t colour)
{
    dc.setTextColor(shadowColour);
    // Eight copies, one for each neighbouring position, make the outline; the text itself comes
    // last, on top of them.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy)
                dc.textOut(x + dx, y + dy, text);
    dc.setTextColor(colour);
    dc.textOut(x, y, text);
}

// The icon, drawn by coverage: a blue disc with an "i", an amber triangle
// with a "!", a red disc with a cross.
void paintIcon(const Surface& s, const Rect& r, MessageBoxIcon icon)
{
    // The shapes are given in the icon's own 32 x 32 coordinates, with the centre at 16. Nothing
    // is clipped here, so r must lie wholly on the surface; layoutBox makes the text area at least
    // as high as the icon for this.
    const float c = iconSide / 2.0f;
    for (int y = 0; y < iconSide; ++y) {
        for (int x = 0; x < iconSide; ++x) {
            // How many of the pixel's four samples fall in the shape and in the mark on it; both
            // become weights out of 4 below.
            int shape = 0, mark = 0;
            for (int k = 0; k < 4; ++k) {
                const float px = x + 0.25f + 0.5f * (k % 2), py = y + 0.25f + 0.5f * (k / 2);
                const float dx = px - c, dy = py - c;
                bool inShape = false, inMark = false;
                if (icon == MessageBoxIcon::warning) {
                    // A triangle standing on its base.
                    const float half = (py - 2) * 0.6f;
                    // The half width grows by 0.6 for each pixel down from the tip at 2: at height
                    // 12 the triangle reaches 6 to either side. The mark is an upright bar with a
                    // round dot below it.
                    inShape = py >= 2 && py <= 30 && std::fabs(dx) <= half;
                    inMark = (std::fabs(dx) <= 1.8f && py >= 10 && py <= 21) || std::hypot(dx, py - 25.5f) <= 2.0f;
                } else {
                    inShape = std::hypot(dx, dy) <= 15;
                    if (icon == MessageBoxIcon::error) {
                        // The distances from the sample to the two diagonals, 1.4142 being the
                        // square root of 2. Being near either one puts it on the cross, whose arms
                        // end 7 from the centre.
                        const float a = std::fabs(dx - dy) / 1.4142f, b = std::fabs(dx + dy) / 1.4142f;
                        inMark = (a <= 1.9f || b <= 1.9f) && std::fabs(dx) <= 7 && std::fabs(dy) <= 7;
                    } else {
                        // The bar of the "i", from 3 above the centre to 9 below it, and its dot,
                        // centred 8 above.
                        inMark = (std::fabs(dx) <= 2.0f && dy >= -3 && dy <= 9) || std::hypot(dx, dy + 8) <= 2.4f;
                    }
                }
                shape += inShape;
                // A sample counts for the mark only inside the shape, so mark never exceeds shape
                // and nothing of the mark is drawn outside the body.
                mark += inShape && inMark;
            }
            if (!shape)
                continue;
            const uint32_t body = icon == MessageBoxIcon::error ? 0xD8413A
                : icon == MessageBoxIcon::warning               ? 0xF5B21E
                                                                : 0x3A7BE0;
            const uint32_t ink = icon == MessageBoxIcon::warning ? 0x2A1800 : 0xFFFFFF;
            uint32_t& dst = s.row(r.top + y)[r.left + x];
            // The body is lightened towards white in its upper rows: by 10/40 in row 0, 1/40 in
            // row 9, and not at all from row 10 down. The mark is laid over the result, so it
            // keeps its plain colour.
            dst = mix(dst & 0xFFFFFF, mix(body, 0xFFFFFF, std::max(0, 10 - y), 40), shape, 4);
            dst = mix(dst, ink, mark, 4);
        }
    }
}

void paintButton(const Surface& s, DeviceContext& dc, const BoxContent& content, const BoxFonts& fonts, const Rect& r,
    const char* label, bool lit, bool focused)
{
    const BoxButtonPicture& p = content.button;
    // The picture holds two frames, one under the other: the plain button, then the lit one.
    // Without a size, or with fewer pixels than both frames need, the button is drawn from shapes
    // instead.
    if (p.width > 0 && p.frameHeight > 0 && p.argb.size() >= static_cast<size_t>(p.width) * p.frameHeight * 2) {
        // The lit frame starts frameHeight rows in: for a 112 x 40 button, 4480 words past the
        // first.
        const uint32_t* frame = p.argb.data() + static_cast<size_t>(lit ? p.frameHeight : 0) * p.width;
        for (int y = 0; y < p.frameHeight && r.top + y < s.height; ++y)
            for (int x = 0; x < p.width && r.left + x < s.width; ++x)
                blend(s.row(r.top + y)[r.left + x], frame[static_cast<size_t>(y) * p.width + x]);
    } else {
        const Rect body { r.left + 2, r.top + 2, r.right - 2, r.bottom - 4 };
        // A radius of half the height makes the ends half circles: a 40-pixel button has a body 34
        // high with radius 17.
        fillRounded(s, body, body.height() / 2, lit ? 0x7FB0FF : 0x5A94F0, lit ? 0x3A6ED0 : 0x2A58B0);
    }
    if (focused) {
        // The game's focus ring: gold, round the button.
        const Rect outer { r.left - 4, r.top - 3, r.right + 4, r.bottom };
        const Rect inner { outer.left + 2, outer.top + 2, outer.right - 2, outer.bottom - 2 };
        for (int y = std::max(outer.top, 0); y < std::min(outer.bottom, s.height); ++y)
            for (int x = std::max(outer.left, 0); x < std::min(outer.right, s.width); ++x) {
                // The ring is the coverage of the outer shape less that of the inner one, which
                // lies 2 pixels further in. Within the inner shape the two cancel and the button
                // stays as it is; along the edges the difference gives a soft line.
                const int ring = roundedCoverage(x, y, outer, outer.height() / 2)
                    - roundedCoverage(x, y, inner, inner.height() / 2);
                if (ring > 0)
                    s.row(y)[x] = mix(s.row(y)[x] & 0xFFFFFF, ringColour, ring, 4);
            }
    }
    dc.selectFont(fonts.button);
    const int width = fonts.button->textWidth(label);
    const TextMetrics& m = fonts.button->metrics();
    // The label is centred in the height less 4, as the drawn body also stops 4 above the
    // rectangle's bottom.
    outlinedText(dc, r.left + (r.width() - width) / 2, r.top + (r.height() - 4 - m.height) / 2, label, 0xFFFFFF);
}

// Any answer other than yes and no is labelled OK.
const char* labelOf(int answer)
{
    return translate("message box", answer == boxAnswerYes ? "Yes" : answer == boxAnswerNo ? "No"
                                                                                           : "OK");
}

} // namespace

// Takes the picture by value and moves it in under the lock, so a caller that has already moved or
// copied its own is not held up by the pixels. Stored here, it reaches the box's process through
// startBox, which encodes it with the request.
void setMessageBoxLook(BoxButtonPicture button)
{
    const std::lock_guard<std::mutex> guard(lookMutex);
    storedLook() = std::move(button);
}

BoxButtonPicture messageBoxLook()
{
    // The returned copy is made before the guard lets go, so a setMessageBoxLook from another
    // thread cannot change it halfway.
    const std::lock_guard<std::mutex> guard(lookMutex);
    return storedLook();
}

BoxFonts BoxFonts::open()
{
    return { Font::open({ "Arial", 22, true }), Font::open({ "Arial", 15, false }), Font::open({ "Arial", 17, true }) };
}

bool BoxFonts::usable() const
{
    // The pointers are tested before any is followed, so a font that did not open counts as
    // unusable. layoutBox and paintBox follow them without a test, which is why showDrawnBox asks
    // this first.
    return caption && text && button && caption->hasFace() && text->hasFace() && button->hasFace();
}

// Breaks the text at newlines, then fills lines word by word. Within a line, spaces between words
// are kept as they are; those at the start of a paragraph are dropped. The result has at least one
// line, an empty one for an empty text.
std::vector<std::string> wrapToWidth(const std::string& text, const Font& font, int width)
{
    std::vector<std::string> lines;
    // The line must have room for the font's widest character, however narrow the space asked for.
    width = std::max(width, font.metrics().maxCharWidth + 1);
    size_t start = 0;
    // With <= a text ending in a newline still gets its last, empty line: "a\n" gives "a" and "".
    // The step past the end of the text then ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view paragraph(text.data() + start, end - start);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            const size_t space = paragraph.find(' ', i);
            const size_t wordEnd = space == std::string_view::npos ? paragraph.size() : space;
            std::string_view word = paragraph.substr(i, wordEnd - i);
            const std::string joined = line.empty() ? std::string(word) : line + ' ' + std::string(word);
            if (font.textWidth(joined) <= width) {
                line = joined;
            } else {
                // The word does not fit behind what the line already holds: that line is finished,
                // and the word starts a new one.
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
                // A word wider than the line goes character by character.
                for (;;) {
                    // Counts how many characters from the front of the word fit. With 30 pixels
                    // each and a width of 100, a word of 8 gives pieces of 3 and 3, and the last 2
                    // stay on as the start of the current line.
                    size_t fits = 0;
                    for (int used = 0; fits < word.size(); ++fits) {
                        used += font.advance(static_cast<unsigned char>(word[fits]));
                        if (used > width)
                            break;
                    }
                    if (fits == word.size())
                        break;
                    // At least one character is taken each time, or the loop would never shorten
                    // the word and never end.
                    fits = std::max<size_t>(fits, 1);
                    lines.emplace_back(word.substr(0, fits));
                    word.remove_prefix(fits);
                }
                line = std::string(word);
            }
            i = wordEnd + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Works out the whole box in unscaled pixels: wraps the text, decides how many lines show, then
// places everything from the top down. Painting, keys and pointer all work from the result, so
// they agree on where things are.
BoxLayout layoutBox(const BoxContent& content, const BoxFonts& fonts, Size screen)
{
    BoxLayout l;
    // The buttons from left to right; answers[i] belongs to buttons[i], and the focus and the
    // pointer use the same index. No stands last, where pressBoxKey looks for it on Escape.
    l.answers = content.buttons == MessageBoxButtons::yesNo ? std::vector<int> { boxAnswerYes, boxAnswerNo }
                                                            : std::vector<int> { boxAnswerOk };
    const int buttonWidth = content.button.width > 0 ? content.button.width : fallbackButtonWidth;
    const int buttonHeight = content.button.frameHeight > 0 ? content.button.frameHeight : fallbackButtonHeight;
    // One spacing fewer than there are buttons: two of 112 take 2 * (112 + 16) - 16 = 240.
    const int buttonsWidth = static_cast<int>(l.answers.size()) * (buttonWidth + buttonSpacing) - buttonSpacing;
    const int iconWidth = content.icon == MessageBoxIcon::none ? 0 : iconSide + iconGap;
    const int captionHeight = fonts.caption->metrics().height;
    // Never 0, as the height left for the text is divided by it below.
    l.lineHeight = std::max(fonts.text->metrics().height + 2, 1);

    const int maxWidth = std::max(screen.width - 2 * screenMargin, 2 * padding + iconWidth + 40);
    // Room for the scroll bar is set aside before it is known whether one is needed: that depends
    // on the number of lines, which depends on this width. On a screen 640 wide with an icon, 592
    // - 40 - 46 - 12 = 494 is left, cut to 460.
    const int room = std::clamp(maxWidth - 2 * padding - iconWidth - scrollBarWidth - 6, 40, widestText);
    l.lines = wrapToWidth(content.text, *fonts.text, room);
    int textWidth = narrowestText;
    for (const std::string& line : l.lines)
        textWidth = std::max(textWidth, fonts.text->textWidth(line));
    textWidth = std::min(textWidth, room);

    // The text takes what height is left; past that it scrolls, with a bar
    // beside it.
    const int fixedHeight = padding + captionHeight + captionGap + buttonGap + buttonHeight + padding;
    // On a very low screen the box may grow past the margins, so that at least one line of text
    // has its place.
    const int maxHeight = std::max(screen.height - 2 * screenMargin, fixedHeight + l.lineHeight);
    const int lineCount = static_cast<int>(l.lines.size());
    // For example, with a fixed height of 134, lines of 19 and a screen 480 high: (432 - 134) / 19
    // gives 15 lines. A text of 20 lines then shows 15 and scrolls by up to 5.
    l.visibleLines = std::clamp((maxHeight - fixedHeight) / l.lineHeight, 1, std::max(lineCount, 1));
    l.maxScroll = std::max(lineCount - l.visibleLines, 0);
    const int barWidth = l.maxScroll > 0 ? scrollBarWidth + 6 : 0;
    // The widest of the text, the row of buttons and the caption decides, but never beyond
    // maxWidth.
    const int width = std::min(maxWidth,
        std::max({ 2 * padding + iconWidth + textWidth + barWidth, 2 * padding + buttonsWidth,
            2 * padding + fonts.caption->textWidth(content.caption) }));
    // A text shorter than the icon still takes the icon's height, so the buttons stay clear of it.
    const int textHeight = std::max(l.visibleLines * l.lineHeight, content.icon == MessageBoxIcon::none ? 0 : iconSide);
    l.size = { width, fixedHeight + textHeight };

    l.caption = { padding, padding, width - padding, padding + captionHeight };
    const int textTop = l.caption.bottom + captionGap;
    // Without an icon the rectangle is left as it was made, and paintBox asks whether it is empty
    // before drawing one.
    if (iconWidth)
        l.icon = { padding, textTop, padding + iconSide, textTop + iconSide };
    l.text = { padding + iconWidth, textTop, width - padding - barWidth, textTop + l.visibleLines * l.lineHeight };
    const int buttonsTop = textTop + textHeight + buttonGap;
    int x = (width - buttonsWidth) / 2;
    for (size_t i = 0; i < l.answers.size(); ++i, x += buttonWidth + buttonSpacing)
        l.buttons.push_back({ x, buttonsTop, x + buttonWidth, buttonsTop + buttonHeight });
    return l;
}

// Applies one key to the state. An answer ends the box; nullopt means it stays up and the caller
// paints it again. The layout must have at least one button, as the focus is taken modulo their
// number.
std::optional<int> pressBoxKey(const BoxLayout& layout, BoxState& state, BoxKey key)
{
    const int count = static_cast<int>(layout.answers.size());
    // All scrolling by key goes through here, which keeps the first shown line within
    // 0..maxScroll.
    const auto scrollTo = [&](int line) { state.scroll = std::clamp(line, 0, layout.maxScroll); };
    switch (key) {
    case BoxKey::enter:
    case BoxKey::space:
        return layout.answers[static_cast<size_t>(std::clamp(state.focused, 0, count - 1))];
    case BoxKey::escape:
        // Escape presses No where there is one, and OK otherwise, wherever the focus is.
        return layout.answers.back() == boxAnswerNo ? boxAnswerNo : boxAnswerOk;
    case BoxKey::left:
        // The arrows stop at the first and last button, whereas Tab and Shift+Tab go round.
        state.focused = std::max(state.focused - 1, 0);
        break;
    case BoxKey::right:
        state.focused = std::min(state.focused + 1, count - 1);
        break;
    case BoxKey::tab:
        state.focused = (state.focused + 1) % count;
        break;
    case BoxKey::backTab:
        // Adding count - 1 steps back without going below 0: from button 0 of two, (0 + 1) % 2 is
        // 1.
        state.focused = (state.focused + count - 1) % count;
        break;
    case BoxKey::up:
        scrollTo(state.scroll - 1);
        break;
    case BoxKey::down:
        scrollTo(state.scroll + 1);
        break;
    case BoxKey::pageUp:
        // A page is one line less than what shows, so a line of the old page stays in view; with a
        // single visible line it still moves by one.
        scrollTo(state.scroll - std::max(layout.visibleLines - 1, 1));
        break;
    case BoxKey::pageDown:
        scrollTo(state.scroll + std::max(layout.visibleLines - 1, 1));
        break;
    case BoxKey::home:
        scrollTo(0);
        break;
    case BoxKey::end:
        scrollTo(layout.maxScroll);
        break;
    }
    return std::nullopt;
}

// Paints the entire box afresh from the layout and the state, back to front. The surface must have
// the layout's size; lit is the button under the pointer, or -1.
void paintBox(const Surface& s, const BoxContent& content, const BoxFonts& fonts, const BoxLayout& layout,
    const BoxState& state, int lit)
{
    for (int y = 0; y < s.height; ++y)
        std::fill_n(s.row(y), s.width, outerColour);
    const Rect whole { 0, 0, s.width, s.height };
    fillRounded(s, whole, panelRadius, rimColour, 0x2A4C93);
    // The body lies 2 pixels inside the rim, with a radius 2 smaller, so both corners turn about
    // the same centre and the rim keeps an even width round them.
    fillRounded(s, { 2, 2, s.width - 2, s.height - 2 }, panelRadius - 2, bodyTop, bodyBottom);

    DeviceContext dc(s);
    dc.setBackgroundMode(BackgroundMode::transparent);
    dc.selectFont(fonts.caption);
    const int captionWidth = fonts.caption->textWidth(content.caption);
    shadowedText(dc, layout.caption.left + (layout.caption.width() - captionWidth) / 2, layout.caption.top,
        content.caption, captionColour);

    if (!layout.icon.isEmpty())
        paintIcon(s, layout.icon, content.icon);

    dc.selectFont(fonts.text);
    // The clip holds for the text alone: it is taken off again before the bar and the buttons,
    // which lie outside the text's rectangle.
    dc.save();
    dc.intersectClipRect(layout.text);
    for (int i = 0; i < layout.visibleLines; ++i) {
        const size_t line = static_cast<size_t>(state.scroll + i);
        if (line < layout.lines.size())
            shadowedText(dc, layout.text.left, layout.text.top + i * layout.lineHeight, layout.lines[line], textColour);
    }
    dc.restore(-1);
    if (layout.maxScroll > 0) {
        // Where the shown lines stand in the whole text.
        const Rect track { layout.size.width - padding - scrollBarWidth, layout.text.top, layout.size.width - padding,
            layout.text.bottom };
        dc.fillRect(track, 0x0A1838);
        const int total = static_cast<int>(layout.lines.size());
        const int top = track.top + track.height() * state.scroll / total;
        const int bottom = track.top + track.height() * (state.scroll + layout.visibleLines) / total;
        dc.fillRect({ track.left, top, track.right, std::max(bottom, top + 8) }, rimColour);
    }

    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const bool focused = static_cast<int>(i) == state.focused;
        // The focused button is shown lit as well as ringed; one under the pointer is lit without
        // a ring.
        paintButton(s, dc, content, fonts, layout.buttons[i], labelOf(layout.answers[i]),
            focused || static_cast<int>(i) == lit, focused);
    }
}

// Takes a pixel as part of the box when at least half of its samples are. The radius is the one
// paintBox gives the rim, so the window's shape follows the painted edge.
bool insideBoxOutline(int x, int y, Size box)
{
    return roundedCoverage(x, y, { 0, 0, box.width, box.height }, panelRadius) >= 2;
}

// ---- On the screen

namespace {

// Keys without a meaning here give nullopt, and showDrawnBox passes over them without repainting.
std::optional<BoxKey> boxKeyOf(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return BoxKey::enter;
    case SDLK_SPACE:
        return BoxKey::space;
    case SDLK_ESCAPE:
        return BoxKey::escape;
    case SDLK_LEFT:
        return BoxKey::left;
    case SDLK_RIGHT:
        return BoxKey::right;
    case SDLK_TAB:
        return (key.mod & KMOD_SHIFT) ? BoxKey::backTab : BoxKey::tab;
    case SDLK_UP:
        return BoxKey::up;
    case SDLK_DOWN:
        return BoxKey::down;
    case SDLK_PAGEUP:
        return BoxKey::pageUp;
    case SDLK_PAGEDOWN:
        return BoxKey::pageDown;
    case SDLK_HOME:
        return BoxKey::home;
    case SDLK_END:
        return BoxKey::end;
    default:
        return std::nullopt;
    }
}

// The index of the button at a point, or -1. The point is in the layout's unscaled pixels, so
// window coordinates are divided by the scale first.
int buttonAt(const BoxLayout& layout, int x, int y)
{
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].contains(x, y))
            return static_cast<int>(i);
    return -1;
}

// The box's window, shaped to its panel where the display can shape windows
// (X11), so that the corners outside the rounding show what is behind the
// box; elsewhere (Wayland) a plain rectangle. Its mask is the outline at 1x,
// each pixel a scale x scale block as the picture is shown; the pointer
// keeps to the same coordinates.
SDL_Window* openBoxWindow(const std::string& caption, Size box, int scale, const SDL_Rect& at)
{
    constexpr Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* window = SDL_CreateShapedWindow(caption.c_str(), static_cast<unsigned>(at.x),
        static_cast<unsigned>(at.y), static_cast<unsigned>(at.w), static_cast<unsigned>(at.h), flags);
    if (!window)
        return SDL_CreateWindow(caption.c_str(), at.x, at.y, at.w, at.h, flags);
    // SDL would back the window's surface with a renderer, and to make one
    // it recreates the window, shape lost: X11's own framebuffer keeps it
    // (the box is one small still picture). The surface is made before the
    // shape is set, so that a recreation asked for anyway (by the
    // environment) comes first and the box is only left a rectangle.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_GetWindowSurface(window);
    // If no mask can be made the window simply stays unshaped, and is still put in its place
    // below.
    if (SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, SDL_PIXELFORMAT_ARGB8888)) {
        for (int y = 0; y < at.h; ++y) {
            // The pitch is in bytes and may exceed the width of the pixels, so rows are stepped to
            // through a byte pointer.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mask->pixels) + y * mask->pitch);
            for (int x = 0; x < at.w; ++x)
                row[x] = insideBoxOutline(x / scale, y / scale, box) ? 0xFF000000u : 0u;
        }
        SDL_WindowShapeMode mode {};
        mode.mode = ShapeModeBinarizeAlpha;
        // The mask's alpha is either 255 or 0, so a cutoff halfway tells the two apart.
        mode.parameters.binarizationCutoff = 128;
        SDL_SetWindowShape(window, mask, &mode);
        SDL_FreeSurface(mask);
    }
    // A shaped window starts off the screen until its shape is set; SDL
    // moves it back only when neither coordinate is 0, and not at all if
    // the shape failed: the box goes where it belongs either way.
    SDL_SetWindowPosition(window, at.x, at.y);
    return window;
}

} // namespace

// Opens the box and runs its event loop until there is an answer. SDL's video must already be up.
// Without usable fonts or a window it returns nullopt, on which the box's process turns to the
// library's own box.
std::optional<int> showDrawnBox(const BoxContent& content, unsigned long ownerWindow, int scale)
{
    scale = std::max(scale, 1);
    const BoxFonts fonts = BoxFonts::open();
    if (!fonts.usable())
        return std::nullopt;

    // Centred on the owner where there is one, on its screen's work area.
    SDL_Window* owner = ownerWindow ? SDL_CreateWindowFrom(reinterpret_cast<const void*>(ownerWindow)) : nullptr;
    // SDL gives a negative index on failure; the first display is used then.
    const int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
    // These bounds stand if SDL can tell neither the work area nor the display's full size.
    SDL_Rect area { 0, 0, 640, 480 };
    if (SDL_GetDisplayUsableBounds(display, &area) != 0)
        SDL_GetDisplayBounds(display, &area);
    // Laid out for the screen as the picture's pixels count it.
    const BoxLayout layout = layoutBox(content, fonts, { area.w / scale, area.h / scale });
    const Placement enlarged = placeAtScale(layout.size.width, layout.size.height, layout.size.width * scale,
        layout.size.height * scale, scale);
    const int shownWidth = enlarged.outWidth, shownHeight = enlarged.outHeight;
    int centreX = area.x + area.w / 2, centreY = area.y + area.h / 2;
    if (owner) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(owner, &x, &y);
        SDL_GetWindowSize(owner, &w, &h);
        // An owner reporting no size leaves the box centred on the work area.
        if (w > 0 && h > 0) {
            centreX = x + w / 2;
            centreY = y + h / 2;
        }
    }
    // Keeps the box on the work area: with an area 1920 wide from 0, a box of 500 centred at 1800
    // would start at 1550 and is moved to 1420. The inner max keeps the clamp's bounds in order
    // when the box is wider than the area; it then starts at the left edge.
    const int left = std::clamp(centreX - shownWidth / 2, area.x, std::max(area.x, area.x + area.w - shownWidth));
    const int top = std::clamp(centreY - shownHeight / 2, area.y, std::max(area.y, area.y + area.h - shownHeight));

    SDL_Window* window = openBoxWindow(content.caption, layout.size, scale, { left, top, shownWidth, shownHeight });
    if (!window)
        return std::nullopt;
    if (owner)
        SDL_SetWindowModalFor(window, owner);

    std::vector<uint32_t> pixels(static_cast<size_t>(layout.size.width) * layout.size.height);
    const Surface surface { pixels.data(), layout.size.width, layout.size.height, layout.size.width };
    std::vector<uint32_t> shownPixels(scale > 1 ? static_cast<size_t>(shownWidth) * shownHeight : 0);
    // At scale 1 the painted picture is itself what is shown, and no second buffer is made. Both
    // surfaces point into the vectors above, which must not be resized while they are in use.
    const Surface shown = scale > 1 ? Surface { shownPixels.data(), shownWidth, shownHeight, shownWidth } : surface;
    BoxState state;
    int lit = -1;
    int pressedOn = -1;
    // One full frame: paint at 1x, enlarge if need be, convert to the window's pixel format and
    // show. Any change to state or lit needs a call of this to be seen.
    const auto present = [&] {
        paintBox(surface, content, fonts, layout, state, lit);
        if (scale > 1)
            scaleRect(surface, shown, enlarged, enlarged.picture);
        // Asked for anew on every frame, as SDL's surface for a window does not outlast a change
        // of the window's size.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target)
            return;
        // The stride counts pixels, while SDL wants bytes: hence the 4.
        SDL_ConvertPixels(shown.width, shown.height, SDL_PIXELFORMAT_ARGB8888, shown.pixels, shown.stride * 4,
            target->format->format, target->pixels, target->pitch);
        SDL_UpdateWindowSurface(window);
    };
    // Without a window manager nobody gives the box the keyboard: it takes it.
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    present();

    std::optional<int> answer;
    while (!answer) {
        SDL_Event e;
        // No event within 100 milliseconds only means another turn of the loop.
        if (!SDL_WaitEventTimeout(&e, 100))
            continue;
        switch (e.type) {
        case SDL_QUIT:
            answer = boxAnswerClosed;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                answer = boxAnswerClosed;
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                // The focus is asked for again now that the window is on the screen; X11 gives it
                // only to a window that can be seen.
                if (e.window.event == SDL_WINDOWEVENT_SHOWN)
                    SDL_SetWindowInputFocus(window);
                present();
            }
            break;
        case SDL_KEYDOWN:
            if (const std::optional<BoxKey> key = boxKeyOf(e.key.keysym)) {
                answer = pressBoxKey(layout, state, *key);
                if (!answer)
                    present();
            }
            break;
        case SDL_MOUSEMOTION: {
            const int now = buttonAt(layout, e.motion.x / scale, e.motion.y / scale);
            // Repaints only when the pointer passes onto or off a button, not for every movement.
            if (now != lit) {
                lit = now;
                present();
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Remembers the button the press began on, or -1 when it was beside them all.
            if (e.button.button == SDL_BUTTON_LEFT)
                pressedOn = buttonAt(layout, e.button.x / scale, e.button.y / scale);
            break;
        case SDL_MOUSEBUTTONUP:
            // A click counts when press and release fall on the same button, so sliding off before
            // letting go takes it back.
            if (e.button.button == SDL_BUTTON_LEFT && pressedOn >= 0
                && buttonAt(layout, e.button.x / scale, e.button.y / scale) == pressedOn)
                answer = layout.answers[static_cast<size_t>(pressedOn)];
            pressedOn = -1;
            break;
        case SDL_MOUSEWHEEL:
            // Three lines for each step of the wheel; SDL counts turning away from the user as
            // positive, which moves towards the start of the text.
            state.scroll = std::clamp(state.scroll - e.wheel.y * 3, 0, layout.maxScroll);
            present();
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    return answer;
}

} // namespace platform
