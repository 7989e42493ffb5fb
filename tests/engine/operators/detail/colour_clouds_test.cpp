#include "operators/detail/colour_clouds.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/bilateral_fixtures.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace colour_clouds_test
{

using namespace tone_test;
using namespace bilateral_test;

class ColourClouds : public ToneOperatorTest
{
};

// The centre of 3 x 3 spots at reach 1. Neighbours of the centre's own luminance give no
// detail (T = 0): the centre takes their bilateral mean colour at its own luminance. A
// brighter centre among darker neighbours has a mean difference of about 1934 levels,
// so T = (32 x 1934 / 65535)^(2 e), e = 0.05 + 1.95 s, and keeps most of its colour. The
// direct path rescales in 16-bit units (its 0.001 is 1/65535 of the mixing path's): the
// mixing path's cases (layer mode 48, no effect) come out slightly darker.
TEST_F(ColourClouds, WorkedCentres)
{
    struct Case {
        const char *what;
        float strength;
        Pixel centre, around;
        std::array<double, 3> direct, mixed;
    };
    const Pixel grey{20000, 20000, 20000}, bright{40000, 30000, 20000}, tinted{20000, 18000, 26000};
    const Case cases[] = {
        {"equal luminance",
         0.5f,
         {30000, 20000, 10000},
         grey,
         {22041.8, 20000.0, 17958.2},
         {21969.8, 19934.7, 17899.6}},
        {"grey stays grey",
         0.5f,
         {30000, 30000, 30000},
         grey,
         {30000.0, 30000.0, 30000.0},
         {29934.1, 29934.1, 29934.1}},
        {"detail, s = 0.5", 0.5f, bright, tinted, {39800.9, 29932.1, 20334.8}, {39713.4, 29866.3, 20290.1}},
        {"detail, s = 0", 0.0f, bright, tinted, {39989.7, 29996.5, 20017.3}, {39902.0, 29930.6, 19972.6}},
        {"detail, s = 1", 1.0f, bright, tinted, {39633.8, 29875.1, 20616.0}, {39546.6, 29809.5, 20571.0}},
        {"black stays black", 1.0f, {0, 0, 0}, grey, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        auto params = bilateralParams(1, c.strength);
        const Image source = spot(c.centre, c.around);
        expectNear(pixelAt(runInPlace(MP_calcPixelColorClouds, *params, source, 3, 3), 4), c.direct, 2.0, c.what);
        setLayer(*params, kLayerRow, 48.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelColorClouds, *params, source, 3, 3), 4), c.mixed, 2.0, c.what);
    }
}

// A masking curve at 0 keeps the picture on both paths.
TEST_F(ColourClouds, AZeroMaskKeepsThePicture)
{
    constexpr int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    for (float mode : {0.0f, 48.0f}) {
        auto params = bilateralParams(2, 0.8f, 0.0f);
        setLayer(*params, kLayerRow, mode);
        const Image kept = runInPlace(MP_calcPixelColorClouds, *params, source, width, height);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_LE(std::abs(int(kept[i]) - int(source[i])), 1) << "mode " << mode << ", value " << i;
    }
}

TEST_F(ColourClouds, InPlaceMatchesSeparateAndGeometryGates)
{
    auto params = bilateralParams(3, 0.3f, 0.9f);
    expectInPlaceMatchesSeparate("MP_calcPixelColorClouds", *params, gentleImage(37, 29), 37, 29);
    MP_UI_SetPanoramaMode(1);
    expectInPlaceMatchesSeparate("MP_calcPixelColorClouds", *params, gentleImage(37, 29), 37, 29);
    MP_UI_SetPanoramaMode(0);
    // Inside the shapes the mixing path's own rescaling shows against the direct run.
    setLayer(*params, kLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelColorClouds, *params, kGeometryRow, converted);
}

} // namespace colour_clouds_test
