// SPDX-License-Identifier: MIT
#pragma once

// Fonts for our device context: FreeType renders, fontconfig finds the faces.
// Texts are byte strings read as UTF-8 (utf8.h): a malformed byte draws and
// measures as '?'.
//
// A Font is immutable once opened and may be shared by any number of threads
// and device contexts. Opening never fails: a face that cannot be found or
// loaded falls back to any sans-serif face fontconfig offers, and when not
// even that exists, to a face-less font that still measures (its glyphs are
// blank).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace platform {

struct FontRequest {
    std::string face;          // family name; "Arial" resolves to a metric-compatible sans
    int size = 0;              // em height in pixels; 0 or less gives 16, more than 1000 gives 1000
    bool bold = false;         // weight 700 instead of 400
    bool italic = false;
    bool underline = false;    // drawn by the device context under the text

    bool operator==(const FontRequest&) const = default;
};

// What GetTextMetrics reports, in pixels.
struct TextMetrics {
    int height = 0;            // ascent + descent: the cell height
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;   // height - em size
    int externalLeading = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    bool underlined = false;
};

// A glyph's 65-level bitmap (levels 0..64) with the black box, origin and
// cell increment, as a text renderer of its own needs it.
struct GlyphOutline {
    int blackBoxX = 0;         // columns of the black box
    int blackBoxY = 0;         // rows of the black box
    int originX = 0;           // left edge of the black box from the pen position
    int originY = 0;           // top edge of the black box above the baseline
    int cellIncX = 0;          // pen advance
    int cellIncY = 0;
    int pitch = 0;             // bytes per row: blackBoxX rounded up to a multiple of 4
    std::vector<uint8_t> levels; // pitch * blackBoxY bytes; empty when the glyph has no pixels (a space)
};

// A rendered glyph in the form the device context draws: coverage 0..255.
struct GlyphImage {
    int left = 0;              // from the pen position to the first column
    int top = 0;               // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width * height, rows top to bottom
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static std::shared_ptr<const Font> open(const FontRequest& request); // never null; shared while in use
    static std::shared_ptr<const Font> systemFont();                     // what a new device context holds

    const FontRequest& request() const { return request_; }
    const std::string& familyName() const { return family_; }      // the family actually used ("" when face-less)
    const std::string& filePath() const { return path_; }
    bool hasFace() const { return face_ != nullptr; }
    bool isBold() const;                                           // the face drawn is bold (real or emboldened)
    bool isItalic() const;

    const TextMetrics& metrics() const { return metrics_; }
    int advance(char32_t c) const { return c < 256 ? advances_[c] : other(c).advance; }
    int textWidth(std::string_view text) const;                   // sum of advances, no kerning
    int underlineTop() const { return underlineTop_; }            // rows below the baseline
    int underlineThickness() const { return underlineThickness_; }

    // The coverage image of one character, rendered on first use and cached
    // for the font's life; antialiased or 1-bit (coverage 0 or 255).
    const GlyphImage& glyph(char32_t c, bool antialiased) const;
    // The 65-level bitmap; false when the font has no face to render with.
    bool glyphOutline(char32_t c, GlyphOutline& out) const;

private:
    struct Face;
    explicit Font(const FontRequest& request);
    void openFace();
    void computeMetrics();
    const GlyphImage* render(char32_t c, bool antialiased) const;

    // A character past Latin-1: looked up on first use, kept for the font's life.
    struct Other {
        int advance = 0;
        std::atomic<const GlyphImage*> glyphs[2] {}; // [antialiased]
    };
    Other& other(char32_t c) const;

    FontRequest request_;
    std::string family_;
    std::string path_;
    std::unique_ptr<Face> face_;
    TextMetrics metrics_;
    std::array<int, 256> advances_ {};
    int underlineTop_ = 1;
    int underlineThickness_ = 1;
    mutable std::array<std::atomic<const GlyphImage*>, 512> glyphs_ {}; // [antialiased * 256 + c]
    mutable std::mutex othersMutex_;
    mutable std::unordered_map<char32_t, std::unique_ptr<Other>> others_;
};

// Whether screen text is antialiased: fontconfig's antialias setting (true
// unless the user's configuration turns it off). Read once.
bool fontSmoothingEnabled();

} // namespace platform
