// SPDX-License-Identifier: MIT
#pragma once

// One line of text in a Font: drawn text when the system smooths fonts,
// otherwise pre-rendered into an image of the sprite's own, antialiased from
// the glyphs' 65 grey levels. It can ring the text in the second colour
// (outline), fill its bounds behind it (box), and show a blinking caret for
// text entry (20 ticks shown, 20 hidden).
//
// y is the bottom of the text line: the baseline is at y - descent. The size
// is the text width + 4 by the font height + 2; without a font there is none.

#include "graphics/Color.h"
#include "runtime/String.h"
#include "sprites/Sprite.h"

namespace brix {

class Font;
class FontMetrics;

class TextSprite : public Sprite {
    LANG_CLASS(TextSprite, Sprite)

    static constexpr int caretHalfPeriod = 20;                    // ticks shown, then ticks hidden

    TextSprite();                                                 // no font; black on white
    TextSprite(Font* font, const Color& main, const Color& second, bool outline, bool box);

    // p: x, y[, alignment]; the images are not used
    bool init(std::span<Image* const> images, std::span<const int32_t> numbers) override;
    bool step(int tick, lang::Rectangle& out) override;           // blinks the caret
    const lang::Rectangle& getBounds() override;                  // (left, y - height + 2, width [+ caret], height)
    void paint(Graphics& g) override;
    void suspend() override;                                      // drops the rendered text
    void resume() override;                                       // renders it again

    void setText(const lang::String& text);                       // re-measures and re-renders; repaints
    void setText(const char* text);
    const lang::String& getText() const { return text_; }
    void setCaret(bool on);
    bool isCaretOn() const { return caretOn_; }
    bool isAtRest() const override { return !caretOn_ && Sprite::isAtRest(); } // a caret blinks
    bool isCaretShown() const { return caretOn_ && caretPhase_; }
    void setAlignment(int alignment);                             // 0 left at x, 1 centred on x, 2 right-aligned at x
    int getAlignment() const { return alignment_; }
    void setColors(const Color& main, const Color& second);       // re-renders
    const Color& getMainColor() const { return main_; }
    const Color& getSecondColor() const { return second_; }
    Font* getFont() const { return font_.get(); }

    // Whether the text is drawn through the context (true) or pre-rendered;
    // starts as the system's setting.
    void setFontSmoothing(bool on);
    bool isFontSmoothing() const { return smoothing_; }
    bool isPreRendered() const { return image_ != nullptr; }

private:
    void measure();
    void preRender();
    int leftEdge() const;

    lang::String text_;
    lang::Ref<Font> font_;
    lang::Ref<FontMetrics> metrics_;
    Color main_;
    Color second_;
    bool outline_ = false;
    bool box_ = false;
    int alignment_ = 0;
    bool smoothing_ = false;
    bool caretOn_ = false;
    bool caretPhase_ = false;
    int caretWidth_ = 0;
};

} // namespace brix
