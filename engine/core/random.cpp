#include "core/random.h"

namespace {

int32_t g_seed = 2134756169;
int32_t g_indexedSeeds[MP_RANDOM_STREAMS] = {};

// Wrapping step, done in unsigned arithmetic so that the overflow is defined.
inline int32_t nextState(int32_t state)
{
    return int32_t(uint32_t(state) * 214013u + 2531011u);
}

inline int outputOf(int32_t state)
{
    return int((uint32_t(state) >> 16) & 0x7FFFu);
}

inline bool validStream(int index)
{
    return index >= 0 && index < MP_RANDOM_STREAMS;
}

} // namespace

void MP_SetRandomSeed(int32_t seed)
{
    g_seed = seed;
}

int MP_Random()
{
    g_seed = nextState(g_seed);
    return outputOf(g_seed);
}

void MP_SetRandomSeedIndexed(int index, int32_t seed)
{
    if (validStream(index))
        g_indexedSeeds[index] = seed;
}

int MP_RandomIndexed(int index)
{
    if (!validStream(index))
        return 0;
    g_indexedSeeds[index] = nextState(g_indexedSeeds[index]);
    return outputOf(g_indexedSeeds[index]);
}

void MP_UI_AdvanceRandomSeed()
{
    g_seed = outputOf(nextState(g_seed));
}

uint32_t MP_RandomStateAfter(uint32_t state, uint64_t steps)
{
    // The step composed with itself by squaring: x -> m x + a twice is x -> m^2 x + (m + 1) a.
    uint32_t multiplier = 214013u, increment = 2531011u;
    uint32_t totalMultiplier = 1u, totalIncrement = 0u;
    for (; steps != 0; steps >>= 1) {
        if ((steps & 1u) != 0) {
            totalMultiplier *= multiplier;
            totalIncrement = totalIncrement * multiplier + increment;
        }
        increment = (multiplier + 1u) * increment;
        multiplier *= multiplier;
    }
    return totalMultiplier * state + totalIncrement;
}
