// SPDX-License-Identifier: MIT
#pragma once

// A drawing context over a device context (platform/drawing/dc.h) held through a
// CDC: the window layer makes one over a window's backing surface, and
// GraphicsI builds on it for the device-context side of image drawing.
// Without a DC any more (after dispose) its device-context operations do
// nothing.

#include "graphics/CDC.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <cstddef>

namespace brix {

class GraphicsW : public Graphics {
    LANG_CLASS(GraphicsW, Graphics)

    explicit GraphicsW(lang::Ref<CDC> dc);                   // shares the wrapper; saves the DC's state
    ~GraphicsW() override;

    // Contexts are made and dropped many times a tick (one for every sprite
    // that clips); their blocks are kept for the next ones rather than given
    // back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    bool drawImage(Image* image, int x, int y) override;     // a copy of every pixel, alpha ignored; false without pixels or DC
    bool drawImageShadow(Image*, int, int) override { return false; }
    void setPixel(int x, int y) override { blendPixel(x, y, color_.value); }
    void blendPixel(int, int, ARGB) override { }
    ARGB getPixel(int, int) const override { return 0; }
    int setDrawMode(int mode) override;
    void clipRect(int x, int y, int w, int h) override;
    void excludeClipRect(int x, int y, int w, int h) override;
    void setClip(const lang::Region& region) override;
    lang::Ref<lang::Region> getClip() override;
    void copyClip(lang::Region& out) override;
    void getClipBounds(lang::Rectangle& bounds) override;
    lang::Ref<Graphics> create() override;
    void dispose() override;
    void fillRect(int x, int y, int w, int h) override;
    void setColor(const Color& color) override { color_.value = color.value; }
    void drawString(const lang::String& text, int x, int y) override;
    void drawChars(const char* chars, int offset, int count, int x, int y) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawPolygon(const Polygon& polygon) override;
    void fillPolygon(const Polygon& polygon) override;
    void drawStringInRect(const lang::String& text, const lang::Rectangle& rect) override;
    void setFont(Font* font) override;
    void drawCurve(const int32_t* points, int count, int dx, int dy, int scale) override;
    void fillCurve(const int32_t* points, int count, int scale) override;
    void getTranslation(int& x, int& y) const override;
    void translate(int dx, int dy) override;
    CDC* getMemoryDC() override;
    CDC* getDC() override;
    FancyHelper* getFancyHelper() override { return nullptr; }
    void ensureDC() override { }

    ARGB getColorValue() const { return color_.value; }
    int getDrawMode() const { return drawMode_; }
    Font* getFont() const { return font_.get(); }

protected:
    GraphicsW() = default;                                   // no DC yet (image contexts)
    void takeDC(lang::Ref<CDC> dc);                          // keep it and save its state
    platform::DeviceContext* dc() const { return cdc_ ? cdc_->get() : nullptr; }
    platform::Rect translated(int x, int y, int w, int h) const;
    bool hasDC() const { return cdc_ != nullptr; }

    Color color_;
    lang::Ref<CDC> cdc_;
    int savedState_ = 0;
    lang::Ref<Font> font_;
    lang::Ref<CDC> memoryDC_;
    int translateX_ = 0;
    int translateY_ = 0;
    int drawMode_ = normalDrawMode;
};

} // namespace brix
