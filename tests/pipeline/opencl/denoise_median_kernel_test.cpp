// The median noise reduction's device kernel against the processor operator, with the
// masking curve, layer modes, opacity, geometry sets and panorama mode, on the whole image
// and in bands.

#include "kernel_parity.h"

namespace denoise_median_kernel_test
{

class DeNoiseMedianKernel : public KernelParityTest
{
protected:
    // Share q, a mask curve that falls from full effect in the shadows to half in the
    // lights, and the layer-effect row.
    static std::unique_ptr<MP_Params> params(float q, float mode, float opacity)
    {
        auto p = blankParams();
        p->p[0][0] = q;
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

TEST_F(DeNoiseMedianKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 48, height = 24;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float q, mode, opacity;
        bool geometry, panorama;
    };
    const Case cases[] = {
        {0.5f, 0, 100, false, false}, {1.0f, 0, 100, false, false}, {1.0f, 0, 100, false, true},
        {0.2f, 0, 35, false, false},  {0.8f, 3, 100, false, true},  {0.7f, 0, 100, true, false},
        {0.9f, 19, 60, true, true},
    };
    for (const Case &c : cases) {
        auto p = params(c.q, c.mode, c.opacity);
        if (c.geometry)
            addGeometry(*p);
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        const KernelParityResult r = compare("MP_calcPixelDeNoiseMedian", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The processor's direct path mixes on the 16-bit scale, the device on fractions.
        EXPECT_LE(r.maxDifference, 1) << "q " << c.q << " mode " << c.mode << " opacity " << c.opacity << " geometry "
                                      << c.geometry << " panorama " << c.panorama << ": " << r.differing
                                      << " values, worst " << r.worstIndex;
    }
}

TEST_F(DeNoiseMedianKernel, BandsMatchTheProcessor)
{
    constexpr int width = 12, height = 1100;
    const std::vector<uint16_t> source = testImage(width, height);
    auto p = params(1.0f, 0, 100);
    const KernelParityResult r =
        compare("MP_calcPixelDeNoiseMedian", width, height, source, *p, KernelParityRun::Bands);
    ASSERT_TRUE(r.ranOnDevice) << r.log;
    EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
    EXPECT_LE(r.maxDifference, 1) << r.differing << " values, worst " << r.worstIndex;
}

} // namespace denoise_median_kernel_test
