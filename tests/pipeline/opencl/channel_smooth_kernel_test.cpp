// The colour-channel smoothing kernel against the processor operator: a neighbourhood
// kernel on the loop step's grid, so the steps, the clipping at the image's edges, the
// panorama wrap and the band overlap matter as much as the arithmetic.

#include "kernel_parity.h"

#include "core/kernel_shape.h"

namespace channel_smooth_kernel_test
{

class ChannelSmoothKernel : public KernelParityTest
{
protected:
    static std::unique_ptr<MP_Params> params(float radius, float red, float green, float blue, float mode,
                                             float opacity)
    {
        auto p = blankParams();
        p->loopstep = 1;
        p->cpu_loopstep_mulitplier = 4.0f;
        p->gpu_loopstep_mulitplier = 4.0f;
        p->unit_kernel_multiplier = 0.5f;
        p->p[0][0] = radius;
        p->p[1][0] = red;
        p->p[2][0] = green;
        p->p[3][0] = blue;
        p->p[4][0] = mode;
        p->p[4][1] = opacity;
        return p;
    }
};

TEST_F(ChannelSmoothKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float radius, red, green, blue, mode, opacity;
        bool geometry, panorama;
    };
    // Radii from 1 pixel to beyond the image, so that steps above 1 and clipping on every
    // side are taken.
    const Case cases[] = {
        {0.004f, 1.0f, 1.0f, 1.0f, 0, 100, false, false}, {0.02f, 1.0f, 0.0f, 0.5f, 0, 100, false, false},
        {0.05f, 0.7f, 0.7f, 0.7f, 0, 100, false, false},  {0.3f, 1.0f, 1.0f, 1.0f, 0, 100, false, false},
        {0.03f, 1.0f, 0.5f, 0.2f, 9, 60, false, false},   {0.03f, 1.0f, 1.0f, 1.0f, 0, 100, true, false},
        {0.04f, 0.8f, 1.0f, 0.3f, 0, 100, false, true},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto p = params(c.radius, c.red, c.green, c.blue, c.mode, c.opacity);
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[5][0], set, sizeof set);
        }
        const KernelParityResult r = compare("MP_calcPixelChannelSmooth", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor's spatial weights are exp in double precision, the device's in
        // single: a weight may differ in its last bit.
        EXPECT_LE(r.maxDifference, 1) << "radius " << c.radius << " mode " << c.mode << " geometry " << c.geometry
                                      << " panorama " << c.panorama << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

// Three bands of a tall image: every band needs the reach's rows above and below it.
TEST_F(ChannelSmoothKernel, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float radius : {0.01f, 0.06f}) {
        auto p = params(radius, 1.0f, 0.6f, 0.3f, 0, 100);
        const KernelParityResult r =
            compare("MP_calcPixelChannelSmooth", width, height, source, *p, KernelParityRun::Bands);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
        EXPECT_LE(r.maxDifference, 1) << "radius " << radius << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

} // namespace channel_smooth_kernel_test
