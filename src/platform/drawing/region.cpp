// SPDX-License-Identifier: MIT
#include "platform/drawing/region.h"

#include <algorithm>

namespace platform {

// Does the rectangle arithmetic behind clipping and dirty areas, and keeps a region as a list of
// rectangles that share no pixel. Adding cuts the new rectangle against those already held, and
// removing cuts each held rectangle by the one taken away; both use appendDifference. Results that
// may have grown in number are collected in per-thread scratch lists and copied back, then
// coalesce joins neighbours to keep the list short. Comparisons are strict because edges are
// half-open: rectangles that merely touch do not overlap.
bool Rect::overlaps(const Rect& o) const
{
    return !isEmpty() && !o.isEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
}

Rect Rect::intersected(const Rect& o) const
{
    // Rectangles that lie apart give crossed edges here: 0..4 and 6..9 across give left 6, right
    // 4. That counts as empty and becomes all zero.
    Rect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom) };
    return r.isEmpty() ? Rect {} : r;
}

Rect Rect::united(const Rect& o) const
{
    // An empty side is skipped rather than measured, so bounds can start from a zero rectangle
    // without pulling the origin into the result.
    if (isEmpty())
        return o.isEmpty() ? Rect {} : o;
    if (o.isEmpty())
        return *this;
    return { std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom) };
}

namespace {

// Appends the parts of a that lie outside b (at most four bands).
void appendDifference(const Rect& a, const Rect& b, std::vector<Rect>& out)
{
    if (!a.overlaps(b)) {
        out.push_back(a);
        return;
    }
    // The bands above and below take the full width of a, and the side bands cover just the rows
    // between, so no pixel is emitted twice. Cutting {3,3,6,6} out of {0,0,10,10} gives
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}: 30 + 40 + 9 + 12 = 91 pixels.
    if (a.top < b.top)
        out.push_back({ a.left, a.top, a.right, b.top });
    if (b.bottom < a.bottom)
        out.push_back({ a.left, b.bottom, a.right, a.bottom });
    const int top = std::max(a.top, b.top);
    const int bottom = std::min(a.bottom, b.bottom);
    if (a.left < b.left)
        out.push_back({ a.left, top, b.left, bottom });
    if (b.right < a.right)
        out.push_back({ b.right, top, a.right, bottom });
}

// Scratch lists of the calling thread, cleared on the way in. They keep
// their capacity, so steady drawing does not allocate; an operation never
// uses the same one twice.
std::vector<Rect>& scratch(int which)
{
    thread_local std::vector<Rect> lists[2];
    std::vector<Rect>& list = lists[which];
    list.clear();
    return list;
}

} // namespace

RegionData::RegionData(const Rect& r)
{
    if (!r.isEmpty())
        rects_.push_back(r);
}

void RegionData::assign(const Rect& r)
{
    rects_.clear();
    if (!r.isEmpty())
        rects_.push_back(r);
}

void RegionData::unite(const Rect& r)
{
    if (r.isEmpty())
        return;
    // pieces holds what is left of r after the rectangles seen so far, and next receives the
    // following round before the two swap. Adding {0,0,10,10} to a region of {0,0,4,10} leaves the
    // piece {4,0,10,10}, which coalesce then joins to the old one.
    std::vector<Rect>* pieces = &scratch(0);
    std::vector<Rect>* next = &scratch(1);
    pieces->push_back(r);
    for (const Rect& existing : rects_) {
        if (!existing.overlaps(r))
            continue;
        next->clear();
        for (const Rect& piece : *pieces)
            appendDifference(piece, existing, *next);
        std::swap(pieces, next);
        if (pieces->empty())
            return; // already covered
    }
    rects_.insert(rects_.end(), pieces->begin(), pieces->end());
    coalesce();
}

void RegionData::subtract(const Rect& r)
{
    if (r.isEmpty() || !overlaps(r))
        return;
    // One rectangle can split into four, so the result cannot be written over the list while it is
    // being read.
    std::vector<Rect>& out = scratch(0);
    for (const Rect& existing : rects_)
        appendDifference(existing, r, out);
    rects_.assign(out.begin(), out.end());
    coalesce();
}

void RegionData::intersect(const Rect& r)
{
    // In place: each piece lies inside its own rectangle, so the kept ones
    // stay disjoint and in order.
    size_t kept = 0;
    // kept never passes the rectangle being read, so a write cannot destroy one still to be
    // visited.
    for (const Rect& existing : rects_) {
        const Rect piece = existing.intersected(r);
        if (!piece.isEmpty())
            rects_[kept++] = piece;
    }
    rects_.resize(kept);
}

void RegionData::intersect(const RegionData& other)
{
    if (other.rects_.size() == 1) {
        // Copied because the other overload rewrites rects_ in place, and other may be this same
        // region.
        const Rect only = other.rects_.front();
        intersect(only);
        return;
    }
    // Both lists are disjoint, so the intersections of all pairs are disjoint too.
    std::vector<Rect>& out = scratch(0);
    for (const Rect& a : rects_)
        for (const Rect& b : other.rects_) {
            Rect piece = a.intersected(b);
            if (!piece.isEmpty())
                out.push_back(piece);
        }
    rects_.assign(out.begin(), out.end());
    coalesce();
}

void RegionData::offset(int dx, int dy)
{
    for (Rect& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool RegionData::overlaps(const Rect& r) const
{
    return std::any_of(rects_.begin(), rects_.end(), [&](const Rect& e) { return e.overlaps(r); });
}

bool RegionData::contains(int x, int y) const
{
    return std::any_of(rects_.begin(), rects_.end(), [&](const Rect& e) { return e.contains(x, y); });
}

Rect RegionData::bounds() const
{
    Rect b;
    for (const Rect& r : rects_)
        b = b.united(r);
    return b;
}

long long RegionData::area() const
{
    long long total = 0;
    // The plain sum is right because no pixel is held twice. Widening before the multiplication
    // keeps 100000 x 100000 from overflowing an int.
    for (const Rect& r : rects_)
        total += static_cast<long long>(r.width()) * r.height();
    return total;
}

void RegionData::coalesce()
{
    // Quadratic, but regions here hold a handful of rectangles (dirty areas, clips).
    bool merged = true;
    // The search restarts after each merge, since the grown rectangle may now match one already
    // passed over. Each merge removes a rectangle, so the loop ends.
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects_.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                Rect& a = rects_[i];
                const Rect& b = rects_[j];
                // A whole edge must be shared; otherwise the bounding box would take in pixels
                // outside the region.
                const bool sideBySide = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                const bool stacked = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                if (sideBySide || stacked) {
                    // The union is taken before the erase, which shifts the later elements and
                    // leaves b referring to a different one or to none.
                    a = a.united(b);
                    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

} // namespace platform
