// SPDX-License-Identifier: MIT
#pragma once

// A drawing context into an Image in memory. Images are composed in software
// (Blend.h) with the effects of the context's FancyHelper, clipped by the
// clip rectangle; once the context holds the image's device context (taken on
// the first operation that needs one) image draws follow that DC's clip
// region instead, one blend per rectangle. Fills and shadows always follow
// the clip rectangle.

#include "graphics/FancyHelper.h"
#include "graphics/GraphicsW.h"
#include "graphics/Image.h"

namespace brix {

class GraphicsI : public GraphicsW {
    LANG_CLASS(GraphicsI, GraphicsW)

    explicit GraphicsI(Image* image);                        // clip rectangle: the whole image
    ~GraphicsI() override;

    bool drawImage(Image* image, int x, int y) override;     // always true
    bool drawImageShadow(Image* image, int x, int y) override;
    void setPixel(int x, int y) override;
    void blendPixel(int x, int y, ARGB value) override;
    ARGB getPixel(int x, int y) const override;
    void clipRect(int x, int y, int w, int h) override;
    void excludeClipRect(int x, int y, int w, int h) override;
    void setClip(const lang::Region& region) override;
    lang::Ref<lang::Region> getClip() override;
    void copyClip(lang::Region& out) override;
    void getClipBounds(lang::Rectangle& bounds) override;
    lang::Ref<Graphics> create() override;                   // same image, effects, DC, translation and clip rectangle
    void fillRect(int x, int y, int w, int h) override;
    void drawChars(const char* chars, int offset, int count, int x, int y) override;
    void drawPolygon(const Polygon& polygon) override;
    void fillPolygon(const Polygon& polygon) override;
    void drawStringInRect(const lang::String& text, const lang::Rectangle& rect) override;
    void setFont(Font* font) override;
    void drawCurve(const int32_t* points, int count, int dx, int dy, int scale) override;
    void fillCurve(const int32_t* points, int count, int scale) override;
    FancyHelper* getFancyHelper() override;                  // made on the first call
    void ensureDC() override;

    Image* getImage() const { return image_.get(); }
    const lang::Rectangle& getClipRect() const { return clip_; }
    bool holdsDC() const { return hasDC(); }

private:
    ARGB* pixelAt(int x, int y) const;                       // translated; none outside the image

    lang::Ref<Image> image_;
    lang::Ref<FancyHelper> fancy_;
    lang::Rectangle clip_;
};

} // namespace brix
