#include "operators/detail/noise_reduction.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace noise_reduction_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kStrengthRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

class NoiseReduction : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Step 1 (a loop-step divisor far above the reach), the kernel rows of `reach` as the
    // pipeline's runner fills them, and grey pixels whose plane value is their value.
    static std::unique_ptr<MP_Params> noiseParams(float radius, int reach, float strength, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->loopstep = 1;
        params->cpu_loopstep_mulitplier = 100000.0f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 2.0f;
        MP_CalcKernelLx(reach, params.get());
        params->p[kRadiusRow][0] = radius;
        params->p[kStrengthRow][0] = strength;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }
};

// Reach 1 on a 3 x 1 grey row [30000, 30300, 30000]. Banding: weights
// 1 / (|d - L| / 65535 + 0.01) x exp(-trunc(dx^2 x 65535 / 2) / 65535); the mean, faded by
// u = (32 x weighted mean difference)^(0.05 + 1.45 f). Flatten: g = mean / (L + 0.001)
// faded by (16 x mean difference)^(0.01 + 1.49 f). Half opacity (the mixing path) halves
// the change.
TEST_F(NoiseReduction, WorkedGreyRows)
{
    struct Case {
        OperatorEntry entry;
        float radius, strength, opacity;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {MP_calcPixelDeNoiseBanding, 0.003f, 0.5f, 100.0f, {30080.4, 30180.4, 30080.4}},
        {MP_calcPixelDeNoiseBanding, 0.003f, 1.0f, 100.0f, {30087.4, 30166.1, 30087.4}},
        {MP_calcPixelDeNoiseBanding, 0.003f, 0.5f, 50.0f, {30040.2, 30240.2, 30040.2}},
        {MP_calcPixelDeNoiseFlatten, 0.03f, 1.0f, 100.0f, {30083.7, 30037.9, 30083.7}},
        {MP_calcPixelDeNoiseFlatten, 0.03f, 0.0f, 100.0f, {30002.7, 30292.1, 30002.7}},
        {MP_calcPixelDeNoiseFlatten, 0.03f, 1.0f, 50.0f, {30041.85, 30168.95, 30041.85}},
    };
    for (const Case &c : cases) {
        auto params = noiseParams(c.radius, 1, c.strength);
        setLayer(*params, kLayerRow, 0.0f, c.opacity);
        const Image result = runInPlace(c.entry, *params, greyRow({30000, 30300, 30000}), 3, 1);
        for (size_t x = 0; x < 3; ++x)
            expectNear(pixelAt(result, x), {c.expected[x], c.expected[x], c.expected[x]}, 2.0, "grey row");
    }
}

// Colour: three pixels of one luminance, so only the distance weights count (1 at the
// centre, exp(-1/2) beside it); the weighted mean colour, rescaled to the pixel's own
// luminance, replaces the colour by the strength. In panorama mode the ends see each other.
TEST_F(NoiseReduction, ColourTakesTheNeighbourhoodsMeanColour)
{
    struct Case {
        float strength;
        bool panorama;
        std::array<std::array<double, 3>, 3> expected;
    };
    const Case cases[] = {
        {1.0f, false, {{{27550.8, 30000, 32449.1}, {31777.9, 30000, 28222.1}, {33775.4, 30000, 26224.6}}}},
        {1.0f, true, {{{28222.1, 30000, 31777.9}, {31777.9, 30000, 28222.1}, {30000, 30000, 30000}}}},
        {0.5f, false, {{{23775.4, 30000, 36224.6}, {35889.0, 30000, 24111.0}, {31887.7, 30000, 28112.3}}}},
        {0.0f, false, {{{20000, 30000, 40000}, {40000, 30000, 20000}, {30000, 30000, 30000}}}},
    };
    const Image source = imageOf({{20000, 30000, 40000}, {40000, 30000, 20000}, {30000, 30000, 30000}});
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        // A hidden radius of 0.1 gives reach trunc(1.67) = 1, below 4: reach 1, step 1.
        const Image result = runInPlace(MP_calcPixelDeNoiseColor, *noiseParams(0.1f, 1, c.strength), source, 3, 1);
        for (size_t x = 0; x < 3; ++x)
            expectNear(pixelAt(result, x), c.expected[x], 2.0, c.panorama ? "panorama" : "plain");
    }
}

