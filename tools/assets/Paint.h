// SPDX-License-Identifier: MIT
#pragma once

// Shape drawing for the art: shapes are signed distance functions (negative
// inside, in pixels), which gives exact antialiasing, soft shadows, glows and
// bevels from one description of the outline. Layers are float RGBA,
// premultiplied, and are turned into plain 8-bit pixels at the end.

#include "ImageFiles.h"

#include <functional>
#include <vector>

namespace brix::assets {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;       // straight, 0..1

    static Colour rgb(uint32_t hex, float alpha = 1.0f);
    Colour withAlpha(float alpha) const { return { r, g, b, alpha }; }
    Colour mix(const Colour& o, float t) const;
    Colour lighter(float t) const { return mix(rgb(0xFFFFFF, a), t); }
    Colour darker(float t) const { return mix(rgb(0x000000, a), t); }
};

using Shape = std::function<float(float x, float y)>;      // signed distance, pixels
using Fill = std::function<Colour(float x, float y)>;

// Shapes.
Shape circle(float cx, float cy, float radius);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape roundRect(float x, float y, float w, float h, float radius);
Shape polygon(std::vector<std::pair<float, float>> points);
Shape regularStar(float cx, float cy, float outer, float inner, int points, float rotation);
Shape capsule(float x0, float y0, float x1, float y1, float radius);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape offsetShape(Shape s, float by);         // grows (positive) or shrinks the shape
Shape translate(Shape s, float dx, float dy);

// Fills.
Fill solid(Colour c);
Fill linear(float x0, float y0, Colour c0, float x1, float y1, Colour c1);
Fill radial(float cx, float cy, float radius, Colour inner, Colour outer);

class Layer {
public:
    Layer(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    void draw(const Shape& shape, const Fill& fill, float opacity = 1.0f);        // source over
    void shadow(const Shape& shape, Colour c, float softness, float dx = 0, float dy = 0);
    void glow(const Shape& shape, Colour c, float radius);                          // a halo outside the shape
    // A raised rim lit from the top left: light and dark along the edge inside.
    void bevel(const Shape& shape, float width, float strength);
    // A gloss band over the top part of the shape.
    void gloss(const Shape& shape, float top, float bottom, float strength);
    void composite(const Layer& other, int x, int y, float opacity = 1.0f);
    // Coverage masks (0..1, w*h) drawn with a fill: text from our fonts arrives this way.
    void drawMask(const std::vector<float>& mask, int w, int h, int x, int y, const Fill& fill, float opacity = 1.0f);
    void noise(uint32_t seed, float amount, const Shape& within);                    // grain, for stone and rock
    void clear();
    void fillRect(int x, int y, int w, int h, Colour c);     // fast, no antialiasing needed
    // Drawing calls touch only this window (all of the layer by default); a
    // shape known to lie inside it is drawn much faster.
    void setWindow(int x, int y, int w, int h);
    void resetWindow() { setWindow(0, 0, m_width, m_height); }
    int serial() const { return m_serial; }                   // tells layers apart (the fit tests group lines by it)
    int windowLeft() const { return m_x0; }
    int windowTop() const { return m_y0; }
    int windowRight() const { return m_x1; }                  // exclusive
    int windowBottom() const { return m_y1; }
    // Shapes, fills and lengths given to the drawing calls are in units that
    // map to pixels as x * scale + dx: one drawing at any size.
    void setTransform(float dx, float dy, float scale)
    {
        m_dx = dx;
        m_dy = dy;
        m_scale = scale;
    }
    void resetTransform() { setTransform(0, 0, 1); }

    Pixels pixels() const;                                  // straight 8-bit ARGB
    static Layer fromPixels(const Pixels&);

private:
    struct Rgba {
        float r = 0, g = 0, b = 0, a = 0;                   // premultiplied
    };
    void blendAt(int x, int y, const Colour& c, float coverage);
    int m_serial;
    int m_width;
    int m_height;
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    float m_dx = 0, m_dy = 0, m_scale = 1;
    Shape local(const Shape& s) const;
    Fill local(const Fill& f) const;
    std::vector<Rgba> m_px;
};

// Mask helpers for text and shapes drawn as masks.
std::vector<float> dilate(const std::vector<float>& mask, int w, int h, float radius);
std::vector<float> blur(const std::vector<float>& mask, int w, int h, float radius);

} // namespace brix::assets
