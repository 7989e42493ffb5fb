#include "operators/tone/light_tuner.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "tone_fixtures.h"

#include <cmath>
#include <string>

namespace light_tuner_test
{

using namespace tone_test;

using LightTuner = ToneOperatorTest;

// Rows: 0 radius (of 50 pixels), 1 sharpness, 2 position, 3 layer effect, 4 geometry;
// the neighbourhood a disc of the radius, as the kernel runner fills it.
std::unique_ptr<MP_Params> tunerParams(float radius, float sharpness, float x, float y)
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->kernel_exponent = 1.0f;
    params->p[0][0] = radius;
    params->p[1][0] = sharpness;
    params->p[2][0] = x;
    params->p[2][1] = y;
    setLayer(*params, 3);
    MP_CalcKernelLx(std::max(1, int(radius * 50.0f)), params.get());
    return params;
}

Image run(const MP_Params &params, const Image &source, int width, int height)
{
    return runInPlace(MP_calcPixelLightTuner, params, source, width, height);
}

// A flat image has no slope: c = vz / |v| everywhere, the factor |c|^e x (1 + e / 2).
TEST_F(LightTuner, FlatImageTakesTheFactorOfItsLightDirection)
{
    struct Case {
        float sharpness, x, y;
        double factor;
        const char *what;
    };
    const double offCentre = 0.1 / std::sqrt(0.0025 + 0.0025 + 0.01);
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 1.5005, "light from the centre"},
        {0.5f, 0.4f, 0.4f, std::pow(offCentre, 1.001) * 1.5005, "default position"},
        {0.0f, 0.9f, 0.3f, std::pow(0.1 / std::sqrt(0.04 + 0.01 + 0.01), 0.001) * 1.0005, "sharpness 0"},
    };
    const Image source(11 * 7 * 3, 20000);
    for (const Case &c : cases) {
        const Image out = run(*tunerParams(0.06f, c.sharpness, c.x, c.y), source, 11, 7);
        for (size_t i = 0; i < out.size() / 3; ++i)
            expectNear(pixelAt(out, i), {20000 * c.factor, 20000 * c.factor, 20000 * c.factor}, 2.0, c.what);
    }
}

// A ramp rising to the right faces the left: lit from the left it is brighter than flat
// ground lit the same way, lit from the right darker; mirrored image and light give the
// mirrored result.
TEST_F(LightTuner, SlopesFacingTheLightBrighten)
{
    constexpr int width = 24, height = 9;
    Image ramp(size_t(width) * height * 3), mirrored(ramp.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                ramp[size_t((y * width + x) * 3 + c)] = uint16_t(10000 + 2000 * x);
                mirrored[size_t((y * width + (width - 1 - x)) * 3 + c)] = uint16_t(10000 + 2000 * x);
            }
    const Image fromLeft = run(*tunerParams(0.06f, 0.5f, 0.3f, 0.5f), ramp, width, height);
    const Image fromRight = run(*tunerParams(0.06f, 0.5f, 0.7f, 0.5f), ramp, width, height);
    const Image mirroredFromRight = run(*tunerParams(0.06f, 0.5f, 0.7f, 0.5f), mirrored, width, height);
    // Flat ground lit from (0.3, 0.5): c = 0.1 / sqrt(0.01 + 0.01).
    const double flat = std::pow(0.1 / std::sqrt(0.02), 1.001) * 1.5005;
    const int y = height / 2;
    for (int x = 4; x < width - 4; ++x) {
        const size_t at = size_t(y * width + x) * 3;
        EXPECT_GT(fromLeft[at], ramp[at] * flat + 100) << "x " << x;
        EXPECT_LT(fromRight[at], ramp[at] * flat - 100) << "x " << x;
        EXPECT_NEAR(mirroredFromRight[size_t(y * width + (width - 1 - x)) * 3], fromLeft[at], 1.0) << "x " << x;
    }
}

