// SPDX-License-Identifier: MIT
#include "runtime/Object.h"

#include "runtime/String.h"

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace lang {

bool classNameEquals(const char* a, const char* b)
{
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        if (lower(ca) != lower(cb))
            return false;
        if (ca == 0)
            return true;
    }
}

// The monitor: a recursive mutex with the owner's depth, and a generation
// counter under its own mutex that gives notify its meaning: every thread
// waiting at the moment of a notify sees the generation move and wakes, and a
// later wait starts from the new generation, so no wake-up is counted.
struct Object::Monitor {
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> owner {};
    int depth = 0;                        // touched only by the owner

    std::mutex waitMutex;
    std::condition_variable condition;
    uint64_t generation = 0;              // guarded by waitMutex
};

#ifndef NDEBUG
namespace {

struct PendingBlock {
    char* begin;
    std::size_t size;
};

// Blocks handed out by Object::operator new whose object has not been
// constructed yet. A nested new in a constructor's arguments pushes another.
std::vector<PendingBlock>& pendingBlocks()
{
    thread_local std::vector<PendingBlock> blocks;
    return blocks;
}

} // namespace

void* Object::operator new(std::size_t size)
{
    void* p = ::operator new(size);
    pendingBlocks().push_back({ static_cast<char*>(p), size });
    return p;
}

void Object::operator delete(void* p) noexcept
{
    auto& blocks = pendingBlocks();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if (it->begin == p) {
            blocks.erase(it); // the constructor threw
            break;
        }
    ::operator delete(p);
}
#endif

Object::Object()
{
#ifndef NDEBUG
    auto& blocks = pendingBlocks();
    const char* self = reinterpret_cast<const char*>(this);
    for (auto i = blocks.size(); i-- > 0;) {
        if (self >= blocks[i].begin && self < blocks[i].begin + blocks[i].size) {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
            adoptionRequired_ = true;
            break;
        }
    }
#endif
}

Object::Object(const Object&)
    : Object()
{
}

Object& Object::operator=(const Object&) { return *this; }

Object::~Object()
{
    // A heap object ends at count 0; one living by value ends holding its own 1.
    // More means somebody still points here.
    assert(refCount_.load() <= 1 && "object destroyed while references to it remain");
    delete monitor_.load(std::memory_order_acquire);
}

void Object::noteAdopted() const
{
#ifndef NDEBUG
    assert(refCount_.load() == 1 && "adopting an object whose count was already touched");
    adoptionRequired_ = false;
#endif
}

int Object::addRef() const
{
#ifndef NDEBUG
    assert(!adoptionRequired_ && "a new object's count was touched before it was adopted");
#endif
    const int previous = refCount_.fetch_add(1, std::memory_order_relaxed);
    assert(previous > 0 && "a reference was taken to an object being destroyed");
    return previous + 1;
}

void Object::release() const
{
#ifndef NDEBUG
    assert(!adoptionRequired_ && "a new object was released before it was adopted");
#endif
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}

Object::Monitor& Object::monitor() const
{
    Monitor* m = monitor_.load(std::memory_order_acquire);
    if (!m) {
        auto* fresh = new Monitor;
        if (monitor_.compare_exchange_strong(m, fresh, std::memory_order_acq_rel))
            m = fresh;
        else
            delete fresh; // another thread made it first; m now holds theirs
    }
    return *m;
}

int Object::lock() const
{
    Monitor& m = monitor();
    m.mutex.lock();
    m.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return ++m.depth;
}

void Object::unlock() const
{
    Monitor& m = monitor();
    assert(m.owner.load(std::memory_order_relaxed) == std::this_thread::get_id() && m.depth > 0);
    if (--m.depth == 0)
        m.owner.store(std::thread::id(), std::memory_order_relaxed);
    m.mutex.unlock();
}

int Object::monitorDepth() const
{
    Monitor* m = monitor_.load(std::memory_order_acquire);
    if (!m || m->owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return 0;
    return m->depth;
}

void Object::wait(int32_t timeoutMs) const
{
    Monitor& m = monitor();
    std::unique_lock<std::mutex> waitLock(m.waitMutex);
    const uint64_t generation = m.generation;

    // Give up every level of the monitor; a caller that does not hold it simply waits.
    const int depth = monitorDepth();
    for (int i = 0; i < depth; ++i)
        unlock();

    auto notified = [&] { return m.generation != generation; };
    if (timeoutMs < 0)
        m.condition.wait(waitLock, notified);
    else
        m.condition.wait_for(waitLock, std::chrono::milliseconds(timeoutMs), notified);

    // Never take the monitor while holding waitMutex: notify takes waitMutex
    // from threads that may hold the monitor.
    waitLock.unlock();
    for (int i = 0; i < depth; ++i)
        lock();
}

void Object::wait() const { wait(-1); }

void Object::notify() const
{
    Monitor* m = monitor_.load(std::memory_order_acquire);
    if (!m)
        return; // never locked or waited on: nobody can be waiting
    {
        std::lock_guard<std::mutex> guard(m->waitMutex);
        ++m->generation;
    }
    m->condition.notify_all();
}

void Object::notifyAll() const { notify(); }

int32_t Object::hashCode() const { return 0; }

bool Object::equals(const Object* other) const { return other == this; }

String Object::toString() const { return String("lang.Object", true); }

bool Object::isInstanceOf(const char* className) const { return classNameEquals(className, "Object"); }

} // namespace lang
