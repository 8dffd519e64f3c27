// SPDX-License-Identifier: MIT
#include "runtime/Hashtable.h"

#include "runtime/String.h"

namespace lang {

Hashtable::Hashtable()
    : buckets_(new Node*[static_cast<size_t>(bucketCount_)]())
{
}

Hashtable::~Hashtable()
{
    clear();
    delete[] buckets_;
}

int Hashtable::bucketOf(const Object* key, int buckets) const
{
    const int32_t h = key->hashCode();
    int b = h % buckets; // truncating: keeps the sign of h
    // A hash of -205 with 100 buckets leaves -5 and lands in bucket 5. The remainder is smaller in
    // size than buckets, so negating it cannot overflow.
    return b < 0 ? -b : b;
}

void Hashtable::put(Object* key, Object* value)
{
    Synchronized guard(*this);
    // A String key is copied, so a caller changing its string later cannot
    // move the pair to a wrong bucket; the table holds the copy's only reference.
    Object* stored = key->isInstanceOf("String") ? adopt(new String(*static_cast<String*>(key))).leakRef() : key;
    // A key that is not a String is shared with the caller and needs a reference of its own; the
    // String copy already carries one from leakRef.
    if (stored == key)
        key->addRef();
    value->addRef();
    const int b = bucketOf(stored, bucketCount_);
    // Linking at the head puts the newest pair first in its chain, where find meets it before
    // older equal keys.
    buckets_[b] = new Node { stored, value, buckets_[b] };
    ++count_;

    // Growth starts once pairs exceed half the buckets: the 51st pair (102 > 100) brings 204
    // buckets, the 103rd (206 > 204) brings 412.
    if (2 * count_ > bucketCount_) {
        const int fresh = 4 * count_;
        auto** buckets = new Node*[static_cast<size_t>(fresh)]();
        for (int i = 0; i < bucketCount_; ++i) {
            // Pairs move oldest first, so each new chain keeps the newer of
            // two equal keys in front, as get promises.
            Node* oldestFirst = nullptr;
            while (Node* node = buckets_[i]) {
                buckets_[i] = node->next;
                node->next = oldestFirst;
                oldestFirst = node;
            }
            // A chain new, old was reversed to old, new; pushing each at the head restores new
            // before old. The nodes themselves move, so no reference counts change.
            while (Node* node = oldestFirst) {
                oldestFirst = node->next;
                const int nb = bucketOf(node->key, fresh);
                node->next = buckets[nb];
                buckets[nb] = node;
            }
        }
        delete[] buckets_;
        buckets_ = buckets;
        bucketCount_ = fresh;
    }
}

// Takes no lock itself: callers hold the monitor, as a concurrent put may replace the bucket
// array.
Hashtable::Node* Hashtable::find(const Object* key) const
{
    for (Node* node = buckets_[bucketOf(key, bucketCount_)]; node; node = node->next)
        if (key->equals(node->key))
            return node;
    return nullptr;
}

Object* Hashtable::get(const Object* key) const
{
    Synchronized guard(*this);
    Node* node = find(key);
    return node ? node->value : nullptr;
}

bool Hashtable::containsKey(const Object* key) const
{
    Synchronized guard(*this);
    return find(key) != nullptr;
}

void Hashtable::remove(const Object* key)
{
    Synchronized guard(*this);
    // link addresses the pointer leading to the node, be it the bucket head or a next field, so
    // unlinking the first node needs no special case.
    for (Node** link = &buckets_[bucketOf(key, bucketCount_)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (key->equals(node->key)) {
            *link = node->next;
            // The pair is unlinked and counted out before the releases, which may run destructors.
            // An older pair under an equal key stays and becomes the one get finds.
            --count_;
            node->key->release();
            node->value->release();
            delete node;
            return;
        }
    }
}

void Hashtable::clear()
{
    Synchronized guard(*this);
    for (int i = 0; i < bucketCount_; ++i) {
        while (Node* node = buckets_[i]) {
            buckets_[i] = node->next;
            node->key->release();
            node->value->release();
            delete node;
        }
    }
    count_ = 0;
}

Ref<KeyEnumeration> Hashtable::keys() const
{
    Synchronized guard(*this);
    // Sized under the same guard as the walk below, so each pair has exactly one slot. The added
    // references keep the keys alive after the table drops them.
    auto keys = adopt(new KeyEnumeration(count_));
    int n = 0;
    for (int i = 0; i < bucketCount_; ++i)
        for (Node* node = buckets_[i]; node; node = node->next) {
            node->key->addRef();
            keys->keys_[n++] = node->key;
        }
    return keys;
}

int Hashtable::size() const
{
    Synchronized guard(*this);
    return count_;
}

int Hashtable::bucketCount() const
{
    Synchronized guard(*this);
    return bucketCount_;
}

KeyEnumeration::KeyEnumeration(int count)
    : count_(count)
    , keys_(new Object*[static_cast<size_t>(count > 0 ? count : 1)]())
{
}

KeyEnumeration::~KeyEnumeration()
{
    // Keys already handed out by nextElement are released here too, so a caller keeping one longer
    // needs its own reference.
    for (int i = 0; i < count_; ++i)
        if (keys_[i])
            keys_[i]->release();
    delete[] keys_;
}

} // namespace lang
