// SPDX-License-Identifier: MIT
#include "sprites/TextSprite.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/drawing/utf8.h"

#include <algorithm>

namespace brix {

// Draws a line of text, either through the context's drawString or from a bitmap made in advance
// out of the font's glyph outlines. The bitmap is used when smoothing and outline are both off;
// setText measures the text first and then lets preRender fill image_, and paint falls back to
// drawString whenever image_ is null. Size, bounds and drawing all depend on the font metrics, so
// a sprite without a font paints nothing. A blinking caret can follow the text, its phase switched
// in step.
TextSprite::TextSprite()
    : main_(0, 0, 0)
    , second_(255, 255, 255)
    , smoothing_(isFontSmoothingOn())
{
}

TextSprite::TextSprite(Font* font, const Color& main, const Color& second, bool outline, bool box)
    : font_(font)
    , metrics_(font ? font->getMetrics().ref() : nullptr)
    , outline_(outline)
    , box_(box)
    , smoothing_(isFontSmoothingOn())
{
    main_.value = main.value;
    second_.value = second.value;
}

bool TextSprite::init(std::span<Image* const>, std::span<const int32_t> p)
{
    setLocation(p.size() > 0 ? p[0] : 0, p.size() > 1 ? p[1] : 0);
    if (p.size() >= 3)
        setAlignment(p[2]);
    return true;
}

void TextSprite::setText(const lang::String& text)
{
    // The old bounds must be marked before measure changes the width, and measure must run before
    // preRender, which sizes its bitmap from width_ and height_.
    invalidate();
    text_ = text;
    measure();
    preRender();
    invalidate();
}

void TextSprite::setText(const char* text) { setText(lang::String(text)); }

void TextSprite::measure()
{
    if (!metrics_)
        return;
    // The extra pixels leave room for the outline, whose copies are drawn up to 2 pixels right of
    // and below the first one.
    width_ = metrics_->stringWidth(text_) + 4;
    height_ = metrics_->getHeight() + 2;
}

void TextSprite::setCaret(bool on)
{
    caretOn_ = on;
    caretWidth_ = metrics_ ? metrics_->stringWidth("|") : 0;
    invalidate();
}

void TextSprite::setAlignment(int alignment)
{
    invalidate();
    alignment_ = alignment;
    invalidate();
}

void TextSprite::setColors(const Color& main, const Color& second)
{
    main_.value = main.value;
    second_.value = second.value;
    // The colour is baked into the bitmap's pixels, so a new one shows only after rendering again.
    preRender();
    invalidate();
}

void TextSprite::setFontSmoothing(bool on)
{
    if (on == smoothing_)
        return;
    smoothing_ = on;
    // Dropping the bitmap is what sends paint back to drawString.
    if (on)
        image_ = nullptr;
    else
        preRender();
    invalidate();
}

bool TextSprite::step(int tick, lang::Rectangle& out)
{
    // The phase flips before Sprite::step runs, so the caret's area goes out in this same tick.
    if (caretOn_ && tick % caretHalfPeriod == 0) {
        invalidate();
        caretPhase_ = !caretPhase_;
        invalidate();
    }
    return Sprite::step(tick, out);
}

int TextSprite::leftEdge() const
{
    // x_ is the left end, the centre or the right end of the text: with x_ 100 and width_ 40 the
    // left edge is 100, 80 for alignment 1 and 60 for alignment 2.
    switch (alignment_) {
    case 1:
        return x_ - width_ / 2;
    case 2:
        return x_ - width_;
    default:
        return x_;
    }
}

const lang::Rectangle& TextSprite::getBounds()
{
    // y_ lies near the bottom of the text: with a metrics height of 16, height_ is 18 and the
    // bounds run from y_ - 16 to y_ + 2. Clip and shadow are not applied here.
    bounds_.set(leftEdge(), y_ - height_ + 2, width_ + (caretOn_ ? caretWidth_ : 0), height_);
    hitBounds_.set(bounds_);
    return bounds_;
}

// The bitmap can be dropped outright because resume rebuilds it from the text and font.
void TextSprite::suspend() { image_ = nullptr; }

void TextSprite::resume()
{
    if (!image_)
        preRender();
}

void TextSprite::preRender()
{
    // A font without a face renders no glyph at all; leave what was shown.
    if (smoothing_ || outline_ || text_.isEmpty() || !font_ || !font_->handle()->hasFace() || width_ <= 0
        || height_ <= 0)
        return;
    lang::Ref<Image> target = image_;
    // A loaded bitmap of the right size is used again; otherwise a new one is made.
    if (!target || target->getWidth() != width_ || target->getHeight() != height_ || !target->isLoaded()) {
        target = lang::make<Image>(width_, height_, true, false);
        target->setTransparent(true);
    }
    ARGB* pixels = target->getPixels();
    // Every pixel starts with the text colour at alpha 0, so the glyphs below only have to add
    // alpha.
    const ARGB ink = main_.value & 0x00FFFFFFu;
    std::fill(pixels, pixels + static_cast<size_t>(width_) * height_, ink);

    const platform::Font& face = *font_->handle();
    const int ascent = metrics_->getAscent();
    platform::GlyphOutline glyph;
    int x = 2;
    const std::string_view text = text_.view();
    for (size_t position = 0; position < text.size();) {
        const char32_t c = platform::nextCharacter(text, position);
        if (!face.glyphOutline(c, glyph))
            return;
        // Spaces and control characters draw nothing but still advance x by their cell width.
        if (!glyph.levels.empty() && c >= 33) {
            // A glyph that reaches left of the bitmap is moved to column 0, which keeps the writes
            // inside the line.
            const int left = std::max(0, x + glyph.originX);
            const int top = ascent - glyph.originY;
            for (int row = 0; row < glyph.blackBoxY; ++row) {
                const int py = top + row;
                if (py < 0 || py >= height_)
                    continue;
                const uint8_t* levels = glyph.levels.data() + static_cast<size_t>(row) * glyph.pitch;
                ARGB* line = pixels + static_cast<size_t>(py) * width_;
                for (int column = 0; column < glyph.blackBoxX && left + column < width_; ++column) {
                    const int level = levels[column];
                    // Coverage becomes alpha: level 1 gives 3 and level 64 gives 255. Where
                    // neighbouring glyphs overlap, the OR never lowers the alpha already there.
                    if (level > 0)
                        line[left + column] |= static_cast<ARGB>(4 * level - 1) << 24;
                }
            }
        }
        x += glyph.cellIncX;
    }
    image_ = target;
}

void TextSprite::paint(Graphics& g)
{
    if (!shownNow_ || !metrics_)
        return;
    const int left = leftEdge();
    const int baseline = y_ - metrics_->getDescent();
    g.setFont(font_.get());
    if (!text_.isEmpty()) {
        if (image_) {
            if (box_) {
                g.setColor(second_);
                const lang::Rectangle& bounds = getBounds();
                g.fillRect(bounds.x, bounds.y, bounds.width, bounds.height);
            }
            g.setColor(main_);
            g.drawImage(image_.get(), left, y_ - metrics_->getHeight());
        } else {
            g.setColor(second_);
            // The outline is four copies at the corners of a 2-pixel square, with the main text
            // drawn last at its centre, one pixel in from each side.
            if (outline_) {
                g.drawString(text_, left + 2, baseline + 2);
                g.drawString(text_, left, baseline + 2);
                g.drawString(text_, left + 2, baseline);
                g.drawString(text_, left, baseline);
            } else if (box_) {
                const lang::Rectangle& bounds = getBounds();
                g.fillRect(bounds.x, bounds.y, bounds.width, bounds.height);
            }
            g.setColor(main_);
            g.drawString(text_, left + 1, baseline + 1);
        }
    }
    if (isCaretShown()) {
        g.setColor(main_);
        // This is where the text ends: a 50-pixel string makes width_ 54, starts at left + 1 and
        // ends at left + 51. Standing outside the empty-text test, the caret also shows in an
        // empty field.
        g.drawString("|", left + width_ - 3, baseline);
    }
}

} // namespace brix
