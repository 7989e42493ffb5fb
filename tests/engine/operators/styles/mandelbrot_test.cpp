#include "operators/styles/mandelbrot.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace mandelbrot_test
{

using namespace tone_test;

constexpr int kColourRow = 7, kLayerRow = 8, kGeometryRow = 9;

class Mandelbrot : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    // The start-up settings: 256 iterations, zoom 1, the window -2.3..1.0 by -1.65..1.65
    // on a square picture, offset 0.5, spread 192, twirl 1, one sample per pixel.
    static std::unique_ptr<MP_Params> startUpParams()
    {
        auto params = makeParams();
        auto &p = params->p;
        p[0][0] = 0.0241f;
        p[2][0] = 0.25f;
        p[3][0] = 0.25f;
        p[4][0] = 0.5f;
        p[6][0] = p[6][1] = 0.5f;
        p[kColourRow][2] = 0.5f;
        p[kColourRow][3] = 0.7f;
        p[kColourRow][4] = 0.7f;
        setLayer(*params, kLayerRow);
        return params;
    }

    static Image run(const MP_Params &settings, int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3, 12345);
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelMandelbrot", width, height, image.data(), image.data(), 6, 6,
                                     params.get(), -1, 0, 0),
                  MP_SUCCESS);
        return image;
    }
};

// The corner pixel c = (-2.3, -1.65) escapes after one step: each channel folds
// 1 / (spread x its period factor) + offset. Without a colour every weight is 1; the
// twirl sets the red and blue periods apart; more samples per pixel (all escaping at
// once there) average to the same colour.
TEST_F(Mandelbrot, CornerPixelByKernelName)
{
    struct Case {
        const char *what;
        float twirlSlider, colourR, colourG, colourB, aliasSlider;
        float weightR, redFactor, blueFactor;
    };
    const Case cases[] = {
        {"start-up", 0.5f, 0.5f, 0.7f, 0.7f, 0.0f, 0.501f / 0.701f, 1.0f, 1.0f},
        {"no colour", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {"twirl 0.2", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.2f, 1.8f},
        {"2 x 2 samples", 0.5f, 0.0f, 0.0f, 0.0f, 1.0f / 9.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        auto params = startUpParams();
        params->p[4][0] = c.twirlSlider;
        params->p[5][0] = c.aliasSlider;
        params->p[kColourRow][2] = c.colourR;
        params->p[kColourRow][3] = c.colourG;
        params->p[kColourRow][4] = c.colourB;
        const Image image = run(*params, 20, 20);
        const auto folded = [](float factor) { return 1.0f - (1.0f / (192.0f * factor) + 0.5f); };
        EXPECT_NEAR(image[0], c.weightR * folded(c.redFactor) * 65535.0f, 2.0f) << c.what;
        EXPECT_NEAR(image[1], folded(1.0f) * 65535.0f, 2.0f) << c.what;
        EXPECT_NEAR(image[2], folded(c.blueFactor) * 65535.0f, 2.0f) << c.what;
    }
}

// Values a preset may hold outside the sliders' range are held to it: the run ends, and a
// limit or sample count far above the top draws what the top draws.
TEST_F(Mandelbrot, PresetValuesOutOfRange)
{
    auto top = startUpParams();
    top->p[0][0] = 1.0f;
    top->p[5][0] = 1.0f;
    const Image expected = run(*top, 6, 6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[limit, alias] : {std::pair{1e9f, 1e9f}, std::pair{3.0f, 40.0f}}) {
        auto params = startUpParams();
        params->p[0][0] = limit;
        params->p[5][0] = alias;
        EXPECT_EQ(run(*params, 6, 6), expected) << limit;
    }
    auto lowest = startUpParams();
    lowest->p[0][0] = 0.0f;
    const Image bottom = run(*lowest, 6, 6);
    auto strange = startUpParams();
    strange->p[0][0] = nan;
    strange->p[5][0] = -5.0f;
    EXPECT_EQ(run(*strange, 6, 6), bottom);
}

TEST_F(Mandelbrot, InPlaceAndGeometry)
{
    auto params = startUpParams();
    setLayer(*params, kLayerRow, 0.0f, 60.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelMandelbrot", *params);
    detail_test::expectGeometryGates(MP_calcPixelMandelbrot, *startUpParams(), kGeometryRow, converted);
}

// A pixel that is not RGB16 is refused before anything is written; an aborted run says so
// instead of reporting a picture it did not draw.
TEST_F(Mandelbrot, RefusedAndAbortedRuns)
{
    auto params = startUpParams();
    for (const auto &[sourceBytes, destinationBytes] : {std::pair{8, 6}, std::pair{6, 8}, std::pair{3, 3}}) {
        Image source(8 * 5 * 3, 9), destination(8 * 5 * 3, 7);
        EXPECT_EQ(MP_calcPixelMandelbrot(8, 5, source.data(), destination.data(), sourceBytes, destinationBytes,
                                         params.get()),
                  MP_BADSIZE);
        EXPECT_EQ(destination, Image(8 * 5 * 3, 7));
    }
    MP_UI_SetAbort(1);
    Image image(8 * 5 * 3, 9);
    EXPECT_EQ(MP_calcPixelMandelbrot(8, 5, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
}

} // namespace mandelbrot_test
