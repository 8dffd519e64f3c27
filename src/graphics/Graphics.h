// SPDX-License-Identifier: MIT
#pragma once

// The one drawing-context interface, in slot order. Two kinds implement it:
// GraphicsW draws through a device context (a window's backing surface, or
// any CDC), GraphicsI into an Image in memory with software blending.
// Positions marked "translated" have the context's translation added.
// A context is used by one thread at a time, under the callers' locks.

#include "graphics/Color.h"
#include "runtime/Geometry.h"
#include "runtime/Object.h"
#include "runtime/String.h"

#include <cstdint>

namespace brix {

class CDC;
class FancyHelper;
class Font;
class Image;

// A polygon as the drawing operations take it: parallel arrays of x and y.
struct Polygon {
    const int32_t* xpoints = nullptr;
    const int32_t* ypoints = nullptr;
    int npoints = 0;
};

// Drawing modes of setDrawMode.
inline constexpr int normalDrawMode = 0;
inline constexpr int additiveDrawMode = 1;

class Graphics : public lang::Object {
    LANG_CLASS(Graphics, Object)

    virtual bool drawImage(Image* image, int x, int y) = 0;                          // translated
    virtual bool drawImageShadow(Image* image, int x, int y) = 0;                    // translated
    virtual void setPixel(int x, int y) = 0;                                         // the current colour, translated
    virtual void blendPixel(int x, int y, ARGB value) = 0;                           // translated
    virtual ARGB getPixel(int x, int y) const = 0;                                   // translated; 0 outside
    virtual int setDrawMode(int mode) = 0;                                           // returns the previous mode
    virtual void clipRect(int x, int y, int w, int h) = 0;                           // narrows; translated
    virtual void excludeClipRect(int x, int y, int w, int h) = 0;                    // translated
    virtual void setClip(const lang::Region& region) = 0;                            // surface coordinates; a region holding nothing removes the clip
    virtual lang::Ref<lang::Region> getClip() = 0;                                   // a new region, surface coordinates
    virtual void getClipBounds(lang::Rectangle& bounds) = 0;                         // surface coordinates
    virtual lang::Ref<Graphics> create() = 0;                                        // a new context on the same target
    virtual void dispose() = 0;                                                      // gives the DC back; twice is harmless
    virtual void fillRect(int x, int y, int w, int h) = 0;                           // translated
    virtual void setColor(const Color& color) = 0;
    virtual void drawString(const lang::String& text, int x, int y) = 0;             // y is the baseline; translated
    virtual void drawChars(const char* chars, int offset, int count, int x, int y) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;                       // last point excluded; translated
    virtual void drawPolygon(const Polygon& polygon) = 0;                            // not translated
    virtual void fillPolygon(const Polygon& polygon) = 0;                            // not translated
    virtual void drawStringInRect(const lang::String& text, const lang::Rectangle& rect) = 0; // not translated
    virtual void setFont(Font* font) = 0;                                            // keeps a reference
    virtual void drawCurve(const int32_t* points, int count, int dx, int dy, int scale) = 0; // (x, y) pairs, count >= 2
    virtual void fillCurve(const int32_t* points, int count, int scale) = 0;
    virtual void getTranslation(int& x, int& y) const = 0;
    virtual void translate(int dx, int dy) = 0;
    virtual CDC* getMemoryDC() = 0;                                                  // not counted
    virtual CDC* getDC() = 0;                                                        // not counted; none after dispose
    virtual FancyHelper* getFancyHelper() = 0;                                       // not counted; none on window contexts
    virtual void ensureDC() = 0;
    virtual void copyClip(lang::Region& out) = 0;                                    // getClip into a region the caller keeps
};

// Held while a context restores and gives back its device context.
lang::Object& graphicsLock();

} // namespace brix
