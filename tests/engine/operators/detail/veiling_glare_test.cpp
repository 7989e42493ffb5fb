#include "operators/detail/veiling_glare.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace veiling_glare_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr const char *kName = "MP_calcPixelVeilingGlare";
constexpr int kRadiusRow = 0, kStrengthRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

// Reach `reach` at full size and loop step 1 with the kernel rows of that reach; grey
// pixels have their value as luminance.
std::unique_ptr<MP_Params> glareParams(int reach, float strength, float mask)
{
    auto params = detail_test::neighbourhoodParams();
    params->p[kRadiusRow][0] = float(reach) / 500.0f;
    params->p[kStrengthRow][0] = strength;
    setFlatCurve(*params, kMaskRow, mask);
    setLayer(*params, kLayerRow);
    MP_CalcKernelLx(std::max(reach, 1), params.get());
    return params;
}

Image spot(uint16_t centre, uint16_t around)
{
    std::vector<Pixel> pixels(9, Pixel{around, around, around});
    pixels[4] = {centre, centre, centre};
    return imageOf(pixels);
}

// The centre of a 3 x 3 grey spot at reach 1, worked from the formula: the centre's own
// weight 1 / 0.01 against the neighbours' range weight 1 / (|d| / 65535 + 0.01) times the
// spatial weights exp(-1/2) beside and exp(-1) across; the pixel pushed away from that
// mean by 65535 ((|v - m|) / 65535)^(1 - s / 2), mixed by the strength and the curve.
double workedCentre(uint16_t centre, uint16_t around, float strength, float curve)
{
    const double range = 1.0 / (std::abs(double(around) - centre) * double(1.5259022e-5f) + 0.01);
    const double side = MP_ExpTable[32767], corner = MP_ExpTable[65535];
    const double neighbours = range * (4 * side + 4 * corner);
    const double mean = (100.0 * centre + neighbours * around) / (100.0 + neighbours);
    const double d = std::floor(std::abs(mean - centre));
    const double push = 65535.0 * std::pow(d / 65535.0, 1.0 - 0.5 * strength);
    const double pushed = mean > centre ? centre - push : centre + push;
    const double q = std::clamp((1.0 - strength) * centre + strength * pushed, 0.0, 65535.0);
    return curve * q + (1.0 - curve) * centre;
}

class VeilingGlare : public ToneOperatorTest
{
};

// Worked centres on the plain path and, through a mode without meaning, on the mixing
// path; strength 0, a curve at 0 and a pixel equal to its mean keep the value.
TEST_F(VeilingGlare, WorkedCentres)
{
    struct Case {
        float strength, curve;
        uint16_t centre, around;
    };
    const Case cases[] = {{1.0f, 1.0f, 30000, 20000}, {0.5f, 1.0f, 30000, 20000}, {0.5f, 1.0f, 20000, 30000},
                          {0.8f, 0.4f, 5000, 6000},   {0.0f, 1.0f, 30000, 20000}, {1.0f, 0.0f, 30000, 20000},
                          {1.0f, 1.0f, 64000, 1000},  {0.7f, 1.0f, 25000, 25000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre << " in " << c.around << ", strength " << c.strength);
        auto params = glareParams(1, c.strength, c.curve);
        const Image source = spot(c.centre, c.around);
        const double expected = workedCentre(c.centre, c.around, c.strength, c.curve);
        expectNear(pixelAt(runInPlace(MP_calcPixelVeilingGlare, *params, source, 3, 3), 4),
                   {expected, expected, expected}, 1.0, "plain");
        setLayer(*params, kLayerRow, 48.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelVeilingGlare, *params, source, 3, 3), 4),
                   {expected, expected, expected}, 6.0, "mixed");
    }
}

