// SPDX-License-Identifier: MIT
#pragma once

// Text for the art, set in our own fonts (the game's font layer over
// FreeType): a coverage mask per line, then fill, outline and shadow.

#include "Paint.h"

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

enum class Align { Left, Centre, Right };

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
};

// Draws one line with its baseline at y; x is its left end, centre or right end.
// Returns the line's width in pixels.
int drawText(Layer&, const std::string& text, float x, float y, const TextStyle&, Align = Align::Centre);
int textWidth(const std::string& text, int size, bool bold = true);

// Lines of at most `width` pixels, broken at spaces.
std::vector<std::string> wrapText(const std::string& text, int size, bool bold, int width);

} // namespace brix::assets
