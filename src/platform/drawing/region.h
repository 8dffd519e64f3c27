// SPDX-License-Identifier: MIT
#pragma once

// A set of pixels described as disjoint rectangles: our stand-in for a GDI
// region. Clipping blends once per rectangle, so the rectangles must never
// overlap; every operation keeps them disjoint.
//
// A region is changed in place: its rectangle list keeps its capacity, and the
// scratch lists the operations need belong to the calling thread, so a region
// that is cleared and filled again tick after tick stops allocating once it
// has seen its largest size.

#include <span>
#include <vector>

namespace platform {

// Half-open pixel rectangle: left <= x < right, top <= y < bottom.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool overlaps(const Rect& o) const;          // both non-empty and sharing a pixel
    Rect intersected(const Rect& o) const;       // empty (all zero) when they do not overlap
    Rect united(const Rect& o) const;            // bounding box; empty rectangles are ignored
    bool operator==(const Rect&) const = default;
};

class RegionData {
public:
    RegionData() = default;
    explicit RegionData(const Rect& r);

    void assign(const Rect& r);                   // just the pixels of r, keeping the storage
    void assign(const RegionData& other)
    {
        if (&other != this)
            rects_.assign(other.rects_.begin(), other.rects_.end());
    }
    void unite(const Rect& r);                    // add the pixels of r
    void subtract(const Rect& r);                 // remove the pixels of r
    void intersect(const Rect& r);                // keep only the pixels inside r
    void intersect(const RegionData& other);      // keep only the pixels in both
    void offset(int dx, int dy);
    void clear() { rects_.clear(); }

    bool isEmpty() const { return rects_.empty(); }
    bool overlaps(const Rect& r) const;           // some pixel of r lies in the region
    bool contains(int x, int y) const;
    Rect bounds() const;                          // all zero when empty
    long long area() const;                       // number of pixels covered
    std::span<const Rect> rects() const { return rects_; }

private:
    void coalesce();                              // merge neighbours that share a whole edge

    std::vector<Rect> rects_;
};

} // namespace platform
