// The internal black-and-white stretch on the device against the processor's table.

#include "kernel_parity.h"

namespace bw_point_kernel_test {

class BWPointKernel : public KernelParityTest
{
};

TEST_F(BWPointKernel, DeviceMatchesTheProcessor)
{
    // The range 0.0007..0.0013 covers only about 39 of the 65535 steps of a 16-bit value (0.0006 *
    // 65535), so a tiny rounding difference in the stretch can show up as whole output steps.
    struct Case {
        float lummin, lummax;
    };
    // Ordinary ranges, the full range, and flat and reversed ranges (the identity).
    const Case cases[] = {{0.25f, 0.75f}, {0.1f, 0.85f}, {0.0f, 1.0f}, {0.0007f, 0.0013f}, {0.5f, 0.5f}, {0.6f, 0.2f}};
    constexpr int width = 48, height = 24;
    const std::vector<uint16_t> source = testImage(width, height);
    for (const Case &c : cases) {
        // A fresh record per case, so nothing set for one range carries over into the next.
        auto p = blankParams();
        p->lummin = c.lummin;
        p->lummax = c.lummax;
        const KernelParityResult r = compare("MP_calcPixelbwpoint", width, height, source, *p);
        // A failed ASSERT leaves the test at once, while the EXPECT on the difference lets the
        // remaining ranges run.
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        EXPECT_EQ(r.maxDifference, 0) << "range " << c.lummin << ".." << c.lummax << ": " << r.differing
                                      << " values, worst " << r.worstIndex;
    }
}

TEST_F(BWPointKernel, BandsMatchTheProcessor)
{
    constexpr int width = 12, height = 1100;
    auto p = blankParams();
    p->lummin = 0.2f;
    p->lummax = 0.9f;
    const KernelParityResult r =
        compare("MP_calcPixelbwpoint", width, height, testImage(width, height), *p, KernelParityRun::Bands);
    ASSERT_TRUE(r.ranOnDevice) << r.log;
    // Zero tolerance holds across the joins too: one value off by a single step in any band fails.
    EXPECT_EQ(r.maxDifference, 0) << r.differing << " values, worst " << r.worstIndex;
}

} // namespace bw_point_kernel_test
