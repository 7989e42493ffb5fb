#include "operators/detail/local_contour.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/bilateral_fixtures.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace local_contour_test
{

using namespace tone_test;
using namespace bilateral_test;

class LocalContour : public ToneOperatorTest
{
};

// The centre of a 3 x 3 spot at reach 1: its bilateral mean luminance, the distance D of
// its own from it, k = 20 s D and each channel c + k c^2, clamped. Directly and at half
// opacity.
TEST_F(LocalContour, WorkedCentres)
{
    struct Case {
        const char *what;
        float strength;
        Pixel centre;
        std::array<double, 3> expected;
    };
    const Pixel grey{20000, 20000, 20000};
    const Case cases[] = {
        {"brighter", 1.0f, {30000, 30000, 30000}, {42156.3, 42156.3, 42156.3}},
        {"darker", 0.0f, {30000, 30000, 30000}, {17843.7, 17843.7, 17843.7}},
        // Full scale stays there (clamped), 0 stays 0.
        {"coloured, brighter", 1.0f, {60000, 30000, 0}, {65535.0, 42156.3, 0.0}},
        {"coloured, darker", 0.0f, {60000, 30000, 0}, {11374.7, 17843.7, 0.0}},
        {"no strength", 0.5f, {60000, 30000, 0}, {59999.0, 29999.5, 0.0}},
    };
    for (const Case &c : cases) {
        auto params = bilateralParams(1, c.strength);
        const Image source = spot(c.centre, grey);
        expectNear(pixelAt(runInPlace(MP_calcPixelLocalContour, *params, source, 3, 3), 4), c.expected, 1.5, c.what);
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Pixel half = pixelAt(runInPlace(MP_calcPixelLocalContour, *params, source, 3, 3), 4);
        expectNear(half,
                   {0.5 * c.centre[0] + 0.5 * c.expected[0], 0.5 * c.centre[1] + 0.5 * c.expected[1],
                    0.5 * c.centre[2] + 0.5 * c.expected[2]},
                   1.5, c.what);
    }
}

// A flat picture, a masking curve at 0 and the neutral strength keep every value, up to
// the last step of the conversion through fractions (and, on the flat picture, the
// rounding of its mean).
TEST_F(LocalContour, NeutralSettingsKeepThePicture)
{
    constexpr int width = 12, height = 10;
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{12345, 40000, 777}));
    const Image picture = gentleImage(width, height);
    const struct {
        const Image *source;
        float strength, mask;
    } cases[] = {{&flat, 1.0f, 1.0f}, {&picture, 1.0f, 0.0f}, {&picture, 0.5f, 1.0f}};
    for (const auto &c : cases) {
        const Image result =
            runInPlace(MP_calcPixelLocalContour, *bilateralParams(3, c.strength, c.mask), *c.source, width, height);
        for (size_t i = 0; i < result.size(); ++i)
            ASSERT_LE(std::abs(int(result[i]) - int((*c.source)[i])), 1) << "value " << i;
    }
}

TEST_F(LocalContour, PathsAgreeInPlaceAndGeometryGates)
{
    auto params = bilateralParams(3, 0.9f, 0.8f);
    expectDirectMatchesMixed("MP_calcPixelLocalContour", *params, kLayerRow, 1, gentleImage(37, 29), 37, 29);
    expectInPlaceMatchesSeparate("MP_calcPixelLocalContour", *params, gentleImage(37, 29), 37, 29);
    detail_test::expectGeometryGates(MP_calcPixelLocalContour, *params, kGeometryRow, converted);
}

} // namespace local_contour_test
