// SPDX-License-Identifier: MIT
#include "graphics/RecycledBlocks.h"

#include <mutex>
#include <new>

namespace brix {

namespace {

// Keeps freed blocks for reuse on four shelves, each holding blocks of one size, all under one
// mutex. give() puts a block on the shelf of its size, or claims an unused shelf for a new size,
// and take() hands out the block shelved last. Both fall back to the heap when no shelf can serve,
// and do so after the lock is released.
class Shelves {
public:
    void* take(std::size_t size)
    {
        {
            std::lock_guard guard(mutex_);
            for (Shelf& shelf : shelves_)
                if (shelf.size == size && shelf.count > 0)
                    return shelf.blocks[--shelf.count];
        }
        return ::operator new(size);
    }

    void give(void* p, std::size_t size) noexcept
    {
        {
            std::lock_guard guard(mutex_);
            for (Shelf& shelf : shelves_) {
                // Size 0 marks a shelf still unclaimed.
                if (shelf.size == 0)
                    shelf.size = size;
                if (shelf.size == size) {
                    // A full shelf ends the search, and the block goes to the heap.
                    if (shelf.count == Shelf::kept)
                        break;
                    shelf.blocks[shelf.count++] = p;
                    return;
                }
            }
        }
        ::operator delete(p);
    }

private:
    struct Shelf {
        static constexpr int kept = 64; // deeper than any nesting of contexts
        std::size_t size = 0;
        int count = 0;
        void* blocks[kept] {};
    };
    std::mutex mutex_;
    Shelf shelves_[4];
};

Shelves& shelves()
{
    static Shelves* const kept = new Shelves;
    return *kept;
}

} // namespace

void* takeRecycledBlock(std::size_t size) { return shelves().take(size); }

void giveRecycledBlock(void* block, std::size_t size) noexcept { shelves().give(block, size); }

} // namespace brix
