// The colour-cloud kernel against the processor operator: both of the processor's paths
// (the direct one in 16-bit units, the mixing one in fractions), the clipping at every
// side, the panorama wrap and the band overlap.

#include "kernel_parity.h"

namespace colour_clouds_kernel_test
{

class ColourCloudsKernel : public KernelParityTest
{
protected:
    static std::unique_ptr<MP_Params> params(float radius, float strength, float mode, float opacity)
    {
        auto p = blankParams();
        p->loopstep = 1;
        p->kernel_exponent = 4.0f;
        p->p[0][0] = radius;
        p->p[1][0] = strength;
        // A masking curve that rises with the luminance.
        for (int i = 0; i < 6; ++i) {
            p->p[2][2 * i] = 0.2f * float(i);
            p->p[2][2 * i + 1] = 0.3f + 0.14f * float(i);
        }
        p->p[3][0] = mode;
        p->p[3][1] = opacity;
        return p;
    }
};

TEST_F(ColourCloudsKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float radius, strength, mode, opacity;
        bool geometry, panorama;
    };
    // Radii from 1 pixel to beyond the image, so that steps above 1 and clipping on every
    // side are taken.
    const Case cases[] = {
        {0.004f, 0.5f, 0, 100, false, false}, {0.02f, 1.0f, 0, 100, false, false}, {0.06f, 0.0f, 0, 100, false, false},
        {0.3f, 0.5f, 0, 100, false, false},   {0.02f, 0.5f, 9, 60, false, false},  {0.03f, 0.7f, 0, 100, true, false},
        {0.04f, 0.5f, 0, 100, false, true},   {0.04f, 0.5f, 0, 70, false, true},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto p = params(c.radius, c.strength, c.mode, c.opacity);
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[4][0], set, sizeof set);
        }
        const KernelParityResult r = compare("MP_calcPixelColorClouds", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor's tables hold exp and pow rounded once; the device computes them
        // per neighbour in single precision.
        EXPECT_LE(r.maxDifference, 2) << "radius " << c.radius << " strength " << c.strength << " mode " << c.mode
                                      << " geometry " << c.geometry << " panorama " << c.panorama << ": " << r.differing
                                      << " values, worst " << r.worstIndex;
    }
}

// Three bands of a tall image: every band needs the reach's rows above and below it.
TEST_F(ColourCloudsKernel, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float radius : {0.01f, 0.06f}) {
        auto p = params(radius, 0.5f, 0, 100);
        const KernelParityResult r =
            compare("MP_calcPixelColorClouds", width, height, source, *p, KernelParityRun::Bands);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
        EXPECT_LE(r.maxDifference, 2) << "radius " << radius << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

} // namespace colour_clouds_kernel_test