// Panorama mode joins the left and right edges: rolling the image sideways rolls the
// result, to the bit. Without it the edge columns see only the inside of the image.
TEST_F(LightTuner, PanoramaModeWrapsTheColumns)
{
    constexpr int width = 20, height = 12, shift = 7;
    const Image source = patternImage(width, height);
    Image rolled(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy_n(&source[size_t((y * width + x) * 3)], 3,
                        &rolled[size_t((y * width + (x + shift) % width) * 3)]);
    auto params = tunerParams(0.1f, 0.7f, 0.2f, 0.65f);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = run(*params, source, width, height);
    const Image wrappedRolled = run(*params, rolled, width, height);
    MP_UI_SetPanoramaMode(0);
    const Image plainRolled = run(*params, rolled, width, height);
    const Image plain = run(*params, source, width, height);
    int differingEdges = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = size_t((y * width + x) * 3 + c);
                const size_t rolledAt = size_t((y * width + (x + shift) % width) * 3 + c);
                ASSERT_EQ(wrappedRolled[rolledAt], wrapped[at]) << x << ", " << y;
                if (plainRolled[rolledAt] != plain[at])
                    ++differingEdges;
            }
    EXPECT_GT(differingEdges, 0);
}

// A radius that computes to 0 is 1; an even radius with its odd half-widths (one column
// beyond the radius) reads only the weights this run wrote, whatever an earlier run left.
TEST_F(LightTuner, RadiusRules)
{
    constexpr int width = 15, height = 13;
    const Image source = patternImage(width, height);
    auto zero = tunerParams(0.0f, 0.5f, 0.3f, 0.6f);
    auto one = tunerParams(0.02f, 0.5f, 0.3f, 0.6f);
    EXPECT_EQ(run(*zero, source, width, height), run(*one, source, width, height));

    auto even = tunerParams(0.04f, 0.5f, 0.3f, 0.6f);
    ASSERT_EQ(even->lx[500], 3);
    run(*tunerParams(0.2f, 0.5f, 0.3f, 0.6f), source, width, height);
    const Image afterWide = run(*even, source, width, height);
    run(*tunerParams(0.08f, 0.5f, 0.3f, 0.6f), source, width, height);
    EXPECT_EQ(run(*even, source, width, height), afterWide);
}

TEST_F(LightTuner, WorksInPlaceAndAlikeOnBothPaths)
{
    auto params = tunerParams(0.1f, 0.6f, 0.25f, 0.7f);
    expectDirectMatchesMixed("MP_calcPixelLightTuner", *params, 3, 1);
    setLayer(*params, 3, 9.0f, 75.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelLightTuner", *params);
}

// Pinned outputs on a random picture of odd size with reaches whose walk has interior
// pixels and pixels at every side, disc and star neighbourhoods, panorama mode and both
// layer paths, at one, three and eight threads and on every instruction set: speed work
// on the slopes must not change one bit.
TEST_F(LightTuner, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 173, height = 41;
    const Image source = detail_test::randomPicture(width, height, 0x719E7u);
    struct Case {
        float radius, exponent, opacity;
        bool panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.1f, 1.0f, 100.0f, false, 0x62089395ab05ce34ull},
        {0.5f, 4.0f, 100.0f, false, 0xbe04c4a4747ca30full},
        {0.36f, 2.0f, 100.0f, true, 0x3668538e4ceb191eull},
        {0.22f, 4.0f, 60.0f, false, 0xb7243ccbc06f124cull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = tunerParams(c.radius, 0.6f, 0.3f, 0.65f);
            params->kernel_exponent = c.exponent;
            MP_CalcKernelLx(int(c.radius * 50.0f), params.get());
            setLayer(*params, 3, 0.0f, c.opacity);
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = run(*params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "radius " + std::to_string(c.radius) + " exponent " +
                                                std::to_string(c.exponent) + " opacity " + std::to_string(c.opacity) +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace light_tuner_test
