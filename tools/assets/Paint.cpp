// SPDX-License-Identifier: MIT
#include "Paint.h"

#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace brix::assets {

// Paints antialiased pictures in software. A Shape returns the distance from a point to its
// outline, negative inside, and a Fill returns the colour at a point. Layer methods that take a
// shape first pass it through local(), which applies the layer's shift and scale, then walk the
// window, turn distance into coverage and blend. A layer keeps its colours multiplied by alpha;
// pixels() divides that out for packed 8-bit ARGB and fromPixels() multiplies it back in. dilate()
// and blur() work on plain float masks of the kind drawMask() takes.
Colour Colour::rgb(uint32_t hex, float alpha)
{
    return { ((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha };
}

// t = 0 gives this colour and t = 1 the other. It is not clamped here; the gradients below clamp
// it first.
Colour Colour::mix(const Colour& o, float t) const
{
    return { r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t };
}

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// std::hypot is exact and slow; the shapes need neither its range nor its last bit.
float length(float x, float y) { return std::sqrt(x * x + y * y); }
// Spreads the edge over one pixel: distance 0 gives 0.5, 0.2 gives 0.3, and -0.5 or less gives
// full cover. The distance must therefore be in pixels.
float coverageOf(float distance) { return clamp01(0.5f - distance); }
float smooth(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

} // namespace

Shape circle(float cx, float cy, float radius)
{
    return [=](float x, float y) { return length(x - cx, y - cy) - radius; };
}

// Divides the scaled distance by how fast it changes. With rx = 10, a point 12 right of the centre
// has k = 1.2 and gradient 0.12, giving 0.2 * 1.2 / 0.12 = 2. At the centre the gradient is 0, so
// a fixed depth is returned.
Shape ellipse(float cx, float cy, float rx, float ry)
{
    // Not exact, but close enough near the outline for antialiasing.
    return [=](float x, float y) {
        const float nx = (x - cx) / rx;
        const float ny = (y - cy) / ry;
        const float k = length(nx, ny);
        const float gradient = length(nx / rx, ny / ry);
        return gradient > 0 ? (k - 1) * k / gradient : -std::min(rx, ry);
    };
}

// Measures to an inner box shrunk by the radius, then takes the radius off. For a box 20 by 10
// with radius 2, a point 11 right of the centre has qx = 11 - 8 = 3, and 3 - 2 = 1 pixel outside.
// The radius should not exceed half the shorter side.
Shape roundRect(float x, float y, float w, float h, float radius)
{
    const float cx = x + w / 2, cy = y + h / 2;
    const float hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](float px, float py) {
        const float qx = std::fabs(px - cx) - hx;
        const float qy = std::fabs(py - cy) - hy;
        const float outside = length(std::max(qx, 0.0f), std::max(qy, 0.0f));
        const float inside = std::min(std::max(qx, qy), 0.0f);
        return outside + inside - radius;
    };
}

// Takes the distance to the nearest edge and finds the sign by counting edge crossings. Starting j
// at the last point closes the outline. An empty list returns a huge distance, so nothing is
// drawn.
Shape polygon(std::vector<std::pair<float, float>> pts)
{
    return [pts](float px, float py) {
        float d = 1e9f;
        bool inside = false;
        const size_t n = pts.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = pts[j].first, ay = pts[j].second;
            const float bx = pts[i].first, by = pts[i].second;
            const float ex = bx - ax, ey = by - ay;
            const float wx = px - ax, wy = py - ay;
            // The minimum keeps two equal points in a row from dividing by zero; such an edge acts
            // as a single point.
            const float t = clamp01((wx * ex + wy * ey) / std::max(1e-6f, ex * ex + ey * ey));
            d = std::min(d, length(wx - ex * t, wy - ey * t));
            // Counts edges that cross this row to the right of the point. The first test also
            // rules out level edges, so by - ay is not zero in the division.
            if (((ay > py) != (by > py)) && (px < (bx - ax) * (py - ay) / (by - ay) + ax))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

// Outer and inner corners alternate at equal angles; 5 points give 10 corners 36 degrees apart.
// The quarter turn taken off puts the first tip at the top.
Shape regularStar(float cx, float cy, float outer, float inner, int points, float rotation)
{
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float radius = i % 2 == 0 ? outer : inner;
        const float angle = rotation + static_cast<float>(pi) * i / points - static_cast<float>(pi) / 2;
        pts.push_back({ cx + radius * std::cos(angle), cy + radius * std::sin(angle) });
    }
    return polygon(pts);
}

// The distance to the nearest place on the segment, less the radius. Equal end points give a
// circle.
Shape capsule(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float px, float py) {
        const float ex = x1 - x0, ey = y1 - y0;
        const float t = clamp01(((px - x0) * ex + (py - y0) * ey) / std::max(1e-6f, ex * ex + ey * ey));
        return length(px - x0 - ex * t, py - y0 - ey * t) - radius;
    };
}

Shape unite(Shape a, Shape b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so what remains is inside a and outside b.
Shape subtract(Shape a, Shape b)
{
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape intersect(Shape a, Shape b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// A positive amount grows the shape: a circle of radius 5 offset by 2 has radius 7.
Shape offsetShape(Shape s, float by)
{
    return [=](float x, float y) { return s(x, y) - by; };
}

Shape translate(Shape s, float dx, float dy)
{
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

Fill solid(Colour c)
{
    return [c](float, float) { return c; };
}

Fill linear(float x0, float y0, Colour c0, float x1, float y1, Colour c1)
{
    const float ex = x1 - x0, ey = y1 - y0;
    const float span = std::max(1e-6f, ex * ex + ey * ey);
    return [=](float x, float y) { return c0.mix(c1, clamp01(((x - x0) * ex + (y - y0) * ey) / span)); };
}

Fill radial(float cx, float cy, float radius, Colour inner, Colour outer)
{
    return [=](float x, float y) { return inner.mix(outer, clamp01(length(x - cx, y - cy) / radius)); };
}

Layer::Layer(int width, int height)
    : m_serial([] {
        static int next = 0;
        return ++next;
    }())
    , m_width(width)
    , m_height(height)
    , m_x1(width)
    , m_y1(height)
    , m_px(static_cast<size_t>(width) * height)
{
}

// Clamping the far edges to the near ones keeps the window from turning inside out; one wholly
// outside the layer becomes empty. x = -10 with w = 30 covers columns 0 to 19.
void Layer::setWindow(int x, int y, int w, int h)
{
    m_x0 = std::clamp(x, 0, m_width);
    m_y0 = std::clamp(y, 0, m_height);
    m_x1 = std::clamp(x + w, m_x0, m_width);
    m_y1 = std::clamp(y + h, m_y0, m_height);
}

void Layer::fillRect(int x, int y, int w, int h, Colour c)
{
    for (int py = std::max(y, m_y0); py < std::min(y + h, m_y1); ++py) {
        for (int px = std::max(x, m_x0); px < std::min(x + w, m_x1); ++px)
            blendAt(px, py, c, 1.0f);
    }
}

// Maps the pixel back into the shape's own units, then scales the distance up again so that edges
// stay one pixel soft. At scale 2, a pixel 12 from the centre of a circle of radius 5 gives (6 -
// 5) * 2 = 2.
Shape Layer::local(const Shape& s) const
{
    if (m_dx == 0 && m_dy == 0 && m_scale == 1)
        return s;
    const float dx = m_dx, dy = m_dy, k = m_scale;
    return [=](float x, float y) { return s((x - dx) / k, (y - dy) / k) * k; };
}

Fill Layer::local(const Fill& f) const
{
    if (m_dx == 0 && m_dy == 0 && m_scale == 1)
        return f;
    const float dx = m_dx, dy = m_dy, k = m_scale;
    return [=](float x, float y) { return f((x - dx) / k, (y - dy) / k); };
}

void Layer::clear() { std::fill(m_px.begin(), m_px.end(), Rgba {}); }

// Paints c over the pixel. c is not yet multiplied by alpha, so that happens here: half-covering
// white over opaque black gives 0.5 with alpha 1. Callers must keep x and y inside the layer, as
// no bounds are checked.
void Layer::blendAt(int x, int y, const Colour& c, float coverage)
{
    const float a = clamp01(c.a * coverage);
    if (a <= 0)
        return;
    Rgba& d = m_px[static_cast<size_t>(y) * m_width + x];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

void Layer::draw(const Shape& shapeIn, const Fill& fillIn, float opacity)
{
    const Shape shape = local(shapeIn);
    const Fill fill = local(fillIn);
    for (int y = m_y0; y < m_y1; ++y) {
        for (int x = m_x0; x < m_x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cover = coverageOf(shape(px, py));
            if (cover > 0)
                blendAt(x, y, fill(px, py), cover * opacity);
        }
    }
}

// Cover is 1 from softness inside the outline, one half on it and 0 from softness outside. It is
// painted beneath the shape's own area too, so a shadow has to be drawn before its shape.
void Layer::shadow(const Shape& shapeIn, Colour c, float softness, float dx, float dy)
{
    const Shape shape = local(shapeIn);
    softness *= m_scale;
    dx *= m_scale;
    dy *= m_scale;
    for (int y = m_y0; y < m_y1; ++y) {
        for (int x = m_x0; x < m_x1; ++x) {
            const float d = shape(x + 0.5f - dx, y + 0.5f - dy);
            const float cover = 1 - smooth(-softness, softness, d);
            if (cover > 0)
                blendAt(x, y, c, cover);
        }
    }
}

// Skips pixels wholly inside the shape. Outside, the strength falls with the square: at half the
// radius it is 0.25.
void Layer::glow(const Shape& shapeIn, Colour c, float radius)
{
    const Shape shape = local(shapeIn);
    radius *= m_scale;
    for (int y = m_y0; y < m_y1; ++y) {
        for (int x = m_x0; x < m_x1; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            if (d <= -0.5f)
                continue;
            const float t = 1 - clamp01(std::max(0.0f, d) / radius);
            blendAt(x, y, c, t * t);
        }
    }
}

void Layer::bevel(const Shape& shapeIn, float width, float strength)
{
    const Shape shape = local(shapeIn);
    width *= m_scale;
    // Light falls from the top left: the rim facing it is lit, the far one shaded.
    const float lx = -0.6f, ly = -0.8f;
    for (int y = m_y0; y < m_y1; ++y) {
        for (int x = m_x0; x < m_x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = shape(px, py);
            if (d > 0.5f || d < -width)
                continue;
            // The distance's change across one pixel in x and y gives the direction of the outline
            // here.
            const float gx = shape(px + 0.5f, py) - shape(px - 0.5f, py);
            const float gy = shape(px, py + 0.5f) - shape(px, py - 0.5f);
            const float norm = length(gx, gy);
            // Where the distance is level, as midway between two sides, there is no direction to
            // use, and norm would divide by almost zero.
            if (norm < 1e-4f)
                continue;
            // The outward normal; facing the light means pointing against it.
            const float facing = -(gx * lx + gy * ly) / norm;
            const float edge = coverageOf(d) * (1 - smooth(-width, 0.0f, d) * 0) * (1 - clamp01(-d / width));
            const float amount = strength * edge * std::fabs(facing);
            blendAt(x, y, facing > 0 ? Colour::rgb(0xFFFFFF) : Colour::rgb(0x000000), amount);
        }
    }
}

void Layer::gloss(const Shape& shapeIn, float top, float bottom, float strength)
{
    const Shape shape = local(shapeIn);
    // These heights are in the shape's units, so they get the scale and shift that local() applies
    // to the shape.
    top = top * m_scale + m_dy;
    bottom = bottom * m_scale + m_dy;
    for (int y = m_y0; y < m_y1; ++y) {
        const float py = y + 0.5f;
        if (py < top || py > bottom)
            continue;
        const float t = 1 - (py - top) / std::max(1.0f, bottom - top);
        for (int x = m_x0; x < m_x1; ++x) {
            const float d = shape(x + 0.5f, py);
            // Keeps the shine off the rim: it starts 1 pixel inside the outline and is full from
            // 2.
            const float cover = coverageOf(d + 1.5f);
            if (cover > 0)
                blendAt(x, y, Colour::rgb(0xFFFFFF), cover * strength * t);
        }
    }
}

// Both layers already hold colours multiplied by alpha, so the source is scaled by the opacity
// alone; using a would darken half-transparent pixels. The whole layer is the target, whatever the
// window.
void Layer::composite(const Layer& other, int ox, int oy, float opacity)
{
    for (int y = 0; y < other.m_height; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= m_height)
            continue;
        for (int x = 0; x < other.m_width; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= m_width)
                continue;
            const Rgba& s = other.m_px[static_cast<size_t>(y) * other.m_width + x];
            const float a = s.a * opacity;
            if (a <= 0)
                continue;
            Rgba& d = m_px[static_cast<size_t>(ty) * m_width + tx];
            d.r = s.r * opacity + d.r * (1 - a);
            d.g = s.g * opacity + d.g * (1 - a);
            d.b = s.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

// The mask holds w * h values row by row. The fill is asked in layer pixels, without local(), and
// the window is not applied.
void Layer::drawMask(const std::vector<float>& mask, int w, int h, int ox, int oy, const Fill& fill, float opacity)
{
    for (int y = 0; y < h; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= m_height)
            continue;
        for (int x = 0; x < w; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= m_width)
                continue;
            const float m = mask[static_cast<size_t>(y) * w + x];
            if (m > 0)
                blendAt(tx, ty, fill(tx + 0.5f, ty + 0.5f), m * opacity);
        }
    }
}

void Layer::noise(uint32_t seed, float amount, const Shape& withinIn)
{
    const Shape within = local(withinIn);
    Noise n(seed);
    for (int y = m_y0; y < m_y1; ++y) {
        for (int x = m_x0; x < m_x1; ++x) {
            // Drawn before the shape is tested, so a pixel's grain depends on its place in the
            // window and not on the shape.
            const float v = n.next();
            const float cover = coverageOf(within(x + 0.5f, y + 0.5f));
            if (cover > 0)
                blendAt(x, y, v > 0 ? Colour::rgb(0xFFFFFF) : Colour::rgb(0x000000), cover * amount * std::fabs(v));
        }
    }
}

Pixels Layer::pixels() const
{
    Pixels out(m_width, m_height);
    for (size_t i = 0; i < m_px.size(); ++i) {
        const Rgba& p = m_px[i];
        const float a = clamp01(p.a);
        // A clear pixel has no colour to recover, and dividing by its alpha would fail.
        if (a <= 0) {
            out.argb[i] = 0;
            continue;
        }
        auto channel = [a](float v) { return static_cast<uint32_t>(std::lround(clamp01(v / a) * 255)); };
        out.argb[i] = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (channel(p.r) << 16) | (channel(p.g) << 8)
            | channel(p.b);
    }
    return out;
}

Layer Layer::fromPixels(const Pixels& pixels)
{
    Layer l(pixels.width, pixels.height);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const uint32_t p = pixels.argb[i];
        const float a = (p >> 24) / 255.0f;
        l.m_px[i] = { ((p >> 16) & 0xFF) / 255.0f * a, ((p >> 8) & 0xFF) / 255.0f * a, (p & 0xFF) / 255.0f * a, a };
    }
    return l;
}

// Each pixel takes the strongest neighbour within the radius, weighted to keep a soft edge: with
// radius 2, a neighbour 2 away counts half. The work grows with the square of the radius.
std::vector<float> dilate(const std::vector<float>& mask, int w, int h, float radius)
{
    std::vector<float> out(mask.size(), 0.0f);
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    const float weight = clamp01(radius + 0.5f - length(static_cast<float>(dx), static_cast<float>(dy)));
                    best = std::max(best, mask[static_cast<size_t>(sy) * w + sx] * weight);
                }
            }
            out[static_cast<size_t>(y) * w + x] = best;
        }
    }
    return out;
}

std::vector<float> blur(const std::vector<float>& mask, int w, int h, float radius)
{
    // Three box blurs approximate a Gaussian.
    std::vector<float> a = mask, b(mask.size());
    // Radius 5 gives 3, a box 7 wide. The minimum of 1 means that even radius 0 blurs a little.
    const int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            for (int x = -r; x <= r; ++x)
                sum += a[static_cast<size_t>(y) * w + std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                b[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
                // Slides the box by one instead of adding it up again, so the cost does not depend
                // on the radius. With r = 3, going from x = 5 to 6 adds column 9 and drops column
                // 2; beyond the edge the border value repeats.
                sum += a[static_cast<size_t>(y) * w + std::clamp(x + r + 1, 0, w - 1)];
                sum -= a[static_cast<size_t>(y) * w + std::clamp(x - r, 0, w - 1)];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -r; y <= r; ++y)
                sum += b[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                a[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
                sum += b[static_cast<size_t>(std::clamp(y + r + 1, 0, h - 1)) * w + x];
                sum -= b[static_cast<size_t>(std::clamp(y - r, 0, h - 1)) * w + x];
            }
        }
    }
    return a;
}

} // namespace brix::assets
