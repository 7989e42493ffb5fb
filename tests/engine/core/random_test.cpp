#include "core/random.h"

#include <gtest/gtest.h>

namespace random_test
{

TEST(Random, SequenceIsTheFixedGenerator)
{
    MP_SetRandomSeed(0);
    EXPECT_EQ(MP_Random(), 38);
    EXPECT_EQ(MP_Random(), 7719);

    // The state wraps as a 32-bit integer: seeding with -1 must keep to the same rule.
    MP_SetRandomSeed(-1);
    const uint32_t next = uint32_t(-1) * 214013u + 2531011u;
    EXPECT_EQ(MP_Random(), int((next >> 16) & 0x7FFF));
    for (int i = 0; i < 1000; ++i) {
        const int v = MP_Random();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(Random, AdvanceReplacesTheStateByItsNextOutput)
{
    MP_SetRandomSeed(0);
    MP_UI_AdvanceRandomSeed(); // state becomes 38
    MP_SetRandomSeed(38);
    const int fromSeed = MP_Random();
    MP_SetRandomSeed(0);
    MP_UI_AdvanceRandomSeed();
    EXPECT_EQ(MP_Random(), fromSeed);
}

TEST(Random, IndexedStreamsAreIndependent)
{
    MP_SetRandomSeed(0);
    MP_SetRandomSeedIndexed(3, 0);
    MP_SetRandomSeedIndexed(4, 12345);
    EXPECT_EQ(MP_RandomIndexed(3), 38);
    const int other = MP_RandomIndexed(4);
    EXPECT_EQ(MP_RandomIndexed(3), 7719);
    EXPECT_EQ(MP_Random(), 38); // the process-wide stream did not move
    MP_SetRandomSeedIndexed(4, 12345);
    EXPECT_EQ(MP_RandomIndexed(4), other);

    // Out-of-range streams are ignored instead of writing beside the table.
    MP_SetRandomSeedIndexed(8, 99);
    MP_SetRandomSeedIndexed(-1, 99);
    EXPECT_EQ(MP_RandomIndexed(8), 0);
    EXPECT_EQ(MP_RandomIndexed(-1), 0);
}

// A jump lands where as many single steps land, for step counts across the bits.
TEST(Random, StateAfterStepsIsTheStepsTakenOneByOne)
{
    for (const uint32_t seed : {0u, 0x12345678u, 0xFFFFFFFFu}) {
        uint32_t state = seed;
        for (uint64_t steps = 0; steps <= 5000; ++steps) {
            ASSERT_EQ(MP_RandomStateAfter(seed, steps), state) << seed << " after " << steps;
            state = state * 214013u + 2531011u;
        }
    }
}

} // namespace random_test
