// SPDX-License-Identifier: MIT
#include "runtime/Vector.h"

#include "runtime/Exception.h"

#include <algorithm>

namespace lang {

// Keeps a growable list of counted object pointers in a window of an array, from start_ for count_
// slots. Removing near the front moves the window up instead of shifting the whole tail, and later
// additions and insertions reuse the space freed there. Each non-null element holds one reference,
// taken on entry and released on removal. The public operations hold the vector's own recursive
// monitor, so they can call one another.
Vector::Vector(int initialCapacity)
    : capacity_(initialCapacity > 0 ? initialCapacity : 0)
    , items_(capacity_ > 0 ? new Object*[static_cast<size_t>(capacity_)]() : nullptr)
{
}

Vector::~Vector()
{
    removeAllElements();
    delete[] items_;
}

// The caller holds the monitor. Capacity 4 grows to 6, but 1 * 3 / 2 is still 1, so the extra rule
// makes it 2. The pointers move with their references, so no count changes.
void Vector::grow(int extra)
{
    int fresh = capacity_ * 3 / 2;
    if (fresh - capacity_ < extra)
        fresh = capacity_ + extra;
    auto** items = new Object*[static_cast<size_t>(fresh)]();
    std::copy(items_ + start_, items_ + start_ + count_, items);
    delete[] items_;
    items_ = items;
    capacity_ = fresh;
    start_ = 0;
}

void Vector::addElement(Object* object)
{
    Synchronized guard(*this);
    if (count_ + 1 > capacity_)
        grow(1);
    if (start_ + count_ + 1 > capacity_) {
        // The end is used up while slots at the front are free: move down.
        std::copy(items_ + start_, items_ + start_ + count_, items_);
        std::fill(items_ + count_, items_ + start_ + count_, nullptr);
        start_ = 0;
    }
    items_[start_ + count_] = object;
    if (object)
        object->addRef();
    ++count_;
}

void Vector::insertElementAt(Object* object, int index)
{
    Synchronized guard(*this);
    // An index equal to count_ inserts at the end. The check comes before addRef, so a refused
    // call leaves the object's count alone. The object must not be null here, though addElement
    // accepts null.
    if (index < 0 || index > count_)
        throw new Exception(messages::indexOutOfBounds);
    object->addRef();
    if (count_ == capacity_)
        grow(1);
    // Shifts the shorter front part down when there is room before it, or whenever the back is
    // full. After the growth check a full back means start_ is above 0, so the decrement stays in
    // range.
    if ((index < count_ - index && start_ > 0) || start_ + count_ >= capacity_) {
        --start_;
        std::copy(items_ + start_ + 1, items_ + start_ + 1 + index, items_ + start_);
    } else {
        std::copy_backward(items_ + start_ + index, items_ + start_ + count_, items_ + start_ + count_ + 1);
    }
    slot(index) = object;
    ++count_;
}

void Vector::removeElementAt(int index)
{
    Synchronized guard(*this);
    if (index < 0 || index >= count_)
        throw new Exception(messages::indexOutOfRange);
    Object* removed = slot(index);
    const int n = --count_;
    if (index == 0) {
        items_[start_] = nullptr;
        ++start_;
    } else if (n - index > index) {
        std::copy_backward(items_ + start_, items_ + start_ + index, items_ + start_ + index + 1);
        items_[start_] = nullptr;
        ++start_;
    } else {
        std::copy(items_ + start_ + index + 1, items_ + start_ + n + 1, items_ + start_ + index);
        items_[start_ + n] = nullptr;
    }
    if (removed)
        removed->release(); // last: its destructor may touch other vectors
}

bool Vector::removeElement(const Object* object)
{
    Synchronized guard(*this);
    // The monitor is held across both calls, so the index found is still right when it is removed.
    const int index = indexOf(object);
    if (index < 0)
        return false;
    removeElementAt(index);
    return true;
}

void Vector::removeAllElements()
{
    Synchronized guard(*this);
    Object** first = items_ + start_;
    const int n = count_;
    // The vector already reads as empty when the releases below run element destructors.
    count_ = 0;
    start_ = 0;
    for (int i = 0; i < n; ++i)
        if (Object* removed = std::exchange(first[i], nullptr))
            removed->release();
}

int Vector::indexOf(const Object* object) const
{
    Synchronized guard(*this);
    for (int i = 0; i < count_; ++i) {
        Object* element = items_[start_ + i];
        // Null slots are skipped, and the element's own equals decides, so an equal but different
        // object matches.
        if (element && element->equals(object))
            return i;
    }
    return -1;
}

Object* Vector::elementAt(int index) const
{
    Synchronized guard(*this);
    if (index < 0 || index >= count_)
        throw new Exception(messages::indexOutOfRange);
    // No reference is added; a caller that keeps the object past its removal must take one.
    return items_[start_ + index];
}

int Vector::size() const
{
    Synchronized guard(*this);
    return count_;
}

int Vector::capacity() const
{
    Synchronized guard(*this);
    return capacity_;
}

int Vector::start() const
{
    Synchronized guard(*this);
    return start_;
}

} // namespace lang
