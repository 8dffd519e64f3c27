// SPDX-License-Identifier: MIT
#pragma once

// A growable array of counted references that also serves as a first-in
// first-out queue: element 0 sits at slot `start`, so taking the front costs
// one increment. Every operation holds the vector's monitor; a caller that
// needs several operations to be atomic holds it around them.

#include "runtime/Object.h"

namespace lang {

class Vector : public Object {
    LANG_CLASS(Vector, Object)

    explicit Vector(int initialCapacity = 10);
    ~Vector() override;
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    void addElement(Object* object);                   // takes a reference unless null
    void insertElementAt(Object* object, int index);   // 0 <= index <= size, else throws "Index out of bounds"
    void removeElementAt(int index);                   // 0 <= index < size, else throws "Index out of range"
    bool removeElement(const Object* object);          // the first element indexOf finds
    void removeAllElements();                          // the capacity stays
    int indexOf(const Object* object) const;           // first non-null element that equals it; -1 when none
    Object* elementAt(int index) const;                // no reference is added; throws "Index out of range"
    template <class T> T* elementAs(int index) const { return static_cast<T*>(elementAt(index)); }
    int size() const;
    int capacity() const;
    int start() const;                                 // slot of element 0 (for tests of the slot rules)

private:
    void grow(int extra);                              // capacity * 3 / 2, or capacity + extra when that adds fewer
    Object*& slot(int index) { return items_[start_ + index]; }

    int count_ = 0;
    int capacity_ = 0;
    int start_ = 0;
    Object** items_ = nullptr;
};

} // namespace lang
