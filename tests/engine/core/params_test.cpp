#include "core/kernel_shape.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace params_test {

// The record is uploaded to the OpenCL kernels byte for byte: it must stay plain data,
// and the fields the header does not pin yet are pinned here.
static_assert(std::is_trivially_copyable_v<MP_Params>);
static_assert(std::is_standard_layout_v<MP_Params>);
static_assert(offsetof(MP_Params, loopstep) == 0);
static_assert(offsetof(MP_Params, lumg) == 8);
static_assert(offsetof(MP_Params, lumb) == 12);
static_assert(offsetof(MP_Params, lummin) == 16);
static_assert(offsetof(MP_Params, lummax) == 20);
static_assert(offsetof(MP_Params, anim_count) == 32);
static_assert(offsetof(MP_Params, videoposinseconds) == 36);
static_assert(offsetof(MP_Params, videodurationinseconds) == 40);
static_assert(offsetof(MP_Params, tmedgeprotectexp) == 56);
static_assert(sizeof(MP_Params::p) == 11 * 256 * 4);
static_assert(sizeof(MP_Params::lx) == 1001 * 2);

TEST(ParamsRecord, ValueInitialisedRecordIsAllZeroBytes)
{
    // Callers start every run from `MP_Params record{}`; the kernels read the padding
    // and the depth-map fields too, so every byte must be 0.
    unsigned char dirty[sizeof(MP_Params)];
    std::memset(dirty, 0xA5, sizeof(dirty));
    auto *record = new (dirty) MP_Params{};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(record);
    for (size_t i = 0; i < sizeof(MP_Params); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(ParamsRecord, LoopStepMultiplierWorkedValues)
{
    // Both multipliers are F(kernel) x sample rate x 17.5 in single precision, and the
    // operators divide a reach by the multiplier truncated to an integer.
    struct Case {
        float factor;
        float sampleRate;
        float multiplier;
        int reach;
        int step; // loopstep 1 + reach / divisor
    };
    const Case cases[] = {
        {1.0f, 0.65f, 11.375f, 110, 11}, // default: a reach of 110 is sampled every 11th pixel
        {1.0f, 0.45f, 7.875f, 110, 16},
        {0.9f, 0.45f, 7.0875f, 110, 16},
        {1.0f, 3.9f, 68.25f, 500, 8},
    };
    for (const Case &c : cases) {
        MP_Params record{};
        record.loopstep = 1;
        record.cpu_loopstep_mulitplier = c.factor * c.sampleRate * 17.5f;
        EXPECT_FLOAT_EQ(record.cpu_loopstep_mulitplier, c.multiplier);
        EXPECT_EQ(MP_calcLoopstep(record.loopstep, c.reach, &record), c.step) << c.factor << " x " << c.sampleRate;
    }
}

} // namespace params_test
