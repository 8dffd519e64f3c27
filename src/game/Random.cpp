// SPDX-License-Identifier: MIT
#include "game/Random.h"

#include "platform/system/clock.h"

#include <bit>

namespace brix {

namespace {

// Turns one integer seed into a repeatable stream of 32-bit words and bounded integers. setSeed
// expands the seed into 256 words through SeedStream, init folds them into the generator's memory,
// and generate writes batches that nextWord hands out. The cursor count_ links them: it runs down
// to zero before a refill. nextInt may use several words for one result, so the number and order
// of draws decide what a seed reproduces.
constexpr uint32_t goldenRatio = 0x9E3779B9u;


// The eight-word mix of ISAAC's initialisation; the right shifts (2, 16, 4, 9)
// are rotations in this variant, the left shifts stay shifts.
void mix(std::array<uint32_t, 8>& h)
{
    h[0] ^= h[1] << 11;
    h[3] += h[0];
    h[1] += h[2];
    h[1] ^= std::rotr(h[2], 2);
    h[4] += h[1];
    h[2] += h[3];
    h[2] ^= h[3] << 8;
    h[5] += h[2];
    h[3] += h[4];
    h[3] ^= std::rotr(h[4], 16);
    h[6] += h[3];
    h[4] += h[5];
    h[4] ^= h[5] << 10;
    h[7] += h[4];
    h[5] += h[6];
    h[5] ^= std::rotr(h[6], 4);
    h[0] += h[5];
    h[6] += h[7];
    h[6] ^= h[7] << 8;
    h[1] += h[6];
    h[7] += h[0];
    h[7] ^= std::rotr(h[0], 9);
    h[2] += h[7];
    h[0] += h[1];
}

} // namespace

SeedStream::SeedStream(unsigned seed)
{
    // Park and Miller's minimal standard generator fills the table, in
    // Schrage's form, which never overflows 32 bits.
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    state_[0] = word;
    for (size_t i = 1; i < state_.size(); ++i) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        // Since 2147483647 = 16807 * 127773 + 2836, the result is 16807 * word modulo 2147483647,
        // at most one modulus too low, which the next step adds back.
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        state_[i] = word;
    }
    front_ = separation;
    rear_ = 0;
    for (size_t i = 0; i < 10 * state_.size(); ++i)
        next();
}

int SeedStream::next()
{
    // Unsigned addition wraps, where signed overflow would be undefined. The sum joins the words
    // written 31 and 3 steps earlier.
    const uint32_t value = static_cast<uint32_t>(state_[front_]) + static_cast<uint32_t>(state_[rear_]);
    state_[front_] = static_cast<int32_t>(value);
    front_ = (front_ + 1) % state_.size();
    rear_ = (rear_ + 1) % state_.size();
    return static_cast<int>(value >> 1);
}

Random::Random()
    : Random(static_cast<int>(platform::tickCount()))
{
}

Random::Random(int seed) { setSeed(seed); }

void Random::setSeed(int seed)
{
    std::array<uint32_t, batchSize> seedTable;
    SeedStream stream(static_cast<unsigned>(seed));
    for (int skip = stream.next() % 10000; skip > 0; --skip)
        stream.next();
    for (auto& word : seedTable)
        word = static_cast<uint32_t>(stream.next());

    const lang::Synchronized guard(*this);
    memory_.fill(0);
    results_ = seedTable;
    a_ = b_ = c_ = 0;
    init();
}

void Random::init()
{
    std::array<uint32_t, 8> h;
    h.fill(goldenRatio);
    for (int round = 0; round < 4; ++round)
        mix(h);

    // The first pass folds in the seed words; the second folds in the memory just written, so late
    // seed words also reach the early memory words. h carries over between blocks and passes.
    for (const auto* source : { &results_, &memory_ }) {
        for (int k = 0; k < batchSize; k += 8) {
            for (int j = 0; j < 8; ++j)
                h[j] += (*source)[k + j];
            mix(h);
            for (int j = 0; j < 8; ++j)
                memory_[k + j] = h[j];
        }
    }

    generate();
    count_ = batchSize;
}

void Random::generate()
{
    c_ += 1;
    b_ += c_;
    for (int i = 0; i < batchSize; ++i) {
        const uint32_t x = memory_[i];
        switch (i % 4) {
        case 0:
            a_ ^= a_ << 13;
            break;
        case 1:
            a_ ^= std::rotr(a_, 6);
            break;
        case 2:
            a_ ^= a_ << 2;
            break;
        case 3:
            a_ ^= std::rotr(a_, 16);
            break;
        }
        a_ += memory_[(i + 128) % batchSize];
        const uint32_t y = memory_[(x >> 2) & 255] + a_ + b_;
        memory_[i] = y;
        b_ = memory_[(y >> 10) & 255] + x;
        results_[i] = b_;
    }
}

uint32_t Random::nextWord()
{
    const lang::Synchronized guard(*this);
    // Words leave from the top index down: after seeding, count_ drops from 256 to 255 and
    // results_[255] goes first.
    if (--count_ < 0) {
        generate();
        count_ = batchSize - 1;
    }
    return results_[count_];
}

int Random::nextInt(int n)
{
    if (n <= 0)
        return 0;
    // Rejection keeps the range uniform, where a remainder would favour low values. For n = 5,
    // three bits give 0..7, and 6 or 7 draws again.
    const int bits = std::bit_width(static_cast<uint32_t>(n));
    for (;;) {
        const auto value = static_cast<int>(nextWord() >> (32 - bits));
        if (value <= n)
            return value;
    }
}

int Random::unreadWords() const
{
    const lang::Synchronized guard(*this);
    return count_;
}

} // namespace brix
