// The warp's device kernel against the processor operator: the streak sums are integer,
// the walk is the same single-precision arithmetic on both sides and the device evaluates
// the mask curve at the 16-bit step of the processor's table, so the pictures agree (bit
// for bit on the processor device); the bound leaves room only for a device whose square
// root or division rounds otherwise. Plain store, mix (layer mode, opacity, geometry),
// centres inside, off centre and beyond the picture.

#include "kernel_parity.h"

namespace warp_kernel_test
{

class WarpKernel : public KernelParityTest
{
};

TEST_F(WarpKernel, DeviceMatchesTheProcessor)
{
    struct Case {
        const char *what;
        float length, glow, centreX, centreY, mode, opacity;
        bool rising, geometry;
    };
    const Case cases[] = {
        {"defaults", 0.5f, 0.8f, 0.5f, 0.5f, 0, 100, false, false},
        {"longest, off centre, rising mask", 1.0f, 0.3f, 0.2f, 0.7f, 0, 100, true, false},
        {"centre beyond the corner", 0.7f, 1.0f, 1.4f, 1.0f, 0, 100, false, false},
        {"mode and opacity", 0.5f, 0.5f, 0.6f, 0.4f, 9, 60, true, false},
        {"geometry", 0.5f, 0.8f, 0.5f, 0.5f, 0, 100, false, true},
    };
    constexpr int W = 48, H = 36;
    const std::vector<uint16_t> source = testImage(W, H);
    for (const Case &c : cases) {
        auto p = blankParams();
        p->p[0][0] = c.length;
        p->p[1][0] = c.glow;
        p->p[2][0] = c.centreX;
        p->p[2][1] = c.centreY;
        for (int k = 0; k < 6; ++k) {
            p->p[3][2 * k] = 0.2f * float(k);
            p->p[3][2 * k + 1] = c.rising ? 0.2f * float(k) : 1.0f;
        }
        p->p[4][0] = c.mode;
        p->p[4][1] = c.opacity;
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[5][0], set, sizeof set);
        }
        const KernelParityResult r = compare("MP_calcPixelWarp", W, H, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << c.what << ": " << r.log;
        ASSERT_EQ(r.processorResult, 0) << c.what;
        EXPECT_NE(r.onProcessor, source) << c.what;
        EXPECT_LE(r.maxDifference, 2) << c.what << ": " << r.differing << " values differ, the most at "
                                      << r.worstIndex;
    }
}

} // namespace warp_kernel_test
