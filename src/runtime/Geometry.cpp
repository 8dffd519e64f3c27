// SPDX-License-Identifier: MIT
#include "runtime/Geometry.h"

#include <algorithm>
#include <utility>

namespace lang {

namespace {
// Both helpers compute in unsigned, where overflow wraps modulo 2^32; signed addition that
// overflows would be undefined. For example, wrappingShift(200, 24) gives -939524096.
int32_t wrappingAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrappingShift(int32_t v, int s) { return static_cast<int32_t>(static_cast<uint32_t>(v) << s); }
} // namespace

void Rectangle::set(const Rectangle& o) { set(o.x, o.y, o.width, o.height); }

void Rectangle::set(int rx, int ry, int w, int h)
{
    x = rx;
    y = ry;
    width = w;
    height = h;
}

bool Rectangle::contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }

void Rectangle::add(const Rectangle& o)
{
    const int nx = std::min(x, o.x);
    const int ny = std::min(y, o.y);
    // The far edges come from the old position and size, so they are worked out before set
    // overwrites those. Adding (20, 5, 10, 10) to (0, 0, 10, 10) gives r = 30 and b = 15, hence
    // (0, 0, 30, 15).
    const int r = std::max(x + width, o.x + o.width);
    const int b = std::max(y + height, o.y + o.height);
    set(nx, ny, r - nx, b - ny);
}

void Rectangle::intersect(const Rectangle& o)
{
    const int nx = std::max(x, o.x);
    const int ny = std::max(y, o.y);
    const int w = std::min(x + width, o.x + o.width) - nx;
    const int h = std::min(y + height, o.y + o.height) - ny;
    // Rectangles that only touch do not overlap: x spans 0..10 and 10..20 give nx = 10 and w = 0.
    if (w <= 0 || h <= 0)
        set(0, 0, 0, 0);
    else
        set(nx, ny, w, h);
}

int32_t Rectangle::hashCode() const
{
    // Small values get a byte each: (1, 2, 3, 4) hashes to 0x01020304. Only the low 8 bits of x
    // survive its shift, so unequal rectangles can share a hash.
    return wrappingAdd(wrappingAdd(wrappingShift(x, 24), wrappingShift(y, 16)), wrappingAdd(wrappingShift(width, 8), height));
}

bool Rectangle::equals(const Object* other) const
{
    if (other == this)
        return true;
    return other && other->isInstanceOf("Rectangle") && *static_cast<const Rectangle*>(other) == *this;
}

Region::Region(platform::RegionData data)
    : data_(std::move(data))
    , holds_(true)
{
}

Region::Region(const Region& o)
    : Object(o)
    , data_(o.data_)
    , holds_(o.holds_)
{
}

Region& Region::operator=(const Region& o)
{
    if (this != &o) {
        data_.assign(o.data_);
        holds_ = o.holds_;
    }
    return *this;
}

void Region::assign(const platform::RegionData& data)
{
    data_.assign(data);
    holds_ = true;
}

void Region::addRect(int x, int y, int width, int height)
{
    // An empty rectangle still gives a region that held nothing an (empty)
    // area of its own, as a GDI rectangle region would.
    const platform::Rect r { x, y, x + width, y + height };
    // The first rectangle replaces instead of joining, which ends the state of covering
    // everything.
    if (!holds_) {
        data_.assign(r);
        holds_ = true;
    } else {
        data_.unite(r);
    }
}

void Region::addRect(const Rectangle& r) { addRect(r.x, r.y, r.width, r.height); }

void Region::offset(int dx, int dy)
{
    if (holds_)
        data_.offset(dx, dy);
}

void Region::clear()
{
    data_.clear();
    holds_ = false;
}

bool Region::intersects(const Rectangle& r) const
{
    // Tested before holds_, so an empty r meets nothing even while the region counts as covering
    // everything.
    if (r.isEmpty())
        return false;
    return !holds_ || data_.overlaps(r.toRect());
}

std::span<const platform::Rect> Region::rects() const
{
    return holds_ ? data_.rects() : std::span<const platform::Rect>();
}

} // namespace lang
