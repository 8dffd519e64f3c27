// SPDX-License-Identifier: MIT
#pragma once

// The root of every class: an intrusive reference count, a lazily made
// recursive monitor with wait and notify, and a class-name test.
//
// Ownership: an object is born holding one reference, which exactly one
// lang::Ref adopts (lang::adopt / lang::make, Ref.h). Objects may also live by
// value (members, locals, statics); balanced addRef/release pairs on those are
// harmless, and their destructor runs when their owner ends.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lang {

class Object;
class String;
template <class T> class Ref;
template <class T> Ref<T> adopt(T*);

// True when the two class names are equal, ignoring ASCII letter case.
bool classNameEquals(const char* a, const char* b);

// The interface root: the common operations and nothing else. Interfaces
// (Runnable) derive from it virtually, as Object does, so an object reached
// through any of its interfaces has one count, one monitor and one name test.
class ObjectI {
public:
    virtual int addRef() const = 0;                     // returns the new count
    virtual void release() const = 0;                   // destroys the object at 0
    virtual int lock() const = 0;                       // enter the monitor; returns the new depth
    virtual void unlock() const = 0;
    virtual int32_t hashCode() const = 0;
    virtual bool equals(const Object* other) const = 0;
    virtual String toString() const = 0;
    virtual void wait(int32_t timeoutMs) const = 0;     // -1 (or any negative) waits without limit
    virtual void wait() const = 0;
    virtual void notify() const = 0;                    // wakes every thread waiting now
    virtual void notifyAll() const = 0;
    virtual bool isInstanceOf(const char* className) const = 0;

protected:
    ~ObjectI() = default;
};

// Declares a class's place in the name chain answered by isInstanceOf.
// Put it first in the class body; it leaves the access at public.
#define LANG_CLASS(Self, Base)                                                   \
public:                                                                          \
    [[maybe_unused]] static constexpr const char* staticClassName = #Self;       \
    bool isInstanceOf(const char* name) const override                           \
    {                                                                            \
        return ::lang::classNameEquals(name, #Self) || Base::isInstanceOf(name); \
    }

// The same for a class that also implements an interface (for example
// LANG_CLASS_WITH(Thread, Object, Runnable)).
#define LANG_CLASS_WITH(Self, Base, Interface)                                  \
public:                                                                         \
    [[maybe_unused]] static constexpr const char* staticClassName = #Self;      \
    bool isInstanceOf(const char* name) const override                          \
    {                                                                           \
        return ::lang::classNameEquals(name, #Self) || Base::isInstanceOf(name) \
            || Interface::interfaceIsInstanceOf(name);                          \
    }

class Object : public virtual ObjectI {
public:
    static constexpr const char* staticClassName = "Object";

    Object();
    Object(const Object&);               // a copy has a count of 1 and a monitor of its own
    Object& operator=(const Object&);    // keeps this object's count and monitor
    virtual ~Object();

    int addRef() const override;
    void release() const override;
    int lock() const override;
    void unlock() const override;
    int32_t hashCode() const override;
    bool equals(const Object* other) const override;
    String toString() const override;
    void wait(int32_t timeoutMs) const override;
    void wait() const override;
    void notify() const override;
    void notifyAll() const override;
    bool isInstanceOf(const char* className) const override;

    int refCount() const { return refCount_.load(std::memory_order_relaxed); }
    int monitorDepth() const;            // the caller's own depth: 0 when it does not hold the monitor

#ifndef NDEBUG
    // Debug builds note heap allocations, so that an object made with new can
    // insist on being adopted before anything touches its count.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
#endif

private:
    struct Monitor;
    Monitor& monitor() const;            // made on first use
    template <class T> friend class Ref;
    template <class T> friend Ref<T> adopt(T*);
    void noteAdopted() const;

    mutable std::atomic<int32_t> refCount_ { 1 };
    mutable std::atomic<Monitor*> monitor_ { nullptr };
#ifndef NDEBUG
    mutable bool adoptionRequired_ = false;
#endif
};

// An interface: a class that can be run by a thread.
class Runnable : public virtual ObjectI {
public:
    virtual void run() = 0;
    static bool interfaceIsInstanceOf(const char* name) { return classNameEquals(name, "Runnable"); }

protected:
    ~Runnable() = default;
};

// Holds an object's monitor for a scope. The borrowed form is for an object
// that outlives the scope anyway (a method locking itself); the counted form
// holds a reference too, for an object the caller only points to.
class Synchronized {
public:
    enum Counted { counted };

    explicit Synchronized(const ObjectI& object)
        : object_(object)
        , counted_(false)
    {
        object_.lock();
    }
    Synchronized(const ObjectI& object, Counted)
        : object_(object)
        , counted_(true)
    {
        object_.addRef();
        object_.lock();
    }
    ~Synchronized()
    {
        object_.unlock();
        if (counted_)
            object_.release();
    }
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

private:
    const ObjectI& object_;
    bool counted_;
};

} // namespace lang

#include "runtime/Ref.h"
