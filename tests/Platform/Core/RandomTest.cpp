/*
 * Pins the generator's output for one seed and checks the limits of its ranges.
 */
#include <gtest/gtest.h>

#include "Platform/Core/Random.h"

using Platform::Random;

TEST(Random, SameSeedGivesThePinnedSequenceEverywhere) {
    Random random(42);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 4; ++i) draws.push_back(random.NextUInt());
    // Pinned: any change to the generator or seeding recolours every shipped level.
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{3270867926u, 1795671209u, 1924641435u, 1143034755u}));
    random.InitState(42);
    EXPECT_EQ(random.NextUInt(), draws[0]);
}

TEST(Random, RangesStayInBounds) {
    Random random(7);
    for (int i = 0; i < 10000; ++i) {
        // The integer range excludes its upper bound, so 100 is the largest result, while the
        // float range may return its upper bound. An empty range such as 5 to 5 gives its lower
        // bound.
        const int value = random.Range(6, 101);
        ASSERT_GE(value, 6);
        ASSERT_LT(value, 101);
        const float f = random.Range(0.9f, 1.1f);
        ASSERT_GE(f, 0.9f);
        ASSERT_LE(f, 1.1f);
    }
    EXPECT_EQ(random.Range(5, 5), 5);
}
