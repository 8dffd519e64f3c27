// SPDX-License-Identifier: MIT
#pragma once

// Fonts and their measurements, and the small system queries that the text
// and number displays need. Measuring works on the screen's device context,
// so it works on any thread and before any window or image exists.

#include "platform/drawing/font.h"
#include "runtime/Object.h"
#include "runtime/String.h"

#include <memory>

namespace brix {

class FontMetrics;

class Font : public lang::Object {
    LANG_CLASS(Font, Object)

    // Style bits, in any combination.
    static constexpr int BOLD = 1;
    static constexpr int ITALIC = 2;
    static constexpr int UNDERLINE = 4;

    // size is the em height in pixels. The character set, output precision
    // and pitch-and-family of the system's own font requests have no
    // counterpart here and are accepted as they come.
    Font(const lang::String& face, int style, int size, int charSet = 1, int outputPrecision = 0, int pitchAndFamily = 0);
    ~Font() override;

    lang::NonNullRef<FontMetrics> getMetrics();                     // made on the first call, then the same object
    const std::shared_ptr<const platform::Font>& handle() const { return handle_; }
    const lang::String& getFace() const { return face_; }
    int getStyle() const { return style_; }
    int getSize() const { return size_; }

private:
    lang::String face_;
    int style_ = 0;
    int size_ = 0;
    std::shared_ptr<const platform::Font> handle_;
    lang::Ref<FontMetrics> metrics_;
};

class FontMetrics : public lang::Object {
    LANG_CLASS(FontMetrics, Object)

    explicit FontMetrics(const Font& font);                  // reads the metrics on the screen DC

    int getHeight() const { return metrics_.height; }
    int getAscent() const { return metrics_.ascent; }
    int getDescent() const { return metrics_.descent; }
    int stringWidth(const lang::String& text) const;         // 0 for ""; sum of advances, no kerning
    int stringWidth(const char* chars) const;                // zero-terminated; none is ""
    const platform::TextMetrics& textMetrics() const { return metrics_; }

private:
    std::shared_ptr<const platform::Font> font_;             // the font's face, not the Font: no cycle
    platform::TextMetrics metrics_;
};

bool isFontSmoothingOn();                                    // screen text is antialiased
int getDecimalSeparator(char* buffer, int size);             // the user's separator, zero-terminated; returns
int getThousandsSeparator(char* buffer, int size);           //   the characters written with the 0, or 0 when it does not fit
int getScreenDepth();                                        // bits per pixel of the desktop
const char* getDefaultFace();                                // "Arial"

} // namespace brix
