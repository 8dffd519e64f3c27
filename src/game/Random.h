// SPDX-License-Identifier: MIT
#pragma once

// The game's one pseudo-random source: ISAAC (256-word state) in a variant
// that rotates words right wherever the published algorithm shifts them right.
// The seed table comes from the C library's generator as the GNU C library
// has it (SeedStream), built in: a replay holds only a seed, and another C
// library's rand() (the browser build's) would deal another game from it.
// The shape of the generator and the inclusive range of nextInt are what
// callers rely on.
//
// Every draw holds the object's monitor. The game draws with the canvas monitor
// held anyway, so the lock is never contended; it keeps a refill, which rewrites
// the batch in place, from ever running under another thread's read.

#include "runtime/Object.h"

#include <array>
#include <cstdint>

namespace brix {

// rand() of the GNU C library after srand(seed): its additive feedback
// generator over 31 words, with the first 310 results dropped.
class SeedStream {
public:
    explicit SeedStream(unsigned seed);
    int next(); // 0..2147483647, as rand() gives

private:
    static constexpr size_t separation = 3;
    std::array<int32_t, 31> state_ {};
    size_t front_ = 0;
    size_t rear_ = 0;
};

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
