// The device final mix (layer modes, opacity, geometry masks) against the processor's,
// through a test kernel whose processed colour the host can make exactly.

#include "kernel_parity.h"
#include "test_kernels.h"

#include "core/blend_modes.h"
#include "core/geometry_sets.h"

#include <sstream>

namespace final_mix_kernel_test {

class FinalMixKernel : public KernelParityTest
{
protected:
    static void SetUpTestSuite() { setUpDevice(QString::fromLatin1(kRunnerTestKernels)); }

    // Two sets in geometry row 3: an additive soft ellipse left of centre and a
    // subtractive near-rectangle cutting into it, so that the image holds opacity 0, 1
    // and the soft edges in between.
    static void addGeometry(MP_Params &params)
    {
        const float sets[2][8] = {
            {1.0f, 0.35f, 0.3f, 0.4f, 0.5f, 1.0f, 0.4f, 0.5f},
            {2.0f, 0.12f, 0.1f, 0.7f, 0.9f, 0.8f, 0.55f, 0.45f},
        };
        std::memcpy(&params.p[3][0], sets, sizeof sets);
        params.p[10][0] = 1.0f;
    }

    // The processor's mix of the same processed image.
    static std::vector<uint16_t> processorMix(const std::vector<uint16_t> &source, int width, int height,
                                              MP_Params params)
    {
        std::vector<uint16_t> processed(source.size());
        for (size_t i = 0; i < source.size(); i += 3)
            for (int c = 0; c < 3; ++c)
                processed[i + c] = uint16_t(65535 - source[i + (c + 1) % 3]);
        params.width = width;
        params.height = height;
        params.panoramamode = MP_UI_GetPanoramaMode();
        params.geometry_needed = 0;
        if (params.p[10][0] != 0.0f)
            MP_PrepareGeometrySets(width, height, 3, &params);
        int mode = 0;
        float opacity = 1.0f;
        MP_GetLayerSettings(&params, 2, &mode, &opacity);
        std::vector<uint16_t> mixed(source.size());
        MP_FinalMixRows(0, height, width, source.data(), processed.data(), mixed.data(), mode, opacity, &params);
        return mixed;
    }

    struct Outcome {
        int maxDifference = 0;
        size_t differing = 0;
        std::string log;
    };

    static Outcome runBoth(const std::vector<uint16_t> &source, int width, int height, const MP_Params &params,
                           KernelParityRun run)
    {
        const std::vector<uint16_t> expected = processorMix(source, width, height, params);
        auto deviceParams = std::make_unique<MP_Params>(params);
        std::vector<uint16_t> onDevice(source.size(), 0);
        std::vector<uint16_t> input(source);
        MP_UI_SetLogOutput(1);
        testing::internal::CaptureStdout();
        const int result = s_manager->runKernelOnDevice("MP_calcPixelTestFinalMix", MP_CALCMODE_OPENCL_CPU,
                                                        run == KernelParityRun::Bands, width, height, input.data(),
                                                        onDevice.data(), 6, 6, deviceParams.get());
        Outcome outcome;
        outcome.log = testing::internal::GetCapturedStdout();
        MP_UI_SetLogOutput(0);
        if (result != 0) {
            outcome.maxDifference = 65536;
            return outcome;
        }
        for (size_t i = 0; i < source.size(); ++i) {
            const int d = std::abs(int(onDevice[i]) - int(expected[i]));
            outcome.differing += d != 0;
            outcome.maxDifference = std::max(outcome.maxDifference, d);
        }
        return outcome;
    }
};

// Every mode number the presets may hold, including ones without a meaning, at full
// opacity and at 40 %, with and without the geometry sets.
TEST_F(FinalMixKernel, EveryLayerModeMatchesTheProcessor)
{
    constexpr int width = 40, height = 24;
    const std::vector<uint16_t> source = testImage(width, height);
    std::vector<int> modes;
    for (int mode = -2; mode <= 86; ++mode)
        modes.push_back(mode);
    std::ostringstream failures;
    for (bool geometry : {false, true})
        for (float opacity : {100.0f, 40.0f})
            for (int mode : modes) {
                auto params = blankParams();
                params->p[2][0] = float(mode) + 0.25f;
                params->p[2][1] = opacity;
                if (geometry)
                    addGeometry(*params);
                const Outcome outcome = runBoth(source, width, height, *params, KernelParityRun::WholeImage);
                // Everything is rounded as on the processor except the device's exp (the
                // limited-difference modes) and pow (the geometry falloff), which may
                // differ in their last bit.
                const bool usesExp = mode == 69 || mode == 70 || (mode >= 72 && mode <= 75);
                const int tolerance = geometry || usesExp ? 1 : 0;
                if (outcome.maxDifference > tolerance)
                    failures << "mode " << mode << " opacity " << opacity << " geometry " << geometry << ": "
                             << outcome.maxDifference << " (" << outcome.differing << " values)\n"
                             << outcome.log;
            }
    EXPECT_EQ(failures.str(), "");
}

// Opacities outside 0..100 extrapolate before the clamp, on both sides alike.
TEST_F(FinalMixKernel, OpacityExtremesMatchTheProcessor)
{
    constexpr int width = 32, height = 20;
    const std::vector<uint16_t> source = testImage(width, height);
    for (float opacity : {0.0f, 0.5f, 99.9f, -30.0f, 150.0f}) {
        auto params = blankParams();
        params->p[2][0] = 13.0f;
        params->p[2][1] = opacity;
        const Outcome outcome = runBoth(source, width, height, *params, KernelParityRun::WholeImage);
        EXPECT_EQ(outcome.maxDifference, 0) << "opacity " << opacity << "\n" << outcome.log;
    }
}

// In bands the geometry masks must be placed by the band's offset in the whole image; in
// panorama mode a set near one side reaches in from the other.
TEST_F(FinalMixKernel, GeometryInBandsAndPanoramaMatchesTheWholeImage)
{
    constexpr int width = 16, height = 1130;
    const std::vector<uint16_t> source = testImage(width, height);
    for (bool panorama : {false, true}) {
        MP_UI_SetPanoramaMode(panorama ? 1 : 0);
        auto params = blankParams();
        params->p[2][0] = 3.0f;
        params->p[2][1] = 80.0f;
        addGeometry(*params);
        params->p[3][6] = 0.05f; // the additive set's centre near the left side
        const Outcome banded = runBoth(source, width, height, *params, KernelParityRun::Bands);
        EXPECT_NE(banded.log.find("MP_calcPixelTestFinalMix/OCL_CPU/zerlegt("), std::string::npos) << banded.log;
        EXPECT_LE(banded.maxDifference, 1) << "panorama " << panorama << ", " << banded.differing << " values";
    }
}

} // namespace final_mix_kernel_test
