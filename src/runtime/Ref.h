// SPDX-License-Identifier: MIT
#pragma once

// lang::Ref<T>: the counted reference. adopt(new T(...)) (or make<T>(...))
// takes over the creator's first reference; copying adds one; destruction
// releases. A Ref may be null. A function that only uses an object takes T&
// or T*; it takes a Ref only when it keeps the object.

#include <cassert>
#include <cstddef>
#include <utility>

namespace lang {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* p) : p_(p) { retain(); }                                   // adds a reference
    Ref(const Ref& o) : p_(o.p_) { retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) { }
    template <class U> Ref(const Ref<U>& o) : p_(o.get()) { retain(); }
    template <class U> Ref(Ref<U>&& o) noexcept : p_(o.leakRef()) { }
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
    Ref(T* p, AdoptTag) : p_(p) { }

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

} // namespace lang
