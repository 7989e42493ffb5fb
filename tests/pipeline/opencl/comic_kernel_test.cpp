// The comic kernel against the processor operator: both of the processor's paths (the
// direct one with the luminance plane, the mixing one with the pixel's float luminance),
// the clipping at every side, the panorama wrap, the geometry and the band overlap.

#include "kernel_parity.h"

namespace comic_kernel_test
{

class ComicKernel : public KernelParityTest
{
protected:
    static std::unique_ptr<MP_Params> params(float radius, float line, float solarize, float steps, float mode,
                                             float opacity)
    {
        auto p = blankParams();
        p->lumr = 0.3f;
        p->lumg = 0.59f;
        p->lumb = 0.11f;
        p->unit_kernel_multiplier = 1.0f;
        p->kernel_exponent = 4.0f;
        p->p[0][0] = radius;
        p->p[1][0] = line;
        p->p[2][0] = solarize;
        p->p[3][0] = steps;
        p->p[4][2] = 0.1f;
        p->p[4][3] = 0.05f;
        p->p[4][4] = 0.2f;
        p->p[5][0] = mode;
        p->p[5][1] = opacity;
        return p;
    }
};

TEST_F(ComicKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float radius, line, solarize, steps, mode, opacity;
        bool geometry, panorama;
    };
    // Radii from 1 pixel to beyond the image, so that clipping on every side is taken.
    const Case cases[] = {
        {0.0f, 0.2f, 0.15f, 0.48f, 0, 100, false, false}, {0.1f, 1.0f, 0.0f, 1.0f, 0, 100, false, false},
        {0.5f, 0.2f, 1.0f, 0.0f, 0, 100, false, false},   {1.0f, 0.5f, 0.5f, 0.5f, 0, 100, false, false},
        {0.1f, 0.2f, 0.15f, 0.48f, 9, 60, false, false},  {0.1f, 0.2f, 0.15f, 0.48f, 0, 100, true, false},
        {0.1f, 0.2f, 0.15f, 0.48f, 0, 100, false, true},  {1.0f, 0.2f, 0.15f, 0.48f, 0, 70, false, true},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto p = params(c.radius, c.line, c.solarize, c.steps, c.mode, c.opacity);
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[6][0], set, sizeof set);
        }
        const KernelParityResult r = compare("MP_calcPixelComicPaint", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor's tables hold pow and log rounded once; the device computes them
        // per sample.
        EXPECT_LE(r.maxDifference, 2) << "radius " << c.radius << " mode " << c.mode << " geometry " << c.geometry
                                      << " panorama " << c.panorama << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

// Three bands of a tall image: every band needs the reach's rows above and below it.
TEST_F(ComicKernel, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float radius : {0.0f, 0.4f}) {
        auto p = params(radius, 0.2f, 0.15f, 0.48f, 0, 100);
        const KernelParityResult r =
            compare("MP_calcPixelComicPaint", width, height, source, *p, KernelParityRun::Bands);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
        EXPECT_LE(r.maxDifference, 2) << "radius " << radius << ": " << r.differing << " values, worst "
                                      << r.worstIndex;
    }
}

} // namespace comic_kernel_test
