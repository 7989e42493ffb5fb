// The patch-based luminance noise reduction and sharpening kernels against the processor.
// The device weighs a candidate at its exact patch distance where the processor looks the
// weight up at the distance truncated to 1/65535 steps, so single values can differ by a
// few tens where candidates of middling weight meet; the sharpening kernel is a variant of its own
// (strength constant 0.2, push without the factor 1.2), held against the processor's
// noise reduction at the strength that gives the same filter.

#include "kernel_parity.h"

#include "operators/detail/patch_filters.h"

#include <cmath>

namespace patch_filters_kernel_test
{

class PatchFilterKernels : public KernelParityTest
{
protected:
    static std::unique_ptr<MP_Params> params(float strength, float quality, float mode, float opacity)
    {
        auto p = blankParams();
        p->p[0][0] = strength;
        p->p[1][0] = quality;
        for (int i = 0; i < 6; ++i) {
            p->p[2][2 * i] = 0.2f * float(i);
            p->p[2][2 * i + 1] = 1.0f;
        }
        p->p[3][0] = mode;
        p->p[3][1] = opacity;
        return p;
    }
};

TEST_F(PatchFilterKernels, LuminanceNoiseReductionMatchesTheProcessor)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    struct Case {
        float strength, quality, mode, opacity;
        bool geometry;
    };
    // Both patch sizes, the smallest and largest search, no filtering at all, a layer
    // mode at part opacity and geometry.
    const Case cases[] = {
        {0.3f, 0.223f, 0, 100, false}, {1.0f, 0.0f, 0, 100, false}, {0.6f, 1.0f, 0, 100, false},
        {0.0f, 0.5f, 0, 100, false},   {0.5f, 0.3f, 9, 60, false},  {0.5f, 0.3f, 0, 100, true},
    };
    for (const Case &c : cases) {
        auto p = params(c.strength, c.quality, c.mode, c.opacity);
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[4][0], set, sizeof set);
        }
        const KernelParityResult r = compare("MP_calcPixelDeNoiseLumHD", width, height, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << r.log;
        ASSERT_EQ(r.processorResult, 0);
        // The truncated distances raise the processor's weights a little, most for candidates
        // at a distance near h: on average a level or two, at worst a few tens where a
        // pixel has few close candidates and far brighter or darker ones.
        double total = 0.0;
        for (size_t i = 0; i < source.size(); ++i)
            total += std::abs(int(r.onDevice[i]) - int(r.onProcessor[i]));
        EXPECT_LE(total / double(source.size()), 3.0) << "strength " << c.strength << " quality " << c.quality;
        EXPECT_LE(r.maxDifference, 64) << "strength " << c.strength << " quality " << c.quality << " mode " << c.mode
                                       << " geometry " << c.geometry << ": " << r.differing << " values, worst "
                                       << r.worstIndex;
    }
}

// A tall picture in bands of 500 rows: every band needs the search and patch rows beyond
// its own.
TEST_F(PatchFilterKernels, BandsMatchTheProcessor)
{
    constexpr int width = 10, height = 1150;
    const std::vector<uint16_t> source = testImage(width, height);
    auto p = params(0.5f, 1.0f, 0, 100);
    const KernelParityResult r = compare("MP_calcPixelDeNoiseLumHD", width, height, source, *p, KernelParityRun::Bands);
    ASSERT_TRUE(r.ranOnDevice) << r.log;
    EXPECT_NE(r.log.find("/OCL_CPU/zerlegt("), std::string::npos) << r.log;
    EXPECT_LE(r.maxDifference, 64) << r.differing << " values, worst " << r.worstIndex;
}

// The sharpening kernel at strength s filters as the processor's noise reduction at
// s sqrt(0.2 / 0.09) and pushes each channel once its distance from that mean:
// 2 c0 - d, clamped.
TEST_F(PatchFilterKernels, SharpeningPushesAwayFromTheFilteredPicture)
{
    constexpr int width = 40, height = 30;
    const std::vector<uint16_t> source = testImage(width, height);
    for (const float strength : {0.2f, 0.6f}) {
        for (const float quality : {0.0f, 0.5f}) {
            auto p = params(strength, quality, 0, 100);
            const KernelParityResult sharpened = compare("MP_calcPixelHDLumSharpen", width, height, source, *p);
            ASSERT_TRUE(sharpened.ranOnDevice) << sharpened.log;
            auto filter = params(strength * std::sqrt(0.2f / 0.09f), quality, 0, 100);
            std::vector<uint16_t> input(source), filtered(source.size());
            OpenCLManager::completeRecord("MP_calcPixelDeNoiseLumHD", width, height, filter.get());
            ASSERT_EQ(MP_calcPixelDeNoiseLumHD(width, height, input.data(), filtered.data(), 6, 6, filter.get()), 0);
            int worst = 0;
            double total = 0.0;
            for (size_t i = 0; i < source.size(); ++i) {
                const int expected = std::clamp(2 * int(source[i]) - int(filtered[i]), 0, 65535);
                const int d = std::abs(int(sharpened.onDevice[i]) - expected);
                worst = std::max(worst, d);
                total += d;
            }
            EXPECT_LE(total / double(source.size()), 3.0) << "strength " << strength << " quality " << quality;
            EXPECT_LE(worst, 128) << "strength " << strength << " quality " << quality;
        }
    }
}

} // namespace patch_filters_kernel_test
