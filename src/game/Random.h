// SPDX-License-Identifier: MIT
#pragma once

// The game's one pseudo-random source: ISAAC (256-word state) in a variant
// that rotates words right wherever the published algorithm shifts them right.
// The C library's generator only supplies the seed table. Nothing is replayed
// or stored, so the sequence is not a format; the shape of the generator and
// the inclusive range of nextInt are what callers rely on.
//
// Every draw holds the object's monitor. The game draws with the canvas monitor
// held anyway, so the lock is never contended; it keeps a refill, which rewrites
// the batch in place, from ever running under another thread's read.

#include "runtime/Object.h"

#include <array>
#include <cstdint>

namespace brix {

class Random : public lang::Object {
    LANG_CLASS(Random, Object)

    static constexpr int batchSize = 256;

    Random();                            // seeded with the platform's millisecond tick count
    explicit Random(int seed);
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    void setSeed(int seed);              // starts the stream afresh: the same seed gives the same words
    uint32_t nextWord();                 // the next raw word; every 256th call generates a new batch
    int nextInt(int n);                  // uniform over 0..n inclusive; 0 without a draw when n <= 0
    int unreadWords() const;             // words left in the current batch (256 just after seeding)

private:
    void generate();                     // one batch of 256 words into results_
    void init();                         // memory_ from the seed words in results_, then one batch

    int32_t count_ = 0;
    std::array<uint32_t, batchSize> results_ {};
    std::array<uint32_t, batchSize> memory_ {};
    uint32_t a_ = 0;
    uint32_t b_ = 0;
    uint32_t c_ = 0;
};

} // namespace brix
