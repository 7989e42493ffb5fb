// The colour-intensity kernel against the processor operator, with layer modes, opacity
// and geometry sets, on the whole image and in bands.

#include "kernel_parity.h"

namespace color_intensity_kernel_test {

class ColorIntensityKernel : public KernelParityTest
{
protected:
    // Strength u, a mask curve that falls from full effect in the shadows to half in the
    // lights, and the layer-effect row.
    static std::unique_ptr<MP_Params> params(float u, float mode, float opacity)
    {
        auto p = blankParams();
        p->p[0][0] = u;
        const float curve[12] = {0.0f, 1.0f, 0.2f, 0.95f, 0.4f, 0.8f, 0.6f, 0.7f, 0.8f, 0.6f, 1.0f, 0.5f};
        std::memcpy(p->p[1], curve, sizeof curve);
        p->p[2][0] = mode;
        p->p[2][1] = opacity;
        return p;
    }

    static void addGeometry(MP_Params &p)
    {
        const float set[8] = {1.0f, 0.3f, 0.35f, 0.5f, 0.4f, 1.0f, 0.45f, 0.5f};
        std::memcpy(&p.p[3][0], set, sizeof set);
    }
};

TEST_F(ColorIntensityKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 48, height = 24;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float u, mode, opacity;
        bool geometry;
    };
    const Case cases[] = {
        {0.5f, 0, 100, false},  {0.1f, 0, 100, false}, {0.9f, 0, 100, false},  {0.75f, 0, 35, false},
        {0.75f, 3, 100, false}, {0.6f, 13, 70, false}, {0.8f, 52, 100, false}, {0.8f, 63, 100, false},
        {0.7f, 0, 100, true},   {0.7f, 19, 60, true},
    };
    for (const Case &c : cases) {
        auto p = params(c.u, c.mode, c.opacity);
        if (c.geometry)
            addGeometry(*p);
        const KernelParityResult r = compare("MP_calcPixelColorIntensity", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The curve's log and pow per pixel on the device against the processor's table.
        EXPECT_LE(r.maxDifference, 1) << "u " << c.u << " mode " << c.mode << " opacity " << c.opacity << " geometry "
                                      << c.geometry << ": " << r.differing << " values, worst " << r.worstIndex;
    }
}

TEST_F(ColorIntensityKernel, BandsMatchTheProcessor)
{
    constexpr int width = 12, height = 1100;
    const std::vector<uint16_t> source = testImage(width, height);
    auto p = params(0.8f, 3, 80);
    addGeometry(*p);
    const KernelParityResult r =
        compare("MP_calcPixelColorIntensity", width, height, source, *p, KernelParityRun::Bands);
    ASSERT_TRUE(r.ranOnDevice) << r.log;
    EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
    EXPECT_LE(r.maxDifference, 1) << r.differing << " values, worst " << r.worstIndex;
}

} // namespace color_intensity_kernel_test
