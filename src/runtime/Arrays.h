// SPDX-License-Identifier: MIT
#pragma once

// Fixed-shape typed arrays. Elements are read and written directly; release
// builds do no range checking. The object arrays do not count their elements:
// whoever fills one decides who owns them, and releases them before it
// shortens or destroys the array.

#include "runtime/Object.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace lang {

class String;

template <class E>
class ValueArray : public Object {
public:
    ValueArray() = default;
    explicit ValueArray(int n) { setLength(n); }
    ~ValueArray() override { delete[] items_; }
    ValueArray(const ValueArray&) = delete;
    ValueArray& operator=(const ValueArray&) = delete;

    // New elements are zero; the first min(length, n) are kept.
    void setLength(int n)
    {
        E* fresh = n > 0 ? new E[static_cast<size_t>(n)]() : nullptr;
        std::copy(items_, items_ + std::min(length_, n), fresh);
        delete[] items_;
        items_ = fresh;
        length_ = n > 0 ? n : 0;
    }
    int length() const { return length_; }
    E* items() { return items_; }
    const E* items() const { return items_; }
    E& operator[](int i)
    {
        assert(i >= 0 && i < length_);
        return items_[i];
    }
    const E& operator[](int i) const
    {
        assert(i >= 0 && i < length_);
        return items_[i];
    }

private:
    E* items_ = nullptr;
    int length_ = 0;
};

class IntArray : public ValueArray<int32_t> {
    LANG_CLASS(IntArray, Object)
    using ValueArray::ValueArray;
};

class BooleanArray : public ValueArray<uint8_t> {
    LANG_CLASS(BooleanArray, Object)
    using ValueArray::ValueArray;
};

class ObjectArray : public Object {
    LANG_CLASS(ObjectArray, Object)

    ObjectArray() = default;
    explicit ObjectArray(int n) { setLength(n); }
    ~ObjectArray() override { delete[] items_; } // the elements are not released
    ObjectArray(const ObjectArray&) = delete;
    ObjectArray& operator=(const ObjectArray&) = delete;

    void setLength(int n);                      // under the array's monitor
    void copyFrom(const ObjectArray& other);    // the other's pointers; no references taken
    int length() const { return length_; }
    Object*& operator[](int i)
    {
        assert(i >= 0 && i < length_);
        return items_[i];
    }
    Object* operator[](int i) const
    {
        assert(i >= 0 && i < length_);
        return items_[i];
    }

private:
    Object** items_ = nullptr;
    int length_ = 0;
};

// An object array whose elements are all of class T. Subclasses add only
// their class name (see StringArray).
template <class T>
class ObjectArrayOf : public ObjectArray {
public:
    using ObjectArray::ObjectArray;
    T* at(int i) const { return static_cast<T*>((*this)[i]); }
    void set(int i, T* element) { (*this)[i] = element; }
};

class StringArray : public ObjectArrayOf<String> {
    LANG_CLASS(StringArray, ObjectArray)
    using ObjectArrayOf::ObjectArrayOf;
};

} // namespace lang
