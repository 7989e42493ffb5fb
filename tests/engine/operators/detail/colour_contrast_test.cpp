#include "operators/detail/colour_contrast.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/bilateral_fixtures.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

namespace colour_contrast_test
{

using namespace tone_test;
using namespace bilateral_test;

class ColourContrast : public ToneOperatorTest
{
};

// The centre of 3 x 3 pictures at reach 1, on both paths (the mixing path at layer mode
// 48, which leaves the colour as it is). In a flat area every channel becomes
// c0 (l + s/7 (c0 - l)) / (l + 0.001): channels above the luminance grow with s, those
// below shrink; s = 0 only darkens by l / (l + 0.001). A grey centre brighter than its
// neighbours gains the signed power s d^(1 + 4d) of its distance from their mean.
TEST_F(ColourContrast, WorkedCentres)
{
    struct Case {
        const char *what;
        float strength;
        Pixel centre, around;
        std::array<double, 3> expected;
    };
    const Pixel colour{40000, 20000, 10000}, grey{20000, 20000, 20000};
    const Case cases[] = {
        {"flat, s = 2", 0.5f, colour, colour, {48746.9, 19308.8, 8388.3}},
        {"flat, s = 0", 0.25f, colour, colour, {39883.8, 19941.9, 9971.0}},
        {"flat, s = -2", 0.0f, colour, colour, {31020.8, 20575.0, 11553.6}},
        {"flat, s = 6 (clamped red)", 1.0f, colour, colour, {65535.0, 18042.7, 5222.9}},
        {"grey spot", 0.5f, {30000, 30000, 30000}, grey, {31928.8, 31928.8, 31928.8}},
        {"coloured spot", 0.5f, colour, grey, {54907.6, 19308.8, 7049.8}},
        {"black stays black", 1.0f, {0, 0, 0}, grey, {0.0, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        auto params = bilateralParams(1, c.strength);
        const Image source = spot(c.centre, c.around);
        expectNear(pixelAt(runInPlace(MP_calcPixelColorContrast, *params, source, 3, 3), 4), c.expected, 2.0, c.what);
        setLayer(*params, kLayerRow, 48.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelColorContrast, *params, source, 3, 3), 4), c.expected, 2.0, c.what);
    }
}

// A masking curve at 0 keeps the picture; half the curve gives half the change.
TEST_F(ColourContrast, TheMaskingCurveWeighsTheChange)
{
    constexpr int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    const Image kept = runInPlace(MP_calcPixelColorContrast, *bilateralParams(2, 0.8f, 0.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_LE(std::abs(int(kept[i]) - int(source[i])), 1) << i;
    const Image full = runInPlace(MP_calcPixelColorContrast, *bilateralParams(2, 0.8f, 1.0f), source, width, height);
    const Image half = runInPlace(MP_calcPixelColorContrast, *bilateralParams(2, 0.8f, 0.5f), source, width, height);
    ASSERT_NE(full, source);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(double(half[i]), 0.5 * double(source[i]) + 0.5 * double(full[i]), 1.5) << i;
}

TEST_F(ColourContrast, PathsAgreeInPlaceAndGeometryGates)
{
    auto params = bilateralParams(3, 0.6f, 0.9f);
    // The mixing path takes the centre luminance in floats, the direct one from the
    // 14-bit plane: a few levels apart at most.
    expectDirectMatchesMixed("MP_calcPixelColorContrast", *params, kLayerRow, 3, gentleImage(37, 29), 37, 29);
    expectInPlaceMatchesSeparate("MP_calcPixelColorContrast", *params, gentleImage(37, 29), 37, 29);
    // Shapes take the mixing path: so does the run they are held against.
    setLayer(*params, kLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelColorContrast, *params, kGeometryRow, converted);
}

} // namespace colour_contrast_test
