// The fractal's device kernel against the processor operator: the plain store and the
// mix (layer mode, opacity, geometry), more samples per pixel, a window away from the
// start-up one, and the band split (the window follows the whole image).

#include "kernel_parity.h"

namespace mandelbrot_kernel_test
{

class MandelbrotKernel : public KernelParityTest
{
};

TEST_F(MandelbrotKernel, DeviceMatchesTheProcessor)
{
    struct Case {
        const char *what;
        float iterations, zoom, twirl, alias, centreX, centreY, mode, opacity;
        bool geometry;
        int width, height;
        KernelParityRun run;
    };
    const Case cases[] = {
        {"start-up", 0.0241f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0, 100, false, 48, 40, KernelParityRun::WholeImage},
        {"seahorse valley, 3 x 3 samples", 0.05f, 0.15f, 0.2f, 0.25f, 0.47f, 0.54f, 0, 100, false, 40, 30,
         KernelParityRun::WholeImage},
        {"mode and opacity", 0.0241f, 0.0f, 0.8f, 0.0f, 0.5f, 0.5f, 9, 60, false, 40, 30, KernelParityRun::WholeImage},
        {"geometry", 0.0241f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0, 100, true, 40, 30, KernelParityRun::WholeImage},
        {"bands", 0.0241f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0, 100, false, 12, 1100, KernelParityRun::Bands},
    };
    for (const Case &c : cases) {
        auto p = blankParams();
        p->p[0][0] = c.iterations;
        p->p[1][0] = c.zoom;
        p->p[2][0] = 0.25f;
        p->p[3][0] = 0.25f;
        p->p[4][0] = c.twirl;
        p->p[5][0] = c.alias;
        p->p[6][0] = c.centreX;
        p->p[6][1] = c.centreY;
        p->p[7][2] = 0.5f;
        p->p[7][3] = 0.7f;
        p->p[7][4] = 0.7f;
        p->p[8][0] = c.mode;
        p->p[8][1] = c.opacity;
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[9][0], set, sizeof set);
        }
        const KernelParityResult r =
            compare("MP_calcPixelMandelbrot", c.width, c.height, testImage(c.width, c.height), *p, c.run);
        ASSERT_TRUE(r.ranOnDevice) << c.what << ": " << r.log;
        ASSERT_EQ(r.processorResult, 0) << c.what;
        // Both iterate in single precision without fused steps; only the power of the
        // spread may round differently.
        if (c.mode == 0 && c.opacity == 100 && !c.geometry) {
            // The window holds both the set (black) and the colours outside it.
            const auto black = std::count(r.onProcessor.begin(), r.onProcessor.end(), uint16_t(0));
            EXPECT_GT(black, 0) << c.what;
            EXPECT_LT(size_t(black), r.onProcessor.size() * 9 / 10) << c.what;
        }
        EXPECT_LE(r.maxDifference, 2) << c.what << ": " << r.differing << " values differ, the most at "
                                      << r.worstIndex;
    }
}

} // namespace mandelbrot_kernel_test
