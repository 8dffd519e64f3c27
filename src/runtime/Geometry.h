// SPDX-License-Identifier: MIT
#pragma once

// Integer pixel geometry. A rectangle covers x <= px < x + width and
// y <= py < y + height; it is empty when width or height is 0 or less.
// Arithmetic is plain 32-bit with no overflow checks, as edges are x + width.

#include "runtime/Object.h"
#include "platform/drawing/region.h"

#include <memory>
#include <span>

namespace lang {

class Point : public Object {
    LANG_CLASS(Point, Object)
    Point() = default;
    Point(int px, int py)
        : x(px)
        , y(py)
    {
    }

    int x = 0;
    int y = 0;
};

class Dimension : public Object {
    LANG_CLASS(Dimension, Object)
    Dimension() = default;
    Dimension(int w, int h)
        : width(w)
        , height(h)
    {
    }

    int width = 0;
    int height = 0;
};

class Rectangle : public Object {
    LANG_CLASS(Rectangle, Object)
    Rectangle() = default;
    Rectangle(int rx, int ry, int w, int h)
        : x(rx)
        , y(ry)
        , width(w)
        , height(h)
    {
    }

    void set(const Rectangle& o);                          // copy the four values
    void set(int rx, int ry, int w, int h);
    bool contains(int px, int py) const;
    void add(const Rectangle& o);                          // become the bounding box of both (empty ones included)
    void intersect(const Rectangle& o);                    // become the overlap; all zero when there is none
    void translate(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    int32_t hashCode() const override;                     // (x << 24) + (y << 16) + (width << 8) + height, wrapping
    bool equals(const Object* other) const override;       // a Rectangle with the same four values
    bool operator==(const Rectangle& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    platform::Rect toRect() const { return { x, y, x + width, y + height }; }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A union of rectangles, for clipping and for deciding what to repaint. A new
// Region holds nothing yet and then counts as covering everything (it meets
// every non-empty rectangle); the first addRect gives it pixels of its own.
// Clearing keeps the storage, so a region refilled every tick stops
// allocating.
class Region : public Object {
    LANG_CLASS(Region, Object)
    Region() = default;
    explicit Region(platform::RegionData data);            // takes the data over (a context's clip)
    Region(const Region& o);
    Region& operator=(const Region& o);
    void assign(const platform::RegionData& data);         // holds these pixels, keeping the storage

    void addRect(int x, int y, int width, int height);
    void addRect(const Rectangle& r);
    void offset(int dx, int dy);
    void clear();                                          // holds nothing again
    bool intersects(const Rectangle& r) const;             // false for an empty r; true while the region holds nothing
    const platform::RegionData* getHandle() const { return holds_ ? &data_ : nullptr; } // none while it holds nothing
    std::span<const platform::Rect> rects() const;         // disjoint; empty while it holds nothing

private:
    platform::RegionData data_;
    bool holds_ = false;
};

} // namespace lang