TEST_F(VeilingGlare, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = glareParams(4, 0.7f, 0.9f);
    // The mixing path indexes the curve with the difference of fractions, which can fall
    // one entry off the plain path's difference of samples; near 0 the curve is steep.
    {
        Image direct = runInPlace(MP_calcPixelVeilingGlare, *params, source, width, height);
        auto mixedParams = std::make_unique<MP_Params>(*params);
        setLayer(*mixedParams, kLayerRow, 48.0f);
        const Image mixed = runInPlace(MP_calcPixelVeilingGlare, *mixedParams, source, width, height);
        int apart = 0;
        for (size_t i = 0; i < direct.size(); ++i) {
            const int d = std::abs(int(direct[i]) - int(mixed[i]));
            EXPECT_LE(d, 64) << i;
            apart += d > 1;
        }
        EXPECT_LE(apart, int(direct.size() / 100));
        EXPECT_NE(direct, source);
    }
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    expectGeometryGates(MP_calcPixelVeilingGlare, *params, kGeometryRow, converted);
}

// The smallest and largest radii (the reach-500 kernel's centre row is 501 wide, past the
// weight table and every picture here), a coarse loop step that leaves a narrow picture's
// pixels without neighbours, in both modes; an aborted run says so and leaves the
// destination alone.
TEST_F(VeilingGlare, ExtremeReachesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const int reach : {0, 500})
        for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
            for (int panorama : {0, 1}) {
                auto params = glareParams(reach, 0.6f, 1.0f);
                MP_UI_SetPanoramaMode(panorama);
                const Image source = gentleImage(size.width, size.height);
                const Image result = runInPlace(MP_calcPixelVeilingGlare, *params, source, size.width, size.height);
                MP_UI_SetPanoramaMode(0);
                if (size.width * size.height == 1)
                    expectNear(pixelAt(result, 0), {double(source[0]), double(source[1]), double(source[2])}, 1.0,
                               "a lone pixel is its own mean");
            }

    // Step 1 + 250 / 11 = 23 and reach 230 over kernel rows of reach 125: the only row on
    // the grid is the pixel's own, whose columns from -126 in steps of 23 all miss the 8
    // columns.
    auto coarse = glareParams(250, 1.0f, 1.0f);
    coarse->cpu_loopstep_mulitplier = 11.0f;
    MP_CalcKernelLx(125, coarse.get());
    const Image narrow = gentleImage(8, 6);
    EXPECT_EQ(runInPlace(MP_calcPixelVeilingGlare, *coarse, narrow, 8, 6), narrow);

    const Image source = gentleImage(8, 6);
    Image input = source, destination(source.size(), 7);
    auto params = glareParams(2, 0.5f, 1.0f);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName(kName, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

// A preset's strength beyond 100 % acts as 100 %.
TEST_F(VeilingGlare, StrengthIsHeldToItsRange)
{
    constexpr int width = 12, height = 9;
    const Image source = gentleImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelVeilingGlare, *glareParams(3, 7.0f, 1.0f), source, width, height),
              runInPlace(MP_calcPixelVeilingGlare, *glareParams(3, 1.0f, 1.0f), source, width, height));
}

// Pinned outputs on a random picture of odd size wide enough for the runs of neighbouring
// pixels that go through the walk together: reach 6 at every offset, reach 11 on every
// other one, a 70 % mix gated by shapes and panorama mode; one, three and eight threads,
// on every instruction set.
TEST_F(VeilingGlare, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 97, height = 41;
    const Image source = detail_test::randomPicture(width, height, 0x61A2Eu);
    struct Case {
        int reach, loopstep;
        bool mixed, panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {6, 1, false, false, 0x7c255e9e730c4313ull},
        {11, 2, false, false, 0xee546815d0de8fb0ull},
        {6, 1, true, false, 0x4ebc9cd65df13b0full},
        {6, 1, false, true, 0xc6fabd49cb27be8aull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = glareParams(c.reach, 0.7f, 0.9f);
            params->loopstep = c.loopstep;
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kGeometryRow);
            }
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(MP_calcPixelVeilingGlare, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "reach " + std::to_string(c.reach) + (c.mixed ? " mixed" : "") +
                                                (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace veiling_glare_test
