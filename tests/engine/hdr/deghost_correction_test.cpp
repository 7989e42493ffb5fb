/*
 * Rebuilds the correction table for each worked strength and compares one entry with its expected
 * value.
 */
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "hdr/deghost_correction.h"

#include <gtest/gtest.h>

namespace {

TEST(DeGhostCorrection, TableFollowsTheStrength)
{
    struct Case {
        float strength;
        int index;
        int16_t value;
    };
    // Index 32768 is the zero point: 49152 means (49152 - 32768) / 32768 = 0.5. Products are cut
    // towards zero, so 16383.5 is stored as 16383.
    const Case cases[] = {
        {0.0f, 0, 0},           {0.0f, 65535, 0},
        {0.25f, 0, -16383},     // k = 0.5: -(1^0.75) x 0.5 x 32767
        {0.25f, 32768, 0},      {0.25f, 49152, 9741}, // 0.5^0.75 x 0.5 x 32767
        {1.0f, 40960, 16383},   // k = 2: 0.25 x 2 x 32767
        {1.0f, 49152, 32767},   {1.0f, 0, -32767},
    };
    MP_UI_Init("", 3, 1920, 1080);
    MP_UI_SetLogOutput(0);
    for (const Case &c : cases) {
        MP_CalcDeGhostCorrectionTable(c.strength);
        EXPECT_EQ(MP_DeGhostCorrectionTable[c.index], c.value) << c.strength << " @" << c.index;
    }
}

} // namespace
