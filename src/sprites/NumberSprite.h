// SPDX-License-Identifier: MIT
#pragma once

// An integer shown with digit glyphs cut from one image strip, drawn from its
// right end leftwards: a score, a level, an amount of money in cents, a time.
//
// The strip is one row of equal cells. In the normal, currency and time modes
// it has 15: ':' '-' currency ',' '.' and the digits 0 to 9 (cells 5..14); in
// the plain mode only the ten digits. The decimal and thousands separator
// cells are chosen once from the user's locale.
//
// Width is counted in units of half a cell: a digit, the minus sign, the
// currency sign and a time colon take two, a separator one.

#include "sprites/AnimateSprite.h"

namespace brix {

class NumberSprite : public AnimateSprite {
    LANG_CLASS(NumberSprite, AnimateSprite)

    enum Mode {
        normal = 0,
        plain = 1,
        currency = 2,
        time = 3
    };
    enum Alignment {
        left = 0,
        centred = 1,
        right = 2
    };          // the number starts at, is centred on, ends at x

    // Strip cells
    static constexpr int colonCell = 0;
    static constexpr int minusCell = 1;
    static constexpr int currencyCell = 2;
    static constexpr int commaCell = 3;
    static constexpr int pointCell = 4;
    static constexpr int firstDigitCell = 5;
    static constexpr int gapCell = -1;              // a space groups the digits: the separator's place stays empty

    explicit NumberSprite(int mode = normal);                     // 1 plain, 2 currency, 3 time, anything else normal

    // Sprite operations
    void setImage(Image* image) override;                         // the width becomes the cell width
    // p: x, y[, alignment[, value[, mode]]]
    bool init(std::span<Image* const> images, std::span<const int32_t> numbers) override;
    const lang::Rectangle& getBounds() override;                  // (left, y, pixel width, cell height); unchanged for a bad alignment
    void paint(Graphics& g) override;
    lang::NonNullRef<Sprite> clone() const override;

    // Value and look (each repaints)
    void setValue(int value);                                     // in the time mode a number of seconds
    int getValue() const;                                         // as stored (hours x 10000 + minutes x 100 + seconds in the time mode)
    void setMinimumDigits(int digits);                            // fewer digits are padded with leading zeros
    int getMinimumDigits() const { return minimumDigits_; }
    void setAlignment(int alignment);                             // other than 0, 1, 2: draws nothing
    int getAlignment() const { return alignment_; }
    void setSpacing(int pixels);                                  // each following cell overlaps the previous one by this
    int getSpacing() const { return spacing_; }
    void setMode(int mode);                                       // also cuts the strip again: 10 cells plain, else 15
    int getMode() const;

    int getWidthUnits() const { return widthUnits_; }
    int getPixelWidth() const;
    int getCellWidth() const { return width_; }

    // The separator cells in use (commaCell or pointCell; gapCell for a space), read from the locale once.
    static int decimalSeparatorCell();
    static int thousandsSeparatorCell();

private:
    void computeWidthUnits();
    int cellCount() const { return plain_ ? 10 : 15; }

    int value_ = 0;
    int widthUnits_ = 0;
    int minimumDigits_ = 0;
    int alignment_ = left;
    int spacing_ = 0;
    bool currency_ = false;
    bool plain_ = false;
    bool time_ = false;
};

} // namespace brix
