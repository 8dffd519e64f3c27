// SPDX-License-Identifier: MIT
#pragma once

// A chained hash table of counted keys and values. Keys are looked up by
// their hashCode and equals, so String keys are case-sensitive. put never
// replaces: a second put under an equal key adds a second pair, and get finds
// the newer one first. Every operation holds the table's monitor.

#include "runtime/Object.h"

namespace lang {

class KeyEnumeration;

class Hashtable : public Object {
    LANG_CLASS(Hashtable, Object)

    Hashtable();
    ~Hashtable() override;
    Hashtable(const Hashtable&) = delete;
    Hashtable& operator=(const Hashtable&) = delete;

    void put(Object* key, Object* value);          // both non-null; a String key is stored as a new copy
    Object* get(const Object* key) const;          // no reference is added; null when absent
    template <class T> T* getAs(const Object* key) const { return static_cast<T*>(get(key)); }
    bool containsKey(const Object* key) const;
    void remove(const Object* key);                // the first pair found
    void clear();                                  // the bucket count stays
    Ref<KeyEnumeration> keys() const;              // bucket order, then chain order
    int size() const;
    int bucketCount() const;

private:
    struct Node {
        Object* key;
        Object* value;
        Node* next;
    };
    int bucketOf(const Object* key, int buckets) const;
    Node* find(const Object* key) const;

    int bucketCount_ = 100;
    Node** buckets_;
    int count_ = 0;
};

class KeyEnumeration : public Object {
    LANG_CLASS(KeyEnumeration, Object)

    ~KeyEnumeration() override;
    bool hasMoreElements() const { return next_ < count_; }
    Object* nextElement() { return keys_[next_++]; }        // no new reference; the enumeration holds one
    template <class T> T* nextAs() { return static_cast<T*>(nextElement()); }

private:
    friend class Hashtable;
    explicit KeyEnumeration(int count);

    int count_;
    int next_ = 0;
    Object** keys_;
};

} // namespace lang
