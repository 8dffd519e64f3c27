// SPDX-License-Identifier: MIT
#pragma once

// lang::Ref<T>: the counted reference. adopt(new T(...)) (or make<T>(...))
// takes over the creator's first reference; copying adds one; destruction
// releases. A Ref may be null. A function that only uses an object takes T&
// or T*; it takes a Ref only when it keeps the object. A raw pointer becomes
// a Ref only when asked (Ref(p)), since doing so adds a reference.
//
// lang::NonNullRef<T>: a counted reference that is never null, for what is
// set once when its holder is made and kept to the end (a dialog's fonts, a
// reader's tokenizer). It is made from a Ref that must not be null (a null
// one is a caller's fault and stops the program with a message) or from an
// object by reference, has no empty state (a moved-from one still holds its
// object), and gives a Ref, a T& or a T* wherever those are wanted.

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace lang {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    explicit Ref(T* p)
        : p_(p)
    {
        retain();
    }                          // adds a reference
    Ref(const Ref& o)
        : p_(o.p_)
    {
        retain();
    }
    Ref(Ref&& o) noexcept
        : p_(std::exchange(o.p_, nullptr))
    {
    }
    template <class U> Ref(const Ref<U>& o)
        : p_(o.get())
    {
        retain();
    }
    template <class U> Ref(Ref<U>&& o) noexcept
        : p_(o.leakRef())
    {
    }
    ~Ref() { drop(); }

    Ref& operator=(Ref o) noexcept
    {
        swap(o); // copy-and-swap: self-assignment is safe
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        Ref().swap(*this);
        return *this;
    }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const
    {
        assert(p_);
        return p_;
    }
    T& operator*() const
    {
        assert(p_);
        return *p_;
    }
    explicit operator bool() const { return p_ != nullptr; }

    // Gives the reference away: the caller becomes responsible for its release.
    [[nodiscard]] T* leakRef() { return std::exchange(p_, nullptr); }

    template <class U> bool operator==(const Ref<U>& o) const { return p_ == o.get(); }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    template <class U> friend Ref<U> adopt(U*);
    struct AdoptTag { };
    Ref(T* p, AdoptTag)
        : p_(p)
    {
    }

    void retain() const
    {
        if (p_)
            p_->addRef();
    }
    void drop()
    {
        if (p_)
            std::exchange(p_, nullptr)->release();
    }

    T* p_ = nullptr;
};

// Takes over the first reference of a newly made object.
template <class T>
Ref<T> adopt(T* p)
{
    if (p)
        p->noteAdopted();
    return Ref<T>(p, typename Ref<T>::AdoptTag {});
}

template <class T, class... Args>
Ref<T> make(Args&&... args)
{
    return adopt(new T(std::forward<Args>(args)...));
}

[[noreturn]] inline void nullReferenceGiven()
{
    std::fputs("lang::NonNullRef made from a null reference\n", stderr);
    std::abort();
}

template <class T>
class NonNullRef {
public:
    template <class U>
    requires std::is_convertible_v<U*, T*>
    explicit NonNullRef(Ref<U> ref)
        : ref_(std::move(ref))
    {
        if (!ref_)
            nullReferenceGiven();
    }
    explicit NonNullRef(T& object)
        : ref_(&object)
    {
    }   // adds a reference
    template <class U>
    requires std::is_convertible_v<U*, T*>
    NonNullRef(const NonNullRef<U>& o)
        : ref_(o.ref())
    {
    }
    // Copies only: a move would leave the source empty.
    NonNullRef(const NonNullRef&) = default;
    NonNullRef& operator=(const NonNullRef&) = default;

    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    T& operator*() const { return *ref_.get(); }
    const Ref<T>& ref() const { return ref_; }
    template <class U>
    requires std::is_convertible_v<T*, U*>
    operator Ref<U>() const { return Ref<U>(ref_); }

    template <class U> bool operator==(const NonNullRef<U>& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    Ref<T> ref_;
};

// A new object, held by a reference that is never null.
template <class T, class... Args>
NonNullRef<T> makeNonNull(Args&&... args)
{
    return NonNullRef<T>(make<T>(std::forward<Args>(args)...));
}

} // namespace lang
