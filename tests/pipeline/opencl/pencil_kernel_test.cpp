// The two pencil kernels against the processor operators: the direct rows and the mix,
// the clipping at every side, the panorama wrap, the geometry and the band overlap.

#include "kernel_parity.h"

namespace pencil_kernel_test
{

class PencilKernel : public KernelParityTest
{
protected:
    static std::unique_ptr<MP_Params> params(float line, float hardness, float scale, float mode, float opacity)
    {
        auto p = blankParams();
        p->lumr = 0.3f;
        p->lumg = 0.59f;
        p->lumb = 0.11f;
        p->unit_kernel_multiplier = 1.0f;
        p->previewscalingfactor = scale;
        p->p[0][0] = line;
        p->p[1][0] = hardness;
        // A rising mask curve, so that the share of the drawing varies with the luminance.
        const float curve[12] = {0.0f, 0.1f, 0.2f, 0.5f, 0.4f, 0.7f, 0.6f, 0.9f, 0.8f, 1.0f, 1.0f, 1.0f};
        std::memcpy(&p->p[2][0], curve, sizeof curve);
        p->p[3][0] = mode;
        p->p[3][1] = opacity;
        return p;
    }
};

// Both sides take the same luminance levels, sum the disc in the same order and take the
// stroke at the same 16-bit level of a; what is left are the two libraries' powers and
// the curve from its coefficients rather than a table, a level at most.
TEST_F(PencilKernel, DeviceMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float line, hardness, scale, mode, opacity;
        bool geometry, panorama;
    };
    const Case cases[] = {
        {0.75f, 0.5f, 0.1f, 0, 100, false, false}, {0.0f, 1.0f, 0.3f, 0, 100, false, false},
        {1.0f, 0.0f, 1.0f, 0, 100, false, false},  {0.75f, 0.5f, 0.2f, 9, 60, false, false},
        {0.75f, 0.5f, 0.2f, 0, 100, true, false},  {0.75f, 0.5f, 0.2f, 0, 100, false, true},
        {1.0f, 0.2f, 1.0f, 0, 70, false, true},
    };
    for (const char *kernel : {"MP_calcPixelPencilPaint", "MP_calcPixelColorPencilPaint"}) {
        for (const Case &c : cases) {
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            auto p = params(c.line, c.hardness, c.scale, c.mode, c.opacity);
            if (c.geometry) {
                const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
                std::memcpy(&p->p[4][0], set, sizeof set);
            }
            const KernelParityResult r = compare(kernel, width, height, source, *p);
            ASSERT_TRUE(r.ranOnDevice) << r.log;
            ASSERT_EQ(r.processorResult, 0);
            SCOPED_TRACE(testing::Message()
                         << kernel << " scale " << c.scale << " mode " << c.mode << " geometry " << c.geometry
                         << " panorama " << c.panorama << ": " << r.differing << " values, worst " << r.worstIndex);
            EXPECT_LE(r.maxDifference, 2);
        }
    }
}

// Three bands of a tall image: every band needs the reach's rows above and below it.
TEST_F(PencilKernel, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    for (const char *kernel : {"MP_calcPixelPencilPaint", "MP_calcPixelColorPencilPaint"}) {
        auto p = params(0.75f, 0.5f, 0.5f, 0, 100);
        const KernelParityResult r = compare(kernel, width, height, source, *p, KernelParityRun::Bands);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
        EXPECT_LE(r.maxDifference, 2) << kernel << ": " << r.differing << " values, worst " << r.worstIndex;
    }
}

} // namespace pencil_kernel_test