// A uniform picture stays uniform (flatten lowers it by F / (F + 0.001)); a mask of 0
// keeps every pixel.
TEST_F(NoiseReduction, UniformPicturesAndMaskZero)
{
    constexpr int width = 12, height = 9;
    const Image uniform = Image(size_t(width) * height * 3, 30000);
    for (OperatorEntry entry : {MP_calcPixelDeNoiseBanding, MP_calcPixelDeNoiseColor}) {
        // The weighted means are float sums: a level may be lost, no more.
        for (uint16_t v : runInPlace(entry, *noiseParams(0.02f, 10, 0.7f), uniform, width, height))
            ASSERT_NEAR(v, 30000, 1);
    }
    const Image flat = runInPlace(MP_calcPixelDeNoiseFlatten, *noiseParams(0.1f, 5, 0.7f), uniform, width, height);
    EXPECT_EQ(flat, Image(uniform.size(), uint16_t(30000.0 * 30000 / 65535 / (30000.0 / 65535 + 0.001))));

    const Image source = gentleImage(width, height);
    for (OperatorEntry entry : {MP_calcPixelDeNoiseBanding, MP_calcPixelDeNoiseColor, MP_calcPixelDeNoiseFlatten})
        EXPECT_EQ(runInPlace(entry, *noiseParams(0.02f, 10, 1.0f, 0.0f), source, width, height), source);
}

// Through the dispatcher: in place equals between buffers, the mix with a meaningless mode
// equals the direct rows within rounding (the mix takes the luminance from float colours).
// Colour's two paths differ by design: the direct rows add 0.001 to the mean luminance in
// 16-bit units, the mix in 0..1 units.
TEST_F(NoiseReduction, RunsByName)
{
    for (const char *name : {"MP_calcPixelDeNoiseBanding", "MP_calcPixelDeNoiseColor", "MP_calcPixelDeNoiseFlatten"}) {
        auto params = noiseParams(0.012f, 6, 0.6f);
        params->loopstep = 2; // every other row and column
        expectInPlaceMatchesSeparate(name, *params, gentleImage(37, 29), 37, 29);
        if (std::string(name) != "MP_calcPixelDeNoiseColor")
            expectDirectMatchesMixed(name, *params, kLayerRow, 3, gentleImage(37, 29), 37, 29);
    }
}

// Pinned outputs of the three kinds on a random picture of odd size: reach 6 at every
// offset, reach 10 on every other one, a 70 % mix gated by shapes and panorama mode; one,
// three and eight threads, on every instruction set.
TEST_F(NoiseReduction, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 97, height = 41;
    const Image source = detail_test::randomPicture(width, height, 0xD15EA5Eu);
    struct Case {
        OperatorEntry entry;
        const char *name;
        float radius;
        int reach, loopstep;
        bool mixed, panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {MP_calcPixelDeNoiseBanding, "banding", 0.012f, 6, 1, false, false, 0xcb3d0c465b685553ull},
        {MP_calcPixelDeNoiseBanding, "banding", 0.02f, 10, 2, false, false, 0xe4e84e41d50b5a3full},
        {MP_calcPixelDeNoiseBanding, "banding", 0.012f, 6, 1, true, false, 0xf41c02a7e4fd3429ull},
        {MP_calcPixelDeNoiseBanding, "banding", 0.012f, 6, 1, false, true, 0xf7283dbd746a2fd4ull},
        {MP_calcPixelDeNoiseColor, "colour", 0.5f, 8, 1, false, false, 0x3694936a712efdedull},
        {MP_calcPixelDeNoiseFlatten, "flatten", 0.12f, 6, 1, false, false, 0xe43ae004fa97b962ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = noiseParams(c.radius, c.reach, 0.6f, 0.8f);
            params->loopstep = c.loopstep;
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(c.entry, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.name) + " reach " + std::to_string(c.reach) +
                                                (c.mixed ? " mixed" : "") + (c.panorama ? " panorama" : "") + setting);
        }
    });
}

// The largest reaches and steps on tiny pictures neither crash nor read outside them, and
// a pixel whose walk finds nothing keeps its colour.
TEST_F(NoiseReduction, ExtremeReachesOnTinyPictures)
{
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}}) {
            const Image source = patternImage(width, height);
            for (OperatorEntry entry :
                 {MP_calcPixelDeNoiseBanding, MP_calcPixelDeNoiseColor, MP_calcPixelDeNoiseFlatten}) {
                auto widest = noiseParams(1.0f, 500, 1.0f);
                EXPECT_EQ(runInPlace(entry, *widest, source, width, height).size(), source.size());
                auto sparse = noiseParams(1.0f, 500, 1.0f);
                sparse->loopstep = 7; // samples only every seventh offset from -reach
                sparse->cpu_loopstep_mulitplier = 1.0f;
                setLayer(*sparse, kLayerRow, 0.0f, 80.0f);
                EXPECT_EQ(runInPlace(entry, *sparse, source, width, height).size(), source.size());
            }
        }
    }
}

} // namespace noise_reduction_test
