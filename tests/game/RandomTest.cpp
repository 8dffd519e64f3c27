// SPDX-License-Identifier: MIT
#include "game/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <vector>

using brix::Random;

namespace {

// The tables below come from random_reference.py beside this file, an
// independent model of the generator that takes its seed table from the C
// library's srand/rand as the game does.
constexpr std::array<uint32_t, 8> seedOneFirstWords {
    0x8c76bfe7,
    0x5056bff1,
    0x0e1c0e19,
    0x258215a3,
    0x6f1cbde2,
    0xe14ac0f1,
    0x43c98897,
    0x6d6fe46b,
};
// Words 254..259: the last two of the first batch, then the first four of the second.
constexpr std::array<uint32_t, 6> seedOneWordsAcrossRefill {
    0xbc963263,
    0x5213b762,
    0x567347cf,
    0x0c6f2bf7,
    0x9a8a1379,
    0x4f256dc9,
};

struct RangeCase {
    int bound;
    std::array<int, 16> draws;   // the first 16 draws after seeding with 1
};
constexpr RangeCase seedOneRanges[] = {
    { 1, { 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1 } },
    { 2, { 2, 1, 0, 0, 1, 1, 1, 0, 2, 2, 0, 0, 2, 2, 1, 1 } },
    { 6, { 4, 2, 0, 1, 3, 2, 3, 0, 4, 4, 1, 1, 4, 5, 3, 3 } },
};

} // namespace

TEST(RandomTest, SeedOneMatchesTheReferenceModelAcrossARefill)
{
    Random random(1);
    EXPECT_EQ(random.unreadWords(), 256);
    for (size_t i = 0; i < seedOneFirstWords.size(); ++i)
        EXPECT_EQ(random.nextWord(), seedOneFirstWords[i]) << "word " << i;
    for (int i = 8; i < 254; ++i)
        random.nextWord();
    EXPECT_EQ(random.nextWord(), seedOneWordsAcrossRefill[0]);
    EXPECT_EQ(random.nextWord(), seedOneWordsAcrossRefill[1]);
    EXPECT_EQ(random.unreadWords(), 0);
    // The 257th word generates the next batch, which is then read from its top.
    EXPECT_EQ(random.nextWord(), seedOneWordsAcrossRefill[2]);
    EXPECT_EQ(random.unreadWords(), 255);
    for (size_t i = 3; i < seedOneWordsAcrossRefill.size(); ++i)
        EXPECT_EQ(random.nextWord(), seedOneWordsAcrossRefill[i]) << "word " << 254 + i;
}

TEST(RandomTest, ReseedingStartsTheStreamAfresh)
{
    Random random(7);
    for (int i = 0; i < 300; ++i)
        random.nextWord();
    random.setSeed(1);
    EXPECT_EQ(random.unreadWords(), 256);
    for (size_t i = 0; i < seedOneFirstWords.size(); ++i)
        EXPECT_EQ(random.nextWord(), seedOneFirstWords[i]) << "word " << i;
}

TEST(RandomTest, NextIntTakesTheTopBitsAndRejectsValuesAboveTheBound)
{
    for (const auto& range : seedOneRanges) {
        Random random(1);
        for (size_t i = 0; i < range.draws.size(); ++i)
            EXPECT_EQ(random.nextInt(range.bound), range.draws[i]) << "bound " << range.bound << ", draw " << i;
    }
}

TEST(RandomTest, BoundsOfZeroOrBelowAnswerZeroWithoutADraw)
{
    Random random(1);
    for (const int bound : { 0, -5, INT32_MIN }) {
        EXPECT_EQ(random.nextInt(bound), 0);
        EXPECT_EQ(random.unreadWords(), 256) << "bound " << bound;
    }
    EXPECT_EQ(random.nextWord(), seedOneFirstWords[0]);
}

TEST(RandomTest, DrawsCoverTheInclusiveRangeEvenly)
{
    struct Case {
        int bound;
        int draws;
    };
    for (const Case c : { Case { 1, 20000 }, Case { 2, 30000 }, Case { 3, 40000 }, Case { 124, 250000 } }) {
        Random random(12345);
        std::vector<int> seen(static_cast<size_t>(c.bound) + 1, 0);
        for (int i = 0; i < c.draws; ++i) {
            const int value = random.nextInt(c.bound);
            ASSERT_GE(value, 0);
            ASSERT_LE(value, c.bound);
            ++seen[static_cast<size_t>(value)];
        }
        // Each of the bound + 1 values about draws / (bound + 1) times (a fixed seed, so no flakiness).
        const double expected = static_cast<double>(c.draws) / (c.bound + 1);
        for (int v = 0; v <= c.bound; ++v)
            EXPECT_NEAR(seen[static_cast<size_t>(v)], expected, expected * 0.1) << "bound " << c.bound << ", value " << v;
    }
}

TEST(RandomTest, AnswersItsClassNames)
{
    Random random(1);
    EXPECT_TRUE(random.isInstanceOf("Random"));
    EXPECT_TRUE(random.isInstanceOf("Object"));
    EXPECT_FALSE(random.isInstanceOf("Vector"));
}

// The seed table's source is the GNU C library's rand(), built in so that
// every C library deals the same games from a seed; here it must agree with
// the real one, seeds past 2^31 (negative as the library's 32-bit word) too.
TEST(RandomTest, SeedStreamIsTheGnuCLibrarysRand)
{
    for (const unsigned seed : { 0u, 1u, 42u, 4242u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu }) {
        brix::SeedStream stream(seed);
        std::srand(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(stream.next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}
