// SPDX-License-Identifier: MIT
#include "sprites/NumberSprite.h"

#include "graphics/FancyHelper.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/system/locale.h"

#include <algorithm>
#include <cstdlib>

namespace brix {

namespace {

// Strip cells of the two separators; thousands may be gapCell, which is no cell of the strip, so
// paint tests for it before drawing.
struct SeparatorCells {
    int decimal;
    int thousands;
};

// The static is filled on the first call and kept, so a locale changed later has no effect. A
// decimal mark other than a comma becomes the point, and a thousands mark other than a point or a
// space becomes the comma.
const SeparatorCells& separatorCells()
{
    static const SeparatorCells cells {
        platform::decimalSeparator() == ',' ? NumberSprite::commaCell : NumberSprite::pointCell,
        platform::thousandsSeparator() == '.'       ? NumberSprite::pointCell
            : platform::thousandsSeparator() == ' ' ? NumberSprite::gapCell
                                                    : NumberSprite::commaCell,
    };
    return cells;
}

int decimalDigits(int value)
{
    // |INT_MIN| does not fit an int; count its digits unsigned.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Starts at one because zero still takes a digit; 1000 is divided three times and gives 4.
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

int NumberSprite::decimalSeparatorCell() { return separatorCells().decimal; }

int NumberSprite::thousandsSeparatorCell() { return separatorCells().thousands; }

NumberSprite::NumberSprite(int mode)
{
    // Reads the locale at construction, so that paint finds the cells already chosen.
    separatorCells();
    plain_ = mode == plain;
    currency_ = mode == currency;
    time_ = mode == time;
    computeWidthUnits();
}

void NumberSprite::setImage(Image* image)
{
    // The base call comes first, so that the cell width is what remains in width_. A strip 150
    // wide gives cells of 10, or of 15 in the plain mode.
    Sprite::setImage(image);
    if (image)
        width_ = image->getWidth() / cellCount();
}

// A missing x or y reads as 0, while other missing numbers leave their setting as it was; a mode
// outside 1 to 3 is ignored.
bool NumberSprite::init(std::span<Image* const> images, std::span<const int32_t> p)
{
    setImage(images.empty() ? nullptr : images[0]);
    setLocation(p.size() > 0 ? p[0] : 0, p.size() > 1 ? p[1] : 0);
    if (p.size() >= 3)
        setAlignment(p[2]);
    if (p.size() >= 4)
        setValue(p[3]);
    if (p.size() >= 5 && p[4] >= plain && p[4] <= time)
        setMode(p[4]);
    return true;
}

void NumberSprite::setMode(int mode)
{
    invalidate();
    plain_ = mode == plain;
    currency_ = mode == currency;
    time_ = mode == time;
    // The strip's cell count depends on the mode; a strip set before the mode
    // (as init does) is cut again.
    if (image_)
        width_ = image_->getWidth() / cellCount();
    computeWidthUnits();
    invalidate();
}

int NumberSprite::getMode() const
{
    if (plain_)
        return plain;
    if (currency_)
        return currency;
    if (time_)
        return time;
    return normal;
}

void NumberSprite::setValue(int value)
{
    invalidate();
    // 3725 seconds become 10205, whose digit pairs read 1:02:05. A negative value is stored
    // unchanged.
    if (time_ && value >= 0)
        value = value / 3600 * 10000 + value % 3600 / 60 * 100 + value % 60;
    value_ = value;
    computeWidthUnits();
    invalidate();
}

int NumberSprite::getValue() const { return value_; }

void NumberSprite::setMinimumDigits(int digits)
{
    invalidate();
    minimumDigits_ = digits;
    computeWidthUnits();
    invalidate();
}

void NumberSprite::setAlignment(int alignment)
{
    invalidate();
    alignment_ = alignment;
    invalidate();
}

void NumberSprite::setSpacing(int pixels)
{
    invalidate();
    // The width units need no update here, since the spacing enters only in getPixelWidth.
    spacing_ = pixels;
    invalidate();
}

// Has to agree with what paint draws, because paint derives its right edge from this width. In the
// normal mode 1234567 has 14 units of digits and (14 - 2) / 6 = 2 separators, 16 in all.
void NumberSprite::computeWidthUnits()
{
    int units = 2 * decimalDigits(value_);
    if (units < 2 * minimumDigits_)
        units = 2 * minimumDigits_;
    // 123456 cents take 12 units of digits, one for a separator and two for the currency sign, and
    // the point makes 16. 5 cents are drawn as 05 after the point, hence the two extra units for
    // the added zero.
    if (currency_) {
        // Separators every three digits, the sign, and the cents with their point.
        units += (units - 6) / 6 + 2;
        if (value_ % 100 != 0) {
            units += 1;
            if (value_ < 10)
                units += 2;
        } else if (value_ != 0) {
            units -= 4; // whole amounts show no cents
        }
    } else if (time_) {
        // One colon is needed from the third digit on and a second from the fifth: 10205 takes 10
        // + 4 units.
        if (value_ > 9999 || minimumDigits_ > 4)
            units += 2;
        if (value_ >= 100 || minimumDigits_ > 2)
            units += 2;
    } else if (!plain_) {
        units += (units - 2) / 6;
    }
    if (value_ < 0 && !plain_)
        units += 2;
    widthUnits_ = units;
}

int NumberSprite::getPixelWidth() const
{
    // Half cells round up, and the overlap is taken off for the units beyond the first cell: 9
    // units of a cell 7 wide give 32, less 3 with a spacing of 1.
    return (width_ * widthUnits_ + 1) / 2 - std::max(0, ((widthUnits_ - 2) * spacing_) / 2);
}

const lang::Rectangle& NumberSprite::getBounds()
{
    const int pixelWidth = getPixelWidth();
    int left;
    switch (alignment_) {
    case NumberSprite::left:
        left = x_;
        break;
    case centred:
        // Uses the same x_ + pixelWidth / 2 as the right edge in paint, so odd widths round alike:
        // 29 pixels centred on 100 run from 85 to 114.
        left = x_ + pixelWidth / 2 - pixelWidth;
        break;
    case NumberSprite::right:
        left = x_ - pixelWidth;
        break;
    default:
        return bounds_;
    }
    bounds_.set(left, y_, pixelWidth, height_);
    // Taken before addShadowTo, so the hit area is the number without its shadow.
    hitBounds_.set(bounds_);
    addShadowTo(bounds_);
    return bounds_;
}

void NumberSprite::paint(Graphics& g)
{
    if (!image_ || !shownNow_ || alignment_ < left || alignment_ > right)
        return;
    const int cellWidth = width_;
    const int pixelWidth = getPixelWidth();
    int rightEdge = alignment_ == left ? x_ + pixelWidth : alignment_ == centred ? x_ + pixelWidth / 2
                                                                                 : x_;

    // Draws cell k of the strip into the columns [at, at + width).
    auto drawCellAt = [&](int k, int at, int width) {
        // The clip is set on a context of its own and stays off g. The whole strip is shifted
        // until cell k lies under the clip: for cell 7 of width 12 at 100, the strip is drawn at
        // 16.
        lang::Ref<Graphics> cell = g.create();
        cell->clipRect(at, y_, width, height_);
        cell->drawImage(image_.get(), at - k * cellWidth, y_);
        cell->dispose();
    };
    auto drawCell = [&](int k, int width) {
        rightEdge -= width;
        drawCellAt(k, rightEdge, width);
    };

    const bool negative = value_ < 0;
    unsigned v = negative ? 0u - static_cast<unsigned>(value_) : static_cast<unsigned>(value_);
    int position = 0;
    // Whole amounts lose their two cents digits. Starting at 3 counts them and the point as
    // passed, so 123400 is grouped as 1 and 234.
    if (currency_ && v > 99 && v % 100 == 0) {
        position = 3;
        v /= 100;
    }

    FancyHelper* contextEffects = effects_ ? g.getFancyHelper() : nullptr;
    if (contextEffects) {
        image_->setTransparent(true);
        contextEffects->copyFrom(*effects_);
    }

    unsigned q;
    // Runs at least once, so zero shows a digit. A positive amount goes on until its point is
    // drawn, and padding until minimumDigits_ is reached.
    do {
        q = v / 10;
        const int digit = static_cast<int>(v % 10);
        drawCell(plain_ ? digit : firstDigitCell + digit, cellWidth);
        rightEdge += spacing_;
        ++position;
        if (time_) {
            if (position % 2 == 0 && (q > 0 || position < minimumDigits_)) {
                drawCell(colonCell, cellWidth);
                rightEdge += spacing_;
            }
        } else if (currency_ && position == 2) {
            drawCell(decimalSeparatorCell(), cellWidth / 2);
            rightEdge += (spacing_ + 1) / 2;
            position = 3;
        } else if (position % 3 == 0 && (q > 0 || position < minimumDigits_) && !plain_) {
            // The separator sits in the left half of its cell.
            rightEdge -= (cellWidth + 1) / 2;
            if (thousandsSeparatorCell() != gapCell)
                drawCellAt(thousandsSeparatorCell(), rightEdge, cellWidth / 2);
            rightEdge += (spacing_ + 1) / 2;
            // Gives back the pixel that rounding up took: with a cell 7 wide and no spacing, an
            // edge at 40 goes to 36 and then to 37.
            if (cellWidth % 2 != 0)
                rightEdge += 1;
        }
        v = q;
    } while (q > 0 || (currency_ && position < 3 && value_ > 0) || position < minimumDigits_);

    if (currency_) {
        drawCell(currencyCell, cellWidth);
        rightEdge += spacing_;
    }
    if (negative && !plain_)
        drawCell(minusCell, cellWidth);

    if (contextEffects)
        contextEffects->reset();
}

lang::NonNullRef<Sprite> NumberSprite::clone() const
{
    auto copy = lang::makeNonNull<NumberSprite>(getMode());
    copyAnimationTo(*copy);
    // The fields are copied directly because setValue would take a stored time of 10205 for
    // seconds and convert it again. widthUnits_ comes along since the constructor computed it for
    // the value 0.
    copy->value_ = value_;
    copy->widthUnits_ = widthUnits_;
    copy->minimumDigits_ = minimumDigits_;
    copy->alignment_ = alignment_;
    copy->spacing_ = spacing_;
    return copy;
}

} // namespace brix
