// SPDX-License-Identifier: MIT
#pragma once

// Text for the art, set in our own fonts (the game's font layer over
// FreeType): a coverage mask per line, then fill, outline and shadow.

#include "Paint.h"
#include "platform/system/locale.h"

#include <string>

namespace brix::assets {

struct TextMask {
    int width = 0;
    int height = 0;
    int baseline = 0;               // rows from the top of the mask to the baseline
    std::vector<float> coverage;    // width * height, 0..1
};

// One line in the sans face of the game; bold by default.
TextMask setText(const std::string& text, int size, bool bold = true);

enum class Align {
    Left,
    Centre,
    Right
};

struct TextStyle {
    int size = 16;
    bool bold = true;
    Colour top = Colour::rgb(0xFFFFFF);        // fill, top to bottom of the letters
    Colour bottom = Colour::rgb(0xFFFFFF);
    float outline = 0;                          // pixels; 0 for none
    Colour outlineColour = Colour::rgb(0x0A1430);
    float shadowBlur = 0;                       // 0 for no shadow
    float shadowX = 0;
    float shadowY = 2;
    Colour shadowColour = Colour::rgb(0x000000, 0.6f);
    // The widest the line may be, in pixels; a longer one (a translation) is
    // set smaller, down to 60% of `size`. 0: the room the layer leaves
    // beside x for the alignment.
    int fitWidth = 0;
};

// The words drawn into the pictures, in the language the builder draws
// (the catalogues of po/); English as written when it draws English.
inline const char* T(const char* english) { return platform::translate(english); }
// Marks a word with a context ("key" for the names on key caps).
#define NC_(context, text) text
// "%d blocks" and its forms for a count.
inline std::string TN(const char* one, const char* many, int n)
{
    return platform::translatePlural(one, many, static_cast<unsigned long>(n));
}

// Every line drawText set, for the tests that check the words fit: the text,
// the box its glyphs cover (ink) and the box it was drawn in (the layer's
// window: a frame of a strip, or the whole picture).
struct DrawnLine {
    std::string text;
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0; // pixels, right and bottom exclusive; all 0 for no ink
    int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    int layer = 0;                                             // Layer::serial of the picture
    int fitWidth = 0;                                          // the width it had to fit
    int size = 0, fittedSize = 0;                              // the size asked for and the size set
};
// Where drawText records its lines; null (the default) records nothing.
extern std::vector<DrawnLine>* drawnLines;

// Draws one line with its baseline at y; x is its left end, centre or right end.
// Returns the line's width in pixels.
int drawText(Layer&, const std::string& text, float x, float y, const TextStyle&, Align = Align::Centre);
int textWidth(const std::string& text, int size, bool bold = true);

// Lines of at most `width` pixels, broken at spaces.
std::vector<std::string> wrapText(const std::string& text, int size, bool bold, int width);

} // namespace brix::assets
